// Describing a component once: its fields, operations, routines and messages, next to the class.
//
//   class Door : public Component {
//       TG_COMPONENT(Door)
//   public:
//       float OpenAngle = 90;
//       Ref<GameObject> Handle;
//       void Open();
//   };
//   void Door::describe(Schema<Door>& s) {
//       s.field("OpenAngle", &Door::OpenAngle);
//       s.field("Handle", &Door::Handle);
//       s.operation("Open", &Door::Open);
//   }
//
// From that the engine reads the component from scene files, copies it when an object is
// spawned, calls its operations by name and delivers messages to it. Plain records (structs with a
// static describe(RecordSchema<R>&)) and enums with TG_ENUM_NAMES may be used as field types.
#pragma once

#include <any>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"

namespace tg {

class GameObject;

// ---- reading context ---------------------------------------------------------------------

// A reference read from a file, bound once every object of the file exists.
struct PendingRef {
    RefBase* target = nullptr;
    std::string path;       // object path from the file's top level
    std::string component;  // component type name, or empty
    std::string owner;      // path of the object whose field it is, for messages
    std::string where;      // field path, for messages
    // Points `target` at the right thing on the object found; false with a reason otherwise.
    std::function<bool(RefBase&, GameObject&, std::string&)> bind;
};

class ReadContext {
public:
    std::string file;
    std::string objectPath;
    std::string component;
    std::vector<std::string> errors;
    std::vector<PendingRef> refs;
    // Finds a template's prototype object by name; nullptr with a reason when there is none.
    std::function<GameObject*(const std::string&, std::string&)> templateLookup;

    void fail(const std::string& message);
    std::string where() const;  // "Component.Field[2].Inner"
    void push(std::string part) { fieldPath_.push_back(std::move(part)); }
    void pop() { fieldPath_.pop_back(); }

private:
    std::vector<std::string> fieldPath_;
};

// Rewrites references, e.g. to point a spawned copy's inner references at the copies.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void visit(RefBase& ref) = 0;
};

// ---- field traits: how each field type is read and walked -----------------------------------

template <class V, class = void>
struct FieldTraits;  // no specialisation: the type cannot be a described field

template <class E>
struct EnumNames;  // specialised by TG_ENUM_NAMES

#define TG_ENUM_NAMES(Enum, ...)                                       \
    template <>                                                        \
    struct tg::EnumNames<Enum> {                                       \
        static constexpr const char* names[] = {__VA_ARGS__};          \
        static constexpr std::size_t count = std::size(names);         \
    }

template <class R>
class RecordSchema;

template <class R>
concept DescribedRecord = requires(RecordSchema<R>& s) { R::describe(s); } && !std::is_base_of_v<Component, R>;

struct FieldOps {
    std::string name;
    std::function<bool(void*, const Value&, ReadContext&)> read;
    std::function<void(void*, const void*)> copy;
    std::function<void(void*, RefVisitor&)> visitRefs;
    // The sane span of every number in the field (each of a vector's parts, each element's):
    // a file that goes outside it is refused with the field named.
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();

    FieldOps& within(double lo, double hi) {
        min = lo;
        max = hi;
        return *this;
    }
};

template <class V>
bool readValue(V& out, const Value& v, ReadContext& ctx) {
    return FieldTraits<V>::read(out, v, ctx);
}

template <class V>
void visitValueRefs(V& v, RefVisitor& vis) {
    if constexpr (requires { FieldTraits<V>::visitRefs(v, vis); }) FieldTraits<V>::visitRefs(v, vis);
}

template <>
struct FieldTraits<bool> {
    static bool read(bool& out, const Value& v, ReadContext& ctx) {
        if (!v.isBool()) return ctx.fail(std::string("expected true or false, found ") + v.kindName()), false;
        out = v.asBool();
        return true;
    }
};

template <class N>
struct FieldTraits<N, std::enable_if_t<std::is_integral_v<N> && !std::is_same_v<N, bool>>> {
    static bool read(N& out, const Value& v, ReadContext& ctx) {
        if (!v.isNumber()) return ctx.fail(std::string("expected a whole number, found ") + v.kindName()), false;
        double d = v.asNumber();
        if (d != std::floor(d)) return ctx.fail("expected a whole number, found " + v.toJson()), false;
        if (d < static_cast<double>(std::numeric_limits<N>::min()) ||
            d > static_cast<double>(std::numeric_limits<N>::max()))
            return ctx.fail("the number " + v.toJson() + " is out of range"), false;
        out = static_cast<N>(d);
        return true;
    }
};

