/*
 * Destruction comes in two ways. A collision with an object tagged "TrafficCar" goes to wreck,
 * which replaces the car with a spawned copy and throws its parts apart. A call to show_damgaecar
 * switches the reported object off and then branches on its tag, towards the objective controller
 * for "MissionObj" or the paired explosive lists for "explosive". Both ways share explodeAt and
 * playExplosion, and both take an inactive object as one already dealt with, so the switching off
 * doubles as the guard against repeats.
 */
#include "game/mission/RocketColisionChecker.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CharacterHealth.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/state/GlobalScripts.h"

namespace tg::game {

Ref<RocketColisionChecker> RocketColisionChecker::instance;

void RocketColisionChecker::describe(Schema<RocketColisionChecker>& s) {
    s.field("bulletCarExplosion", &RocketColisionChecker::bulletCarExplosion);
    s.field("dummyCar", &RocketColisionChecker::dummyCar);
    s.field("bulletImpactFX", &RocketColisionChecker::bulletImpactFX);
    s.field("Mission_OBJ", &RocketColisionChecker::Mission_OBJ);
    s.field("Explosives", &RocketColisionChecker::Explosives);
    s.field("Assosiated_Obj", &RocketColisionChecker::Assosiated_Obj);
    s.field("expsound", &RocketColisionChecker::expsound);
    s.operation("show_damgaecar", &RocketColisionChecker::show_damgaecar);
    s.validate(&RocketColisionChecker::validate);
}

// Adds one line to `faults` for each problem and changes nothing else. The checks on the explosive
// lists run for every instance, those on the levels only for the one tagged "control".
void RocketColisionChecker::validate(std::vector<std::string>& faults) const {
    // The two lists are paired by index, so the second may be longer but not shorter: three
    // explosives with two associated objects is a fault.
    if (Assosiated_Obj.size() < Explosives.size())
        faults.push_back("Assosiated_Obj: " + std::to_string(Explosives.size()) + " explosives but only " +
                         std::to_string(Assosiated_Obj.size()) + " associated objects");
    for (std::size_t i = 0; i < Explosives.size(); ++i)
        if (Explosives[i] && !Explosives[i]->getComponent<CharacterHealth>())
            faults.push_back("Explosives[" + std::to_string(i) + "]: " + Explosives[i]->path() +
                             " has no CharacterHealth, so it can never blow up");
    // On the scene's handler (the one tagged "control", which destroyed objects reach), a level
    // whose steps hold an object tagged "MissionObj" needs its entry, where the second explosion
    // goes; a level without one may leave its entry empty. Other handlers (a rocket's) only wreck
    // cars.
    if (!gameObject().compareTag("control")) return;
    const ObjectiveHandler* objectives = engine().findObjectOfType<ObjectiveHandler>(true);
    if (!objectives) return;
    // The level number is the index into both lists: a mission object in a step of level 2 needs
    // Mission_OBJ[2], so at least three entries.
    for (std::size_t i = 0; i < objectives->AllObjectives.size(); ++i) {
        bool hasMissionObject = false;
        const std::vector<Objective>& steps = objectives->AllObjectives[i].All;
        for (std::size_t s = 0; s < steps.size(); ++s)
            for (const AssociatedObject& a : steps[s].AsociatedObjects) {
                if (!a.AObject || !a.AObject->compareTag("MissionObj")) continue;
                hasMissionObject = true;
                // Only its health running out hands it to this handler.
                if (!a.AObject->getComponent<CharacterHealth>())
                    faults.push_back("level " + std::to_string(i) + " step " + std::to_string(s) + ": the mission object " +
                                     a.AObject->path() + " has no CharacterHealth, so it can never be destroyed");
            }
        if (hasMissionObject && (i >= Mission_OBJ.size() || !Mission_OBJ[i]))
            faults.push_back("Mission_OBJ[" + std::to_string(i) + "]: level " + std::to_string(i) +
                             " has a mission object to destroy but no entry here");
    }
}

// Only a first reading: show_damgaecar takes the index afresh before using it.
void RocketColisionChecker::onStart() { curLevel = GlobalScripts::CurrLevelIndex; }

void RocketColisionChecker::onCollisionEnter(const Collision& collision) {
    if (collision.gameObject && collision.gameObject->compareTag("TrafficCar")) wreck(*collision.gameObject);
}

void RocketColisionChecker::explodeAt(const Vec3& position) {
    if (!bulletCarExplosion) {
        Log::warn("RocketColisionChecker: " + gameObject().path() + " has no explosion to show");
        return;
    }
    GameObject& fx = engine().spawn(*bulletCarExplosion, position, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    fx.setActive(true);
}

// The sound plays on the source of the object tagged "UI", not on the thing that blew up, which is
// about to be switched off. Without that object or its source the explosion is silent.
void RocketColisionChecker::playExplosion() {
    GameObject* ui = engine().findWithTag("UI");
    if (!ui) return;
    if (AudioSource* src = ui->getComponent<AudioSource>()) src->playOneShot(expsound);
}

// The explosion, the sound and the switching off come before the test for `dummyCar`, so without a
// wreck template the car still blows up and merely leaves nothing behind.
void RocketColisionChecker::wreck(GameObject& car) {
    if (!car.activeInHierarchy()) return;  // already blown up by an earlier contact of this step
    const Vec3 pos = car.transform().position();
    const Quat rot = car.transform().rotation();
    explodeAt(pos);
    playExplosion();
    car.setActive(false);
    if (!dummyCar) {
        Log::warn("RocketColisionChecker: " + gameObject().path() + " has no wreck to leave for " + car.path());
        return;
    }
    GameObject& wreckRoot = engine().spawn(*dummyCar, pos, rot);
    wreckRoot.setActive(true);
    // Every part, the root included, flies off on its own body.
    std::vector<GameObject*> parts;
    // The whole tree is gathered before any part is touched, because detaching parts during the
    // walk would change the child lists it reads. A root with two children, one of which has a
    // child of its own, gives four parts.
    std::vector<GameObject*> open{&wreckRoot};
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        parts.push_back(o);
        for (GameObject* c : o->children()) open.push_back(c);
    }
    for (GameObject* p : parts) {
        // Once detached, a part no longer follows its former parent, so its own body alone moves
        // it.
        p->setParent(nullptr, true);
        Rigidbody* body = p->getComponent<Rigidbody>();
        if (!body) body = &p->addComponent<Rigidbody>();
        const float x = Random::range(-10.0f, 10.0f);
        // Sideways the push may go either way, but upwards it starts at zero, so no part is driven
        // into the ground.
        const float y = Random::range(0.0f, 10.0f);
        const float z = Random::range(-10.0f, 10.0f);
        body->addImpulse(Vec3(x, y, z));
        // Each part needs its own timed destruction: after the detaching, destroying the root
        // would not take the others with it.
        engine().destroy(*p, WreckLife);
    }
}

// Any active object explodes and goes off here, whatever its tag; the tag only decides what else
// follows.
void RocketColisionChecker::show_damgaecar(Ref<GameObject> colinfo) {
    // The level played, as the objective controller read it from the saved "Level".
    curLevel = GlobalScripts::CurrLevelIndex;
    GameObject* hit = colinfo.get();
    if (!hit) {
        Log::warn("RocketColisionChecker: show_damgaecar with nothing to destroy");
        return;
    }
    // Blown up already: a second report of the same object (two hits in one step) would advance
    // the objective a second time.
    if (!hit->activeInHierarchy()) {
        Log::warn("RocketColisionChecker: " + hit->path() + " is already destroyed");
        return;
    }
    explodeAt(hit->transform().position());
    playExplosion();
    // Switched off before the objective is told, so that a report of the same object arriving
    // during Progressed already meets the guard above.
    hit->setActive(false);
    // The step advances before the level's entry is looked up, so a missing entry costs the second
    // explosion but not the progress.
    if (hit->compareTag("MissionObj")) {
        if (ObjectiveHandler* oh = ObjectiveHandler::instance.get())
            oh->Progressed();
        else
            Log::error("RocketColisionChecker: a mission object was destroyed with no objective controller to tell");
        // With five entries, levels 0 to 4 are in range; level 5 gives a null entry and ends in
        // the error below.
        const bool inRange = curLevel >= 0 && static_cast<std::size_t>(curLevel) < Mission_OBJ.size();
        GameObject* entry = inRange ? Mission_OBJ[static_cast<std::size_t>(curLevel)].get() : nullptr;
        if (!entry) {
            Log::error("RocketColisionChecker: no mission object for level " + std::to_string(curLevel) +
                       " (Mission_OBJ has " + std::to_string(Mission_OBJ.size()) + ")");
            return;
        }
        explodeAt(entry->transform().position());
        playExplosion();
        entry->setActive(false);
        Log::info("Mission OBj Destroyed ");
    } else if (hit->compareTag("explosive")) {
        // The search goes on after a match, since one explosive may stand at several indices: with
        // A, B, A in the list, destroying A takes associated objects 0 and 2.
        for (std::size_t i = 0; i < Explosives.size(); ++i) {
            temp = Explosives[i];
            if (temp.get() != hit) continue;
            GameObject* assoc = i < Assosiated_Obj.size() ? Assosiated_Obj[i].get() : nullptr;
            if (!assoc) {
                Log::error("RocketColisionChecker: explosive " + std::to_string(i) + " (" + hit->path() +
                           ") has no associated object");
                continue;
            }
            // The associated object is blown up directly, not through show_damgaecar, so its own
            // tag is not looked at and sets off nothing further.
            explodeAt(assoc->transform().position());
            playExplosion();
            assoc->setActive(false);
            Log::info("Obj Destroyed");
        }
    }
}

}  // namespace tg::game
