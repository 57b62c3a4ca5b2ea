// Audio sources as a player hears them through the silent back end: playing, pausing and stopping,
// clips that end or loop, one-shots over a clip, silence by mute or listener volume, and sources
// that go away while they sound.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFile.h"
#include "support/EngineFixture.h"

using namespace tg;

namespace {

// A step that adds up exactly in binary, so that a clip's end falls on a known frame.
constexpr double Step = 0.125;

// Each test drives a source through its own calls, lets frames pass with steps(), then reads the
// source and the back end's voices, which are what would be heard. The clip lengths are whole
// multiples of Step, so ends fall exactly on a frame: Walk lasts 8 frames, Boom 4 and Tick 2.
struct AudioSourceTest : tgtest::EngineFixture {
    AudioSystem& audio = engine.add<AudioSystem>();
    // The cast is unchecked, so it holds only while the audio system is built with the silent back
    // end. It must also stay below audio, since members are initialised in the order they are
    // declared.
    SilentAudioBackend& silent = static_cast<SilentAudioBackend&>(audio.backend());

    AudioSourceTest() {
        AudioClips::add("Walk", 1.0);
        AudioClips::add("Boom", 0.5);
        AudioClips::add("Tick", 0.25);
    }
    ~AudioSourceTest() override {
        // Clips and listener volume are static and outlive a test's engine, so what a test leaves
        // in them would be met by the next one. This body runs before the base fixture is torn
        // down.
        AudioClips::clear();
        AudioListener::setVolume(1.0f);
    }

    // A source on a new object, set up before it wakes, as a scene file would have it.
    AudioSource& source(const std::string& name, const std::string& clip, bool loop = false, bool playOnAwake = false) {
        GameObject& o = engine.createObject(name);
        // A component added to an active object wakes at once, before its fields are set. Holding
        // the object inactive until the end means playOnAwake and clip already have their values
        // when the source wakes.
        o.setActive(false);
        AudioSource& s = o.addComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        s.playOnAwake = playOnAwake;
        o.setActive(true);
        return s;
    }
    void steps(int n) { frames(n, Step); }
    // The result is 0 both when no voice exists and when each voice is silent, so tests that must
    // tell the two apart look at voices() as well.
    float loudest() const {
        float most = 0.0f;
        for (auto& v : silent.voices()) most = std::max(most, silent.audibleVolume(v.id));
        return most;
    }
};

TEST_F(AudioSourceTest, PlayPauseUnpauseAndStopMoveThePositionAsAPlayerHearsIt) {
    AudioSource& s = source("Radio", "Walk");
    EXPECT_FALSE(s.isPlaying());
    s.play();
    // Three frames of 0.125 s put the clip at 0.375.
    steps(3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.375);

    s.pause();
    steps(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.375) << "a paused clip holds its place";
    EXPECT_EQ(loudest(), 0.0f);

    s.unpause();
    steps(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.5);

    // The clip is still playing at 0.5 here, so this is a restart and not a resume. The position
    // reads 0 straight away, before a frame has run.
    s.play();
    EXPECT_DOUBLE_EQ(s.time(), 0.0) << "play starts the clip again from its beginning";
    steps(1);
    EXPECT_DOUBLE_EQ(s.time(), 0.125);

    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.0);
    // Unpause resumes only what pause has held. After stop there is no voice left to resume, which
    // the empty voice list confirms.
    s.unpause();
    steps(1);
    EXPECT_FALSE(s.isPlaying()) << "a stopped clip is not brought back by unpause";
    EXPECT_TRUE(silent.voices().empty());
}

TEST_F(AudioSourceTest, SoundFollowsRealTimeNotTheTimeScale) {
    AudioSource& s = source("Music", "Walk");
    s.play();
    Time::setTimeScale(0.001f);
    // Four frames are 0.5 s of real time but only 0.0005 s of game time, so a source that followed
    // the scaled clock would hardly have moved.
    steps(4);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.5);
}

