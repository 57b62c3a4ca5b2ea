// townguard-towngen: writes the mission towns and the menu's backdrop from the town tables.
//
//   townguard-towngen [CONTENT_DIR]          writes content/templates/<Town>.json and MenuBackdrop.json
//   townguard-towngen --check [CONTENT_DIR]  exits 1 if a written template differs from what the tables make
//
// Each content/towns/<Town>.json is a compact table: the street grid (the lines the streets run
// along, their width and the pavements'), what each block between the streets is (a row of
// buildings round its edge, the same with an alley through it, a square, a car park, a park or a
// yard), the palette, and the sky. From it this program lays out the ground, the roads with their
// markings, the raised pavements (their edges are the kerbs), the buildings (our own boxes with
// window bands, and converted models where a block's edge has room), street lamps with their
// lights, parked cars and street furniture, every solid part with a collider, and a wall round
// the town. Nothing is placed in the way of a level: the soldier's start and the ground ahead of it
// where the level's enemies and checkpoints stand (content/missions/levels.json) are kept clear,
// and so are the kerbside places of the level's vehicle and parking bay (Kerbside.h).
// Every random choice comes from the table's seed, so the same table always makes the same town.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "GeneratedFile.h"
#include "Kerbside.h"
#include "LevelLayout.h"
#include "engine/data/Value.h"

using tg::Value;

namespace {

struct Failure {
    std::string message;
};

Value read(const std::string& path) {
    tg::ParseResult r = tg::readJsonFile(path);
    if (!r.value) throw Failure{path + ": " + r.error};
    return *r.value;
}

double cm(double v) { return std::round(v * 100.0) / 100.0 + 0.0; }
Value vec3(double x, double y, double z) { return Value(Value::Array{cm(x), cm(y), cm(z)}); }

// A small deterministic generator (SplitMix64), so the written towns are the same on every machine.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0; }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))]; }

private:
    std::uint64_t s_;
};

// An axis-aligned rectangle on the ground: x from x0 to x1, z from z0 to z1.
struct Rect {
    double x0, z0, x1, z1;
    double w() const { return x1 - x0; }
    double d() const { return z1 - z0; }
    double cx() const { return (x0 + x1) * 0.5; }
    double cz() const { return (z0 + z1) * 0.5; }
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
    Rect grown(double m) const { return {x0 - m, z0 - m, x1 + m, z1 + m}; }
};

// A model the table may place, with its size (width along x, height, depth along z) as converted.
struct ModelSize {
    std::string mesh;
    double w, h, d;
};

struct Town {
    std::string name;
    const Value* table;
    Dice dice{1};
    bool colliders = true;
    std::vector<double> xs, zs;  // street centre lines
    double road = 10, pavement = 3.5, extent = 120;
    std::vector<std::string> walls, roofs, glass, cars;
    std::string roadColor, pavementColor, groundColor, markingColor, plazaColor, grassColor, asphaltColor;
    double minHeight = 6, maxHeight = 18, floor = 3.2;
    std::vector<ModelSize> buildingModels;
    std::vector<ModelSize> carModels;
    std::vector<Rect> keepClear;  // where a level is played out
    std::vector<Rect> solid;      // what is placed so far (props and cars keep off it)

    // Groups of the written template.
    Value::Array ground, roads, pavements, buildings, lamps, parked, props, edge;
    int counter = 0;

    std::string str(const char* key, const std::string& fallback = "") const {
        const Value* v = table->find(key);
        return v && v->isString() ? v->asString() : fallback;
    }
    double num(const Value& obj, const char* key, double fallback) const {
        const Value* v = obj.find(key);
        return v && v->isNumber() ? v->asNumber() : fallback;
    }
    std::vector<std::string> strings(const Value& obj, const char* key) const {
        std::vector<std::string> out;
        if (const Value* v = obj.find(key); v && v->isArray())
            for (const Value& s : v->asArray())
                if (s.isString()) out.push_back(s.asString());
        if (out.empty()) throw Failure{name + ": the table needs a list \"" + key + "\""};
        return out;
    }
    std::string next(const std::string& what) { return what + " " + std::to_string(++counter); }

    bool clear(const Rect& r) const {
        for (const Rect& k : keepClear)
            if (r.overlaps(k)) return false;
        for (const Rect& s : solid)
            if (r.overlaps(s)) return false;
        return true;
    }
};

// ---------------------------------------------------------------------------------------------- objects

Value meshRenderer(const std::string& mesh, const std::string& color, bool shadows = true) {
    Value c = Value::object({{"type", "MeshRenderer"}, {"mesh", mesh}});
    if (!color.empty()) c.set("color", color);
    if (!shadows) c.set("castShadows", false);
    return c;
}

// A box collider the size of the object's own unit shape (the physics scales it with the object).
Value unitBox(const Town& t) {
    (void)t;
    return Value::object({{"type", "BoxCollider"}, {"size", vec3(1, 1, 1)}});
}

// A built-in cube standing on `y0`, `w` by `h` by `d`, centred on (x, z).
Value box(Town& t, const std::string& name, double x, double y0, double z, double w, double h, double d,
          const std::string& color, bool solid, bool shadows = true) {
    Value::Array comps{meshRenderer("cube", color, shadows)};
    if (solid && t.colliders) comps.push_back(unitBox(t));
    return Value::object({{"name", name},
                          {"transform", Value::object({{"position", vec3(x, y0 + h * 0.5, z)}, {"scale", vec3(w, h, d)}})},
                          {"components", Value(std::move(comps))}});
}

// A converted model at (x, y, z) turned `yaw` degrees, with a box collider of its footprint.
Value model(Town& t, const std::string& name, const std::string& mesh, double x, double y, double z, double yaw,
            double w, double h, double d, const std::string& tint = "", bool shadows = true) {
    Value::Array comps{meshRenderer(mesh, tint, shadows)};
    if (t.colliders && w > 0)
        comps.push_back(Value::object({{"type", "BoxCollider"}, {"center", vec3(0, h * 0.5, 0)}, {"size", vec3(w, h, d)}}));
    Value tr = Value::object({{"position", vec3(x, y, z)}});
    if (yaw != 0) tr.set("rotation", vec3(0, yaw, 0));
    return Value::object({{"name", name}, {"transform", tr}, {"components", Value(std::move(comps))}});
}

