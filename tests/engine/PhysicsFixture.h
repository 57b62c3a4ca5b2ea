// The physics tests' fixture: an engine with a physics world, scene files from the fixtures
// folder, fixed steps, and a component that writes every contact it hears into the journal.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/EngineComponents.h"
#include "engine/data/SceneFile.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace tgtest {

// Journals "<object>.<Callback> <other>" for each contact callback of its object.
class ContactLog : public tg::Component {
    TG_COMPONENT(ContactLog)
public:
    void onTriggerEnter(tg::GameObject& o) override { note("TriggerEnter", o); }
    void onTriggerStay(tg::GameObject& o) override { note("TriggerStay", o); }
    void onTriggerExit(tg::GameObject& o) override { note("TriggerExit", o); }
    void onCollisionEnter(const tg::Collision& c) override {
        note("CollisionEnter", *c.gameObject);
        lastEnter = c;
    }
    void onCollisionStay(const tg::Collision& c) override { note("CollisionStay", *c.gameObject); }
    void onCollisionExit(const tg::Collision& c) override { note("CollisionExit", *c.gameObject); }
    tg::Collision lastEnter;

private:
    void note(const char* what, tg::GameObject& other) {
        journal().push_back(gameObject().name + "." + what + " " + other.name);
    }
};
inline void ContactLog::describe(tg::Schema<ContactLog>&) {}

struct PhysicsFixture : EngineFixture {
    PhysicsFixture() {
        static bool registered = false;
        if (!registered) {
            tg::registerEngineComponents();
            tg::ComponentRegistry::instance().add<ContactLog>();
            registered = true;
        }
    }

    tg::PhysicsSystem& physics = engine.add<tg::PhysicsSystem>();
    tg::PhysicsWorld& world() { return physics.world(); }

    // Builds a scene file of tests/fixtures/scenes into the engine and wakes it.
    void load(const std::string& name) {
        const std::string dir = std::string(TOWNGUARD_TEST_FIXTURES);
        tg::TemplateLibrary lib(engine, dir + "/templates");
        std::vector<std::string> errors;
        const std::string file = dir + "/scenes/" + name;
        engine.requestSceneChange(name, -1, file, [&](tg::Engine& e, tg::Scene&) {
            return tg::SceneFile::buildFile(e, lib, file, errors);
        });
        ASSERT_TRUE(engine.applyPendingSceneChange()) << (errors.empty() ? "" : errors.front());
    }

    // Frames of exactly one fixed step each.
    void steps(int n) { frames(n, tg::Clock::DefaultFixedStep); }

    tg::GameObject& object(const std::string& path) {
        tg::GameObject* o = engine.find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    tg::Vec3 position(const std::string& path) { return object(path).transform().position(); }

    // A box collider on a new object: static unless `mass` > 0.
    tg::GameObject& box(const std::string& name, tg::Vec3 at, tg::Vec3 size, float mass = 0.0f) {
        tg::GameObject& o = engine.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<tg::BoxCollider>().size = size;
        if (mass > 0.0f) o.addComponent<tg::Rigidbody>().mass = mass;
        return o;
    }
};

}  // namespace tgtest
