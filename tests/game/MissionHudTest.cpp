// What the heads-up display of a mission shows a player: none of the fight over the briefing, a
// crosshair over the point the soldier's shots go to, and a time-up message that leaves the texts
// and buttons of the panels opening over it readable; Escape for the pause panel; and no empty
// health bar over a dead enemy, nor a crosshair over a dead soldier.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/ThirdPersonCamera.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/TimeController.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

const char* const Missions[] = {"Mission1", "Mission2"};

Rect rectOf(GameObject& o) { return o.getComponent<UiRect>()->rectInCanvas(); }
bool overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
std::string path(const GameObject& o) {
    return o.parent() ? path(*o.parent()) + "/" + o.name : o.name;
}

TEST(MissionHud, TheBriefingShowsNoneOfTheFightAndPlayShowsAllOfIt) {
    const char* const fight[] = {"Canvas/HUD/Controls/Clip", "Canvas/HUD/Controls/ClipCaption",
                                 "Canvas/HUD/Controls/Crosshair", "Canvas/HUD/Map",
                                 "Canvas/HUD/TimeBar", "Canvas/HUD/Healthbar"};
    for (const char* scene : Missions) {
        MissionScene m(scene);
        m.frames(2);
        ASSERT_TRUE(m.active("Canvas/Tutorial")) << scene;
        for (const char* p : fight) EXPECT_FALSE(m.active(p)) << scene << ": " << p << " shows over the briefing";
        m.the<UIManager>().SkipTutorial();
        m.frames(2);
        for (const char* p : fight) EXPECT_TRUE(m.active(p)) << scene << ": " << p << " missing in play";
    }
}

