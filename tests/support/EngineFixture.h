// The fixture of the engine tests: a fresh engine, a quiet console, an empty journal.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/Recorder.h"

namespace tgtest {

struct EngineFixture : ::testing::Test {
    EngineFixture() {
        tg::Log::setConsole(false);
        journal().clear();
    }
    ~EngineFixture() override {
        tg::Log::setTracing(false);
        tg::Log::setConsole(true);
    }

    tg::Engine engine;

    // A new active object carrying a Recorder labelled with the object's name.
    Recorder& recorded(const std::string& name, tg::GameObject* parent = nullptr) {
        return engine.createObject(name, parent).addComponent<Recorder>();
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
};

}  // namespace tgtest
