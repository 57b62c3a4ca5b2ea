/*
 * Turns a guns file into a list of GunKind records, collecting faults as text instead of stopping
 * at the first one. readGunKinds starts each entry from the defaults in GunKind, and number and
 * whole overwrite just the figures the file gives properly. gunKinds runs that reader once for the
 * build's own file and keeps the list, which findGunKind then searches by name.
 */
#include "game/characters/GunKinds.h"

#include "engine/core/Log.h"
#include "engine/data/BuildList.h"
#include "engine/data/Value.h"

namespace tg::game {

namespace {

// False is returned just for a value of the wrong type, and `out` keeps its old value then too.
// readGunKinds ignores the result: the message in `errors` is the sign that a default was used.
bool number(const Value& obj, const char* key, float& out, const std::string& at, std::vector<std::string>& errors) {
    const Value* v = obj.find(key);
    if (!v) return true;  // the default stands
    if (!v->isNumber()) {
        errors.push_back(at + "." + key + ": expected a number");
        return false;
    }
    out = static_cast<float>(v->asNumber());
    return true;
}

// Goes through number with `out` as the preset, so a missing key hands the same value back. The
// test is a round trip through int: 2.5 becomes 2, which differs, so it is reported and `out`
// stays unchanged.
bool whole(const Value& obj, const char* key, int& out, const std::string& at, std::vector<std::string>& errors) {
    float f = static_cast<float>(out);
    if (!number(obj, key, f, at, errors)) return false;
    if (f != static_cast<float>(static_cast<int>(f))) {
        errors.push_back(at + "." + key + ": expected a whole number");
        return false;
    }
    out = static_cast<int>(f);
    return true;
}

}  // namespace

std::vector<GunKind> readGunKinds(const std::string& path, std::vector<std::string>& errors) {
    std::vector<GunKind> kinds;
    ParseResult r = readJsonFile(path);
    if (!r.value) {
        errors.push_back(path + ": " + r.error);
        return kinds;
    }
    const Value* guns = r.value->find("guns");
    if (!guns || !guns->isArray()) {
        errors.push_back(path + ": needs a \"guns\" array");
        return kinds;
    }
    for (std::size_t i = 0; i < guns->asArray().size(); ++i) {
        const Value& g = guns->asArray()[i];
        const std::string at = path + ": guns[" + std::to_string(i) + "]";
        GunKind k;
        const Value* name = g.find("name");
        if (!name || !name->isString() || name->asString().empty()) {
            errors.push_back(at + ".name: every gun needs a name");
            // An entry without a name is dropped, as findGunKind could never reach it. The other
            // faults below are reported but the entry is still added.
            continue;
        }
        k.name = name->asString();
        if (const Value* m = g.find("model"); m && m->isString()) k.model = m->asString();
        whole(g, "price", k.price, at, errors);
        whole(g, "slot", k.slot, at, errors);
        // A missing slot keeps the default 1 and passes, so this complains just about a number
        // written in the file.
        if (k.slot < 1 || k.slot > 3) errors.push_back(at + ".slot: a gun is carried in slot 1, 2 or 3");
        if (const Value* s = g.find("stats"); s && s->isObject()) {
            const std::string st = at + ".stats";
            number(*s, "damage", k.damage, st, errors);
            number(*s, "fireRate", k.fireRate, st, errors);
            number(*s, "range", k.range, st, errors);
            whole(*s, "clipSize", k.clipSize, st, errors);
            number(*s, "reloadTime", k.reloadTime, st, errors);
            number(*s, "recoil", k.recoil, st, errors);
            whole(*s, "pellets", k.pellets, st, errors);
            number(*s, "projectileSpeed", k.projectileSpeed, st, errors);
            if (const Value* p = s->find("projectile"); p && p->isString()) k.projectile = p->asString();
            if (const Value* sp = s->find("spread"); sp && sp->isObject()) {
                number(*sp, "min", k.spreadMin, st + ".spread", errors);
                number(*sp, "max", k.spreadMax, st + ".spread", errors);
                number(*sp, "perShot", k.spreadPerShot, st + ".spread", errors);
                number(*sp, "recovery", k.spreadRecovery, st + ".spread", errors);
                number(*sp, "aimFactor", k.aimFactor, st + ".spread", errors);
            }
            // Checked after all the figures are read, so defaults and file values are judged
            // alike. Nothing is corrected here.
            if (!(k.fireRate > 0.0f)) errors.push_back(st + ".fireRate: must be above 0");
            if (k.clipSize < 1) errors.push_back(st + ".clipSize: must be 1 or more");
            if (k.pellets < 1) errors.push_back(st + ".pellets: must be 1 or more");
        } else {
            errors.push_back(at + ".stats: every gun needs its figures");
        }
        kinds.push_back(std::move(k));
    }
    return kinds;
}

const std::vector<GunKind>& gunKinds() {
    // The static is filled on the first call, so the file is read and its faults logged once. The
    // list never changes afterwards, which keeps the pointers given out by findGunKind valid.
    static const std::vector<GunKind> kinds = [] {
        std::vector<std::string> errors;
        auto k = readGunKinds(defaultContentDir() + "/guns.json", errors);
        for (auto& e : errors) Log::error("guns: " + e);
        return k;
    }();
    return kinds;
}

const GunKind* findGunKind(const std::string& name) {
    // With two kinds of the same name, the earlier one in the file is found.
    for (const GunKind& k : gunKinds())
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace tg::game
