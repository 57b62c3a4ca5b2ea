// The engine's systems: found through the engine, each taking its turn in the phases it names, in
// the documented frame order whatever order they were added in, and gone with their engine.
#include <gtest/gtest.h>

#include <memory>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::journal;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

// One probe type per phase, so the registry holds one of each; it writes the phase it ran in.
template <Phase P>
struct PhaseProbe : EngineSystem {
    PhaseSet phases() const override { return P; }
    void run(Phase phase) override { journal().push_back(phaseName(phase)); }
    void fixedStep(double) override { journal().push_back(phaseName(Phase::FixedStep)); }
};

template <int... I>
void addProbesInReverse(Engine& e, std::integer_sequence<int, I...>) {
    // Last phase first: the order of adding must not matter.
    (e.add<PhaseProbe<static_cast<Phase>(PhaseCount - 1 - I)>>(), ...);
}

struct SystemsTest : tgtest::EngineFixture {};

TEST_F(SystemsTest, EachPhaseTakesItsTurnInTheDocumentedOrderWithTheComponentsCallbacks) {
    addProbesInReverse(engine, std::make_integer_sequence<int, PhaseCount>{});
    Recorder& a = recorded("a");
    a.startRoutine("Looper");
    a.invoke("Ping", 0.0);
    recorded("doomed").on["update"] = [this] { engine.destroy(*engine.find("doomed")); };
    takeJournal();

    engine.frame(Time::fixedDeltaTime());  // exactly one fixed step
    EXPECT_EQ(takeJournal(), (Journal{"SceneChange", "a.start", "doomed.start", "Start", "Events", "Input",
                                      "FixedStep", "Contacts", "a.update", "doomed.update", "Update", "a.Ping",
                                      "a.tick", "Routines", "Tweens", "Animation", "a.late", "doomed.late",
                                      "LateUpdate", "Transforms", "Draw", "Audio", "doomed.disable",
                                      "doomed.destroy", "EndOfFrame"}));
}

// A system that says when it goes.
struct Goodbye : EngineSystem {
    explicit Goodbye(std::string n) : name(std::move(n)) {}
    ~Goodbye() override { journal().push_back(name + " gone"); }
    PhaseSet phases() const override { return Phase::Update; }
    void run(Phase) override { journal().push_back(name + " runs"); }
    std::string name;
};
struct OtherGoodbye : Goodbye {
    using Goodbye::Goodbye;
};

// A service that takes no turns, found through an interface.
struct Service {
    virtual ~Service() = default;
    virtual int answer() const = 0;
};
struct FortyTwo : Service {
    int answer() const override { return 42; }
};

TEST_F(SystemsTest, SystemsAreFoundThroughTheEngineAndReplacedByType) {
    EXPECT_EQ(engine.get<Goodbye>(), nullptr);
    Goodbye& first = engine.add<Goodbye>("first");
    EXPECT_EQ(engine.get<Goodbye>(), &first);
    EXPECT_EQ(engine.get<OtherGoodbye>(), nullptr) << "found by the type it was added as";

    engine.add<Service, FortyTwo>();
    ASSERT_NE(engine.get<Service>(), nullptr);
    EXPECT_EQ(engine.get<Service>()->answer(), 42);
    EXPECT_EQ(engine.get<FortyTwo>(), nullptr);

    // Replaced between frames: the old one goes at once.
    Goodbye& second = engine.add<Goodbye>("second");
    EXPECT_EQ(engine.get<Goodbye>(), &second);
    EXPECT_EQ(takeJournal(), Journal{"first gone"});
    engine.frame(1.0 / 60);
    EXPECT_EQ(takeJournal(), Journal{"second runs"});

    // Replaced by a component mid-frame: the old one finishes its turn's frame and goes at its end.
    recorded("swapper").on["update"] = [this] {
        if (engine.get<Goodbye>()->name == "second") engine.add<Goodbye>("third");
    };
    takeJournal();
    engine.frame(1.0 / 60);
    EXPECT_EQ(takeJournal(), (Journal{"swapper.start", "swapper.update", "third runs", "swapper.late", "second gone"}));
    engine.remove<Goodbye>();
    EXPECT_EQ(engine.get<Goodbye>(), nullptr);
    EXPECT_EQ(takeJournal(), Journal{"third gone"});
}

// A service that counts the components that told it they were going.
struct Tally {
    int goneComponents = 0;
    ~Tally() { journal().push_back("tally gone after " + std::to_string(goneComponents) + " components"); }
};
class Counted : public Component {
    TG_COMPONENT(Counted)
public:
    ~Counted() override {
        if (Engine* e = Engine::current())
            if (Tally* t = e->get<Tally>()) ++t->goneComponents;
    }
};
void Counted::describe(Schema<Counted>&) {}

TEST_F(SystemsTest, AnEngineTakesItsSystemsWithItAfterItsObjectsNewestFirst) {
    {
        Engine e;
        e.add<Goodbye>("older");
        e.add<OtherGoodbye>("newer");
        e.add<Tally>();
        e.createObject("a").addComponent<Counted>();
        e.createObject("b", e.find("a")).addComponent<Counted>();
        takeJournal();
    }
    EXPECT_EQ(takeJournal(), (Journal{"tally gone after 2 components", "newer gone", "older gone"}));
}

TEST_F(SystemsTest, TheRunningEngineIsNeverOneThatIsGone) {
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    EXPECT_EQ(Engine::current(), second.get());
    first.reset();  // out of the order they were made in
    EXPECT_EQ(Engine::current(), second.get());
    second.reset();
    EXPECT_EQ(Engine::current(), &engine) << "the fixture's engine, the one still alive";
    engine.frame(1.0 / 60);
    EXPECT_EQ(Time::frameCount(), 1u);
}

}  // namespace
