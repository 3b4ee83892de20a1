/*
 * Checks the in-place conversion of two big-endian HAct files, the csv tables and the tev
 * timeline, and then their loaders. The Prepare functions test the whole layout, swap the words
 * and make the stored offsets followable. For the csv, a separate resolve step then looks up names
 * in the scenario state and the motion property file and writes the numbers found into the
 * records. That step reads converted offsets, so it must run after preparation. The tests work at
 * byte positions taken from the layout the writers report.
 */
#include "src/file/file_hact.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/file/file_motion_set.h"
#include "src/motion/file_motion_property.h"
#include "src/mission/scenario_state.h"
#include "tests/src/file/converted_words.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/hact_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace hact_test {

using file_test::Follow;
using file_test::Native;
using file_test::Signed;
using file_test::TextAt;
using zelk_test::HactCsvLayout;
using zelk_test::HactCsvSpec;
using zelk_test::HactTevLayout;
using zelk_test::HactTevSpec;
using zelk_test::kTevMinusOne;
using zelk_test::kTevNone;


// Holds one case for each path of the resolve step: known, unknown and missing names, kinds that
// are looked up and kinds that are not. The second entry has no lists, which gives the conversion
// tests an empty list whose offset is 0.
HactCsvSpec CsvSpec() {
    HactCsvSpec s;
    zelk_test::HactEntrySpec a;
    a.name = "h_kick";
    a.conditions = {{14, "GROUP_A"}, {15, "NOBODY"}, {16, ""}, {50, "COUNTER_B"}, {51, ""}, {3, "GROUP_A"}};
    a.flags.resize(2);
    a.flags[0].names[0] = "GROUP_A";
    a.flags[0].names[2] = "NOBODY";
    a.flags[1].first = 1;
    a.flags[1].names[0] = "GROUP_A";
    a.actors.resize(1);
    // Kind 18 is the one looked up as a motion set. The same name under kind 17 shows that the
    // kind decides, and set_none is a name the property file lacks.
    a.actors[0].subs = {{18, "set_walk"}, {17, "set_walk"}, {18, "set_none"}};
    zelk_test::HactEntrySpec b;
    b.name = "h_throw";
    s.entries = {a, b};
    return s;
}

// Supplies the names the resolve step searches for: GROUP_A stands for group 7 bit 3, COUNTER_B is
// counter 4 and set_walk is motion 3.
class HactCsv : public ::testing::Test {
protected:
    void SetUp() override {
        // Both name tables are static members that outlive a test, so they are cleared here and
        // again in TearDown to keep names from leaking into other tests.
        std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
        std::memset(CScenarioState::s_counterNames, 0, sizeof CScenarioState::s_counterNames);
        std::strcpy(CScenarioState::s_groupNames[0].name, "GROUP_A");
        CScenarioState::s_groupNames[0].group = 7;
        CScenarioState::s_groupNames[0].bit = 3;
        std::strcpy(CScenarioState::s_counterNames[4], "COUNTER_B");
        // Motion 3 of the property file is named "set_walk".
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        for (const char* name : {"m0", "m1", "m2", "set_walk"}) props.motions.push_back(zelk_test::motion_playing(name, 0));
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(property.Parse(bytes.data(), bytes.size()));
        g_pFileMotionSetNames = &motionSet;
    }
    void TearDown() override {
        g_pFileMotionSetNames = nullptr;
        std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
        std::memset(CScenarioState::s_counterNames, 0, sizeof CScenarioState::s_counterNames);
    }
    // The property file must be declared before the motion set, which takes its address. Members
    // are destroyed in reverse order, so the pointer stays valid for the motion set's whole life.
    CFileMotionProperty property{"", 5u, kFileLoadAlloc};
    CFileMotionSetNames motionSet{"", 5u, kFileLoadAlloc, 0, &property};
};

