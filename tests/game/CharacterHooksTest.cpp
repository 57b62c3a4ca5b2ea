// The hooks where the fighters meet the mission, in a real mission scene: hits and health, the
// kill a death reports (once, and not for "activeEnemy"), the soldier's death failing the level,
// healing past full and the bars that show it, destroyed mission objects handed to the impact
// handler, and the heads-up clip label: the reload's, and the gun in hand's as the soldier draws
// and puts away his guns.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/Image.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"
#include "game/state/GlobalScripts.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// Level 0 of Mission1: one "Kill 2" step of two Thugs.
struct Fight {
    MissionScene m{"Mission1", {{"Level", 0}}};
    ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    UIManager& ui = m.the<UIManager>();

    Fight() {
        m.frames(1);
        ui.SkipTutorial();
        for (int i = 0; i < 400 && oh.isFading(); ++i) m.frames(1);
    }
    std::vector<GameObject*> thugs() {
        std::vector<GameObject*> out;
        for (GameObject* e : m.engine.findAllWithTag("Enemy"))
            if (e->getComponent<AIController>()) out.push_back(e);
        return out;
    }
    GameObject& player() { return *oh.Player; }
    static void hit(GameObject& o, float damage) {
        o.getComponent<CharacterHealth>()->OnHit(HitInfo{o.transform().position(), Vec3(0, 1, 0), damage, {}});
    }
};

TEST(CharacterHooks, OnlyHealthAboveZeroSurvivesAHit) {
    struct Case {
        std::vector<float> hits;
        bool dies;
    };
    const Case cases[] = {
        {{100.0f}, true},         // exactly to zero
        {{60.0f, 40.0f}, true},   // two hits that sum to exactly the health
        {{99.5f}, false},         // a sliver left
        {{150.0f}, true},         // past zero
    };
    for (const Case& c : cases) {
        Fight f;
        auto thugs = f.thugs();
        ASSERT_EQ(thugs.size(), 2u);
        GameObject& t = *thugs[0];
        for (float h : c.hits) Fight::hit(t, h);
        EXPECT_EQ(!t.getComponent<CharacterMotor>()->IsAlive, c.dies) << ::testing::PrintToString(c.hits);
        EXPECT_EQ(f.oh.Enemies, c.dies ? 1 : 2);
        EXPECT_EQ(GlobalScript::Killed, c.dies ? 1 : 0);
    }
}

TEST(CharacterHooks, TwoHitsInTheFrameOfDeathCountOneKillAndTheBodyStaysNineSeconds) {
    Fight f;
    GameObject& t = *f.thugs()[0];
    Ref<GameObject> body = t.ref();
    Fight::hit(t, 100.0f);
    Fight::hit(t, 100.0f);  // "OnDead" again: the motor acts once
    EXPECT_EQ(f.oh.Enemies, 1);
    EXPECT_EQ(GlobalScript::Killed, 1);
    EXPECT_EQ(f.ui.kill->text, "1");
    f.m.seconds(8.9);
    EXPECT_TRUE(body);
    Fight::hit(*body, 10.0f);  // a hit on the body counts nothing more
    EXPECT_EQ(f.oh.Enemies, 1);
    f.m.seconds(0.2);
    EXPECT_FALSE(body);
}

TEST(CharacterHooks, AnActiveEnemysDeathCountsNothingSinksAndGoesInASecond) {
    Fight f;
    GameObject& t = *f.thugs()[0];
    t.tag = "activeEnemy";
    t.getComponent<CharacterMotor>()->None = 2;
    const int layerBefore = t.layer;
    Ref<GameObject> body = t.ref();
    Fight::hit(t, 100.0f);
    EXPECT_FALSE(t.getComponent<CharacterMotor>()->IsAlive);
    EXPECT_EQ(f.oh.Enemies, 2);
    EXPECT_EQ(GlobalScript::Killed, 0);
    EXPECT_EQ(t.layer, layerBefore);
    f.m.seconds(0.9);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->layer, layerBefore);
    f.m.seconds(0.2);
    EXPECT_FALSE(body);
}