TEST_F(AudioSourceTest, AClipEndsAtItsLengthUnlessItLoops) {
    struct Case {
        bool loop;
        int steps;
        bool playing;
        double time;
    };
    // Walk is 8 frames long. Played once, it stands at 0.875 after 7 frames, and at frame 8 it is
    // over and reads 0. Looping, it wraps: 10 frames are 1.25 s, which leaves 0.25, and 20 frames
    // are 2.5 s, which leaves 0.5.
    const Case cases[] = {
        {false, 7, true, 0.875}, {false, 8, false, 0.0}, {false, 20, false, 0.0},
        {true, 7, true, 0.875},  {true, 8, true, 0.0},   {true, 10, true, 0.25}, {true, 20, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "looping" : "once") + ", frames " + std::to_string(c.steps));
        AudioSource& s = source("Engine", "Walk", c.loop);
        s.play();
        steps(c.steps);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_DOUBLE_EQ(s.time(), c.time);
        // A clip that has run out must give its voice back, not merely report that it is not
        // playing.
        EXPECT_EQ(silent.voices().size(), c.playing ? 1u : 0u);
        // The voice count covers the whole back end, so a looping source left over from one case
        // would spoil the count in the next.
        engine.destroyNow(s.gameObject());
    }
}

TEST_F(AudioSourceTest, LoopingCanBeSwitchedWhileTheClipPlays) {
    AudioSource& s = source("Engine", "Walk", true);
    s.play();
    steps(12);  // round once, now at 0.5
    s.loop = false;
    // From 0.5, three frames reach 0.875, still inside the clip, and the fourth reaches its end at
    // 1.0.
    steps(3);
    EXPECT_TRUE(s.isPlaying());
    steps(1);
    EXPECT_FALSE(s.isPlaying()) << "with looping off, the clip ends at its next end";
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    AudioSource& s = source("Soldier", "Walk", true);
    s.volume = 0.8f;
    s.play();
    steps(1);
    // Boom starts one frame into the clip and Tick one frame later, so that they end on different
    // frames: Boom four frames after this call, Tick two frames after its own.
    s.playOneShot(AudioClip("Boom"), 0.5f);
    steps(1);
    s.playOneShot(AudioClip("Tick"));
    EXPECT_EQ(s.oneShotsPlaying(), 2);

    std::vector<float> gains;
    for (auto& v : silent.voices()) gains.push_back(silent.audibleVolume(v.id));
    // The voices are listed in the order they were started: clip, Boom, Tick. A one-shot's gain is
    // the source's volume times its own scale, so Boom has 0.8 * 0.5 = 0.4, and Tick, given no
    // scale, has the full 0.8. No frame has run since Tick was asked for, so its gain is right
    // from the start.
    EXPECT_EQ(gains, (std::vector<float>{0.8f, 0.8f * 0.5f, 0.8f}));

    steps(2);  // the tick (0.25 s) is over, the boom has 0.125 s to go
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    steps(1);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(s.isPlaying()) << "the clip plays on under the one-shots";
    // Five frames have run in all, 1 + 1 + 2 + 1, which is 0.625 s, so the one-shots have not
    // disturbed the clip's position.
    EXPECT_DOUBLE_EQ(s.time(), 0.625);
}

