// The libFuzzer entry point over the reader fuzzing's input (see SceneFuzz.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/SceneFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tg::fuzz::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tg::fuzz::runInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
