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

}  // namespace