TEST_F(AudioSourceTest, OneShotsAloneDoNotCountAsPlayingAndStopEndsThemToo) {
    // This source has no clip of its own, and the one-shots bring theirs with them.
    AudioSource& s = source("UI", "");
    s.playOneShot(AudioClip("Boom"));
    // The same clip a second time gets a second voice and does not restart the first.
    s.playOneShot(AudioClip("Boom"));
    steps(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    s.stop();
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(silent.voices().empty());
}

TEST_F(AudioSourceTest, MuteAndListenerVolumeSilenceWithoutStopping) {
    struct Case {
        const char* name;
        bool mute;
        float listener;
    };
    for (const Case& c : {Case{"muted", true, 1.0f}, Case{"listener at 0", false, 0.0f}, Case{"both", true, 0.0f}}) {
        SCOPED_TRACE(c.name);
        AudioSource& s = source("Alarm", "Walk", true);
        s.volume = 0.6f;
        s.play();
        s.playOneShot(AudioClip("Boom"));
        steps(1);
        // Clip and one-shot both sound at 0.6 before the silence begins. Without this check, a
        // source that was never heard would pass the rest.
        ASSERT_EQ(loudest(), 0.6f);

        s.mute = c.mute;
        AudioListener::setVolume(c.listener);
        // Three frames have now run, so the clip is at 0.375 and Boom has 0.125 s left. Both have
        // moved on unheard, and the one-shot still counts.
        steps(2);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_DOUBLE_EQ(s.time(), 0.375);
        EXPECT_EQ(s.oneShotsPlaying(), 1);
        EXPECT_EQ(s.effectiveVolume(), 0.0f);
        EXPECT_EQ(loudest(), 0.0f) << "nothing may be heard";

        // Both switches go back within the loop, because the listener's volume is shared and the
        // next case must start audible.
        s.mute = false;
        AudioListener::setVolume(1.0f);
        // Boom ends on this frame, its fourth, so the 0.6 heard afterwards is the clip's.
        steps(1);
        EXPECT_EQ(s.effectiveVolume(), 0.6f);
        EXPECT_EQ(loudest(), 0.6f);
        EXPECT_DOUBLE_EQ(s.time(), 0.5) << "the sound comes back where it has got to";
        engine.destroyNow(s.gameObject());
    }
}

// Each change of a playing source's fields reaches its clip and each of its one-shots by the end
// of the frame, and so does the change back to what the voice started with; a frame with no change
// leaves them as they are.
TEST_F(AudioSourceTest, EveryChangeOfTheFieldsReachesEachVoiceAndBackAgain) {
    AudioClips::add("Rain", 10.0);  // a one-shot that lasts the whole test
    AudioSource& s = source("Radio", "Walk", true);
    s.volume = 0.8f;
    s.play();
    s.playOneShot(AudioClip("Rain"), 0.5f);
    steps(1);
    const auto voices = silent.voices();
    ASSERT_EQ(voices.size(), 2u);
    // The clip was started first, so it is voice 0. The ids are kept because each later check
    // looks the voice up afresh, and would notice if a change had replaced it with a new one.
    const VoiceId clip = voices[0].id, oneShot = voices[1].id;
    // Rows build on one another: each changes one field and leaves the rest as the rows above set
    // them. The expected values are volume, pitch and loop. The one-shot's volume is half the
    // source's, by its scale of 0.5, so 0.2 gives 0.1, and its loop stays false whatever the
    // source's is. Looping is off for a single frame early in the clip's second round, so the clip
    // does not end there.
    const struct {
        const char* change;
        std::function<void()> make;
        VoiceParams clip, oneShot;
    } cases[] = {
        {"nothing", [] {}, {0.8f, 1.0f, true}, {0.4f, 1.0f, false}},
        {"quieter", [&] { s.volume = 0.2f; }, {0.2f, 1.0f, true}, {0.1f, 1.0f, false}},
        {"back", [&] { s.volume = 0.8f; }, {0.8f, 1.0f, true}, {0.4f, 1.0f, false}},
        {"muted", [&] { s.mute = true; }, {0.0f, 1.0f, true}, {0.0f, 1.0f, false}},
        {"heard again", [&] { s.mute = false; }, {0.8f, 1.0f, true}, {0.4f, 1.0f, false}},
        {"pitched", [&] { s.pitch = 1.5f; }, {0.8f, 1.5f, true}, {0.4f, 1.5f, false}},
        {"pitch back", [&] { s.pitch = 1.0f; }, {0.8f, 1.0f, true}, {0.4f, 1.0f, false}},
        {"not looping", [&] { s.loop = false; }, {0.8f, 1.0f, false}, {0.4f, 1.0f, false}},
        {"looping", [&] { s.loop = true; }, {0.8f, 1.0f, true}, {0.4f, 1.0f, false}},
    };
    for (const auto& c : cases) {
        c.make();
        steps(1);
        // The lookups below are dereferenced, so a voice that has ended must stop the test here.
        ASSERT_TRUE(silent.voice(clip) && silent.voice(oneShot)) << c.change;
        EXPECT_EQ(silent.voice(clip)->params, c.clip) << c.change << ": the clip";
        EXPECT_EQ(silent.voice(oneShot)->params, c.oneShot) << c.change << ": the one-shot";
    }
}

TEST_F(AudioSourceTest, VolumeAndListenerVolumeStayWithinZeroAndOne) {
    AudioSource& s = source("Horn", "Walk");
    s.volume = 3.0f;
    s.play();
    steps(1);
    // The field was set to 3.0, but what reaches the ear stops at 1.0.
    EXPECT_EQ(loudest(), 1.0f);
    AudioListener::setVolume(-2.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    AudioListener::setVolume(7.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, ASourceThatGoesAwayTakesItsSoundWithIt) {
    using Remove = std::function<void(Engine&, AudioSource&)>;
    // The delay of 0.2 s falls between the first frame after removal (0.125 s) and the second
    // (0.25 s), so the two frames run below are enough for each case.
    const std::pair<const char*, Remove> cases[] = {
        {"object destroyed", [](Engine& e, AudioSource& s) { e.destroy(s.gameObject()); }},
        {"object destroyed after a delay", [](Engine& e, AudioSource& s) { e.destroy(s.gameObject(), 0.2); }},
        {"component destroyed", [](Engine& e, AudioSource& s) { e.destroy(s); }},
        {"parent deactivated", [](Engine&, AudioSource& s) { s.gameObject().parent()->setActive(false); }},
        {"component disabled", [](Engine&, AudioSource& s) { s.setEnabled(false); }},
    };
    for (auto& [name, remove] : cases) {
        SCOPED_TRACE(name);
        GameObject& holder = engine.createObject("Holder");
        AudioSource& s = source("Siren", "Walk", true);
        // The source wakes without a parent and is hung under the holder afterwards. The "parent
        // deactivated" case needs that parent.
        s.gameObject().setParent(&holder);
        s.play();
        s.playOneShot(AudioClip("Boom"));
        steps(1);
        ASSERT_EQ(silent.voices().size(), 2u);
        remove(engine, s);
        steps(2);
        // Only the back end is asked from here on, since in some cases the source itself no longer
        // exists.
        EXPECT_TRUE(silent.voices().empty());
        EXPECT_EQ(loudest(), 0.0f);
        // The holder takes its child along, which clears away sources that were only disabled or
        // deactivated.
        engine.destroyNow(holder);
        steps(1);
    }
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysFromTheStartEachTimeTheSourceWakes) {
    AudioSource& s = source("Briefing", "Walk", false, true);
    // No frame has run yet: the clip begins when the source wakes, not at its start callback.
    EXPECT_TRUE(s.isPlaying());
    steps(2);
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.gameObject().setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.0);

    AudioSource& quiet = source("Quiet", "Walk", false, false);
    EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(AudioSourceTest, ASpawnedCopyHasItsOwnSound) {
    AudioSource& original = source("Blast", "Boom", false, true);
    // Two frames leave the original halfway through Boom, at 0.25 of 0.5 s, so its position can be
    // told from the copy's and it is still playing at the end.
    steps(2);
    AudioSource* copy = engine.spawn(original.gameObject()).getComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clip, AudioClip("Boom"));
    EXPECT_TRUE(copy->isPlaying()) << "the copy wakes and plays on its own";
    EXPECT_DOUBLE_EQ(copy->time(), 0.0);
    EXPECT_DOUBLE_EQ(original.time(), 0.25);
    copy->stop();
    EXPECT_TRUE(original.isPlaying()) << "stopping the copy leaves the original alone";
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlay) {
    LogCapture log;
    AudioSource& s = source("Off", "Walk");
    s.setEnabled(false);
    s.play();
    s.playOneShot(AudioClip("Boom"));
    steps(1);
    EXPECT_TRUE(silent.voices().empty());
    EXPECT_TRUE(log.contains(LogLevel::Warn, "audio: AudioSource on Off is disabled and cannot play"));
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOneThatPlays) {
    AudioSource& s = source("Body", "Walk", true);
    s.play();
    steps(2);
    // Assigning the clip is enough to end the old sound, and the checks below see it before
    // another frame runs.
    s.clip = "Tick";
    EXPECT_FALSE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 0.0);
    s.play();
    // Tick lasts two frames, so after one it is still sounding, and the count of one shows that
    // Walk's voice is gone.
    steps(1);
    ASSERT_EQ(silent.voices().size(), 1u);
    EXPECT_EQ(silent.voices()[0].clip, "Tick");
}

TEST_F(AudioSourceTest, UnknownOrMissingClipsAreNamedInTheLogAndPlayNothing) {
    LogCapture log;
    AudioSource& s = source("Speaker", "Whistle");
    s.play();
    s.playOneShot(AudioClip("Bang"));
    s.playOneShot(AudioClip());
    steps(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(silent.voices().empty());
    // The whole list is compared, so each refused call must log exactly one error, in the order of
    // the calls.
    EXPECT_EQ(log.messages(LogLevel::Error),
              (std::vector<std::string>{"audio: AudioSource on Speaker: play: no clip named \"Whistle\"",
                                        "audio: AudioSource on Speaker: playOneShot: no clip named \"Bang\"",
                                        "audio: AudioSource on Speaker: playOneShot without a clip"}));
}

TEST_F(AudioSourceTest, SourcesComeFromSceneFiles) {
    registerAudioComponents();
    TemplateLibrary lib(engine, "");
    std::vector<std::string> errors;
    // The scene change is applied before load returns, so the builder may hold the local parsed
    // text by reference. Errors are cleared first, so each load reports only its own. The result
    // is false when the build fails.
    auto load = [&](const std::string& text) {
        errors.clear();
        ParseResult parsed = parseJson(text);
        EXPECT_TRUE(parsed.value) << parsed.error;
        engine.requestSceneChange("Test", -1, "test.json", [&](Engine& e, Scene&) {
            return SceneFile::build(e, lib, *parsed.value, "test.json", errors);
        });
        return engine.applyPendingSceneChange();
    };

    ASSERT_TRUE(load(R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "Walk", "volume": 0.25, "pitch": 1.5,
                                          "loop": true, "mute": false, "playOnAwake": true}]},
        {"name": "Effects", "components": [{"type": "AudioSource", "clip": null, "playOnAwake": true}]}]})"))
        << (errors.empty() ? "" : errors[0]);
    AudioSource* music = engine.find("Music")->getComponent<AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip, AudioClip("Walk"));
    EXPECT_EQ(music->pitch, 1.5f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(engine.find("Effects")->getComponent<AudioSource>()->clip.empty());
    // Ten frames are 1.25 s, one round of Walk and 0.25 more. The expected position counts plain
    // time: the pitch of 1.5 does not enter into it.
    steps(10);
    EXPECT_DOUBLE_EQ(music->time(), 0.25) << "looped round once";
    EXPECT_EQ(loudest(), 0.25f);

    // A number is neither a clip name nor null, so the build fails, and the error must say which
    // field was wrong.
    EXPECT_FALSE(load(R"({"objects": [{"name": "Bad", "components": [{"type": "AudioSource", "clip": 3}]}]})"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("expected a clip name or null, found"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("AudioSource.clip"), std::string::npos) << errors[0];
}

// Scene checks and tools run engines with no sound at all.
TEST(AudioWithoutSystemTest, SourcesPlayNothingAndSayNothing) {
    Log::setConsole(false);
    LogCapture log;
    {
        // The engine lives in a block of its own so that it is gone before the log is checked, and
        // whatever its teardown logged would be caught too.
        Engine engine;
        AudioClips::add("Walk", 1.0);
        GameObject& o = engine.createObject("Lonely");
        AudioSource& s = o.addComponent<AudioSource>();
        s.clip = "Walk";
        // With no audio system added, the calls do nothing and stay silent, unlike those on a
        // disabled source, which log a warning.
        s.play();
        s.playOneShot(AudioClip("Walk"));
        engine.frame(0.5);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.time(), 0.0);
        EXPECT_EQ(s.oneShotsPlaying(), 0);
        AudioClips::clear();
    }
    EXPECT_TRUE(log.records().empty());
    Log::setConsole(true);
}

}  // namespace
