// The remembered cast that finding components and reading references use must answer exactly what
// dynamic_cast answers, for every dynamic type, however many types share its table, and wherever
// the asked-for type sits inside the object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/TypeCast.h"
#include "support/EngineFixture.h"

using namespace tg;

namespace {

struct Base {
    virtual ~Base() = default;
    int base = 1;
};
struct Mixin {
    virtual ~Mixin() = default;
    double mixin = 2.0;
};
struct Plain : Base {};
struct Deeper : Plain {};
// The Mixin part sits after the Base part, so reaching it moves the pointer.
struct Mixed : Base, Mixin {
    int mixed = 3;
};
struct VirtualLeft : virtual Base {};
struct VirtualRight : virtual Base {};
struct Diamond : VirtualLeft, VirtualRight, Mixin {};
// Many unrelated dynamic types, more than one table holds, to force slots to be shared and reused.
template <int N>
struct Kind : Base {
    char pad[N + 1] = {};
};

template <class T>
void expectSameAsDynamicCast(Base* p, const char* what) {
    SCOPED_TRACE(what);
    // Twice: the first answer is cast, the second read back from the table.
    for (int round = 0; round < 2; ++round) EXPECT_EQ(objectCast<T>(p), dynamic_cast<T*>(p)) << "round " << round;
}

TEST(TypeCastTest, AnswersAsDynamicCastForEachKindOfType) {
    Plain plain;
    Deeper deeper;
    Mixed mixed;
    Diamond diamond;
    struct Case {
        const char* what;
        Base* object;
    };
    const Case cases[] = {
        {"plain", &plain},
        {"deeper", &deeper},
        {"mixed (the mixin at an offset)", &mixed},
        {"diamond (virtual base)", static_cast<VirtualLeft*>(&diamond)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameAsDynamicCast<Plain>(c.object, "to Plain");
        expectSameAsDynamicCast<Deeper>(c.object, "to Deeper");
        expectSameAsDynamicCast<Mixin>(c.object, "to Mixin");
        expectSameAsDynamicCast<Mixed>(c.object, "to Mixed");
        expectSameAsDynamicCast<VirtualRight>(c.object, "to VirtualRight");
        expectSameAsDynamicCast<Diamond>(c.object, "to Diamond");
    }
    EXPECT_EQ(objectCast<Mixin>(static_cast<Base*>(nullptr)), nullptr);
    // The offset found for one object is right for another of the same type.
    Mixed other;
    EXPECT_EQ(objectCast<Mixin>(static_cast<Base*>(&mixed)), static_cast<Mixin*>(&mixed));
    EXPECT_EQ(objectCast<Mixin>(static_cast<Base*>(&other)), static_cast<Mixin*>(&other));
}

template <int... N>
std::vector<std::unique_ptr<Base>> manyKinds(std::integer_sequence<int, N...>) {
    std::vector<std::unique_ptr<Base>> out;
    (out.push_back(std::make_unique<Kind<N>>()), ...);
    return out;
}

TEST(TypeCastTest, ManyTypesSharingTheTableStillAnswerRightly) {
    auto kinds = manyKinds(std::make_integer_sequence<int, 300>{});
    kinds.push_back(std::make_unique<Plain>());
    kinds.push_back(std::make_unique<Deeper>());
    kinds.push_back(std::make_unique<Mixed>());
    // Interleaved, forwards and back, so that every slot is taken over and then asked again.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            Base* p = kinds[pass == 1 ? kinds.size() - 1 - i : i].get();
            ASSERT_EQ(objectCast<Plain>(p), dynamic_cast<Plain*>(p)) << "pass " << pass << " item " << i;
            ASSERT_EQ(objectCast<Kind<7>>(p), dynamic_cast<Kind<7>*>(p)) << "pass " << pass << " item " << i;
            ASSERT_EQ(objectCast<Mixin>(p), dynamic_cast<Mixin*>(p)) << "pass " << pass << " item " << i;
        }
}

class CastSteering : public Component {
    TG_COMPONENT(CastSteering)
};
class CastLegs : public Component {
    TG_COMPONENT(CastLegs)
};
class CastFastLegs : public CastLegs {
    TG_COMPONENT(CastFastLegs)
};
void CastSteering::describe(Schema<CastSteering>&) {}
void CastLegs::describe(Schema<CastLegs>&) {}
void CastFastLegs::describe(Schema<CastFastLegs>&) {}

struct TypeCastOnObjects : tgtest::EngineFixture {};

// Components and references go through the remembered cast: the first component of the type (or
// derived from it) is found, a destroyed one is passed over, and a reference to the wrong type
// reads empty.
TEST_F(TypeCastOnObjects, ComponentsAndReferencesFindTheRightOne) {
    GameObject& o = engine.createObject("o");
    auto& steering = o.addComponent<CastSteering>();
    auto& fast = o.addComponent<CastFastLegs>();
    auto& legs = o.addComponent<CastLegs>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(o.getComponent<CastSteering>(), &steering);
        EXPECT_EQ(o.getComponent<CastLegs>(), &fast);
        EXPECT_EQ(o.getComponent<CastFastLegs>(), &fast);
        EXPECT_EQ(o.getComponents<CastLegs>().size(), 2u);
        Ref<Component> asComponent = &legs;
        Ref<CastLegs> asLegs = &legs;
        EXPECT_EQ(asLegs.get(), &legs);
        Ref<CastFastLegs> wrong;
        wrong.setHandle(asComponent.handle());
        EXPECT_EQ(wrong.get(), nullptr);
    }
    engine.destroy(fast);
    engine.frame(1.0 / 60);
    EXPECT_EQ(o.getComponent<CastLegs>(), &legs);
    EXPECT_EQ(o.getComponent<CastFastLegs>(), nullptr);
}

