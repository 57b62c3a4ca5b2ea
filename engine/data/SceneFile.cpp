// Building objects from scene and template files.
#include "engine/data/SceneFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/Schema.h"

namespace tg {
namespace {

// The keys object() accepts; another key is reported and the object is still built, so one pass
// can list several faults. "template" is absent because an entry holding it goes to
// placeTemplate() before this set is consulted. keyList() prints the names in the set's
// alphabetical order.
const std::set<std::string> ObjectKeys = {"name", "tag", "layer", "active", "transform", "components", "children"};
// A placed template takes no "components" or "children": those come from the prototype, and
// "overrides" is the way to alter them.
const std::set<std::string> TemplateKeys = {"template", "name", "tag", "layer", "active", "transform", "overrides"};

// Longer template names cannot be file names; messages quote at most this much of a name.
constexpr std::size_t MaxTemplateName = 128;
constexpr std::size_t QuoteLength = 60;

// A string of 200 bytes comes out as its first 60, an ellipsis and "(200 characters)", so a huge
// key cannot flood a message.
std::string shown(const std::string& s) {
    if (s.size() <= QuoteLength) return "\"" + s + "\"";
    return "\"" + s.substr(0, QuoteLength) + "...\" (" + std::to_string(s.size()) + " characters)";
}

// Copies a prototype's subtree as a part of another prototype, for a template placed inside a
// template: no callbacks, and references into the copied subtree lead to the copies.
GameObject& copyPrototype(Engine& engine, GameObject& src, GameObject* parent,
                          std::unordered_map<std::uint64_t, Handle>& map) {
    // The slot goes in the upper 32 bits and the generation below it: slot 2, generation 5 gives
    // 0x200000005. Remap::visit packs handles the same way, and the two must stay alike or no
    // reference is found in the map.
    auto key = [](Handle h) { return (std::uint64_t(h.slot) << 32) | h.generation; };
    GameObject& o = engine.createPrototype(src.name, parent);
    o.tag = src.tag;
    o.layer = src.layer;
    o.setActive(src.activeSelf());
    o.transform().setLocalPosition(src.transform().localPosition());
    o.transform().setLocalRotation(src.transform().localRotation());
    o.transform().setLocalScale(src.transform().localScale());
    map[key(src.handle())] = o.handle();
    for (auto& c : src.components()) {
        // A component that is no longer alive is not copied and gets no map entry.
        if (!c->alive()) continue;
        Component& k = o.addComponent(c->type());
        // The destination comes first. References copied here still lead into the source subtree
        // until the three-argument overload remaps them.
        c->type().copyFields(k, *c);
        k.setEnabled(c->enabled());
        map[key(c->handle())] = k.handle();
    }
    for (GameObject* child : src.children())
        if (child->alive()) copyPrototype(engine, *child, &o, map);
    return o;
}

// Works in two passes: the first copies the whole subtree and records old handle to new, the
// second rewrites references. One pass would not do, since a component on the root may refer to a
// child that is copied after it.
GameObject& copyPrototype(Engine& engine, GameObject& src, GameObject* parent) {
    std::unordered_map<std::uint64_t, Handle> map;
    GameObject& copy = copyPrototype(engine, src, parent, map);
    struct Remap : RefVisitor {
        std::unordered_map<std::uint64_t, Handle>* map;
        void visit(RefBase& r) override {
            auto it = map->find((std::uint64_t(r.handle().slot) << 32) | r.handle().generation);
            // A handle missing from the map leads outside the copied subtree and is kept as it is.
            if (it != map->end()) r.setHandle(it->second);
        }
    } remap;
    remap.map = &map;
    std::vector<GameObject*> todo{&copy};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        for (auto& c : o->components()) c->type().visitRefs(*c, remap);
        for (GameObject* k : o->children()) todo.push_back(k);
    }
    return copy;
}

class Builder {
public:
    Builder(Engine& engine, TemplateLibrary* templates, const std::string& file, bool prototype)
        : engine_(engine), templates_(templates), prototype_(prototype) {
        ctx_.file = file;
        // A lookup may read another template file in the middle of this one.
        // TemplateLibrary::get() gives that file a Builder of its own, so the errors and pending
        // references of the two do not mix.
        if (templates_)
            ctx_.templateLookup = [this](const std::string& name, std::string& why) {
                return templates_->get(name, why);
            };
    }

