/*
 * Checks that a log record prints frame, level, then message.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, RecordLineCarriesFrameLevelAndMessage) {
    tg::LogRecord r{241, tg::LogLevel::Info, "Enemy :3"};
    EXPECT_EQ(r.line(), "F241 info Enemy :3");
}
