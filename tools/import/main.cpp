// townguard-import: turns the few source files the game uses from freely licensed Debian game-data
// packages into the compact .glb models committed under content/models/, and writes their credits
// into content/CREDITS.md. The game never runs it: it reads only the committed files.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

#include <glm/gtc/constants.hpp>

#include "GlbWriter.h"
#include "People.h"
#include "Preview.h"
#include "Process.h"
#include "Readers.h"

namespace fs = std::filesystem;
using namespace art;

namespace {

// Printed to standard output for --help and to standard error after a bad command line. Nothing
// ties it to the parsing in main, so an option added or renamed there has to be changed here by
// hand.
const char* USAGE = R"(usage: townguard-import [options] [CONTENT_DIR]

Converts the source art into CONTENT_DIR/models/<group>/<name>.glb and rewrites the models' part
of CONTENT_DIR/CREDITS.md (CONTENT_DIR defaults to ./content).

To regenerate everything, on Debian 12, as root:
  apt-get install openarena-081-players trigger-rally-data flightgear-data-models redeclipse-data \
                  libmeshoptimizer-dev libstb-dev
  mkdir -p /tmp/art/oa /tmp/art/tr
  unzip -q -o /usr/share/games/openarena/baseoa/pak2-players.pk3 -d /tmp/art/oa
  unzip -q -o /usr/share/games/trigger-rally/data.zip -d /tmp/art/tr
  build/bin/townguard-import --openarena /tmp/art/oa --trigger /tmp/art/tr content
(tools/import-art.sh does exactly this.) The packages are needed only here: the build, the tests and
the game use the committed files alone.

options:
  --openarena DIR    the unpacked pak2-players.pk3 of openarena-081-players (holds models/players/)
  --trigger DIR      the unpacked data.zip of trigger-rally-data (holds vehicles/)
  --flightgear DIR   flightgear-data-models' data (default /usr/share/games/flightgear)
  --redeclipse DIR   redeclipse-data's data (default /usr/share/games/redeclipse)
  --only NAME        convert only the models whose name contains NAME (credits are left alone)
  --list             list the models and their sources, convert nothing
  --preview DIR      also draw each converted model's rest pose into DIR/<group>_<name>.png
  --help             this text
)";

// Two of the roots have usual install places as defaults. The two unpacked archives have none, and
// an empty string marks them as not given: main then stops before converting, even when --only
// picks a model that needs neither.
struct Roots {
    std::string openarena, trigger, flightgear = "/usr/share/games/flightgear", redeclipse = "/usr/share/games/redeclipse";
};

// The package text does double duty: it is printed in the credits table and it is also the name
// packageVersion asks dpkg-query about, so it has to be the exact package name.
struct Source {
    std::string package;  // the Debian package
    std::string licence;
    std::string author;
};

const Source OPENARENA{"openarena-081-players", "GPL-2+", "OpenArena Team"};
const Source TRIGGER{"trigger-rally-data", "GPL-2+", "Jasmine and Richard Langridge and the Trigger Rally contributors"};
const Source FLIGHTGEAR{"flightgear-data-models", "GPL-2+", "Curtis L. Olson and the FlightGear team"};
const Source NIEB{"redeclipse-data", "CC0-1.0", "Nieb"};
const Source NOBIAX{"redeclipse-data", "CC0-1.0", "Nobiax"};
const Source DZIQ{"redeclipse-data", "CC-BY-SA-3.0 (adapted under CC-BY-SA-4.0)", "Radek Jedrecki (Dziq)"};
const Source SNIPERGOTH{"redeclipse-data", "CC-BY-SA-3.0 (adapted under CC-BY-SA-4.0)", "SniperGoth"};
const Source JOJO{"redeclipse-data", "CC-BY-SA-3.0 (adapted under CC-BY-SA-4.0)", "Derek \"JoJo\" Stegall"};
// The package field here is a phrase, not a package. writeCredits compares against it and prints
// "-" as the version instead of asking dpkg-query.
const Source OWN{"none (made by this project's importer)", "GPL-3.0-or-later", "the Townguard developers"};
const Source MIKEPLUS{"redeclipse-data", "CC-BY-SA-3.0 (adapted under CC-BY-SA-4.0)", "Mike Ledger (mikeplus64)"};

// The entries in recipes() fill these fields by position, so reordering them breaks that list. The
// name must be unique: it is the output path, the text --only searches, and the key under which
// main records the written files for the credits. The part after its last slash becomes the name
// inside the GLB.
struct Recipe {
    std::string name;                  // group/name under content/models, without .glb
    Source source;
    std::vector<std::string> files;    // the source files used, as the package installs or packs them
    std::string changes;               // what the import changed, for the credits
    // The roots come in at the call and not when the recipe is built, so the list can exist, and
    // --list can print it, before any source folder is known.
    std::function<Model(const Roots&)> make;
    // Key poses carry only positions: the normals of the first pose serve every pose, which keeps
    // a person under a megabyte at the cost of slightly wrong shading in the deepest poses.
    bool poseNormals = false;
};

