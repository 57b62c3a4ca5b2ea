// Reading the bindings file, and a player's file laid over the build's.
#include "engine/input/InputBindings.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/data/Value.h"

namespace tg {
namespace {

// Turns a JSON document of named buttons and axes into bindings, and lays one set of bindings over
// another. A load reads the build's file first, then the player's, and merges the second into the
// first. Reading goes through a helper that reports each fault with its place and hands back
// nothing for a faulty entry. The merge therefore sees only entries that read cleanly, and a slip
// in the player's file leaves the build's entry in force. Source strings become a kind and a code
// in BindingSource::parse, and name() writes them back as text.
constexpr const char* SourceForms =
    "sources: key:NAME, mouse:Left|Right|Middle, mouse:X|Y|Wheel, pad:BUTTON, pad:AXIS";

// Big enough for any sensible scale, small enough that a slip of the finger (1e30) is caught.
constexpr double MaxScale = 1e6;

// Gives a pointer into the list so that the caller can replace an entry where it stands. It holds
// only until the vector next grows, so use it before any push_back.
template <class T>
T* byName(std::vector<T>& list, std::string_view name) {
    for (T& t : list)
        if (t.name == name) return &t;
    return nullptr;
}

// Holds references only, so the file name and the fault list must outlive it; parse() makes one on
// the stack for a single document. A method that returns nullopt has already reported why, so
// callers just drop the entry and add no message of their own.
struct Reader {
    const std::string& file;
    std::vector<std::string>& errors;

    void fail(const std::string& place, const std::string& what) { errors.push_back(file + ": " + place + ": " + what); }

    std::optional<BindingSource> source(const Value& v, const std::string& place, bool wantButton) {
        if (!v.isString()) {
            fail(place, std::string("a source is a string such as \"key:Space\", found ") + v.kindName());
            return std::nullopt;
        }
        auto s = BindingSource::parse(v.asString());
        if (!s) {
            fail(place, "unknown source \"" + v.asString() + "\" (" + SourceForms + ")");
            return std::nullopt;
        }
        // A pad's axis can stand in for a button (held past half way); mouse motion cannot.
        if (wantButton && s->kind == BindingSource::Kind::MouseAxis) {
            fail(place, "\"" + v.asString() + "\" is mouse motion, not a button");
            return std::nullopt;
        }
        return s;
    }

    std::optional<float> number(const Value& v, const std::string& place, double low, double high) {
        // The order matters: asNumber() is asked only once the value is known to be a number. NaN
        // compares false against both limits, so without the isfinite test it would pass the range
        // check.
        if (!v.isNumber() || !std::isfinite(v.asNumber()) || v.asNumber() < low || v.asNumber() > high) {
            fail(place, "must be a number from " + compact(low) + " to " + compact(high) + ", found " + v.toJson());
            return std::nullopt;
        }
        return static_cast<float>(v.asNumber());
    }

    static std::string compact(double d) {
        char text[32];
        // %g keeps the limits short in messages: 0.95 prints as 0.95 and 1e6 as 1e+06, where
        // std::to_string would pad with six decimals.
        std::snprintf(text, sizeof text, "%g", d);
        return text;
    }

    std::optional<NamedButton> button(const std::string& name, const Value& v) {
        const std::string place = "buttons." + name;
        if (!v.isArray()) {
            fail(place, std::string("must be a list of sources, found ") + v.kindName());
            return std::nullopt;
        }
        // An empty list is accepted and gives a button with no sources. In a player's file that
        // unbinds the build's button, since the merge replaces the whole entry.
        NamedButton b{name, {}};
        bool sound = true;
        // Carries on past a bad source, so one read reports each fault in the list.
        for (std::size_t i = 0; i < v.asArray().size(); ++i) {
            auto s = source(v.asArray()[i], place + "[" + std::to_string(i) + "]", true);
            if (s)
                b.sources.push_back(*s);
            else
                sound = false;
        }
        // One bad source drops the whole button rather than keeping half of it.
        if (!sound) return std::nullopt;
        return b;
    }

