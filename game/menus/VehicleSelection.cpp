/*
 * Runs the vehicle store around two pieces of state, the position shown and whether that vehicle
 * is locked. Browsing changes only the position and the model shown; each frame onUpdate works out
 * the lock again from the saved ownership and then rewrites the labels. Play reads that lock:
 * unlocked, it saves the choice and loads the next scene, and locked, it hands over to
 * ShowDialogs. That either buys the vehicle or shows the notice, which Wait takes down again.
 */
#include "game/menus/VehicleSelection.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/tween/Tween.h"
#include "game/menus/StoreRules.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void VehicleInfo::describe(RecordSchema<VehicleInfo>& s) {
    s.field("name", &VehicleInfo::name);
    s.field("price", &VehicleInfo::price);
    s.field("stars", &VehicleInfo::stars);
    s.field("handling", &VehicleInfo::handling);
    s.field("control", &VehicleInfo::control);
    s.field("fuel", &VehicleInfo::fuel);
    s.field("speed", &VehicleInfo::speed);
    s.field("acceleration", &VehicleInfo::acceleration);
}

void VehicleSelection::describe(Schema<VehicleSelection>& s) {
    s.field("totalEarningTxt", &VehicleSelection::totalEarningTxt);
    s.field("vehiclePrice", &VehicleSelection::vehiclePrice);
    s.field("playButton", &VehicleSelection::playButton);
    s.field("insuficientCash", &VehicleSelection::insuficientCash);
    s.field("leftButton", &VehicleSelection::leftButton);
    s.field("rightButton", &VehicleSelection::rightButton);
    s.field("vehicleList", &VehicleSelection::vehicleList);
    s.field("vehiclesPrice", &VehicleSelection::vehiclesPrice);
    s.field("vehicles", &VehicleSelection::vehicles);
    s.field("vehicleName", &VehicleSelection::vehicleName);
    s.field("vehicleStats", &VehicleSelection::vehicleStats);
    s.field("lockBadge", &VehicleSelection::lockBadge);
    s.field("playCaption", &VehicleSelection::playCaption);
    s.operation("SelectVehicle", &VehicleSelection::SelectVehicle);
    s.operation("Play", &VehicleSelection::Play);
    s.operation("ShowDialogs", &VehicleSelection::ShowDialogs);
    s.operation("Wait", &VehicleSelection::Wait);
    s.operation("MakeLevelInteractable", &VehicleSelection::MakeLevelInteractable);
    s.operation("setLocks", &VehicleSelection::setLocks);
    s.operation("LockFree", &VehicleSelection::LockFree);
    s.operation("NextVehicle", &VehicleSelection::NextVehicle);
    s.operation("PreviousVehicle", &VehicleSelection::PreviousVehicle);
    s.validate(&VehicleSelection::validate);
}

// vehicleList, vehiclesPrice and vehicles are read with the same position, so their lengths have
// to agree: three vehicles with two prices is a fault. Only vehicles may be left empty, as
// showLabels then skips the card details.
void VehicleSelection::validate(std::vector<std::string>& faults) const {
    if (vehicleList.empty()) faults.push_back("vehicleList has no vehicles");
    if (vehiclesPrice.size() != vehicleList.size())
        faults.push_back("vehiclesPrice has " + std::to_string(vehiclesPrice.size()) + " entries for the " +
                         std::to_string(vehicleList.size()) + " vehicles of vehicleList");
    if (!vehicles.empty() && vehicles.size() != vehicleList.size())
        faults.push_back("vehicles has " + std::to_string(vehicles.size()) + " entries for the " +
                         std::to_string(vehicleList.size()) + " vehicles of vehicleList");
    // ShowDialogs refuses to sell any position from OwnedPositions on, so a vehicle past that
    // limit could never be bought.
    if (vehicleList.size() > static_cast<std::size_t>(keys::OwnedPositions))
        faults.push_back("vehicleList has " + std::to_string(vehicleList.size()) +
                         " vehicles; the store keeps ownership of " + std::to_string(keys::OwnedPositions) +
                         " at most");
}

void VehicleSelection::onCreate() { ownFirstVehicle(); }

void VehicleSelection::onStart() {
    // The store keeps the player's sound setting rather than turning the sound full on.
    applySoundSetting();
    Time::setTimeScale(1.0f);
    Application::setScreenNeverSleeps(true);
    // Holds only until the first onUpdate reads the saved ownership; the store opens on position
    // 0, the vehicle onCreate has just dealt with.
    isLocked = false;
    showLabels();
}

