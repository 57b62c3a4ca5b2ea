// Messages by name: to an object's components or up its ancestors, with a typed argument, and the
// records written when nobody receives one or the argument does not fit.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Quiet;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

struct MessageTest : tgtest::EngineFixture {
    LogCapture log;
    std::vector<std::string> errors() const { return log.messages(LogLevel::Error); }
};

TEST_F(MessageTest, EveryReceiverOnTheObjectGetsTheTypedArgument) {
    Recorder& a = recorded("a");
    a.gameObject().addComponent<Quiet>();  // handles no messages: skipped
    Recorder& second = a.gameObject().addComponent<Recorder>();
    second.Label = "second";
    takeJournal();
    EXPECT_TRUE(engine.sendMessage(a.gameObject(), "OnHit", std::any(7.0f)));
    EXPECT_TRUE(engine.sendMessage(a.gameObject(), "OnNamed", std::any(std::string("gate"))));
    EXPECT_EQ(takeJournal(), (Journal{"a.Hit7", "second.Hit7", "a.Named gate", "second.Named gate"}));
    EXPECT_TRUE(errors().empty());
}

// No receiver: an error record when the message is required, silence when it is not.
TEST_F(MessageTest, NoReceiverIsAnErrorOnlyWhenRequired) {
    GameObject& o = engine.createObject("o");
    o.addComponent<Quiet>();
    for (bool required : {true, false}) {
        SCOPED_TRACE(required);
        log.clear();
        EXPECT_FALSE(engine.sendMessage(o, "OnHit", std::any(1.0f), required));
        EXPECT_FALSE(engine.sendMessageUpwards(o, "OnHit", std::any(1.0f), required));
        EXPECT_EQ(errors().size(), required ? 2u : 0u);
    }
}

TEST_F(MessageTest, InactiveObjectReceivesNothing) {
    Recorder& a = recorded("a");
    a.gameObject().setActive(false);
    takeJournal();
    EXPECT_FALSE(engine.sendMessage(a.gameObject(), "OnPing"));
    EXPECT_EQ(takeJournal(), Journal{});
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("inactive"), std::string::npos) << errors()[0];
}

TEST_F(MessageTest, UpwardsReachesTheObjectAndEachAncestorInTurn) {
    Recorder& top = recorded("top");
    Recorder& mid = recorded("mid", &top.gameObject());
    GameObject& leaf = engine.createObject("leaf", &mid.gameObject());
    recorded("sibling", &mid.gameObject());
    takeJournal();
    EXPECT_TRUE(engine.sendMessageUpwards(leaf, "OnHit", std::any(3.0f)));
    EXPECT_EQ(takeJournal(), (Journal{"mid.Hit3", "top.Hit3"}));
    EXPECT_FALSE(engine.sendMessage(leaf, "OnHit", std::any(3.0f)));  // not upwards: the leaf has none
    EXPECT_EQ(takeJournal(), Journal{});
}

TEST_F(MessageTest, ArgumentOfTheWrongTypeIsAnErrorNotACrash) {
    Recorder& a = recorded("a");
    takeJournal();
    engine.sendMessage(a.gameObject(), "OnHit", std::any(std::string("seven")));
    engine.sendMessage(a.gameObject(), "OnNamed");  // no argument at all
    EXPECT_EQ(takeJournal(), Journal{});
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_NE(errors()[0].find("OnHit"), std::string::npos) << errors()[0];
    EXPECT_NE(errors()[1].find("OnNamed"), std::string::npos) << errors()[1];
}

// Operations bound by name check their argument the same way.
TEST_F(MessageTest, CallByNameChecksTheArgument) {
    struct Case {
        const char* operation;
        OpArg arg;
        bool ok;
        const char* entry;  // journal entry when it ran
    };
    const Case cases[] = {
        {"Count", OpArg{4}, true, "a.Count4"},
        {"Hit", OpArg{4}, true, "a.Hit4"},  // a whole number does for a number
        {"Hit", OpArg{2.5f}, true, "a.Hit2"},
        {"Named", OpArg{std::string("x")}, true, "a.Named x"},
        {"Count", OpArg{std::string("x")}, false, nullptr},
        {"Ping", OpArg{3}, false, nullptr},
        {"Count", OpArg{}, false, nullptr},
        {"NoSuchThing", OpArg{}, false, nullptr},
    };
    Recorder& a = recorded("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        takeJournal();
        log.clear();
        EXPECT_EQ(a.call(c.operation, c.arg), c.ok);
        EXPECT_EQ(takeJournal(), c.ok ? Journal{c.entry} : Journal{});
        EXPECT_EQ(errors().size(), c.ok ? 0u : 1u);
    }
}

}  // namespace
