// The gun store (a panel of the main menu) and the vehicle store as the build's scenes lay them
// out: what is owned, what a purchase costs, what it refuses, and what play hands on.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/render/RenderComponents.h"
#include "game/menus/GunSelection.h"
#include "game/menus/MainMenuScript.h"
#include "game/menus/VehicleSelection.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// The rifle, the store's second gun, and its price as content/guns.json gives it.
constexpr int Rifle = 1;
constexpr int RiflePrice = 1500;

GunSelection& gunStore(MissionScene& m) { return m.the<GunSelection>(); }

TEST(GunStore, AFreshStoreOwnsOnlyTheFirstGunAndShowsItFirst) {
    MissionScene m("MainMenu");
    EXPECT_EQ(m.store->getInt("Gun1", 0), 1);  // owned from the store's creation
    // SelectGun below is followed by the same two frames, so the badge has caught up before the
    // lock and the card are read.
    m.frames(2);                               // the lock badge follows a frame behind
    GunSelection& store = gunStore(m);
    // activeObjectIdx is a static member, so it outlives the scene; a test that leaves another gun
    // chosen has to set it back to 0.
    EXPECT_EQ(GunSelection::activeObjectIdx, 0);
    EXPECT_FALSE(store.isLocked);
    EXPECT_EQ(m.text("Canvas/GunStore/Coins/Balance"), "0");
    EXPECT_EQ(m.text("Canvas/GunStore/Stand/Name"), "Pistol");
    EXPECT_TRUE(m.object("Showroom/GunModels/Pistol").activeSelf());
    EXPECT_FALSE(m.object("Showroom/GunModels/Rifle").activeSelf());
    store.SelectGun(Rifle);
    m.frames(2);
    EXPECT_TRUE(store.isLocked);
    EXPECT_EQ(m.text("Canvas/GunStore/Card/Price"), std::to_string(RiflePrice));
    EXPECT_TRUE(m.object("Canvas/GunStore/Card/Buy").activeSelf());
    EXPECT_FALSE(m.object("Canvas/GunStore/Card/Select").activeSelf());
    EXPECT_TRUE(m.object("Canvas/GunStore/Card/Specifications/Rifle").activeSelf());
    EXPECT_FALSE(m.object("Canvas/GunStore/Card/Specifications/Pistol").activeSelf());
}

