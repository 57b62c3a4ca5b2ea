// The preference keys and the progress and store rules they carry.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

#include <climits>

using namespace tg::game;

namespace {

// Checks the typed preference keys and the functions built on them: ownership, level unlocking,
// coin payments, purchases and mission choice. Each test gets a new fixture, and with it an engine
// whose store starts empty; the functions under test take no store argument and work on that one.
// Tables whose rows write to the store call freshStore() first, so that no row sees the values of
// the one before. Raw Prefs::getInt reads stand beside the typed ones where the exact stored name
// matters.
class PrefKeys : public ::testing::Test {
protected:
    tg::Engine engine;  // with a fresh in-memory store of its own
    // Starts again from an empty store.
    void freshStore() { engine.add<tg::PrefsSystem>(); }
};

}  // namespace

TEST_F(PrefKeys, AFreshInstallReadsAsAFirstVisit) {
    EXPECT_EQ(get(keys::TotalEarning), 0);
    EXPECT_EQ(get(keys::UnlockedMission), 0);
    EXPECT_EQ(get(keys::M1UnlockedLevel), 0);
    EXPECT_EQ(get(keys::M2UnlockedLevel), 0);
    EXPECT_EQ(get(keys::Sound), 0) << "sound on";
    EXPECT_EQ(get(keys::Quality), 0);
    EXPECT_EQ(get(keys::Rewards), 0.0f);
    EXPECT_EQ(get(keys::GameOver), "");
    EXPECT_EQ(get(gunKey(0)), 0) << "no gun owned before the store opens";
    // These two write to the store, so they have to come after the reads above, which expect
    // nothing in it.
    ownFirstGun();
    ownFirstVehicle();
    EXPECT_EQ(tg::Prefs::getInt("Gun1", 0), 1);
    EXPECT_EQ(tg::Prefs::getInt("Vehicle1", 0), 1);
}

TEST_F(PrefKeys, OwnershipKeysCountFromOneAndAPositionOutsideTheListFallsBackToTheFirst) {
    struct Case {
        int position;
        const char* gun;
        const char* vehicle;
        bool fault;
    };
    for (const Case& c : std::vector<Case>{
             {0, "Gun1", "Vehicle1", false},
             {4, "Gun5", "Vehicle5", false},
             {9, "Gun10", "Vehicle10", false},
             {10, "Gun1", "Vehicle1", true},
             {-1, "Gun1", "Vehicle1", true},
             {INT_MAX, "Gun1", "Vehicle1", true},
         }) {
        SCOPED_TRACE(c.position);
        // A new capture for each row, so that the count below belongs to this position alone.
        tg::LogCapture log;
        EXPECT_EQ(gunKey(c.position).name, c.gun);
        EXPECT_EQ(vehicleKey(c.position).name, c.vehicle);
        // gunKey and vehicleKey each log one error for a position outside 0 to 9, so a bad
        // position gives two.
        EXPECT_EQ(log.messages(tg::LogLevel::Error).size(), c.fault ? 2u : 0u);
    }
}

TEST_F(PrefKeys, EachMissionHasItsOwnUnlockCounterAndOtherValuesHaveNone) {
    // The result is dereferenced unchecked, which is fine only for missions 0 and 1; other values
    // give an empty result.
    EXPECT_EQ(unlockCounterKey(0)->name, "M1UnlockedLevel");
    EXPECT_EQ(unlockCounterKey(1)->name, "M2UnlockedLevel");
    EXPECT_FALSE(unlockCounterKey(2));
    EXPECT_FALSE(unlockCounterKey(-1));
}

TEST_F(PrefKeys, CompletingALevelAdvancesTheCounterOnlyAtTheHighestUnlockedLevel) {
    struct Case {
        const char* what;
        std::int32_t mission, m1, m2, level;
        std::int32_t m1After, m2After;
    };
    for (const Case& c : std::vector<Case>{
             {"highest level of mission 0", 0, 3, 0, 3, 4, 0},
             {"lower level of mission 0", 0, 5, 0, 3, 5, 0},
             {"highest level of mission 1", 1, 2, 6, 6, 2, 7},
             {"no mission selected", 2, 3, 3, 3, 3, 3},
             {"counter at the largest int stays", 0, INT_MAX, 0, INT_MAX, INT_MAX, 0},
         }) {
        SCOPED_TRACE(c.what);
        // Rewards adds up over completions, so on a store kept from the row before, the second row
        // would read 0.04 instead of 0.02.
        freshStore();
        set(keys::UnlockedMission, c.mission);
        set(keys::M1UnlockedLevel, c.m1);
        set(keys::M2UnlockedLevel, c.m2);
        set(keys::Level, c.level);
        set(keys::TotalEarning, 100);
        // The return value says whether a counter moved: 3 to 4 is true, while a counter already
        // at INT_MAX cannot grow and gives false.
        EXPECT_EQ(completeLevel(420), c.m1After != c.m1 || c.m2After != c.m2);
        EXPECT_EQ(get(keys::M1UnlockedLevel), c.m1After);
        EXPECT_EQ(get(keys::M2UnlockedLevel), c.m2After);
        // 100 from the setup plus the 420 paid.
        EXPECT_EQ(get(keys::TotalEarning), 520) << "the coins are always paid";
        EXPECT_FLOAT_EQ(get(keys::Rewards), 0.02f);
    }
}

