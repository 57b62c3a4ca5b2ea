// Weak references: empty once the target is gone, a clear fault when used empty, and never fooled
// by a newer object in the old one's slot.
#include <gtest/gtest.h>

#include <functional>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

struct RefTest : tgtest::EngineFixture {};

TEST_F(RefTest, ReferenceToADestroyedTargetReadsEmpty) {
    struct Case {
        const char* what;
        // Every way of destroying gets the engine and both objects, so that one loop can run them
        // all; each lambda uses what it needs.
        std::function<void(Engine&, GameObject& parent, GameObject& child)> destroy;
        bool objectGone;  // whether the child object itself goes, or only its Recorder
    };
    const Case cases[] = {
        {"destroyNow", [](Engine& e, GameObject&, GameObject& c) { e.destroyNow(c); }, true},
        {"destroy", [](Engine& e, GameObject&, GameObject& c) { e.destroy(c); }, true},
        {"parent destroyed", [](Engine& e, GameObject& p, GameObject&) { e.destroy(p); }, true},
        {"component destroyed", [](Engine& e, GameObject&, GameObject& c) { e.destroy(*c.getComponent<Recorder>()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, not the fixture's, so no object is left over from the case
        // before.
        Engine e;
        GameObject& parent = e.createObject("parent");
        GameObject& child = e.createObject("child", &parent);
        child.addComponent<Recorder>();
        Ref<GameObject> object = child.ref();
        Ref<Recorder> component = child.getComponent<Recorder>();
        // A reference to the base class made from one to the derived class has to empty along with
        // it.
        Ref<Component> base = component;
        c.destroy(e, parent, child);
        // The frame gives a destroy() that is put off until later the time to happen. destroyNow()
        // does not need it, as the next test shows.
        e.frame(1.0 / 60);
        EXPECT_FALSE(component);
        EXPECT_EQ(component.get(), nullptr);
        EXPECT_FALSE(base);
        EXPECT_TRUE(component == nullptr);
        EXPECT_EQ(static_cast<bool>(object), !c.objectGone);
    }
}

TEST_F(RefTest, UsingAnEmptyReferenceThrowsMissingReference) {
    // There are two ways to be empty, never set and target gone, and both must throw.
    Ref<GameObject> unset;
    EXPECT_THROW((void)unset->name, MissingReference);
    GameObject& o = engine.createObject("o");
    Ref<GameObject> gone = o.ref();
    engine.destroyNow(o);
    EXPECT_THROW((void)gone->name, MissingReference);
    EXPECT_THROW((void)*gone, MissingReference);
}

TEST_F(RefTest, EmptyReferenceInACallbackIsAnErrorNamingTheComponent) {
    LogCapture log;
    Recorder& a = recorded("a");
    recorded("b");
    // Drops what creating the two objects recorded, so the journal compared below starts with the
    // frame.
    takeJournal();
    // Other is never set, so reading its name throws before note() is called. The error ends this
    // one callback only: b.update and a.late still appear in the journal.
    a.on["update"] = [&] { a.note(a.Other->name); };
    frames(1);
    std::vector<std::string> errors = log.messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Recorder on a: onUpdate: missing reference", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("Ref<GameObject>"), std::string::npos) << errors[0];
    EXPECT_EQ(takeJournal(), (Journal{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(RefTest, NewerObjectInTheSameSlotIsNotReachedByAnOldReference) {
    GameObject& old = engine.createObject("old");
    Ref<GameObject> ref = old.ref();
    // Copied before the destruction, because old may not be touched afterwards.
    const Handle oldHandle = old.handle();
    engine.destroyNow(old);
    frames(1);
    // The next objects take freed slots; find the one that took the old object's.
    GameObject* newer = nullptr;
    // The limit of 64 makes the test fail at the assertion below, instead of looping for ever, if
    // the slot is not used again.
    for (int i = 0; i < 64 && !newer; ++i) {
        GameObject& o = engine.createObject("newer" + std::to_string(i));
        if (o.handle().slot == oldHandle.slot) newer = &o;
    }
    ASSERT_NE(newer, nullptr);
    // The slots are equal here, so the handles must differ in something besides the slot; that is
    // how an old handle is told from a new one.
    EXPECT_NE(newer->handle(), oldHandle);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Object::resolve(oldHandle), nullptr);
    EXPECT_EQ(Object::resolve(newer->handle()), newer);
}

}  // namespace