// ---------------------------------------------------------------------------------------------- recipes

// glTF's axes from a Z-up source whose forward is +Y and right +X.
const glm::mat3 Z_UP_FORWARD_Y = glm::mat3(glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));

// A Red Eclipse prop sized to `height`, its finest level at most `budget` triangles.
Model prop(const Roots& r, const std::string& dir, const std::string& obj, float height, float turn = 0,
           std::size_t budget = 400) {
    // The obj.cfg is looked for in the same folder as the OBJ, and the pictures it names take
    // precedence over those of the MTL file.
    const std::string base = r.redeclipse + "/data/" + dir;
    Model m = readObj(base + "/" + obj, readObjCfgSkins(base + "/obj.cfg"));
    if (turn != 0) {
        float a = glm::radians(turn);
        transform(m, glm::mat3(glm::vec3(std::cos(a), 0, -std::sin(a)), glm::vec3(0, 1, 0), glm::vec3(std::sin(a), 0, std::cos(a))));
    }
    faceOutwards(m);
    fitHeight(m, height);
    limitTextures(m, 128);
    // The town has many of each: the detailed ones are made lighter, with simpler versions for distance.
    simplifyTo(m, budget);
    // The count tested is what simplifyTo left, not what the source had. A prop that ends at 200
    // triangles or fewer gets no simpler versions from here, so main writes a single file for it.
    if (m.triangleCount() > 200) makeLods(m, {0.4f, 0.15f});
    else optimiseOrder(m);
    return m;
}

// A FlightGear model at its own size (times `scale`), turned `turn` degrees about the vertical so
// that its front faces +Z, stood on the ground, its colours graded.
Model building(const Roots& r, const std::string& file, float saturation, glm::vec3 tint, float scale = 1.0f,
               float turn = 0.0f) {
    Model m = readAc3d(r.flightgear + "/Models/" + file);
    // Done before the bounds are taken, because the measured height is handed back to fitHeight as
    // the target. A block 30 m high with scale 0.4 is measured at 12 m and stays 12 m; scaling
    // between the measuring and the fitting would be undone.
    if (scale != 1.0f) scaleBy(m, scale);
    if (turn != 0) {
        // The matrix columns are where the X, Y and Z axes go. For 90 degrees the cosine is 0 and
        // the sine 1, so +X goes to -Z and +Z to +X; a front that looked along -X therefore ends
        // up looking along +Z, as the bus and the pickup need.
        const float a = glm::radians(turn);
        transform(m, glm::mat3(glm::vec3(std::cos(a), 0, -std::sin(a)), glm::vec3(0, 1, 0), glm::vec3(std::sin(a), 0, std::cos(a))));
    }
    faceOutwards(m);
    glm::vec3 lo, hi;
    m.bounds(lo, hi);
    fitHeight(m, hi.y - lo.y);  // its own size, stood on the ground and centred
    for (Material& mat : m.materials) {
        // A textured material has its picture graded and keeps its colour factor, so the tint is
        // not applied twice. An untextured one has only its flat colour to change: saturation is
        // not used and alpha stays. With the warm tint a grey of 0.5 becomes 0.52, 0.5, 0.47.
        if (!mat.texture.empty()) grade(mat.texture, saturation, tint);
        else
            for (int k = 0; k < 3; ++k) mat.color[k] *= tint[k];
    }
    limitTextures(m, 256);
    optimiseOrder(m);
    return m;
}

