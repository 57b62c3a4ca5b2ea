// Reading JSON text into a Value, refusing documents nested deeper than MaxJsonDepth.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace tg {

// Arrays and objects nested deeper than this are refused: no scene needs it, and each level costs
// stack wherever a document is walked.
constexpr int MaxJsonDepth = 256;

struct ParseResult {
    std::optional<Value> value;
    std::string error;  // "line 3, column 7: ..." when value is empty
};

ParseResult parseJson(const std::string& text);
ParseResult readJsonFile(const std::string& path);

}  // namespace tg
