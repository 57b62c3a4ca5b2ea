// Finding objects by tag, name and path, and components by type on an object, below it, above it
// and in the whole scene; inactive objects only when asked for.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Quiet;
using tgtest::Recorder;

namespace {

// Town
//   Hud
//     Title        (Quiet "title")
//   Gate           tag Enemy, Recorder
// Barracks         inactive
//   Guard          tag Enemy, Quiet "guard"
// Patrol           tag Enemy, Quiet "patrol", Recorder
struct FindTest : tgtest::EngineFixture {
    // The order of creation matters: the searches below return objects in scene order, Town's
    // subtree first, then Barracks, then Patrol.
    FindTest() {
        town = &engine.createObject("Town");
        hud = &engine.createObject("Hud", town);
        title = &engine.createObject("Title", hud);
        title->addComponent<Quiet>().Label = "title";
        gate = &engine.createObject("Gate", town);
        gate->tag = "Enemy";
        gate->addComponent<Recorder>();
        barracks = &engine.createObject("Barracks");
        guard = &engine.createObject("Guard", barracks);
        guard->tag = "Enemy";
        guard->addComponent<Quiet>().Label = "guard";
        // Only Barracks is switched off. Guard's own flag is left alone, so Guard counts as
        // inactive through its parent.
        barracks->setActive(false);
        patrol = &engine.createObject("Patrol");
        patrol->tag = "Enemy";
        patrol->addComponent<Quiet>().Label = "patrol";
        patrol->addComponent<Recorder>();
    }
    // The engine creates and destroys these objects. The pointers are not updated, so gate must
    // not be used after destroyNow(*gate).
    GameObject *town, *hud, *title, *gate, *barracks, *guard, *patrol;
};

TEST_F(FindTest, ByNameAndPath) {
    struct Case {
        const char* query;
        // Names a field of the fixture, read through this->*; null has to be ruled out before
        // that, as the loop does.
        GameObject* FindTest::*expected;  // nullptr: nothing found
    };
    const Case cases[] = {
        {"Title", &FindTest::title},
        {"Town/Hud/Title", &FindTest::title},
        {"/Town/Hud", &FindTest::hud},
        {"Town", &FindTest::town},
        {"Hud/Title", nullptr},  // a path starts at the top
        {"Town/Title", nullptr},
        {"Guard", nullptr},  // inactive
        {"Barracks/Guard", nullptr},
        {"Nobody", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(engine.find(c.query), c.expected ? this->*c.expected : nullptr);
    }
    EXPECT_EQ(title->path(), "Town/Hud/Title");
    // findChild takes a path relative to the object, so "Hud/Title" works from Town though
    // engine.find refuses it. A single name matches direct children only: Title is Town's
    // grandchild and is not found below.
    EXPECT_EQ(town->findChild("Hud/Title"), title);
    EXPECT_EQ(barracks->findChild("Guard"), guard);  // a child by name, switched off or not
    EXPECT_EQ(town->findChild("Title"), nullptr);
}

TEST_F(FindTest, ByTagSkipsInactiveObjects) {
    EXPECT_EQ(engine.findWithTag("Enemy"), gate);
    EXPECT_EQ(engine.findAllWithTag("Enemy"), (std::vector<GameObject*>{gate, patrol}));
    EXPECT_EQ(engine.findWithTag("Player"), nullptr);
    // Waking Barracks makes Guard visible again, and it takes its place between gate and patrol:
    // results follow the scene, not the order of activation.
    barracks->setActive(true);
    EXPECT_EQ(engine.findAllWithTag("Enemy"), (std::vector<GameObject*>{gate, guard, patrol}));
    // No frame runs after this, so the tag search must drop gate at once and move on to guard.
    engine.destroyNow(*gate);
    EXPECT_EQ(engine.findWithTag("Enemy"), guard);
}

TEST_F(FindTest, ComponentsOnTheObjectBelowAndAbove) {
    // Components keep the order they were added in: Quiet is at 0, Recorder at 1.
    EXPECT_EQ(patrol->getComponent<Recorder>(), patrol->components()[1].get());
    patrol->getComponent<Quiet>()->setEnabled(false);
    EXPECT_EQ(patrol->getComponent<Quiet>()->Label, "patrol");  // disabled, still its own
    EXPECT_EQ(patrol->getComponent("Recorder"), patrol->getComponent<Recorder>());
    EXPECT_EQ(title->getComponent<Recorder>(), nullptr);

    EXPECT_EQ(town->getComponentInChildren<Quiet>()->Label, "title");
    EXPECT_EQ(town->getComponentInChildren<Recorder>(), gate->getComponent<Recorder>());
    // Guard has a Quiet, but the whole subtree is inactive, so it turns up only when the call
    // passes true.
    EXPECT_EQ(barracks->getComponentInChildren<Quiet>(), nullptr);
    EXPECT_EQ(barracks->getComponentInChildren<Quiet>(true)->Label, "guard");
    // The base type matches every component: Title's Quiet and Gate's Recorder make two.
    EXPECT_EQ(town->getComponentsInChildren<Component>().size(), 2u);

    EXPECT_EQ(title->getComponentInParent<Quiet>()->Label, "title");  // itself first
    EXPECT_EQ(title->getComponentInParent<Recorder>(), nullptr);     // siblings are not parents
    // Lamp has no Quiet of its own, so the search has to climb one level to Title to find one.
    engine.createObject("Lamp", title).addComponent<Recorder>();
    GameObject& lamp = *title->findChild("Lamp");
    EXPECT_EQ(lamp.getComponentInParent<Quiet>()->Label, "title");
}

TEST_F(FindTest, InTheWholeScene) {
    auto labels = [](const std::vector<Quiet*>& qs) {
        std::vector<std::string> out;
        for (Quiet* q : qs) out.push_back(q->Label);
        return out;
    };
    EXPECT_EQ(labels(engine.findObjectsOfType<Quiet>()), (std::vector<std::string>{"title", "patrol"}));
    EXPECT_EQ(labels(engine.findObjectsOfType<Quiet>(true)), (std::vector<std::string>{"title", "guard", "patrol"}));
    EXPECT_EQ(engine.findObjectOfType<Recorder>(), gate->getComponent<Recorder>());
    EXPECT_EQ(engine.findObjectsOfType<Recorder>().size(), 2u);
    // With Title off and Guard still inactive, the first active Quiet is Patrol's. Passing true
    // brings Title's back to the front.
    title->setActive(false);
    EXPECT_EQ(engine.findObjectOfType<Quiet>()->Label, "patrol");
    EXPECT_EQ(engine.findObjectOfType<Quiet>(true)->Label, "title");
}

}  // namespace