// A rally car: its body and four wheels where its .vehicle file puts them, the livery repainted.
Model car(const Roots& r, const std::string& name, glm::vec3 paint) {
    const std::string dir = r.trigger + "/vehicles/" + name;
    const std::string vehicleText = readFileBytes(dir + "/" + name + ".vehicle");
    // Components that cannot be read stay 0: "1.5, 2" gives (1.5, 2, 0). The comma has to follow
    // the number directly, while the space in the format accepts any amount of white space, or
    // none.
    auto vec = [](const std::string& s) {
        glm::vec3 v(0);
        std::sscanf(s.c_str(), "%f, %f, %f", &v.x, &v.y, &v.z);
        return v;
    };
    std::smatch mt;
    // The [^>]* pieces keep a match inside one tag, and pos has to stand before scale in it. Only
    // the first tag that fits is used. The match holds iterators into vehicleText, so that string
    // must stay alive and unchanged while mt is read.
    const std::regex partRe(R"re(<part[^>]*pos="([^"]*)"[^>]*scale="([^"]*)")re");
    if (!std::regex_search(vehicleText, mt, partRe)) throw ImportError(dir + ": the .vehicle has no body part");
    const glm::vec3 partPos = vec(mt[1]);
    const float scale = std::stof(mt[2]);
    Model body = readObj(dir + "/" + name + ".obj");
    transform(body, glm::mat3(scale), partPos);

    Model wheel = readObj(dir + "/" + name + "_wheel.obj");
    glm::vec3 lo, hi;
    // Measured once on the untouched wheel, since the loop below works on copies. The same lo and
    // hi are overwritten with the car's own bounds after the loop, so no wheel may be placed
    // beyond that point.
    wheel.bounds(lo, hi);
    const std::regex wheelRe(R"re(<wheel[^>]*pos="([^"]*)"[^>]*radius="([^"]*)")re");
    // As many wheels are added as the file has tags with pos before radius. A file without such a
    // tag gives a body with no wheels and raises no error.
    for (auto it = std::sregex_iterator(vehicleText.begin(), vehicleText.end(), wheelRe); it != std::sregex_iterator(); ++it) {
        Model w = wheel;
        const float radius = std::stof((*it)[2]);
        // The mesh's extent along Z, still the up axis here, is taken as the wheel's diameter. A
        // mesh 0.8 high has a radius of 0.4, so a wanted radius of 0.32 gives a scale of 0.8. A
        // mesh flat in Z would divide by zero.
        const float s = radius / ((hi.z - lo.z) * 0.5f);
        // The wheel's offset counts from the body part's position and is used as written: the
        // body's scale applies to the body mesh alone.
        glm::vec3 at = partPos + vec((*it)[1]);
        // Scaling happens about the origin and carries the mesh's centre to s times itself. Taking
        // that off again puts the centre exactly on the wanted point, even when the wheel was not
        // modelled around the origin.
        transform(w, glm::mat3(s), at - (lo + hi) * 0.5f * s);
        for (Primitive& p : w.primitives) {
            // The wheel's material numbers are shifted past those the body already has. The
            // wheel's materials must therefore be appended only after this loop, or the shift
            // would be too large. With one body material and one wheel material, the first wheel's
            // 0 becomes 1 and the second wheel's becomes 2.
            p.material += static_cast<int>(body.materials.size());
            body.primitives.push_back(std::move(p));
        }
        body.materials.insert(body.materials.end(), w.materials.begin(), w.materials.end());
    }
    // Turns (1, 2, 3) into (-1, 3, 2), a pure rotation without mirroring. It has to follow the
    // placing of the wheels, whose positions are given in the source's axes, and come before the
    // height is measured, which reads Y.
    transform(body, Z_UP_FORWARD_Y);
    faceOutwards(body);
    body.bounds(lo, hi);
    fitHeight(body, hi.y - lo.y);
    // The list now holds the wheels' materials too, so their pictures go through repaint along
    // with the body's.
    for (Material& mat : body.materials)
        if (!mat.texture.empty()) repaint(mat.texture, paint);
    limitTextures(body, 256);
    // Parked along every street: a car's finest level is about half the source's triangles.
    simplifyTo(body, 650);
    makeLods(body, {0.5f, 0.2f});
    return body;
}

Model person(const Roots& r, const std::string& player, const std::string& skin) {
    // The 1.8 is the person's height in metres. This and the picture limit below are repeated in
    // words in the "baked" text of recipes(), which goes into the credits, so change them
    // together.
    Model m = bakePerson(r.openarena, player, skin, personClips(), 1.8f);
    faceOutwards(m);
    limitTextures(m, 256);
    optimiseOrder(m);
    return m;
}