    // Returns null, always with an error recorded, when the entry is not an object, has no usable
    // name or places a template that cannot be had. Other faults are recorded and the object is
    // still returned.
    GameObject* object(const Value& v, GameObject* parent, const std::string& parentPath, std::size_t index) {
        // Names the entry by position until its name is known: the second child of "Door" is
        // "Door/children[1]", the first top-level entry "objects[0]".
        std::string fallback = parentPath.empty() ? "objects[" + std::to_string(index) + "]"
                                                  : parentPath + "/children[" + std::to_string(index) + "]";
        if (!v.isObject()) {
            fail(fallback, std::string("expected an object, found ") + v.kindName());
            return nullptr;
        }
        if (const Value* t = v.find("template")) return placeTemplate(v, *t, parent, parentPath, fallback);

        const Value* n = v.find("name");
        if (!n || !n->isString() || n->asString().empty()) {
            fail(fallback, "every object needs a \"name\" string");
            return nullptr;
        }
        std::string path = parentPath.empty() ? n->asString() : parentPath + "/" + n->asString();
        for (auto& [key, value] : v.members())
            if (!ObjectKeys.count(key)) fail(path, "unknown key \"" + key + "\" (objects take " + keyList(ObjectKeys) + ")");

        // Only the root of a template file is made by createPrototype; its descendants are made by
        // createObject under a parent that belongs to the prototype.
        GameObject& o = prototype_ && !parent ? engine_.createPrototype(n->asString())
                                              : engine_.createObject(n->asString(), parent);
        header(o, v, path);

        if (const Value* comps = v.find("components")) {
            if (!comps->isArray()) {
                fail(path, "\"components\" must be an array");
            } else {
                for (const Value& c : comps->asArray()) component(o, c, path);
            }
        }
        if (const Value* kids = v.find("children")) {
            if (!kids->isArray()) {
                fail(path, "\"children\" must be an array");
            } else {
                std::size_t i = 0;
                // A child that fails does not stop its siblings, and the index advances
                // regardless, so messages keep matching positions in the array.
                for (const Value& k : kids->asArray()) object(k, &o, path, i++);
            }
        }
        return &o;
    }

    // Binds references, then validates, then prefetches, and stops after a stage that leaves
    // errors. A null in top came with an error from object(), so the first of those stops also
    // keeps validate() and prefetch() from dereferencing it.
    void finish(const std::vector<GameObject*>& top) {
        // Top-level objects by name, so that binding references stays linear in a large file.
        TopIndex byName;
        // The index is built only when some reference needs it. Its keys are views of the objects'
        // own name strings, so no name may change while byName is in use.
        if (!ctx_.refs.empty())
            for (GameObject* r : top)
                if (r) byName[r->name].push_back(r);
        for (PendingRef& p : ctx_.refs) {
            GameObject* target = lookup(byName, p.path);
            std::string prefix = ctx_.file + ": " + p.owner + ": " + p.where + ": ";
            if (!target) {
                ctx_.errors.push_back(prefix + "reference to \"" + p.path + "\": no such object in this file");
                continue;
            }
            std::string why;
            if (!p.bind(*p.target, *target, why)) ctx_.errors.push_back(prefix + "reference to \"" + p.path + "\": " + why);
        }
        ctx_.refs.clear();
        if (!ctx_.errors.empty()) return;  // data checks assume the fields and references are sound
        for (GameObject* r : top) validate(*r);
        if (!ctx_.errors.empty()) return;
        // Reached only when the whole file is free of errors, so nothing is prefetched for a file
        // that will be refused.
        for (GameObject* r : top) prefetch(*r);
    }

    std::vector<std::string>& errors() { return ctx_.errors; }

private:
    void fail(const std::string& objectPath, const std::string& message) {
        ctx_.errors.push_back(ctx_.file + ": " + objectPath + ": " + message);
    }

    static std::string keyList(const std::set<std::string>& keys) {
        std::string s;
        for (auto& k : keys) s += (s.empty() ? "" : ", ") + k;
        return s;
    }

