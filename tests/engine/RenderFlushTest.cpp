// How often the world's drawing is handed to Mesa's software renderer: as it goes for a few pixel
// threads, whole for many; its LP_NUM_THREADS setting, when it is a number, decides over the cores.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"

using namespace tg;

TEST(RenderFlushTest, AFewPixelThreadsGetTheFrameAsItGoesAndManyGetItWhole) {
    struct Case {
        const char* setting;
        unsigned cores;
        bool flushes;
    };
    const Case cases[] = {
        {nullptr, 2, true},   // a small machine, a thread a core
        {nullptr, 4, true},
        {nullptr, 15, false},
        {nullptr, 0, false},  // cores unknown: taken as none to wait for
        {"2", 15, true},      // the setting over the cores
        {"16", 2, false},
        {"0", 15, false},     // no pixel threads: this thread fills the pixels itself
        {"", 2, true},        // empty, a word or a negative number: Mesa's default, a thread a core
        {"two", 15, false},
        {"-3", 2, true},
        {"3x", 15, false},
    };
    for (const Case& c : cases) {
        const int every = Renderer::flushInterval(c.setting, c.cores);
        EXPECT_EQ(every > 0, c.flushes) << (c.setting ? c.setting : "(unset)") << " on " << c.cores << " cores";
        EXPECT_GE(every, 0);
    }
}