// A low tree of our own: a six-sided trunk and a faceted crown (an icosahedron cut once, its corners
// pushed in and out a little by a fixed pattern so that it looks grown, not turned).
Model proceduralTree() {
    Model m;
    // The order matters: bark becomes material 0 and leaves material 1, the numbers the trunk and
    // the crown refer to.
    m.materials.push_back(Material{"bark", {}, {0.36f, 0.28f, 0.20f, 1.0f}});
    m.materials.push_back(Material{"leaves", {}, {0.36f, 0.54f, 0.23f, 1.0f}});
    // Gives every triangle three vertices of its own with one shared normal, so edges stay sharp
    // and the shape looks faceted. The index base is read before the vertices are added: the
    // fourth triangle gets 9, 10 and 11. The three corners must not lie on one line, because a
    // zero cross product cannot be normalised.
    auto face = [](Primitive& p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const auto base = static_cast<std::uint32_t>(p.vertices.size());
        for (glm::vec3 v : {a, b, c}) p.vertices.push_back(Vertex{v, n, {0, 0}});
        p.indices.insert(p.indices.end(), {base, base + 1, base + 2});
    };
    Primitive trunk;
    trunk.material = 0;
    const int sides = 6;
    const float r0 = 0.17f, r1 = 0.11f, h = 2.6f;
    // Each side is a quad of two triangles, 12 in all, and both ends stay open. The top at 2.6 is
    // hidden inside the crown, whose underside comes down to 2.05 on the axis; raising the crown
    // or shortening the trunk would open a gap.
    for (int i = 0; i < sides; ++i) {
        const float a0 = glm::two_pi<float>() * i / sides, a1 = glm::two_pi<float>() * (i + 1) / sides;
        const glm::vec3 b0(r0 * std::cos(a0), 0, r0 * std::sin(a0)), b1(r0 * std::cos(a1), 0, r0 * std::sin(a1));
        const glm::vec3 t0(r1 * std::cos(a0), h, r1 * std::sin(a0)), t1(r1 * std::cos(a1), h, r1 * std::sin(a1));
        face(trunk, b0, t0, t1);
        face(trunk, b0, t1, b1);
    }
    Primitive crown;
    crown.material = 1;
    // The golden ratio, about 1.618. With it the points (±1, ±t, 0) and their two cyclic
    // rearrangements are the twelve corners of a regular icosahedron. The face table below indexes
    // them by position, so their order is fixed.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    const glm::vec3 centre(0, 3.5f, 0);
    auto place = [&](glm::vec3 p) {
        p = glm::normalize(p);
        // A fixed bumpiness from the direction alone, the same on every run.
        const float bump = 1.0f + 0.12f * std::sin(7.0f * p.x + 3.0f * p.z) * std::cos(5.0f * p.y);
        // The direction is stretched to an ellipsoid 1.7 wide and 1.45 high, then pushed in or out
        // by at most 12 percent. Straight up the sine is 0, so the bump is 1 and the top corner
        // sits at 3.5 + 1.45 = 4.95.
        return centre + glm::vec3(p.x * 1.7f, p.y * 1.45f, p.z * 1.7f) * bump;
    };
    for (const auto& tri : f) {
        const glm::vec3 a = v[tri[0]], b = v[tri[1]], c = v[tri[2]];
        // Every face is cut into four, giving 80 crown triangles. The midpoints still lie on the
        // flat face; place moves them out to the rounded surface. Two neighbouring faces compute
        // the same midpoint for their shared edge and place depends on nothing else, so no cracks
        // open between them.
        const glm::vec3 ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
        for (const auto& q : {std::array<glm::vec3, 3>{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}})
            face(crown, place(q[0]), place(q[1]), place(q[2]));
    }
    m.primitives = {trunk, crown};
    faceOutwards(m);
    optimiseOrder(m);
    return m;
}

