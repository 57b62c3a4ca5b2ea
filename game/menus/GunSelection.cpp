/*
 * Shows and sells guns around one shared index, activeObjectIdx: SelectGun sets it, and the frame
 * update, the purchase and Play all read it. Ownership and the coin balance are never pushed to
 * the screen; onUpdate reads them from the stored values every frame, so a purchase appears
 * without further calls. Play branches on isLocked, leading either to a purchase attempt in
 * ShowDialogs or to storing the gun and a delayed scene change.
 */
#include "game/menus/GunSelection.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "game/menus/StoreRules.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

// Static, so the value outlives any one store screen. onCreate normally replaces it with the
// stored choice, but with an empty GunsList SelectGun refuses index 0 and the old value stays.
int GunSelection::activeObjectIdx = 0;

void GunSelection::describe(Schema<GunSelection>& s) {
    s.field("totalEarningTxt", &GunSelection::totalEarningTxt);
    s.field("GunPrice", &GunSelection::GunPrice);
    s.field("insuficientCash", &GunSelection::insuficientCash);
    s.field("loadingpanel", &GunSelection::loadingpanel);
    s.field("weaponselection", &GunSelection::weaponselection);
    s.field("MainMenu", &GunSelection::MainMenu);
    s.field("playButton", &GunSelection::playButton);
    s.field("Lock", &GunSelection::Lock);
    s.field("BuyButton", &GunSelection::BuyButton);
    s.field("GunsList", &GunSelection::GunsList);
    s.field("GunsPrice", &GunSelection::GunsPrice);
    s.field("Specifications", &GunSelection::Specifications);
    s.field("Glow", &GunSelection::Glow);
    s.field("GunName", &GunSelection::GunName);
    s.field("GunsName", &GunSelection::GunsName);
    s.operation("SelectGun", &GunSelection::SelectGun);
    s.operation("Play", &GunSelection::Play);
    s.operation("ShowDialogs", &GunSelection::ShowDialogs);
    s.operation("EnableMenu", &GunSelection::EnableMenu);
    s.operation("No", &GunSelection::No);
    s.operation("Wait", &GunSelection::Wait);
    s.operation("Back", &GunSelection::Back);
    s.operation("Onloading", &GunSelection::Onloading);
    s.operation("Watch_Video", &GunSelection::Watch_Video);
    s.operation("MakeLevelInteractable", &GunSelection::MakeLevelInteractable);
    s.operation("setLocks", &GunSelection::setLocks);
    s.operation("LockFree", &GunSelection::LockFree);
    s.operation("NextGun", &GunSelection::NextGun);
    s.operation("PreviousGun", &GunSelection::PreviousGun);
    s.validate(&GunSelection::validate);
}

// The lists are parallel: entry i of each belongs to gun i. With 10 guns and 9 prices the last gun
// would keep the previous gun's price on screen and could not be bought, so the mismatch is
// reported here. GunsName may be empty, but if filled it must match too.
void GunSelection::validate(std::vector<std::string>& faults) const {
    const std::size_t n = GunsList.size();
    auto same = [&](std::size_t m, const char* field) {
        if (m != n)
            faults.push_back(std::string(field) + " has " + std::to_string(m) + " entries for the " +
                             std::to_string(n) + " guns of GunsList");
    };
    same(GunsPrice.size(), "GunsPrice");
    same(Specifications.size(), "Specifications");
    same(Glow.size(), "Glow");
    if (!GunsName.empty()) same(GunsName.size(), "GunsName");
    if (n == 0) faults.push_back("GunsList has no guns");
    // ShowDialogs refuses to sell a gun at or past OwnedPositions, so a longer list would hold
    // guns that stay locked.
    if (n > static_cast<std::size_t>(keys::OwnedPositions))
        faults.push_back("GunsList has " + std::to_string(n) + " guns; the store keeps ownership of " +
                         std::to_string(keys::OwnedPositions) + " at most");
}

void GunSelection::onCreate() {
    // Gun 0 has to be owned by this route, because ShowDialogs sells only from index 1 up.
    ownFirstGun();
    int chosen = get(keys::Gun);
    // The stored choice can point past a list that is now shorter. With 8 guns, 7 is accepted and
    // 8 falls back to 0; the stored value itself changes only when Play writes it.
    if (chosen < 0 || chosen >= static_cast<int>(GunsList.size())) {
        Log::warn("GunSelection: the chosen gun " + std::to_string(chosen) + " is not in the store; showing gun 0");
        chosen = 0;
    }
    SelectGun(chosen);
}

