// Scene order as the engine keeps it between changes: a root added at the scene's end grows the
// order in place of a walk of the whole scene, and must number and update everything exactly as
// that walk would, with the kept roots still last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::takeJournal;

namespace {

// A late update that only shapes the picture: where nothing draws, the frame leaves it out.
class Looks : public Component {
    TG_COMPONENT(Looks)
public:
    static constexpr bool LateUpdateOnlyForThePicture = true;
    void onLateUpdate() override { tgtest::journal().push_back(gameObject().name + ".looks"); }
};
void Looks::describe(Schema<Looks>&) {}

// Stands in for the window's drawing.
struct Drawing : EngineSystem {
    PhaseSet phases() const override { return Phase::Draw; }
    bool drawsFrames() const override { return true; }
};

struct SceneOrderTest : tgtest::EngineFixture {
    // Every live component's number is its place in a depth-first walk of the scene's roots,
    // then the kept ones.
    void expectNumberedAsWalked() {
        engine.liveStamp();  // numbers the order if it is due
        std::vector<const Component*> walked;
        engine.forEachObject([&](GameObject& o) {
            for (const auto& c : o.components())
                if (c->alive()) walked.push_back(c.get());
        });
        for (std::size_t i = 0; i < walked.size(); ++i)
            ASSERT_EQ(Engine::sceneOrder(*walked[i]), i) << walked[i]->gameObject().path();
    }
    // The order in which the recorders on these objects updated in the last frame.
    static std::vector<std::string> updates(const std::vector<std::string>& journal) {
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (line.size() > 7 && line.compare(line.size() - 7, 7, ".update") == 0) out.push_back(line.substr(0, line.size() - 7));
        return out;
    }
};

TEST_F(SceneOrderTest, RootsAddedAtTheEndAreNumberedAndUpdatedAsAWalkWouldHaveThem) {
    struct Case {
        const char* what;
        // Changes the scene after the first frames, mid-frame from a's update when `inFrame`.
        std::function<void(Engine&, GameObject& a)> change;
        bool inFrame;
        std::vector<std::string> updateOrder;  // the frame after next
    };
    auto root = [](Engine& e, const std::string& name) { e.createObject(name).addComponent<Recorder>(); };
    const std::vector<Case> cases = {
        {"one root between frames", [&](Engine& e, GameObject&) { root(e, "n1"); }, false, {"a", "a1", "b", "n1", "k"}},
        {"two roots in the frame, while the updates are walked",
         [&](Engine& e, GameObject&) {
             root(e, "n1");
             root(e, "n2");
         },
         true,
         {"a", "a1", "b", "n1", "n2", "k"}},
        {"three hundred roots in the frame, more than the walked lists have room for",
         [&](Engine& e, GameObject&) {
             for (int i = 0; i < 300; ++i) e.createObject("many").addComponent<Recorder>().Label = i ? "" : "first";
         },
         true,
         [] {
             std::vector<std::string> order{"a", "a1", "b", "first"};
             order.insert(order.end(), 299, "many");
             order.push_back("k");
             return order;
         }()},
        {"a root with a child made under it",
         [&](Engine& e, GameObject&) {
             GameObject& n = e.createObject("n1");
             n.addComponent<Recorder>();
             e.createObject("n1c", &n).addComponent<Recorder>();
         },
         false,
         {"a", "a1", "b", "n1", "n1c", "k"}},
        {"a root, then a component on an older object",
         [&](Engine& e, GameObject& a) {
             root(e, "n1");
             a.addComponent<Recorder>().Label = "a+";
         },
         false,
         {"a", "a+", "a1", "b", "n1", "k"}},
        {"a root, while an older one is destroyed in the frame",
         [&](Engine& e, GameObject&) {
             e.destroyNow(*e.find("b"));
             root(e, "n1");
         },
         true,
         {"a", "a1", "n1", "k"}},
        {"a root that moves under another",
         [&](Engine& e, GameObject& a) {
             root(e, "n1");
             root(e, "n2");
             e.find("n1")->setParent(&a);
         },
         false,
         {"a", "a1", "n1", "b", "n2", "k"}},
        {"a root destroyed before the order is read",
         [&](Engine& e, GameObject&) {
             root(e, "n1");
             root(e, "n2");
             e.destroyNow(*e.find("n1"));
         },
         false,
         {"a", "a1", "b", "n2", "k"}},
    };
    bool keptMade = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine& e = engine;
        e.requestSceneChange("Town", 1, "", [](Engine&, Scene&) { return true; });
        frames(1);
        Recorder& a = recorded("a");
        recorded("a1", &a.gameObject());
        recorded("b");
        if (!keptMade) engine.keepAcrossScenes(recorded("k").gameObject());
        keptMade = true;
        frames(2);
        expectNumberedAsWalked();
        bool done = false;
        if (c.inFrame) {
            a.on["update"] = [&] {
                if (!done) c.change(e, a.gameObject());
                done = true;
                // Something asks for a live list in the same update, while the frame walks its own.
                e.liveComponents<Recorder>();
            };
        } else {
            c.change(e, a.gameObject());
        }
        expectNumberedAsWalked();
        frames(2);
        a.on.erase("update");
        takeJournal();
        frames(1);
        EXPECT_EQ(updates(takeJournal()), c.updateOrder);
        expectNumberedAsWalked();
    }
}

// A root added by an object on its way out, at the end of the frame, after its parent has gone:
// the scene is walked afresh, so what has already gone leaves no gap in the numbers.
TEST_F(SceneOrderTest, ARootAddedWhileObjectsAreGoingIsNumberedWithoutThem) {
    recorded("a");
    Recorder& going = recorded("going");
    Recorder& child = recorded("child", &going.gameObject());
    recorded("b");
    frames(1);
    bool checked = false;
    child.on["destroy"] = [&] {
        engine.createObject("n").addComponent<Recorder>();
        expectNumberedAsWalked();
        checked = true;
    };
    engine.destroy(going.gameObject());
    frames(1);
    EXPECT_TRUE(checked);
    expectNumberedAsWalked();
    takeJournal();
    frames(1);
    EXPECT_EQ(updates(takeJournal()), (std::vector<std::string>{"a", "b", "n"}));
}

// The picture's own late updates come in scene order among the others while something draws,
// and are left out while nothing does, for objects made before and after the drawing came.
TEST_F(SceneOrderTest, LateUpdatesForThePictureRunOnlyWhileSomethingDraws) {
    auto lates = [](const std::vector<std::string>& journal) {
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (line.ends_with(".late") || line.ends_with(".looks")) out.push_back(line);
        return out;
    };
    Recorder& a = recorded("a");
    a.gameObject().addComponent<Looks>();
    recorded("b");
    frames(1);
    takeJournal();
    frames(1);
    EXPECT_EQ(lates(takeJournal()), (std::vector<std::string>{"a.late", "b.late"}));
    engine.add<Drawing>();
    engine.createObject("c").addComponent<Looks>();
    frames(1);
    takeJournal();
    frames(1);
    EXPECT_EQ(lates(takeJournal()), (std::vector<std::string>{"a.late", "a.looks", "b.late", "c.looks"}));
    engine.remove<Drawing>();
    frames(1);
    EXPECT_EQ(lates(takeJournal()), (std::vector<std::string>{"a.late", "b.late"}));
}

}  // namespace
