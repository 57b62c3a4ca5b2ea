// The component registry and its field descriptions moved to the core, which owns them
// (engine/core/Schema.h); this header keeps them, and the JSON reader that came with them, in reach
// of code that includes it from here.
#pragma once

#include "engine/core/Schema.h"
#include "engine/data/Json.h"