void GunSelection::onStart() {
    // The store keeps the player's sound setting rather than turning the sound full on.
    applySoundSetting();
    Time::setTimeScale(1.0f);
    Application::setScreenNeverSleeps(true);
    isLocked = false;
}

// A bad index leaves the current gun showing. The lock state is not touched here; onUpdate works
// it out for the new index.
void GunSelection::SelectGun(int index) {
    if (index < 0 || index >= static_cast<int>(GunsList.size())) {
        Log::error("GunSelection: there is no gun " + std::to_string(index) + " in the store");
        return;
    }
    activeObjectIdx = index;
    const auto i = static_cast<std::size_t>(index);
    showOnly(GunsList, i);
    showOnly(Specifications, i);
    showOnly(Glow, i);
    // A list that is too short leaves the previous text standing instead of being read past its
    // end.
    if (i < GunsPrice.size()) GunPrice->text = std::to_string(GunsPrice[i]);
    if (GunName && i < GunsName.size()) GunName->text = GunsName[i];
}

// With 5 guns, going on from index 4 asks for 5 and wraps to 0; going back from 0 asks for -1 and
// wraps to 4.
void GunSelection::NextGun() { SelectGun(wrapIndex(activeObjectIdx + 1, GunsList.size())); }
void GunSelection::PreviousGun() { SelectGun(wrapIndex(activeObjectIdx - 1, GunsList.size())); }

void GunSelection::onUpdate() {
    // The badge and buttons show the lock state of the previous frame.
    Lock->setActive(isLocked);
    BuyButton->setActive(isLocked);
    playButton->setActive(!isLocked);
    // Both calls write isLocked and LockFree runs last, so its stricter test decides. A stored 0
    // is locked and a 1 is free under both; a 2 would pass setLocks but end up locked by LockFree.
    setLocks();
    LockFree();
    totalEarningTxt->text = std::to_string(get(keys::TotalEarning));
}

void GunSelection::setLocks() {
    if (ownable(activeObjectIdx)) isLocked = get(gunKey(activeObjectIdx)) == 0;
}

// The ownable test comes first so that no key is looked up for a gun without one; such a gun
// counts as locked.
void GunSelection::LockFree() {
    isLocked = !ownable(activeObjectIdx) || get(gunKey(activeObjectIdx)) != 1;
}

void GunSelection::Play() {
    if (isLocked) {
        ShowDialogs();
        return;
    }
    EnableMenu(loadingpanel);
    set(keys::Gun, activeObjectIdx);
    Log::info("Gun :" + std::to_string(get(keys::Gun)));
    // The string matches the operation name registered in describe, so rename both together.
    invoke("Onloading", 10.0);
}

// Tries the purchase first and opens the dialog only if it fails or is not allowed. The range
// checks run before GunsPrice is indexed: with 3 prices, gun 3 goes straight to the dialog. After
// a purchase isLocked stays true until onUpdate reads the new ownership.
void GunSelection::ShowDialogs() {
    const int i = activeObjectIdx;
    const bool buyable = i >= 1 && i < keys::OwnedPositions && i < static_cast<int>(GunsPrice.size());
    if (buyable && buyGun(i, GunsPrice[static_cast<std::size_t>(i)])) return;
    EnableMenu(insuficientCash);
}

// Works as a toggle: an active panel is just closed. Otherwise the four known panels go off first
// and obj goes on last, since obj may be one of them. Unset panels are skipped, but obj itself
// must be set.
void GunSelection::EnableMenu(Ref<GameObject> obj) {
    if (obj->activeSelf()) {
        obj->setActive(false);
        return;
    }
    for (const Ref<GameObject>* p : {&weaponselection, &MainMenu, &insuficientCash, &loadingpanel})
        if (GameObject* o = p->get()) o->setActive(false);
    obj->setActive(true);
}

void GunSelection::No() {
    insuficientCash->setActive(false);
    if (activeObjectIdx >= 0 && activeObjectIdx < static_cast<int>(GunsList.size()))
        GunsList[static_cast<std::size_t>(activeObjectIdx)]->setActive(true);
}

void GunSelection::Wait() { insuficientCash->setActive(false); }
void GunSelection::Back() { SceneManager::current()->loadScene("LevelSelection"); }
void GunSelection::Onloading() { SceneManager::current()->loadScene("LevelSelection"); }

std::string GunSelection::dumpText() const {
    return "gun " + std::to_string(activeObjectIdx) + (isLocked ? " locked" : " owned");
}

}  // namespace tg::game
