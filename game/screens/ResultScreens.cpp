/*
 * Drives the win, pause and failure panels, the intro switch, the result scene and two tween
 * behaviours. The panels do their work on being enabled: they write kills and time through the
 * shared text helpers, and the win and pause panels run their coin figure through countUp.
 * GameOver instead reads the saved outcome once in onStart and leaves by loading a scene,
 * switching BubbleFast on or off on its buttons. Levels, coins and settings pass between these
 * classes as saved keys, while the kill count and the clock come from live mission state.
 */
#include "game/screens/ResultScreens.h"

#include <cmath>
#include <cstdio>

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/mission/TimeController.h"
#include "game/screens/UIManager.h"
#include "game/state/GlobalScripts.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

std::string killsText() { return std::to_string(GlobalScript::Killed); }

// Reads the clock at the moment of the call, so a panel keeps the time at which it opened;
// TimeController::Instance must already be set.
std::string timeText() {
    TimeController& t = *TimeController::Instance;
    return std::to_string(t.Minutes) + ":" + std::to_string(t.Seconds);
}

void countUp(Component& owner, Ref<Text> label, Ref<AudioSource> tick, int target) {
    TweenSystem* tweens = TweenSystem::current();
    // Holds its own copies of the two refs, since the tween goes on calling it after countUp
    // returns. A value of 424.6 is written as 425.
    auto write = [label, tick](float v) {
        // Nearest whole number, halves to even.
        label->text = std::to_string(static_cast<long long>(std::nearbyint(v)));
        if (AudioSource* s = tick.get()) s->play();
    };
    // With no tween system the label jumps straight to the target, so the figure is right even
    // without the animation.
    if (!tweens) {
        write(static_cast<float>(target));
        return;
    }
    tweens->value(0.0f, static_cast<float>(target), 0.5f)
        .ease(Ease::EaseInOutCubic)
        .realTime()
        .owner(owner)
        .onUpdate(write);
}

// T needs members with these three names, or the call does not compile.
template <class T>
static void describePanel(Schema<T>& s) {
    s.field("killzombies", &T::killzombies);
    s.field("Time", &T::Time);
    s.field("EarningText", &T::EarningText);
}

void Complete::describe(Schema<Complete>& s) {
    describePanel(s);
    s.field("completesound", &Complete::completesound);
    s.field("coinsounds", &Complete::coinsounds);
}

void Complete::onEnable() {
    // Unlock the next level when the one just played was the highest unlocked.
    if (auto counter = unlockCounterKey(get(keys::UnlockedMission))) {
        int unlocked = get(*counter);
        if (unlocked == get(keys::Level)) set(*counter, addSaturating(unlocked, 1));
    }
    Earning = Random::range(400, 450);
    killzombies->text = killsText();
    Time->text = timeText();

    // The tick's source comes first so that the count-up's first step can play it.
    GameObject& ticker = engine().createObject("Coinscountingobject");
    AudioSource& tick = ticker.addComponent<AudioSource>();
    ticker.setActive(true);
    Coinscountingobject = ticker;
    sourcecoins = tick;
    tick.setEnabled(true);
    // countUp plays the tick at each step, so the source neither loops nor starts by itself.
    tick.loop = false;
    tick.playOnAwake = false;
    tick.clip = coinsounds;

    countUp(*this, EarningText, sourcecoins, Earning);
    // Pays the full amount at once; the count-up is display only, so closing the panel early does
    // not change what is paid.
    addCoins(Earning);
    set(keys::Rewards, get(keys::Rewards) + 0.02f);

    if (AudioSource* music = UIManager::instance->Source.get()) music->stop();
    // The win sound plays on the panel's own source, apart from the ticker made above, so
    // restarting the tick does not cut it off.
    if (auto* own = getComponent<AudioSource>()) {
        own->clip = completesound;
        own->play();
        own->volume = 0.5f;
    } else {
        Log::error("Complete: the panel " + gameObject().path() + " has no AudioSource for its sound");
    }
}

void Pause::describe(Schema<Pause>& s) {
    describePanel(s);
    s.field("coinsounds", &Pause::coinsounds);
}

void Pause::onEnable() {
    killzombies->text = killsText();
    Time->text = timeText();
    source = getComponent<AudioSource>();
    // Here the panel's own source serves as the tick, so it needs its clip before countUp runs.
    // Without a source the figure still counts, in silence.
    if (AudioSource* own = source.get()) own->clip = coinsounds;
    countUp(*this, EarningText, source, get(keys::TotalEarning));
}

void LevelFailed::describe(Schema<LevelFailed>& s) {
    describePanel(s);
    s.field("failedsound", &LevelFailed::failedsound);
}

void LevelFailed::onEnable() {
    killzombies->text = killsText();
    Time->text = timeText();
    // A failed level pays nothing, so the zero is written directly, with no count-up and no change
    // to the balance.
    EarningText->text = "0";
    if (AudioSource* music = UIManager::instance->Source.get()) music->stop();
    if (auto* own = getComponent<AudioSource>()) {
        own->clip = failedsound;
        own->play();
    } else {
        Log::error("LevelFailed: the panel " + gameObject().path() + " has no AudioSource for its sound");
    }
}

