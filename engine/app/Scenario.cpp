// Reading and running scenario scripts.
#include "engine/app/Scenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/UiSnapshot.h"
#include "engine/ui/Button.h"

namespace tg {
namespace {

// Splits a line into words; "double quotes" keep spaces, and # outside them starts a comment.
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    std::string cur;
    // `have` records that a word has begun even if nothing is in it yet, so a pair of empty quotes
    // yields an empty word; testing cur.empty() would lose it.
    bool inQuotes = false, have = false;
    for (char ch : line) {
        if (inQuotes) {
            // Within quotes every character but the closing quote is taken as it is, # and tabs
            // included. There is no escape, so a quoted word cannot hold a double quote.
            if (ch == '"')
                inQuotes = false;
            else
                cur += ch;
            continue;
        }
        // The comment may start right after a word: `down#x` leaves "down" in cur, and the push
        // after the loop still delivers it.
        if (ch == '#') break;
        if (ch == '"') {
            // A quote neither starts nor ends a word by itself, so ab"c d"e is the single word
            // `abc de`.
            inQuotes = have = true;
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            // In a run of blanks only the first finds `have` set, so no empty words arise.
            // Counting '\r' as a blank lets scripts with Windows line ends read the same.
            if (have) out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += ch;
            have = true;
        }
    }
    if (inQuotes) {
        error = "a quoted word is not closed";
        return false;
    }
    if (have) out.push_back(cur);
    return true;
}

// A finite number: "nan" and "inf" read as numbers to strtod, never to a script.
bool parseNumber(const std::string& s, double& out) {
    // strtod converts nothing here and leaves `end` on the terminator, so the test below would
    // accept an empty word as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success; an earlier failure
    // would otherwise be taken for this one.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The whole word must be used up: "1.5s" stops at the s and is refused.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Reads a decimal number that fits 32 bits. Base 10 makes "010" ten and stops "0x10" at the x,
// which refuses it. `out` is written only on success.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // long can be wider than int: 3000000000 passes strtol where long has 64 bits, and the range
    // test refuses it before the cast could change its value.
    if (errno != 0 || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// A number a device or a control could give: finite and of a sane size.
bool inputNumber(const std::string& s, double& out) {
    return parseNumber(s, out) && std::isfinite(out) && std::fabs(out) <= 1e6;
}

bool isPhase(const std::string& s) { return s == "down" || s == "up"; }

// Returns an empty string for a good action, else the complaint, to which parse adds file and
// line. Names of keys, mouse buttons and pad parts are checked while reading, but the names for
// control and axis depend on the run's bindings, so ScenarioRunner::input checks those.
std::string inputCheck(const std::string& verb, const std::vector<std::string>& args) {
    double d = 0;
    if (verb == "control") {
        if (args.size() != 2 || !isPhase(args[1])) return "control takes a button's name and down or up";
        return {};
    }
    if (verb == "axis") {
        if (args.size() != 2) return "axis takes an axis's name and a number";
        if (!inputNumber(args[1], d)) return "axis: \"" + args[1] + "\" is not a number";
        return {};
    }
    if (verb == "mouse") {
        // A mouse reports whole pixels.
        int n = 0;
        auto pixels = [&](const std::string& s) { return parseInt(s, n) && std::abs(n) <= 100000; };
        // The move is tried first. A button's name does not parse as a number, so the two-word
        // forms `10 -5` and `Left down` cannot be confused.
        if (args.size() == 2 && pixels(args[0]) && pixels(args[1])) return {};
        if ((args.size() == 2 || args.size() == 4) && mouseButtonFromName(args[0]) && isPhase(args[1])) {
            if (args.size() == 4 && (!pixels(args[2]) || !pixels(args[3])))
                return "mouse: the point must be two whole numbers of pixels";
            return {};
        }
        return "mouse takes DX DY (a move in whole pixels), or Left|Right|Middle down|up and an optional X Y";
    }
    if (verb == "pad") {
        if (args.size() == 2 && padButtonFromName(args[0]) && isPhase(args[1])) return {};
        if (args.size() == 2 && padAxisFromName(args[0])) {
            if (!inputNumber(args[1], d) || d < -1 || d > 1) return "pad: \"" + args[1] + "\" is not a number from -1 to 1";
            return {};
        }
        return "pad takes a pad button (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, "
               "RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight) and down or up, or an axis (LeftX, LeftY, "
               "RightX, RightY, LeftTrigger, RightTrigger) and a number from -1 to 1";
    }
    if (verb == "touch") {
        int finger = 0;
        if (args.size() != 4 || !parseInt(args[0], finger) || finger < 0 ||
            (args[1] != "down" && args[1] != "move" && args[1] != "up") || !inputNumber(args[2], d) ||
            !inputNumber(args[3], d))
            return "touch takes a finger's number (0 or more), down|move|up and X Y in screen pixels";
        return {};
    }
    // verbCheck passes on only the five verbs handled above; should another get here, the
    // non-empty text refuses the line.
    return "?";
}

// Checks an action while the script is read, so that a mistake at second 50 stops the run before
// it starts. The ScenarioRunner methods index their arguments and dereference name lookups without
// testing again; a new verb or a looser rule here must keep that true.
std::string verbCheck(const std::string& verb, const std::vector<std::string>& args) {
    if (verb == "call") {
        if (args.empty() || args.size() > 3) return "call takes Type.Operation, optionally after an object's name and before an argument";
        // The find comes first so that front and back are not called on an empty word. A first
        // word with an inner dot is taken as the operation: in `call Shop.Open Wall.North` the
        // second word is the argument.
        bool firstIsOp = args[0].find('.') != std::string::npos && args[0].front() != '.' && args[0].back() != '.';
        bool secondIsOp = args.size() >= 2 && args[1].find('.') != std::string::npos;
        if (!firstIsOp && !secondIsOp) return "call needs Type.Operation, found \"" + args[0] + "\"";
        if (firstIsOp && args.size() == 3) return "call takes one argument at most";
        return {};
    }
    if (verb == "key") {
        if (args.size() != 2 || (args[1] != "down" && args[1] != "up")) return "key takes a key name and down or up";
        if (!keyFromName(args[0])) return "unknown key \"" + args[0] + "\"";
        return {};
    }
    if (verb == "press") {
        if (args.size() != 1) return "press takes one Type.Operation";
        // The last dot divides type from operation, as in press and call, so A.B.C means operation
        // C of type A.B.
        std::size_t dot = args[0].rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == args[0].size())
            return "press needs Type.Operation, found \"" + args[0] + "\"";
        return {};
    }
    if (verb == "click") return args.size() == 1 ? std::string() : "click takes one object's name";
    if (verb == "snapshot") return args.size() == 1 ? std::string() : "snapshot takes one PNG file name";
    if (verb == "dump" || verb == "quit") return args.empty() ? std::string() : verb + " takes no arguments";
    if (verb == "control" || verb == "axis" || verb == "mouse" || verb == "touch" || verb == "pad")
        return inputCheck(verb, args);
    return "unknown action \"" + verb +
           "\" (actions: call, press, click, key, control, axis, mouse, touch, pad, dump, snapshot, quit)";
}

}  // namespace

// A quit counts whatever its time. headlessLimit then sets no time limit, since the script ends
// the run itself.
bool Scenario::quits() const {
    return std::any_of(actions.begin(), actions.end(), [](auto& a) { return a.verb == "quit"; });
}

// Reads the script line by line and gives up at the first fault, with `error` as file:line:
// reason. No partial scenario is returned.
std::optional<Scenario> Scenario::parse(const std::string& text, const std::string& file, std::string& error) {
    Scenario s;
    s.file = file;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number matches the line in an
        // editor.
        ++number;
        std::vector<std::string> words;
        std::string why;
        auto bad = [&](const std::string& w) {
            error = file + ":" + std::to_string(number) + ": " + w;
            return std::nullopt;
        };
        if (!tokenize(line, words, why)) return bad(why);
        if (words.empty()) continue;
        // At least three words are required, which is what allows words[1] and words[2] to be read
        // below.
        if (words[0] != "at" || words.size() < 3) return bad("expected `at SECONDS ACTION ...`");
        ScenarioAction a;
        if (!parseNumber(words[1], a.at) || a.at < 0 || a.at > MaxTime)
            return bad("\"" + words[1] + "\" is not a time in seconds (from 0 to " + std::to_string(int(MaxTime)) + ")");
        a.verb = words[2];
        // `at 2 key Space down` becomes time 2, verb key and the arguments Space and down.
        a.args.assign(words.begin() + 3, words.end());
        a.line = number;
        if (std::string w = verbCheck(a.verb, a.args); !w.empty()) return bad(w);
        s.actions.push_back(std::move(a));
    }
    // ScenarioRunner::run stops at the first action not yet due, so the list must be in order of
    // time. The sort is stable so that a down and an up written for the same second keep their
    // order in the file.
    std::stable_sort(s.actions.begin(), s.actions.end(), [](auto& x, auto& y) { return x.at < y.at; });
    return s;
}

