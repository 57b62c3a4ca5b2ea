// The readers' fuzzing corpus (tests/fixtures/fuzz): every kept input replays without a fault,
// inputs that once broke the readers are still refused, and a short, seeded mutation pass over
// the corpus finds no crash, no escaped exception and no self-contradicting verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "fuzz/SceneFuzz.h"

namespace {

const std::string Corpus = std::string(TOWNGUARD_TEST_FIXTURES) + "/fuzz";

struct Input {
    std::string name;
    std::string text;
};

std::vector<Input> corpus() {
    std::vector<Input> out;
    for (auto& e : std::filesystem::directory_iterator(Corpus)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        out.push_back({e.path().filename().string(), ss.str()});
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

// "refuse-*" once got through or broke a reader and must be refused; "sound-*" must build.
TEST(FuzzCorpus, KeptInputsReplayWithTheirVerdicts) {
    std::vector<Input> inputs = corpus();
    ASSERT_FALSE(inputs.empty());
    for (const Input& in : inputs) {
        tg::fuzz::Outcome o = tg::fuzz::runInput(in.text);
        if (in.name.starts_with("refuse-")) {
            EXPECT_FALSE(o.sceneSound) << in.name;
            EXPECT_FALSE(o.scriptRead) << in.name;
        }
        if (in.name.starts_with("sound-")) {
            EXPECT_TRUE(o.sceneSound) << in.name;
        }
    }
}

// The mutations libFuzzer's dictionary also offers: the tokens that reach the readers' corners.
const char* const Tokens[] = {"[",         "]",        "{",          "}",        "\"template\": ", "\"overrides\": ",
                              "\"ref\": ", "1e400",    "-1e300",     "nan",      "inf",            "1e308",
                              "null",      "\"\"",     ",",          ":",        "\n==== Guard\n", "/",
                              ".",         "at ",      " quit\n",    "\"name\": ", "\"children\": [", "0"};

std::string mutate(std::string s, const std::vector<Input>& all, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    int steps = 1 + static_cast<int>(pick(4));
    for (int k = 0; k < steps; ++k) {
        std::size_t at = pick(s.size() + 1);
        switch (pick(6)) {
            case 0:  // flip a bit
                if (!s.empty()) s[std::min(at, s.size() - 1)] ^= static_cast<char>(1 << pick(8));
                break;
            case 1:  // drop a span
                s.erase(at, pick(16) + 1);
                break;
            case 2:  // repeat a span
                if (at < s.size()) s.insert(at, s.substr(at, pick(64) + 1));
                break;
            case 3:  // insert a token
            case 4: s.insert(at, Tokens[pick(std::size(Tokens))]); break;
            default: {  // splice in a piece of another input
                const std::string& other = all[pick(all.size())].text;
                std::size_t from = pick(other.size() + 1);
                s.insert(at, other.substr(from, pick(256) + 1));
            }
        }
    }
    return s;
}

TEST(FuzzCorpus, ShortMutationPassKeepsEveryReaderSound) {
    std::vector<Input> inputs = corpus();
    std::mt19937 rng(20261223);
    int read = 0, sound = 0, scripts = 0, runs = 0;
    for (int round = 0; round < 300; ++round)
        for (const Input& in : inputs) {
            // The large mission scenes cost most; they get a tenth of the rounds.
            if (in.text.size() > 50000 && round % 10 != 0) continue;
            tg::fuzz::Outcome o = tg::fuzz::runInput(mutate(in.text, inputs, rng));
            read += o.sceneRead;
            sound += o.sceneSound;
            scripts += o.scriptRead;
            ++runs;
        }
    // The pass reaches past the JSON reader: mutated files still build, and scripts still read.
    EXPECT_GT(read, runs / 10);
    EXPECT_GT(sound, 0);
    EXPECT_GT(scripts, 0);
}

}  // namespace