    std::optional<AxisBinding> axisSource(const Value& v, const std::string& place) {
        AxisBinding a;
        if (v.isString()) {
            // The short form: a bare string is a source with scale 1. Passing false lets mouse
            // motion through, which a button would refuse.
            a.source = source(v, place, false);
            if (!a.source) return std::nullopt;
            return a;
        }
        if (!v.isObject()) {
            fail(place, std::string("must be a source or {\"negative\", \"positive\"} or {\"source\", \"scale\"}, found ") +
                            v.kindName());
            return std::nullopt;
        }
        bool sound = true;
        // Keys may come in any order, so whether they fit together is judged only after the loop.
        for (const auto& [key, value] : v.members()) {
            const std::string at = place + "." + key;
            if (key == "source") {
                a.source = source(value, at, false);
                sound = sound && a.source;
            } else if (key == "negative" || key == "positive") {
                // Each half of a pair is read as a button, so "mouse:X" is refused here while
                // "pad:LeftX" is allowed.
                auto s = source(value, at, true);
                (key == "negative" ? a.negative : a.positive) = s;
                sound = sound && s;
            } else if (key == "scale") {
                auto k = number(value, at, -MaxScale, MaxScale);
                if (k) a.scale = *k;
                sound = sound && k;
            } else {
                fail(at, "unknown key (keys: source, negative, positive, scale)");
                sound = false;
            }
        }
        if (!sound) return std::nullopt;
        // Equal means both forms or neither. {"scale": 2} gives false == false and is refused; a
        // "source" beside a "negative" gives true == true and is refused too.
        if (a.source.has_value() == (a.negative || a.positive)) {
            fail(place, "needs either \"source\" or a \"negative\" and \"positive\" pair");
            return std::nullopt;
        }
        return a;
    }

