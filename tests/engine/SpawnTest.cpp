// Spawning copies: the whole subtree, references inside it pointed at the copies, fields copied
// and private state left behind; template prototypes that are only ever copied.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Link;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

// Builds one known tree, either as prototypes or as scene objects, so the same checks can run on
// both kinds of source.
struct SpawnTest : tgtest::EngineFixture {
    // root -> {left -> {leaf}, right}; the root's references point inside and outside the tree.
    struct Tree {
        GameObject* root;
        GameObject* left;
        GameObject* leaf;
        GameObject* right;
    };
    // The outside object must already have a Recorder, or the second link's Peer would be empty
    // and its check would compare null with null.
    Tree build(bool prototype, GameObject& outside) {
        auto make = [&](const char* name, GameObject* parent) -> GameObject& {
            GameObject& o = prototype ? engine.createPrototype(name, parent) : engine.createObject(name, parent);
            o.addComponent<Recorder>();
            return o;
        };
        Tree t;
        t.root = &make("root", nullptr);
        // Left is made before right, and the tests rely on that order when they read the copy's
        // children as child(0) and child(1).
        t.left = &make("left", t.root);
        t.leaf = &make("leaf", t.left);
        t.right = &make("right", t.root);
        Recorder& r = *t.root->getComponent<Recorder>();
        // Between them these fields hold references in each shape the copy must handle: a single
        // object, an array with an empty entry, a component, and structs that carry both kinds.
        r.Other = t.leaf->ref();
        r.Others = {t.right->ref(), outside.ref(), t.root->ref(), {}};
        r.Peer = t.left->getComponent<Recorder>();
        r.Links = {Link{"in", t.leaf->ref(), t.right->getComponent<Recorder>()},
                   Link{"out", outside.ref(), outside.getComponent<Recorder>()}};
        // Root and leaf now point at each other. Whichever is copied first, one of the references
        // names an object whose copy does not exist yet, so redirecting has to wait until the
        // whole subtree has been made.
        t.leaf->getComponent<Recorder>()->Other = t.root->ref();  // back up to the root
        return t;
    }
};

TEST_F(SpawnTest, InnerReferencesPointAtTheCopiesOuterOnesStay) {
    // Both rounds share the fixture's engine, so the second adds another object named outside. The
    // checks compare addresses, which keeps the two apart.
    for (bool prototype : {true, false}) {
        SCOPED_TRACE(prototype ? "from a prototype" : "from a scene object");
        GameObject& outside = engine.createObject("outside");
        outside.addComponent<Recorder>();
        Tree src = build(prototype, outside);

        GameObject& copy = engine.spawn(*src.root);
        ASSERT_EQ(copy.children().size(), 2u);
        GameObject& left = *copy.child(0);
        GameObject& right = *copy.child(1);
        ASSERT_EQ(left.children().size(), 1u);
        GameObject& leaf = *left.child(0);
        EXPECT_EQ(left.name, "left");
        EXPECT_EQ(leaf.name, "leaf");
        EXPECT_EQ(right.name, "right");
        EXPECT_NE(&leaf, src.leaf);

        Recorder& r = *copy.getComponent<Recorder>();
        EXPECT_EQ(r.Other.get(), &leaf);
        ASSERT_EQ(r.Others.size(), 4u);
        EXPECT_EQ(r.Others[0].get(), &right);
        EXPECT_EQ(r.Others[1].get(), &outside);
        EXPECT_EQ(r.Others[2].get(), &copy);
        // The empty entry stays empty and keeps its place, so the array still has four slots.
        EXPECT_EQ(r.Others[3].get(), nullptr);
        EXPECT_EQ(r.Peer.get(), left.getComponent<Recorder>());
        ASSERT_EQ(r.Links.size(), 2u);
        EXPECT_EQ(r.Links[0].Note, "in");
        EXPECT_EQ(r.Links[0].Target.get(), &leaf);
        EXPECT_EQ(r.Links[0].Peer.get(), right.getComponent<Recorder>());
        EXPECT_EQ(r.Links[1].Target.get(), &outside);
        EXPECT_EQ(r.Links[1].Peer.get(), outside.getComponent<Recorder>());
        EXPECT_EQ(leaf.getComponent<Recorder>()->Other.get(), &copy);

        // The original is untouched.
        Recorder& o = *src.root->getComponent<Recorder>();
        // Redirecting must write to the copy's fields only; a change made through the source would
        // show here.
        EXPECT_EQ(o.Other.get(), src.leaf);
        EXPECT_EQ(o.Links[0].Peer.get(), src.right->getComponent<Recorder>());
    }
}