TEST(CharacterHooks, SinkitPutsTheBodyOnTheLayerNumberedByItsNoneMask) {
    Fight f;
    GameObject& t = *f.thugs()[0];
    t.getComponent<CharacterMotor>()->None = 4;
    t.getComponent<CharacterMotor>()->Sinkit();
    EXPECT_EQ(t.layer, 4);
}

TEST(CharacterHooks, TheSoldiersDeathOpensTheFailedPanelThreeSecondsLater) {
    Fight f;
    Fight::hit(f.player(), 100.0f);
    EXPECT_FALSE(f.player().getComponent<CharacterMotor>()->IsAlive);
    EXPECT_EQ(GlobalScript::Killed, 0);
    f.m.seconds(2.9);
    EXPECT_FALSE(f.ui.gameFailed->activeSelf());
    f.m.seconds(0.2);
    EXPECT_TRUE(f.ui.gameFailed->activeSelf());
    EXPECT_TRUE(f.player().alive());  // the soldier's body stays
}

TEST(CharacterHooks, HealingHasNoCapTheImageShowsFullAndTheBarGrowsWider) {
    Fight f;
    GameObject& t = *f.thugs()[0];
    CharacterHealth& h = *t.getComponent<CharacterHealth>();
    ASSERT_TRUE(h.bar);
    Fight::hit(t, 20.0f);
    f.m.frames(1);
    EXPECT_FLOAT_EQ(h.bar->transform().localScale().x, 0.8f);
    h.Heal(100.0f);
    EXPECT_FLOAT_EQ(h.Health, 180.0f);
    f.m.frames(1);
    EXPECT_FLOAT_EQ(h.bar->transform().localScale().x, 1.8f);

    // The soldier's health is the heads-up bar's fill.
    CharacterHealth& mine = *f.player().getComponent<CharacterHealth>();
    ASSERT_TRUE(mine.HealthImage);
    EXPECT_EQ(&mine.HealthImage->gameObject(), f.ui.Healthbar.get());
    Fight::hit(f.player(), 20.0f);
    f.m.frames(1);
    EXPECT_FLOAT_EQ(mine.HealthImage->fillFraction, 0.8f);
    mine.Heal(100.0f);
    EXPECT_FLOAT_EQ(mine.HealthImage->fillFraction, 1.0f);  // clamped as healing sets it
    EXPECT_FLOAT_EQ(mine.Health, 180.0f);
    f.m.frames(1);
    EXPECT_FLOAT_EQ(mine.HealthImage->fillFraction, 1.8f);  // and the frame shows it as it is
    // Healing by nothing changes no health, but the image it clamped is shown as it is again.
    mine.Heal(0.0f);
    EXPECT_FLOAT_EQ(mine.HealthImage->fillFraction, 1.0f);
    f.m.frames(1);
    EXPECT_FLOAT_EQ(mine.HealthImage->fillFraction, 1.8f);
    // A bar put in place of the old is set at once, however still the health stands.
    GameObject& other = f.m.engine.createObject("OtherBar");
    h.bar = other.ref();
    f.m.frames(1);
    EXPECT_FLOAT_EQ(other.transform().localScale().x, 1.8f);
}

// Stands in for the impact handler of destroyed mission objects: what it was handed.
class ImpactProbe : public Component {
    TG_COMPONENT(ImpactProbe)
public:
    std::vector<std::string> damaged;
    void show_damgaecar(Ref<GameObject> o) { damaged.push_back(o ? o->name : "?"); }
};
void ImpactProbe::describe(Schema<ImpactProbe>& s) {
    s.operation("show_damgaecar", &ImpactProbe::show_damgaecar);
}

TEST(CharacterHooks, AMissionObjectAtZeroGoesToTheImpactHandlerOnEveryFurtherHit) {
    for (const char* tag : {"MissionObj", "explosive"}) {
        SCOPED_TRACE(tag);
        Fight f;
        componentTypeOf<ImpactProbe>();
        f.m.engine.destroyNow(f.m.object("ImpactHandler"));  // the probe stands in for the scene's handler
        GameObject& control = f.m.engine.createObject("Control");
        control.tag = "control";
        auto& checker = control.addComponent<ImpactProbe>();
        GameObject& crate = f.m.engine.createObject("Crate");
        crate.tag = tag;
        crate.addComponent<CharacterHealth>().Health = 50.0f;
        LogCapture log;
        Fight::hit(crate, 30.0f);
        EXPECT_TRUE(checker.damaged.empty());
        Fight::hit(crate, 20.0f);
        Fight::hit(crate, 5.0f);
        EXPECT_EQ(checker.damaged, (std::vector<std::string>{"Crate", "Crate"}));
        EXPECT_EQ(log.count(LogLevel::Info, "explode"), 2u);
        EXPECT_EQ(f.oh.Enemies, 2);  // no kill
    }
}

