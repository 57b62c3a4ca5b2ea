// One input of the reader fuzzing: a scene file with the templates it may place, read, expanded
// and checked as `townguard check` does, and the same bytes read as a scenario script. A fault
// (a crash, an escaped exception, a verdict that contradicts itself) aborts the process, which
// is how both libFuzzer and the corpus test notice it.
//
// Input: the scene's text, then any number of templates, each after a line "==== NAME":
//   {"objects": [{"template": "Guard"}]}
//   ==== Guard
//   {"name": "Guard", "children": [{"template": "Gun"}]}
//   ==== Gun
//   {"name": "Gun"}
#pragma once

#include <string_view>

namespace tg::fuzz {

// What one input came to, for tests that expect a file to be refused or to be sound.
struct Outcome {
    bool sceneRead = false;   // the scene's text is a JSON document
    bool sceneSound = false;  // ... and a scene that builds without a fault
    bool scriptRead = false;  // the whole input is an acceptable scenario script
};

// Registers the component types once; every call after that is cheap.
void prepare();
Outcome runInput(std::string_view input);

}  // namespace tg::fuzz
