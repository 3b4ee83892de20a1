/*
 * Checks a helper that deletes an object and nulls the caller's pointer, and a path formatter
 * bounded to 260 bytes.
 */
#include "src/action/shared_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Counted {
    explicit Counted(int* d) : deaths(d) {}
    // Counts in an int that outlives the object, so it can be read after the delete.
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(DeleteAndClear, DestroysOnceAndClears) {
    int deaths = 0;
    Counted* p = nullptr;
    DeleteAndClear(&p);
    EXPECT_EQ(deaths, 0);
    p = new Counted(&deaths);
    DeleteAndClear(&p);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(p, nullptr);
    DeleteAndClear(&p);
    EXPECT_EQ(deaths, 1);
}

TEST(FormatPath260, CutsAtTwoHundredFiftyNineCharacters) {
    char buffer[300];
    // The fill makes a write past the terminator at index 259 visible.
    std::memset(buffer, 'x', sizeof buffer);
    const std::string long_text(300, 'a');
    EXPECT_EQ(FormatPath260(buffer, "%s", long_text.c_str()), 259);
    EXPECT_EQ(std::strlen(buffer), 259u);
    EXPECT_EQ(buffer[260], 'x');  // nothing past the 260-byte buffer
    EXPECT_EQ(FormatPath260(buffer, "data/%s/%02d.bin", "map", 7), 15);
    EXPECT_STREQ(buffer, "data/map/07.bin");
}

}  // namespace