    // Applies the keys that object() and placeTemplate() have in common. A key that is absent
    // leaves the object as it is, which for a placed template means the prototype's value. The
    // component name is cleared first so that a fault here is not laid to the component read
    // before.
    void header(GameObject& o, const Value& v, const std::string& path) {
        ctx_.objectPath = path;
        ctx_.component.clear();
        readKey(v, "tag", o.tag);
        readKey(v, "layer", o.layer);
        bool on = o.activeSelf();
        if (readKey(v, "active", on)) o.setActive(on);
        if (const Value* tr = v.find("transform")) transform(o, *tr);
    }

    // False means either that the key is absent or that its value could not be read, so callers
    // act on out only when the result is true. The key is on the context's path just while
    // readValue runs; each push needs its pop, or later messages would name the wrong field.
    template <class V>
    bool readKey(const Value& v, const char* key, V& out) {
        const Value* e = v.find(key);
        if (!e) return false;
        ctx_.push(key);
        bool ok = readValue(out, *e, ctx_);
        ctx_.pop();
        return ok;
    }

    // Sets only the parts present: {"position": [1, 2, 3]} leaves rotation and scale alone.
    // overrides() relies on this to change a single part through a one-key object.
    void transform(GameObject& o, const Value& v) {
        if (!v.isObject()) {
            ctx_.fail("\"transform\" must be an object with position, rotation and scale");
            return;
        }
        for (auto& [key, value] : v.members()) {
            ctx_.push("transform." + key);
            if (key == "position") {
                Vec3 p;
                if (readValue(p, value, ctx_)) o.transform().setLocalPosition(p);
            } else if (key == "rotation") {
                Quat q;
                if (readValue(q, value, ctx_)) o.transform().setLocalRotation(q);
            } else if (key == "scale") {
                Vec3 s;
                if (readValue(s, value, ctx_)) o.transform().setLocalScale(s);
            } else {
                ctx_.fail("unknown key (a transform takes position, rotation and scale)");
            }
            ctx_.pop();
        }
    }

    void component(GameObject& o, const Value& v, const std::string& path) {
        ctx_.objectPath = path;
        ctx_.component.clear();
        // find() is asked only of an object, so an entry that is a number or a string falls into
        // the same error as one without a type.
        const Value* t = v.isObject() ? v.find("type") : nullptr;
        if (!t || !t->isString()) {
            fail(path, "every component needs a \"type\" string, found " + v.toJson());
            return;
        }
        const ComponentType* type = ComponentRegistry::instance().find(t->asString());
        if (!type) {
            fail(path, "unknown component \"" + t->asString() + "\"");
            return;
        }
        // The component is added before its fields are read, because readFields writes straight
        // into it. With a faulty field it stays on the object and the recorded error refuses the
        // file.
        Component& c = o.addComponent(*type);
        ctx_.component = type->name;
        // "type" and "enabled" are dealt with here, so the component's own reader receives just
        // the remaining keys. They are appended directly because the parser has already folded
        // repeated keys, which spares the scan that Value::set makes.
        Value fields = Value::object();
        for (auto& [key, value] : v.members()) {
            if (key == "type") continue;
            if (key == "enabled") {
                bool on = true;
                ctx_.push("enabled");
                if (readValue(on, value, ctx_)) c.setEnabled(on);
                ctx_.pop();
                continue;
            }
            fields.members().emplace_back(key, value);
        }
        type->readFields(c, fields, ctx_);
        ctx_.component.clear();
    }

    // Order matters: the copy is made, then renamed, then given its header keys, then its
    // overrides. Overrides come last and so win: with "tag": "A" beside the override
    // "GameObject.tag": "B", the copy ends with tag B.
    GameObject* placeTemplate(const Value& v, const Value& t, GameObject* parent, const std::string& parentPath,
                              const std::string& fallback) {
        if (!t.isString()) {
            fail(fallback, "\"template\" takes a template's name");
            return nullptr;
        }
        for (auto& [key, value] : v.members())
            if (!TemplateKeys.count(key))
                fail(fallback, "unknown key \"" + key + "\" (a placed template takes " + keyList(TemplateKeys) + ")");
        std::string why;
        GameObject* proto = templates_ ? templates_->get(t.asString(), why) : nullptr;
        if (!proto) {
            fail(fallback, templates_ ? why : "templates cannot be used here");
            return nullptr;
        }
        // Inside a template file the copy must itself remain part of a prototype, so it is made by
        // copyPrototype; in a scene it is spawned as a real object.
        GameObject& copy = prototype_ ? copyPrototype(engine_, *proto, parent) : engine_.spawn(*proto, parent);
        // The new name is set before the path is formed, so messages show the name the file gave.
        // A bad name is reported below, and the copy keeps the prototype's.
        if (const Value* n = v.find("name"); n && n->isString() && !n->asString().empty()) copy.name = n->asString();
        std::string path = parentPath.empty() ? copy.name : parentPath + "/" + copy.name;
        if (const Value* n = v.find("name"); n && (!n->isString() || n->asString().empty()))
            fail(path, "\"name\" takes a name that is not empty");
        header(copy, v, path);
        if (const Value* o = v.find("overrides")) overrides(copy, *o, path);
        return &copy;
    }

