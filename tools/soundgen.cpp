// townguard-soundgen: synthesises the game's sounds into content/audio/.
//
//   townguard-soundgen [CONTENT_DIR]          writes content/audio/<clip>.wav
//   townguard-soundgen --check [CONTENT_DIR]  exits 1 if a written sound differs from what this makes
//
// Every sound is 16-bit mono PCM at 22050 Hz, made from sines, a little noise of our own generator
// and simple envelopes, so that the files come out the same on every run. Each one's length in
// samples is fixed here; content/clips.json gives the same length in seconds (the clip list
// refuses a clip whose file is of another length).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GeneratedFile.h"

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

using Samples = std::vector<double>;

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * Rate)); }

// Equal-tempered pitch: semitones from A4.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A small repeatable noise source (xorshift), so the static of the briefing is the same each run.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
    }
};

// A soft-edged tone: sine with a few quiet harmonics, attack then exponential decay. Added into
// `out` from sample `at`; with `wrap` the tail runs round to the start (for loops).
void tone(Samples& out, double at, double freq, double seconds, double gain, double attack, double decay,
          bool wrap = false, double bright = 0.3) {
    const int start = samplesFor(at);
    const int n = samplesFor(seconds);
    const int size = static_cast<int>(out.size());
    for (int i = 0; i < n; ++i) {
        int k = start + i;
        if (k >= size) {
            if (!wrap) break;
            k %= size;
        }
        const double t = static_cast<double>(i) / Rate;
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        // Close every note to silence over its last 10 ms so nothing clicks.
        const double tail = (n - i) / (0.01 * Rate);
        if (tail < 1.0) env *= tail;
        const double ph = TwoPi * freq * t;
        const double v = std::sin(ph) + bright * 0.5 * std::sin(2.0 * ph) + bright * 0.25 * std::sin(3.0 * ph);
        out[k] += gain * env * v;
    }
}

// Fades the first and last `seconds` of the sound in and out.
void fadeEnds(Samples& s, double in, double outSeconds) {
    const int ni = samplesFor(in), no = samplesFor(outSeconds), n = static_cast<int>(s.size());
    for (int i = 0; i < ni && i < n; ++i) s[i] *= static_cast<double>(i) / ni;
    for (int i = 0; i < no && i < n; ++i) s[n - 1 - i] *= static_cast<double>(i) / no;
}

// ---- the sounds ----

// A bright two-step blip, high and quick, for every coin counted.
Samples coinTick() {
    Samples s(samplesFor(0.12), 0.0);
    tone(s, 0.0, note(19), 0.05, 0.45, 0.002, 0.02, false, 0.6);   // E6
    tone(s, 0.04, note(26), 0.08, 0.5, 0.002, 0.03, false, 0.6);   // B6
    return s;
}

// C major rising, C5 E5 G5 C6, the top note held and a chord under it at the end.
Samples levelComplete() {
    Samples s(samplesFor(2.6), 0.0);
    const int rise[] = {3, 7, 10, 15};  // C5 E5 G5 C6 from A4
    for (int i = 0; i < 4; ++i) tone(s, 0.18 * i, note(rise[i]), i < 3 ? 0.6 : 1.9, 0.32, 0.008, i < 3 ? 0.25 : 0.7);
    for (int st : {-9, -5, -2}) tone(s, 0.72, note(st), 1.85, 0.14, 0.05, 0.8, false, 0.1);  // C4 E4 G4
    fadeEnds(s, 0.0, 0.15);
    return s;
}

// C minor falling, G4 Eb4 C4, then a long low C3 with its minor third: slower and darker.
Samples levelFailed() {
    Samples s(samplesFor(2.2), 0.0);
    const int fall[] = {-2, -6, -9};  // G4 Eb4 C4
    for (int i = 0; i < 3; ++i) tone(s, 0.32 * i, note(fall[i]), 0.55, 0.34, 0.01, 0.3, false, 0.15);
    tone(s, 0.96, note(-21), 1.2, 0.38, 0.02, 0.45, false, 0.4);  // C3, long
    tone(s, 0.96, note(-18), 1.2, 0.16, 0.02, 0.45, false, 0.1);  // Eb3 over it
    fadeEnds(s, 0.0, 0.2);
    return s;
}

