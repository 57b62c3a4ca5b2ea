// Buttons as a player and a scene designer meet them: bindings read from a scene file and called
// with each kind of argument, the button under the pointer, the pressed and disabled looks, the
// checks that refuse a binding that does not fit, and scripted `press` and `click`.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/app/Application.h"
#include "engine/app/Scenario.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

using namespace tg;

namespace {

// TOWNGUARD_TEST_FIXTURES has to be a string macro supplied from outside this source. PanelFile is
// built from Fixtures, so the two must stay in this order: globals of one source are initialised
// from top to bottom.
const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;
const std::string PanelFile = Fixtures + "/ui/Panel.json";

// What the buttons of the fixtures call: it notes every call with its argument.
class UiProbe : public Component {
    TG_COMPONENT(UiProbe)
public:
    // Kept in call order and compared whole by the tests, so a missing, extra or misplaced call
    // fails. An entry is the operation's name, then a space and the argument if it takes one, as
    // in "Count 3".
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Lock() { calls.push_back("Lock"); }
    void Hide() { calls.push_back("Hide"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // Notes the path and not just the name, which lets a test tell an object from its copy. An
    // empty reference is noted as "Pick nothing" instead of being followed.
    void Pick(Ref<GameObject> o) { calls.push_back("Pick " + (o ? o->path() : std::string("nothing"))); }
    void Scale(float f) {
        char text[32];
        // %g drops trailing zeros, so 2.0f is noted as "Scale 2", where std::to_string would give
        // "2.000000".
        std::snprintf(text, sizeof text, "Scale %g", static_cast<double>(f));
        calls.push_back(text);
    }
};

// The strings are what a binding's "operation" field and a script's `press UiProbe.Ping` are
// matched against, so renaming one breaks the scene files and scripts that use it. The parameter
// of the bound method decides which kind of argument fits.
void UiProbe::describe(Schema<UiProbe>& s) {
    s.operation("Ping", &UiProbe::Ping);
    s.operation("Lock", &UiProbe::Lock);
    s.operation("Hide", &UiProbe::Hide);
    s.operation("Count", &UiProbe::Count);
    s.operation("Say", &UiProbe::Say);
    s.operation("Pick", &UiProbe::Pick);
    s.operation("Scale", &UiProbe::Scale);
}

using Calls = std::vector<std::string>;

// Every test gets a fresh fixture with its own engine, but the console switch and the quit flag
// are reached through static calls and outlive it, so TearDown has to put both back.
struct UiButtonTest : ::testing::Test {
    void SetUp() override {
        Log::setConsole(false);
        registerUiComponents();
        // The result is dropped; the call is made for its effect, before a scene file names
        // "UiProbe" as a component type.
        componentTypeOf<UiProbe>();
    }
    void TearDown() override {
        Log::setConsole(true);
        // A failing script raises the quit request, which would otherwise still be set when the
        // next test looks at it.
        Application::resetQuit();
    }

    // Builds a scene as a scene change does; returns the faults.
    std::vector<std::string> load(const std::string& file, const std::string* text = nullptr) {
        std::vector<std::string> errors;
        std::optional<Value> doc;
        // When text is given it is the scene's content, and file serves as the name put in front
        // of the faults, as in "test.json: HUD/B: ...".
        if (text) {
            ParseResult parsed = parseJson(*text);
            EXPECT_TRUE(parsed.value) << parsed.error;
            doc = parsed.value;
        }
        // The builder holds references to errors, doc and file, which live no longer than this
        // call. The pending change must therefore be applied before returning, and errors is
        // complete only after that.
        engine.requestSceneChange("Panel", -1, file, [&](Engine& e, Scene&) {
            return doc ? SceneFile::build(e, templates, *doc, file, errors)
                       : SceneFile::buildFile(e, templates, file, errors);
        });
        engine.applyPendingSceneChange();
        return errors;
    }
    // ASSERT macros return from the function they stand in, so this has to be void. The text after
    // << is evaluated only on failure, when errors.front() exists.
    void loadPanel() {
        std::vector<std::string> errors = load(PanelFile);
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(engine.find("Controller"));
    }
    // Looked up at each call, so it gives the probe of the scene loaded now. A scene holding a
    // Controller with a UiProbe must be in place.
    UiProbe& probe() { return *engine.find("Controller")->getComponent<UiProbe>(); }
    // The path must name an object that has a Button: EXPECT_TRUE reports a missing object but
    // does not stop the function.
    Button& button(const char* path) {
        GameObject* o = engine.find(path);
        EXPECT_TRUE(o) << path;
        return *o->getComponent<Button>();
    }
    // Turns the hit into text, with "none" for no button, so that a table can list hits and misses
    // alike and a failure prints a readable path.
    std::string nameAt(Vec2 p) {
        Button* b = Ui::buttonAt(p);
        return b ? b->gameObject().path() : "none";
    }

    // Must stay first: ui and templates are initialised from the engine, and members are built in
    // the order declared and destroyed in reverse.
    Engine engine;
    UiSystem& ui = engine.add<UiSystem>();
    TemplateLibrary templates{engine, Fixtures + "/templates"};
};

// Screen points over the fixture's buttons, on its 1280x720 screen.
const Vec2 OnPing{80, 690}, OnCount{160, 690}, OnSay{280, 690}, OnPick{390, 690}, OnScale{500, 690},
    OnBoth{610, 690}, OnHidden{720, 690}, OnModal{30, 690}, OnLocked{50, 30}, OnFront{700, 360}, OnBack{560, 360},
    BelowFront{700, 300}, Nowhere{5, 5};

TEST_F(UiButtonTest, EachBindingCallsItsOperationWithItsArgument) {
    loadPanel();
    // The check is given the template folder and no engine: the same file must also pass without
    // being built into a running scene.
    EXPECT_TRUE(SceneFile::check(PanelFile, Fixtures + "/templates").empty());
    struct Case {
        Vec2 point;
        Calls expected;
    } cases[] = {
        {OnPing, {"Ping"}},
        {OnCount, {"Count 3"}},
        {OnSay, {"Say hello"}},
        {OnPick, {"Pick Target"}},
        {OnScale, {"Scale 2"}},  // a whole number for an operation that takes a number
        {OnBoth, {"Ping", "Say twice"}},  // in the order bound
    };
    for (const Case& c : cases) {
        // Clears what the previous case noted, so the comparison covers this one click.
        probe().calls.clear();
        Button* b = Ui::click(c.point);
        ASSERT_TRUE(b) << c.expected.front();
        EXPECT_EQ(probe().calls, c.expected) << b->gameObject().path();
    }
}

TEST_F(UiButtonTest, TheTopmostActiveInteractableButtonUnderThePointWins) {
    loadPanel();
    struct Case {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {OnFront, "HUD/Front"},    // a later sibling over an earlier one
        {OnBack, "HUD/Back"},
        {BelowFront, "HUD/Back"},
        {OnModal, "Overlay/Modal"},  // a later canvas over an earlier one
        {OnPing, "HUD/Ping"},
        {OnLocked, "none"},  // not interactable: passed over
        {OnHidden, "none"},  // inactive
        {Nowhere, "none"},
    };
    // The table is run on the scene as loaded; the changes below alter it step by step, and each
    // check relies on the ones before.
    for (const Case& c : cases) EXPECT_EQ(nameAt(c.point), c.expected) << c.point.x << ", " << c.point.y;

    engine.find("HUD/Front")->setActive(false);
    EXPECT_EQ(nameAt(OnFront), "HUD/Back");
    button("HUD/Locked").interactable = true;
    EXPECT_EQ(nameAt(OnLocked), "HUD/Locked");
    // The point (30, 690) lies on both Modal and Ping, so switching off the upper canvas uncovers
    // the button below.
    engine.find("Overlay")->getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(nameAt(OnModal), "HUD/Ping");

    // The same buttons on a larger screen: the canvas scales, and so do the points.
    ui.setScreenSize({1920, 1080});
    // 1920/1280 and 1080/720 are both 1.5, so the point (160, 690) on Count moves to (240, 1035).
    EXPECT_EQ(nameAt({OnCount.x * 1.5f, OnCount.y * 1.5f}), "HUD/Count");
    // On the larger screen the old point corresponds to about (107, 460) on the 1280x720 layout,
    // which is on no button.
    EXPECT_EQ(nameAt(OnCount), "none");
}

TEST_F(UiButtonTest, ANonInteractableButtonCannotBePressedAndLooksDisabled) {
    loadPanel();
    Button& locked = button("HUD/Locked");
    Image& look = *locked.getComponent<Image>();
    // A frame runs before the colour is read, here and again after interactable is changed by a
    // plain field write.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(locked.press());
    EXPECT_EQ(Ui::click(OnLocked), nullptr);
    EXPECT_TRUE(probe().calls.empty());
    EXPECT_EQ(look.drawColor(), locked.disabledColor);

    locked.interactable = true;
    engine.frame(1.0 / 60);
    EXPECT_EQ(look.drawColor(), Color::white());
    EXPECT_TRUE(locked.press());
    // Locked is bound to Ping first and Lock second, and one press calls both in that order. The
    // refused press above must have called neither.
    EXPECT_EQ(probe().calls, (Calls{"Ping", "Lock"}));
}

TEST_F(UiButtonTest, ThePointerClicksOnReleaseOverTheButtonItPressed) {
    loadPanel();
    Button& ping = button("HUD/Ping");
    Image& look = *ping.getComponent<Image>();

    // Pressing changes the look at once, with no frame in between, and the operation waits for
    // pointerUp, which returns the button clicked or null.
    ui.pointerDown(OnPing);
    EXPECT_TRUE(ping.pressed());
    EXPECT_EQ(look.drawColor(), ping.pressedColor);
    EXPECT_TRUE(probe().calls.empty()) << "nothing happens before the release";
    EXPECT_EQ(ui.pointerUp(OnPing), &ping);
    EXPECT_EQ(probe().calls, Calls{"Ping"});
    EXPECT_FALSE(ping.pressed());
    EXPECT_EQ(look.drawColor(), Color::white());

    // Dragged off before the release: nothing is clicked, not even the button let go over.
    probe().calls.clear();
    ui.pointerDown(OnPing);
    EXPECT_EQ(ui.pointerUp(OnCount), nullptr);
    // A release elsewhere must still end the press, or the button would keep its pressed look.
    EXPECT_FALSE(ping.pressed());
    EXPECT_TRUE(probe().calls.empty());

    // Made unclickable while held: the release clicks nothing.
    ui.pointerDown(OnPing);
    // Whether the button can be clicked is decided again at the release; having been interactable
    // at pointerDown is not enough.
    ping.interactable = false;
    EXPECT_EQ(ui.pointerUp(OnPing), nullptr);
    EXPECT_TRUE(probe().calls.empty());
}

TEST_F(UiButtonTest, ACopiedButtonCallsIntoTheCopy) {
    GameObject& panel = engine.createObject("Panel");
    panel.addComponent<Canvas>();
    GameObject& inner = engine.createObject("Inner", &panel);
    inner.addComponent<UiProbe>();
    Button& b = engine.createObject("Go", &panel).addComponent<Button>();
    ButtonBinding bind;
    // Target and argument both refer to Inner, inside the panel being copied, so the test covers
    // both places where a reference has to be redirected to the copy.
    bind.target = inner.ref();
    bind.component = "UiProbe";
    bind.operation = "Pick";
    bind.argument.kind = OpArgKind::Object;
    bind.argument.object = inner.ref();
    b.onClick.push_back(bind);

    GameObject& copy = engine.spawn(panel);
    // The path is read when Pick runs, so the new name shows up as "Copy/Inner" and cannot be
    // mistaken for the original's "Panel/Inner".
    copy.name = "Copy";
    ASSERT_TRUE(copy.findChild("Go")->getComponent<Button>()->press());
    // Had the copied binding kept its old target, the call would have landed in the original's
    // probe.
    EXPECT_TRUE(inner.getComponent<UiProbe>()->calls.empty());
    EXPECT_EQ(copy.findChild("Inner")->getComponent<UiProbe>()->calls, Calls{"Pick Copy/Inner"});
}

TEST_F(UiButtonTest, BindingsThatDoNotFitAreRefusedNamingTheBinding) {
    // The argument is spliced in as the contents of the onClick array: one binding object, or
    // several separated by commas.
    auto scene = [](const std::string& bindings) {
        return R"({"objects": [{"name": "Controller", "components": [{"type": "UiProbe"}]},
                               {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
                                 {"name": "B", "components": [{"type": "UiRect"}, {"type": "Button", "onClick": [)" +
               bindings + "]}]}]}]}";
    };
    // An unfinished JSON object: each case that uses it adds the operation, perhaps an argument,
    // and the closing brace.
    const std::string to = R"({"target": {"ref": "Controller"}, "component": "UiProbe", )";
    // Two kinds of refusal appear. "Button: onClick[0] UiProbe.Count" means a readable binding
    // does not fit its operation: "three" is a valid argument, but not for Count.
    // "Button.onClick[0].argument" means the field itself cannot be read: 2.5 is no argument for
    // any operation.
    struct Case {
        std::string what;
        std::string bindings;
        std::string expected;
    } cases[] = {
        {"unknown operation", to + R"("operation": "Explode"})",
         "test.json: HUD/B: Button: onClick[0] UiProbe.Explode: UiProbe has no operation Explode"},
        {"second binding of the wrong kind",
         to + R"("operation": "Ping"}, )" + to + R"("operation": "Count", "argument": "three"})",
         "HUD/B: Button: onClick[1] UiProbe.Count: takes a whole number, the binding gives a string"},
        {"argument missing", to + R"("operation": "Count"})",
         "onClick[0] UiProbe.Count: takes a whole number, the binding gives no argument"},
        {"argument to spare", to + R"("operation": "Ping", "argument": 5})",
         "onClick[0] UiProbe.Ping: takes no argument, the binding gives a whole number"},
        {"a string for an object", to + R"("operation": "Pick", "argument": "Target"})",
         "onClick[0] UiProbe.Pick: takes an object, the binding gives a string"},
        {"an object for a string", to + R"("operation": "Say", "argument": {"ref": "Controller"}})",
         "onClick[0] UiProbe.Say: takes a string, the binding gives an object"},
        {"unknown component", R"({"target": {"ref": "Controller"}, "component": "Nope", "operation": "Ping"})",
         "onClick[0] Nope.Ping: unknown component \"Nope\""},
        {"target without the component", R"({"target": {"ref": "HUD"}, "component": "UiProbe", "operation": "Ping"})",
         "onClick[0] UiProbe.Ping: HUD has no UiProbe"},
        {"no target", R"({"target": null, "component": "UiProbe", "operation": "Ping"})",
         "onClick[0] UiProbe.Ping: no target object"},
        {"a fraction", to + R"("operation": "Count", "argument": 2.5})",
         "HUD/B: Button.onClick[0].argument: a button's argument is a whole number, a string or a reference, "
         "found 2.5"},
        {"a flag", to + R"("operation": "Count", "argument": true})",
         "Button.onClick[0].argument: a button's argument is a whole number, a string or a reference"},
        {"dangling object argument", to + R"("operation": "Pick", "argument": {"ref": "HUD/Gone"}})",
         "HUD/B: Button.onClick[0].argument: reference to \"HUD/Gone\": no such object in this file"},
        {"misspelt binding field", to + R"("operation": "Ping", "arg": 1})",
         "HUD/B: Button.onClick[0].arg: no such field"},
    };
    for (const Case& c : cases) {
        std::string text = scene(c.bindings);
        std::vector<std::string> errors = load("test.json", &text);
        // Exactly one fault is expected, even where a good binding stands beside the bad one.
        // ASSERT also guards errors[0] on the next line.
        ASSERT_EQ(errors.size(), 1u) << c.what << (errors.empty() ? "" : ": " + errors.front());
        // A substring search, because many of the expected texts leave out the leading file and
        // object names.
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << c.what << ": got " << errors[0];
    }

    // A canvas with no reference area.
    std::string text =
        R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [0, 720]}]}]})";
    // One side at zero is enough to refuse the canvas, though the other is a usable 720.
    std::vector<std::string> errors = load("test.json", &text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "test.json: HUD: Canvas: referenceResolution must be above 0 on both sides");
}

TEST_F(UiButtonTest, ABindingThatCannotBeCalledIsAnErrorRecordAndTheRestStillRun) {
    loadPanel();
    Button& both = button("HUD/Both");
    // Changed after loading, so the load-time checks have already passed and the misfit can only
    // come to light at the press.
    both.onClick[0].target = engine.find("Target")->ref();  // Target has no UiProbe
    LogCapture log;
    // False means that at least one binding could not be called, not that nothing ran: the second
    // one still notes "Say twice".
    EXPECT_FALSE(both.press());
    EXPECT_TRUE(log.contains(LogLevel::Error, "ui: HUD/Both: Target has no UiProbe for UiProbe.Ping"));
    EXPECT_EQ(probe().calls, Calls{"Say twice"});

    probe().calls.clear();
    // The binding still holds its reference to the destroyed object. The press must notice that
    // and report the target as gone, a different message from a missing component.
    engine.destroyNow(*engine.find("Target"));
    EXPECT_FALSE(both.press());
    EXPECT_TRUE(log.contains(LogLevel::Error, "ui: HUD/Both: the target of UiProbe.Ping is gone"));
    EXPECT_EQ(probe().calls, Calls{"Say twice"});
}

// ---- scripted presses and clicks ----

struct UiScenarioTest : UiButtonTest {
    // Runs a script over the fixture until its last action is done (a new script replaces the
    // engine's earlier runner).
    ScenarioRunner* run(const std::string& script, const std::function<void()>& prepare = {}) {
        // The panel is loaded before prepare runs, so prepare can alter its objects before the
        // script's first action.
        loadPanel();
        if (prepare) prepare();
        std::string error;
        std::optional<Scenario> s = Scenario::parse(script, "ui.txt", error);
        EXPECT_TRUE(s) << error;
        if (!s) return nullptr;
        ScenarioRunner& runner = engine.add<ScenarioRunner>(*s);
        // The cap of 120 frames at 1/60 is two seconds of engine time, well past the last action
        // of these scripts (0.3), and keeps a script that never finishes from hanging the test.
        for (int i = 0; i < 120 && !runner.finished(); ++i) engine.frame(1.0 / 60);
        return &runner;
    }
};

TEST_F(UiScenarioTest, PressAndClickCallWhatTheButtonsAreBoundTo) {
    LogCapture log;
    auto runner = run(
        "at 0    press UiProbe.Ping     # Locked comes first but cannot be pressed\n"
        "at 0    press UiProbe.Count    # the first button bound to Count passes 3\n"
        "at 0.1  click Say\n"
        "at 0.1  click HUD/Pick\n"
        "at 0.2  click \"Modal\"\n"
        "at 0.3  dump\n");
    ASSERT_TRUE(runner);
    EXPECT_FALSE(runner->failed());
    EXPECT_FALSE(Application::quitRequested());
    // The last entry comes from Modal, whose binding passes 9, while `press UiProbe.Count` reached
    // the button that passes 3.
    EXPECT_EQ(probe().calls, (Calls{"Ping", "Count 3", "Say hello", "Pick Target", "Count 9"}));
    EXPECT_TRUE(log.contains(LogLevel::Info, "dump text HUD/Title = Paused"));
    EXPECT_TRUE(log.messages(LogLevel::Error).empty()) << log.messages(LogLevel::Error).front();
}

TEST_F(UiScenarioTest, ActionsThatCannotBeCarriedOutEndTheRun) {
    // press looks for a button by what it is bound to, click by the object's name, so their
    // messages differ. An operation bound only on an inactive button (Hide) reads the same as one
    // that does not exist (Explode).
    struct Case {
        std::string line;
        std::string expected;
        std::function<void(UiScenarioTest&)> prepare;
    } cases[] = {
        {"press UiProbe.Lock", "press: the button HUD/Locked bound to UiProbe.Lock is not interactable", {}},
        {"press UiProbe.Hide", "press: no active button is bound to UiProbe.Hide", {}},
        {"press UiProbe.Explode", "press: no active button is bound to UiProbe.Explode", {}},
        {"press Nope.Ping", "press: no active button is bound to Nope.Ping", {}},
        {"click Locked", "click: the button on HUD/Locked is not interactable", {}},
        {"click Hidden", "click: no active object named Hidden", {}},
        {"click Controller", "click: Controller has no button", {}},
        {"click Count", "click: the button on HUD/Count is disabled",
         [](UiScenarioTest& t) { t.button("HUD/Count").setEnabled(false); }},
        {"press UiProbe.Say", "press: a binding of HUD/Say could not be called",  // rewired at run time
         [](UiScenarioTest& t) { t.button("HUD/Say").onClick[0].target = t.engine.find("Target")->ref(); }},
    };
    for (const Case& c : cases) {
        LogCapture log;  // each case loads the panel afresh
        // The second line would succeed by itself, so an empty call list proves that the failure
        // stopped the run. The wrapping lambda is never empty, so it tests c.prepare itself:
        // calling an empty std::function throws.
        auto runner = run("at 0 " + c.line + "\nat 0.1 press UiProbe.Ping\n", [&] {
            if (c.prepare) c.prepare(*this);
        });
        ASSERT_TRUE(runner) << c.line;
        EXPECT_TRUE(runner->failed()) << c.line;
        EXPECT_TRUE(Application::quitRequested()) << c.line;
        std::vector<std::string> errors = log.messages(LogLevel::Error);
        EXPECT_TRUE(log.contains(LogLevel::Error, "script ui.txt:1: " + c.expected))
            << c.line << ": got " << (errors.empty() ? "nothing" : errors.back());
        EXPECT_TRUE(probe().calls.empty()) << c.line << ": nothing after the failure runs";
        // TearDown comes only after the whole table; without this the next case would find the
        // quit request already raised.
        Application::resetQuit();
    }
}

// Parsing needs no engine, scene or registered component, hence a plain TEST without the fixture.
TEST(UiScenario, MalformedPressAndClickAreRefusedWhenTheScriptIsRead) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"at 0 press Ping", "s.txt:1: press needs Type.Operation, found \"Ping\""},
        {"at 0 press UiProbe.", "s.txt:1: press needs Type.Operation"},
        {"at 0 press", "s.txt:1: press takes one Type.Operation"},
        {"at 0 press UiProbe.Ping UiProbe.Count", "s.txt:1: press takes one Type.Operation"},
        {"at 0 click", "s.txt:1: click takes one object's name"},
        {"at 0 click Pause Button", "s.txt:1: click takes one object's name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(c.line, "s.txt", error)) << c.line;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.line << ": got " << error;
    }
    std::string error;
    // The quotes make two words one name, which the unquoted case above is refused for. The
    // operation named here belongs to no type in this test: reading checks the form, and whether a
    // button is bound to it is settled when the script runs.
    EXPECT_TRUE(Scenario::parse("at 0 click \"Pause Button\"\nat 1 press UIManager.SkipTutorial\n", "s.txt", error))
        << error;
}

}  // namespace