template <class N>
struct FieldTraits<N, std::enable_if_t<std::is_floating_point_v<N>>> {
    static bool read(N& out, const Value& v, ReadContext& ctx) {
        if (!v.isNumber()) return ctx.fail(std::string("expected a number, found ") + v.kindName()), false;
        if (std::fabs(v.asNumber()) > static_cast<double>(std::numeric_limits<N>::max()))
            return ctx.fail("the number " + v.toJson() + " is out of range"), false;
        out = static_cast<N>(v.asNumber());
        return true;
    }
};

template <>
struct FieldTraits<std::string> {
    static bool read(std::string& out, const Value& v, ReadContext& ctx) {
        if (!v.isString()) return ctx.fail(std::string("expected a string, found ") + v.kindName()), false;
        out = v.asString();
        return true;
    }
};

bool readFloats(float* out, std::size_t n, const Value& v, ReadContext& ctx, const char* what);

template <>
struct FieldTraits<Vec2> {
    static bool read(Vec2& out, const Value& v, ReadContext& ctx) { return readFloats(&out.x, 2, v, ctx, "[x, y]"); }
};
template <>
struct FieldTraits<Vec3> {
    static bool read(Vec3& out, const Value& v, ReadContext& ctx) {
        return readFloats(&out.x, 3, v, ctx, "[x, y, z]");
    }
};
template <>
struct FieldTraits<Vec4> {
    static bool read(Vec4& out, const Value& v, ReadContext& ctx) {
        return readFloats(&out.x, 4, v, ctx, "[x, y, z, w]");
    }
};
// A rotation: [x, y, z] Euler degrees, or a quaternion [x, y, z, w].
template <>
struct FieldTraits<Quat> {
    static bool read(Quat& out, const Value& v, ReadContext& ctx);
};
// A colour: [r, g, b] or [r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static bool read(Color& out, const Value& v, ReadContext& ctx);
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(E& out, const Value& v, ReadContext& ctx) {
        using Names = EnumNames<E>;
        if (v.isString()) {
            for (std::size_t i = 0; i < Names::count; ++i)
                if (v.asString() == Names::names[i]) {
                    out = static_cast<E>(i);
                    return true;
                }
            std::string all;
            for (std::size_t i = 0; i < Names::count; ++i) all += (i ? ", " : "") + std::string(Names::names[i]);
            return ctx.fail("\"" + v.asString() + "\" is not one of " + all), false;
        }
        if (v.isNumber() && v.asNumber() == std::floor(v.asNumber())) {
            double d = v.asNumber();
            if (d < 0 || d >= static_cast<double>(Names::count))
                return ctx.fail("the value " + v.toJson() + " is outside the enumeration"), false;
            out = static_cast<E>(static_cast<int>(d));
            return true;
        }
        return ctx.fail(std::string("expected a name or a number, found ") + v.kindName()), false;
    }
};

// Elements are read in place: a reference inside one is bound later through its address, so the
// container must not move its elements once reading has begun (vectors are reserved up front).
template <class X, class Container>
bool readSequence(Container& out, const Value& v, ReadContext& ctx) {
    if (!v.isArray()) return ctx.fail(std::string("expected an array, found ") + v.kindName()), false;
    out.clear();
    if constexpr (requires { out.reserve(std::size_t{}); }) out.reserve(v.asArray().size());
    bool ok = true;
    std::size_t i = 0;
    for (const Value& e : v.asArray()) {
        ctx.push("[" + std::to_string(i++) + "]");
        out.emplace_back();
        ok = readValue(out.back(), e, ctx) && ok;
        ctx.pop();
    }
    return ok;
}

template <class X>
struct FieldTraits<std::vector<X>> {
    static bool read(std::vector<X>& out, const Value& v, ReadContext& ctx) { return readSequence<X>(out, v, ctx); }
    static void visitRefs(std::vector<X>& v, RefVisitor& vis) {
        for (auto& x : v) visitValueRefs(x, vis);
    }
};

template <class X>
struct FieldTraits<std::list<X>> {
    static bool read(std::list<X>& out, const Value& v, ReadContext& ctx) { return readSequence<X>(out, v, ctx); }
    static void visitRefs(std::list<X>& v, RefVisitor& vis) {
        for (auto& x : v) visitValueRefs(x, vis);
    }
};

template <class X, std::size_t N>
struct FieldTraits<std::array<X, N>> {
    static bool read(std::array<X, N>& out, const Value& v, ReadContext& ctx) {
        if (!v.isArray()) return ctx.fail(std::string("expected an array, found ") + v.kindName()), false;
        if (v.asArray().size() != N)
            return ctx.fail("expected " + std::to_string(N) + " entries, found " + std::to_string(v.asArray().size())),
                   false;
        bool ok = true;
        for (std::size_t i = 0; i < N; ++i) {
            ctx.push("[" + std::to_string(i) + "]");
            ok = readValue(out[i], v.asArray()[i], ctx) && ok;
            ctx.pop();
        }
        return ok;
    }
    static void visitRefs(std::array<X, N>& v, RefVisitor& vis) {
        for (auto& x : v) visitValueRefs(x, vis);
    }
};