std::optional<Scenario> Scenario::read(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot read the script";
        return std::nullopt;
    }
    // An empty file gives an empty text, which parses to a scenario without actions rather than a
    // failure.
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), file, error);
}

ScenarioRunner::ScenarioRunner(Engine& engine, Scenario scenario) : engine_(engine), scenario_(std::move(scenario)) {}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::run(Phase) {
    // A time summed from steps such as 1/60 can land a hair below a whole second; without the
    // margin an action at 1 would then wait one more frame.
    const double now = engine_.clock().realTime + 1e-9;
    while (!failed_ && next_ < scenario_.actions.size() && scenario_.actions[next_].at <= now) {
        // next_ moves on before the action is performed, so none runs twice. Several actions due
        // in one step run one after another.
        const ScenarioAction& a = scenario_.actions[next_++];
        if (!perform(a)) {
            // failed_ holds back the rest of the script, the quit ends runGame's loop, and runGame
            // turns the failure into RunScriptFailed.
            failed_ = true;
            Application::quit();
        }
    }
}

// Returns false so that a caller can log and give up in one statement.
bool ScenarioRunner::fail(const ScenarioAction& a, const std::string& why) {
    Log::error("script " + scenario_.file + ":" + std::to_string(a.line) + ": " + why);
    return false;
}

