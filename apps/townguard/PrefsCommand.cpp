// The `prefs` subcommand: lists, reads, writes and clears the preference store from the shell.
#include "apps/townguard/PrefsCommand.h"

#include "engine/prefs/PrefStore.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tg {
namespace {

// Carries out one operation on a preference store from the words given after `prefs`. Leading
// options are consumed first, then the verb, then its operands, and for `set` the text is
// converted into a typed PrefValue before any store is opened. A fault in the words leaves through
// usageFault with status 2, while trouble with the store itself gives 1. What was asked for goes
// to `out` and complaints go to `err`, so a script can capture the one without the other.
constexpr const char* Usage =
    "usage: townguard prefs [--prefs FILE] list | get KEY | set int|float|string KEY VALUE | reset\n";

int usageFault(std::ostream& err, const std::string& fault) {
    err << "prefs: " << fault << "\n" << Usage;
    return 2;
}

// The whole text has to be the number. from_chars skips no blanks and takes no plus sign, and the
// `ptr != end` test turns away leftovers such as the x in "12x". Empty text and values past 32
// bits, such as 2147483648, come back through `ec`.
std::optional<std::int32_t> parseInt(const std::string& text) {
    std::int32_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::optional<float> parseFloat(const std::string& text) {
    float v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars accepts "inf" and "nan" as floats without an error, so finiteness needs its own
    // test. A number too large for a float, such as 1e39, is already refused through `ec`.
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// `list` keeps one entry a line: control characters and backslashes are written as escapes.
std::string escaped(const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 text, pass through
    // unchanged. As signed chars they would be negative and fall under the `< 0x20` test.
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::size_t i = 0;
    // Options end at the first word without a leading dash, which is the verb. A later word such
    // as the -5 in `set int KEY -5` is therefore an operand, not an option.
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        if (args[i] == "--prefs") {
            // Steps onto the option's value; the loop's own increment then moves past it.
            if (++i == args.size()) return usageFault(err, "--prefs needs a FILE");
            file = args[i];
        } else if (args[i].starts_with("--prefs=")) {
            file = args[i].substr(8);
        } else if (args[i] == "--help" || args[i] == "-h") {
            out << Usage;
            return 0;
        } else {
            return usageFault(err, "unknown option '" + args[i] + "'");
        }
        // Catches both `--prefs=` and an empty word after `--prefs`. Left alone, an empty name
        // would select the default store when it is opened below.
        if (file.empty()) return usageFault(err, "--prefs needs a FILE");
    }
    if (i == args.size()) return usageFault(err, "missing command");
    const std::string verb = args[i++];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

    // Every word is checked before the store is opened, so a mistyped command changes nothing.
    auto expect = [&](std::size_t n, const char* shape) -> std::optional<int> {
        // The result is the exit status to return, or nullopt when the number of operands is
        // exactly `n`.
        if (rest.size() < n) return usageFault(err, "'" + verb + "' needs " + shape);
        if (rest.size() > n) return usageFault(err, "too many words after '" + verb + "'");
        return std::nullopt;
    };
    // Only `set` fills this in. The alternative it holds afterwards decides which setter is called
    // at the end.
    PrefValue value;
    if (verb == "list" || verb == "reset") {
        if (auto fault = expect(0, "")) return *fault;
    } else if (verb == "get") {
        if (auto fault = expect(1, "a KEY")) return *fault;
    } else if (verb == "set") {
        if (auto fault = expect(3, "a type (int, float or string), a KEY and a VALUE")) return *fault;
        const std::string& type = rest[0];
        const std::string& text = rest[2];
        if (type == "int") {
            auto v = parseInt(text);
            if (!v) return usageFault(err, "'" + text + "' is not a 32-bit int");
            value = *v;
        } else if (type == "float") {
            auto v = parseFloat(text);
            if (!v) return usageFault(err, "'" + text + "' is not a finite 32-bit float");
            value = *v;
        } else if (type == "string") {
            value = text;
        } else {
            return usageFault(err, "unknown type '" + type + "' (int, float or string)");
        }
    } else {
        return usageFault(err, "unknown command '" + verb + "'");
    }
    // The key is operand 0 for `get` and operand 1 for `set`; the counts checked above keep both
    // indexes in range. An empty VALUE is still allowed for a string.
    if ((verb == "get" || verb == "set") && rest[verb == "get" ? 0 : 1].empty())
        return usageFault(err, "KEY must not be empty");

    auto opened = PrefStore::open(file.empty() ? defaultPrefsPath() : file);
    if (!opened) {
        err << opened.error << "\n";
        return 1;
    }
    PrefStore& store = *opened.store;

    if (verb == "list") {
        for (const PrefEntry& e : store.list())
            out << escaped(e.key) << ' ' << prefTypeName(e.type()) << ' ' << escaped(prefValueText(e.value)) << '\n';
        return 0;
    }
    if (verb == "get") {
        auto v = store.find(rest[0]);
        // A missing key gives only the status, with no message.
        if (!v) return 1;
        // The value is printed unescaped, unlike in `list`, so a string holding a line break spans
        // several lines here.
        out << prefValueText(*v) << '\n';
        return 0;
    }
    if (verb == "reset") {
        if (store.readOnly()) {
            err << "prefs: " << store.path() << " was not reset: the file is read-only\n";
            return 1;
        }
        return store.reset() ? 0 : 1;  // the store logs why it failed
    }
    const std::string& key = rest[1];
    bool saved = false;
    // Only `set` gets this far, as the other verbs have returned. Its type check left an int, a
    // float or a string in `value`, so the last branch can take the string without testing.
    if (auto* v = std::get_if<std::int32_t>(&value))
        saved = store.setInt(key, *v);
    else if (auto* f = std::get_if<float>(&value))
        saved = store.setFloat(key, *f);
    else
        saved = store.setString(key, std::get<std::string>(value));
    if (!saved) {
        err << "prefs: " << key << " was not saved to " << store.path()
            << (store.readOnly() ? ": the file is read-only" : "") << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tg