// References: {"ref": "path/from/top"} (optionally with "component": "Text"), {"template": "Name"},
// or null for none.
bool readRefValue(RefBase& out, const Value& v, ReadContext& ctx,
                  std::function<bool(RefBase&, GameObject&, std::string&)> bind);
bool bindGameObjectRef(RefBase& out, GameObject& target, std::string& why);
bool bindComponentRef(RefBase& out, GameObject& target, std::string_view component,
                      const std::function<bool(Component&)>& fits, std::string& why);

template <class T>
struct FieldTraits<Ref<T>> {
    static bool read(Ref<T>& out, const Value& v, ReadContext& ctx) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return readRefValue(out, v, ctx, bindGameObjectRef);
        } else {
            std::string component;
            if (const Value* c = v.find("component"); c && c->isString()) component = c->asString();
            return readRefValue(out, v, ctx, [component](RefBase& r, GameObject& o, std::string& why) {
                return bindComponentRef(
                    r, o, component, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }, why);
            });
        }
    }
    static void visitRefs(Ref<T>& r, RefVisitor& vis) { vis.visit(r); }
};

template <class R>
class RecordSchema {
public:
    // The field's description; `.within(lo, hi)` on it bounds its numbers.
    template <class V>
    FieldOps& field(std::string name, V R::*member) {
        FieldOps ops;
        ops.name = name;
        ops.read = [member](void* self, const Value& v, ReadContext& ctx) {
            return readValue(static_cast<R*>(self)->*member, v, ctx);
        };
        ops.copy = [member](void* dst, const void* src) {
            static_cast<R*>(dst)->*member = static_cast<const R*>(src)->*member;
        };
        ops.visitRefs = [member](void* self, RefVisitor& vis) { visitValueRefs(static_cast<R*>(self)->*member, vis); };
        fields_.push_back(std::move(ops));
        return fields_.back();
    }
    std::vector<FieldOps>& fields() { return fields_; }

protected:
    std::vector<FieldOps> fields_;
};

// Reads an object's members into described fields; unknown members are faults.
bool readFields(void* self, const std::vector<FieldOps>& fields, const Value& v, ReadContext& ctx,
                std::string_view typeName);

template <class R>
const std::vector<FieldOps>& recordFields() {
    static const std::vector<FieldOps> fields = [] {
        RecordSchema<R> s;
        R::describe(s);
        return std::move(s.fields());
    }();
    return fields;
}

template <DescribedRecord R>
struct FieldTraits<R> {
    static bool read(R& out, const Value& v, ReadContext& ctx) {
        return readFields(&out, recordFields<R>(), v, ctx, "record");
    }
    static void visitRefs(R& r, RefVisitor& vis) {
        for (auto& f : recordFields<R>()) f.visitRefs(&r, vis);
    }
};

// ---- component types ------------------------------------------------------------------------

enum class OpArgKind { None, Int, Float, String, Object };
const char* opArgKindName(OpArgKind k);

struct OperationInfo {
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component&, const OpArg&)> fn;
};

struct MessageInfo {
    // False when the argument's type does not fit the handler.
    std::function<bool(Component&, const std::any&)> fn;
    std::string argType;
};

struct ComponentType {
    std::string name;
    std::type_index id = typeid(void);
    std::size_t index = 0;  // its place in the registry, from 0
    // Whether the type has an onUpdate / onLateUpdate of its own: the frame calls only those.
    bool updates = true;
    bool lateUpdates = true;
    // Whether its late update only shapes the picture (a label turned to the camera, say): a
    // class says so with `static constexpr bool LateUpdateOnlyForThePicture = true`, and where
    // nothing draws the frame does not call it.
    bool lateUpdateOnlyForThePicture = false;
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component&)> self;
    std::vector<FieldOps> fields;
    std::map<std::string, OperationInfo, std::less<>> operations;
    std::map<std::string, std::function<Routine(Component&)>, std::less<>> routines;
    std::map<std::string, MessageInfo, std::less<>> messages;
    // Checks of the scene data a component needs beyond field types (an index its data must
    // have, say); each fault is one message.
    std::function<void(const Component&, std::vector<std::string>&)> validate;
    // Starts reading what the component's data names (a model, say) ahead of its first use;
    // called once a scene's or template's objects are built, before they wake.
    std::function<void(const Component&)> prefetch;

    const OperationInfo* operation(std::string_view n) const {
        auto it = operations.find(n);
        return it == operations.end() ? nullptr : &it->second;
    }
    const MessageInfo* message(std::string_view n) const {
        auto it = messages.find(n);
        return it == messages.end() ? nullptr : &it->second;
    }
    bool readFields(Component& c, const Value& v, ReadContext& ctx) const;
    void copyFields(Component& dst, const Component& src) const;
    void visitRefs(Component& c, RefVisitor& vis) const;
};

