// OpenArena players as glTF models of parts.
#include "People.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "Preview.h"
#include "Readers.h"

namespace art {

namespace fs = std::filesystem;

// Lists the clips a person gets and bakes a player's body files into one Model. bakePerson picks a
// few frames for each clip and collects the distinct ones as pose lists for legs and torso. From
// these it builds the meshes, hangs them on a small tree of nodes and measures the standing figure
// to scale it. The clips come last: weights choose the pose, and the tags' placements move torso,
// head and hand. The pose lists tie it together, as a weight's place in a key must match the
// pose's place in the primitive.
const std::vector<PersonClip>& personClips() {
    // Order matters: bakePerson takes the rest pose and the scale from the first key of the first
    // clip it is given. Empty legs stand on the first LEGS_IDLE frame, and several torso sequences
    // play one after the other. The last number caps the keys, not counting a loop's closing key.
    static const std::vector<PersonClip> clips = {
        {"Idle", "LEGS_IDLE", {"TORSO_STAND"}, true, 4},
        {"Walk", "LEGS_WALK", {"TORSO_STAND"}, true, 6},
        {"Run", "LEGS_RUN", {"TORSO_STAND"}, true, 6},
        {"Back", "LEGS_BACK", {"TORSO_STAND"}, true, 6},
        {"CrouchIdle", "LEGS_IDLECR", {"TORSO_STAND"}, true, 3},
        {"CrouchWalk", "LEGS_WALKCR", {"TORSO_STAND"}, true, 5},
        {"Jump", "LEGS_JUMP", {"TORSO_STAND"}, false, 4},
        {"Land", "LEGS_LAND", {"TORSO_STAND"}, false, 2},
        {"Aim", "", {"TORSO_STAND2"}, true, 1},
        {"Shoot", "", {"TORSO_ATTACK"}, false, 4},
        {"Reload", "", {"TORSO_DROP", "TORSO_RAISE"}, false, 6},
        {"Death", "BOTH_DEATH1", {"BOTH_DEATH1"}, false, 7},
        {"Gesture", "", {"TORSO_GESTURE"}, false, 6},
    };
    return clips;
}

namespace {

// Finds a skin's picture the way the game does: the named file, else the same name as .tga/.jpg/.png.
std::string findPicture(const std::string& root, const std::string& rel) {
    fs::path p = fs::path(root) / rel;
    if (fs::exists(p)) return p.string();
    for (const char* ext : {".tga", ".jpg", ".png"}) {
        fs::path q = p;
        q.replace_extension(ext);
        if (fs::exists(q)) return q.string();
    }
    throw ImportError(p.string() + ": the skin names a missing picture");
}

std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(" \t\r"));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// The Quake axes (x forward, y left, z up) as glTF's (x left, y up, z forward): a rotation.
const glm::mat3 Q_TO_G = glm::mat3(glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
// The columns of the matrix are where the Quake axes go, so (1, 2, 3) becomes (2, 3, 1).
glm::vec3 toGltf(glm::vec3 q) { return Q_TO_G * q; }

// A tag's placement in glTF's axes.
glm::quat tagRotation(const Md3Tag& t) {
    // Changes the basis on both sides, since the rotation must take glTF vectors in and give them
    // out; the transpose of a rotation is its inverse.
    glm::mat3 r = Q_TO_G * t.axes * glm::transpose(Q_TO_G);
    // Tags are rotations up to rounding; square them up before turning them into a quaternion.
    r[0] = glm::normalize(r[0]);
    r[1] = glm::normalize(r[1] - glm::dot(r[1], r[0]) * r[0]);
    // The cross product makes the third axis square to the others and right-handed, as quat_cast
    // needs a pure rotation.
    r[2] = glm::cross(r[0], r[1]);
    return glm::normalize(glm::quat_cast(r));
}

// One key of a clip: the frame of each part's file.
struct Key {
    int lower, upper;
};

// The frames a sequence list plays, in order.
std::vector<int> framesOf(const std::map<std::string, Md3Sequence>& seq, const std::vector<std::string>& names,
                          float& seconds, const std::string& where) {
    std::vector<int> frames;
    seconds = 0;
    for (const std::string& n : names) {
        auto it = seq.find(n);
        if (it == seq.end()) throw ImportError(where + ": no sequence " + n);
        for (int f = 0; f < it->second.count; ++f) frames.push_back(it->second.first + f);
        seconds += it->second.count / it->second.fps;
    }
    return frames;
}

}  // namespace

// clips must hold at least one entry, as the rest pose comes from it. height is the drawn figure's
// height after scaling. A missing sequence, picture or tag, or a skin that draws nothing, ends in
// an ImportError.
Model bakePerson(const std::string& root, const std::string& player, const std::string& skin,
                 const std::vector<PersonClip>& clips, float height) {
    const fs::path dir = fs::path(root) / "models" / "players" / player;
    const Md3 lower = readMd3((dir / "lower.md3").string());
    const Md3 upper = readMd3((dir / "upper.md3").string());
    const Md3 head = readMd3((dir / "head.md3").string());
    const auto seq = readAnimationCfg((dir / "animation.cfg").string());
    const std::string where = dir.string();

    // Each clip's keys, spread evenly over its length.
    struct ClipKeys {
        std::string name;
        std::vector<float> times;
        std::vector<Key> keys;
    };
    std::vector<ClipKeys> clipKeys;
    for (const PersonClip& c : clips) {
        float legSeconds = 0, torsoSeconds = 0;
        // Standing still is the first idle frame, so that those clips share it rather than add frames.
        std::vector<int> legs = framesOf(seq, {c.legs.empty() ? "LEGS_IDLE" : c.legs}, legSeconds, where);
        // Zero length lets the torso alone set the clip's duration and makes pick stay on that one
        // frame.
        if (c.legs.empty()) legs.resize(1), legSeconds = 0;
        const std::vector<int> torso = framesOf(seq, c.torso, torsoSeconds, where);
        // A clip lasts as long as its longer part; the shorter holds its last frame (or loops).
        const float seconds = std::max(legSeconds, torsoSeconds);
        const int frames = static_cast<int>(std::max(legs.size(), torso.size()));
        const int keys = std::max(1, std::min(c.maxKeys, frames));
        ClipKeys ck;
        ck.name = c.name;
        for (int k = 0; k < keys; ++k) {
            // A loop is divided by keys, leaving room for the closing key added below: 4 keys over
            // 1 second fall at 0, 0.25, 0.5 and 0.75. A clip that plays once is divided by keys -
            // 1, so its last key lands on the end; the test for one key avoids dividing by zero.
            const float t = keys == 1 ? 0.0f : seconds * static_cast<float>(k) / static_cast<float>(c.loop ? keys : keys - 1);
            auto pick = [&](const std::vector<int>& f, float partSeconds) {
                float at = partSeconds > 0 ? t / partSeconds * static_cast<float>(f.size()) : 0;
                // With 10 frames in 1 second, 0.25 gives 2.5 and so entry 2 of the list. The small
                // addition keeps a result rounded to just under a whole number from falling one
                // frame back.
                int i = static_cast<int>(std::floor(at + 1e-4f));
                // At the end of a clip played once the position is 10, one past the list, and is
                // held at 9; in a loop a shorter part starts again.
                i = c.loop ? i % static_cast<int>(f.size()) : std::min(i, static_cast<int>(f.size()) - 1);
                return f[i];
            };
            ck.times.push_back(t);
            // These frames later index the vertex data directly, so a sequence running past the
            // end of its file is held to the frames present.
            ck.keys.push_back({std::clamp(pick(legs, legSeconds), 0, lower.frames - 1),
                               std::clamp(pick(torso, torsoSeconds), 0, upper.frames - 1)});
        }
        // Ends the loop on its starting frames at full length. A loop of one key stays a single
        // still key.
        if (c.loop && keys > 1) {
            ck.times.push_back(seconds);
            ck.keys.push_back(ck.keys.front());
        }
        clipKeys.push_back(std::move(ck));
    }

    // The frames each part needs, each a morph target.
    std::vector<int> lowerFrames, upperFrames;
    auto slot = [](std::vector<int>& list, int f) {
        auto it = std::find(list.begin(), list.end(), f);
        if (it != list.end()) return static_cast<int>(it - list.begin());
        list.push_back(f);
        return static_cast<int>(list.size()) - 1;
    };
    // The first key of the first clip goes in first, so entry 0 of both lists is the rest frame.
    // Taking the base pose from poses[0] further down depends on that.
    for (const ClipKeys& ck : clipKeys)
        for (const Key& k : ck.keys) slot(lowerFrames, k.lower), slot(upperFrames, k.upper);

    Model model;
    // Nodes: 0 the person (scaled, feet on the ground), 1 legs, 2 tag_torso, 3 torso, 4 head (tag_head),
    // 5 head mesh, 6 hand_r.
    enum { ROOT, LEGS, TAG_TORSO, TORSO, TAG_HEAD, HEAD, HAND };
    // writeGlb keeps this order, so the enum values serve as parents here and as channel targets
    // in the file. tag_torso, head and hand_r carry the moving placements; legs, torso and
    // head_mesh carry the primitives. Head and hand hang from tag_torso because their tags are
    // read from the upper file, in the torso's space.
    model.nodes.resize(7);
    model.nodes[ROOT].name = player;
    model.nodes[LEGS] = {"legs", ROOT, {}, {}, {1, 0, 0, 0}, {1, 1, 1}};
    model.nodes[TAG_TORSO] = {"tag_torso", ROOT, {}, {}, {1, 0, 0, 0}, {1, 1, 1}};
    model.nodes[TORSO] = {"torso", TAG_TORSO, {}, {}, {1, 0, 0, 0}, {1, 1, 1}};
    model.nodes[TAG_HEAD] = {"head", TAG_TORSO, {}, {}, {1, 0, 0, 0}, {1, 1, 1}};
    model.nodes[HEAD] = {"head_mesh", TAG_HEAD, {}, {}, {1, 0, 0, 0}, {1, 1, 1}};
    model.nodes[HAND] = {"hand_r", TAG_TORSO, {}, {}, {1, 0, 0, 0}, {1, 1, 1}};

    std::map<std::string, int> materialOf;
    struct Part {
        const Md3* md3;
        std::string file;
        int node;
        const std::vector<int>* frames;
    };
    const std::vector<int> headFrames = {0};
    const Part parts[] = {{&lower, "lower", LEGS, &lowerFrames}, {&upper, "upper", TORSO, &upperFrames}, {&head, "head", HEAD, &headFrames}};
    for (const Part& part : parts) {
        const auto skinMap = readSkin((dir / (part.file + "_" + skin + ".skin")).string());
        for (const Md3Surface& s : part.md3->surfaces) {
            std::string lname = s.name;
            std::transform(lname.begin(), lname.end(), lname.begin(), ::tolower);
            auto it = skinMap.find(lname);
            const std::string pic = it == skinMap.end() ? "" : trim(it->second);
            if (pic.empty() || pic.find("null") != std::string::npos) continue;  // surfaces the skin leaves out
            if (!materialOf.count(pic)) {
                Material m;
                m.name = fs::path(pic).stem().string();
                m.texture = loadImage(findPicture(root, pic));
                model.materials.push_back(std::move(m));
                materialOf[pic] = static_cast<int>(model.materials.size()) - 1;
            }
            Primitive p;
            p.material = materialOf[pic];
            p.indices = s.indices;
            p.vertices.resize(s.uvs.size());
            for (std::size_t v = 0; v < s.uvs.size(); ++v) {
                p.vertices[v].uv = s.uvs[v];
                p.vertices[v].position = toGltf(s.positions[0][v]);
                p.vertices[v].normal = glm::normalize(toGltf(s.normals[0][v]));
            }
            // A part that uses frame 0 alone needs no poses, as its base vertices already are
            // frame 0. Otherwise poses follow the order of the frame list, which oneHot relies on.
            if (part.frames->size() > 1 || (*part.frames)[0] != 0)
                for (int f : *part.frames) {
                    Pose pose;
                    for (std::size_t v = 0; v < s.uvs.size(); ++v) {
                        pose.positions.push_back(toGltf(s.positions[f][v]));
                        pose.normals.push_back(glm::normalize(toGltf(s.normals[f][v])));
                    }
                    p.poses.push_back(std::move(pose));
                }
            model.primitives.push_back(std::move(p));
            model.nodes[part.node].primitives.push_back(static_cast<int>(model.primitives.size()) - 1);
        }
    }
    if (model.primitives.empty()) throw ImportError(where + ": the " + skin + " skin draws nothing");

    auto tagOf = [&](const Md3& m, int frame, const char* name) {
        const Md3Tag* t = m.tag(frame, name);
        if (!t) throw ImportError(where + ": a body part lacks " + std::string(name));
        return *t;
    };

    const Key rest = clipKeys.front().keys.front();  // the first key of the first clip: standing
    auto place = [&](Node& n, const Md3Tag& t) {
        n.translation = toGltf(t.origin);
        n.rotation = tagRotation(t);
    };
    place(model.nodes[TAG_TORSO], tagOf(lower, rest.lower, "tag_torso"));
    place(model.nodes[TAG_HEAD], tagOf(upper, rest.upper, "tag_head"));
    place(model.nodes[HAND], tagOf(upper, rest.upper, "tag_weapon"));
    // The rest pose shows the first target of each animated part.
    for (Primitive& p : model.primitives)
        if (!p.poses.empty()) {
            // This replaces frame 0 of the file. writeGlb stores poses as differences from the
            // base, so the first target becomes all zeros and zero weights show the rest pose.
            for (std::size_t v = 0; v < p.vertices.size(); ++v) {
                p.vertices[v].position = p.poses[0].positions[v];
                p.vertices[v].normal = p.poses[0].normals[v];
            }
        }
    // Size and ground from that pose, the whole body standing, counting only what is drawn.
    {
        glm::vec3 lo, hi;
        worldBounds(model, lo, hi);
        if (hi.y <= lo.y) throw ImportError(where + ": the person has no height");
        // The root still has its default placement when measured. From -24 to 32 with a height of
        // 1.75, the scale is 1.75 / 56 = 0.03125 and the root rises by 24 * 0.03125 = 0.75, as
        // scale applies before translation.
        const float scale = height / (hi.y - lo.y);
        model.nodes[ROOT].scale = glm::vec3(scale);
        model.nodes[ROOT].translation = glm::vec3(0, -lo.y * scale, 0);
    }

    for (const ClipKeys& ck : clipKeys) {
        Clip clip;
        clip.name = ck.name;
        clip.times = ck.times;
        Channel legsW{LEGS, Channel::Path::Weights, {}}, torsoW{TORSO, Channel::Path::Weights, {}};
        Channel torsoT{TAG_TORSO, Channel::Path::Translation, {}}, torsoR{TAG_TORSO, Channel::Path::Rotation, {}};
        Channel headT{TAG_HEAD, Channel::Path::Translation, {}}, headR{TAG_HEAD, Channel::Path::Rotation, {}};
        Channel handT{HAND, Channel::Path::Translation, {}}, handR{HAND, Channel::Path::Rotation, {}};
        auto oneHot = [](Channel& c, const std::vector<int>& frames, int f) {
            // With frames 4, 9, 12 and f = 9 this adds 0, 1, 0: one value for each pose at each
            // key, the layout glTF reads for weights.
            for (int x : frames) c.values.push_back(x == f ? 1.0f : 0.0f);
        };
        auto trs = [](Channel& t, Channel& r, const Md3Tag& tag) {
            glm::vec3 o = toGltf(tag.origin);
            glm::quat q = tagRotation(tag);
            t.values.insert(t.values.end(), {o.x, o.y, o.z});
            r.values.insert(r.values.end(), {q.x, q.y, q.z, q.w});
        };
        glm::quat prevTorso(1, 0, 0, 0), prevHead(1, 0, 0, 0), prevHand(1, 0, 0, 0);
        for (std::size_t k = 0; k < ck.keys.size(); ++k) {
            const Key& key = ck.keys[k];
            oneHot(legsW, lowerFrames, key.lower);
            oneHot(torsoW, upperFrames, key.upper);
            trs(torsoT, torsoR, tagOf(lower, key.lower, "tag_torso"));
            trs(headT, headR, tagOf(upper, key.upper, "tag_head"));
            trs(handT, handR, tagOf(upper, key.upper, "tag_weapon"));
            // Keep each rotation on the same side of the sphere as the one before, so blends go the short way.
            auto keepSide = [](Channel& r, glm::quat& prev, std::size_t k) {
                // Points at the four floats trs has just added for key k, so trs must have run
                // once for each key up to this one.
                float* q = &r.values[k * 4];
                // q and -q are the same rotation, so flipping all four signs changes the path of
                // the blend and not the pose at the key.
                if (k > 0 && prev.x * q[0] + prev.y * q[1] + prev.z * q[2] + prev.w * q[3] < 0)
                    for (int i = 0; i < 4; ++i) q[i] = -q[i];
                prev = glm::quat(q[3], q[0], q[1], q[2]);
            };
            keepSide(torsoR, prevTorso, k);
            keepSide(headR, prevHead, k);
            keepSide(handR, prevHand, k);
        }
        // With one frame in the list the base already shows it, so no weights are needed. The tag
        // channels are written even when nothing moves.
        if (lowerFrames.size() > 1) clip.channels.push_back(std::move(legsW));
        if (upperFrames.size() > 1) clip.channels.push_back(std::move(torsoW));
        for (Channel* c : {&torsoT, &torsoR, &headT, &headR, &handT, &handR}) clip.channels.push_back(std::move(*c));
        model.clips.push_back(std::move(clip));
    }
    return model;
}

}  // namespace art
