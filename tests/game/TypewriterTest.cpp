// The typewriters: Typing's timing and clearing, and the briefing readers' choice by level.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/screens/TextReading.h"
#include "game/screens/Typing.h"
#include "game/screens/TypingText.h"
#include "game/state/GlobalScripts.h"
#include "support/EngineFixture.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

struct TypewriterTest : tgtest::EngineFixture {
    TypewriterTest() { tgtest::registerAll(); }
    ~TypewriterTest() override { GlobalScripts::CurrLevelIndex = 0; }

    // A label with a typewriter, at 10 frames a second so that each wait is one frame.
    Typing& typewriter() {
        GameObject& o = engine.createObject("Label");
        o.addComponent<Text>().text = "old";
        return o.addComponent<Typing>();
    }
    static constexpr double Step = 0.1;
    void steps(int n) { frames(n, Step); }
};

TEST_F(TypewriterTest, TyperWaitsItsDelayThenTypesACharacterAStep) {
    Typing& t = typewriter();
    t.typingDelay = 0.1f;
    t.Typer("abc", 0.3f);
    Text& label = *t.textComp;
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        steps(1);
        seen.push_back(label.text);
    }
    // Three steps of delay, then "", "a", "ab", "abc" one step apart; the routine ends after the
    // wait that follows the full text.
    EXPECT_EQ(seen, (std::vector<std::string>{"old", "old", "", "a", "ab", "abc", "abc", "abc"}));
    EXPECT_FALSE(t.isRoutineRunning("TypeIn"));
}

TEST_F(TypewriterTest, ClearStopsTypingAndEmptiesTheLabelOneFrameLater) {
    Typing& t = typewriter();
    t.typingDelay = 0.1f;
    t.Typer("abcdef", 0.0f);
    steps(3);
    ASSERT_EQ(t.textComp->text, "ab");
    t.clear();
    EXPECT_FALSE(t.isRoutineRunning("TypeIn"));
    EXPECT_EQ(t.textComp->text, "ab");
    steps(1);
    EXPECT_EQ(t.textComp->text, "");
    steps(5);
    EXPECT_EQ(t.textComp->text, "");

    // With nothing typing, clear still empties the label.
    t.textComp->text = "stale";
    t.clear();
    steps(1);
    EXPECT_EQ(t.textComp->text, "");
}

TEST_F(TypewriterTest, ClearThenTyperInOneFrameStartsTheNewLineAfterItsDelay) {
    Typing& t = typewriter();
    t.typingDelay = 0.1f;
    t.Typer("first", 0.0f);
    steps(3);
    t.clear();
    t.Typer("xy", 0.3f);
    steps(1);
    EXPECT_EQ(t.textComp->text, "");  // emptied before the new line's first step
    steps(5);
    EXPECT_EQ(t.textComp->text, "xy");
}

TEST_F(TypewriterTest, AnEmptyMessageEmptiesTheLabelAfterTheDelay) {
    Typing& t = typewriter();
    t.typingDelay = 0.1f;
    t.Typer("", 0.2f);
    steps(1);
    EXPECT_EQ(t.textComp->text, "old");
    steps(2);
    EXPECT_EQ(t.textComp->text, "");
    steps(1);
    EXPECT_FALSE(t.isRoutineRunning("TypeIn"));
}

// A briefing reader on an object built switched off, with its two sound objects; `success`
// picks the success reader, which reads when textForSuccess is called rather than when created.
struct Reader {
    Engine e;
    GameObject& soundA = e.createObject("SoundA");
    GameObject& soundB = e.createObject("SoundB");
    GameObject& object = e.createObject("Briefing");
    Text& label = object.addComponent<Text>();
    explicit Reader(bool success) {
        soundA.setActive(false);
        soundB.setActive(false);
        object.setActive(false);
        BriefingReader* r = success ? static_cast<BriefingReader*>(&object.addComponent<TextReading_Success>())
                                    : static_cast<BriefingReader*>(&object.addComponent<TextReading>());
        r->thisText = label;
        r->sounds = {soundA.ref(), soundB.ref()};
        object.setActive(true);  // the briefing reader reads now
        if (success) object.getComponent<TextReading_Success>()->textForSuccess();
    }
};

TEST_F(TypewriterTest, TheBriefingReadersPickTheirTextPaceAndSoundByLevel) {
    struct Case {
        bool success;
        int level;
        int sound;  // -1: none
        double perCharacter;
        const char* start;
    } cases[] = {
        {false, 0, 0, 0.042, "Welcome commander !...."},   {false, 5, 0, 0.042, "Welcome commander !...."},
        {false, 6, 1, 0.075, "Welcome Major ...! it's "},  {false, 3, 1, 0.075, "Welcome Major ...! it's "},
        {false, 10, -1, 0, ""},                            {false, -1, -1, 0, ""},
        {true, 2, 0, 0.042, "Much grateful Commander"},    {true, 8, 1, 0.075, "Thank You Major!! .. Fo"},
        {true, 14, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.success ? "success" : "briefing") + " at level " + std::to_string(c.level));
        GlobalScripts::CurrLevelIndex = c.level;
        Reader r(c.success);
        EXPECT_EQ(r.soundA.activeSelf(), c.sound == 0);
        EXPECT_EQ(r.soundB.activeSelf(), c.sound == 1);
        if (c.sound < 0) {
            r.e.frame(1.0);
            EXPECT_EQ(r.label.text, "");
            continue;
        }
        // Frames of half the pace: a character every second frame pins the pace both ways.
        const std::string start = c.start;
        for (int i = 0; i < 16; ++i) r.e.frame(c.perCharacter / 2);
        EXPECT_EQ(r.label.text, start.substr(0, 8));
        for (int i = 0; i < 30; ++i) r.e.frame(c.perCharacter / 2);
        EXPECT_EQ(r.label.text, start.substr(0, 23));
    }
}

TEST_F(TypewriterTest, UnderAnOpenPanelTheTypingGoesOnAThousandTimesSlower) {
    GlobalScripts::CurrLevelIndex = 0;
    Reader r(false);
    r.e.frame(0.042 * 4);
    const std::string before = r.label.text;
    EXPECT_EQ(before, "W");  // one character a frame at most
    Time::setTimeScale(0.001f);
    for (int i = 0; i < 100; ++i) r.e.frame(0.042);  // 4.2 real seconds: 4.2 ms of game time
    EXPECT_EQ(r.label.text, before);
    for (int i = 0; i < 1000; ++i) r.e.frame(0.042);
    EXPECT_EQ(r.label.text, "We");
    Time::setTimeScale(1.0f);
}

TEST_F(TypewriterTest, TheDialogBarTypesACharacterAFrameAtFullSpeed) {
    GameObject& o = engine.createObject("DialogBar");
    Text& label = o.addComponent<Text>();
    label.setEnabled(false);
    auto& dialog = o.addComponent<TypingText>();
    dialog.DlgBar_Text = label;
    Time::setTimeScale(0.001f);
    frames(1);  // its start: the first briefing, and the time scale back to 1
    EXPECT_TRUE(label.enabled());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(label.text, "W");
    frames(6);
    EXPECT_EQ(label.text, "Welcome");
    // A new line replaces the one being typed: the bar starts afresh and types only the new one.
    dialog.ShowDlgBar("Go on, commander.");
    EXPECT_EQ(label.text, "G");  // the routine types its first character as it starts
    frames(20);
    EXPECT_EQ(label.text, "Go on, commander.");
    EXPECT_FALSE(dialog.isRoutineRunning("typeDialog"));
}

}  // namespace
