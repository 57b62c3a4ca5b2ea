// The SDL2_mixer back end on SDL's dummy driver, which takes sound in real time with no device:
// voices on channels that play, loop, end, pause, stop and carry their volume to the mixer; more
// voices than the first channels; clips that cannot sound; a device that cannot be opened; and
// the generated sound files against their generator.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

// One clip short enough to end within a test, and one that outlasts every wait here, so its voices
// do not end by themselves.
const AudioClipInfo Tick{"CoinTick", 0.12, "audio/coin_tick.wav"};
const AudioClipInfo Theme{"MissionTheme", 16.0, "audio/mission_theme.wav"};

// Each test gets a fresh back end. The driver variable is set before the back end is built,
// because SDL reads it when audio is opened; the last argument, 1, overrides a value from the
// environment.
struct MixerAudioBackendTest : ::testing::Test {
    MixerAudioBackendTest() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::setConsole(false);
        mixer = std::make_unique<MixerAudioBackend>(TOWNGUARD_SOURCE_CONTENT);
    }
    ~MixerAudioBackendTest() override {
        // Closed before the console comes back on, so anything logged while closing stays off it.
        mixer.reset();
        Log::setConsole(true);
    }

    // Moves the back end on in real time, a few milliseconds at a go, until `done` holds or
    // `limit` seconds have passed; whether it held.
    bool pollUntil(const std::function<bool()>& done, double limit = 0.8) {
        using Clock = std::chrono::steady_clock;
        // `begin` bounds the whole wait, while `last` measures each step.
        const auto begin = Clock::now();
        auto last = begin;
        while (!done()) {
            const auto now = Clock::now();
            if (std::chrono::duration<double>(now - begin).count() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The time that really passed is handed on, not the nominal 5 ms, because a sleep may
            // last longer and positions must keep pace with the clock.
            const auto after = Clock::now();
            mixer->update(std::chrono::duration<double>(after - last).count());
            last = after;
        }
        return true;
    }
    void runFor(double seconds) {
        // The condition never holds, so the wait always runs to its limit and its false result
        // means nothing.
        pollUntil([] { return false; }, seconds);
    }

    // Declared as a member, so it is already capturing when the constructor's body builds the back
    // end.
    LogCapture log;
    std::unique_ptr<MixerAudioBackend> mixer;
};

TEST_F(MixerAudioBackendTest, APlayedVoiceSoundsOnAChannelAndMovesOnInRealTime) {
    ASSERT_TRUE(mixer->open());
    VoiceId v = mixer->start(Theme, {});
    ASSERT_NE(v, 0u);
    const int ch = mixer->channel(v);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_TRUE(mixer->active(v));
    EXPECT_FALSE(mixer->paused(v));

    // The wait gives the lower bound. The upper one below leaves room for a slow machine but still
    // catches a position that runs ahead of real time.
    ASSERT_TRUE(pollUntil([&] { return mixer->position(v) >= 0.1; }));
    EXPECT_LT(mixer->position(v), 0.5);
    EXPECT_TRUE(mixer->active(v));
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_TRUE(log.records().empty()) << log.records().front().line();
}

TEST_F(MixerAudioBackendTest, AOneShotEndsByItselfWhileALoopOutlivesItsLength) {
    // The same clip is started twice, so only the loop flag, the third parameter, can explain the
    // different ends.
    VoiceId once = mixer->start(Tick, {});
    VoiceId looped = mixer->start(Tick, {1.0f, 1.0f, true});
    const int onceChannel = mixer->channel(once), loopChannel = mixer->channel(looped);
    ASSERT_GE(onceChannel, 0);
    ASSERT_GE(loopChannel, 0);

    ASSERT_TRUE(pollUntil([&] { return !mixer->active(once); })) << "a 0.12 s blip should finish by itself";
    EXPECT_FALSE(Mix_Playing(onceChannel));
    // A voice that has ended reports position 0 and channel -1.
    EXPECT_EQ(mixer->position(once), 0.0);
    EXPECT_EQ(mixer->channel(once), -1);

    // Past twice its length the loop still sounds, its position wrapped inside the clip.
    runFor(0.25);
    // The loop has now run for about 0.12 + 0.25 = 0.37 s, so a position that did not wrap would
    // be well over the clip's 0.12 s.
    EXPECT_TRUE(mixer->active(looped));
    EXPECT_TRUE(Mix_Playing(loopChannel));
    EXPECT_GE(mixer->position(looped), 0.0);
    EXPECT_LT(mixer->position(looped), Tick.length);
}

