// The engine's live lists: finding by type and tag answers from lists kept as objects are
// switched on and off, components enabled and disabled, tags changed, objects moved and
// destroyed; they must always say what a walk of the scene would.
#include <gtest/gtest.h>

#include <random>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Quiet;
using tgtest::Recorder;

namespace {

// Works out the expected answers by brute force from the scene itself, so a list that missed a
// change shows up as a difference.
struct LiveListTest : tgtest::EngineFixture {
    // What a walk of the scene finds: enabled components of active objects, in scene order.
    template <class T>
    std::vector<T*> walked() {
        std::vector<T*> out;
        engine.forEachObject(
            [&](GameObject& o) {
                for (auto& c : o.components())
                    if (c->alive() && c->enabled())
                        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            },
            false);
        return out;
    }
    // Reads each object's tag at the moment of the walk, so a retag counts at once.
    std::vector<GameObject*> walkedTag(const std::string& tag) {
        std::vector<GameObject*> out;
        engine.forEachObject([&](GameObject& o) {
            if (o.tag == tag) out.push_back(&o);
        }, false);
        return out;
    }
    // Whole vectors are compared, so a wrong order or an entry listed twice fails as surely as a
    // missing one. The single-result searches must give the first of the walk, or null when it
    // finds nothing.
    void expectListsMatchAWalk(const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(engine.findObjectsOfType<Recorder>(), walked<Recorder>());
        EXPECT_EQ(engine.findObjectsOfType<Quiet>(), walked<Quiet>());
        // The walk matches by dynamic_cast, so asking for the base type must return components of
        // every derived type, merged in scene order.
        EXPECT_EQ(engine.findObjectsOfType<Component>(), walked<Component>());
        EXPECT_EQ(engine.findObjectOfType<Quiet>(), walked<Quiet>().empty() ? nullptr : walked<Quiet>().front());
        for (const char* tag : {"Enemy", "Civilian", "Untagged"}) {
            EXPECT_EQ(engine.findAllWithTag(tag), walkedTag(tag)) << tag;
            auto w = walkedTag(tag);
            EXPECT_EQ(engine.findWithTag(tag), w.empty() ? nullptr : w.front()) << tag;
        }
    }
};

TEST_F(LiveListTest, EnableDisableActivateAndDestroyKeepTheListsRight) {
    GameObject& squad = engine.createObject("Squad");
    GameObject& a = engine.createObject("a", &squad);
    GameObject& b = engine.createObject("b", &squad);
    a.tag = "Enemy";
    b.tag = "Enemy";
    Quiet& qa = a.addComponent<Quiet>();
    Quiet& qb = b.addComponent<Quiet>();
    EXPECT_EQ(engine.findObjectsOfType<Quiet>(), (std::vector<Quiet*>{&qa, &qb}));
    EXPECT_EQ(engine.findWithTag("Enemy"), &a);

    qa.setEnabled(false);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), &qb) << "a disabled component is not found";
    qa.setEnabled(true);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), &qa) << "found again, in scene order";

    squad.setActive(false);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), nullptr) << "switched off with its parent";
    EXPECT_EQ(engine.findWithTag("Enemy"), nullptr);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(true), &qa) << "unless inactive ones are asked for";
    squad.setActive(true);

    a.tag = "Civilian";
    EXPECT_EQ(engine.findWithTag("Enemy"), &b);
    EXPECT_EQ(engine.findWithTag("Civilian"), &a);

    // Moved before its sibling in the scene: found first.
    b.setParent(nullptr);
    // With b detached first, a lands behind it: the roots now run Squad, b, a.
    a.setParent(nullptr);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), &qb);

    engine.destroy(qb);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), &qb) << "a component destroyed later this frame is still there";
    // The frame carries out the pending destroy. Only the component qb goes; its object b lives on
    // and is found by tag at the end.
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), &qa);
    // Takes effect at once: both searches below come up empty before another frame has run.
    engine.destroyNow(a);
    EXPECT_EQ(engine.findObjectOfType<Quiet>(), nullptr);
    EXPECT_EQ(engine.findWithTag("Civilian"), nullptr);
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.findWithTag("Enemy"), &b);
}