Value group(const std::string& name, Value::Array children) {
    return Value::object({{"name", name}, {"children", Value(std::move(children))}});
}

// ---------------------------------------------------------------------------------------------- streets

void layStreets(Town& t) {
    const double e = t.extent, half = t.road * 0.5;
    for (double x : t.xs) {
        t.roads.push_back(box(t, "Road x" + std::to_string(static_cast<int>(x)), x, -0.1, 0, t.road, 0.1, 2 * e, t.roadColor, false, false));
        // Dashed centre line, a dash every 6 m, none across the crossings.
        for (double z = -e + 3; z < e - 3; z += 6) {
            bool crossing = false;
            for (double zz : t.zs) crossing = crossing || std::fabs(z - zz) < half + 1;
            if (!crossing) t.roads.push_back(box(t, t.next("Marking"), x, -0.09, z, 0.15, 0.1, 3, t.markingColor, false, false));
        }
    }
    for (double z : t.zs) {
        t.roads.push_back(box(t, "Road z" + std::to_string(static_cast<int>(z)), 0, -0.1, z, 2 * e, 0.1, t.road, t.roadColor, false, false));
        for (double x = -e + 3; x < e - 3; x += 6) {
            bool crossing = false;
            for (double xx : t.xs) crossing = crossing || std::fabs(x - xx) < half + 1;
            if (!crossing) t.roads.push_back(box(t, t.next("Marking"), x, -0.09, z, 3, 0.1, 0.15, t.markingColor, false, false));
        }
    }
    // Zebra crossings on each street just before each crossing.
    for (double x : t.xs)
        for (double z : t.zs)
            for (int side : {-1, 1}) {
                for (int k = 0; k < 5; ++k) {
                    const double off = (k - 2) * 1.8;
                    t.roads.push_back(box(t, t.next("Zebra"), x + off, -0.09, z + side * (half + 2.0), 0.9, 0.1, 3.0,
                                          t.markingColor, false, false));
                    t.roads.push_back(box(t, t.next("Zebra"), x + side * (half + 2.0), -0.09, z + off, 3.0, 0.1, 0.9,
                                          t.markingColor, false, false));
                }
            }
}

// ---------------------------------------------------------------------------------------------- blocks

// The blocks between the streets (and between the outer streets and the town's edge), inside their
// pavements.
struct Block {
    int col, row;
    Rect area;     // inside the pavement
    Rect outline;  // with the pavement
    std::string kind;
};

std::vector<Block> blocks(Town& t) {
    std::vector<double> xb{-t.extent}, zb{-t.extent};
    for (double x : t.xs) xb.push_back(x);
    for (double z : t.zs) zb.push_back(z);
    xb.push_back(t.extent);
    zb.push_back(t.extent);
    const Value* kinds = t.table->find("blocks");
    std::vector<Block> out;
    for (std::size_t i = 0; i + 1 < xb.size(); ++i)
        for (std::size_t j = 0; j + 1 < zb.size(); ++j) {
            const double half = t.road * 0.5;
            // The town's edge has no street: the blocks there reach the wall.
            const double x0 = i == 0 ? xb[i] : xb[i] + half, x1 = i + 2 == xb.size() ? xb[i + 1] : xb[i + 1] - half;
            const double z0 = j == 0 ? zb[j] : zb[j] + half, z1 = j + 2 == zb.size() ? zb[j + 1] : zb[j + 1] - half;
            Block b;
            b.col = static_cast<int>(i);
            b.row = static_cast<int>(j);
            b.outline = {x0, z0, x1, z1};
            b.area = {x0 + (i == 0 ? 0 : t.pavement), z0 + (j == 0 ? 0 : t.pavement),
                      x1 - (i + 2 == xb.size() ? 0 : t.pavement), z1 - (j + 2 == zb.size() ? 0 : t.pavement)};
            b.kind = "buildings";
            const std::string key = std::to_string(i) + "," + std::to_string(j);
            if (kinds && kinds->isObject())
                if (const Value* k = kinds->find(key); k && k->isString()) b.kind = k->asString();
            out.push_back(b);
        }
    return out;
}

// A building of our own: a box in a wall colour, a roof slab, and window bands round each floor.
void boxBuilding(Town& t, const Rect& r, double h) {
    const std::string wall = t.dice.pick(t.walls), roof = t.dice.pick(t.roofs), glass = t.dice.pick(t.glass);
    const std::string name = t.next("Building");
    Value::Array parts;
    parts.push_back(box(t, "Walls", r.cx(), 0, r.cz(), r.w(), h, r.d(), wall, true));
    parts.push_back(box(t, "Roof", r.cx(), h, r.cz(), r.w() + 0.4, 0.5, r.d() + 0.4, roof, false));
    const int floors = std::max(1, static_cast<int>(h / t.floor));
    for (int f = 0; f < floors; ++f) {
        const double y = f * t.floor + (f == 0 ? 1.4 : 1.0);
        const double bh = f == 0 ? 1.6 : 1.3;
        if (y + bh > h - 0.4) break;
        // Each band runs through the building, so it shows on two opposite faces.
        parts.push_back(box(t, "Windows", r.cx(), y, r.cz(), r.w() - 1.2, bh, r.d() + 0.12, glass, false, false));
        parts.push_back(box(t, "Windows", r.cx(), y, r.cz(), r.w() + 0.12, bh, r.d() - 1.2, glass, false, false));
    }
    t.buildings.push_back(group(name, std::move(parts)));
    t.solid.push_back(r);
}