TEST_F(MixerAudioBackendTest, VolumePauseAndStopReachTheMixer) {
    VoiceId v = mixer->start(Theme, {0.5f, 1.0f, true});
    const int ch = mixer->channel(v);
    ASSERT_GE(ch, 0);
    // Passing -1 reads the volume without changing it. SDL_mixer's scale ends at 128, so a gain of
    // 0.5 gives 64.
    EXPECT_EQ(Mix_Volume(ch, -1), 64) << "set before the channel starts";

    struct Case {
        float gain, master;
        int mixerVolume;
    };
    // The expected value is gain x master x 128: 0.5 x 0.5 gives 32, as does 1.0 x 0.25. A zero in
    // either silences the voice, and the last case shows it comes back to full.
    for (Case c : {Case{1.0f, 1.0f, 128}, Case{0.5f, 0.5f, 32}, Case{0.0f, 1.0f, 0}, Case{1.0f, 0.25f, 32},
                   Case{0.8f, 0.0f, 0}, Case{1.0f, 1.0f, 128}}) {
        mixer->setMasterVolume(c.master);
        mixer->setParams(v, {c.gain, 1.0f, true});
        EXPECT_EQ(Mix_Volume(ch, -1), c.mixerVolume) << "gain " << c.gain << ", master " << c.master;
    }
    // The loop left the master at 1, so this sets the channel to 64. Only the master changes after
    // it, and that alone must bring the channel down to 32.
    mixer->setParams(v, {0.5f, 1.0f, true});
    mixer->setMasterVolume(0.5f);
    EXPECT_EQ(Mix_Volume(ch, -1), 32) << "a new master volume reaches voices already sounding";

    // Waits for a position above zero, since zero is also what a stopped voice reports and would
    // prove nothing about holding a place.
    ASSERT_TRUE(pollUntil([&] { return mixer->position(v) > 0.02; }));
    mixer->setPaused(v, true);
    EXPECT_TRUE(Mix_Paused(ch));
    EXPECT_TRUE(mixer->paused(v));
    EXPECT_TRUE(mixer->active(v)) << "a paused voice is still active";
    const double held = mixer->position(v);
    // Updates keep arriving while the voice is paused, so its position must ignore the time they
    // carry.
    runFor(0.05);
    EXPECT_EQ(mixer->position(v), held) << "a paused voice holds its place";

    mixer->setPaused(v, false);
    EXPECT_FALSE(Mix_Paused(ch));
    ASSERT_TRUE(pollUntil([&] { return mixer->position(v) > held; }));

    mixer->stop(v);
    EXPECT_FALSE(Mix_Playing(ch));
    EXPECT_FALSE(mixer->active(v));
    EXPECT_EQ(mixer->position(v), 0.0);
}

TEST_F(MixerAudioBackendTest, MoreVoicesThanTheFirstChannelsAllSound) {
    std::set<int> channels;
    std::vector<VoiceId> voices;
    // Five more than the first channels, so the back end has to allocate more while the earlier
    // voices are still sounding.
    for (int i = 0; i < MixerAudioBackend::FirstChannels + 5; ++i) voices.push_back(mixer->start(Theme, {}));
    for (VoiceId v : voices) {
        EXPECT_TRUE(mixer->active(v));
        const int ch = mixer->channel(v);
        ASSERT_GE(ch, 0) << "voice " << v;
        EXPECT_TRUE(Mix_Playing(ch));
        channels.insert(ch);
    }
    EXPECT_EQ(channels.size(), voices.size()) << "each voice on a channel of its own";
    EXPECT_GT(mixer->channelCount(), MixerAudioBackend::FirstChannels);
    EXPECT_TRUE(log.records().empty());

    // A channel whose voice was stopped is taken again rather than a new one allocated.
    const int count = mixer->channelCount();
    // Read before the stop, because a voice that is no longer active has no channel to report.
    const int freed = mixer->channel(voices[3]);
    mixer->stop(voices[3]);
    VoiceId again = mixer->start(Tick, {});
    EXPECT_EQ(mixer->channel(again), freed);
    EXPECT_EQ(mixer->channelCount(), count);
}

TEST_F(MixerAudioBackendTest, PastTheLastChannelVoicesPlaySilentlyWithOneWarning) {
    std::vector<VoiceId> voices;
    // Looped, so that no voice ends during the test and frees a channel for a later one; gain 0
    // keeps them quiet.
    for (int i = 0; i < MixerAudioBackend::MaxChannels + 3; ++i) voices.push_back(mixer->start(Theme, {0.0f, 1.0f, true}));
    EXPECT_EQ(mixer->channelCount(), MixerAudioBackend::MaxChannels);
    for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
        EXPECT_TRUE(mixer->active(voices[i]));
        // Compares two truths: voices 0 to 255 must have a channel, and the three from 256 on must
        // not.
        EXPECT_EQ(mixer->channel(voices[i]) < 0, i >= MixerAudioBackend::MaxChannels) << "voice " << i;
    }
    // Three voices found no channel, yet only the first of them may warn.
    EXPECT_EQ(log.records().size(), 1u);
    EXPECT_TRUE(log.containsSubstring(LogLevel::Warn, "audio: all 256 channels are busy"));
    // The silent ones still move on in real time.
    ASSERT_TRUE(pollUntil([&] { return mixer->position(voices.back()) > 0.02; }));
}