TEST_F(LiveListTest, AComponentFindsItselfFromItsOwnOnEnableAndNotFromItsOnDisable) {
    Recorder& r = recorded("self");
    // Both pointers start at the value the test must not end with, so a hook that never runs fails
    // it too.
    Recorder* seenOnEnable = nullptr;
    Recorder* seenOnDisable = &r;
    r.on["enable"] = [&] { seenOnEnable = engine.findObjectOfType<Recorder>(); };
    r.on["disable"] = [&] { seenOnDisable = engine.findObjectOfType<Recorder>(); };
    // The component is already enabled, so it has to be switched off before switching it on is a
    // change that runs the enable hook.
    r.setEnabled(false);
    r.setEnabled(true);
    EXPECT_EQ(seenOnEnable, &r);
    r.setEnabled(false);
    EXPECT_EQ(seenOnDisable, nullptr);
}

// Random changes of every kind, each followed by a comparison with a walk of the scene.
TEST_F(LiveListTest, AnyMixOfChangesLeavesTheListsAsAWalkFindsThem) {
    // A fixed seed gives the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    // Handles rather than pointers, because destroyed objects are not taken out of this list;
    // pick() resolves a handle before using it.
    std::vector<Handle> objects;
    auto pick = [&]() -> GameObject* {
        // Gives up after eight draws that hit dead objects, so callers must expect null here as
        // well as from an empty list.
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries) {
            Handle h = objects[rng() % objects.size()];
            if (auto* o = dynamic_cast<GameObject*>(Object::resolve(h))) return o;
        }
        return nullptr;
    };
    const char* tags[] = {"Enemy", "Civilian", "Untagged"};
    for (int step = 0; step < 600; ++step) {
        GameObject* o = pick();
        std::string what;
        switch (rng() % 10) {
            case 0:
            // Two of the ten outcomes create, so that the scene is refilled against the two that
            // destroy. When `o` is null the new object is a root.
            case 1: {
                GameObject& n = engine.createObject("n" + std::to_string(step), rng() % 2 ? o : nullptr);
                if (rng() % 2) n.addComponent<Quiet>();
                if (rng() % 2) n.addComponent<Recorder>();
                n.tag = tags[rng() % 3];
                objects.push_back(n.handle());
                what = "create";
                break;
            }
            case 2:
                if (o) o->setActive(!o->activeSelf());
                what = "toggle active";
                break;
            case 3:
                // The emptiness test comes first because the draw below takes a remainder by the
                // size.
                if (o && !o->components().empty()) {
                    Component& c = *o->components()[rng() % o->components().size()];
                    if (c.alive()) c.setEnabled(!c.enabled());
                }
                what = "toggle enabled";
                break;
            case 4:
                if (o) o->tag = tags[rng() % 3];
                what = "retag";
                break;
            case 5:
                // The second pick may be `o` itself or an object below it, so impossible moves are
                // asked for too. Two times in three the new parent is `p`, otherwise `o` becomes a
                // root.
                if (GameObject* p = pick(); o && p) o->setParent(rng() % 3 ? p : nullptr);
                what = "reparent";
                break;
            case 6:
                if (o) engine.destroyNow(*o);
                what = "destroy now";
                break;
            case 7:
                // The object stays in the scene until a later "frame" step, so the steps between
                // run with a destroy pending.
                if (o) engine.destroy(*o);
                what = "destroy at the end of the frame";
                break;
            case 8:
                // The result is not added to `objects`, so later steps do not pick it directly,
                // but the walk still covers it.
                if (o) engine.spawn(*o);
                what = "spawn";
                break;
            default:
                engine.frame(1.0 / 60);
                what = "frame";
                break;
        }
        expectListsMatchAWalk("step " + std::to_string(step) + ": " + what);
        // Stops at the first mismatch, since later steps would mostly report the same one again.
        if (HasFailure()) break;
    }
}

}  // namespace