// A street lamp of our own, kept under the renderer's threshold for simpler versions (60 triangles):
// a six-sided post on a wider foot, a lantern that narrows downwards with pale glass that glows, and
// a pointed cap. (The Red Eclipse lamp post came out smeared and banded in every simpler version.)
Model proceduralLamp() {
    Model m;
    m.materials.push_back(Material{"iron", {}, {0.16f, 0.17f, 0.18f, 1.0f}});
    Material glass{"glass", {}, {1.0f, 0.93f, 0.72f, 1.0f}};
    // Set before the material is pushed, because the vector takes a copy and a later change to
    // this variable would not reach the model.
    glass.emissive = {0.9f, 0.8f, 0.55f};
    m.materials.push_back(glass);
    auto face = [](Primitive& p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const auto base = static_cast<std::uint32_t>(p.vertices.size());
        for (glm::vec3 v : {a, b, c}) p.vertices.push_back(Vertex{v, n, {0, 0}});
        p.indices.insert(p.indices.end(), {base, base + 1, base + 2});
    };
    // A ring of `sides` corners at height y and radius r, turned half a side when `offset`.
    auto ring = [](int sides, float y, float r, bool offset) {
        std::vector<glm::vec3> out;
        for (int i = 0; i < sides; ++i) {
            // Four sides with the half step put the corners at 45, 135, 225 and 315 degrees, so
            // the lantern's flat sides face along X and Z.
            const float a = glm::two_pi<float>() * (static_cast<float>(i) + (offset ? 0.5f : 0.0f)) / static_cast<float>(sides);
            out.emplace_back(r * std::cos(a), y, r * std::sin(a));
        }
        return out;
    };
    // Joins two rings corner by corner, two triangles to a side, with the last corner wrapping
    // round to the first. Both rings need the same number of corners, since the upper one is
    // indexed by the lower one's size, and the same offset, or the sides come out twisted.
    auto band = [&](Primitive& p, const std::vector<glm::vec3>& lo, const std::vector<glm::vec3>& hi) {
        for (std::size_t i = 0; i < lo.size(); ++i) {
            const std::size_t j = (i + 1) % lo.size();
            face(p, lo[i], hi[i], hi[j]);
            face(p, lo[i], hi[j], lo[j]);
        }
    };
    Primitive iron, light;
    iron.material = 0;
    light.material = 1;
    // The lamp adds up to 12 triangles for the foot, 12 for the post, 8 for the glass and 4 for
    // the cap, 36 together. Neighbouring pieces meet at 0.45, 3.85 and 4.3, so moving one of these
    // heights means changing it in both pieces.
    band(iron, ring(6, 0.0f, 0.16f, false), ring(6, 0.45f, 0.09f, false));   // the foot
    band(iron, ring(6, 0.45f, 0.06f, false), ring(6, 3.85f, 0.045f, false)); // the post
    band(light, ring(4, 3.85f, 0.13f, true), ring(4, 4.3f, 0.2f, true));     // the lantern's glass
    // The cap uses the same half step as the glass, and its radius of 0.24 against 0.2 makes it
    // overhang evenly on the four sides.
    const auto top = ring(4, 4.3f, 0.24f, true);
    for (std::size_t i = 0; i < top.size(); ++i)                             // the cap
        face(iron, top[i], glm::vec3(0, 4.5f, 0), top[(i + 1) % top.size()]);
    m.primitives = {iron, light};
    faceOutwards(m);
    optimiseOrder(m);
    return m;
}

