// Scene and template files: what a scene designer writes, and the faults that refuse a file.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "support/Recorder.h"

using namespace tg;
using tgtest::journal;
using tgtest::takeJournal;
using tgtest::Recorder;

namespace {

// The build has to define the macro TOWNGUARD_TEST_FIXTURES as the fixture directory. Keep this
// above the next constant: objects at namespace scope in one file are initialised from top to
// bottom, and Templates is built from this string.
const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;
const std::string Templates = Fixtures + "/templates";

// Shared ground for the tests below. The journal outlives a single test, so it is emptied before
// each one; without that, the tests that compare the whole journal would also see entries left by
// earlier tests.
struct SceneFileTest : ::testing::Test {
    void SetUp() override {
        Log::setConsole(false);
        journal().clear();
        // The result is dropped, as the call is made for its effect: the JSON texts name this
        // component only by the string "Recorder", so its type has to be known before a scene is
        // built.
        componentTypeOf<Recorder>();
    }
    void TearDown() override { Log::setConsole(true); }

    // Builds a document as the scene change does; returns the faults.
    std::vector<std::string> load(Engine& engine, TemplateLibrary& lib, const std::string& text) {
        std::string error;
        // The build below reads through parsed.value, so callers pass text that is valid JSON.
        // Their faults lie in what the document says, not in its syntax.
        ParseResult parsed = parseJson(text);
        EXPECT_TRUE(parsed.value) << parsed.error;
        std::vector<std::string> errors;
        // The builder captures the local variables by reference. That holds because the pending
        // change is applied before this function returns, while parsed and errors still exist.
        engine.requestSceneChange("Test", -1, "test.json", [&](Engine& e, Scene&) {
            return SceneFile::build(e, lib, *parsed.value, "test.json", errors);
        });
        // The outcome is not looked at here, since most callers expect a refusal. They judge by
        // the list of faults, where an empty list means the scene was built.
        engine.applyPendingSceneChange();
        return errors;
    }
};

TEST_F(SceneFileTest, BuildsObjectsTemplatesAndReferences) {
    Engine engine;
    TemplateLibrary lib(engine, Templates);
    std::vector<std::string> errors;
    engine.requestSceneChange("Yard", 0, Fixtures + "/scenes/Yard.json", [&](Engine& e, Scene&) {
        return SceneFile::buildFile(e, lib, Fixtures + "/scenes/Yard.json", errors);
    });
    ASSERT_TRUE(engine.applyPendingSceneChange());
    // GoogleTest evaluates the streamed message only when the assertion fails, so front() is
    // reached only when there is at least one fault.
    ASSERT_TRUE(errors.empty()) << errors.front();

    GameObject* controller = engine.find("Controller");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->tag, "GameController");
    auto* rec = controller->getComponent<Recorder>();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Label, "controller");

    // An inactive object is still a reference target.
    ASSERT_TRUE(rec->Other);
    EXPECT_EQ(rec->Other->path(), "Yard/Gate");
    EXPECT_FALSE(rec->Other->activeInHierarchy());

    // A placed template: renamed and moved, its inner reference pointing at its own copy.
    GameObject* crate = engine.find("Yard/Crate 1");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->tag, "MissionObj");
    EXPECT_NEAR(crate->transform().position().x, 15.0f, 1e-4);  // parent turned 90 degrees about Y
    auto* crateRec = crate->getComponent<Recorder>();
    ASSERT_TRUE(crateRec && crateRec->Other);
    EXPECT_EQ(crateRec->Other.get(), crate->findChild("Lid"));

    // A null entry keeps its place in the array. The third one is empty, and the template
    // reference is still found at index 3 instead of sliding down to 2.
    ASSERT_EQ(rec->Others.size(), 4u);
    EXPECT_EQ(rec->Others[0].get(), crate);
    // Comparing pointers, not names, shows that the reference leads to the Lid of this copy and
    // not to the one in the prototype, which bears the same name.
    EXPECT_EQ(rec->Others[1].get(), crate->findChild("Lid"));
    EXPECT_FALSE(rec->Others[2]);
    ASSERT_TRUE(rec->Others[3]);  // a template itself: a prototype, never active
    EXPECT_TRUE(rec->Others[3]->isPrototype());
    EXPECT_FALSE(rec->Others[3]->activeInHierarchy());

    // Callbacks: only active objects were created, in scene order, and the prototype got none.
    EXPECT_EQ(journal(), (std::vector<std::string>{"controller.create", "controller.enable", "crate.create",
                                                   "crate.enable"}));
}