// More kinds than an object remembers answers for, so that some share a place.
#define TG_CAST_KIND(Name)                      \
    class Name : public Component {             \
        TG_COMPONENT(Name)                      \
    };                                          \
    void Name::describe(Schema<Name>&) {}
TG_CAST_KIND(CastArm)
TG_CAST_KIND(CastEye)
TG_CAST_KIND(CastEar)
TG_CAST_KIND(CastHat)
TG_CAST_KIND(CastCoat)
TG_CAST_KIND(CastBoot)
TG_CAST_KIND(CastBelt)
TG_CAST_KIND(CastBag)
#undef TG_CAST_KIND

// What getComponent must answer: the first live component of the type or derived from it.
template <class T>
T* firstLive(const GameObject& o) {
    for (auto& c : o.components())
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void expectFirstLiveOf(const GameObject& o) {
    // Twice: asked afresh, then as remembered.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(o.getComponent<T>(), firstLive<T>(o)) << T::TypeName << ", round " << round;
}

template <class... T>
void expectFirstLive(const GameObject& o, const char* when) {
    SCOPED_TRACE(when);
    (expectFirstLiveOf<T>(o), ...);
}

#define TG_ALL_CAST_KINDS \
    CastSteering, CastLegs, CastFastLegs, CastArm, CastEye, CastEar, CastHat, CastCoat, CastBoot, CastBelt, CastBag

// An object's components are found as they stand after every change to them, asked at once and
// on the next frame, though the same type was asked of it just before: each type on its own
// (its answer kept), and all of them in turn (answers sharing places).
template <class T>
void afterEachChange(bool allInTurn) {
    struct Case {
        const char* what;
        std::function<void(Engine&, GameObject&)> change;
    };
    const Case cases[] = {
        {"nothing", [](Engine&, GameObject&) {}},
        {"a derived one added", [](Engine&, GameObject& o) { o.addComponent<CastFastLegs>(); }},
        {"a kind it had none of added", [](Engine&, GameObject& o) { o.addComponent<CastBag>(); }},
        {"the first legs destroyed", [](Engine& e, GameObject& o) { e.destroy(*o.getComponent<CastLegs>()); }},
        {"the first legs switched off", [](Engine&, GameObject& o) { o.getComponent<CastLegs>()->setEnabled(false); }},
        {"the object switched off", [](Engine&, GameObject& o) { o.setActive(false); }},
        {"destroyed and added in one go",
         [](Engine& e, GameObject& o) {
             e.destroy(*o.getComponent<CastSteering>());
             o.addComponent<CastSteering>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << T::TypeName << ", " << c.what << (allInTurn ? ", all in turn" : ""));
        Engine e;
        GameObject& o = e.createObject("o");
        o.addComponent<CastArm>();
        o.addComponent<CastLegs>();
        o.addComponent<CastSteering>();
        o.addComponent<CastEye>();
        e.frame(1.0 / 60);
        auto ask = [&](const char* when) {
            if (allInTurn)
                expectFirstLive<TG_ALL_CAST_KINDS>(o, when);
            else
                expectFirstLive<T>(o, when);
        };
        ask("before");
        c.change(e, o);
        ask("at once");
        e.frame(1.0 / 60);
        ask("on the next frame");
    }
}

template <class... T>
void afterEachChangeForEach(bool allInTurn) {
    (afterEachChange<T>(allInTurn), ...);
}

TEST_F(TypeCastOnObjects, AComponentFoundBeforeIsFoundAsTheObjectNowStands) {
    afterEachChangeForEach<TG_ALL_CAST_KINDS>(false);
    afterEachChange<CastLegs>(true);
    // A copy finds its own components, and the original still its own.
    Engine e;
    GameObject& o = e.createObject("o");
    o.addComponent<CastLegs>();
    o.addComponent<CastHat>();
    CastLegs* mine = o.getComponent<CastLegs>();
    GameObject& copy = e.spawn(o);
    EXPECT_NE(copy.getComponent<CastLegs>(), nullptr);
    EXPECT_NE(copy.getComponent<CastLegs>(), mine);
    EXPECT_EQ(o.getComponent<CastLegs>(), mine);
    expectFirstLive<TG_ALL_CAST_KINDS>(copy, "the copy");
}

// Asks, as it goes, for the arm on its object that went before it.
class CastWatcher : public Component {
    TG_COMPONENT(CastWatcher)
public:
    void onDestroy() override {
        if (onDestroyProbe) onDestroyProbe(gameObject().getComponent<CastArm>() != nullptr);
    }
    std::function<void(bool)> onDestroyProbe;
};
void CastWatcher::describe(Schema<CastWatcher>&) {}

// Destroyed one after another (with their object, or together at the end of a frame), a
// component going later no longer finds one that went before it, though it was found before.
TEST_F(TypeCastOnObjects, AComponentGoingDoesNotFindOneThatWentBeforeIt) {
    for (bool withObject : {true, false}) {
        SCOPED_TRACE(withObject ? "with the object" : "both at the end of the frame");
        Engine e;
        GameObject& o = e.createObject("o");
        CastArm& arm = o.addComponent<CastArm>();
        CastWatcher& w = o.addComponent<CastWatcher>();
        bool asked = false, seen = true;
        e.frame(1.0 / 60);
        ASSERT_EQ(o.getComponent<CastArm>(), &arm);
        w.onDestroyProbe = [&](bool s) {
            asked = true;
            seen = s;
        };
        if (withObject) {
            e.destroy(o);
        } else {
            e.destroy(arm);
            e.destroy(w);
        }
        e.frame(1.0 / 60);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(seen);
    }
}

}  // namespace
