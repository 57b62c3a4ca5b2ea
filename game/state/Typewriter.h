// Typewriter: a label that types a line in letter by letter. Mission code types its briefings and
// the time's-up message through it; the screens' Typing component implements it.
#pragma once

#include <string>

namespace tg::game {

class Typewriter {
public:
    // Types `msg` after `startTime` seconds of game time; a typing already running goes on too.
    virtual void Typer(const std::string& msg, float startTime) = 0;
    // Stops the typing at once and empties the label one frame later.
    virtual void clear() = 0;

protected:
    Typewriter() = default;
    Typewriter(const Typewriter&) = default;
    Typewriter& operator=(const Typewriter&) = default;
    ~Typewriter() = default;
};

}  // namespace tg::game