namespace {

// A panel's backdrop that catches the pointer keeps clicks off the buttons beneath it, while the
// panel's own buttons (and the labels on them) still take theirs.
TEST(UiBlocking, ABackdropThatCatchesThePointerShieldsWhatIsBeneath) {
    tg::Log::setConsole(false);
    tg::registerUiComponents();
    tg::Engine engine;
    engine.add<tg::UiSystem>();
    tg::GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<tg::Canvas>();
    // Only a size is set, so all the elements share the canvas's centre, and their order and
    // nesting alone decide which is on top.
    auto element = [&](const char* name, tg::GameObject& parent, tg::Vec2 size) -> tg::GameObject& {
        tg::GameObject& o = engine.createObject(name, &parent);
        auto& r = o.addComponent<tg::UiRect>();
        r.size = size;
        return o;
    };
    tg::GameObject& under = element("Under", canvas, {200, 200});
    under.addComponent<tg::Image>();
    auto& underButton = under.addComponent<tg::Button>();
    tg::GameObject& panel = element("Panel", canvas, {600, 600});
    tg::Image& backdrop = panel.addComponent<tg::Image>();
    tg::GameObject& inner = element("Inner", panel, {100, 100});
    inner.addComponent<tg::Image>();
    auto& innerButton = inner.addComponent<tg::Button>();
    tg::GameObject& label = element("Label", inner, {100, 100});
    label.addComponent<tg::Text>().raycastTarget = true;

    // Half sizes are 100 for Under, 300 for Panel and 50 for Inner and Label. A point 80 right of
    // the centre is therefore on Under and the panel but outside Inner.
    const tg::Vec2 centre{640, 360}, offCentre{640 + 80, 360};
    EXPECT_EQ(tg::Ui::buttonAt(offCentre), &underButton);  // the backdrop lets clicks through
    backdrop.raycastTarget = true;
    EXPECT_EQ(tg::Ui::buttonAt(offCentre), nullptr);       // now it shields the button beneath
    EXPECT_EQ(tg::Ui::buttonAt(centre), &innerButton);     // the label hands its click to its button
    innerButton.interactable = false;
    // With Inner refusing clicks, the centre must not fall through to Under: the backdrop still
    // catches the pointer there.
    EXPECT_EQ(tg::Ui::buttonAt(centre), nullptr);
    // Switching off the panel takes its backdrop, Inner and Label with it, which leaves Under
    // exposed.
    panel.setActive(false);
    EXPECT_EQ(tg::Ui::buttonAt(centre), &underButton);
    // A plain TEST has no TearDown, so the console is switched back on by hand.
    tg::Log::setConsole(true);
}

// The interface keeps its drawing list between frames: whatever changes after it was made (a
// canvas's order, a button switched off, a new element, a graphic moved to another canvas) must
// show in the very next hit test and drawing.
TEST(UiBlocking, TheDrawingListFollowsEveryChangeAtOnce) {
    tg::Log::setConsole(false);
    tg::registerUiComponents();
    tg::Engine engine;
    engine.add<tg::UiSystem>();
    auto canvas = [&](const char* name, int order) -> tg::GameObject& {
        tg::GameObject& c = engine.createObject(name);
        c.addComponent<tg::Canvas>().sortOrder = order;
        return c;
    };
    // The buttons are all 400x400 around the same centre, so they overlap there and the hit
    // depends on drawing order alone.
    auto button = [&](const char* name, tg::GameObject& parent) -> tg::Button& {
        tg::GameObject& o = engine.createObject(name, &parent);
        o.addComponent<tg::UiRect>().size = {400, 400};
        o.addComponent<tg::Image>();
        return o.addComponent<tg::Button>();
    };
    tg::GameObject& low = canvas("Low", 0);
    tg::GameObject& high = canvas("High", 1);
    tg::Button& a = button("A", low);
    tg::Button& b = button("B", high);
    const tg::Vec2 centre{640, 360};
    // Lists from bottom to top: the last name is drawn over the others. The canvases do not
    // appear, only the elements on them.
    auto drawnNames = [&] {
        std::vector<std::string> names;
        tg::Ui::forEachDrawn(engine, [&](tg::GameObject& o, tg::UiRect&) { names.push_back(o.name); });
        return names;
    };
    EXPECT_EQ(tg::Ui::buttonAt(centre), &b);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"A", "B"}));

    // -1 puts High below Low's 0. No setter is called that could announce the change, so the next
    // query has to detect it.
    high.getComponent<tg::Canvas>()->sortOrder = -1;  // a field write, nothing else
    EXPECT_EQ(tg::Ui::buttonAt(centre), &a);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"B", "A"}));

    a.setEnabled(false);
    // The hit goes to B although A's image is still drawn above it: an image that does not catch
    // the pointer shields nothing.
    EXPECT_EQ(tg::Ui::buttonAt(centre), &b);
    tg::Button& c = button("C", high);
    EXPECT_EQ(tg::Ui::buttonAt(centre), &c) << "a later sibling is over an earlier one";
    // The component moves along with its object, so c stays valid. C now comes after A on the
    // upper canvas and is still the topmost button.
    c.gameObject().setParent(&low, false);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(tg::Ui::buttonAt(centre), &c);
    // From here on c refers to a destroyed button and must not be used.
    engine.destroyNow(c.gameObject());
    EXPECT_EQ(tg::Ui::buttonAt(centre), &b);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"B", "A"})) << "a disabled button's image is still drawn";
    tg::Log::setConsole(true);
}

}  // namespace
