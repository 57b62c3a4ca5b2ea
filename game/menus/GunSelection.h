// GunSelection: the gun store. It shows one gun at a time (its model, its specification panel, a
// highlight, its price) and the balance. A gun the player does not own shows a lock and a buy
// button; buying spends coins and marks it owned. Play with an owned gun stores it as the chosen
// gun and, behind the loading overlay, goes on to "LevelSelection" 10 seconds later. Ten guns at
// most, owned through "Gun1" to "Gun10"; the first is always owned.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class GunSelection : public Component {
    TG_COMPONENT(GunSelection)
public:
    Ref<Text> totalEarningTxt;
    Ref<Text> GunPrice;
    Ref<GameObject> insuficientCash;
    Ref<GameObject> loadingpanel;
    Ref<GameObject> weaponselection;
    Ref<GameObject> MainMenu;
    Ref<GameObject> playButton;
    Ref<GameObject> Lock;
    Ref<GameObject> BuyButton;
    std::vector<Ref<GameObject>> GunsList;
    std::vector<int> GunsPrice;
    std::vector<Ref<GameObject>> Specifications;
    std::vector<Ref<GameObject>> Glow;
    // The shown gun's name, from GunsName (both may be left out).
    Ref<Text> GunName;
    std::vector<std::string> GunsName;

    bool isLocked = false;
    static int activeObjectIdx;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void SelectGun(int index);
    void Play();
    void ShowDialogs();
    void EnableMenu(Ref<GameObject> obj);
    void No();
    void Wait();
    void Back();
    void Onloading();
    void Watch_Video() {}
    void MakeLevelInteractable() {}
    void setLocks();
    void LockFree();

    // Browsing buttons: the next or previous gun of the list, round the ends.
    void NextGun();
    void PreviousGun();

    void validate(std::vector<std::string>& faults) const;
    std::string dumpText() const override;
};

}  // namespace tg::game