TEST(MissionHud, TheCrosshairMarksThePointTheSoldierAimsAt) {
    struct Case {
        const char* scene;
        int level;
        float turn;  // mouse pixels to the right before looking
    } cases[] = {{"Mission1", 0, 0}, {"Mission1", 7, 240}, {"Mission2", 3, -180}, {"Mission2", 12, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
        MissionScene m(c.scene, {{"Level", c.level}});
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.input.queue(MouseMotionEvent{Vec2(640.0f, 360.0f), Vec2(c.turn, 0.0f)});
        m.frames(30);
        ThirdPersonCamera& view = m.the<ThirdPersonCamera>();
        // The picture is the view of the camera that aims.
        ASSERT_NE(view.gameObject().getComponent<Camera>(), nullptr);
        const Transform& eye = view.transform();
        const Vec3 toAim = view.aimPoint() - eye.position();
        const float along = glm::dot(toAim, eye.forward());
        ASSERT_GT(along, 0.5f);
        EXPECT_LT(glm::length(toAim - eye.forward() * along) / along, 1e-3f) << "the aim is off the view's middle";

        const Rect canvas = m.object("Canvas").getComponent<Canvas>()->rect();
        GameObject& cross = m.object("Canvas/HUD/Controls/Crosshair");
        EXPECT_NEAR(rectOf(cross).center().x, canvas.center().x, 0.5f);
        EXPECT_NEAR(rectOf(cross).center().y, canvas.center().y, 0.5f);
        ASSERT_FALSE(cross.children().empty());
        for (GameObject* arm : cross.children()) {
            const Rect r = rectOf(*arm);
            EXPECT_LT(glm::length(r.center() - canvas.center()), 20.0f) << arm->name;
            EXPECT_GT(r.size().x * r.size().y, 0.0f) << arm->name;
        }
    }
}

TEST(MissionHud, TheTimeUpMessageCoversNoTextOrButtonOfThePanelsThatOpenOverIt) {
    // It stays on under the failed panel, and the pause panel can open in the seconds before that.
    for (const char* scene : Missions) {
        MissionScene m(scene);
        m.frames(1);
        const Rect canvas = m.object("Canvas").getComponent<Canvas>()->rect();
        const Rect band = rectOf(m.object("Canvas/TimeUp"));
        EXPECT_TRUE(canvas.contains(band.min) && canvas.contains(band.max - Vec2(0.01f))) << scene;
        for (const char* panel : {"Canvas/FailedPanel", "Canvas/PausePanel"}) {
            std::function<void(GameObject&)> each = [&](GameObject& o) {
                for (GameObject* child : o.children()) {
                    if (child->getComponent<UiRect>())
                        EXPECT_FALSE(overlap(band, rectOf(*child)))
                            << scene << ": the time-up message lies over " << path(*child);
                    each(*child);
                }
            };
            each(m.object(panel));
        }
    }
}

// Escape does what a click on the pause button does, and from the pause panel what Resume does;
// where neither button could be clicked it does nothing.
TEST(MissionHud, EscapePausesPlayAndResumesFromThePausePanelOnly) {
    enum class Before { Briefing, Play, Paused, Failed };
    struct Case {
        const char* name;
        Before before;
        bool pausedAfter;
    } cases[] = {
        {"over the briefing", Before::Briefing, false},
        {"in play", Before::Play, true},
        {"on the pause panel", Before::Paused, false},
        {"over the failed panel", Before::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene m("Mission1");
        UIManager& ui = m.the<UIManager>();
        m.frames(2);
        if (c.before != Before::Briefing) {
            ui.SkipTutorial();
            m.frames(2);
        }
        if (c.before == Before::Paused) {
            ui.pauseFunction();
            m.frames(2);
        }
        if (c.before == Before::Failed) {
            ui.FailedFunction();
            m.frames(2);
        }
        m.input.queueKey(KeyCode::Escape, true);
        m.frames(1);
        m.input.queueKey(KeyCode::Escape, false);
        m.seconds(1.5);  // past the resume's fade
        EXPECT_EQ(m.active("Canvas/PausePanel"), c.pausedAfter);
        EXPECT_EQ(m.active("Canvas/FailedPanel"), c.before == Before::Failed);
        EXPECT_EQ(m.active("Canvas/Tutorial"), c.before == Before::Briefing);
        if (c.before == Before::Play || c.before == Before::Paused)
            EXPECT_EQ(Time::timeScale() < 0.5f, c.pausedAfter) << "time scale " << Time::timeScale();
    }
}

// An enemy's health bar goes with its life; its body lies on for its seconds without an empty bar
// hanging over it. Thugs and terrorists alike.
TEST(MissionHud, TheBarOverAnEnemyGoesWhenItDiesAndItsBodyStays) {
    for (const char* scene : Missions) {
        SCOPED_TRACE(scene);
        MissionScene m(scene);
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.frames(2);
        std::vector<GameObject*> alive;
        for (AIController* ai : m.engine.findObjectsOfType<AIController>())
            if (ai->gameObject().findChild("HealthBar")) alive.push_back(&ai->gameObject());
        ASSERT_GE(alive.size(), 2u);
        GameObject& shot = *alive[0];
        GameObject& other = *alive[1];
        CharacterHealth& health = *shot.getComponent<CharacterHealth>();
        health.OnHit(HitInfo{shot.transform().position(), Vec3(0, 1, 0), health.Health + 1.0f, {}});
        m.frames(2);
        EXPECT_FALSE(shot.findChild("HealthBar")->activeSelf()) << shot.path();
        EXPECT_TRUE(shot.activeInHierarchy()) << "the body lies on";
        EXPECT_TRUE(other.findChild("HealthBar")->activeInHierarchy()) << other.path();
    }
}

// The crosshair goes with the soldier's life, in the seconds before the failed panel opens.
TEST(MissionHud, TheCrosshairGoesWhenTheSoldierDies) {
    for (const char* scene : Missions) {
        SCOPED_TRACE(scene);
        MissionScene m(scene);
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.frames(2);
        ASSERT_TRUE(m.active("Canvas/HUD/Controls/Crosshair"));
        GameObject& soldier = m.object("Player");
        CharacterHealth& health = *soldier.getComponent<CharacterHealth>();
        health.OnHit(HitInfo{soldier.transform().position(), Vec3(0, 1, 0), health.Health + 1.0f, {}});
        m.frames(2);
        EXPECT_FALSE(m.active("Canvas/HUD/Controls/Crosshair"));
        EXPECT_FALSE(m.active("Canvas/FailedPanel")) << "the panel comes later";
        EXPECT_TRUE(m.active("Canvas/HUD/Healthbar"));
    }
}

// The word beside the step's count says what the step asks, once the step is in play.
TEST(MissionHud, TheCountsCaptionNamesWhatTheStepAsks) {
    struct Case {
        const char* scene;
        int level;
        int kills;  // of the first step, to reach the second
        const char* second;
    } cases[] = {{"Mission1", 1, 3, "Secure"}, {"Mission1", 3, 2, "Destroy"}, {"Mission2", 5, 4, "Rescue"},
                 {"Mission2", 11, 6, "Enemies"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
        MissionScene m(c.scene, {{"Level", c.level}});
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.seconds(2.5);
        const std::string caption = "Canvas/HUD/ZoombieCountingBar/Caption";
        EXPECT_EQ(m.text(caption), "Enemies");
        ObjectiveHandler& oh = m.the<ObjectiveHandler>();
        for (int k = 0; k < c.kills; ++k) oh.EnemyKilled();
        m.seconds(2.5);  // past the step's fade
        EXPECT_EQ(oh.Progress, 1);
        EXPECT_EQ(m.text(caption), c.second);
    }
}

}  // namespace

// The failed panel says why the level was lost: it reads the same whatever lost it, and a level
// with an attacker on its pavements can fail seconds into play with no shot fired.
TEST(MissionHud, TheFailedPanelSaysWhyTheLevelWasLost) {
    enum class Loss { Soldier, Civilian, Clock, CivilianAfterSoldier };
    struct Case {
        const char* scene;
        int level;
        Loss loss;
        const char* says;
    } cases[] = {
        {"Mission1", 0, Loss::Soldier, "You were killed"},
        {"Mission2", 3, Loss::Soldier, "You were killed"},
        {"Mission1", 3, Loss::Civilian, "A civilian was killed"},
        {"Mission2", 3, Loss::Civilian, "A civilian was killed"},
        {"Mission1", 2, Loss::Clock, "Time ran out"},
        {"Mission2", 0, Loss::Clock, "Time ran out"},
        // Struck down in the seconds before the soldier's panel: the passer-by's death opens it.
        {"Mission1", 3, Loss::CivilianAfterSoldier, "A civilian was killed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level) + ": " + c.says);
        const std::string counter = std::string(c.scene) == "Mission1" ? "M1UnlockedLevel" : "M2UnlockedLevel";
        MissionScene m(c.scene, {{"Level", c.level}, {counter, c.level}, {"UnlockedMission", c.scene[7] - '1'}});
        if (c.loss == Loss::Clock) m.the<TimeController>().timeToCompleteLevels.at(static_cast<std::size_t>(c.level)) = 2;
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.frames(2);
        EXPECT_EQ(m.text("Canvas/FailedPanel/Reason"), "") << "nothing has lost it yet";
        if (c.loss == Loss::Soldier || c.loss == Loss::CivilianAfterSoldier) {
            GameObject& soldier = m.object("Player");
            CharacterHealth& health = *soldier.getComponent<CharacterHealth>();
            health.OnHit(HitInfo{soldier.transform().position(), Vec3(0, 1, 0), health.Health + 1.0f, {}});
            m.seconds(c.loss == Loss::Soldier ? 4.0 : 1.0);
        }
        if (c.loss == Loss::Civilian || c.loss == Loss::CivilianAfterSoldier) {
            auto people = m.engine.findObjectsOfType<CivilainHealthManager>();
            ASSERT_FALSE(people.empty());
            while (!people.front()->dead) people.front()->struck();
            m.frames(2);
        }
        if (c.loss == Loss::Clock) m.seconds(6.0);
        ASSERT_TRUE(m.active("Canvas/FailedPanel"));
        EXPECT_EQ(m.text("Canvas/FailedPanel/Reason"), c.says);
    }
}