    // "overrides": {"Component.field": value, "Child/Grandchild/Component.field": value, ...};
    // besides components, "GameObject.name|tag|layer|active" and "Transform.position|rotation|scale".
    void overrides(GameObject& copy, const Value& list, const std::string& path) {
        if (!list.isObject()) {
            fail(path, "\"overrides\" must be an object of \"Path/Component.field\": value");
            return;
        }
        for (auto& [key, value] : list.members()) {
            // Splits at the last slash, then at the first dot after it: "Gun/Recorder.Label" gives
            // object "Gun", component "Recorder" and field "Label". An object name may thus
            // contain a dot, as in "Mk.2/Recorder.Label". "Recorder", ".Label" and "Recorder." are
            // refused.
            std::size_t slash = key.rfind('/');
            std::string objectPart = slash == std::string::npos ? std::string() : key.substr(0, slash);
            std::string last = slash == std::string::npos ? key : key.substr(slash + 1);
            std::size_t dot = last.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) {
                fail(path, "override " + shown(key) + ": expected \"Component.field\" or \"Path/Component.field\"");
                continue;
            }
            std::string typeName = last.substr(0, dot), field = last.substr(dot + 1);
            // Looked up afresh for each entry, in the order of the list, so a path is matched
            // after any rename made by an earlier "GameObject.name" override.
            GameObject* target = objectPart.empty() ? &copy : copy.findChild(objectPart);
            if (!target) {
                fail(path, "override " + shown(key) + ": the copy has no object " + shown(objectPart));
                continue;
            }
            std::string targetPath = objectPart.empty() ? path : path + "/" + objectPart;
            ctx_.objectPath = targetPath;
            ctx_.component.clear();
            if (typeName == "GameObject") {
                overrideObject(*target, field, value, targetPath);
            } else if (typeName == "Transform") {
                // Wrapping the value in a one-key object reuses transform(), with its checks and
                // its message for an unknown part.
                transform(*target, Value::object({{field, value}}));
            } else {
                Component* c = nullptr;
                // With several components of the same type, the first one alive takes the
                // override.
                for (auto& k : target->components())
                    if (k->alive() && k->typeName() == typeName) {
                        c = k.get();
                        break;
                    }
                if (!c) {
                    fail(targetPath, "override " + shown(key) + ": the object has no " + shown(typeName) +
                                         " component");
                    continue;
                }
                ctx_.component = typeName;
                c->type().readFields(*c, Value::object({{field, value}}), ctx_);
                ctx_.component.clear();
            }
        }
    }

    // The name is checked by hand because an empty one is refused; the other fields go through
    // readKey, as they do in header(), and so follow the same rules.
    void overrideObject(GameObject& o, const std::string& field, const Value& value, const std::string& path) {
        Value one = Value::object({{field, value}});
        if (field == "name") {
            if (!value.isString() || value.asString().empty())
                fail(path, "GameObject.name: expected a name that is not empty, found " + value.toJson());
            else
                o.name = value.asString();
        } else if (field == "tag") {
            readKey(one, "tag", o.tag);
        } else if (field == "layer") {
            readKey(one, "layer", o.layer);
        } else if (field == "active") {
            bool on = o.activeSelf();
            if (readKey(one, "active", on)) o.setActive(on);
        } else {
            fail(path, "GameObject." + field + ": an object's own fields are name, tag, layer and active");
        }
    }