// Fills one edge of a block with buildings: `along` the edge's direction (x or z), `facing` the street.
// The row runs from `from` to `to` along the edge, `depth` deep from the edge line `edge` inwards.
void buildingRow(Town& t, bool alongX, double from, double to, double edge, double inward, double depth,
                 const std::vector<std::pair<double, double>>& gaps) {
    double at = from;
    while (to - at > 5.5) {
        double w = std::min(to - at, t.dice.uniform(9, 17));
        if (to - at - w < 7) w = to - at;  // no sliver at the end
        bool inGap = false;
        for (auto [g0, g1] : gaps) inGap = inGap || (at < g1 && at + w > g0);
        if (inGap) {
            // Stop at the gap, then carry on after it.
            for (auto [g0, g1] : gaps)
                if (at < g1 && at + w > g0) {
                    if (g0 - at > 5.5) w = g0 - at;
                    else {
                        at = g1;
                        w = 0;
                    }
                }
            if (w == 0) continue;
        }
        const double e0 = edge, e1 = edge + inward * depth;
        Rect r = alongX ? Rect{at, std::min(e0, e1), at + w, std::max(e0, e1)} : Rect{std::min(e0, e1), at, std::max(e0, e1), at + w};
        // A converted model where one fits this plot, now and then.
        bool placed = false;
        if (t.dice.chance(0.35)) {
            std::vector<ModelSize> fits;
            for (const ModelSize& m : t.buildingModels)
                if (m.w <= w + 0.01 && m.d <= depth + 0.01) fits.push_back(m);
            if (!fits.empty()) {
                const ModelSize& m = t.dice.pick(fits);
                // The model's front (+Z) faces the street.
                double yaw = 0;
                if (alongX) yaw = inward > 0 ? 180 : 0;
                else yaw = inward > 0 ? 270 : 90;
                const double cx = alongX ? at + w * 0.5 : edge + inward * m.d * 0.5;
                const double cz = alongX ? edge + inward * m.d * 0.5 : at + w * 0.5;
                // The collider turns with the model: its size is the model's own, unturned.
                t.buildings.push_back(model(t, t.next("Building"), m.mesh, cx, 0, cz, yaw, m.w, m.h, m.d));
                // Behind a model narrower than its plot, a box fills the rest of the row's depth.
                Rect body = alongX ? Rect{cx - m.w / 2, std::min(edge, edge + inward * m.d), cx + m.w / 2, std::max(edge, edge + inward * m.d)}
                                   : Rect{std::min(edge, edge + inward * m.d), cz - m.w / 2, std::max(edge, edge + inward * m.d), cz + m.w / 2};
                t.solid.push_back(body);
                at += m.w;
                placed = true;
            }
        }
        if (!placed) {
            boxBuilding(t, r, std::round(t.dice.uniform(t.minHeight, t.maxHeight) / t.floor) * t.floor + 0.6);
            at += w;
        }
    }
}

void lamp(Town& t, double x, double z, double yaw) {
    Rect foot{x - 0.3, z - 0.3, x + 0.3, z + 0.3};
    if (!t.clear(foot)) return;
    Value post = model(t, t.next("Lamp"), "props/lamp_post", x, 0.15, z, yaw, 0.4, 4.5, 0.4, "", false);
    post.set("children", Value(Value::Array{Value::object(
                             {{"name", "Light"},
                              // Out over the street from the lantern, so that it lights the pavement
                              // and the road more than its own post a hand's breadth away.
                              {"transform", Value::object({{"position", vec3(0, 4.0, 2.5)}})},
                              {"components", Value(Value::Array{Value::object({{"type", "Light"},
                                                                               {"lightType", "Point"},
                                                                               {"color", t.str("lampColor", "#FFD9A0")},
                                                                               {"intensity", t.num(*t.table, "lampIntensity", 0.8)},
                                                                               {"range", 11.0}})})}})}));
    t.lamps.push_back(post);
    t.solid.push_back(foot);
}

// A prop (or a car) where it keeps clear of the levels and of what is already there.
bool prop(Town& t, Value::Array& into, const std::string& mesh, double x, double y, double z, double yaw, double w,
          double h, double d, const std::string& tint = "") {
    const bool turned = std::fmod(std::fabs(yaw), 180.0) > 45 && std::fmod(std::fabs(yaw), 180.0) < 135;
    const double fw = turned ? d : w, fd = turned ? w : d;
    Rect foot{x - fw / 2, z - fd / 2, x + fw / 2, z + fd / 2};
    if (!t.clear(foot)) return false;
    std::string label = mesh.substr(mesh.find('/') + 1);
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    // Street furniture casts no shadow: it is many small things, each drawn twice if it did.
    const bool shadows = mesh.rfind("cars/", 0) == 0;
    into.push_back(model(t, t.next(label), mesh, x, y, z, yaw, w, h, d, tint, shadows));
    t.solid.push_back(foot);
    return true;
}

void tree(Town& t, double x, double z, double ground) {
    Rect foot{x - 0.4, z - 0.4, x + 0.4, z + 0.4};
    if (!t.clear(foot)) return;
    const double size = t.dice.uniform(0.85, 1.2), yaw = std::round(t.dice.uniform(0, 360));
    Value::Array comps{meshRenderer("props/tree", t.dice.pick(t.strings(*t.table, "trees")))};
    if (t.colliders)
        comps.push_back(Value::object({{"type", "CapsuleCollider"}, {"center", vec3(0, 1.3, 0)}, {"radius", 0.25}, {"height", 2.6}}));
    t.props.push_back(Value::object({{"name", t.next("Tree")},
                                     {"transform", Value::object({{"position", vec3(x, ground, z)},
                                                                  {"rotation", vec3(0, yaw, 0)},
                                                                  {"scale", vec3(size, size, size)}})},
                                     {"components", Value(std::move(comps))}}));
    t.solid.push_back(foot);
}

void carPark(Town& t, const Block& b) {
    const Rect& a = b.area;
    t.pavements.push_back(box(t, t.next("Car park"), a.cx(), 0, a.cz(), a.w(), 0.16, a.d(), t.asphaltColor, true, false));
    // Rows of bays along x, 2.6 m wide and 5 m deep, an aisle of 7 m between facing rows.
    for (double z = a.z0 + 3; z + 10 < a.z1 - 3; z += 17) {
        for (int facing : {0, 1}) {
            const double rowZ = z + (facing ? 12 : 0);
            for (double x = a.x0 + 3; x + 2.6 < a.x1 - 3; x += 2.6) {
                t.roads.push_back(box(t, t.next("Bay line"), x, 0.16, rowZ + 2.5, 0.12, 0.02, 5, t.markingColor, false, false));
                if (t.dice.chance(0.55)) {
                    const ModelSize& car = t.dice.pick(t.carModels);
                    if (car.d <= 5.0)
                        prop(t, t.parked, car.mesh, x + 1.3, 0.16, rowZ + 2.5, facing ? 180 : 0, car.w, car.h, car.d, t.dice.pick(t.cars));
                }
            }
        }
    }
    lamp(t, a.x0 + 1, a.z0 + 1, 0);
    lamp(t, a.x1 - 1, a.z1 - 1, 180);
    lamp(t, a.x0 + 1, a.z1 - 1, 0);
    lamp(t, a.x1 - 1, a.z0 + 1, 180);
}

