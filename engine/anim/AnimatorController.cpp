// Reading animator controllers.
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/data/Value.h"
#include "engine/render/Models.h"

namespace tg {

// Turns a controller's JSON file into states, parameters and transitions that refer to each other
// by index. get() looks in a cache shared by the process, and on a miss checks the name and has
// read() parse the file; Reader then fills the controller and collects the errors. A single error
// refuses the whole controller, so what is handed out has passed all the checks.
// indexTransitions() runs last, as it needs the final lists of states and transitions.
int AnimatorController::parameterIndex(const std::string& parameter) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter) return static_cast<int>(i);
    return -1;
}

// The first match wins, and -1 means none. Reader also uses it to find duplicates, by asking
// before it adds the new state.
int AnimatorController::stateIndex(const std::string& state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

namespace {

// Holds only references to the path, the error list and the controller being filled, so it must
// not outlive the read() that makes it.
struct Reader {
    const std::string& file;
    std::vector<std::string>& errors;
    AnimatorController& c;

    // Only notes the error. Reading goes on where it can, so that one load reports as many
    // mistakes in the file as possible.
    void fail(const std::string& where, const std::string& what) { errors.push_back(file + ": " + where + ": " + what); }

    // The pointer returned points into `v` and lasts only as long as that does. With `required`
    // false a missing key is no error, but one of the wrong type or an empty string still is.
    const std::string* string(const Value& v, const char* key, const std::string& where, bool required = true) {
        const Value* f = v.find(key);
        if (!f) {
            if (required) fail(where, std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        if (!f->isString() || f->asString().empty()) {
            fail(where, std::string("\"") + key + "\" must be a non-empty string");
            return nullptr;
        }
        return &f->asString();
    }
    // `out` is written only on success, so a key left out keeps the default the caller's struct
    // was made with. False means either missing, which is not reported, or wrong, which is.
    bool number(const Value& v, const char* key, const std::string& where, float& out) {
        const Value* f = v.find(key);
        if (!f) return false;
        if (!f->isNumber() || !std::isfinite(f->asNumber())) {
            fail(where, std::string("\"") + key + "\" must be a number");
            return false;
        }
        out = static_cast<float>(f->asNumber());
        return true;
    }
    // Looks up the parameter named under "parameter" in `v`, so the controller's parameters must
    // have been read before. `anyType` is for conditions, where the type decides which tests are
    // allowed.
    int parameter(const Value& v, const std::string& where, ParameterType want, bool anyType = false) {
        const std::string* name = string(v, "parameter", where);
        if (!name) return -1;
        const int p = c.parameterIndex(*name);
        if (p < 0) {
            fail(where, "no parameter \"" + *name + "\"");
            return -1;
        }
        if (!anyType && c.parameters[static_cast<std::size_t>(p)].type != want) {
            fail(where, "parameter \"" + *name + "\" is not of the type this needs");
            return -1;
        }
        return p;
    }
    // An index from 0 up is a state, -1 is "Any" (taken only where `allowAny` is set) and -2 is a
    // failure already reported. The caller has to keep -1 and -2 apart, as -1 is a good value for
    // "from".
    int state(const Value& v, const char* key, const std::string& where, bool allowAny) {
        const std::string* name = string(v, key, where);
        if (!name) return -2;
        if (allowAny && *name == "Any") return -1;
        const int s = c.stateIndex(*name);
        if (s < 0) fail(where, std::string("\"") + key + "\": no state \"" + *name + "\"");
        return s < 0 ? -2 : s;
    }

    // The order matters: states name parameters, and both "start" and the transitions name states,
    // so each part is looked up in what was read before it.
    void run(const Value& root) {
        if (!root.isObject()) return fail("the file", "must be an object");
        if (const Value* ps = root.find("parameters")) {
            if (!ps->isArray()) return fail("\"parameters\"", "must be an array");
            for (std::size_t i = 0; i < ps->asArray().size(); ++i) {
                const Value& p = ps->asArray()[i];
                const std::string where = "parameters[" + std::to_string(i) + "]";
                if (!p.isObject()) {
                    fail(where, "must be an object");
                    continue;
                }
                AnimatorParameter param;
                if (const std::string* n = string(p, "name", where)) param.name = *n;
                const std::string* t = string(p, "type", where);
                if (t && *t == "float") param.type = ParameterType::Float;
                else if (t && *t == "bool") param.type = ParameterType::Bool;
                else if (t && *t == "trigger") param.type = ParameterType::Trigger;
                else if (t) fail(where, "\"type\" must be \"float\", \"bool\" or \"trigger\"");
                if (const Value* d = p.find("default")) {
                    // All values are kept as floats, so true is stored as 1 and false as 0, the
                    // same as Animator::setBool writes.
                    if (d->isBool()) param.defaultValue = d->asBool() ? 1.0f : 0.0f;
                    else number(p, "default", where, param.defaultValue);
                }
                // Asked before the push below, or the parameter would find itself.
                if (c.parameterIndex(param.name) >= 0) fail(where, "\"" + param.name + "\" is named twice");
                // Added even when something in it was wrong, so that later uses of its name do not
                // raise errors of their own.
                c.parameters.push_back(param);
            }
        }
        const Value* ss = root.find("states");
        if (!ss || !ss->isArray() || ss->asArray().empty()) return fail("\"states\"", "must be a non-empty array");
        for (std::size_t i = 0; i < ss->asArray().size(); ++i) {  // names first: transitions name them
            const Value& s = ss->asArray()[i];
            AnimatorState st;
            const std::string where = "states[" + std::to_string(i) + "]";
            if (!s.isObject()) {
                fail(where, "must be an object");
                // An empty state holds the place, as the second pass takes c.states[i] for the
                // i-th entry of the file.
                c.states.push_back(st);
                continue;
            }
            if (const std::string* n = string(s, "name", where)) st.name = *n;
            if (c.stateIndex(st.name) >= 0) fail(where, "\"" + st.name + "\" is named twice");
            c.states.push_back(st);
        }
        for (std::size_t i = 0; i < ss->asArray().size(); ++i) {
            const Value& s = ss->asArray()[i];
            if (!s.isObject()) continue;
            AnimatorState& st = c.states[i];
            const std::string where = "states[" + std::to_string(i) + "] \"" + st.name + "\"";
            // Not required here, since a blend may stand in its place; the two checks after the
            // blend see to it that there is exactly one of them.
            const std::string* clip = string(s, "clip", where, false);
            const Value* blend = s.find("blend");
            if (clip) st.clip = *clip;
            if (blend) {
                if (!blend->isObject()) {
                    fail(where, "\"blend\" must be an object");
                } else {
                    st.blendParameter = parameter(*blend, where + " blend", ParameterType::Float);
                    const Value* clips = blend->find("clips");
                    if (!clips || !clips->isArray() || clips->asArray().empty()) fail(where, "\"blend\" needs \"clips\"");
                    else
                        for (std::size_t k = 0; k < clips->asArray().size(); ++k) {
                            const Value& bc = clips->asArray()[k];
                            const std::string cw = where + " blend clips[" + std::to_string(k) + "]";
                            BlendClip b;
                            if (!bc.isObject()) {
                                fail(cw, "must be an object");
                                continue;
                            }
                            if (const std::string* n = string(bc, "clip", cw)) b.clip = *n;
                            if (!number(bc, "at", cw, b.at)) fail(cw, "\"at\" is missing");
                            // Strictly rising, because the animator divides by the gap between
                            // neighbours: 0, 2, 6 is taken, while 0, 2, 2 would give a gap of 0.
                            // Its search for the pair around a value relies on the order too.
                            if (!st.blend.empty() && b.at <= st.blend.back().at) fail(cw, "\"at\" must be above the clip before's");
                            st.blend.push_back(b);
                        }
                }
            }
            if (!clip && !blend) fail(where, "needs a \"clip\" or a \"blend\"");
            if (clip && blend) fail(where, "has both a \"clip\" and a \"blend\"");
            if (const Value* l = s.find("loop")) {
                if (l->isBool()) st.loop = l->asBool();
                else fail(where, "\"loop\" must be true or false");
            }
            number(s, "speed", where, st.speed);
            if (s.find("speedParameter")) {
                // "speedParameter" holds just a name, so it is wrapped in an object to go through
                // the same lookup and type check as the others.
                Value wrapped = Value::object({{"parameter", *s.find("speedParameter")}});
                st.speedParameter = parameter(wrapped, where + " speedParameter", ParameterType::Float);
            }
        }
        // May be left out, which keeps the controller's default start; a name that matches no
        // state is an error.
        if (const Value* start = root.find("start")) {
            const int s = start->isString() ? c.stateIndex(start->asString()) : -1;
            if (s < 0) fail("\"start\"", "must name a state");
            else c.start = s;
        }
        if (const Value* ts = root.find("transitions")) {
            if (!ts->isArray()) return fail("\"transitions\"", "must be an array");
            for (std::size_t i = 0; i < ts->asArray().size(); ++i) {
                const Value& t = ts->asArray()[i];
                const std::string where = "transitions[" + std::to_string(i) + "]";
                if (!t.isObject()) {
                    fail(where, "must be an object");
                    continue;
                }
                AnimatorTransition tr;
                tr.from = state(t, "from", where, true);
                tr.to = state(t, "to", where, false);
                number(t, "duration", where, tr.duration);
                if (tr.duration < 0.0f) fail(where, "\"duration\" must not be negative");
                // Stays at its default when left out. Below zero it counts as no exit time, both
                // in the check below and in Animator::step.
                number(t, "exitTime", where, tr.exitTime);
                if (const Value* when = t.find("when")) {
                    if (!when->isArray()) fail(where, "\"when\" must be an array");
                    else
                        for (std::size_t k = 0; k < when->asArray().size(); ++k) {
                            const Value& w = when->asArray()[k];
                            const std::string cw = where + " when[" + std::to_string(k) + "]";
                            if (!w.isObject()) {
                                fail(cw, "must be an object");
                                continue;
                            }
                            Condition cond;
                            // Any type is let through here, as the test found below decides which
                            // type it needs.
                            const int p = parameter(w, cw, ParameterType::Float, true);
                            if (p < 0) continue;
                            cond.parameter = p;
                            const ParameterType type = c.parameters[static_cast<std::size_t>(p)].type;
                            // One entry gives one test, and the first found of "is", "greater" and
                            // "less" is taken. A range takes two entries: "greater" 1 and "less" 3
                            // on the same parameter, which must both hold.
                            if (const Value* is = w.find("is")) {
                                if (type != ParameterType::Bool || !is->isBool()) fail(cw, "\"is\" takes true or false, on a bool parameter");
                                cond.kind = is->isBool() && is->asBool() ? ConditionKind::IsTrue : ConditionKind::IsFalse;
                            } else if (number(w, "greater", cw, cond.value)) {
                                if (type != ParameterType::Float) fail(cw, "\"greater\" is for float parameters");
                                cond.kind = ConditionKind::Greater;
                            } else if (number(w, "less", cw, cond.value)) {
                                if (type != ParameterType::Float) fail(cw, "\"less\" is for float parameters");
                                cond.kind = ConditionKind::Less;
                            } else if (type == ParameterType::Trigger) {
                                cond.kind = ConditionKind::Trigger;
                            } else {
                                fail(cw, "needs \"is\", \"greater\" or \"less\"");
                            }
                            // Kept even if its test was wrong, so that the check for an empty
                            // "when" does not report the same transition again.
                            tr.conditions.push_back(cond);
                        }
                }
                // With neither, nothing would hold the transition back and it would fire on the
                // first step in its state.
                if (tr.conditions.empty() && tr.exitTime < 0.0f) fail(where, "needs a \"when\" or an \"exitTime\"");
                // Keeps out the -2 of a failed lookup, so that stored transitions hold only real
                // indexes, or -1 for "Any" in `from`.
                if (tr.from >= -1 && tr.to >= 0) c.transitions.push_back(tr);
            }
        }
    }
};

// A null entry stands for a controller that could not be read, which is not the same as a name not
// asked for yet.
struct Cache {
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
};
Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

// Lists for each state the transitions that can leave it, in the file's order, which is the order
// step() tries them in. An "Any" transition is left out for its own target, or it could restart
// that state over and over; one that names its state may lead back to it. With 0 to 1, Any to 2
// and 1 to 0, the lists are {0, 1}, {1, 2} and {}.
void AnimatorController::indexTransitions() const {
    leaving_.assign(states.size(), {});
    for (std::size_t s = 0; s < states.size(); ++s)
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const AnimatorTransition& t = transitions[i];
            if (t.from >= 0 ? t.from == static_cast<int>(s) : t.to != static_cast<int>(s))
                leaving_[s].push_back(static_cast<int>(i));
        }
}

// One empty list for the whole process, so that a reference to it stays good after the call.
const std::vector<int>& AnimatorController::noTransitions() {
    static const std::vector<int> none;
    return none;
}

std::shared_ptr<const AnimatorController> AnimatorController::read(const std::string& path, const std::string& name,
                                                                   std::vector<std::string>& errors) {
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    // `errors` may already hold entries from the caller, so only those added during this read
    // count against the controller.
    const std::size_t before = errors.size();
    Reader{path, errors, *c}.run(*parsed.value);
    if (errors.size() != before) return nullptr;
    c->indexTransitions();
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::get(const std::string& name) {
    Cache& k = cache();
    // A stored null is returned as well, so a bad controller is read and logged once and not on
    // every request.
    if (auto it = k.controllers.find(name); it != k.controllers.end()) return it->second;
    std::shared_ptr<const AnimatorController> c;
    namespace fs = std::filesystem;
    const fs::path p(name);
    // Folders below content/animators may be named, as in "a/b". An empty name, an absolute path
    // or one with ".." anywhere in it is refused before a file is looked for.
    bool plain = !name.empty() && !p.is_absolute() && !p.has_root_name();
    for (const fs::path& part : p) plain = plain && part != "..";
    if (!plain) {
        Log::error("anim: controller \"" + name + "\" must be a name under content/animators");
    } else {
        std::vector<std::string> errors;
        const std::string file = Models::contentDir() + "/animators/" + name + ".json";
        if (!fs::exists(file)) errors.push_back(file + ": there is no such controller");
        else c = read(file, name, errors);
        for (const std::string& e : errors) Log::error("anim: " + e);
    }
    // Stored whatever the outcome. A file put right later is therefore not seen until clearCache()
    // has been called.
    k.controllers.emplace(name, c);
    return c;
}

// Controllers in use live on through the shared pointers of their animators, which keep them until
// their controller name changes. Animators left without one ask again at their next ready().
void AnimatorController::clearCache() { cache().controllers.clear(); }

}  // namespace tg