TEST_F(SceneFileTest, EachKindOfFaultNamesFileObjectAndField) {
    // The expected text is a part of one fault, laid out as file, object path, field and reason.
    // An object that has no name yet is given by its place, as in objects[0], and a fault inside a
    // template names the template's own file instead of the scene.
    struct Case {
        const char* what;
        const char* scene;
        const char* expected;
    } cases[] = {
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "test.json: A: unknown component \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "Lable": "x"}]}]})",
         "test.json: A: Recorder.Lable: no such field in Recorder"},
        {"wrong type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "Calls": "3"}]}]}]})",
         "test.json: A/B: Recorder.Calls: expected a whole number, found a string"},
        {"fraction for a whole number", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "Calls": 2.5}]}]})",
         "test.json: A: Recorder.Calls: expected a whole number, found 2.5"},
        {"wrong type in an array", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "Others": [null, 7]}]}]})",
         "test.json: A: Recorder.Others[1]: expected a reference"},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "Other": {"ref": "A/Missing"}}]}]})",
         "test.json: A: Recorder.Other: reference to \"A/Missing\": no such object in this file"},
        {"missing template", R"({"objects": [{"template": "Ghost"}]})", "test.json: objects[0]: no template named Ghost"},
        {"faulty template", R"({"objects": [{"template": "Broken"}]})", "Broken.json: Broken: Recorder.Lable: no such field"},
        {"template name with a path", R"({"objects": [{"template": "../scenes/Yard"}]})",
         "\"../scenes/Yard\" is not a template name"},
        {"object without a name", R"({"objects": [{"tag": "Enemy"}]})", "test.json: objects[0]: every object needs a \"name\""},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 3}]})", "test.json: A: unknown key \"colour\""},
        {"bad transform", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         "test.json: A: transform.position: expected [x, y, z]"},
        {"not a scene", R"({"things": []})", "test.json: a scene file is an object with an \"objects\" array"},
    };
    // Each case gets its own engine and library, so neither objects nor templates read for one
    // case can influence the next.
    for (const Case& c : cases) {
        Engine engine;
        TemplateLibrary lib(engine, Templates);
        // Stands for the running scene. It exists before the change is requested, so it shows
        // whether a refused build has touched anything.
        GameObject& before = engine.createObject("Before");
        std::vector<std::string> errors = load(engine, lib, c.scene);
        ASSERT_FALSE(errors.empty()) << c.what;
        bool found = false;
        // A faulty file may give several faults, so it is enough that one of them contains the
        // expected text, wherever it stands in the list.
        for (auto& e : errors) found = found || e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got " << errors.front();
        // The refused scene leaves the running one as it was.
        EXPECT_TRUE(before.alive()) << c.what;
        // The same address must come back: an object of the same name that had been built anew
        // would not pass.
        EXPECT_EQ(engine.find("Before"), &before) << c.what;
    }
}

