// The typewriters: Typing's timing and clearing, and the briefing readers' choice by level.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/screens/TextReading.h"
#include "game/screens/Typing.h"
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

TEST_F(TypewriterTest, TheBriefingReaderPicksItsTextPaceAndSoundByLevel) {
    struct Case {
        int level;
        int sound;           // -1: none
        double perCharacter;
        const char* start;
    } cases[] = {
        {0, 0, 0.042, "Welcome commander"}, {5, 0, 0.042, "Welcome commander"}, {6, 1, 0.075, "Welcome Major ..."},
        {3, 1, 0.075, "Welcome Major ..."}, {10, -1, 0, ""},                     {-1, -1, 0, ""},
    };
    for (const Case& c : cases) {
        Engine e;
        GlobalScripts::CurrLevelIndex = c.level;
        GameObject& soundA = e.createObject("SoundA");
        GameObject& soundB = e.createObject("SoundB");
        soundA.setActive(false);
        soundB.setActive(false);
        GameObject& o = e.createObject("Briefing");
        o.setActive(false);
        Text& label = o.addComponent<Text>();
        auto& reader = o.addComponent<TextReading>();
        reader.thisText = label;
        reader.sounds = {soundA.ref(), soundB.ref()};
        o.setActive(true);  // created now: it reads at once
        EXPECT_EQ(soundA.activeSelf(), c.sound == 0) << c.level;
        EXPECT_EQ(soundB.activeSelf(), c.sound == 1) << c.level;
        if (c.sound < 0) {
            e.frame(1.0);
            EXPECT_EQ(label.text, "") << c.level;
            continue;
        }
        // n characters after n waits of the pace: 17 waits show 17 characters.
        const std::string start = c.start;
        for (int i = 0; i < 17; ++i) e.frame(c.perCharacter);
        EXPECT_EQ(label.text, start.substr(0, 17)) << c.level;
    }
}

}  // namespace