    using TopIndex = std::unordered_map<std::string_view, std::vector<GameObject*>>;

    // Of same-named top-level objects, the first in the file that has the rest of the path.
    static GameObject* lookup(const TopIndex& top, const std::string& path) {
        // "Root/Child/Leaf" splits into "Root" for the index and "Child/Leaf" for findChild.
        // Without a slash the whole path is the first part and the rest is empty.
        std::string_view p = path;
        std::size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        auto it = top.find(first);
        if (it == top.end()) return nullptr;
        for (GameObject* r : it->second)
            if (GameObject* f = r->findChild(rest)) return f;
        return nullptr;
    }

    void prefetch(GameObject& o) {
        for (auto& c : o.components())
            if (c->type().prefetch) c->type().prefetch(*c);
        for (GameObject* k : o.children()) prefetch(*k);
    }

    // Goes through the whole subtree even after a fault, so one run reports the faults of every
    // component. A type without a validate hook is passed over.
    void validate(GameObject& o) {
        for (auto& c : o.components()) {
            if (!c->type().validate) continue;
            std::vector<std::string> faults;
            c->type().validate(*c, faults);
            for (auto& f : faults) ctx_.errors.push_back(ctx_.file + ": " + o.path() + ": " + c->type().name + ": " + f);
        }
        for (GameObject* k : o.children()) validate(*k);
    }

    Engine& engine_;
    // May be null; placeTemplate() then reports that templates cannot be used, and no lookup is
    // set in the context.
    TemplateLibrary* templates_;
    bool prototype_;
    ReadContext ctx_;
};

}  // namespace

// The default source reads <directory>/<name>.json. It sets file before testing for it, so that
// get() can say where it looked when there is none.
TemplateLibrary::TemplateLibrary(Engine& engine, std::string directory)
    : engine_(engine), directory_(std::move(directory)) {
    source_ = [dir = directory_](const std::string& name, std::string& file, std::string& text) {
        file = dir + "/" + name + ".json";
        std::error_code ec;
        // The overload taking an error code reports trouble by returning false instead of
        // throwing, so an unreadable path counts as a missing template.
        if (!std::filesystem::is_regular_file(file, ec)) return false;
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        return true;
    };
}

TemplateLibrary::TemplateLibrary(Engine& engine, Source source)
    : engine_(engine), source_(std::move(source)) {}

// Reads a template on first use and answers from loaded_ afterwards. Both prototypes and files
// with faults are remembered; a refused name, a cycle, too deep a nesting or a missing file is
// not, so those are tested again on the next call.
GameObject* TemplateLibrary::get(const std::string& name, std::string& why) {
    if (auto it = loaded_.find(name); it != loaded_.end()) {
        // A file that had faults is stored with an empty handle. Its faults were given in full the
        // first time, so later requests get a short reason and the file is not read again.
        if (auto* o = dynamic_cast<GameObject*>(Object::resolve(it->second))) return o;
        why = "template " + name + " could not be read";
        return nullptr;
    }
    // The name becomes part of a file path, so separators, a null character, "." and ".." are
    // refused before the source is asked: "../Door" fails on its slash.
    bool plainName = !name.empty() && name.size() <= MaxTemplateName && name.find('/') == std::string::npos &&
                     name.find('\\') == std::string::npos && name.find('\0') == std::string::npos &&
                     name != "." && name != "..";
    if (!plainName) {
        why = shown(name) + " is not a template name" +
              (name.size() > MaxTemplateName ? " (at most " + std::to_string(MaxTemplateName) + " characters)" : "");
        return nullptr;
    }
    // With A, B and C being read and C placing B, the message is "B -> C -> B": the chain starts
    // where the cycle does, leaving out A. A template being read is not yet in loaded_, which is
    // why the request gets this far.
    if (auto at = std::find(loading_.begin(), loading_.end(), name); at != loading_.end()) {
        why = "templates place each other in a cycle: ";
        for (auto it = at; it != loading_.end(); ++it) why += *it + " -> ";
        why += name;
        return nullptr;
    }
    // Sixteen templates may be in the middle of being read at once; a seventeenth inside them is
    // refused with the whole chain.
    if (loading_.size() >= MaxNesting) {
        why = "templates placed inside templates more than " + std::to_string(MaxNesting) + " deep: ";
        for (auto& n : loading_) why += n + " -> ";
        why += name;
        return nullptr;
    }
    std::string file, text;
    if (!source_(name, file, text)) {
        why = "no template named " + name + (file.empty() ? std::string() : " (looked for " + file + ")");
        return nullptr;
    }
    ParseResult parsed = parseJson(text);
    if (!parsed.value) {
        why = "template " + name + ": " + file + ": " + parsed.error;
        faults_.push_back(why);
        loaded_[name] = {};
        return nullptr;
    }
    // The name must be on the chain before object() runs, since that call can come back into get()
    // for nested templates, and the cycle test depends on finding it there.
    loading_.push_back(name);
    Builder b(engine_, this, file, true);
    GameObject* root = b.object(*parsed.value, nullptr, "", 0);
    // The root is the only top-level object given, so references in a template file are looked up
    // within its own tree.
    if (root) b.finish({root});
    loading_.pop_back();
    // A root can exist and still have errors; it is then not handed out. Each error goes both into
    // why, for the caller, and into faults_, for the list the library keeps.
    if (!b.errors().empty() || !root) {
        why = "template " + name + " has faults";
        for (auto& e : b.errors()) {
            why += "; " + e;
            faults_.push_back(e);
        }
        loaded_[name] = {};
        return nullptr;
    }
    // Keeps the handle, not the pointer, so each later get() resolves it and notices if the object
    // is gone.
    loaded_[name] = root->handle();
    return root;
}