void LevelIntro::describe(Schema<LevelIntro>& s) { s.field("ToEnable", &LevelIntro::ToEnable); }

// Entries are used unchecked, so an unset one must not be left in the list.
void LevelIntro::onEnable() {
    for (Ref<GameObject>& o : ToEnable) o->setActive(true);
}

void GameOver::describe(Schema<GameOver>& s) {
    s.field("crash", &GameOver::crash);
    s.field("levelComplete", &GameOver::levelComplete);
    s.field("rateUs", &GameOver::rateUs);
    s.field("loading", &GameOver::loading);
    s.field("nextButton", &GameOver::nextButton);
    s.field("restart", &GameOver::restart);
    s.field("source", &GameOver::source);
    s.operation("NextBtnFun", &GameOver::NextBtnFun);
    s.operation("HomeBtnFun", &GameOver::HomeBtnFun);
    s.operation("RestartBtnFun", &GameOver::RestartBtnFun);
    s.operation("RateUs", &GameOver::RateUs);
}

void GameOver::onCreate() {
    // The saved values mean "off" when non-zero: Sound 1 mutes the source, and Music 1 takes the
    // listener volume to 0.
    source->mute = get(keys::Sound) != 0;
    AudioListener::setVolume(get(keys::Music) != 0 ? 0.0f : 1.0f);
}

// Enabling BubbleFast starts its loop and disabling it cancels the tweens; a button without one is
// left alone.
static void setPulse(GameObject& button, bool on) {
    if (auto* pulse = button.getComponent<BubbleFast>()) pulse->setEnabled(on);
}

void GameOver::onStart() {
    Application::setScreenNeverSleeps(true);
    // The strings must match exactly; an outcome that is neither of the two shows no face, though
    // the earning is still added below.
    const std::string outcome = get(keys::GameOver);
    if (outcome == "LevelComplete") {
        rateUs->setActive(true);
        // Compares before raising, so replaying an earlier level leaves the unlock where it was.
        if (get(keys::UnlockedLevel) == get(keys::Level))
            set(keys::UnlockedLevel, addSaturating(get(keys::UnlockedLevel), 1));
        levelComplete->setActive(true);
        // Tests the level just played, not the unlocked one: 14 gives true, 15 gives false and
        // turns the next button off.
        bool more = get(keys::Level) <= 14;
        setPulse(*nextButton, more);
        if (auto* b = nextButton->getComponent<Button>()) b->interactable = more;
    }
    if (outcome == "Crash") {
        crash->setActive(true);
        setPulse(*restart, true);
    }
    set(keys::TotalEarning, addSaturating(get(keys::TotalEarning), get(keys::Earning)));
}

void GameOver::onUpdate() {
    if (Input::getKeyDown(KeyCode::Escape)) SceneManager::current()->loadScene("Main Menu");
}

void GameOver::NextBtnFun() {
    // The loading object is switched on before the scene change is requested.
    loading->setActive(true);
    SceneManager::current()->loadScene("Main Menu");
}

void GameOver::HomeBtnFun() {
    loading->setActive(true);
    SceneManager::current()->loadScene("Main Menu");
}

void GameOver::RestartBtnFun() {
    loading->setActive(true);
    SceneManager::current()->loadSceneAsync("Game Play");
}

void GameOver::RateUs(std::string address) { Application::openUrl(address); }

void BubbleFast::describe(Schema<BubbleFast>&) {}

void BubbleFast::onEnable() { shrink(); }

void BubbleFast::shrink() { pulse(0.98f, id1, &BubbleFast::grow); }
// Undoes shrink, as 0.98 times 1.0204082 is 1 to float precision; changing one factor alone would
// make the button drift in size over many cycles.
void BubbleFast::grow() { pulse(1.0204082f, id2, &BubbleFast::shrink); }

// Scales from the size at the start of the leg, not from a stored base: a scale of 2 goes to 1.96,
// and the next leg takes it back to 2. The id is written to the caller's field so that onDisable
// can cancel the leg.
void BubbleFast::pulse(float factor, TweenId& id, void (BubbleFast::*next)()) {
    TweenSystem* tweens = TweenSystem::current();
    if (!tweens) return;
    id = tweens->scale(gameObject(), transform().localScale() * factor, 0.2f)
             .ease(Ease::EaseInOutSine)
             .realTime()
             .owner(*this)
             .onComplete([this, next] { (this->*next)(); });
}

void BubbleFast::onDisable() {
    if (TweenSystem* tweens = TweenSystem::current()) {
        // Cancelling stops the chain, because the next leg starts only from a completed one.
        tweens->cancel(id1);
        tweens->cancel(id2);
    }
}

void Numberrotater::describe(Schema<Numberrotater>&) {}

void Numberrotater::onEnable() {
    TweenSystem* tweens = TweenSystem::current();
    if (!tweens) return;
    tweens->value(0.0f, 300.0f, 1.0f)
        .ease(Ease::EaseInOutCubic)
        .realTime()
        .owner(*this)
        .onUpdate([](float v) {
            char buf[32];
            // Prints up to six significant digits without trailing zeros, so the last step logs
            // value300.
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
            Log::info(std::string("value") + buf);
        });
}

}  // namespace tg::game