// A soft radio bed for the typed briefing: band-limited static that breathes, a low carrier hum
// and a quiet two-note pad.
Samples briefing() {
    Samples s(samplesFor(6.0), 0.0);
    Noise noise;
    double low = 0.0, lower = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // Two one-pole low-passes, the difference of which is a band round a radio's voice range.
        const double n = noise.next();
        low += 0.35 * (n - low);
        lower += 0.04 * (n - lower);
        const double band = low - lower;
        const double breathe = 0.6 + 0.4 * std::sin(TwoPi * 0.37 * t) * std::sin(TwoPi * 0.11 * t + 1.0);
        const double hum = 0.05 * std::sin(TwoPi * 110.0 * t) + 0.02 * std::sin(TwoPi * 220.0 * t);
        s[i] = 0.16 * band * breathe + hum;
    }
    tone(s, 0.0, note(-12), 6.0, 0.08, 1.5, 8.0, false, 0.0);  // A3
    tone(s, 0.0, note(-5), 6.0, 0.06, 2.0, 8.0, false, 0.0);   // E4
    fadeEnds(s, 0.4, 0.6);
    return s;
}

// A calm loop of 16 s: A minor, F, C, G, two bars each at 120 beats a minute, a pad, a soft
// bass on the beats and a plucked line of eighth notes. Tails wrap round so the loop is seamless.
Samples missionTheme() {
    Samples s(samplesFor(16.0), 0.0);
    const double beat = 0.5;
    // Each chord: bass note and three chord tones, in semitones from A4.
    const int chords[4][4] = {{-24, 0, 3, 7}, {-28, -4, 0, 3}, {-33, -9, -5, -2}, {-26, -2, 2, 5}};
    for (int c = 0; c < 4; ++c) {
        const double bar = 4.0 * c;  // two bars of four beats, 4 s a chord
        for (int k = 1; k < 4; ++k) tone(s, bar, note(chords[c][k] - 12), 4.2, 0.07, 0.6, 3.0, true, 0.05);
        for (int b = 0; b < 8; ++b) tone(s, bar + b * beat, note(chords[c][0]), 0.45, 0.22, 0.01, 0.2, true, 0.5);
        // The line climbs the chord and comes back, the last time through an octave up once.
        const int shape[8] = {1, 2, 3, 2, 1, 2, 3, 2};
        for (int e = 0; e < 16; ++e) {
            const int k = shape[e % 8];
            const int pitch = chords[c][k] + (e >= 8 && e % 8 == 6 ? 12 : 0);
            tone(s, bar + e * beat / 2.0, note(pitch), 0.4, 0.12, 0.004, 0.12, true, 0.35);
        }
    }
    return s;
}

// A shot: a crack of noise that dies in a few milliseconds over a low thump, 0.3 s.
Samples gunShot() {
    Samples s(samplesFor(0.3), 0.0);
    Noise noise;
    noise.state = 0x9E3779B9u;
    double low = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // Noise through a one-pole low-pass that closes as the shot dies away.
        const double k = 0.15 + 0.6 * std::exp(-t / 0.02);
        low += k * (noise.next() - low);
        s[i] = 0.8 * low * std::exp(-t / 0.05);
    }
    tone(s, 0.0, 70.0, 0.3, 0.5, 0.002, 0.06, false, 0.0);
    return s;
}

// A reload: the clip out, a short pause, the clip in and the slide, 0.6 s of clicks.
Samples gunReload() {
    Samples s(samplesFor(0.6), 0.0);
    Noise noise;
    noise.state = 0x7F4A7C15u;
    auto click = [&](double at, double gain, double freq) {
        const int start = samplesFor(at);
        for (int i = 0; i < samplesFor(0.04) && start + i < static_cast<int>(s.size()); ++i) {
            const double t = static_cast<double>(i) / Rate;
            s[static_cast<std::size_t>(start + i)] +=
                gain * std::exp(-t / 0.006) * (0.6 * noise.next() + 0.4 * std::sin(TwoPi * freq * t));
        }
    };
    click(0.02, 0.5, 1800.0);
    click(0.30, 0.6, 1400.0);
    click(0.45, 0.7, 2200.0);
    return s;
}