void square(Town& t, const Block& b) {
    const Rect& a = b.area;
    t.pavements.push_back(box(t, t.next("Square"), a.cx(), 0, a.cz(), a.w(), 0.17, a.d(), t.plazaColor, true, false));
    // A monument in the middle: a plinth and a column with a ball, and four benches round it.
    const double cx = a.cx(), cz = a.cz();
    t.props.push_back(box(t, "Plinth", cx, 0.17, cz + 6, 3.2, 1.2, 3.2, t.str("stoneColor", "#9C968A"), true));
    t.props.push_back(Value::object({{"name", "Column"},
                                     {"transform", Value::object({{"position", vec3(cx, 3.9, cz + 6)}, {"scale", vec3(0.9, 2.5, 0.9)}})},
                                     {"components", Value(Value::Array{meshRenderer("cylinder", t.str("stoneColor", "#9C968A"))})}}));
    t.props.push_back(Value::object({{"name", "Globe"},
                                     {"transform", Value::object({{"position", vec3(cx, 6.9, cz + 6)}, {"scale", vec3(1.4, 1.4, 1.4)}})},
                                     {"components", Value(Value::Array{meshRenderer("sphere", t.str("bronzeColor", "#6E5A3A"))})}}));
    t.solid.push_back({cx - 1.6, cz + 4.4, cx + 1.6, cz + 7.6});
    for (int k = 0; k < 4; ++k) {
        const double ang = k * 90.0, r = 6.0;
        const double bx = cx + r * std::sin(ang * M_PI / 180), bz = cz + 6 + r * std::cos(ang * M_PI / 180);
        prop(t, t.props, "props/bench", bx, 0.17, bz, ang + 90, 1.0, 0.9, 1.9);
    }
    // Trees and lamps round the edge, bollards along the streets.
    for (double x = a.x0 + 3; x <= a.x1 - 3; x += 8) {
        tree(t, x, a.z1 - 3, 0.17);
        tree(t, x, a.z0 + 3, 0.17);
    }
    for (double z = a.z0 + 11; z <= a.z1 - 11; z += 8) {
        tree(t, a.x0 + 3, z, 0.17);
        tree(t, a.x1 - 3, z, 0.17);
    }
    lamp(t, a.x0 + 7, a.cz(), 90);
    lamp(t, a.x1 - 7, a.cz(), 270);
    lamp(t, a.cx() - 8, a.z0 + 7, 0);
    lamp(t, a.cx() + 8, a.z1 - 7, 180);
    for (double x = a.x0 + 1; x <= a.x1 - 1; x += 6) {
        prop(t, t.props, "props/bollard", x, 0.17, a.z0 + 0.4, 0, 0.3, 1.0, 0.3);
        prop(t, t.props, "props/bollard", x, 0.17, a.z1 - 0.4, 0, 0.3, 1.0, 0.3);
    }
    prop(t, t.props, "props/trash_can", a.x0 + 9, 0.17, a.z0 + 9, 0, 0.7, 0.95, 0.6);
    prop(t, t.props, "props/trash_can", a.x1 - 9, 0.17, a.z1 - 9, 0, 0.7, 0.95, 0.6);
}

void park(Town& t, const Block& b) {
    const Rect& a = b.area;
    t.pavements.push_back(box(t, t.next("Lawn"), a.cx(), 0, a.cz(), a.w(), 0.16, a.d(), t.grassColor, true, false));
    t.pavements.push_back(box(t, t.next("Path"), a.cx(), 0.16, a.cz(), 3, 0.02, a.d(), t.plazaColor, false, false));
    t.pavements.push_back(box(t, t.next("Path"), a.cx(), 0.16, a.cz(), a.w(), 0.02, 3, t.plazaColor, false, false));
    for (int k = 0; k < 14; ++k) tree(t, t.dice.uniform(a.x0 + 2, a.x1 - 2), t.dice.uniform(a.z0 + 2, a.z1 - 2), 0.16);
    prop(t, t.props, "props/bench", a.cx() + 3, 0.16, a.cz() + 6, 0, 1.0, 0.9, 1.9);
    prop(t, t.props, "props/bench", a.cx() - 3, 0.16, a.cz() - 6, 180, 1.0, 0.9, 1.9);
    lamp(t, a.cx() + 2.5, a.cz() + 2.5, 0);
    lamp(t, a.cx() - 2.5, a.cz() - 2.5, 180);
}

void yard(Town& t, const Block& b) {
    const Rect& a = b.area;
    t.pavements.push_back(box(t, t.next("Yard"), a.cx(), 0, a.cz(), a.w(), 0.16, a.d(), t.str("concreteColor", "#8A8781"), true, false));
    // A fence round it (a gate to each street), then tanks, barrels, crates and pallets in heaps.
    const std::string fence = t.str("fenceColor", "#5C5F5A");
    const double gate = 8;
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side < 2;
        const double len = alongX ? a.w() : a.d();
        const double c = alongX ? a.cx() : a.cz();
        for (int half : {-1, 1}) {
            const double seg = (len - gate) * 0.5;
            const double mid = c + half * (gate * 0.5 + seg * 0.5);
            if (alongX) t.edge.push_back(box(t, t.next("Fence"), mid, 0.16, side == 0 ? a.z0 + 0.1 : a.z1 - 0.1, seg, 2.2, 0.1, fence, true));
            else t.edge.push_back(box(t, t.next("Fence"), side == 2 ? a.x0 + 0.1 : a.x1 - 0.1, 0.16, mid, 0.1, 2.2, seg, fence, true));
        }
    }
    for (int k = 0; k < 5; ++k) prop(t, t.props, "props/gas_tank", a.x0 + 4 + k * 1.3, 0.16, a.z1 - 3, 0, 1.0, 1.3, 1.0);
    for (int heap = 0; heap < 6; ++heap) {
        const double hx = t.dice.uniform(a.x0 + 5, a.x1 - 5), hz = t.dice.uniform(a.z0 + 5, a.z1 - 8);
        const char* kinds[] = {"props/barrel", "props/crate", "props/pallet", "props/cardboard_box"};
        const double sizes[][3] = {{0.7, 0.9, 0.6}, {0.9, 0.9, 0.9}, {1.5, 0.14, 1.5}, {0.8, 0.5, 0.8}};
        const int kind = t.dice.below(4);
        for (int i = 0; i < 4; ++i)
            prop(t, t.props, kinds[kind], hx + (i % 2) * (sizes[kind][0] + 0.2), 0.16, hz + (i / 2) * (sizes[kind][2] + 0.2),
                 t.dice.uniform(-15, 15), sizes[kind][0], sizes[kind][1], sizes[kind][2]);
    }
    prop(t, t.parked, "cars/pickup", a.x1 - 6, 0.16, a.cz(), 90, 2.2, 1.8, 4.6);
    lamp(t, a.x0 + 1.5, a.z0 + 1.5, 0);
    lamp(t, a.x1 - 1.5, a.z1 - 1.5, 180);
}

