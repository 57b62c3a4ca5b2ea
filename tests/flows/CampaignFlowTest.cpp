// The whole campaign, played headless by the bot of --autoplay from a fresh store: every level of
// both missions entered as a player enters it (the level selection's play button starts the
// selected mission at its highest open level), won before its clock runs out (the survival level
// by lasting until it does), paid for by the real mission-complete panel and unlocking the next
// one. As soon as the coins allow, the rifle is bought and chosen in the main menu's gun store, as a
// player would, and carried from then on. At the end the coins, the unlock counters and the kills
// are checked against what the level table asks and pays and the store took.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/data/Value.h"
#include "support/GameRun.h"

using tgtest::GameRun;
using tgtest::RunResult;

namespace {

constexpr double Dt = 1.0 / 60.0;
constexpr int SurvivalLevel = 7;

std::string at(double seconds, const std::string& action) {
    std::ostringstream s;
    s << "at " << seconds << " " << action << "\n";
    return s.str();
}

// A level as the table describes it: its limit and the kills its steps ask for.
struct Row {
    int mission;
    int level;
    double seconds;
    int kills;  // the "Kill N" steps' N summed; on the survival level, all its zones release
};

std::vector<Row> levelTable() {
    tg::ParseResult r = tg::readJsonFile(tgtest::contentDir() + "/missions/levels.json");
    if (!r.value) throw std::runtime_error(r.error);
    std::vector<Row> rows;
    const tg::Value::Array& missions = r.value->find("missions")->asArray();
    for (std::size_t m = 0; m < missions.size(); ++m) {
        const tg::Value::Array& levels = missions[m].find("levels")->asArray();
        for (std::size_t l = 0; l < levels.size(); ++l) {
            Row row{static_cast<int>(m), static_cast<int>(l), levels[l].find("seconds")->asNumber(), 0};
            for (const tg::Value& step : levels[l].find("steps")->asArray()) {
                int n = 0;
                if (std::sscanf(step.asString().c_str(), "Kill %d", &n) == 1) row.kills += n;
                if (step.asString() == "Survive")
                    for (const tg::Value& z : levels[l].find("zones")->asArray())
                        row.kills += static_cast<int>(z.find("count")->asNumber());
            }
            rows.push_back(row);
        }
    }
    return rows;
}

int killsOnThePanel(const RunResult& r) {
    const std::string prefix = "level over kills ";
    for (const tg::LogRecord& rec : r.records)
        if (rec.message.rfind(prefix, 0) == 0) return std::atoi(rec.message.c_str() + prefix.size());
    return -1;
}

TEST(CampaignFlow, TheBotClearsEveryLevelOfBothMissionsFromAFreshStoreUnlockingAsItGoes) {
    const std::vector<Row> rows = levelTable();
    ASSERT_EQ(rows.size(), 30u);
    GameRun run;
    run.autoplay = true;
    run.stopWhenOver = true;
    int paid = 0, spent = 0, killed = 0, asked = 0;
    const int RiflePrice = 1500;  // content/guns.json
    std::printf("%-10s %5s %8s %8s %7s %5s\n", "mission", "level", "limit s", "won at s", "margin", "kills");
    for (const Row& row : rows) {
        const std::string scene = row.mission == 0 ? "Mission1" : "Mission2";
        const std::string counter = row.mission == 0 ? "M1UnlockedLevel" : "M2UnlockedLevel";
        SCOPED_TRACE(scene + " level " + std::to_string(row.level));
        ASSERT_EQ(run.getInt(counter), row.level) << "the level before opened this one";
        const int before = run.getInt("TotalEarning");
        // The mission picked, then play: the selection writes its open level to "Level" and loads
        // the mission behind the loading screen. The bot waits out the briefing and plays; the
        // run ends a second after the result panel (the quit is a safety net far past any limit).
        RunResult r = run.play("LevelSelection", at(0.3, "click " + scene) + at(0.6, "click Play") + at(600, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const long entered = r.frameOf("trace scene " + scene);
        ASSERT_GE(entered, 0) << "the play button never reached the mission\n" << r.all();
        const long won = r.frameOf("trace active Canvas/CompletePanel 1");
        ASSERT_GE(won, 0) << "lost: " << (r.has("info Time's Up You Are Late") ? "out of time" : "shot down");
        EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1"));
        // The clock counts from the mission's first frame; the panel opens 2 s after the last step.
        const double finished = static_cast<double>(won - entered) * Dt - 2.0;
        const int kills = killsOnThePanel(r);
        std::printf("%-10s %5d %8.0f %8.1f %6.0f%% %5d\n", scene.c_str(), row.level, row.seconds, finished,
                    100.0 * (1.0 - finished / row.seconds), kills);
        if (row.level == SurvivalLevel) {
            // Held out until the clock ran out: the zones hold more than their waves can bring.
            EXPECT_GE(finished, row.seconds - 0.5);
            EXPECT_LT(kills, row.kills);
            EXPECT_GT(kills, 0) << "the waves came and were fought";
        } else {
            EXPECT_LT(finished, 0.75 * row.seconds) << "won, but with little time to spare";
            EXPECT_EQ(kills, row.kills) << "every kill the steps ask for, each counted once";
        }
        const int earned = run.getInt("TotalEarning") - before;
        EXPECT_GE(earned, 400);
        EXPECT_LE(earned, 449);
        EXPECT_EQ(run.getInt(counter), row.level + 1) << "the next level is open";
        EXPECT_EQ(run.getInt("Level"), row.level) << "the selection started the highest open level";
        paid += earned;
        killed += kills;
        asked += row.level == SurvivalLevel ? kills : row.kills;

        // The rifle, once the coins are there: into the gun store, its second gun, buy, choose.
        if (run.getInt("Gun2") == 0 && run.getInt("TotalEarning") >= RiflePrice) {
            const int balance = run.getInt("TotalEarning");
            RunResult store = run.play("MainMenu", at(0.3, "press AdPlaceholderControls.closeRewardedVideo") +
                                                       at(1.5, "click Guns") + at(1.7, "call GunSelection.SelectGun 1") +
                                                       at(2.0, "click Buy") + at(2.4, "click Select") + at(2.6, "quit"));
            ASSERT_EQ(store.status, 0) << store.all();
            ASSERT_EQ(run.getInt("Gun2"), 1) << "bought";
            ASSERT_EQ(run.getInt("Gun", -1), 1) << "chosen";
            EXPECT_EQ(run.getInt("TotalEarning"), balance - RiflePrice);
            spent += RiflePrice;
        }
    }
    EXPECT_EQ(spent, RiflePrice) << "the rifle was bought on the way";
    EXPECT_EQ(run.getInt("M1UnlockedLevel"), 15);
    EXPECT_EQ(run.getInt("M2UnlockedLevel"), 15);
    EXPECT_EQ(run.getInt("TotalEarning"), paid - spent) << "nothing but the thirty panels paid, the store took the rifle's price";
    EXPECT_GE(paid, 30 * 400);
    EXPECT_LE(paid, 30 * 449);
    EXPECT_NEAR(run.getFloat("Rewards"), 30 * 0.02f, 1e-4);
    EXPECT_EQ(killed, asked);
}

}  // namespace
