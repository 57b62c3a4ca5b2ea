// Every preference key the game reads or writes, with its name, type and default, read and written through the
// engine's Prefs, and the progress and store rules that the keys carry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tg::game {

struct IntKey {
    std::string_view name;
    std::int32_t def;
};

struct FloatKey {
    std::string_view name;
    float def;
};

struct StringKey {
    std::string_view name;
    std::string_view def;
};

// A key the game never reads still gets its type's zero as default.
namespace keys {
inline constexpr IntKey TotalEarning{"TotalEarning", 0};        // the coin balance
inline constexpr IntKey UnlockedMission{"UnlockedMission", 0};  // the selected mission, 0 or 1
inline constexpr IntKey M1UnlockedLevel{"M1UnlockedLevel", 0};  // highest playable level of mission 0
inline constexpr IntKey M2UnlockedLevel{"M2UnlockedLevel", 0};  // highest playable level of mission 1
inline constexpr IntKey Level{"Level", 0};                      // the level to play, from 0
inline constexpr FloatKey Rewards{"Rewards", 0.0f};             // +0.02 a completed level
inline constexpr IntKey Gun{"Gun", 0};                          // position of the chosen gun
inline constexpr IntKey Vehicle{"Vehicle", 0};                  // the chosen vehicle, counted from 1
inline constexpr IntKey UnlockWeapon{"UnlockWeapon", 0};
inline constexpr IntKey Sound{"Sound", 0};  // 0 = sound on, anything else = off
inline constexpr IntKey Music{"Music", 0};  // non-zero mutes the game-over scene
inline constexpr IntKey Quality{"Quality", 0};
inline constexpr IntKey Shadows{"Shadows", 0};
inline constexpr IntKey Graphics{"Graphics", 0};  // 0 no shadows, 1 hard shadows, else as the scene made it
inline constexpr IntKey Controls{"Controls", 0};
inline constexpr StringKey Mode{"Mode", ""};  // "Training" or "Carrier"
inline constexpr IntKey privacypolicy{"privacypolicy", 0};
inline constexpr StringKey GameOver{"GameOver", ""};  // "LevelComplete", "Crash" or anything else
inline constexpr IntKey UnlockedLevel{"UnlockedLevel", 0};
inline constexpr IntKey Earning{"Earning", 0};

// Ownership: 1 = the gun (vehicle) at position k is owned, through the key ending in k + 1.
inline constexpr int OwnedPositions = 10;
inline constexpr std::array<IntKey, OwnedPositions> GunOwned{{
    {"Gun1", 0}, {"Gun2", 0}, {"Gun3", 0}, {"Gun4", 0}, {"Gun5", 0},
    {"Gun6", 0}, {"Gun7", 0}, {"Gun8", 0}, {"Gun9", 0}, {"Gun10", 0},
}};
inline constexpr std::array<IntKey, OwnedPositions> VehicleOwned{{
    {"Vehicle1", 0}, {"Vehicle2", 0}, {"Vehicle3", 0}, {"Vehicle4", 0}, {"Vehicle5", 0},
    {"Vehicle6", 0}, {"Vehicle7", 0}, {"Vehicle8", 0}, {"Vehicle9", 0}, {"Vehicle10", 0},
}};
}  // namespace keys

// Typed reads (with the key's default) and writes over Prefs.
std::int32_t get(IntKey key);
float get(FloatKey key);
std::string get(StringKey key);
void set(IntKey key, std::int32_t value);
void set(FloatKey key, float value);
void set(StringKey key, std::string_view value);

// "Gun1" for position 0 ... "Gun10" for position 9. A position outside 0..9 is a fault of the
// scene data: it is logged as an error and gives "Gun1", the gun every store visit makes owned,
// so nothing is bought or unlocked by mistake.
IntKey gunKey(int position);
IntKey vehicleKey(int position);  // the same for "Vehicle1" ... "Vehicle10"

// "M1UnlockedLevel" for mission 0, "M2UnlockedLevel" for mission 1, none for any other value.
std::optional<IntKey> unlockCounterKey(std::int32_t mission);

// a + b, held at INT32_MIN and INT32_MAX instead of wrapping.
std::int32_t addSaturating(std::int32_t a, std::int32_t b);

// Adds coins to "TotalEarning", held at INT32_MAX. Only purchases lower the balance, so a
// negative amount adds nothing (logged as a warning).
void addCoins(std::int32_t amount);

// Store rule: buys the position owned through `owned` for `price` when the balance is at least
// the price and the key holds 0; returns whether it bought. A negative price is refused.
bool buy(IntKey owned, std::int32_t price);
bool buyGun(int position, std::int32_t price);
bool buyVehicle(int position, std::int32_t price);
// Opening a store makes its first position owned.
void ownFirstGun();
void ownFirstVehicle();

// The mission and level progress rules (selecting, picking, playing, completing).
void selectMission(std::int32_t mission);  // writes "UnlockedMission"
// The selected mission's unlock counter, or none when "UnlockedMission" is neither 0 nor 1.
std::optional<std::int32_t> selectedUnlockCounter();
// writes `level` to "Level" when it is not above the selected mission's counter (and not
// below 0); returns whether it wrote.
bool pickLevel(std::int32_t level);
// writes the selected mission's counter to "Level"; false (nothing written, no mission to
// start) when no mission is selected.
bool playSelectedMission();
// advances the selected mission's counter when it equals "Level" (held at INT32_MAX), then
// adds `earning` to "TotalEarning" and 0.02 to "Rewards". Returns whether the counter advanced.
bool completeLevel(std::int32_t earning);

}  // namespace tg::game
