/*
 * Turns the object by speed times frame time, so 90 degrees per second holds at any frame rate.
 */
#include "game/sandbox/Beacon.h"

namespace tg::game {

void Beacon::describe(Schema<Beacon>& s) { s.field("DegreesPerSecond", &Beacon::DegreesPerSecond); }

void Beacon::onUpdate() { transform().rotate(Vec3(0, DegreesPerSecond * Time::deltaTime(), 0), Space::World); }

}  // namespace tg::game