// A block of buildings round its edge; with an alley, a passage through the middle both ways.
void buildingBlock(Town& t, const Block& b, bool alley) {
    const Rect& a = b.area;
    t.pavements.push_back(box(t, t.next("Yard"), a.cx(), 0, a.cz(), a.w(), 0.15, a.d(), t.str("courtColor", "#6F6A60"), true, false));
    const double depth = std::min(13.0, std::min(a.w(), a.d()) * 0.45);
    std::vector<std::pair<double, double>> gx, gz;
    if (alley) {
        gx.push_back({a.cx() - 3, a.cx() + 3});
        gz.push_back({a.cz() - 3, a.cz() + 3});
    }
    buildingRow(t, true, a.x0, a.x1, a.z0, +1, depth, gx);                     // south edge, facing south
    buildingRow(t, true, a.x0, a.x1, a.z1, -1, depth, gx);                     // north edge
    buildingRow(t, false, a.z0 + depth, a.z1 - depth, a.x0, +1, depth, gz);   // west edge
    buildingRow(t, false, a.z0 + depth, a.z1 - depth, a.x1, -1, depth, gz);   // east edge
    if (alley) {
        const char* junk[] = {"props/bin", "props/barrel", "props/pallet", "props/cardboard_box", "props/bin"};
        const double sizes[][3] = {{1.1, 1.2, 0.7}, {0.7, 0.9, 0.6}, {1.5, 0.14, 1.5}, {0.8, 0.5, 0.8}, {1.1, 1.2, 0.7}};
        for (int k = 0; k < 10; ++k) {
            const int kind = t.dice.below(5);
            const bool ns = k % 2 == 0;
            const double along = t.dice.uniform(ns ? a.z0 + 2 : a.x0 + 2, ns ? a.z1 - 2 : a.x1 - 2);
            const double side = (t.dice.chance(0.5) ? -1 : 1) * 2.3;
            prop(t, t.props, junk[kind], ns ? a.cx() + side : along, 0.15, ns ? along : a.cz() + side, t.dice.uniform(-20, 20),
                 sizes[kind][0], sizes[kind][1], sizes[kind][2]);
        }
        lamp(t, a.cx() + 2.4, a.cz() + 2.4, 0);
    }
}

// ---------------------------------------------------------------------------------------------- kerbs

void pavementsAndKerbs(Town& t, const std::vector<Block>& bs) {
    for (const Block& b : bs) {
        const Rect& o = b.outline;
        t.pavements.push_back(box(t, t.next("Pavement"), o.cx(), 0, o.cz(), o.w(), 0.14, o.d(), t.pavementColor, true, false));
    }
    // Along each pavement's street edge: lamps, hydrants, bins and parked cars.
    const double half = t.road * 0.5;
    auto kerbSide = [&](bool alongX, double line, double from, double to, int side) {
        // side: which side of the street line (+1: the higher x or z side)
        const double edge = line + side * (half + 0.6);
        for (double s = from + (side > 0 ? 8 : 28); s < to - 6; s += 40) {
            const double jitter = t.dice.uniform(-3, 3);
            if (alongX) lamp(t, s + jitter, edge, side > 0 ? 180 : 0);
            else lamp(t, edge, s + jitter, side > 0 ? 270 : 90);
        }
        for (double s = from + 10; s < to - 10; s += t.dice.uniform(28, 50)) {
            const double p = edge + side * 0.9;
            const int kind = t.dice.below(4);
            if (kind == 0) alongX ? prop(t, t.props, "props/hydrant", s, 0.14, p, 0, 0.35, 0.75, 0.35)
                                  : prop(t, t.props, "props/hydrant", p, 0.14, s, 0, 0.35, 0.75, 0.35);
            else if (kind == 1) alongX ? prop(t, t.props, "props/trash_can", s, 0.14, p, 0, 0.7, 0.95, 0.6)
                                       : prop(t, t.props, "props/trash_can", p, 0.14, s, 0, 0.7, 0.95, 0.6);
            else if (kind == 2) alongX ? prop(t, t.props, "props/bench", s, 0.14, p + side * 0.6, side > 0 ? 90 : 270, 1.0, 0.9, 1.9)
                                       : prop(t, t.props, "props/bench", p + side * 0.6, 0.14, s, side > 0 ? 0 : 180, 1.0, 0.9, 1.9);
            else alongX ? prop(t, t.props, "props/bin", s, 0.14, p + side * 0.5, side > 0 ? 180 : 0, 1.1, 1.2, 0.7)
                        : prop(t, t.props, "props/bin", p + side * 0.5, 0.14, s, side > 0 ? 270 : 90, 1.1, 1.2, 0.7);
        }
        // Parked cars in the kerb lane, nose to tail with gaps.
        const double lane = line + side * (half - 1.2);
        for (double s = from + 4; s < to - 4; s += t.dice.uniform(5.5, 16)) {
            if (!t.dice.chance(0.35)) continue;
            const ModelSize& car = t.dice.pick(t.carModels);
            if (s + car.d > to - 4) continue;  // the whole car short of the crossing
            const double yaw = alongX ? (side > 0 ? 270 : 90) : (side > 0 ? 180 : 0);
            const std::string tint = car.mesh == "cars/bus" ? "" : t.dice.pick(t.cars);
            if (alongX ? prop(t, t.parked, car.mesh, s + car.d * 0.5, 0, lane, yaw, car.w, car.h, car.d, tint)
                       : prop(t, t.parked, car.mesh, lane, 0, s + car.d * 0.5, yaw, car.w, car.h, car.d, tint))
                s += car.d;
        }
    };
    for (double x : t.xs) {
        std::vector<double> cuts{-t.extent};
        for (double z : t.zs) cuts.push_back(z);
        cuts.push_back(t.extent);
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
            for (int side : {-1, 1}) kerbSide(false, x, cuts[i] + half + t.pavement, cuts[i + 1] - half - t.pavement, side);
    }
    for (double z : t.zs) {
        std::vector<double> cuts{-t.extent};
        for (double x : t.xs) cuts.push_back(x);
        cuts.push_back(t.extent);
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
            for (int side : {-1, 1}) kerbSide(true, z, cuts[i] + half + t.pavement, cuts[i + 1] - half - t.pavement, side);
    }
}