TEST_F(SceneFileTest, CheckReportsEveryFaultOfAFileAndRunsNoComponentCode) {
    // The order of the faults matters below. Object A has both the first and the third, with B's
    // in between: references are reported after the components of all objects, as a reference may
    // lead to an object that comes later in the file.
    std::vector<std::string> faults = SceneFile::check(Fixtures + "/scenes/Faulty.json", Templates);
    // Unlike a plain check for emptiness, this one can fail on an empty list too, so the message
    // has to guard its use of front().
    ASSERT_EQ(faults.size(), 3u) << (faults.empty() ? "" : faults.front());
    EXPECT_NE(faults[0].find("Faulty.json: A: Recorder.Calls: expected a whole number"), std::string::npos);
    EXPECT_NE(faults[1].find("Faulty.json: B: unknown component \"NoSuchThing\""), std::string::npos);
    EXPECT_NE(faults[2].find("Faulty.json: A: Recorder.Other: reference to \"Nowhere/Gone\""), std::string::npos);
    EXPECT_TRUE(SceneFile::check(Fixtures + "/scenes/Yard.json", Templates).empty());
    // This covers both checks above. Yard.json writes four entries when it is really built, so an
    // empty journal shows that checking it woke no component.
    EXPECT_TRUE(journal().empty());
}

TEST_F(SceneFileTest, UnreadableJsonSaysWhere) {
    std::vector<std::string> faults = SceneFile::check(Fixtures + "/templates/../scenes/missing.json", Templates);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("cannot open the file"), std::string::npos);
    // The value after "name" is missing on the third line of this text, which is the line the
    // parser has to report.
    ParseResult bad = parseJson("{\n  \"objects\": [\n    {\"name\": }\n]}");
    ASSERT_FALSE(bad.value);
    // rfind with position 0 tests for a prefix, so the message must begin with the place of the
    // fault. The column number itself is left open.
    EXPECT_EQ(bad.error.rfind("line 3, column", 0), 0u) << bad.error;
}

}  // namespace

