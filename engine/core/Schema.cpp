// Reading described fields from documents, and the registry of component types.
#include "engine/core/Schema.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"

namespace tg {

// Faults are collected rather than thrown, so one read can report several. The parts are joined as
// file, object path, field path and message, with an empty object or field path left out.
void ReadContext::fail(const std::string& message) {
    std::string msg = file;
    if (!objectPath.empty()) msg += ": " + objectPath;
    std::string w = where();
    if (!w.empty()) msg += ": " + w;
    msg += ": " + message;
    errors.push_back(std::move(msg));
}

std::string ReadContext::where() const {
    std::string s = component;
    for (const std::string& part : fieldPath_) {
        if (!s.empty() && part.front() != '[') s += '.';
        s += part;
    }
    return s;
}

// Fills n consecutive floats, so callers may pass the address of a vector's x. A fault partway
// leaves the earlier entries already overwritten.
bool readFloats(float* out, std::size_t n, const Value& v, ReadContext& ctx, const char* what) {
    if (!v.isArray() || v.asArray().size() != n) {
        ctx.fail(std::string("expected ") + what + ", found " + v.toJson());
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Value& e = v.asArray()[i];
        if (!e.isNumber()) {
            ctx.fail(std::string("expected ") + what + " of numbers, found " + v.toJson());
            return false;
        }
        if (std::fabs(e.asNumber()) > static_cast<double>(std::numeric_limits<float>::max())) {
            ctx.fail("the number " + e.toJson() + " is out of range");
            return false;
        }
        out[i] = static_cast<float>(e.asNumber());
    }
    return true;
}

namespace {

// The first number in `v` (itself, or inside its arrays) outside [lo, hi], or null.
const Value* outside(const Value& v, double lo, double hi) {
    if (v.isNumber()) return v.asNumber() < lo || v.asNumber() > hi ? &v : nullptr;
    if (v.isArray())
        for (const Value& e : v.asArray())
            if (const Value* f = outside(e, lo, hi)) return f;
    // Strings, objects and null hold nothing to compare, so limits do not reach into a record; its
    // fields are checked against their own when it is read.
    return nullptr;
}

std::string numberText(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

}  // namespace

bool FieldTraits<Quat>::read(Quat& out, const Value& v, ReadContext& ctx) {
    if (v.isArray() && v.asArray().size() == 3) {
        Vec3 e;
        if (!readFloats(&e.x, 3, v, ctx, "[x, y, z] degrees")) return false;
        out = eulerToQuat(e);
        return true;
    }
    if (v.isArray() && v.asArray().size() == 4) {
        float q[4];
        if (!readFloats(q, 4, v, ctx, "[x, y, z, w]")) return false;
        // The file order is x, y, z, w, but the constructor takes w first.
        out = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
        return true;
    }
    ctx.fail("expected a rotation: [x, y, z] degrees or a quaternion [x, y, z, w], found " + v.toJson());
    return false;
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FieldTraits<Color>::read(Color& out, const Value& v, ReadContext& ctx) {
    if (v.isString()) {
        const std::string& s = v.asString();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each pass turns two digits into one channel: i = 0, 2, 4 reads positions 1-2, 3-4
            // and 5-6. "#FF8000" gives 1, 0.502, 0, and alpha keeps its initial 1.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
        return false;
    }
    if (v.isArray() && (v.asArray().size() == 3 || v.asArray().size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        if (!readFloats(ch, v.asArray().size(), v, ctx, "[r, g, b, a]")) return false;
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    ctx.fail("expected a colour [r, g, b, a] or \"#RRGGBB\", found " + v.toJson());
    return false;
}

bool readRefValue(RefBase& out, const Value& v, ReadContext& ctx,
                  std::function<bool(RefBase&, GameObject&, std::string&)> bind) {
    // Cleared first, so null and a malformed value leave the reference empty. A template binds at
    // once because its prototype can be looked up now, while a path waits in ctx.refs until its
    // target object exists.
    out.reset();
    if (v.isNull()) return true;
    if (const Value* t = v.find("template")) {
        if (!t->isString()) {
            ctx.fail("\"template\" takes a template's name");
            return false;
        }
        if (!ctx.templateLookup) {
            ctx.fail("templates cannot be used here");
            return false;
        }
        std::string why;
        GameObject* proto = ctx.templateLookup(t->asString(), why);
        if (!proto) {
            ctx.fail(why);
            return false;
        }
        if (!bind(out, *proto, why)) {
            ctx.fail("template " + t->asString() + ": " + why);
            return false;
        }
        return true;
    }
    const Value* r = v.find("ref");
    if (!r || !r->isString()) {
        ctx.fail("expected a reference {\"ref\": \"path/to/object\"}, {\"template\": \"Name\"} or null, found " +
                 v.toJson());
        return false;
    }
    PendingRef p;
    // The address of the field is kept, so the component holding it must neither move nor die
    // before the reference is bound.
    p.target = &out;
    p.path = r->asString();
    if (const Value* c = v.find("component"); c && c->isString()) p.component = c->asString();
    p.owner = ctx.objectPath;
    // Taken now, because the field path will have been popped by the time the reference is bound.
    p.where = ctx.where();
    p.bind = std::move(bind);
    ctx.refs.push_back(std::move(p));
    return true;
}

bool bindGameObjectRef(RefBase& out, GameObject& target, std::string&) {
    out.setHandle(target.handle());
    return true;
}

bool bindComponentRef(RefBase& out, GameObject& target, std::string_view component,
                      const std::function<bool(Component&)>& fits, std::string& why) {
    for (auto& c : target.components()) {
        if (!c->alive() || (!component.empty() && c->typeName() != component)) continue;
        if (!fits(*c)) {
            why = "the " + std::string(component) + " of " + target.path() + " is not of the field's type";
            return false;
        }
        out.setHandle(c->handle());
        return true;
    }
    why = "object " + target.path() + " has no " +
          (component.empty() ? std::string("component of the field's type") : std::string(component));
    return false;
}

// Walks the members of the document, not the fields, so a field the file omits keeps its current
// value. A fault does not stop the loop: later members are still read, and earlier ones stay
// stored even when the result is false.
bool readFields(void* self, const std::vector<FieldOps>& fields, const Value& v, ReadContext& ctx,
                std::string_view typeName) {
    if (!v.isObject()) {
        ctx.fail(std::string("expected an object of fields, found ") + v.kindName());
        return false;
    }
    bool ok = true;
    for (auto& [key, value] : v.members()) {
        const std::string& name = key;  // clang 14 cannot capture a structured binding
        auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldOps& f) { return f.name == name; });
        if (it == fields.end()) {
            ctx.push(key);
            ctx.fail("no such field in " + std::string(typeName));
            ctx.pop();
            ok = false;
            continue;
        }
        ctx.push(key);
        // The raw numbers are tested before reading, so one outside the limits never reaches the
        // field. With within(0, 10), [1, 12, 3] is refused for its 12.
        if (const Value* bad = outside(value, it->min, it->max)) {
            ctx.fail("the number " + bad->toJson() + " is outside " + numberText(it->min) + " to " + numberText(it->max));
            ok = false;
        } else {
            // The read comes first in the expression, so it runs even after an earlier fault.
            ok = it->read(self, value, ctx) && ok;
        }
        ctx.pop();
    }
    return ok;
}

// self(c) gives the address as the concrete type, which the field functions cast back to; a plain
// Component pointer could differ under multiple inheritance.
bool ComponentType::readFields(Component& c, const Value& v, ReadContext& ctx) const {
    return tg::readFields(self(c), fields, v, ctx, name);
}

// Both components must be of this type, as the casts are unchecked. References are copied as
// handles, so they still point at the source's targets until a RefVisitor rewrites them.
void ComponentType::copyFields(Component& dst, const Component& src) const {
    void* d = self(dst);
    void* s = self(const_cast<Component&>(src));
    for (auto& f : fields) f.copy(d, s);
}

void ComponentType::visitRefs(Component& c, RefVisitor& vis) const {
    void* s = self(c);
    for (auto& f : fields) f.visitRefs(s, vis);
}

const char* opArgKindName(OpArgKind k) {
    switch (k) {
        case OpArgKind::None: return "no argument";
        case OpArgKind::Int: return "a whole number";
        case OpArgKind::Float: return "a number";
        case OpArgKind::String: return "a string";
        case OpArgKind::Object: return "an object";
    }
    return "?";
}

ComponentRegistry& ComponentRegistry::instance() {
    // Built on first use, so registration during static initialisation works in any order.
    static ComponentRegistry r;
    return r;
}

// The pointer stays valid as more types are added, since the vector's growth moves only the owning
// pointers.
const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// add() asks this first, which keeps a type from being registered twice.
const ComponentType* ComponentRegistry::find(std::type_index id) const {
    for (auto& t : types_)
        if (t->id == id) return t.get();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    // Names are copied out, so sorting leaves types_ in registration order, which each index
    // relies on.
    for (auto& t : types_) out.push_back(t->name);
    std::sort(out.begin(), out.end());
    return out;
}

const ComponentType& ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    // Taken before the push, so it equals the type's position: 0 for the first.
    type->index = types_.size();
    types_.push_back(std::move(type));
    return *types_.back();
}

}  // namespace tg
