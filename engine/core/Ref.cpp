// Messages for references that are used while empty.
#include "engine/core/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tg {

std::string describeRefType(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, so the pointer releases it with free. When
    // demangling fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string s = status == 0 && name ? name.get() : type.name();
    // "tg::GameObject" reads better as "GameObject".
    for (const char* prefix : {"tg::game::", "tg::"}) {
        // The longer prefix has to go first: removing "tg::" from "tg::game::Door" would leave
        // "game::Door", which the other prefix no longer matches.
        std::string p(prefix);
        std::size_t at;
        while ((at = s.find(p)) != std::string::npos) s.erase(at, p.size());
    }
    return s;
}

void throwMissingReference(const std::type_info& type) {
    throw MissingReference("missing reference: a Ref<" + describeRefType(type) +
                           "> was used, but it is unset or its target was destroyed");
}

}  // namespace tg