namespace {

// Adds nothing to its base. It gives the nesting tests a suite name of their own while they keep
// the same set-up and load().
struct TemplateNestingTest : SceneFileTest {};

TEST_F(TemplateNestingTest, OneTemplateServesEveryEnemyWithItsOwnFields) {
    Engine engine;
    TemplateLibrary lib(engine, Templates);
    std::vector<std::string> errors;
    const std::string file = Fixtures + "/scenes/Street.json";
    engine.requestSceneChange("Street", 0, file, [&](Engine& e, Scene&) {
        return SceneFile::buildFile(e, lib, file, errors);
    });
    ASSERT_TRUE(engine.applyPendingSceneChange());
    ASSERT_TRUE(errors.empty()) << errors.front();

    GameObject* enemies = engine.find("Enemies");
    ASSERT_TRUE(enemies);
    GameObject* one = enemies->findChild("Soldier 1");
    GameObject* two = enemies->findChild("Soldier 2");  // inactive: find() would not see it
    GameObject* sniper = enemies->findChild("Sniper 1");
    ASSERT_TRUE(one && two && sniper);

    // Each copy has its own patrol, pointing at the scene's waypoints.
    auto* r1 = one->getComponent<Recorder>();
    auto* r2 = two->getComponent<Recorder>();
    ASSERT_EQ(r1->Others.size(), 2u);
    // The scene's waypoints are compared by address: a reference written in the scene for a placed
    // copy is resolved among the scene's objects, not inside the template.
    EXPECT_EQ(r1->Others[0].get(), engine.find("Waypoints/A"));
    EXPECT_EQ(r1->Others[1].get(), engine.find("Waypoints/B"));
    ASSERT_EQ(r2->Others.size(), 1u);
    EXPECT_EQ(r2->Others[0].get(), engine.find("Waypoints/C"));

    // The rifle placed inside the soldier template: overridden per copy, the rest as the template says.
    auto* gun1 = one->findChild("Rifle")->getComponent<Recorder>();
    auto* gun2 = two->findChild("Rifle")->getComponent<Recorder>();
    EXPECT_EQ(gun1->Label, "shotgun");
    EXPECT_EQ(gun1->Calls, 8);
    EXPECT_EQ(gun2->Label, "rifle");
    // The shotgun's 8 and this 30 come from the same template, so an override on one copy must not
    // reach its sibling.
    EXPECT_EQ(gun2->Calls, 30);
    EXPECT_NEAR(one->findChild("Rifle")->transform().localPosition().y, 1.2f, 1e-6);

    // References inside the nested copies lead to the copies of this very enemy.
    EXPECT_EQ(r1->Peer.get(), gun1);
    EXPECT_EQ(r2->Peer.get(), gun2);
    // Peer refers to a component and Other to an object, so both kinds of reference are tested for
    // leading into their own copy.
    EXPECT_EQ(gun1->Other.get(), one->findChild("Rifle/Muzzle"));
    EXPECT_EQ(gun2->Other.get(), two->findChild("Rifle/Muzzle"));

    // The placed root's own tag and active flag, and an inner object's tag, active flag and placement.
    EXPECT_EQ(one->tag, "Enemy");
    EXPECT_EQ(two->tag, "activeEnemy");
    EXPECT_FALSE(two->activeSelf());
    EXPECT_EQ(two->findChild("Rifle")->tag, "Weapon");
    EXPECT_EQ(one->findChild("Rifle")->tag, "Untagged");
    // activeSelf() is needed here. Soldier 2 is itself inactive, so activeInHierarchy() would be
    // false for everything below it and would say nothing about the flag of Eyes.
    EXPECT_FALSE(two->findChild("Eyes")->activeSelf());
    EXPECT_TRUE(one->findChild("Eyes")->activeSelf());
    EXPECT_NEAR(two->findChild("Rifle/Muzzle")->transform().localPosition().z, 1.5f, 1e-6);
    EXPECT_NEAR(one->findChild("Rifle/Muzzle")->transform().localPosition().z, 0.8f, 1e-6);

    // A template that is itself a placed template with overrides: a variant.
    auto* sniperRec = sniper->getComponent<Recorder>();
    EXPECT_EQ(sniperRec->Label, "sniper");
    // The override passes through two levels, from the variant to the soldier it places and on to
    // the rifle inside. A plain soldier's rifle has 30 here.
    EXPECT_EQ(sniperRec->Peer->Calls, 5);
    EXPECT_EQ(sniperRec->Peer.get(), sniper->findChild("Rifle")->getComponent<Recorder>());

    // The prototypes stay as their files say.
    std::string why;
    // Asked for after the scene has been built with its overrides, so a copy that wrote through to
    // its prototype would show in the label below.
    GameObject* proto = lib.get("Soldier", why);
    ASSERT_TRUE(proto) << why;
    EXPECT_EQ(proto->findChild("Rifle")->getComponent<Recorder>()->Label, "rifle");
    EXPECT_TRUE(proto->findChild("Rifle")->isPrototype());
}

TEST_F(TemplateNestingTest, CyclesAreRefusedWithTheirChain) {
    // The chain starts at the template the scene places and ends where a name comes up again. The
    // same two templates therefore give two different texts, depending on where the cycle is
    // entered.
    struct Case {
        const char* what;
        const char* scene;
        const char* expected;
    } cases[] = {
        {"through two templates", R"({"objects": [{"template": "Squad"}]})",
         "templates place each other in a cycle: Squad -> Patrol -> Squad"},
        {"entered from the middle", R"({"objects": [{"template": "Patrol"}]})",
         "templates place each other in a cycle: Patrol -> Squad -> Patrol"},
    };
    for (const Case& c : cases) {
        Engine engine;
        TemplateLibrary lib(engine, Templates);
        std::vector<std::string> errors = load(engine, lib, c.scene);
        ASSERT_FALSE(errors.empty()) << c.what;
        bool found = false;
        for (auto& e : errors) found = found || e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got " << errors.front();
    }
}

TEST_F(TemplateNestingTest, OverridesAreCheckedLikeAnyField) {
    // An override key is an object path, a component and a field: "Rifle/Recorder.Calls" means
    // Calls of the Recorder on the child Rifle, and without a path the root of the copy is meant.
    // GameObject and Transform stand in the component's place for the object's own values. Faults
    // name the scene file and the placed name, since that is where the override is written.
    struct Case {
        const char* what;
        const char* overrides;
        const char* expected;
    } cases[] = {
        {"wrong type", R"({"Rifle/Recorder.Calls": "many"})",
         "test.json: Enemy/Rifle: Recorder.Calls: expected a whole number, found a string"},
        {"unknown field", R"({"Recorder.Lable": "x"})", "test.json: Enemy: Recorder.Lable: no such field in Recorder"},
        {"no such object", R"({"Holster/Recorder.Label": "x"})",
         "test.json: Enemy: override \"Holster/Recorder.Label\": the copy has no object \"Holster\""},
        {"no such component", R"({"Eyes/Recorder.Label": "x"})",
         "test.json: Enemy/Eyes: override \"Eyes/Recorder.Label\": the object has no \"Recorder\" component"},
        {"no field named", R"({"Recorder": 3})", "override \"Recorder\": expected \"Component.field\""},
        {"dangling reference", R"({"Recorder.Other": {"ref": "Nowhere"}})",
         "test.json: Enemy: Recorder.Other: reference to \"Nowhere\": no such object in this file"},
        {"bad object field", R"({"Eyes/GameObject.colour": 1})", "test.json: Enemy/Eyes: GameObject.colour: an object's own fields"},
        {"bad transform", R"({"Transform.position": [1, 2]})", "test.json: Enemy: transform.position: expected [x, y, z]"},
        {"not an object", R"([1, 2])", "test.json: Enemy: \"overrides\" must be an object"},
    };
    for (const Case& c : cases) {
        Engine engine;
        TemplateLibrary lib(engine, Templates);
        // The override text is pasted in as a raw JSON value, which lets a case supply something
        // other than an object, such as [1, 2]. The tail closes the placed object, the array and
        // the document, in that order.
        std::string scene = std::string(R"({"objects": [{"template": "Soldier", "name": "Enemy", "overrides": )") +
                            c.overrides + "}]}";
        std::vector<std::string> errors = load(engine, lib, scene);
        ASSERT_FALSE(errors.empty()) << c.what;
        bool found = false;
        for (auto& e : errors) found = found || e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got " << errors.front();
    }
}

}  // namespace

