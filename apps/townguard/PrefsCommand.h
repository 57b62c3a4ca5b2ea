// `townguard prefs [--prefs FILE] list | get KEY | set int|float|string KEY VALUE | reset`
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tg {

// `args` is everything after the word `prefs`. Returns the exit status: 0 done; 1 `get` of a key
// never written, or the store could not be opened (in use by another running game, unreadable
// folder) or written; 2 a usage fault, with a message naming it on `err`.
int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tg