    std::optional<NamedAxis> axis(const std::string& name, const Value& v) {
        const std::string place = "axes." + name;
        if (!v.isObject()) {
            fail(place, std::string("must be {\"sources\": [...]}, found ") + v.kindName());
            return std::nullopt;
        }
        // Both keys may be left out: the axis is then a stick rather than a delta, with no
        // sources.
        NamedAxis a{name, false, {}};
        bool sound = true;
        for (const auto& [key, value] : v.members()) {
            const std::string at = place + "." + key;
            if (key == "delta") {
                if (!value.isBool()) {
                    fail(at, "must be true or false");
                    sound = false;
                } else {
                    a.delta = value.asBool();
                }
            } else if (key == "sources") {
                if (!value.isArray()) {
                    fail(at, std::string("must be a list, found ") + value.kindName());
                    sound = false;
                    // Goes on to the next key, since there is no array to walk; the axis is
                    // already marked as unsound.
                    continue;
                }
                for (std::size_t i = 0; i < value.asArray().size(); ++i) {
                    auto s = axisSource(value.asArray()[i], at + "[" + std::to_string(i) + "]");
                    if (s)
                        a.sources.push_back(*s);
                    else
                        sound = false;
                }
            } else {
                fail(at, "unknown key (keys: delta, sources)");
                sound = false;
            }
        }
        if (!sound) return std::nullopt;
        return a;
    }
};

}  // namespace

std::string BindingSource::name() const {
    switch (kind) {
        case Kind::Key: return std::string("key:") + keyName(static_cast<KeyCode>(code));
        case Kind::MouseButton: return std::string("mouse:") + mouseButtonName(static_cast<MouseButton>(code));
        case Kind::MouseAxis: {
            // Indexed by code, so the order must match MouseAxis and code must be 0 to 2, as
            // parse() sets it.
            static const char* const names[] = {"X", "Y", "Wheel"};
            return std::string("mouse:") + names[code];
        }
        case Kind::PadButton: return std::string("pad:") + padButtonName(static_cast<PadButton>(code));
        case Kind::PadAxis: return std::string("pad:") + padAxisName(static_cast<PadAxis>(code));
    }
    return {};
}

std::optional<BindingSource> BindingSource::parse(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Text without a colon names no device. Only the first colon splits, so any later one stays in
    // the part and matches no name.
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view device = text.substr(0, colon), part = text.substr(colon + 1);
    if (device == "key") {
        // Aliases are not kept: "key:1" parses to Alpha1, and name() then gives "key:Alpha1".
        if (auto k = keyFromName(part)) return BindingSource{Kind::Key, static_cast<int>(*k)};
    } else if (device == "mouse") {
        if (auto b = mouseButtonFromName(part)) return BindingSource{Kind::MouseButton, static_cast<int>(*b)};
        if (part == "X") return BindingSource{Kind::MouseAxis, static_cast<int>(MouseAxis::X)};
        if (part == "Y") return BindingSource{Kind::MouseAxis, static_cast<int>(MouseAxis::Y)};
        if (part == "Wheel") return BindingSource{Kind::MouseAxis, static_cast<int>(MouseAxis::Wheel)};
    } else if (device == "pad") {
        // Buttons are tried before axes. No name is in both tables ("X" is a button, "LeftX" an
        // axis), so the order decides nothing today; a name added to both would become a button.
        if (auto b = padButtonFromName(part)) return BindingSource{Kind::PadButton, static_cast<int>(*b)};
        if (auto a = padAxisFromName(part)) return BindingSource{Kind::PadAxis, static_cast<int>(*a)};
    }
    return std::nullopt;
}

// The pointer is into the buttons vector, so adding entries or laying other bindings over these
// may leave it dangling. Null when no button has the name.
const NamedButton* InputBindings::button(std::string_view name) const {
    for (const NamedButton& b : buttons)
        if (b.name == name) return &b;
    return nullptr;
}

const NamedAxis* InputBindings::axis(std::string_view name) const {
    for (const NamedAxis& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}

InputBindings InputBindings::parse(const Value& doc, const std::string& file, std::vector<std::string>& errors) {
    InputBindings out;
    Reader r{file, errors};
    if (!doc.isObject()) {
        r.fail("top level", std::string("must be an object, found ") + doc.kindName());
        return out;
    }
    for (const auto& [key, value] : doc.members()) {
        if (key == "mouseSensitivity") {
            // A bad number leaves the optional unset, so the value from the build's file, or
            // failing that the default, still applies.
            out.mouseSensitivity = r.number(value, key, 0.0, 1000.0);
        } else if (key == "deadZone") {
            // A dead zone of the whole travel would leave a stick that never moves anything.
            out.deadZone = r.number(value, key, 0.0, 0.95);
        } else if (key == "buttons" || key == "axes") {
            if (!value.isObject()) {
                r.fail(key, std::string("must be an object of names, found ") + value.kindName());
                continue;
            }
            for (const auto& [name, entry] : value.members()) {
                if (name.empty()) {
                    r.fail(key, "a name is empty");
                    continue;
                }
                if (key == "buttons") {
                    if (auto b = r.button(name, entry)) {
                        // If a name turns up twice, the later entry takes the earlier one's place
                        // in the list. A later entry that is faulty never gets here, so the
                        // earlier one stays.
                        if (NamedButton* old = byName(out.buttons, name))
                            *old = std::move(*b);
                        else
                            out.buttons.push_back(std::move(*b));
                    }
                } else if (auto a = r.axis(name, entry)) {
                    if (NamedAxis* old = byName(out.axes, name))
                        *old = std::move(*a);
                    else
                        out.axes.push_back(std::move(*a));
                }
            }
        } else {
            r.fail(key, "unknown key (keys: mouseSensitivity, deadZone, buttons, axes)");
        }
    }
    // Waits until all members are read, because "axes" may come before or after "buttons".
    for (const NamedButton& b : out.buttons)
        if (out.axis(b.name)) r.fail("buttons." + b.name, "is also the name of an axis");
    return out;
}

InputBindings InputBindings::read(const std::string& path, bool optional, std::vector<std::string>& errors) {
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as not there.
    if (!std::filesystem::exists(path, ec)) {
        if (!optional) errors.push_back(path + ": the bindings file is not there");
        return {};
    }
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return {};
    }
    return parse(*parsed.value, path, errors);
}

InputBindings InputBindings::load(const std::string& buildFile, const std::string& playerFile,
                                  std::vector<std::string>& errors, std::vector<std::string>& warnings) {
    InputBindings bindings = read(buildFile, false, errors);
    if (!playerFile.empty()) {
        // The player's file is optional and its faults go to warnings, so nothing wrong in it
        // lands among the build's errors.
        InputBindings mine = read(playerFile, true, warnings);
        bindings.overrideWith(mine, playerFile, warnings);
    }
    return bindings;
}

void InputBindings::overrideWith(const InputBindings& other, const std::string& file, std::vector<std::string>& errors) {
    // Only a setting the other file really gave is copied; an unset one must not wipe out the
    // value here.
    if (other.mouseSensitivity) mouseSensitivity = other.mouseSensitivity;
    if (other.deadZone) deadZone = other.deadZone;
    // Entries are replaced whole, not joined. With Jump on key:Space and pad:A here and on key:J
    // in the other, Jump answers to key:J alone, so the pad button must be repeated to be kept.
    for (const NamedButton& b : other.buttons) {
        if (NamedButton* mine = byName(buttons, b.name))
            *mine = b;
        else if (axis(b.name))
            errors.push_back(file + ": buttons." + b.name + ": is an axis of the game's; passed over");
        else
            buttons.push_back(b);
    }
    // Runs after the buttons are merged, so button() also sees those just added: a name new here
    // that the other uses for both ends up as a button, and its axis is passed over.
    for (const NamedAxis& a : other.axes) {
        if (NamedAxis* mine = byName(axes, a.name))
            *mine = a;
        else if (button(a.name))
            errors.push_back(file + ": axes." + a.name + ": is a button of the game's; passed over");
        else
            axes.push_back(a);
    }
}

std::string userBindingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative or empty value is ignored, as it would make the path depend on the working
    // directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // HOME comes first, then the user's entry in the password database, which helps when the
        // process starts with a bare environment.
        std::string dir = home && home[0] ? home : "";
        if (dir.empty())
            if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) dir = pw->pw_dir;
        // With no home directory known either way, the path falls back to .config under the
        // working directory.
        base = (dir.empty() ? std::string(".") : dir) + "/.config";
    }
    return base + "/townguard/input.json";
}

}  // namespace tg