namespace {

TEST_F(SceneFileTest, TemplatesNestAtMostSixteenDeep) {
    // T0 places T1, which places T2, and so on to T<depth>, a plain object: depth + 1 templates.
    for (int depth : {14, 15, 16, 40}) {
        Engine engine;
        // Here the library takes its templates from a function instead of a directory. It fills in
        // the file name used in faults and the text, and returns false for a name it does not
        // have.
        TemplateLibrary lib(engine, [depth](const std::string& name, std::string& file, std::string& text) {
            // Drops the leading T, so "T12" gives 12. Only names of this form can be asked for, as
            // the scene and the generated texts place no others.
            int n = std::stoi(name.substr(1));
            if (n > depth) return false;
            file = name + ".json";
            // With depth 14, T13 gets a child that places T14, and T14 is a plain object that ends
            // the chain.
            text = n == depth ? "{\"name\": \"" + name + "\"}"
                              : "{\"name\": \"" + name + "\", \"children\": [{\"template\": \"T" + std::to_string(n + 1) + "\"}]}";
            return true;
        });
        std::vector<std::string> errors = load(engine, lib, R"({"objects": [{"template": "T0"}]})");
        bool deep = false;
        // Only the start of the chain is matched, so the test does not depend on how many names
        // follow.
        for (auto& e : errors) deep = deep || e.find("templates placed inside templates more than 16 deep: T0 -> T1") != std::string::npos;
        // Depths 14 and 15 make 15 and 16 templates and pass; 16 and 40 make 17 and 41 and are
        // refused. The message is cut to 300 characters because the chain in it can be long.
        EXPECT_EQ(deep, depth + 1 > 16) << depth << (errors.empty() ? "" : ": " + errors.front().substr(0, 300));
        // Needed beside the check above: an unrelated fault would leave deep false and go
        // unnoticed at the depths that should pass.
        EXPECT_EQ(errors.empty(), depth + 1 <= 16) << depth;
    }
}

}  // namespace