// The order matters: LockFree assigns the lock in every case and so has the last word over
// setLocks, and the labels come last so that they show this frame's lock.
void VehicleSelection::onUpdate() {
    setLocks();
    LockFree();
    showLabels();
}

void VehicleSelection::showLabels() {
    const auto i = static_cast<std::size_t>(activeObjectIdx);
    if (totalEarningTxt) totalEarningTxt->text = std::to_string(get(keys::TotalEarning));
    if (vehiclePrice && i < vehiclesPrice.size())
        vehiclePrice->text = isLocked ? std::to_string(vehiclesPrice[i]) : std::string("Owned");
    if (lockBadge) lockBadge->setActive(isLocked);
    if (playCaption) {
        const char* caption = isLocked ? "Buy" : "Play";
        if (playCaption->text != caption) playCaption->text = caption;
    }
    if (i < vehicles.size()) {
        const VehicleInfo& v = vehicles[i];
        if (vehicleName) vehicleName->text = v.name;
        if (vehicleStats)
            vehicleStats->text = "Speed " + std::to_string(v.speed) + " · Acceleration " +
                                 std::to_string(v.acceleration) + " · Handling " + std::to_string(v.handling) +
                                 " · Control " + std::to_string(v.control) + " · Fuel " + std::to_string(v.fuel) +
                                 " · " + std::to_string(std::clamp(v.stars, 0, 5)) + " stars";
    }
}

// A position outside the list is logged and the present selection stays. The lock and the labels
// are not touched here; they follow at the next onUpdate.
void VehicleSelection::SelectVehicle(int _index) {
    if (_index < 0 || _index >= static_cast<int>(vehicleList.size())) {
        Log::error("VehicleSelection: there is no vehicle " + std::to_string(_index) + " in the store");
        return;
    }
    activeObjectIdx = _index;
    showOnly(vehicleList, static_cast<std::size_t>(_index));
}

// The sum can fall just outside the list, such as -1 when stepping back from position 0, so it
// goes through wrapIndex before SelectVehicle checks the range.
void VehicleSelection::NextVehicle() { SelectVehicle(wrapIndex(activeObjectIdx + 1, vehicleList.size())); }
void VehicleSelection::PreviousVehicle() { SelectVehicle(wrapIndex(activeObjectIdx - 1, vehicleList.size())); }

// A position that is not ownable leaves the lock as it was, for LockFree to settle.
void VehicleSelection::setLocks() {
    if (ownable(activeObjectIdx)) isLocked = get(vehicleKey(activeObjectIdx)) == 0;
}

void VehicleSelection::LockFree() {
    // Only a stored 1 unlocks. The ownable test comes first, so no key is asked for a position
    // that has none.
    isLocked = !ownable(activeObjectIdx) || get(vehicleKey(activeObjectIdx)) != 1;
}

void VehicleSelection::Play() {
    if (isLocked) {
        ShowDialogs();
        return;
    }
    // The chosen vehicle, counted from 1, for the level set-up of the mission scenes.
    set(keys::Vehicle, activeObjectIdx + 1);
    SceneManager::current()->loadScene("Level Selection");
}

void VehicleSelection::ShowDialogs() {
    const int k = activeObjectIdx;
    // Position 0 is left out because the first vehicle is never for sale. The last test keeps the
    // price lookup in range, and a position failing any of them gets the same notice as a refused
    // purchase.
    const bool buyable = k >= 1 && k < keys::OwnedPositions && k < static_cast<int>(vehiclesPrice.size());
    if (buyable && buyVehicle(k, vehiclesPrice[static_cast<std::size_t>(k)])) {
        isLocked = true;  // until the next frame's lock steps see it owned
        return;
    }
    insuficientCash->setActive(true);
    if (GameObject* shaken = insuficientCash->child(0))
        TweenSystem::current()->punchScale(*shaken, Vec3(1.5f, 1.5f, 0.0f), 1.0f);
    // Wait is called by the name registered in describe, so the two strings must stay equal or the
    // notice would not be taken down.
    invoke("Wait", 2.5);
}

void VehicleSelection::Wait() { insuficientCash->setActive(false); }

std::string VehicleSelection::dumpText() const {
    return "vehicle " + std::to_string(activeObjectIdx) + (isLocked ? " locked" : " owned");
}

}  // namespace tg::game
