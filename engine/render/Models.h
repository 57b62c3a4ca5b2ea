// Models: every model the game draws, by the name a MeshRenderer gives: a built-in shape
// ("cube", "plane", "sphere", "cylinder", "capsule") or a file under content/models without its
// extension ("props/hydrant" is content/models/props/hydrant.glb). Each file is read once per
// process, so a scene restarted or loaded again reads nothing twice; its simpler versions for
// distance (<name>_lod1.glb, <name>_lod2.glb beside it) come with it when they are there.
// A name that cannot be loaded is logged once, naming the file and the fault, and draws nothing.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/render/Model.h"

namespace tg {

struct ModelSet {
    std::shared_ptr<const Model> model;                 // null when the name could not be loaded
    std::array<std::shared_ptr<const Model>, 2> lods;   // simpler versions, where there are any
    std::string error;
};

class Models {
public:
    // Where content/ is; set by the run (tests set their own). Clears nothing already loaded.
    static void setContentDir(std::string dir);
    static const std::string& contentDir();
    // The model of `name` with its simpler versions; loaded on first use.
    static const ModelSet& get(const std::string& name);
    // Starts reading `name` on a worker thread, so that its first get() finds it read (or waits
    // for the rest of it). Does nothing unless the run has switched reading ahead on, or for a
    // name that is built in, refused or already asked for. Faults are logged at the first get(),
    // as they are without reading ahead. Main thread only, like get().
    static void prefetch(const std::string& name);
    // Reading ahead on or off (off by default; a run of the game switches it on). Off stops the
    // workers: what they had not begun is read at its first get().
    static void setPrefetching(bool on);
    // Files read so far (each at most once).
    static int filesRead();
    // Forgets every loaded model (tests).
    static void clear();
};

}  // namespace tg