namespace {

// A component that names an asset, as a MeshRenderer names its model: its prefetch hook writes
// to the journal, and so does its waking.
class Preloaded : public Component {
    TG_COMPONENT(Preloaded)
public:
    std::string asset;
    // The differing first words, "prefetch" and "create", let the test tell from the journal alone
    // which of the two steps came first.
    void prefetchAsset() const { journal().push_back("prefetch " + asset); }
    void onCreate() override { journal().push_back("create " + asset); }
};

// The class body shows no declaration of this function, so TG_COMPONENT has to supply it. The
// string given to field() is the key that scene files and overrides use, and prefetch() hands over
// the method to be called for each built component.
void Preloaded::describe(Schema<Preloaded>& s) {
    s.field("asset", &Preloaded::asset);
    s.prefetch(&Preloaded::prefetchAsset);
}

// What a built file names is asked for before anything of it wakes: every object of the file,
// each template's own objects when the template is first read, the placed copies with their
// overrides; a refused file asks for nothing.
TEST_F(SceneFileTest, WhatABuiltFileNamesIsAskedForBeforeAnyOfItWakes) {
    // The fixture's set-up covers only Recorder, so this type is made known here, before a scene
    // names it.
    componentTypeOf<Preloaded>();
    auto source = [](const std::string& name, std::string& file, std::string& text) {
        if (name != "Lamp") return false;
        file = "Lamp.json";
        text = R"({"name": "Lamp", "children": [
            {"name": "Bulb", "components": [{"type": "Preloaded", "asset": "bulb"}]}]})";
        return true;
    };
    {
        Engine engine;
        TemplateLibrary lib(engine, source);
        const std::vector<std::string> errors = load(engine, lib, R"({"objects": [
            {"name": "Street", "components": [{"type": "Preloaded", "asset": "street"}],
             "children": [{"name": "Car", "components": [{"type": "Preloaded", "asset": "car"}]}]},
            {"template": "Lamp"},
            {"template": "Lamp", "overrides": {"Bulb/Preloaded.asset": "red bulb"}}]})");
        ASSERT_TRUE(errors.empty()) << errors.front();
        // The second block expects an empty journal, so taking the entries here must also remove
        // them.
        const std::vector<std::string> j = takeJournal();
        const std::vector<std::string> prefetched(j.begin(), j.begin() + 5);
        // The first bulb is the template's own, asked for when Lamp is read and therefore ahead of
        // street, although Lamp is placed later. Street, car and the two copies follow in file
        // order. The second Lamp does not read the template again, and "red bulb" shows that
        // overrides are in place before the asking.
        EXPECT_EQ(prefetched, (std::vector<std::string>{"prefetch bulb", "prefetch street", "prefetch car",
                                                         "prefetch bulb", "prefetch red bulb"}));
        for (std::size_t i = 5; i < j.size(); ++i) EXPECT_EQ(j[i].rfind("create ", 0), 0u) << j[i];
        // Five requests and four creations: Street, Car and the two placed bulbs wake, while the
        // prototype's bulb is asked for but never created.
        EXPECT_EQ(j.size(), 9u);
    }
    {
        Engine engine;
        TemplateLibrary lib(engine, source);
        // The sound object comes before the faulty one on purpose. Its asset must not be asked for
        // either, so the requests have to wait until the whole file is known to be free of faults.
        const std::vector<std::string> errors = load(engine, lib, R"({"objects": [
            {"name": "Street", "components": [{"type": "Preloaded", "asset": "street"}]},
            {"name": "Broken", "components": [{"type": "NoSuchComponent"}]}]})");
        EXPECT_FALSE(errors.empty());
        EXPECT_TRUE(takeJournal().empty()) << "a refused file asked for what it names";
    }
}

}  // namespace
