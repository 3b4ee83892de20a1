#include "platform/help/help.h"

#include <gtest/gtest.h>

namespace ph = plat::help;

namespace {

TEST(Help, StartsAndStopsWithTheCookie) {
    ph::control().reset();
    uint32_t cookie = 0;
    EXPECT_EQ(ph::help_command(nullptr, nullptr, ph::kHelpInitialize, reinterpret_cast<uintptr_t>(&cookie)), nullptr);
    EXPECT_NE(cookie, 0u);
    EXPECT_TRUE(ph::control().running());
    ph::help_command(nullptr, nullptr, ph::kHelpUninitialize, cookie + 1);  // a wrong cookie stops nothing
    EXPECT_TRUE(ph::control().running());
    ph::help_command(nullptr, nullptr, ph::kHelpUninitialize, cookie);
    EXPECT_FALSE(ph::control().running());
    ph::help_command(nullptr, nullptr, ph::kHelpUninitialize, cookie);  // already stopped
    EXPECT_EQ(ph::control().starts(), 1u);
    EXPECT_EQ(ph::control().stops(), 1u);
}

TEST(Help, OtherCommandsAndARepeatedStartChangeNothing) {
    ph::control().reset();
    ph::help_command(nullptr, "x.chm", 0x0001, 0);
    EXPECT_FALSE(ph::control().running());
    ph::help_command(nullptr, nullptr, ph::kHelpInitialize, 0);  // no cookie slot: starts all the same
    ph::help_command(nullptr, nullptr, ph::kHelpInitialize, 0);
    EXPECT_TRUE(ph::control().running());
    EXPECT_EQ(ph::control().starts(), 1u);
    ph::control().reset();
}

}  // namespace