bool ScenarioRunner::perform(const ScenarioAction& a) {
    if (a.verb == "call") return call(a);
    if (a.verb == "press") return press(a);
    if (a.verb == "click") return click(a);
    if (a.verb == "snapshot") {
        // In a window the name is only noted here and the picture written after the frame is
        // drawn, so a failure to write it is logged there and does not fail the script. Without a
        // taker the file is written at once, and a failure does.
        if (snapshotTaker_) {
            snapshotTaker_(a.args[0]);
            return true;
        }
        std::string error;
        if (!writeUiSnapshot(engine_, a.args[0], error)) return fail(a, "snapshot: " + error);
        if (!error.empty()) Log::warn("snapshot: " + error);
        Log::info("snapshot " + a.args[0]);
        return true;
    }
    if (a.verb == "key" || a.verb == "control" || a.verb == "axis" || a.verb == "mouse" || a.verb == "touch" ||
        a.verb == "pad")
        return input(a);
    if (a.verb == "dump") {
        dump();
        return true;
    }
    if (a.verb == "quit") {
        // Only asks for the end: later actions due in this same step are still performed, as run's
        // loop tests failed_ alone.
        Application::quit();
        return true;
    }
    return fail(a, "unknown action " + a.verb);
}

bool ScenarioRunner::input(const ScenarioAction& a) {
    InputSystem* in = InputSystem::current();
    if (!in) return fail(a, a.verb + ": this run has no input");
    // In a windowed run device_ sends the event through the window's queue; without it the event
    // goes straight to the input system. Control and axis events name bindings, not a device, so
    // they skip this.
    auto deliver = [&](InputEvent e) {
        if (device_)
            device_(e);
        else
            in->queue(std::move(e));
    };
    auto number = [](const std::string& s) { return static_cast<float>(std::strtod(s.c_str(), nullptr)); };
    const std::vector<std::string>& w = a.args;
    if (a.verb == "key") {
        deliver(KeyEvent{*keyFromName(w[0]), w[1] == "down"});
    } else if (a.verb == "control") {
        if (!in->hasButton(w[0])) return fail(a, "control: no button named \"" + w[0] + "\" in the bindings");
        in->queue(ControlEvent{w[0], w[1] == "down"});
    } else if (a.verb == "axis") {
        if (!in->hasAxis(w[0])) return fail(a, "axis: no axis named \"" + w[0] + "\" in the bindings");
        in->queue(AxisEvent{w[0], number(w[1])});
    } else if (a.verb == "mouse") {
        // Queued events may not have reached the input system yet, so the script's own last
        // position comes first. From 100, two moves of 10 in one step thus give 110 and 120, not
        // 110 twice.
        const Vec2 from = mouseAt_.value_or(in->mousePosition());
        if (auto button = mouseButtonFromName(w[0])) {
            const Vec2 at = w.size() == 4 ? Vec2(number(w[2]), number(w[3])) : from;
            mouseAt_ = at;
            deliver(MouseButtonEvent{*button, w[1] == "down", at});
        } else {
            const Vec2 delta(number(w[0]), number(w[1]));
            mouseAt_ = from + delta;
            deliver(MouseMotionEvent{from + delta, delta});
        }
    } else if (a.verb == "pad") {
        // A script's pad is the first one.
        if (auto button = padButtonFromName(w[0]))
            deliver(PadButtonEvent{0, *button, w[1] == "down"});
        else
            deliver(PadAxisEvent{0, *padAxisFromName(w[0]), number(w[1])});
    } else {
        const TouchPhase phase = w[1] == "down" ? TouchPhase::Down : w[1] == "move" ? TouchPhase::Move : TouchPhase::Up;
        deliver(TouchEvent{std::strtoll(w[0].c_str(), nullptr, 10), phase, Vec2(number(w[2]), number(w[3]))});
    }
    return true;
}