// Faults are added to errors, and the result is whether that list is empty at the end, so entries
// already in it also make this false; start with an empty list. Objects built before a fault are
// not removed here.
bool SceneFile::build(Engine& engine, TemplateLibrary& templates, const Value& doc, const std::string& file,
                      std::vector<std::string>& errors) {
    Builder b(engine, &templates, file, false);
    std::vector<GameObject*> top;
    const Value* objects = doc.isObject() ? doc.find("objects") : nullptr;
    if (!objects || !objects->isArray()) {
        errors.push_back(file + ": a scene file is an object with an \"objects\" array");
        return false;
    }
    for (auto& [key, value] : doc.members())
        if (key != "objects" && key != "name" && key != "comment")
            errors.push_back(file + ": unknown key \"" + key + "\" (a scene file takes objects, name, comment)");
    // A fault the checks above did not foresee still refuses the file, with its name, in a check
    // as in a run.
    try {
        std::size_t i = 0;
        // Failed entries stay in top as nulls, which finish() allows for.
        for (const Value& o : objects->asArray()) top.push_back(b.object(o, nullptr, "", i++));
        b.finish(top);
    } catch (const std::exception& e) {
        b.errors().push_back(file + ": cannot be built: " + e.what());
    }
    for (auto& e : b.errors()) errors.push_back(e);
    return errors.empty();
}

bool SceneFile::buildFile(Engine& engine, TemplateLibrary& templates, const std::string& file,
                          std::vector<std::string>& errors) {
    ParseResult parsed = readJsonFile(file);
    if (!parsed.value) {
        errors.push_back(file + ": " + parsed.error);
        return false;
    }
    return build(engine, templates, *parsed.value, file, errors);
}

// Builds the file for real in an engine of its own, so a check finds the same faults as a run.
// Tracing is switched off for the duration and then put back to what it was.
std::vector<std::string> SceneFile::check(const std::string& file, const std::string& templatesDir) {
    std::vector<std::string> errors;
    bool tracing = Log::tracing();
    Log::setTracing(false);
    {
        // The block ends the scratch engine and its templates before tracing is restored. The
        // library refers to the engine, so it is declared after it and destroyed first.
        Engine scratch;
        TemplateLibrary templates(scratch, templatesDir);
        // The callback captures by reference, so templates, file and errors must live until
        // applyPendingSceneChange() below has run. The result of buildFile can be ignored because
        // errors already holds everything it has to tell.
        scratch.requestSceneChange(file, -1, file, [&](Engine& e, Scene&) {
            buildFile(e, templates, file, errors);
            return false;  // never woken: a check runs no component code
        });
        scratch.applyPendingSceneChange();
    }
    Log::setTracing(tracing);
    return errors;
}

}  // namespace tg
