// Reading content/physics.json.
#include "engine/physics/PhysicsSettings.h"

#include "engine/data/Value.h"

namespace tg {

// Reads the physics settings from JSON and edits the layer matrix. The reader fills a separate
// copy, gathers every fault it can find on the way, and hands the copy over only if there were
// none; keys that are absent keep their defaults. The matrix is symmetric, one bit row per layer,
// and both functions guard that: this one writes both rows, the reader compares them. Turning off
// 2 and 5 clears bit 5 of row 2 and bit 2 of row 5; a layer outside 0-31 is ignored.
void PhysicsSettings::setLayersCollide(int a, int b, bool on) {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return;
    auto& ra = collides[static_cast<std::size_t>(a)];
    auto& rb = collides[static_cast<std::size_t>(b)];
    if (on) {
        ra |= layerBit(b);
        rb |= layerBit(a);
    } else {
        ra &= ~layerBit(b);
        rb &= ~layerBit(a);
    }
}

// `errors` has to arrive empty, since any entry in it keeps the defaults.
PhysicsSettings PhysicsSettings::read(const std::string& path, std::vector<std::string>& errors) {
    PhysicsSettings out;
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return out;
    }
    const Value& doc = *parsed.value;
    auto fail = [&](const std::string& where, const std::string& what) { errors.push_back(path + ": " + where + ": " + what); };
    if (!doc.isObject()) {
        fail("top level", "expected an object");
        return out;
    }
    PhysicsSettings read;
    if (const Value* g = doc.find("gravity")) {
        if (!g->isArray() || g->asArray().size() != 3) {
            fail("gravity", "expected three numbers");
        } else {
            for (std::size_t i = 0; i < 3; ++i) {
                const Value& v = g->asArray()[i];
                // Each component is checked by itself, so two bad ones give two messages.
                if (!v.isNumber()) fail("gravity[" + std::to_string(i) + "]", "expected a number");
                else read.gravity[static_cast<int>(i)] = static_cast<float>(v.asNumber());
            }
        }
    }
    if (const Value* k = doc.find("debugViewKey")) {
        if (k->isString()) read.debugViewKey = k->asString();
        else fail("debugViewKey", "expected a key name");
    }
    // The names are only checked for being a list; nothing is stored from them.
    if (const Value* names = doc.find("layers"); names && !names->isArray()) fail("layers", "expected a list of names");
    if (const Value* m = doc.find("collisions")) {
        if (!m->isArray() || m->asArray().size() != LayerCount) {
            fail("collisions", "expected 32 rows");
        } else {
            for (std::size_t i = 0; i < LayerCount; ++i) {
                const Value& row = m->asArray()[i];
                const std::string where = "collisions[" + std::to_string(i) + "]";
                if (!row.isString() || row.asString().size() != LayerCount ||
                    row.asString().find_first_not_of("01") != std::string::npos) {
                    fail(where, "expected 32 characters, each 0 or 1");
                    continue;
                }
                // Character j sets bit j, so the leftmost one is layer 0: a row starting "1001"
                // with zeros after it gives 1 + 8 = 9.
                std::uint32_t bits = 0;
                for (std::size_t j = 0; j < LayerCount; ++j)
                    if (row.asString()[j] == '1') bits |= 1u << j;
                read.collides[i] = bits;
            }
            // Compares each pair once, above the diagonal. A row rejected earlier still holds its
            // default of all ones here, so it can be reported as a disagreement too.
            for (int i = 0; i < LayerCount; ++i)
                for (int j = i + 1; j < LayerCount; ++j)
                    if (read.layersCollide(i, j) != read.layersCollide(j, i)) {
                        fail("collisions", "row " + std::to_string(i) + " and row " + std::to_string(j) +
                                               " disagree on whether layers " + std::to_string(i) + " and " +
                                               std::to_string(j) + " collide");
                        // Ends the outer loop as well, so only the first disagreeing pair is
                        // reported and one slip does not fill the log.
                        i = LayerCount;
                        break;
                    }
        }
    }
    // A faulty file changes nothing: a half-read matrix would be worse than the defaults.
    if (errors.empty()) out = read;
    return out;
}

}  // namespace tg
