// The model cache.
#include "engine/render/Models.h"

#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/data/BuildList.h"
#include "engine/render/ModelLoader.h"

namespace tg {
namespace {

namespace fs = std::filesystem;

// One cache serves the whole process. References handed out by get() rely on std::map leaving its
// entries in place as others are added; they last until clear().
struct Cache {
    std::string contentDir;
    std::map<std::string, ModelSet, std::less<>> sets;
    int filesRead = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

// A model name is a path inside content/models: one that climbs out or starts at a root could
// make the game read any file on the machine.
std::string nameFault(const std::string& name) {
    if (name.empty()) return "no mesh is named";
    const fs::path p(name);
    // The root name is tested apart because on Windows "C:x" has one without being absolute.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return "must be a name under content/models, not an absolute path";
    // Compared part by part, so "props/../x" is refused while "a..b" passes.
    for (const fs::path& part : p)
        if (part == "..") return "must stay inside content/models (no \"..\")";
    return {};
}

}  // namespace

void Models::setContentDir(std::string dir) { cache().contentDir = std::move(dir); }

const std::string& Models::contentDir() {
    Cache& c = cache();
    if (c.contentDir.empty()) c.contentDir = defaultContentDir();
    return c.contentDir;
}

const ModelSet& Models::get(const std::string& name) {
    Cache& c = cache();
    if (auto it = c.sets.find(name); it != c.sets.end()) return it->second;
    ModelSet set;
    // Built-in shapes come first, so a file called cube.glb is never read.
    if (auto shape = builtInShape(name)) {
        set.model = shape;
    } else if (std::string fault = nameFault(name); !fault.empty()) {
        set.error = "render: mesh \"" + name + "\" " + fault;
    } else {
        const std::string base = contentDir() + "/models/" + name;
        std::string error;
        // Counted before the attempt, so a failed read counts too.
        ++c.filesRead;
        std::shared_ptr<Model> loaded = loadModelFile(base + ".glb", name, error);
        // Done here because set.model points to a const Model, which can no longer be changed
        // through it.
        if (loaded) loaded->makeDetailLevels();
        set.model = loaded;
        if (!set.model) set.error = "render: mesh \"" + name + "\": " + error;
        // Index 0 is "_lod1". The first gap ends the search, so "_lod2" without "_lod1" is not
        // read.
        for (std::size_t i = 0; i < set.lods.size() && set.model; ++i) {
            const std::string lodFile = base + "_lod" + std::to_string(i + 1) + ".glb";
            if (!fs::exists(lodFile)) break;
            ++c.filesRead;
            std::string lodError;
            set.lods[i] = loadModelFile(lodFile, name, lodError);
            // A bad simpler version stays out of set.error, so the full model remains usable.
            if (!set.lods[i]) {
                Log::warn("render: mesh \"" + name + "\": its simpler version " + lodError + "; the full one is drawn instead");
                break;
            }
        }
    }
    if (!set.error.empty()) Log::error(set.error);
    // Failures are stored as well, so asking again neither rereads the file nor logs again.
    return c.sets.emplace(name, std::move(set)).first->second;
}

int Models::filesRead() { return cache().filesRead; }

void Models::clear() {
    cache().sets.clear();
    cache().filesRead = 0;
}

}  // namespace tg
