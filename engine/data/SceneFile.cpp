// Building objects from scene and template files.
#include "engine/data/SceneFile.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/Schema.h"

namespace tg {
namespace {

const std::set<std::string> ObjectKeys = {"name", "tag", "layer", "active", "transform", "components", "children"};
const std::set<std::string> TemplateKeys = {"template", "name", "tag", "layer", "active", "transform"};

class Builder {
public:
    Builder(Engine& engine, TemplateLibrary* templates, const std::string& file, bool prototype)
        : engine_(engine), templates_(templates), prototype_(prototype) {
        ctx_.file = file;
        if (templates_)
            ctx_.templateLookup = [this](const std::string& name, std::string& why) {
                return templates_->get(name, why);
            };
    }

    GameObject* object(const Value& v, GameObject* parent, const std::string& parentPath, std::size_t index) {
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
                for (const Value& k : kids->asArray()) object(k, &o, path, i++);
            }
        }
        return &o;
    }

    void finish(const std::vector<GameObject*>& top) {
        for (PendingRef& p : ctx_.refs) {
            GameObject* target = lookup(top, p.path);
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

    void header(GameObject& o, const Value& v, const std::string& path) {
        ctx_.objectPath = path;
        ctx_.component.clear();
        readKey(v, "tag", o.tag);
        readKey(v, "layer", o.layer);
        bool on = o.activeSelf();
        if (readKey(v, "active", on)) o.setActive(on);
        if (const Value* tr = v.find("transform")) transform(o, *tr);
    }

    template <class V>
    bool readKey(const Value& v, const char* key, V& out) {
        const Value* e = v.find(key);
        if (!e) return false;
        ctx_.push(key);
        bool ok = readValue(out, *e, ctx_);
        ctx_.pop();
        return ok;
    }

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
        Component& c = o.addComponent(*type);
        ctx_.component = type->name;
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

    GameObject* placeTemplate(const Value& v, const Value& t, GameObject* parent, const std::string& parentPath,
                              const std::string& fallback) {
        if (!t.isString()) {
            fail(fallback, "\"template\" takes a template's name");
            return nullptr;
        }
        if (prototype_) {
            fail(fallback, "a template cannot place another template (" + t.asString() + ")");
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
        GameObject& copy = engine_.spawn(*proto, parent);
        if (const Value* n = v.find("name"); n && n->isString()) copy.name = n->asString();
        std::string path = parentPath.empty() ? copy.name : parentPath + "/" + copy.name;
        header(copy, v, path);
        return &copy;
    }

    static GameObject* lookup(const std::vector<GameObject*>& top, const std::string& path) {
        std::string_view p = path;
        std::size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        for (GameObject* r : top)
            if (r && r->name == first) {
                if (GameObject* f = r->findChild(rest)) return f;
            }
        return nullptr;
    }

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
    TemplateLibrary* templates_;
    bool prototype_;
    ReadContext ctx_;
};

}  // namespace

TemplateLibrary::TemplateLibrary(Engine& engine, std::string directory)
    : engine_(engine), directory_(std::move(directory)) {}

GameObject* TemplateLibrary::get(const std::string& name, std::string& why) {
    if (auto it = loaded_.find(name); it != loaded_.end()) {
        if (auto* o = dynamic_cast<GameObject*>(Object::resolve(it->second))) return o;
        why = "template " + name + " could not be read";
        return nullptr;
    }
    bool plainName = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                     name != "." && name != "..";
    if (!plainName) {
        why = "\"" + name + "\" is not a template name";
        return nullptr;
    }
    if (loading_.count(name)) {
        why = "template " + name + " refers to itself";
        return nullptr;
    }
    std::string file = directory_ + "/" + name + ".json";
    if (!std::filesystem::exists(file)) {
        why = "no template named " + name + " (looked for " + file + ")";
        return nullptr;
    }
    ParseResult parsed = readJsonFile(file);
    if (!parsed.value) {
        why = "template " + name + ": " + file + ": " + parsed.error;
        faults_.push_back(why);
        loaded_[name] = {};
        return nullptr;
    }
    loading_.insert(name);
    Builder b(engine_, this, file, true);
    GameObject* root = b.object(*parsed.value, nullptr, "", 0);
    if (root) b.finish({root});
    loading_.erase(name);
    if (!b.errors().empty() || !root) {
        why = "template " + name + " has faults";
        for (auto& e : b.errors()) {
            why += "; " + e;
            faults_.push_back(e);
        }
        loaded_[name] = {};
        return nullptr;
    }
    loaded_[name] = root->handle();
    return root;
}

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
    std::size_t i = 0;
    for (const Value& o : objects->asArray()) top.push_back(b.object(o, nullptr, "", i++));
    b.finish(top);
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

std::vector<std::string> SceneFile::check(const std::string& file, const std::string& templatesDir) {
    std::vector<std::string> errors;
    bool tracing = Log::tracing();
    Log::setTracing(false);
    {
        Engine scratch;
        TemplateLibrary templates(scratch, templatesDir);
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