TEST(CharacterHooks, AMissionObjectWithNoImpactHandlerInTheSceneIsLoggedNotFatal) {
    Fight f;
    f.m.engine.destroyNow(f.m.object("ImpactHandler"));
    GameObject& crate = f.m.engine.createObject("Crate");
    crate.tag = "MissionObj";
    crate.addComponent<CharacterHealth>();
    LogCapture log;
    Fight::hit(crate, 200.0f);
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "no object tagged \"control\""));
}

TEST(CharacterHooks, OnlyTheSoldiersReloadWritesTheHeadsUpClip) {
    Fight f;
    Gun* mine = f.player().getComponent<CharacterMotor>()->gun();
    ASSERT_NE(mine, nullptr);
    Gun* theirs = f.thugs()[0]->getComponentInChildren<Gun>(true);
    ASSERT_NE(theirs, nullptr);
    mine->Clip = 3;
    theirs->Clip = 0;
    f.ui.Clip->text = "?";
    theirs->Reload();
    EXPECT_EQ(theirs->Clip, theirs->ClipSize);
    EXPECT_EQ(f.ui.Clip->text, "?");
    mine->Reload();
    EXPECT_EQ(mine->Clip, mine->ClipSize);
    EXPECT_EQ(f.ui.Clip->text, std::to_string(mine->ClipSize));
}

// The label counts the rounds of the gun in the soldier's hands, through his own keys: blank while
// he holds none (put away with 1, or a slot with nothing bought for it), and the drawn gun's rounds at once,
// in the very frame it comes out.
TEST(CharacterHooks, TheHeadsUpClipIsTheGunInHandsAndBlankWithNone) {
    // The pistol is everyone's; the rifle (store position 1) is bought, the shotgun is not.
    MissionScene m{"Mission1", {{"Level", 0}, {"Gun2", 1}}};
    m.frames(1);
    m.the<UIManager>().SkipTutorial();
    m.frames(2);
    CharacterMotor& motor = *m.the<ObjectiveHandler>().Player->getComponent<CharacterMotor>();
    Text& label = *m.the<UIManager>().Clip;
    ASSERT_NE(motor.gun(), nullptr);
    ASSERT_EQ(motor.gun()->Kind, "Pistol");
    Gun* pistol = motor.gun();
    Gun* rifle = motor.Weapons.at(3).get();
    ASSERT_NE(rifle, nullptr);
    pistol->Clip = 7;
    rifle->Clip = 19;
    struct Step {
        KeyCode key;
        int slot;
        const char* label;
    } steps[] = {
        {KeyCode::Alpha1, 0, ""},     // put away
        {KeyCode::Alpha2, 1, "7"},    // the pistol drawn again
        {KeyCode::Alpha4, 3, "19"},   // straight to the rifle
        {KeyCode::Alpha1, 0, ""},
        {KeyCode::Alpha1, 0, ""},     // put away twice
        {KeyCode::Alpha4, 3, "19"},   // the rifle out of the holster
        {KeyCode::Alpha3, 2, ""},     // the shotgun's slot, and no shotgun bought
        {KeyCode::Alpha2, 1, "7"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(keyName(st.key));
        m.input.queueKey(st.key, true);
        m.frames(1);
        EXPECT_EQ(motor.weaponSlot(), st.slot);
        EXPECT_EQ(label.text, st.label) << "in the frame the key went down";
        m.input.queueKey(st.key, false);
        m.frames(1);
        EXPECT_EQ(label.text, st.label);
    }
    // A reload that ends with a gun in hand still shows on the label.
    motor.gun()->Reload();
    EXPECT_EQ(label.text, std::to_string(pistol->ClipSize));
}

}  // namespace
