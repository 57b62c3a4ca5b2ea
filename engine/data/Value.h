// A parsed document and the JSON reader that makes one. The value tree itself moved to the core
// with the component registry that reads it (engine/core/Value.h); this header keeps both in reach
// of code that includes it from here.
#pragma once

#include "engine/core/Value.h"
#include "engine/data/Json.h"
