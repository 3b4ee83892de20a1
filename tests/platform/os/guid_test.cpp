#include "platform/os/guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace plat::os;

TEST(Guid, RandomVersionFourAndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        Guid g{};
        ASSERT_EQ(create_guid(&g), 0);
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] & 0xC0, 0x80);
        seen.insert(guid_to_string(g));
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(create_guid(nullptr), -1);
}

TEST(Guid, FormatsInBracesUpperCase) {
    Guid g{0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
    EXPECT_EQ(guid_to_string(g), "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}");
}