// Each case gets its own scene and preferences, so no balance or purchase carries over. With 1500
// coins the rifle leaves 0 and sets "Gun2"; with 1499 neither value changes.
TEST(GunStore, APurchaseNeedsTheCoinsAndAGunNotYetOwned) {
    struct Case {
        const char* name;
        int balance;
        int gun;
        std::map<std::string, int> owned;
        bool buys;
    } cases[] = {
        {"exactly the price", RiflePrice, Rifle, {}, true},
        {"one coin short", RiflePrice - 1, Rifle, {}, false},
        {"already owned", 10000, Rifle, {{"Gun2", 1}}, false},
        {"the first gun, everyone's", 10000, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's owned guns are copied first and the balance is added to the copy, so c.owned
        // still holds only ownership keys when the refusal branch looks a key up in it.
        std::map<std::string, int> prefs = c.owned;
        prefs["TotalEarning"] = c.balance;
        MissionScene m("MainMenu", prefs);
        m.frames(1);
        m.the<MainMenuScript>().EnableMenu(m.object("Canvas/GunStore").ref());
        GunSelection& store = gunStore(m);
        store.SelectGun(c.gun);
        m.frames(1);
        store.ShowDialogs();
        m.frames(1);
        // Ownership keys count from 1 while list positions count from 0: gun 1, the rifle, is
        // owned under "Gun2".
        const std::string key = "Gun" + std::to_string(c.gun + 1);
        if (c.buys) {
            // The default of -1 tells a balance that was written as 0 from one that is missing.
            EXPECT_EQ(m.store->getInt("TotalEarning", -1), 0);
            EXPECT_EQ(m.store->getInt(key, 0), 1);
            EXPECT_FALSE(store.isLocked);
            EXPECT_FALSE(m.active("Canvas/NotEnoughCoins"));
            // Bought is not chosen: "Gun" waits for play.
            EXPECT_EQ(m.store->getInt("Gun", -1), -1);
        } else {
            EXPECT_EQ(m.store->getInt("TotalEarning", -1), c.balance);
            // A refusal must leave ownership as it was: 1 for the rifle owned beforehand, 1 for
            // the first gun, which the store itself marks as owned, and 0 for the rifle one coin
            // short.
            EXPECT_EQ(m.store->getInt(key, 0), c.owned.count(key) ? 1 : (c.gun == 0 ? 1 : 0));
            // The same panel answers each refusal here, so it also shows with 10000 coins when the
            // gun is already owned.
            EXPECT_TRUE(m.active("Canvas/NotEnoughCoins"));
            // A second attempt takes the panel away again; OK brings the store back.
            store.ShowDialogs();
            EXPECT_FALSE(m.object("Canvas/NotEnoughCoins").activeSelf());
        }
    }
}

TEST(GunStore, PlayWithAnOwnedGunChoosesItAndGoesOnTenSecondsLater) {
    LogCapture log;
    // "Gun2" marks the rifle as owned, while "Gun" holds the chosen position counted from 0, so
    // both values of 1 refer to the same gun.
    MissionScene m("MainMenu", {{"Gun2", 1}, {"Gun", 1}});
    m.frames(2);
    GunSelection& store = gunStore(m);
    EXPECT_EQ(GunSelection::activeObjectIdx, Rifle);  // the stored choice shows first
    store.Play();
    EXPECT_EQ(m.store->getInt("Gun", -1), Rifle);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Gun :1"));
    EXPECT_TRUE(m.active("Canvas/Loading"));
    // The two waits bracket the delay: at 9.9 seconds the menu must still be active, and at 10.1
    // the next scene must be.
    m.seconds(9.9);
    EXPECT_EQ(m.scenes->activeName(), "MainMenu");
    m.seconds(0.2);
    EXPECT_EQ(m.scenes->activeName(), "LevelSelection");
    // The static choice would otherwise still point at the rifle when a later test in the same
    // process opens the store.
    GunSelection::activeObjectIdx = 0;
}

TEST(GunStore, AChosenGunTheStoreDoesNotHaveFallsBackToTheFirst) {
    LogCapture log;
    // Position 42 lies beyond the gun list. The store must land on gun 0, which is owned, so the
    // fallback also leaves it unlocked.
    MissionScene m("MainMenu", {{"Gun", 42}});
    m.frames(2);
    EXPECT_EQ(GunSelection::activeObjectIdx, 0);
    EXPECT_FALSE(gunStore(m).isLocked);
    EXPECT_TRUE(log.containsSubstring(LogLevel::Warn, "the chosen gun 42 is not in the store"));
}

// ---- the vehicle store -------------------------------------------------------------------

TEST(VehicleStore, AVehicleBoughtWithExactlyItsPriceIsThenChosenByPlay) {
    // 1200 is the price of the second vehicle, so the purchase below must bring the balance to
    // exactly 0.
    MissionScene m("Vehicle Selection", {{"TotalEarning", 1200}});
    EXPECT_EQ(m.store->getInt("Vehicle1", 0), 1);
    m.frames(1);
    VehicleSelection& store = m.the<VehicleSelection>();
    EXPECT_EQ(m.text("Canvas/Card/Price"), "Owned");
    store.NextVehicle();
    m.frames(1);
    EXPECT_TRUE(store.isLocked);
    EXPECT_EQ(m.text("Canvas/Card/Name"), "Squad Saloon");
    EXPECT_EQ(m.text("Canvas/Card/Price"), "1200");
    EXPECT_TRUE(m.object("Showroom/VehicleModels/Squad Saloon").activeSelf());
    EXPECT_FALSE(m.object("Showroom/VehicleModels/Patrol Hatchback").activeSelf());

    store.Play();  // locked: the purchase
    EXPECT_EQ(m.store->getInt("TotalEarning", -1), 0);
    EXPECT_EQ(m.store->getInt("Vehicle2", 0), 1);
    EXPECT_TRUE(store.isLocked);  // until the next frame's lock steps see it owned
    m.frames(1);
    EXPECT_FALSE(store.isLocked);
    EXPECT_EQ(m.text("Canvas/Card/Price"), "Owned");
    store.Play();
    // The gun store saves its choice counted from 0, but this one saves position + 1: the vehicle
    // at position 1 is stored as 2, matching its key "Vehicle2".
    EXPECT_EQ(m.store->getInt("Vehicle", -1), 2);  // counted from 1
    m.frames(1);
    EXPECT_EQ(m.scenes->activeName(), "LevelSelection");
}

TEST(VehicleStore, APurchaseShortOfCoinsShowsThePanelForTwoAndAHalfSeconds) {
    MissionScene m("Vehicle Selection", {{"TotalEarning", 1199}});
    m.frames(1);
    VehicleSelection& store = m.the<VehicleSelection>();
    store.SelectVehicle(1);
    m.frames(1);
    // The resting scale is read before the press, because the panel's box is already being
    // animated shortly after it.
    const Vec3 scale = m.object("Canvas/NotEnoughCoins/Box").transform().localScale();
    store.Play();
    EXPECT_TRUE(m.active("Canvas/NotEnoughCoins"));
    m.seconds(0.2);
    EXPECT_NE(m.object("Canvas/NotEnoughCoins/Box").transform().localScale(), scale);  // the punch
    // The checks fall at 0.2, 2.4 and 2.6 seconds after the press, so the panel has to close
    // between the last two.
    m.seconds(2.2);
    EXPECT_TRUE(m.active("Canvas/NotEnoughCoins"));
    m.seconds(0.2);
    EXPECT_FALSE(m.active("Canvas/NotEnoughCoins"));
    EXPECT_EQ(m.store->getInt("TotalEarning", -1), 1199);
    EXPECT_EQ(m.store->getInt("Vehicle2", 0), 0);
    EXPECT_EQ(m.store->getInt("Vehicle", -1), -1);
}

TEST(VehicleStore, EveryPositionOfTheListLocksAndBuysThroughItsOwnKey) {
    // The temporary scene lives until the end of this statement, so the size is copied out before
    // the list goes with it.
    const int count = static_cast<int>(MissionScene("Vehicle Selection").the<VehicleSelection>().vehicleList.size());
    // With fewer than two vehicles the loop below would not run and the test would pass without
    // checking anything. Position 0 is left out because it is owned from the start.
    ASSERT_GE(count, 2);
    for (int k = 1; k < count; ++k) {
        SCOPED_TRACE("position " + std::to_string(k));
        MissionScene m("Vehicle Selection", {{"TotalEarning", 100000}});
        m.frames(1);
        VehicleSelection& store = m.the<VehicleSelection>();
        store.SelectVehicle(k);
        m.frames(1);
        EXPECT_TRUE(store.isLocked);
        store.ShowDialogs();
        m.frames(1);
        EXPECT_FALSE(store.isLocked);
        EXPECT_EQ(m.store->getInt("Vehicle" + std::to_string(k + 1), 0), 1);
        // The price comes from the same position as the key, so a list and a price table that are
        // out of step show up here. The starting balance has to cover the dearest vehicle.
        EXPECT_EQ(m.store->getInt("TotalEarning", 0), 100000 - store.vehiclesPrice[static_cast<std::size_t>(k)]);
    }
}

// The one button of the vehicle store buys a locked vehicle and goes on with an owned one; its
// caption says which it will do, so that a player is not charged by a button that read "Play".
TEST(VehicleStore, ThePlayButtonSaysBuyWhilePressingItWouldSpendCoins) {
    struct Case {
        const char* name;
        int position;
        std::map<std::string, int> prefs;
        const char* before;
        const char* afterPress;  // the caption the frame after a press
    } cases[] = {
        {"the first vehicle, always owned", 0, {}, "Play", nullptr},
        {"a locked one with coins to buy it", 1, {{"TotalEarning", 1200}}, "Buy", "Play"},
        {"a locked one short of coins", 1, {{"TotalEarning", 10}}, "Buy", "Buy"},
        {"one bought on an earlier visit", 2, {{"Vehicle3", 1}}, "Play", nullptr},
        {"the last of the list, locked", -1, {{"TotalEarning", 100000}}, "Buy", "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene m("Vehicle Selection", c.prefs);
        m.frames(1);
        VehicleSelection& store = m.the<VehicleSelection>();
        // A position of -1 stands for the last vehicle, whose index is known only once the scene
        // has loaded its list.
        store.SelectVehicle(c.position >= 0 ? c.position : static_cast<int>(store.vehicleList.size()) - 1);
        m.frames(1);
        EXPECT_EQ(m.text("Canvas/Card/Play/Label"), c.before);
        EXPECT_EQ(store.isLocked, std::string(c.before) == "Buy");
        // A null afterPress marks an owned vehicle. Pressing Play there would leave for the next
        // scene, where this caption can't be read.
        if (!c.afterPress) continue;
        store.Play();
        m.frames(1);
        EXPECT_EQ(m.text("Canvas/Card/Play/Label"), c.afterPress);
        EXPECT_EQ(m.scenes->activeName(), "Vehicle Selection") << "a press that buys stays in the store";
    }
}

// The stores keep the player's sound setting rather than turning the sound full on.
TEST(Stores, OpeningAStoreKeepsTheSoundSetting) {
    for (const char* scene : {"MainMenu", "Vehicle Selection"}) {
        for (int sound : {0, 1}) {
            SCOPED_TRACE(std::string(scene) + " with Sound " + std::to_string(sound));
            // Half volume matches neither expected result, so the check passes only if opening the
            // scene applied the setting. Here 0 means sound on and 1 means muted.
            AudioListener::setVolume(0.5f);
            MissionScene m(scene, {{"Sound", sound}});
            m.frames(1);
            EXPECT_EQ(AudioListener::volume(), sound == 0 ? 1.0f : 0.0f);
        }
    }
    // The volume is global, so full sound is put back for the tests that follow.
    AudioListener::setVolume(1.0f);
}

// Each store item turns on its stand: every part of it stays inside the stand's rim as it turns
// (however big its model was made), and a vehicle stands on the stand's top rather than sinking
// into it or floating over it.
TEST(Stores, EveryItemTurnsInsideItsStandAndAVehicleStandsOnIt) {
    struct Case {
        const char* scene;
        const char* group;
        bool standsOnTop;
    };
    for (const Case& c : {Case{"MainMenu", "Showroom/GunModels", false},
                          Case{"Vehicle Selection", "Showroom/VehicleModels", true}}) {
        MissionScene m(c.scene);
        const Transform& stand = m.object("Showroom/Stand").transform();
        const float rim = stand.lossyScale().x * 0.5f;        // the unit cylinder is 1 across
        const float top = stand.position().y + stand.lossyScale().y;  // and 2 high
        const std::vector<GameObject*>& items = m.object(c.group).children();
        ASSERT_FALSE(items.empty()) << c.group;
        for (GameObject* item : items) {
            SCOPED_TRACE(std::string(c.scene) + ": " + item->name);
            const Vec3 axis = item->transform().position();
            // Only x and z are compared. The reach below is measured from the item's own axis, so
            // it can be held against the rim only if that axis is the stand's centre.
            EXPECT_LT(glm::length(Vec2(axis.x, axis.z) - Vec2(stand.position().x, stand.position().z)), 1e-3f)
                << "it turns about the stand's centre";
            float reach = 0, lowest = 1e9f;
            int parts = 0;
            // The item and its descendants are walked with an explicit stack. Children are pushed
            // before the renderer check, so a bare grouping node doesn't hide the parts below it,
            // and inactive items are measured too.
            std::vector<GameObject*> open{item};
            while (!open.empty()) {
                GameObject* o = open.back();
                open.pop_back();
                for (GameObject* k : o->children()) open.push_back(k);
                MeshRenderer* r = o->getComponent<MeshRenderer>();
                if (!r) continue;
                const Model* model = r->model();
                ASSERT_TRUE(model) << o->path();
                ++parts;
                // The three bits of corner pick max or min for x, y and z: corner 5 is max x, min
                // y, max z. The box encloses the model, so its corners can overstate the reach but
                // not understate it.
                for (int corner = 0; corner < 8; ++corner) {
                    const Vec3 local((corner & 1) ? model->bounds.max.x : model->bounds.min.x,
                                     (corner & 2) ? model->bounds.max.y : model->bounds.min.y,
                                     (corner & 4) ? model->bounds.max.z : model->bounds.min.z);
                    const Vec3 p = o->transform().transformPoint(local);
                    // The horizontal distance from the axis is the radius of the circle a corner
                    // sweeps, so the result holds for the whole turn and not just for the present
                    // angle.
                    reach = std::max(reach, glm::length(Vec2(p.x - axis.x, p.z - axis.z)));
                    lowest = std::min(lowest, p.y);
                }
            }
            // With no rendered part, reach would stay 0 and lowest 1e9, and both checks below
            // would pass on nothing.
            ASSERT_GT(parts, 0);
            EXPECT_LE(reach, rim);
            EXPECT_GE(lowest, top - 0.01f) << "it sinks into the stand";
            if (c.standsOnTop) {
                // The check above only rules out sinking; this one also rules out floating. Guns
                // skip it, since they may hang above the stand.
                EXPECT_NEAR(lowest, top, 0.01f);
            }
        }
    }
}

}  // namespace