TEST_F(MixerAudioBackendTest, AClipThatCannotSoundPlaysSilentlyForItsLengthWithOneError) {
    struct Case {
        AudioClipInfo clip;
        std::string error;
    };
    const std::string content = TOWNGUARD_SOURCE_CONTENT;
    // No path at all, a path with no file, and a file that exists but holds no sound. The last two
    // messages stop at the colon because the library's own reason follows it.
    const Case cases[] = {
        {{"Unfiled", 0.05, ""}, "audio: clip \"Unfiled\" has no file; it plays silently"},
        {{"Gone", 0.05, "audio/no_such_sound.wav"}, "audio: cannot load " + content + "/audio/no_such_sound.wav: "},
        {{"NotASound", 0.05, "clips.json"}, "audio: cannot load " + content + "/clips.json: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.name);
        // Emptied for each case, so the count below belongs to this clip alone.
        log.clear();
        VoiceId first = mixer->start(c.clip, {});
        VoiceId second = mixer->start(c.clip, {});
        for (VoiceId v : {first, second}) {
            EXPECT_TRUE(mixer->active(v)) << "it plays, silently";
            EXPECT_EQ(mixer->channel(v), -1);
        }
        ASSERT_EQ(log.records().size(), 1u) << "one error for the clip, not one a play";
        EXPECT_EQ(log.records()[0].level, LogLevel::Error);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(log.records()[0].message.rfind(c.error, 0), 0u) << log.records()[0].message;
        ASSERT_TRUE(pollUntil([&] { return !mixer->active(first) && !mixer->active(second); }))
            << "a silent voice ends at its clip's length";
    }
}

TEST_F(MixerAudioBackendTest, ADeviceThatCannotOpenFallsBackToTheDummyDriverWithAWarning) {
    // The fixture has already opened the dummy driver; that back end must go before another can be
    // built on a different driver.
    mixer.reset();
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    mixer = std::make_unique<MixerAudioBackend>(TOWNGUARD_SOURCE_CONTENT);
    // Put back for the tests that follow. The constructor has already tried the bad driver by now,
    // as the warning checked below shows.
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, LogLevel::Warn);
    EXPECT_EQ(log.records()[0].message.rfind("audio: cannot open a sound device", 0), 0u);
    EXPECT_NE(log.records()[0].message.find("; playing silently"), std::string::npos);
    ASSERT_TRUE(mixer->open());
    // Names the driver actually in use, which shows that the fallback took place and was not
    // merely logged.
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    VoiceId once = mixer->start(Tick, {});
    ASSERT_GE(mixer->channel(once), 0);
    EXPECT_TRUE(pollUntil([&] { return !mixer->active(once); })) << "the dummy driver plays the clip through";
}

// The generator's --check notices a sound file that is not what it makes.
TEST(SoundFiles, TheGeneratorCheckFindsAChangedFile) {
    // The generator is looked for beside the program TOWNGUARD_BIN names, so it has to be built
    // before this test runs.
    const std::string generator =
        (std::filesystem::path(TOWNGUARD_BIN).parent_path() / "townguard-soundgen").string();
    ASSERT_TRUE(std::filesystem::exists(generator)) << generator << " is built with the tools";
    tg::test::TempDir dir;
    // Works on a copy, so the byte changed below never reaches the source tree.
    std::filesystem::copy(std::string(TOWNGUARD_SOURCE_CONTENT) + "/audio", dir.file("audio"));
    const std::string check = generator + " --check " + dir.path() + " 2>/dev/null";
    // The unchanged copy must pass first; otherwise the failure at the end could have some other
    // cause than the changed byte.
    EXPECT_EQ(std::system(check.c_str()), 0) << "the committed sounds are what the generator makes";

    {
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file, so a single byte differs. The enclosing block closes the stream, which writes
        // the byte out before the generator reads the file.
        std::fstream f(dir.file("audio/coin_tick.wav"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1000);
        f.put('\x7f');
    }
    EXPECT_NE(std::system(check.c_str()), 0);
}

}  // namespace