// The order here is the order of conversion, of the --list output and of the credits table.
std::vector<Recipe> recipes() {
    // The building recipes capture these by value. Their lambdas run in main, long after this
    // function has returned, so a capture by reference would point at dead variables.
    const glm::vec3 warm(1.04f, 1.0f, 0.94f), cold(0.95f, 0.98f, 1.05f);
    auto player = [](const std::string& p, const std::string& skin) {
        return std::vector<std::string>{"pak2-players.pk3:models/players/" + p + "/ (lower, upper, head .md3 and _" +
                                        skin + ".skin, animation.cfg, the skins' .tga pictures)"};
    };
    const std::string baked = "legs, torso and head as parts hung from their tags, MD3 frames as morph targets, "
                              "the game's clips as animations, sized to 1.8 m, pictures at 256 px";
    // The files and changes texts are written by hand and only feed the credits: altering a size,
    // budget or picture limit in a lambda or its helper calls for altering the words beside it.
    // The ornate lamp's budget of 100000 is there to keep its detail.
    std::vector<Recipe> list = {
        {"people/soldier", OPENARENA, player("beret", "default"), baked,
         [](const Roots& r) { return person(r, "beret", "default"); }},
        {"people/thug", OPENARENA, player("tony", "default"), baked,
         [](const Roots& r) { return person(r, "tony", "default"); }},
        {"people/terrorist", OPENARENA, player("assassin", "default"), baked,
         [](const Roots& r) { return person(r, "assassin", "default"); }},
        {"people/civilian", OPENARENA, player("sergei", "default"), baked,
         [](const Roots& r) { return person(r, "sergei", "default"); }},

        {"cars/hatchback", TRIGGER, {"data.zip:vehicles/fox_kitcar/ (fox_kitcar.obj, .png, .vehicle, _wheel.obj)"},
         "body and wheels joined, livery repainted brick red, picture at 256 px, simplified to about half",
         [](const Roots& r) { return car(r, "fox_kitcar", {0.62f, 0.16f, 0.12f}); }},
        {"cars/saloon", TRIGGER, {"data.zip:vehicles/evo_kitcar/ (evo_kitcar.obj, .png, .vehicle, _wheel.obj)"},
         "body and wheels joined, livery repainted slate blue, picture at 256 px, simplified to about half",
         [](const Roots& r) { return car(r, "evo_kitcar", {0.22f, 0.32f, 0.48f}); }},
        {"cars/coupe", TRIGGER, {"data.zip:vehicles/cordo_kitcar/ (cordo_kitcar.obj, .png, .vehicle, _wheel.obj)"},
         "body and wheels joined, livery repainted cream, picture at 256 px, simplified to about half",
         [](const Roots& r) { return car(r, "cordo_kitcar", {0.80f, 0.74f, 0.58f}); }},
        {"cars/bus", FLIGHTGEAR, {"Models/Transport/110Bus.ac", "Models/Transport/110Bus.png"},
         "stood on the ground, picture at 256 px",
         [=](const Roots& r) { return building(r, "Transport/110Bus.ac", 0.85f, warm, 1.0f, 90.0f); }},
        {"cars/pickup", FLIGHTGEAR,
         {"Models/Military/humvee-pickup-odrab-low-poly.ac", "Models/Military/humvee-pickup-odrab-lowres.png"},
         "stood on the ground, olive paint toned down, picture at 256 px",
         [=](const Roots& r) { return building(r, "Military/humvee-pickup-odrab-low-poly.ac", 0.7f, warm, 1.0f, 90.0f); }},

        {"buildings/shop", FLIGHTGEAR, {"Models/Buildings/shop.ac", "Models/Buildings/shop.rgb", "Models/Buildings/weapshop.rgb"},
         "SGI pictures decoded, colours graded to the town's palette",
         [=](const Roots& r) { return building(r, "Buildings/shop.ac", 0.8f, warm); }},
        {"buildings/office", FLIGHTGEAR, {"Models/Buildings/small-office.ac", "Models/Buildings/small-office.rgb"},
         "SGI picture decoded, colours graded to the town's palette",
         [=](const Roots& r) { return building(r, "Buildings/small-office.ac", 0.8f, warm); }},
        {"buildings/bank", FLIGHTGEAR, {"Models/Buildings/bank-building.ac", "Models/Buildings/bank-building.rgb"},
         "SGI picture decoded, colours graded to the town's palette",
         [=](const Roots& r) { return building(r, "Buildings/bank-building.ac", 0.8f, warm); }},
        {"buildings/apartment", FLIGHTGEAR, {"Models/Buildings/renovated-apartment.ac", "Models/Buildings/renovated-apartment.rgb"},
         "SGI picture decoded, colours graded to the town's palette",
         [=](const Roots& r) { return building(r, "Buildings/renovated-apartment.ac", 0.8f, warm); }},
        {"buildings/school", FLIGHTGEAR, {"Models/Buildings/brick-school.ac", "Models/Buildings/brick-school.rgb"},
         "SGI picture decoded, colours graded to the town's palette",
         [=](const Roots& r) { return building(r, "Buildings/brick-school.ac", 0.8f, warm); }},
        {"buildings/tenement", FLIGHTGEAR, {"Models/Buildings/big-apartment.ac", "Models/Buildings/big-apartment.rgb"},
         "SGI picture decoded, scaled to 40 %, colours graded to the town's palette",
         [=](const Roots& r) { return building(r, "Buildings/big-apartment.ac", 0.75f, cold, 0.4f); }},

        {"props/tree", OWN, {"tools/import/main.cpp (proceduralTree)"}, "made by the importer: no source file",
         [](const Roots&) { return proceduralTree(); }},
        {"props/hydrant", DZIQ, {"data/dziq/hydrant/ (hydrant.obj, diffuse.png)"}, "resized to 0.75 m, picture at 128 px, simplified",
         [](const Roots& r) { return prop(r, "dziq/hydrant", "hydrant.obj", 0.75f); }},
        {"props/lamp_post", OWN, {"tools/import/main.cpp (proceduralLamp)"}, "made by the importer: no source file",
         [](const Roots&) { return proceduralLamp(); }},
        {"props/lamp_ornate", SNIPERGOTH, {"data/snipergoth/lamp-post/ (lamp-post.obj, lamp-post_auv.png)"},
         "resized to 4.5 m, picture at 128 px (a detailed lamp for close views; the streets use our own)",
         [](const Roots& r) { return prop(r, "snipergoth/lamp-post", "lamp-post.obj", 4.5f, 0, 100000); }},
        {"props/barrel", JOJO, {"data/jojo/barrel01/ (tris.obj, skin.png)"}, "resized to 0.9 m, picture at 128 px",
         [](const Roots& r) { return prop(r, "jojo/barrel01", "tris.obj", 0.9f); }},
        {"props/gas_tank", NOBIAX, {"data/nobiax/gaz_tank/ (gaz.obj, diffus.png)"}, "resized to 1.3 m, picture at 128 px, simplified",
         [](const Roots& r) { return prop(r, "nobiax/gaz_tank", "gaz.obj", 1.3f); }},
        {"props/crate", MIKEPLUS, {"data/mikeplus64/crate/ (crate.obj, diffuse.png)"}, "resized to 0.9 m, picture at 128 px, simplified",
         [](const Roots& r) { return prop(r, "mikeplus64/crate", "crate.obj", 0.9f); }},
        {"props/bin", NIEB, {"data/nieb/garbage_bin/ (model.obj, diffuse.png)"}, "resized to 1.2 m, picture at 128 px",
         [](const Roots& r) { return prop(r, "nieb/garbage_bin", "model.obj", 1.2f); }},
        {"props/trash_can", NIEB, {"data/nieb/garbage_can/ (model.obj, diffuse.png)"}, "resized to 0.95 m, picture at 128 px, simplified",
         [](const Roots& r) { return prop(r, "nieb/garbage_can", "model.obj", 0.95f); }},
        {"props/bollard", NIEB, {"data/nieb/safety_post/ (model.obj, diffuse.png, diffuse2.png)"},
         "resized to 1.0 m, pictures at 128 px",
         [](const Roots& r) { return prop(r, "nieb/safety_post", "model.obj", 1.0f); }},
        {"props/bench", NIEB, {"data/nieb/bench/2/model.obj", "data/nieb/bench/ (diffuse.png, rail.png)"},
         "resized to 0.9 m, pictures at 128 px, simplified",
         [](const Roots& r) { return prop(r, "nieb/bench/2", "model.obj", 0.9f); }},
        {"props/pallet", NOBIAX, {"data/nobiax/pallet2/ (model.obj, diffuse.png)"}, "resized to 0.14 m high, picture at 128 px, simplified",
         [](const Roots& r) { return prop(r, "nobiax/pallet2", "model.obj", 0.14f); }},
        {"props/cardboard_box", NOBIAX, {"data/nobiax/cardboardbox1/ (model.obj, diffuse.png)"},
         "resized to 0.5 m, picture at 128 px",
         [](const Roots& r) { return prop(r, "nobiax/cardboardbox1", "model.obj", 0.5f); }},
    };
    return list;
}