TEST_F(SpawnTest, FieldsAreCopiedPrivateStateIsNot) {
    Recorder& a = recorded("a");
    a.Label = "orig";
    a.Calls = 5;
    a.Secret = 7;
    a.gameObject().tag = "Enemy";
    a.gameObject().transform().setLocalPosition(Vec3(1, 2, 3));
    tgtest::Quiet& disabled = a.gameObject().addComponent<tgtest::Quiet>();
    disabled.setEnabled(false);
    bool hookRan = false;
    a.on["update"] = [&] { hookRan = true; };
    // Runs before the copy is made, so the original has started. Only then does the check that the
    // copy has not started prove anything.
    frames(1);
    takeJournal();
    // The frame above has already set the flag through the original's hook, so it is cleared to
    // watch the later frame alone.
    hookRan = false;

    GameObject& copy = engine.spawn(a.gameObject(), Vec3(9, 0, 0), Quat(1, 0, 0, 0));
    Recorder& c = *copy.getComponent<Recorder>();
    EXPECT_EQ(c.Label, "orig");
    EXPECT_EQ(c.Calls, 5);
    EXPECT_EQ(c.Secret, 0);
    EXPECT_TRUE(c.on.empty());
    EXPECT_FALSE(c.started());
    EXPECT_EQ(copy.tag, "Enemy");
    // The position given to spawn replaces the source's (1, 2, 3) and is not added to it.
    EXPECT_EQ(copy.transform().position(), Vec3(9, 0, 0));
    EXPECT_FALSE(copy.getComponent<tgtest::Quiet>()->enabled());
    // The journal names an entry by the recorder's Label. The copy took over the label, so both
    // objects write as orig from here on.
    EXPECT_EQ(takeJournal(), (Journal{"orig.create", "orig.enable"}));
    frames(1);
    // One start but two updates and two lates: the original started in the earlier frame, so the
    // single start belongs to the copy.
    EXPECT_EQ(takeJournal(), (Journal{"orig.start", "orig.update", "orig.update", "orig.late", "orig.late"}));
    EXPECT_TRUE(hookRan);  // only the original's
}

TEST_F(SpawnTest, PrototypeIsNeverActiveWhileItsCopiesAre) {
    GameObject& proto = engine.createPrototype("enemy");
    proto.addComponent<Recorder>();
    engine.createPrototype("gun", &proto).addComponent<Recorder>();
    // Switching a prototype on has no effect on whether it runs: after two frames the journal is
    // still empty.
    proto.setActive(true);
    frames(2);
    EXPECT_EQ(takeJournal(), Journal{});
    EXPECT_FALSE(proto.activeInHierarchy());
    EXPECT_TRUE(proto.isPrototype());
    EXPECT_EQ(engine.find("enemy"), nullptr);
    EXPECT_EQ(engine.findObjectOfType<Recorder>(true), nullptr);

    GameObject& copy = engine.spawn(proto);
    EXPECT_FALSE(copy.isPrototype());
    EXPECT_TRUE(copy.activeInHierarchy());
    // The same search found nothing while only the prototype existed, so prototypes are invisible
    // to find even when a name matches.
    EXPECT_EQ(engine.find("enemy"), &copy);
    // The parent is created and enabled before its child is created, while in the next frame both
    // start before either updates.
    EXPECT_EQ(takeJournal(), (Journal{"enemy.create", "enemy.enable", "gun.create", "gun.enable"}));
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"enemy.start", "gun.start", "enemy.update", "gun.update", "enemy.late",
                                      "gun.late"}));
    engine.destroyNow(copy);
    frames(1);
    EXPECT_EQ(engine.spawn(proto).children().size(), 1u);  // the prototype outlives its copies
}

}  // namespace
