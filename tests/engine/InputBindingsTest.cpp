// The bindings file as a player edits it: the build's file binds every name the game reads, a
// fault names its place, and a player's own file replaces the build's entries name by name.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/Value.h"
#include "engine/input/InputBindings.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

// Gives the tests the bindings in a JSON text. Text that isn't valid JSON fails the calling test
// here and yields default bindings, leaving `errors` untouched, so what a test finds in `errors`
// came from `InputBindings::parse`. The name "input.json" passed in is the prefix the expected
// faults start with.
InputBindings parse(const std::string& text, std::vector<std::string>& errors) {
    ParseResult doc = parseJson(text);
    EXPECT_TRUE(doc.value) << doc.error;
    return doc.value ? InputBindings::parse(*doc.value, "input.json", errors) : InputBindings{};
}

// Keeps the order of the sources, so a comparison with its result checks the order of a binding's
// list as well as its entries.
std::vector<std::string> names(const std::vector<BindingSource>& sources) {
    std::vector<std::string> out;
    for (const BindingSource& s : sources) out.push_back(s.name());
    return out;
}

TEST(InputBindings, TheBuildsFileBindsEveryNameTheGameReads) {
    std::vector<std::string> errors, warnings;
    const InputBindings b = InputBindings::load(tgtest::contentDir() + "/input.json", "", errors, warnings);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    for (const char* name : {"Jump", "C", "0", "1", "2", "3", "R", "F", "Z", "Sprint", "Crouch", "Fire2"}) {
        SCOPED_TRACE(name);
        // An assertion rather than an expectation, because the next line dereferences the result.
        // A missing name therefore ends the whole test, and the names after it go unchecked.
        ASSERT_TRUE(b.button(name));
        EXPECT_FALSE(b.button(name)->sources.empty());
    }
    for (const char* name : {"H", "V", "MX", "MY", "Horizontal", "Vertical"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(b.axis(name));
        EXPECT_FALSE(b.axis(name)->sources.empty());
    }
    EXPECT_FALSE(b.axis("H")->delta);
    EXPECT_TRUE(b.axis("MX")->delta);
    // Control names count from 0 and the number keys from 1, so "0" sits on Alpha1.
    EXPECT_EQ(names(b.button("0")->sources), (std::vector<std::string>{"key:Alpha1", "pad:DPadUp"}));
}

TEST(InputBindings, EachFaultNamesItsPlace) {
    struct Case {
        std::string text, fault;
    };
    // Each text is well-formed JSON with a single fault, so it gets past the helper's own check.
    // Places in lists count from 0: in `["key:Space", 3]` the number is reported at `F[1]`.
    const Case cases[] = {
        {R"([1, 2])", "input.json: top level: must be an object, found an array"},
        {R"({"buttons": {"F": ["mouse:Middel"]}})",
         "input.json: buttons.F[0]: unknown source \"mouse:Middel\" (sources: key:NAME, mouse:Left|Right|Middle, "
         "mouse:X|Y|Wheel, pad:BUTTON, pad:AXIS)"},
        {R"({"buttons": {"F": ["key:Space", 3]}})",
         "input.json: buttons.F[1]: a source is a string such as \"key:Space\", found a number"},
        {R"({"buttons": {"F": "key:Space"}})", "input.json: buttons.F: must be a list of sources, found a string"},
        {R"({"buttons": {"F": ["mouse:X"]}})", "input.json: buttons.F[0]: \"mouse:X\" is mouse motion, not a button"},
        {R"({"axes": {"H": {"sources": [{"negative": "key:A"}], "speed": 2}}})",
         "input.json: axes.H.speed: unknown key (keys: delta, sources)"},
        {R"({"axes": {"H": {"sources": [{"source": "pad:LeftX", "negative": "key:A"}]}}})",
         "input.json: axes.H.sources[0]: needs either \"source\" or a \"negative\" and \"positive\" pair"},
        {R"({"axes": {"H": {"sources": [{"source": "pad:LeftX", "scale": 1e30}]}}})",
         "input.json: axes.H.sources[0].scale: must be a number from -1e+06 to 1e+06, found 1e+30"},
        {R"({"axes": {"H": {"delta": "yes", "sources": []}}})", "input.json: axes.H.delta: must be true or false"},
        {R"({"mouseSensitivity": -1})", "input.json: mouseSensitivity: must be a number from 0 to 1000, found -1"},
        {R"({"deadZone": 1})", "input.json: deadZone: must be a number from 0 to 0.95, found 1"},
        {R"({"buttons": {"H": []}, "axes": {"H": {"sources": []}}})", "input.json: buttons.H: is also the name of an axis"},
        {R"({"button": {}})", "input.json: button: unknown key (keys: mouseSensitivity, deadZone, buttons, axes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so one case's fault can't show up in the next one's comparison.
        std::vector<std::string> errors;
        parse(c.text, errors);
        // Comparing the whole list also proves that one mistake gives one message, with no second
        // fault following from it.
        EXPECT_EQ(errors, (std::vector<std::string>{c.fault}));
    }
}

TEST(InputBindings, APlayersFileReplacesTheBuildsEntriesByName) {
    tg::test::TempDir dir;
    const std::string build = dir.file("build.json"), mine = dir.file("mine.json");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before `load` reads it.
    std::ofstream(build) << R"({"mouseSensitivity": 0.1,
        "buttons": {"Jump": ["key:Space"], "F": ["mouse:Left"]},
        "axes": {"H": {"sources": [{"negative": "key:A", "positive": "key:D"}]}}})";
    // Jump moved to J, a sensitivity of their own, a new button; an entry at fault and one that
    // would make an axis a button are passed over, keeping the build's.
    std::ofstream(mine) << R"({"mouseSensitivity": 0.25,
        "buttons": {"Jump": ["key:J"], "Wave": ["key:Q"], "F": ["mouse:Nose"], "H": ["key:H"]}})";
    std::vector<std::string> errors, warnings;
    const InputBindings b = InputBindings::load(build, mine, errors, warnings);
    // Faults in the player's file land in `warnings`; `errors` stays empty even though two of its
    // entries are refused.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(b.sensitivity(), 0.25f);
    EXPECT_EQ(names(b.button("Jump")->sources), (std::vector<std::string>{"key:J"}));
    EXPECT_EQ(names(b.button("Wave")->sources), (std::vector<std::string>{"key:Q"}));
    EXPECT_EQ(names(b.button("F")->sources), (std::vector<std::string>{"mouse:Left"}));
    EXPECT_FALSE(b.button("H"));
    ASSERT_TRUE(b.axis("H"));
    // Stops the test before the indexing below could run past a shorter list.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("buttons.F[0]: unknown source \"mouse:Nose\""), std::string::npos);
    EXPECT_EQ(warnings[1], mine + ": buttons.H: is an axis of the game's; passed over");

    // No file of the player's is no fault; a broken one is a warning and changes nothing.
    warnings.clear();
    EXPECT_EQ(InputBindings::load(build, dir.file("none.json"), errors, warnings).sensitivity(), 0.1f);
    EXPECT_TRUE(warnings.empty());
    // Opening the file again truncates it, so the earlier entries are gone and only this
    // unfinished JSON is left.
    std::ofstream(mine) << "{\"buttons\": ";
    EXPECT_EQ(InputBindings::load(build, mine, errors, warnings).sensitivity(), 0.1f);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(errors.empty());
    // The build's own file must be there.
    InputBindings::load(dir.file("missing.json"), "", errors, warnings);
    // `errors` has gathered across all the loads above, so this exact match relies on it having
    // been empty until now.
    EXPECT_EQ(errors, (std::vector<std::string>{dir.file("missing.json") + ": the bindings file is not there"}));
}

TEST(InputBindings, ThePlayersFileLivesInTheirConfigFolder) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before `setenv`, which may invalidate the pointer `getenv` returned. The null check
    // matters too, as a string can't be built from null.
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(userBindingsPath(), "/tmp/cfg/townguard/input.json");
    setenv("XDG_CONFIG_HOME", "relative/not/taken", 1);
    // A relative folder is passed over for the default one. Only the end of the path is checked,
    // since what precedes it depends on the machine.
    EXPECT_NE(userBindingsPath().find("/.config/townguard/input.json"), std::string::npos);
    // The variable belongs to the whole process, so later tests would see the change. `oldXdg` is
    // only tested for null here, telling a variable that was unset from one that was set but
    // empty. The checks above are expectations, so a failed one still reaches this.
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