std::string packageVersion(const std::string& package) {
    // The single quotes keep the shell from expanding ${Version}, which is meant for dpkg-query.
    // The package name is pasted in as it stands, so it must be a plain name. Error text is thrown
    // away; a missing tool, an unknown package or a failed popen leaves the output empty and
    // yields "not installed".
    std::string cmd = "dpkg-query -W -f='${Version}' " + package + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out.empty() ? "not installed" : out;
}

// Rewrites the part of CREDITS.md between the two markers, keeping the rest of the file.
void writeCredits(const std::string& path, const std::vector<Recipe>& list,
                  const std::map<std::string, std::vector<std::string>>& written) {
    // These must match the markers in CREDITS.md to the letter. The new block carries both of them
    // again, which is how the next run finds the part to replace.
    const std::string begin = "<!-- models: written by townguard-import -->", end = "<!-- end of models -->";
    // Several recipes share a package, so its version is asked once and kept here, not queried by
    // a new process for every row.
    std::map<std::string, std::string> versions;
    std::ostringstream t;
    t << begin << "\n\n| file | source package (version) | source files | licence | author | changes |\n"
      << "|---|---|---|---|---|---|\n";
    for (const Recipe& r : list) {
        if (!versions.count(r.source.package))
            versions[r.source.package] = r.source.package == OWN.package ? "-" : packageVersion(r.source.package);
        std::string files;
        for (const std::string& f : r.files) files += (files.empty() ? "" : "; ") + f;
        std::string outs;
        // Throws when a recipe has no entry, so the caller must have converted the whole list.
        // Main sees to that by calling this only when nothing was filtered out and nothing failed.
        for (const std::string& f : written.at(r.name)) outs += (outs.empty() ? "`" : ", `") + f + "`";
        t << "| " << outs << " | " << r.source.package << " (" << versions[r.source.package] << ") | "
          << files << " | " << r.source.licence << " | " << r.source.author << " | " << r.changes
          << (written.at(r.name).size() > 1 ? "; simpler versions for distance (meshoptimizer)" : "") << " |\n";
    }
    t << "\n" << end;
    std::string text;
    if (fs::exists(path)) text = readFileBytes(path);
    const auto a = text.find(begin), b = text.find(end);
    // The replaced span includes both markers: with the first at 100 and the second, 22 characters
    // long, at 900, it covers 822 characters. If a marker is absent or they stand in the wrong
    // order, the block is appended instead and the old text is left untouched.
    if (a != std::string::npos && b != std::string::npos && b > a) text.replace(a, b + end.size() - a, t.str());
    else text += (text.empty() ? "" : "\n") + t.str() + "\n";
    // Opening the stream empties the file, so the old text has to be read in full before this
    // point.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Returns 0 on success, for --help and for --list, 1 when at least one model failed, and 2 for a
// bad command line.
int main(int argc, char** argv) {
    Roots roots;
    std::string content = "content", only, previews;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value, so that in "--only tree" the word tree is not then taken for the
        // content folder. It accepts whatever follows, even a word starting with dashes. With
        // nothing left it ends the process itself, since a lambda cannot return from main.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "townguard-import: " << a << " needs a value\n" << USAGE;
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        } else if (a == "--openarena") roots.openarena = value();
        else if (a == "--trigger") roots.trigger = value();
        else if (a == "--flightgear") roots.flightgear = value();
        else if (a == "--redeclipse") roots.redeclipse = value();
        else if (a == "--only") only = value();
        else if (a == "--list") list = true;
        else if (a == "--preview") previews = value();
        else if (a.rfind("--", 0) != 0) content = a;
        else {
            std::cerr << "townguard-import: unknown option " << a << "\n" << USAGE;
            return 2;
        }
    }
    const std::vector<Recipe> all = recipes();
    if (list) {
        for (const Recipe& r : all) std::cout << r.name << "  " << r.source.package << "  " << r.source.licence << "\n";
        return 0;
    }
    if (roots.openarena.empty() || roots.trigger.empty()) {
        std::cerr << "townguard-import: --openarena and --trigger name the unpacked archives (see --help)\n";
        return 2;
    }
    int failed = 0;
    std::size_t total = 0;
    std::map<std::string, std::vector<std::string>> written;  // recipe to the files it made, under content/
    for (const Recipe& r : all) {
        // A plain substring test on the full name with its group: "lamp" picks both lamps and
        // "cars/" picks the whole group.
        if (!only.empty() && r.name.find(only) == std::string::npos) continue;
        // One attempt per recipe: a missing source or a number that does not parse is reported
        // with the model's name and counted, and the remaining models are still converted.
        try {
            Model m = r.make(roots);
            GlbOptions opt;
            opt.name = fs::path(r.name).filename().string();
            opt.poseNormals = r.poseNormals;
            const std::string bytes = writeGlb(m, opt);
            const fs::path out = fs::path(content) / "models" / (r.name + ".glb");
            fs::create_directories(out.parent_path());
            std::ofstream(out, std::ios::binary) << bytes;
            // Kept relative to the content folder, because these strings are printed in the
            // credits as they are.
            written[r.name].push_back("models/" + r.name + ".glb");
            // The number of levels is read from the first primitive alone and stands for the whole
            // model, so its primitives need to agree on it. A model without primitives has none.
            const std::size_t levels = m.primitives.empty() ? 0 : m.primitives[0].lods.size();
            // Only levels that are clearly simpler than the one before are written, numbered in turn.
            std::size_t previous = m.triangleCount(), number = 0;
            for (std::size_t l = 1; l <= levels; ++l) {
                const Model level = lodLevel(m, l);
                // Compares with the last level written, not the last one looked at. From 400
                // triangles, a level of 330 is above the limit of 320 and is skipped; the next, at
                // 150, is still compared with 400 and is written as _lod1, so the numbers have no
                // gaps.
                if (static_cast<double>(level.triangleCount()) > 0.8 * static_cast<double>(previous)) continue;
                previous = level.triangleCount();
                const std::string lod = writeGlb(level, opt);
                const std::string file = "models/" + r.name + "_lod" + std::to_string(++number) + ".glb";
                std::ofstream(fs::path(content) / file, std::ios::binary) << lod;
                written[r.name].push_back(file);
                total += lod.size();
            }
            if (!previews.empty()) {
                std::string file = r.name;
                // Turns the group's slash into an underscore, as in props_tree.png, so that the
                // previews lie side by side in one folder.
                std::replace(file.begin(), file.end(), '/', '_');
                fs::create_directories(previews);
                writePng(preview(m, 320, 320), (fs::path(previews) / (file + ".png")).string());
            }
            glm::vec3 lo, hi;
            worldBounds(m, lo, hi);
            total += bytes.size();
            std::printf("%-24s %6zu triangles %3zu poses  %5.1f x %5.1f x %5.1f m  %7zu bytes\n", r.name.c_str(),
                        m.triangleCount(), m.primitives.empty() ? 0 : m.primitives[0].poses.size(), hi.x - lo.x,
                        hi.y - lo.y, hi.z - lo.z, bytes.size());
        } catch (const std::exception& e) {
            std::cerr << "townguard-import: " << r.name << ": " << e.what() << "\n";
            ++failed;
        }
    }
    std::printf("%zu bytes in all\n", total);
    // A partial or failed run leaves the credits as they were, since the table is rebuilt whole
    // and would otherwise lack the files of the models not converted.
    if (only.empty() && !failed) writeCredits((fs::path(content) / "CREDITS.md").string(), all, written);
    return failed ? 1 : 0;
}