// A wall round the town, so nobody walks off its edge; the streets end at it with a barrier.
void townEdge(Town& t) {
    const double e = t.extent + 0.5, h = 4.0;
    const std::string wall = t.str("edgeColor", "#7C776E");
    t.edge.push_back(box(t, "Wall south", 0, 0, -e, 2 * e + 1, h, 1, wall, true));
    t.edge.push_back(box(t, "Wall north", 0, 0, e, 2 * e + 1, h, 1, wall, true));
    t.edge.push_back(box(t, "Wall west", -e, 0, 0, 1, h, 2 * e + 1, wall, true));
    t.edge.push_back(box(t, "Wall east", e, 0, 0, 1, h, 2 * e + 1, wall, true));
}

// ---------------------------------------------------------------------------------------------- traffic

// The lanes traffic drives: each street between two junctions (or a junction and the town's
// edge) has a lane each way, on the right of its centre line. A lane's end leads on to every
// lane leaving its junction but the one back the way it came; at the town's edge a car turns
// round onto the other lane.
Value trafficLanes(const Town& t) {
    const Value* table = t.table->find("traffic");
    const double offset = table ? t.num(*table, "laneOffset", 1.5) : 1.5;
    const double margin = table ? t.num(*table, "edgeMargin", 4) : 4;
    const double half = t.road * 0.5, e = t.extent - margin;
    struct L {
        double x0, z0, x1, z1;
        int startJ, endJ;  // junction numbers, -1 at the town's edge
        int axis, street, seg, dir;
    };
    std::vector<L> lanes;
    const int nx = static_cast<int>(t.xs.size()), nz = static_cast<int>(t.zs.size());
    auto J = [&](int i, int j) { return i * nz + j; };
    // Streets along z (x fixed), then streets along x; +1 is towards +z or +x.
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const double lo = k > 0 ? t.zs[k - 1] + half : -e, hi = k < nz ? t.zs[k] - half : e;
            const int loJ = k > 0 ? J(i, k - 1) : -1, hiJ = k < nz ? J(i, k) : -1;
            const double X = t.xs[i];
            // Facing +z the right hand is +x.
            lanes.push_back({X + offset, lo, X + offset, hi, loJ, hiJ, 0, i, k, +1});
            lanes.push_back({X - offset, hi, X - offset, lo, hiJ, loJ, 0, i, k, -1});
        }
    for (int j = 0; j < nz; ++j)
        for (int k = 0; k <= nx; ++k) {
            const double lo = k > 0 ? t.xs[k - 1] + half : -e, hi = k < nx ? t.xs[k] - half : e;
            const int loJ = k > 0 ? J(k - 1, j) : -1, hiJ = k < nx ? J(k, j) : -1;
            const double Z = t.zs[j];
            // Facing +x the right hand is -z.
            lanes.push_back({lo, Z - offset, hi, Z - offset, loJ, hiJ, 1, j, k, +1});
            lanes.push_back({hi, Z + offset, lo, Z + offset, hiJ, loJ, 1, j, k, -1});
        }
    Value::Array out;
    for (const L& a : lanes) {
        Value::Array next;
        for (std::size_t b = 0; b < lanes.size(); ++b) {
            const L& o = lanes[b];
            const bool back = o.axis == a.axis && o.street == a.street && o.dir == -a.dir;
            if (a.endJ >= 0 ? (o.startJ == a.endJ && !back) : (back && o.seg == a.seg))
                next.push_back(static_cast<double>(b));
        }
        out.push_back(Value::object({{"start", vec3(a.x0, 0, a.z0)}, {"end", vec3(a.x1, 0, a.z1)}, {"next", Value(std::move(next))}}));
    }
    return Value::object({{"name", "Traffic lanes"},
                          {"components", Value(Value::Array{Value::object({{"type", "LaneNetwork"}, {"lanes", Value(std::move(out))}})})}});
}

// The paths people walk: round each block on its pavement, a little way out from the buildings,
// with a node every few metres, and over each street at the corners of its junctions.
Value walkways(const Town& t, const std::vector<Block>& bs) {
    const Value* table = t.table->find("walkways");
    const double inset = table ? t.num(*table, "inset", 0.6) : 0.6;
    const double spacing = table ? t.num(*table, "spacing", 15) : 15;
    const double y = 0.14;  // the pavement's top
    struct N {
        double x, z;
        std::vector<int> links;
    };
    std::vector<N> nodes;
    auto node = [&](double x, double z) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (std::fabs(nodes[i].x - x) < 0.01 && std::fabs(nodes[i].z - z) < 0.01) return static_cast<int>(i);
        nodes.push_back({x, z, {}});
        return static_cast<int>(nodes.size() - 1);
    };
    auto link = [&](int a, int b) {
        if (a == b) return;
        if (std::find(nodes[a].links.begin(), nodes[a].links.end(), b) == nodes[a].links.end()) nodes[a].links.push_back(b);
        if (std::find(nodes[b].links.begin(), nodes[b].links.end(), a) == nodes[b].links.end()) nodes[b].links.push_back(a);
    };
    // A side from (x0, z0) to (x1, z1), cut into pieces no longer than `spacing`.
    auto side = [&](double x0, double z0, double x1, double z1) {
        const double len = std::hypot(x1 - x0, z1 - z0);
        const int pieces = std::max(1, static_cast<int>(std::ceil(len / spacing)));
        int prev = node(cm(x0), cm(z0));
        for (int p = 1; p <= pieces; ++p) {
            const double f = static_cast<double>(p) / pieces;
            const int n = node(cm(x0 + (x1 - x0) * f), cm(z0 + (z1 - z0) * f));
            link(prev, n);
            prev = n;
        }
    };
    const int cols = static_cast<int>(t.xs.size()) + 1, rows = static_cast<int>(t.zs.size()) + 1;
    for (const Block& b : bs) {
        // The sides with a pavement: every side but the ones against the town's wall.
        const bool south = b.row > 0, north = b.row + 1 < rows, west = b.col > 0, east = b.col + 1 < cols;
        // Against the wall a path stops a metre short of it.
        const double x0 = west ? b.area.x0 - inset : b.area.x0 + 1, x1 = east ? b.area.x1 + inset : b.area.x1 - 1;
        const double z0 = south ? b.area.z0 - inset : b.area.z0 + 1, z1 = north ? b.area.z1 + inset : b.area.z1 - 1;
        if (south) side(x0, z0, x1, z0);
        if (north) side(x0, z1, x1, z1);
        if (west) side(x0, z0, x0, z1);
        if (east) side(x1, z0, x1, z1);
    }
    // Crossings: at each junction, from corner to corner over each of the four streets that meet.
    const double c = t.road * 0.5 + t.pavement - inset;
    for (double X : t.xs)
        for (double Z : t.zs) {
            const int sw = node(cm(X - c), cm(Z - c)), se = node(cm(X + c), cm(Z - c));
            const int nw = node(cm(X - c), cm(Z + c)), ne = node(cm(X + c), cm(Z + c));
            link(sw, se);
            link(nw, ne);
            link(sw, nw);
            link(se, ne);
        }
    Value::Array out;
    for (const N& n : nodes) {
        Value::Array links;
        for (int l : n.links) links.push_back(static_cast<double>(l));
        out.push_back(Value::object({{"position", vec3(n.x, y, n.z)}, {"links", Value(std::move(links))}}));
    }
    return Value::object({{"name", "Walkways"},
                          {"components", Value(Value::Array{Value::object({{"type", "WalkPaths"}, {"nodes", Value(std::move(out))}})})}});
}

