// The model cache.
#include "engine/render/Models.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/data/BuildList.h"
#include "engine/render/ModelLoader.h"

namespace tg {
namespace {

namespace fs = std::filesystem;

// What reading one model's files gave: the set, and any warnings to log when it is first used.
struct Loaded {
    ModelSet set;
    std::vector<std::string> warnings;
};

struct Cache {
    std::string contentDir;
    std::map<std::string, ModelSet, std::less<>> sets;  // the main thread's; nodes never move
    std::atomic<int> filesRead{0};

    // Reading ahead: names asked for by prefetch(), read by a few workers into `ahead` until
    // get() takes them. Everything below is guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable wake;
    bool prefetching = false;
    bool stopping = false;
    std::deque<std::string> queue;
    std::map<std::string, std::shared_future<Loaded>, std::less<>> ahead;
    std::map<std::string, std::promise<Loaded>, std::less<>> promised;
    std::vector<std::thread> workers;

    ~Cache() { stopWorkers(); }
    void stopWorkers() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
        stopping = false;
    }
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

namespace {

// Reads a model file and its simpler versions; safe on any thread (it logs nothing).
Loaded readModel(const std::string& name) {
    Cache& c = cache();
    Loaded out;
    ModelSet& set = out.set;
    const std::string base = Models::contentDir() + "/models/" + name;
    std::string error;
    ++c.filesRead;
    std::shared_ptr<Model> loaded = loadModelFile(base + ".glb", name, error);
    if (loaded) loaded->makeDetailLevels();
    set.model = loaded;
    if (!set.model) set.error = "render: mesh \"" + name + "\": " + error;
    for (std::size_t i = 0; i < set.lods.size() && set.model; ++i) {
        const std::string lodFile = base + "_lod" + std::to_string(i + 1) + ".glb";
        if (!fs::exists(lodFile)) break;
        ++c.filesRead;
        std::string lodError;
        set.lods[i] = loadModelFile(lodFile, name, lodError);
        if (!set.lods[i]) {
            out.warnings.push_back("render: mesh \"" + name + "\": its simpler version " + lodError +
                                   "; the full one is drawn instead");
            break;
        }
    }
    return out;
}

void work() {
    Cache& c = cache();
    std::unique_lock lock(c.mutex);
    for (;;) {
        c.wake.wait(lock, [&] { return c.stopping || !c.queue.empty(); });
        if (c.stopping) return;
        std::string name = std::move(c.queue.front());
        c.queue.pop_front();
        auto it = c.promised.find(name);
        if (it == c.promised.end()) continue;
        std::promise<Loaded> promise = std::move(it->second);
        c.promised.erase(it);
        lock.unlock();
        try {
            promise.set_value(readModel(name));
        } catch (...) {
            promise.set_exception(std::current_exception());  // get() reads the file again itself
        }
        lock.lock();
    }
}

}  // namespace

void Models::setPrefetching(bool on) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        c.prefetching = on;
    }
    if (!on) c.stopWorkers();  // each one finishes the file it is reading; the rest are read on use
}

void Models::prefetch(const std::string& name) {
    if (builtInShape(name) || !nameFault(name).empty()) return;
    Cache& c = cache();
    contentDir();  // settled before any worker reads it
    std::lock_guard lock(c.mutex);
    // `sets` is the main thread's, as prefetch() and get() are: a model in it is never asked for again.
    if (!c.prefetching || c.sets.count(name) || c.ahead.count(name)) return;
    std::promise<Loaded>& promise = c.promised[name];
    c.ahead.emplace(name, promise.get_future().share());
    c.queue.push_back(name);
    // A few workers: the loader's work is spread over them, and the main thread keeps one core.
    const unsigned most = std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
    if (c.workers.size() < most && c.workers.size() < c.queue.size()) c.workers.emplace_back(work);
    c.wake.notify_one();
}

const ModelSet& Models::get(const std::string& name) {
    Cache& c = cache();
    if (auto it = c.sets.find(name); it != c.sets.end()) return it->second;
    Loaded loaded;
    if (auto shape = builtInShape(name)) {
        loaded.set.model = shape;
    } else if (std::string fault = nameFault(name); !fault.empty()) {
        loaded.set.error = "render: mesh \"" + name + "\" " + fault;
    } else {
        std::shared_future<Loaded> ahead;
        bool queued = false;
        {
            std::lock_guard lock(c.mutex);
            if (auto it = c.ahead.find(name); it != c.ahead.end()) {
                ahead = it->second;
                c.ahead.erase(it);
                // Not started yet: read here rather than wait behind the other files.
                if (auto p = c.promised.find(name); p != c.promised.end()) {
                    c.promised.erase(p);
                    queued = true;
                }
            }
        }
        bool read = false;
        if (ahead.valid() && !queued) {
            try {
                loaded = ahead.get();
                read = true;
            } catch (...) {
            }
        }
        if (!read) loaded = readModel(name);
    }
    for (const std::string& w : loaded.warnings) Log::warn(w);
    if (!loaded.set.error.empty()) Log::error(loaded.set.error);
    return c.sets.emplace(name, std::move(loaded.set)).first->second;
}

int Models::filesRead() { return cache().filesRead; }

void Models::clear() {
    Cache& c = cache();
    c.stopWorkers();  // a read under way finishes first, so that none counts into the fresh tally
    {
        std::lock_guard lock(c.mutex);
        c.queue.clear();
        c.ahead.clear();
        c.promised.clear();
    }
    c.sets.clear();
    c.filesRead = 0;
}

}  // namespace tg