TEST_F(HactCsv, ConvertsTheTablesAndKeepsZeroOffsets) {
    HactCsvLayout l;
    std::string b = zelk_test::write_hact_csv(CsvSpec(), &l);
    ASSERT_TRUE(HactCsvPrepare(b.data(), uint32_t(b.size())));
    EXPECT_EQ(Native(b, 0), 0x48414300u);  // the four leading words, swapped
    // Five pairs of table offset and count start at byte 16: table n has its offset at 16 + 8n and
    // its count at 20 + 8n. The area size at 56 and the names offset at 60 close the 64-byte
    // header.
    EXPECT_EQ(Follow(b, 16), l.tables[0]);
    EXPECT_EQ(Native(b, 20), 2u);
    EXPECT_EQ(Follow(b, 16 + 44), l.names);  // the further area
    EXPECT_EQ(Native(b, 16 + 40), l.area_bytes);
    // Entries take 96 bytes each. Offset 72 holds the start of an entry's condition list and 76
    // its count, here the six conditions of h_kick.
    const uint32_t a0 = l.tables[0], a1 = a0 + 96;
    EXPECT_EQ(TextAt(b, Follow(b, a0)), "h_kick");
    EXPECT_EQ(TextAt(b, Follow(b, a1)), "h_throw");
    EXPECT_EQ(Follow(b, a0 + 72), l.tables[2]);
    EXPECT_EQ(Native(b, a0 + 76), 6u);
    EXPECT_EQ(Follow(b, a1 + 72), -1);  // an empty list keeps its 0
    EXPECT_EQ(Native(b, l.tables[2] + 4), 14u);
    EXPECT_EQ(TextAt(b, Follow(b, l.tables[2] + 32)), "GROUP_A");
    EXPECT_EQ(Follow(b, l.tables[2] + 80 * 2 + 32), -1);  // an empty name has offset 0
    EXPECT_EQ(TextAt(b, Follow(b, l.tables[3] + 4)), "GROUP_A");
    EXPECT_EQ(Follow(b, l.tables[1] + 72), l.tables[4]);
    EXPECT_EQ(TextAt(b, Follow(b, l.tables[4] + 4)), "set_walk");
}

TEST_F(HactCsv, ResolvesFlagGroupsCountersAndMotionSets) {
    HactCsvLayout l;
    std::string b = zelk_test::write_hact_csv(CsvSpec(), &l);
    ASSERT_TRUE(HactCsvPrepare(b.data(), uint32_t(b.size())));
    HactCsvResolveNames(b.data(), uint32_t(b.size()));
    // Condition records take 80 bytes, with the kind at +4, the name offset at +32 and the two
    // results at +60 and +64. The writer fills result words with 0x5EED, so finding that value
    // means the resolve step did not write there.
    const uint32_t c = l.tables[2];
    struct Row {
        uint32_t record;
        int32_t at60;
        int32_t at64;
    };
    // Group kinds write both results, the group and the bit. Counter kinds write just the second
    // one, and write -1 even when the name is missing, whereas a group kind without a name writes
    // nothing. Record 5 carries a known name under a kind that is not looked up.
    const Row rows[] = {
        {0, 7, 3},            // kind 14, known group
        {1, -1, -1},          // kind 15, unknown group
        {2, 0x5EED, 0x5EED},  // kind 16 without a name: untouched
        {3, 0x5EED, 4},       // kind 50: the counter's index
        {4, 0x5EED, -1},      // kind 51 without a name: -1
        {5, 0x5EED, 0x5EED},  // another kind: untouched
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Signed(b, c + r.record * 80 + 60), r.at60) << r.record;
        EXPECT_EQ(Signed(b, c + r.record * 80 + 64), r.at64) << r.record;
    }
    // A flag record takes 64 bytes. Its three names are at +4, +8 and +12, their groups at +16,
    // +20 and +24 and their bits at +28, +32 and +36, so name 2 writes to 24 and 36.
    const uint32_t f = l.tables[3];
    EXPECT_EQ(Signed(b, f + 16), 7);
    EXPECT_EQ(Signed(b, f + 28), 3);
    EXPECT_EQ(Signed(b, f + 20), 0x5EED);  // no second name
    EXPECT_EQ(Signed(b, f + 24), -1);      // unknown third name
    EXPECT_EQ(Signed(b, f + 36), -1);
    EXPECT_EQ(Signed(b, f + 64 + 16), 0x5EED);  // first word not 0: not resolved
    // Sub-records take 48 bytes with the result at +16. An unknown motion set leaves 0, not the -1
    // used for unknown groups and counters.
    const uint32_t e = l.tables[4];
    EXPECT_EQ(Native(b, e + 16), 3u);
    EXPECT_EQ(Native(b, e + 48 + 16), 0u);      // kind 17: untouched (written as 0)
    EXPECT_EQ(Native(b, e + 96 + 16), 0u);      // unknown motion set
}