template <class T>
class Schema : public RecordSchema<T> {
public:
    explicit Schema(ComponentType& type) : type_(type) {}

    void operation(const std::string& name, void (T::*fn)()) {
        type_.operations[name] = {OpArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }};
    }
    void operation(const std::string& name, void (T::*fn)(int)) {
        type_.operations[name] = {OpArgKind::Int,
                                  [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); }};
    }
    void operation(const std::string& name, void (T::*fn)(float)) {
        type_.operations[name] = {
            OpArgKind::Float, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); }};
    }
    void operation(const std::string& name, void (T::*fn)(std::string)) {
        type_.operations[name] = {OpArgKind::String, [fn](Component& c, const OpArg& a) {
                                      (static_cast<T&>(c).*fn)(std::get<std::string>(a));
                                  }};
    }
    void operation(const std::string& name, void (T::*fn)(const std::string&)) {
        type_.operations[name] = {OpArgKind::String, [fn](Component& c, const OpArg& a) {
                                      (static_cast<T&>(c).*fn)(std::get<std::string>(a));
                                  }};
    }
    void operation(const std::string& name, void (T::*fn)(Ref<GameObject>)) {
        type_.operations[name] = {OpArgKind::Object, [fn](Component& c, const OpArg& a) {
                                      (static_cast<T&>(c).*fn)(std::get<Ref<GameObject>>(a));
                                  }};
    }
    // `fn` adds a message for each fault it finds in the component's scene data.
    void validate(void (T::*fn)(std::vector<std::string>&) const) {
        type_.validate = [fn](const Component& c, std::vector<std::string>& faults) {
            (static_cast<const T&>(c).*fn)(faults);
        };
    }
    // `fn` asks for what the component will load when it wakes, so that it is read meanwhile.
    void prefetch(void (T::*fn)() const) {
        type_.prefetch = [fn](const Component& c) { (static_cast<const T&>(c).*fn)(); };
    }
    void routine(const std::string& name, Routine (T::*fn)()) {
        type_.routines[name] = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
    }
    void message(const std::string& name, void (T::*fn)()) {
        type_.messages[name] = {[fn](Component& c, const std::any&) {
                                    (static_cast<T&>(c).*fn)();
                                    return true;
                                },
                                ""};
    }
    template <class A>
    void message(const std::string& name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        type_.messages[name] = {[fn](Component& c, const std::any& a) {
                                    const Arg* p = std::any_cast<Arg>(&a);
                                    if (!p) return false;
                                    (static_cast<T&>(c).*fn)(*p);
                                    return true;
                                },
                                describeRefType(typeid(Arg))};
    }

private:
    ComponentType& type_;
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();

    template <class T>
    const ComponentType& add() {
        if (auto* t = find(std::type_index(typeid(T)))) return *t;
        auto type = std::make_unique<ComponentType>();
        type->name = T::TypeName;
        type->id = typeid(T);
        type->create = [] { return std::unique_ptr<Component>(new T()); };
        type->self = [](Component& c) -> void* { return static_cast<T*>(&c); };
        // &T::onUpdate names Component's own unless T (or a base between) overrides it.
        type->updates = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
        type->lateUpdates = !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>;
        if constexpr (requires { T::LateUpdateOnlyForThePicture; })
            type->lateUpdateOnlyForThePicture = T::LateUpdateOnlyForThePicture;
        Schema<T> schema(*type);
        T::describe(schema);
        type->fields = std::move(schema.fields());
        return insert(std::move(type));
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index id) const;
    std::vector<std::string> names() const;

private:
    const ComponentType& insert(std::unique_ptr<ComponentType> type);
    std::vector<std::unique_ptr<ComponentType>> types_;
};

template <class T>
const ComponentType& componentTypeOf() {
    static const ComponentType& type = ComponentRegistry::instance().add<T>();
    return type;
}

// Put at the top of a component class: names it and declares its describe().
#define TG_COMPONENT(Type)                     \
public:                                        \
    static constexpr const char* TypeName = #Type; \
    static void describe(::tg::Schema<Type>& s); \
                                               \
private:

}  // namespace tg