TEST_F(PrefKeys, ReplayingALevelJustCompletedPaysAgainButUnlocksNothing) {
    set(keys::Level, 0);
    // Level 0 equals the counter, still 0, so the counter goes to 1.
    EXPECT_TRUE(completeLevel(400));
    // Level 0 is now below the counter of 1, so only the coins and the reward are added: 400 + 449
    // = 849, and 0.02 twice.
    EXPECT_FALSE(completeLevel(449));
    EXPECT_EQ(get(keys::M1UnlockedLevel), 1);
    EXPECT_EQ(get(keys::TotalEarning), 849);
    EXPECT_FLOAT_EQ(get(keys::Rewards), 0.04f);
}

TEST_F(PrefKeys, TheBalanceSaturatesInsteadOfWrapping) {
    set(keys::TotalEarning, INT_MAX - 10);
    // Only 10 short of the limit, so adding 100 has to stop at INT_MAX.
    addCoins(100);
    EXPECT_EQ(get(keys::TotalEarning), INT_MAX);
    // Completing a level pays under the same limit.
    completeLevel(449);
    EXPECT_EQ(get(keys::TotalEarning), INT_MAX);

    set(keys::TotalEarning, 50);
    tg::LogCapture log;
    // A negative amount is refused with one warning and leaves the balance as it was.
    addCoins(-500);
    EXPECT_EQ(get(keys::TotalEarning), 50) << "only purchases lower the balance";
    EXPECT_EQ(log.messages(tg::LogLevel::Warn).size(), 1u);
    // The sum is held at the lower end of the range too.
    EXPECT_EQ(addSaturating(INT_MIN, -1), INT_MIN);
}

TEST_F(PrefKeys, APurchaseNeedsTheCoinsAndAnUnownedItemAndNeverLeavesTheBalanceNegative) {
    struct Case {
        const char* what;
        std::int32_t balance, owned, price;
        bool bought;
        std::int32_t balanceAfter;
    };
    // The last two rows keep odd prices from slipping through: 10 minus -INT_MAX would overflow,
    // and a free item is still refused while the balance is below 0.
    for (const Case& c : std::vector<Case>{
             {"exactly the price", 1500, 0, 1500, true, 0},
             {"more than the price", 2000, 0, 1500, true, 500},
             {"one coin short", 1499, 0, 1500, false, 1499},
             {"already owned", 5000, 1, 1500, false, 5000},
             {"negative price", 10, 0, -INT_MAX, false, 10},
             {"negative balance, free item", -5, 0, 0, false, -5},
         }) {
        SCOPED_TRACE(c.what);
        freshStore();
        set(keys::TotalEarning, c.balance);
        set(gunKey(3), c.owned);
        EXPECT_EQ(buyGun(3, c.price), c.bought);
        EXPECT_EQ(get(keys::TotalEarning), c.balanceAfter);
        // Position 3 is stored as "Gun4". A refused purchase must leave the flag as the row set
        // it, so an owned gun stays at 1.
        EXPECT_EQ(tg::Prefs::getInt("Gun4", 0), c.bought ? 1 : c.owned);
    }
    freshStore();
    set(keys::TotalEarning, 900);
    // The last position, bought for the whole balance, is stored under a two-digit name.
    EXPECT_TRUE(buyVehicle(9, 900));
    EXPECT_EQ(tg::Prefs::getInt("Vehicle10", 0), 1);
}

TEST_F(PrefKeys, PlayStartsTheSelectedMissionAtItsHighestUnlockedLevel) {
    selectMission(1);
    set(keys::M2UnlockedLevel, 4);
    // Mission 1 goes by the second counter, so levels 0 to 4 may be picked.
    EXPECT_TRUE(pickLevel(2));
    EXPECT_EQ(get(keys::Level), 2);
    EXPECT_FALSE(pickLevel(5)) << "above the counter";
    EXPECT_FALSE(pickLevel(-1));
    // A refused pick leaves the earlier choice in place.
    EXPECT_EQ(get(keys::Level), 2);
    EXPECT_TRUE(playSelectedMission());
    EXPECT_EQ(get(keys::Level), 4) << "whatever level was picked";

    selectMission(7);  // no such mission: no level handling at all
    EXPECT_FALSE(selectedUnlockCounter());
    EXPECT_FALSE(pickLevel(0));
    EXPECT_FALSE(playSelectedMission());
    // None of the refused calls wrote to the stored level.
    EXPECT_EQ(get(keys::Level), 4);
}