// An explosion: a burst of noise whose low-pass closes over a second and a half into a rumble,
// over a falling thump, with a few late crackles of debris; 1.6 s.
Samples explosion() {
    Samples s(samplesFor(1.6), 0.0);
    Noise noise;
    noise.state = 0x51ED270Bu;
    double low = 0.0, lower = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double k = 0.04 + 0.5 * std::exp(-t / 0.08);
        low += k * (noise.next() - low);
        lower += 0.05 * (low - lower);
        const double env = (t < 0.006 ? t / 0.006 : 1.0) * std::exp(-t / 0.45);
        s[i] = 0.9 * env * (0.6 * low + 1.6 * lower);
    }
    // The thump falls from 60 to 30 Hz.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 30.0 + 30.0 * std::exp(-t / 0.25);
        s[i] += 0.55 * std::exp(-t / 0.3) * std::sin(TwoPi * f * t);
    }
    for (double at : {0.35, 0.52, 0.7, 0.96}) {
        const int start = samplesFor(at);
        for (int j = 0; j < samplesFor(0.03) && start + j < static_cast<int>(s.size()); ++j)
            s[static_cast<std::size_t>(start + j)] += 0.18 * std::exp(-j / (0.004 * Rate)) * noise.next();
    }
    fadeEnds(s, 0.0, 0.05);
    return s;
}

// A civilian hurt: a short cry, a voiced tone falling from 330 to 210 Hz with a breath of noise;
// 0.35 s.
Samples civilianHurt() {
    Samples s(samplesFor(0.35), 0.0);
    Noise noise;
    noise.state = 0x3C6EF372u;
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 210.0 + 120.0 * std::exp(-t / 0.12);
        phase += TwoPi * f / Rate;
        const double env = (t < 0.02 ? t / 0.02 : 1.0) * std::exp(-t / 0.14);
        // A few harmonics, the third and fourth strongest, for an open vowel.
        const double v = 0.5 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.45 * std::sin(3 * phase) +
                         0.35 * std::sin(4 * phase) + 0.08 * noise.next();
        s[i] = 0.45 * env * v;
    }
    fadeEnds(s, 0.0, 0.03);
    return s;
}

struct Sound {
    const char* clip;
    const char* file;  // under content/
    Samples (*make)();
};

const Sound Sounds[] = {
    {"CoinTick", "audio/coin_tick.wav", coinTick},
    {"LevelComplete", "audio/level_complete.wav", levelComplete},
    {"LevelFailed", "audio/level_failed.wav", levelFailed},
    {"Briefing", "audio/briefing.wav", briefing},
    {"MissionTheme", "audio/mission_theme.wav", missionTheme},
    {"GunShot", "audio/gun_shot.wav", gunShot},
    {"GunReload", "audio/gun_reload.wav", gunReload},
    {"Explosion", "audio/explosion.wav", explosion},
    {"CivilianHurt", "audio/civilian_hurt.wav", civilianHurt},
};

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// The bytes of a 16-bit mono PCM WAV file of `s`, clamped to full scale.
std::string wav(const Samples& s) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, Rate);
    put32(out, Rate * 2);  // bytes a second
    put16(out, 2);         // bytes a frame
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (double v : s) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const auto opt = tools::readGeneratorOptions(argc, argv, "townguard-soundgen");
    if (!opt) return 2;
    int failing = 0;
    for (const Sound& sound : Sounds) {
        const std::string out = opt->content + "/" + sound.file;
        const std::string source = std::string("townguard-soundgen (") + sound.clip + ")";
        if (!tools::writeOrCheck(out, wav(sound.make()), opt->check, source, "townguard-soundgen")) ++failing;
    }
    return failing ? 1 : 0;
}