bool ScenarioRunner::call(const ScenarioAction& a) {
    std::string object, target, arg;
    bool hasArg = false;
    if (a.args[0].find('.') != std::string::npos && a.args[0].front() != '.') {
        target = a.args[0];
        // hasArg tells an argument given as empty quotes from no argument at all.
        if (a.args.size() == 2) arg = a.args[1], hasArg = true;
    } else {
        object = a.args[0];
        target = a.args[1];
        if (a.args.size() == 3) arg = a.args[2], hasArg = true;
    }
    std::size_t dot = target.rfind('.');
    std::string typeName = target.substr(0, dot), opName = target.substr(dot + 1);

    Component* c = nullptr;
    if (!object.empty()) {
        GameObject* o = engine_.find(object);
        if (!o) return fail(a, "call: no active object named " + object);
        c = o->getComponent(typeName);
        if (!c) return fail(a, "call: " + o->path() + " has no " + typeName);
    } else {
        engine_.forEachObject(
            [&](GameObject& o) {
                // The walk goes on after a match, so this keeps the first one found. Only this
                // search asks for a live, enabled component; one on a named object is taken
                // without that test.
                if (c) return;
                for (auto& k : o.components())
                    if (k->alive() && k->enabled() && k->typeName() == typeName) {
                        c = k.get();
                        return;
                    }
            },
            false);
        if (!c) return fail(a, "call: no active " + typeName + " in the scene");
    }
    // The operation's declared kind decides how the argument's text is converted below.
    const OperationInfo* op = c->type().operation(opName);
    if (!op) return fail(a, "call: " + typeName + " has no operation " + opName);

    OpArg value;
    switch (op->arg) {
        case OpArgKind::None:
            if (hasArg) return fail(a, "call: " + target + " takes no argument");
            break;
        case OpArgKind::Int: {
            int n = 0;
            if (!hasArg || !parseInt(arg, n)) return fail(a, "call: " + target + " takes a whole number");
            value = n;
            break;
        }
        case OpArgKind::Float: {
            double d = 0;
            if (!hasArg || !parseNumber(arg, d)) return fail(a, "call: " + target + " takes a number");
            value = static_cast<float>(d);
            break;
        }
        case OpArgKind::String:
            // A missing argument is accepted here and passed as an empty string.
            value = arg;
            break;
        case OpArgKind::Object: {
            // No argument passes a null reference, while a name that finds nothing is an error.
            GameObject* o = hasArg ? engine_.find(arg) : nullptr;
            if (hasArg && !o) return fail(a, "call: no active object named " + arg);
            value = Ref<GameObject>(o);
            break;
        }
    }
    return c->call(opName, value);
}