// One way to damage a freshly written file before it is prepared; what names the case in a failure
// message.
struct Breakage {
    const char* what;
    void (*apply)(std::string& b, const HactCsvLayout& l);
};
// The positions follow the header layout: 28 is the count of table 1, 32 the offset of table 2, 40
// the offset of table 3, 56 the area size and 60 the names offset. Cutting the file to 60 bytes
// leaves it 4 short of a full header.
const Breakage kCsvBreakages[] = {
    {"file shorter than the header", [](std::string& b, const HactCsvLayout&) { b.resize(60); }},
    {"word area past the end", [](std::string& b, const HactCsvLayout&) { zelk_test::hact_set_word(b, 56, 0x100000); }},
    {"word area over the header", [](std::string& b, const HactCsvLayout&) { zelk_test::hact_set_word(b, 16, 32); }},
    {"table count past the area", [](std::string& b, const HactCsvLayout&) { zelk_test::hact_set_word(b, 28, 0x01000000); }},
    {"tables overlapping", [](std::string& b, const HactCsvLayout& l) { zelk_test::hact_set_word(b, 32, l.tables[1]); }},
    {"table outside the area", [](std::string& b, const HactCsvLayout& l) { zelk_test::hact_set_word(b, 40, l.names); }},
    {"entry offset past the end", [](std::string& b, const HactCsvLayout& l) { zelk_test::hact_set_word(b, l.tables[2] + 32, 0xFFFF0000); }},
    {"header offset past the end", [](std::string& b, const HactCsvLayout&) { zelk_test::hact_set_word(b, 60, 0x7FFFFFFF); }},
};

TEST_F(HactCsv, RefusesBrokenFilesAndLeavesThemAsTheyWere) {
    for (const Breakage& c : kCsvBreakages) {
        HactCsvLayout l;
        std::string b = zelk_test::write_hact_csv(CsvSpec(), &l);
        c.apply(b, l);
        const std::string before = b;
        EXPECT_FALSE(HactCsvPrepare(b.data(), uint32_t(b.size()))) << c.what;
        // A refusal must leave no half-swapped buffer, so every check has to come before the first
        // write.
        EXPECT_EQ(b, before) << c.what;
    }
}

TEST_F(HactCsv, ResolvingSkipsListsAndNamesOutsideTheBuffer) {
    HactCsvLayout l;
    std::string b = zelk_test::write_hact_csv(CsvSpec(), &l);
    ASSERT_TRUE(HactCsvPrepare(b.data(), uint32_t(b.size())));
    // Counts and name offsets changed after preparation (as a caller holding a damaged table would have them).
    std::string big = b;
    // With 80-byte records this count needs 0x500000000 bytes, which wraps to 0 in 32 bits. A size
    // check on a 32-bit product would therefore accept the list.
    const uint32_t count = 0x10000000;
    std::memcpy(big.data() + l.tables[0] + 76, &count, 4);
    HactCsvResolveNames(big.data(), uint32_t(big.size()));
    EXPECT_EQ(Signed(big, l.tables[2] + 60), 0x5EED);  // the oversized list was skipped
    std::string far = b;
    const int32_t away = 0x40000000;
    // This is the name offset of condition 0, a group kind. Its result stays 0x5EED, just as for a
    // record that has no name.
    std::memcpy(far.data() + l.tables[2] + 32, &away, 4);
    HactCsvResolveNames(far.data(), uint32_t(far.size()));
    EXPECT_EQ(Signed(far, l.tables[2] + 60), 0x5EED);  // a name outside the buffer is no name
    std::string open = b;
    open.back() = 'x';  // the last name loses its terminator
    // The buffer now ends inside a string, so reading that name has to stop at the size passed in.
    // The test has no value to compare; it is enough that the call returns.
    HactCsvResolveNames(open.data(), uint32_t(open.size()));
}

HactTevSpec TevSpec() {
    HactTevSpec s;
    zelk_test::HactEventSpec text;
    text.kind = 6;
    text.text = "ABCDEFGH text of an event";
    // Each pair is a byte position in the event and an offset into the text area. kTevMinusOne
    // stores -1 and kTevNone leaves 0, two ways of saying there is no text.
    text.offsets = {{4, 3}, {8, kTevMinusOne}, {12, kTevNone}, {340, 5}, {372, kTevMinusOne}};
    text.word360 = 0x01020304;
    zelk_test::HactEventSpec plain;
    plain.kind = 2;
    plain.text = "ABCD";
    plain.offsets = {{16, 0}, {364, 9}};
    s.events = {text, plain};
    // Kind 1019 keeps its text in file order, while kind 5 has its text swapped like any other
    // words.
    s.seconds = {{1019, 7, "WXYZ words"}, {5, kTevMinusOne, "WXYZ"}};
    // Header positions count in words from byte 16: word 4 is at 16 + 16 and word 31 at 16 + 124,
    // the last word of the 128-byte header.
    s.header_offsets = {{4, 1}, {31, 2}};
    return s;
}