// ---------------------------------------------------------------------------------------------- levels

// The ground each level of the town's missions is played on: from just behind the soldier's start
// to past the furthest thing its layout (LevelLayout.h) places, as wide as the widest, with a margin.
void keepLevelsClear(Town& t, const Value& levels, const std::string& where) {
    const Value* missions = levels.find("missions");
    if (!missions || !missions->isArray()) throw Failure{where + ": needs a \"missions\" array"};
    for (const Value& m : missions->asArray()) {
        const Value* town = m.find("town");
        if (!town || !town->isString() || town->asString() != t.name) continue;
        const Value::Array& list = m.find("levels")->asArray();
        for (std::size_t L = 0; L < list.size(); ++L) {
            const Value& lv = list[L];
            const auto& s = lv.find("spawn")->asArray();
            const double x = s[0].asNumber(), z = s[1].asNumber(), yaw = s[2].asNumber() * M_PI / 180.0;
            std::vector<tools::LevelSpot> spots;
            try {
                spots = tools::levelLayout(lv, where + ": level " + std::to_string(L));
            } catch (const tools::LayoutFailure& f) {
                throw Failure{f.message};
            }
            double ahead = 0, left = -1, right = 1;
            for (const tools::LevelSpot& p : spots) {
                ahead = std::max(ahead, p.ahead);
                left = std::min(left, p.right);
                right = std::max(right, p.right);
            }
            // The level's frame turned onto the ground: +Z forward, yaw towards +X.
            const double fx = std::sin(yaw), fz = std::cos(yaw), rx = std::cos(yaw), rz = -std::sin(yaw);
            // Behind the start, room for the camera over the soldier's shoulder (4 m back): a car
            // parked there pulled the opening view in against the soldier's back.
            const double behind = 6.5;
            Rect r{1e9, 1e9, -1e9, -1e9};
            for (double a : {-behind, ahead + 3.0})
                for (double l : {left - 3.0, right + 3.0}) {
                    const double px = x + l * rx + a * fx, pz = z + l * rz + a * fz;
                    r = {std::min(r.x0, px), std::min(r.z0, pz), std::max(r.x1, px), std::max(r.z1, pz)};
                }
            t.keepClear.push_back(r);
            // The kerbside places of the level's vehicle and its parking bay: room for the bus.
            const tools::StreetGrid grid{t.xs, t.zs, t.road, t.extent};
            for (const tools::Kerbside& k : {tools::vehicleStart(grid, x, z, s[2].asNumber()), tools::parkingBay(grid, x, z, s[2].asNumber())}) {
                const bool alongZ = k.yaw == 0.0 || k.yaw == 180.0;
                const double hw = alongZ ? 1.5 : 5.5, hd = alongZ ? 5.5 : 1.5;
                t.keepClear.push_back({k.x - hw, k.z - hd, k.x + hw, k.z + hd});
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------- the town

Value environment(const Town& t) {
    const Value* env = t.table->find("environment");
    Value c = Value::object({{"type", "Environment"}});
    if (env && env->isObject())
        for (const auto& [k, v] : env->members()) c.set(k, v);
    return c;
}

Value buildTown(const std::string& name, const Value& table, const Value& levels, const std::string& where, bool colliders) {
    Town t;
    t.name = name;
    t.table = &table;
    t.colliders = colliders && !(table.find("colliders") && table.find("colliders")->isBool() && !table.find("colliders")->asBool());
    t.dice = Dice(static_cast<std::uint64_t>(t.num(table, "seed", 1)));
    const Value* streets = table.find("streets");
    if (!streets || !streets->isObject()) throw Failure{where + ": needs \"streets\""};
    for (const Value& v : streets->find("x")->asArray()) t.xs.push_back(v.asNumber());
    for (const Value& v : streets->find("z")->asArray()) t.zs.push_back(v.asNumber());
    t.road = t.num(*streets, "width", 10);
    t.pavement = t.num(*streets, "pavement", 3.5);
    t.extent = t.num(*streets, "extent", 120);
    const Value* palette = table.find("palette");
    if (!palette || !palette->isObject()) throw Failure{where + ": needs \"palette\""};
    t.walls = t.strings(*palette, "walls");
    t.roofs = t.strings(*palette, "roofs");
    t.glass = t.strings(*palette, "glass");
    t.cars = t.strings(*palette, "cars");
    auto colour = [&](const char* key, const char* fallback) {
        const Value* v = palette->find(key);
        return v && v->isString() ? v->asString() : std::string(fallback);
    };
    t.roadColor = colour("road", "#3A3B3D");
    t.pavementColor = colour("pavement", "#9A968E");
    t.groundColor = colour("ground", "#5F6B4E");
    t.markingColor = colour("marking", "#E8E4D8");
    t.plazaColor = colour("plaza", "#B5AC9A");
    t.grassColor = colour("grass", "#5E7A45");
    t.asphaltColor = colour("asphalt", "#47484A");
    t.minHeight = t.num(table, "minHeight", 6);
    t.maxHeight = t.num(table, "maxHeight", 18);
    if (const Value* ms = table.find("buildingModels"); ms && ms->isArray())
        for (const Value& m : ms->asArray()) {
            const auto& size = m.find("size")->asArray();
            t.buildingModels.push_back({m.find("mesh")->asString(), size[0].asNumber(), size[1].asNumber(), size[2].asNumber()});
        }
    if (const Value* ms = table.find("carModels"); ms && ms->isArray())
        for (const Value& m : ms->asArray()) {
            const auto& size = m.find("size")->asArray();
            t.carModels.push_back({m.find("mesh")->asString(), size[0].asNumber(), size[1].asNumber(), size[2].asNumber()});
        }
    if (t.carModels.empty()) throw Failure{where + ": needs \"carModels\", each a mesh and its size"};
    keepLevelsClear(t, levels, where);

    const double g = t.extent + 40;
    t.ground.push_back(Value::object({{"name", "Ground"},
                                      {"transform", Value::object({{"position", vec3(0, -0.02, 0)}, {"scale", vec3(g / 5, 1, g / 5)}})},
                                      {"components", Value(Value::Array{meshRenderer("plane", t.groundColor, false)})}}));
    if (t.colliders)
        t.ground.push_back(Value::object({{"name", "Floor"},
                                          {"transform", Value::object({{"position", vec3(0, -0.52, 0)}})},
                                          {"components", Value(Value::Array{Value::object({{"type", "BoxCollider"},
                                                                                           {"size", vec3(2 * g, 1, 2 * g)}})})}}));
    layStreets(t);
    const std::vector<Block> bs = blocks(t);
    // Open places first, so that the street furniture keeps off them where it must.
    for (const Block& b : bs) {
        if (b.kind == "square") square(t, b);
        else if (b.kind == "carpark") carPark(t, b);
        else if (b.kind == "park") park(t, b);
        else if (b.kind == "yard") yard(t, b);
        else if (b.kind == "buildings" || b.kind == "alley") buildingBlock(t, b, b.kind == "alley");
        else throw Failure{where + ": block " + std::to_string(b.col) + "," + std::to_string(b.row) + " is \"" + b.kind +
                           "\": a block is buildings, alley, square, carpark, park or yard"};
    }
    pavementsAndKerbs(t, bs);
    townEdge(t);

    Value root = Value::object(
        {{"name", name},
         {"components", Value(Value::Array{environment(t)})},
         {"children", Value(Value::Array{group("Ground", t.ground), group("Roads", t.roads), group("Pavements", t.pavements),
                                         group("Buildings", t.buildings), group("Lamps", t.lamps), group("Parked cars", t.parked),
                                         group("Props", t.props), group("Edge", t.edge), trafficLanes(t), walkways(t, bs)})}});
    return root;
}

// The menu's backdrop: the first town under a camera looking over its square.
Value menuBackdrop(const Value& table) {
    const Value* view = table.find("view");
    Value::Array at{0.0, 30.0, -70.0}, turn{22.0, 0.0, 0.0};
    if (view && view->isObject()) {
        if (const Value* p = view->find("position")) at = p->asArray();
        if (const Value* r = view->find("rotation")) turn = r->asArray();
    }
    return Value::object(
        {{"name", "MenuBackdrop"},
         {"children",
          Value(Value::Array{
              Value::object({{"template", table.find("town")->asString()}, {"name", "Town"}}),
              // Seen from above, the whole town shows: the fog stands further off than in the streets.
              Value::object({{"name", "Air"},
                             {"components", Value(Value::Array{[&] {
                                  Value env = Value::object({{"type", "Environment"}});
                                  if (const Value* e = table.find("environment"); e && e->isObject())
                                      for (const auto& [k, v] : e->members()) env.set(k, v);
                                  return env;
                              }()})}}),
              Value::object({{"name", "Sun"},
                             {"transform", Value::object({{"rotation", vec3(48, -35, 0)}})},
                             {"components", Value(Value::Array{Value::object({{"type", "Light"},
                                                                              {"lightType", "Directional"},
                                                                              {"intensity", 1.1},
                                                                              {"shadows", "Soft"}})})}}),
              Value::object({{"name", "Backdrop Camera"},
                             {"tag", "MainCamera"},
                             {"transform", Value::object({{"position", Value(at)}, {"rotation", Value(turn)}})},
                             {"components", Value(Value::Array{Value::object({{"type", "Camera"},
                                                                              {"fieldOfView", 55.0},
                                                                              {"farClip", 260.0}})})}})})}});
}

}  // namespace

int main(int argc, char** argv) {
    bool colliders = true;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // Without colliders, for a look at the town in a build whose physics has no colliders.
        if (std::string(argv[i]) == "--no-colliders") colliders = false;
        else args.push_back(argv[i]);
    }
    const auto opt = tools::readGeneratorOptions(static_cast<int>(args.size()), args.data(), "townguard-towngen");
    if (!opt) return 2;
    const std::string& content = opt->content;
    try {
        const std::string levelsPath = content + "/missions/levels.json";
        const Value levels = read(levelsPath);
        int differing = 0;
        for (const char* name : {"Town1", "Town2"}) {
            const std::string tablePath = content + "/towns/" + name + ".json";
            const Value table = read(tablePath);
            Value tmpl = buildTown(name, table, levels, tablePath, colliders);
            const std::string text = tmpl.toJsonPretty(1);
            if (!tools::writeOrCheck(content + "/templates/" + name + ".json", text, opt->check, tablePath, "townguard-towngen"))
                ++differing;
        }
        const std::string menuPath = content + "/towns/MenuBackdrop.json";
        const std::string menu = menuBackdrop(read(menuPath)).toJsonPretty(1);
        if (!tools::writeOrCheck(content + "/templates/MenuBackdrop.json", menu, opt->check, menuPath, "townguard-towngen"))
            ++differing;
        return differing ? 1 : 0;
    } catch (const Failure& f) {
        std::cerr << "townguard-towngen: " << f.message << "\n";
        return 1;
    }
}
