// Process-wide game state: the static holders GlobalScripts and GlobalScript.
// They start afresh at every program start, survive scene changes and are never saved.
// The scene singletons (ObjectiveHandler::instance, UIManager::instance, ...) belong to their
// own classes.
#pragma once

#include <cstdint>

namespace tg::game {

class GlobalScripts {
public:
    enum class GameState : std::int32_t { GameReady = 0, GamePlaying = 1 };

    GlobalScripts() = delete;

    // Initial values after the field; the fields marked "unused" are declared state only.
    static bool ShowMainMenuAdd;           // false, unused
    static std::int32_t mainmenu_checkbt;  // 0, unused
    static GameState gameState;            // GameReady, unused
    static float damage_player;            // 0, unused
    static bool HeadShot;                  // false, unused
    static std::int32_t DimndCount;        // 0, unused
    // 0. The level being played, counted from 0: the objective controller sets it from the saved
    // "Level" when a mission scene is created; the briefing and success typewriters, the
    // ammunition holder and the rocket impact handler read it.
    static std::int32_t CurrLevelIndex;
    static bool currIndex;                 // false, unused
    static bool timeOver;                  // false, unused
    static bool GameStarted;               // false, unused
};

class GlobalScript {
public:
    GlobalScript() = delete;

    static std::int32_t currentLevel;  // 1, unused (not ObjectiveHandler's own field of that name)
    // 0. The objective controller sets it to 0 before its first frame and adds 1 a counted kill;
    // the result and pause panels show it.
    static std::int32_t Killed;
    static bool Park;                  // false, unused
};

}  // namespace tg::game
