// The typed preference keys and the progress and store rules they carry.
#include "game/state/PrefKeys.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <limits>

namespace tg::game {

std::int32_t get(IntKey key) { return Prefs::getInt(key.name, key.def); }
float get(FloatKey key) { return Prefs::getFloat(key.name, key.def); }
std::string get(StringKey key) { return Prefs::getString(key.name, key.def); }
void set(IntKey key, std::int32_t value) { Prefs::setInt(key.name, value); }
void set(FloatKey key, float value) { Prefs::setFloat(key.name, value); }
void set(StringKey key, std::string_view value) { Prefs::setString(key.name, value); }

namespace {

// The range is tested while position is still signed, since a negative value cast to size_t would
// become a huge index. Position 9 gives the tenth key, while 10 and -1 fall back to the first.
IntKey ownedKey(const std::array<IntKey, keys::OwnedPositions>& table, const char* what, int position) {
    if (position >= 0 && position < keys::OwnedPositions) return table[static_cast<std::size_t>(position)];
    Log::error(std::string("prefs: ") + what + " position " + std::to_string(position) + " is outside 0.." +
               std::to_string(keys::OwnedPositions - 1) + "; using " + std::string(table[0].name));
    return table[0];
}

}  // namespace

IntKey gunKey(int position) { return ownedKey(keys::GunOwned, "gun", position); }
IntKey vehicleKey(int position) { return ownedKey(keys::VehicleOwned, "vehicle", position); }

std::optional<IntKey> unlockCounterKey(std::int32_t mission) {
    if (mission == 0) return keys::M1UnlockedLevel;
    if (mission == 1) return keys::M2UnlockedLevel;
    return std::nullopt;
}

// A sum can overflow only when both operands have the same sign, so the sign of b alone tells
// which limit was passed: the maximum plus 1 stays at the maximum.
std::int32_t addSaturating(std::int32_t a, std::int32_t b) {
    std::int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
}

void addCoins(std::int32_t amount) {
    if (amount < 0) {
        Log::warn("prefs: a coin payment of " + std::to_string(amount) + " is negative; nothing added");
        return;
    }
    set(keys::TotalEarning, addSaturating(get(keys::TotalEarning), amount));
}

// With a balance of 500 and a price of 300, the first call leaves 200 and sets the key to 1; a
// second call returns false and takes nothing. The negative price is refused first because
// subtracting it would raise the balance.
bool buy(IntKey owned, std::int32_t price) {
    if (price < 0) {
        Log::error("prefs: " + std::string(owned.name) + " has a negative price " + std::to_string(price) +
                   "; not bought");
        return false;
    }
    const std::int32_t balance = get(keys::TotalEarning);
    if (balance < price || get(owned) != 0) return false;
    set(keys::TotalEarning, balance - price);  // price <= balance, so this stays at or above 0
    set(owned, 1);
    return true;
}

bool buyGun(int position, std::int32_t price) { return buy(gunKey(position), price); }
bool buyVehicle(int position, std::int32_t price) { return buy(vehicleKey(position), price); }
void ownFirstGun() { set(keys::GunOwned[0], 1); }
void ownFirstVehicle() { set(keys::VehicleOwned[0], 1); }

void selectMission(std::int32_t mission) { set(keys::UnlockedMission, mission); }

std::optional<std::int32_t> selectedUnlockCounter() {
    auto counter = unlockCounterKey(get(keys::UnlockedMission));
    if (!counter) return std::nullopt;
    return get(*counter);
}

// A counter of 3 accepts levels 0 to 3 and refuses 4, so earlier levels can be replayed. On
// refusal the stored level stays as it was.
bool pickLevel(std::int32_t level) {
    auto counter = selectedUnlockCounter();
    if (!counter || level < 0 || level > *counter) return false;
    set(keys::Level, level);
    return true;
}

// Overwrites an earlier pick with the highest unlocked level.
bool playSelectedMission() {
    auto counter = selectedUnlockCounter();
    if (!counter) return false;
    set(keys::Level, *counter);
    return true;
}

// With counter and level both 3, the counter becomes 4. Replaying level 1 leaves it at 4, and so
// does a second call for level 3, yet each call pays its coins.
bool completeLevel(std::int32_t earning) {
    bool advanced = false;
    if (auto counter = unlockCounterKey(get(keys::UnlockedMission))) {
        const std::int32_t c = get(*counter);
        // The upper bound keeps c + 1 from overflowing a signed integer.
        if (c == get(keys::Level) && c < std::numeric_limits<std::int32_t>::max()) {
            set(*counter, c + 1);
            advanced = true;
        }
    }
    // Coins and rewards are added outside the mission check, so they do not depend on the returned
    // value.
    addCoins(earning);
    set(keys::Rewards, get(keys::Rewards) + 0.02f);
    return advanced;
}

}  // namespace tg::game