TEST(HactTev, ConvertsOffsetsAndKeepsTextsInTheFilesOrder) {
    HactTevLayout l;
    std::string b = zelk_test::write_hact_tev(TevSpec(), &l);
    ASSERT_TRUE(HactTevPrepare(b.data(), uint32_t(b.size())));
    EXPECT_EQ(Follow(b, 16), l.events);
    EXPECT_EQ(Follow(b, 24), l.seconds);
    EXPECT_EQ(Follow(b, 16 + 16), l.text + 1);
    EXPECT_EQ(Follow(b, 16 + 124), l.text + 2);
    EXPECT_EQ(Follow(b, 16 + 20), -1);  // a header offset of 0 stays 0
    // Events take 384 bytes each and second records 336.
    const uint32_t e0 = l.events, e1 = l.events + 384;
    EXPECT_EQ(Follow(b, e0 + 4), l.text + 3);
    EXPECT_EQ(Native(b, e0 + 8), 0u);   // -1 becomes 0
    EXPECT_EQ(Native(b, e0 + 12), 0u);  // 0 stays 0
    EXPECT_EQ(Follow(b, e0 + 340), l.text + 5);
    EXPECT_EQ(Native(b, e0 + 372), 0u);
    EXPECT_EQ(Native(b, e0 + 360), 0x01020304u);  // no offset: only swapped
    EXPECT_EQ(Native(b, e0 + 24), 6u);
    EXPECT_EQ(std::string(b.c_str() + e0 + 32), "ABCDEFGH text of an event");  // kind 6: as written
    EXPECT_EQ(b.substr(e1 + 32, 4), "DCBA");                                  // another kind: swapped
    // A text offset of 0 is a real reference to the start of the text area. It differs from a
    // stored 0, because the stored value includes where that area begins.
    EXPECT_EQ(Follow(b, e1 + 16), l.text + 0);
    EXPECT_EQ(Follow(b, e1 + 364), l.text + 9);
    const uint32_t s0 = l.seconds, s1 = l.seconds + 336;
    EXPECT_EQ(Follow(b, s0 + 4), l.text + 7);
    EXPECT_EQ(std::string(b.c_str() + s0 + 20), "WXYZ words");
    EXPECT_EQ(Native(b, s1 + 4), 0u);
    EXPECT_EQ(b.substr(s1 + 20, 4), "ZYXW");
}

TEST(HactTev, RefusesTablesOutsideTheWordArea) {
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
    } cases[] = {
        {"event count past the area", 20, 3},
        {"second table over the events", 24, 16 + 128},
        {"area size past the end", 16 + 44, 0x10000},
        {"entry offset past the end", 16 + 128 + 4, 0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        std::string b = zelk_test::write_hact_tev(TevSpec());
        zelk_test::hact_set_word(b, c.at, c.value);
        const std::string before = b;
        EXPECT_FALSE(HactTevPrepare(b.data(), uint32_t(b.size()))) << c.what;
        EXPECT_EQ(b, before) << c.what;
    }
}

class HactLoaders : public file_test::Loaders {};

TEST_F(HactLoaders, TheTimelineIsWaitedForAndTheTableResolvedAfterItsLoad) {
    const std::string tev = dir.write("hact/0001/hact_tev.bin", zelk_test::write_hact_tev(TevSpec()));
    CFileHActTev t(tev.c_str(), 12);
    // No Pump() is needed here, because WaitLoaded() itself sees the request through to its end.
    t.WaitLoaded();
    ASSERT_NE(t.data, nullptr);
    // The header pointer skips the four leading words, so header[1] is the event count at byte 20.
    EXPECT_EQ(t.header, reinterpret_cast<uint32_t*>(t.data + 16));
    EXPECT_EQ(t.header[1], 2u);
    EXPECT_EQ(t.heapCategory, 12u);

    const std::string csv = dir.write("hact/hact_csv.bin", zelk_test::write_hact_csv(CsvSpec()));
    CFileHActCsv c(csv.c_str(), 2);
    // The request has not been stepped yet, so there is no data and the call must do nothing. The
    // same holds below for a file that does not exist, whose pointers stay null after its load has
    // ended.
    c.ResolveNames();  // nothing before the load
    Pump();
    ASSERT_NE(c.data, nullptr);
    c.ResolveNames();
    CFileHActCsv missing(dir.file("hact/none.bin").c_str(), 2);
    Pump();
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.header, nullptr);
    missing.ResolveNames();
}

}  // namespace hact_test
}  // namespace