// Finds a button by what it is bound to, so a script keeps working when the button is renamed or
// moved. The first interactable match is pressed, even if an earlier match cannot be.
bool ScenarioRunner::press(const ScenarioAction& a) {
    const std::string& target = a.args[0];
    std::size_t dot = target.rfind('.');
    std::string typeName = target.substr(0, dot), opName = target.substr(dot + 1);
    Button* found = nullptr;
    Button* idle = nullptr;  // the first bound one that cannot be pressed, to say why
    for (Button* b : engine_.findObjectsOfType<Button>()) {
        if (!b->boundTo(typeName, opName)) continue;
        if (b->interactable) {
            found = b;
            break;
        }
        if (!idle) idle = b;
    }
    if (!found) {
        if (idle)
            return fail(a, "press: the button " + idle->gameObject().path() + " bound to " + target +
                               " is not interactable");
        return fail(a, "press: no active button is bound to " + target);
    }
    if (!found->press()) return fail(a, "press: a binding of " + found->gameObject().path() + " could not be called");
    return true;
}

bool ScenarioRunner::click(const ScenarioAction& a) {
    GameObject* o = engine_.find(a.args[0]);
    if (!o) return fail(a, "click: no active object named " + a.args[0]);
    Button* b = o->getComponent<Button>();
    // Each condition is tested apart so that the log says which one stopped the click.
    if (!b) return fail(a, "click: " + o->path() + " has no button");
    if (!b->enabled()) return fail(a, "click: the button on " + o->path() + " is disabled");
    if (!b->interactable) return fail(a, "click: the button on " + o->path() + " is not interactable");
    if (!b->press()) return fail(a, "click: a binding of " + o->path() + " could not be called");
    return true;
}

void ScenarioRunner::dump() {
    char scale[32];
    // %g keeps the line short and steady: 1 prints as "1" and half speed as "0.5".
    std::snprintf(scale, sizeof scale, "%g", static_cast<double>(engine_.clock().timeScale));
    Log::info(std::string("dump timescale ") + scale);
    engine_.forEachObject(
        [&](GameObject& o) {
            std::string path = o.path();
            Log::info("dump object " + path);
            // Objects with nothing to say about a body, and components below with no text, get no
            // line, which keeps the dump to what can be compared.
            if (std::string body = bodyDumpText(o); !body.empty()) Log::info("dump body " + path + " " + body);
            for (auto& c : o.components()) {
                if (!c->alive() || !c->enabled()) continue;
                std::string text = c->dumpText();
                if (!text.empty()) Log::info("dump text " + path + " = " + text);
            }
        },
        false);
}

}  // namespace tg
