// The townguard program: the game and its command line.
#include "engine/core/Log.h"

int main() {
    tg::Log::info("townguard: nothing to run yet");
    return 0;
}
