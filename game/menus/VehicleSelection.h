// VehicleSelection: the vehicle store. It shows one vehicle model at a time; one the player does
// not own counts as locked, and play on it tries to buy it. Play on an owned vehicle stores it as
// the chosen vehicle ("Vehicle", counted from 1) and goes on to "Level Selection". Ownership
// lives in "Vehicle1" to "Vehicle10"; the first vehicle is always owned.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace tg::game {

// A vehicle's name, price and ratings, as the store's cards show them.
struct VehicleInfo {
    std::string name;
    int price = 0;
    int stars = 0;
    int handling = 0;
    int control = 0;
    int fuel = 0;
    int speed = 0;
    int acceleration = 0;

    void SetVehiclesDetails(const VehicleInfo& info) { *this = info; }
    static void describe(RecordSchema<VehicleInfo>& s);
};

class VehicleSelection : public Component {
    TG_COMPONENT(VehicleSelection)
public:
    Ref<Text> totalEarningTxt;
    Ref<Text> vehiclePrice;
    Ref<GameObject> playButton;
    Ref<GameObject> insuficientCash;
    Ref<Button> leftButton;
    Ref<Button> rightButton;
    std::vector<Ref<GameObject>> vehicleList;
    std::vector<int> vehiclesPrice;
    // The cards' details, one per position (may be left out), shown in vehicleName and
    // vehicleStats when set, and the lock badge shown on a vehicle not owned.
    std::vector<VehicleInfo> vehicles;
    Ref<Text> vehicleName;
    Ref<Text> vehicleStats;
    Ref<GameObject> lockBadge;
    // The play button's caption: "Buy" while the vehicle shown is locked, since play then spends
    // coins on it, and "Play" once it is owned.
    Ref<Text> playCaption;

    bool isLocked = false;
    int activeObjectIdx = 0;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void SelectVehicle(int _index);
    void Play();
    void ShowDialogs();
    void Wait();
    void MakeLevelInteractable() {}
    void setLocks();
    void LockFree();
    void NextVehicle();
    void PreviousVehicle();

    void validate(std::vector<std::string>& faults) const;
    std::string dumpText() const override;

private:
    void showLabels();
};

}  // namespace tg::game
