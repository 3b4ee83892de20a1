/*
 * Feeds street name tables built in memory to the CFileStreetName parser and checks what can be
 * looked up afterwards. One test reads good tables by position and by id; the other hands over
 * malformed ones and expects no record to survive. Both parse several times into one object, so a
 * new parse must replace what the last one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/stage/stage_street_name.h"
#include "tests/support/street_name_writer.h"

namespace {
namespace stageact_street {

bool ParseBytes(CFileStreetName& t, const std::string& bytes) {
    return t.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace stageact_street
}  // namespace

using namespace stageact_street;

TEST(StreetNames, ReadsRecordsAndFindsNamesById) {
    CFileStreetName t(nullptr, 2, 0, 0);
    ASSERT_TRUE(ParseBytes(t, zelk_test::StreetNameFile({{3, "Central Avenue"}, {9, "Pink Street"}, {-1, ""}})));
    ASSERT_EQ(t.RecordCount(), 3u);
    EXPECT_STREQ(t.FindName(9), "Pink Street");
    EXPECT_STREQ(t.FindName(3), "Central Avenue");
    // The id -1 belongs to a real record with an empty name, so it gives an empty string, while an
    // id with no record gives null.
    EXPECT_STREQ(t.FindName(-1), "");
    EXPECT_EQ(t.FindName(4), nullptr);
    EXPECT_EQ(t.Record(3), nullptr);
    // The widest record: a 251-character name in 256 bytes.
    const std::string wide(251, 'w');
    ASSERT_TRUE(ParseBytes(t, zelk_test::StreetNameFile({{1, wide}}, 256)));
    EXPECT_EQ(t.Record(0)->name, wide);
    ASSERT_TRUE(ParseBytes(t, zelk_test::StreetNameFile({})));
    EXPECT_EQ(t.RecordCount(), 0u);
}

TEST(StreetNames, BadTablesAreRefusedWhole) {
    const std::string good = zelk_test::StreetNameFile({{1, "a"}, {2, "b"}});
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"short header", good.substr(0, 7)},
        {"record size 4", zelk_test::StreetNameFile({{1, "a"}}, 4)},
        {"record size 257", zelk_test::StreetNameFile({{1, "a"}}, 257)},
        {"count past the end", zelk_test::StreetNameFile({{1, "a"}, {2, "b"}}, 32, 3)},
        {"huge count", zelk_test::StreetNameFile({{1, "a"}}, 32, 0xFFFFFFFFll)},
        {"cut record", good.substr(0, good.size() - 1)},
        {"name without end", zelk_test::StreetNameFile({{1, "a"}, {2, "", true}})},
    };
    for (const Row& r : rows) {
        CFileStreetName t(nullptr, 2, 0, 0);
        // A good parse first leaves two records in place, so a count of 0 after the refusal shows
        // that they were dropped too.
        ASSERT_TRUE(ParseBytes(t, good));
        EXPECT_FALSE(ParseBytes(t, r.bytes)) << r.what;
        EXPECT_EQ(t.RecordCount(), 0u) << r.what;
    }
}
