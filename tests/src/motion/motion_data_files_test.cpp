// The motion property file, the action-set file and motion effect files: parsing in both byte orders, the
// queries other motion code relies on, and refusal of files whose counts and offsets do not fit.
#include <gtest/gtest.h>

#include "engine/base/heap_category.h"

#include <algorithm>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/motion/file_mep.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/wanderer/random15.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/graphics_fixture.h"
#include "src/file/file_archive.h"
#include "tests/support/par_writer.h"

namespace {

using zelk_test::motion_list_entry;
using zelk_test::motion_playing;
using zelk_test::motion_property_spec;

// Overwrites four bytes in place at offset at, most significant byte first when big is set:
// 0x01020304 goes in as 01 02 03 04, and as 04 03 02 01 otherwise. The cast to char keeps the low
// eight bits of each shifted value. The index is not checked, so at + 3 must lie inside the
// string.
void PutU32(std::string& bytes, uint32_t at, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) bytes[at + uint32_t(i)] = char(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// Fourteen motions: id 1 "Walk" (index 1, mirrored second alternative, a transition, an event list with a
// kind-5 payload), id 2 "NoData" (0xFFFF), id 3 "Unused" (first entry unused), id 12 the fallback.
motion_property_spec SampleSpec() {
    motion_property_spec spec;
    // An alternative's value is an index into these names, so value 1 plays "Walk" and value 3
    // plays "Idle". Four names make 4 the first index without one.
    spec.data_names = {"d_zero", "Walk", "d_two", "Idle"};
    spec.third_count = 2;
    // Each motion starts out playing data 0. A motion that is not changed below therefore answers
    // value 0, which the check on motion 9 relies on.
    for (int i = 0; i < 14; ++i) spec.motions.push_back(motion_playing("m" + std::to_string(i), 0));
    // This reference points into the vector's storage, so no motion may be added to spec.motions
    // while it is in use: growth could move the elements.
    auto& walk = spec.motions[1];
    walk.name = "Walk";
    walk.alternatives[0].value = 1;
    motion_list_entry mirrored;
    mirrored.value = 2;
    mirrored.flags = 0x10A;
    walk.alternatives.push_back(mirrored);
    motion_list_entry transition;
    transition.kind = 1;
    transition.value = 4;
    transition.end = 6;
    // A kind-1 entry points at five words. Five different values let a reader that stops short or
    // mixes up the words be noticed; the parse test looks at the fifth, 55.
    transition.payload = {11, 22, 33, 44, 55};
    walk.alternatives.push_back(transition);
    walk.effect = 4;
    walk.attributes[0] = 0x20;
    walk.attributes[4] = 1;
    walk.attribute_word = 0x1234;
    motion_list_entry window;
    window.start = 10;
    window.end = 12;
    window.value = 3;
    window.kind = 29;
    window.flags = 0x77;
    // Kind 29 has no payload, so the entry's last word is read as a plain signed number. A
    // negative value shows that the sign survives in both byte orders.
    window.last = -5;
    walk.events.push_back(window);
    motion_list_entry five;
    five.start = 4;
    five.end = 4;
    five.kind = 5;
    // The second part of a kind-5 payload is 16 bits wide, so its value has to fit there. 0xBEEF
    // has its top bit set and must come back as 0xBEEF, without sign extension.
    five.payload = {0xCAFEBABE, 0xBEEF};
    walk.events.push_back(five);
    spec.motions[2].name = "NoData";
    spec.motions[2].alternatives[0].value = 0xFFFF;
    spec.motions[3].name = "Unused";
    // A start of 0xFFFF marks the entry as unused. The kind is still set to one that carries a
    // payload, so a reader that looked at the kind before the mark would follow the wild offset.
    spec.motions[3].alternatives[0].start = 0xFFFF;
    spec.motions[3].alternatives[0].kind = 1;
    spec.motions[3].alternatives[0].last = 0x7FFFFFF0;  // a payload offset far outside: never followed
    spec.motions[5].no_record = true;
    spec.motions[12].name = "Fallback";
    // Motion 12 plays data 3, "Idle", while its own name matches no data name. That separates a
    // lookup by the value a motion plays from a lookup by its name.
    spec.motions[12].alternatives[0].value = 3;
    return spec;
}

// Hands the bytes straight to Parse, with no load to wait for, and turns a refusal into a null
// pointer. Callers pass temporaries that are gone before they query the result, so the parsed
// object must not point into the bytes it was given.
std::unique_ptr<CFileMotionProperty> ParseProperty(const std::string& bytes) {
    auto p = std::make_unique<CFileMotionProperty>("", 5u, kFileLoadAlloc);
    if (!p->Parse(bytes.data(), bytes.size())) return nullptr;
    return p;
}

// The parameter is the byte order the writer uses, true for big-endian. Expected values are
// written once and hold for both orders, except where a test looks at bytes as stored.
class PropertyFile : public ::testing::TestWithParam<bool> {};

TEST_P(PropertyFile, ParsesRecordsListsPayloadsAndNames) {
    auto p = ParseProperty(zelk_test::write_motion_property(SampleSpec(), GetParam()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetMotionCount(), 14);
    EXPECT_EQ(p->GetDataCount(), 4);
    const Motion::MotionRecord* walk = p->GetEntry(1);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->alternatives.count, 3u);
    EXPECT_EQ(walk->alternatives.entries[1].flags, 0x10Au);
    EXPECT_EQ(walk->alternatives.entries[2].kind, 1);
    ASSERT_TRUE(walk->alternatives.entries[2].has_payload);
    EXPECT_EQ(walk->alternatives.entries[2].payload[4], 55u);
    EXPECT_EQ(walk->effect_reference, 4);
    EXPECT_EQ(walk->attributes[0], 0x20);
    EXPECT_EQ(walk->attributes[4], 1);
    EXPECT_EQ(walk->attribute_word, 0x1234);
    ASSERT_EQ(walk->events.count, 2u);
    EXPECT_EQ(walk->events.entries[0].start, 10);
    EXPECT_EQ(walk->events.entries[0].end, 12);
    EXPECT_EQ(walk->events.entries[0].kind, 29);
    EXPECT_EQ(walk->events.entries[0].plain, -5);
    EXPECT_EQ(walk->events.entries[1].payload[0], 0xCAFEBABEu);
    EXPECT_EQ(walk->events.entries[1].payload[1], 0xBEEFu);
    EXPECT_STREQ(p->GetMotionName(1), "Walk");
    EXPECT_STREQ(p->GetDataName(3), "Idle");
    // The file has motions 0 to 13. Numbers 14 to 21 are free slots that the object adds itself,
    // so they have an entry but no name.
    EXPECT_EQ(p->GetMotionName(14), nullptr) << "the free slots have no name in the file";
    EXPECT_EQ(p->GetDataName(4), nullptr);
    // A motion without a record plays nothing.
    ASSERT_NE(p->GetEntry(5), nullptr);
    EXPECT_EQ(p->GetEntry(5)->alternatives.count, 0u);
}

// A record offset of 0 or 0xFFFFFFFF means the motion has no record: the file is taken, and the motion plays
// nothing.
TEST_P(PropertyFile, EitherNoTargetValueForARecordMeansNoRecord) {
    zelk_test::motion_property_layout layout;
    std::string bytes = zelk_test::write_motion_property(SampleSpec(), GetParam(), &layout);
    // The table header is 28 bytes and is followed by one four-byte name offset for each of the 14
    // motions, so the record offsets begin 28 + 56 = 84 bytes after its start. Motion 8's is 32
    // bytes further on, at 116. The sum has to follow the writer's layout.
    const uint32_t records = layout.table_header + 28 + 4 * 14;
    PutU32(bytes, records + 4 * 8, 0xFFFFFFFFu, GetParam());
    auto p = ParseProperty(bytes);
    ASSERT_NE(p, nullptr);
    // Motion 5 was written without a record and motion 8 had its offset overwritten with
    // 0xFFFFFFFF. Both must give an entry with no alternatives, not a null pointer.
    for (int32_t id : {5, 8}) {
        ASSERT_NE(p->GetEntry(id), nullptr) << id;
        EXPECT_EQ(p->GetEntry(id)->alternatives.count, 0u) << id;
        EXPECT_EQ(p->GetValue(id), uint32_t(Motion::kNoData)) << id;
    }
    EXPECT_EQ(p->GetValue(9), 0u) << "the records after it are read";
}

// The moving speed is read at offset 16 of an attribute block long enough to hold it; in a plain ten-byte
// block those bytes are the next list's, so it has none.
TEST_P(PropertyFile, ALongAttributeBlockCarriesItsMovingSpeed) {
    motion_property_spec spec = SampleSpec();
    spec.motions[4].speed = 1500;
    // A value above 0x7FFF shows that the speed is read as an unsigned 16-bit number: a signed
    // read would give a negative one.
    spec.motions[13].speed = 0xF00D;
    auto p = ParseProperty(zelk_test::write_motion_property(spec, GetParam()));
    ASSERT_NE(p, nullptr);
    struct Case {
        int32_t id;
        uint16_t speed;
    };
    // Motions 1 and 6 were given no speed. Motion 1 matters most, since it has an event list whose
    // bytes could be mistaken for a speed.
    for (const Case& c : {Case{4, 1500}, Case{13, 0xF00D}, Case{1, 0}, Case{6, 0}}) {
        ASSERT_NE(p->GetEntry(c.id), nullptr) << c.id;
        EXPECT_EQ(p->GetEntry(c.id)->speed_property, c.speed) << c.id;
    }
}

TEST_P(PropertyFile, ValuesOfIdsAndFreeSlots) {
    auto p = ParseProperty(zelk_test::write_motion_property(SampleSpec(), GetParam()));
    ASSERT_NE(p, nullptr);
    struct Case {
        int32_t id;
        uint32_t want;
    };
    // Two answers mean that nothing plays. 0xffff is for an id that cannot name a motion: 0, a
    // negative one, or 22 and above, as 14 file motions and 8 free slots end at 21. 0x7fffffff is
    // for a valid id without data, such as motion 2 with value 0xFFFF, motion 3 with an unused
    // entry, or an unset free slot.
    const Case cases[] = {
        {0, 0xffff}, {-1, 0xffff}, {1, 1}, {2, 0x7fffffff}, {3, 0x7fffffff}, {12, 3},
        {14, 0x7fffffff},  // a fresh free slot plays nothing
        {21, 0x7fffffff}, {22, 0xffff}, {1000, 0xffff},
    };
    for (const Case& c : cases) EXPECT_EQ(p->GetValue(c.id), c.want) << c.id;
    EXPECT_EQ(p->GetEntry(22), nullptr);
    // The value 7344 is far beyond the four data names and is still taken: a free slot's value is
    // not checked against the file's data count.
    ASSERT_TRUE(p->SetFreeMotion(17, 7344, true, false));
    EXPECT_EQ(p->GetValue(17), 7344u);
    EXPECT_EQ(p->GetEntry(17)->attributes[0], 0x26);
    // The two flags lead to different attribute bytes. The call above gives 0x26 in byte 0; this
    // one gives 0x08 there and 1 in bytes 4 and 5.
    ASSERT_TRUE(p->SetFreeMotion(18, 2, false, true));
    EXPECT_EQ(p->GetEntry(18)->attributes[0], 0x08);
    EXPECT_EQ(p->GetEntry(18)->attributes[4], 1);
    EXPECT_EQ(p->GetEntry(18)->attributes[5], 1);
    EXPECT_EQ(p->GetEntry(18)->alternatives.entries[0].end, 100);
    // The ids next to the free range on either side are refused: 13 is the file's last motion and
    // 22 is one past the last free slot.
    EXPECT_FALSE(p->SetFreeMotion(13, 1, false, false));
    EXPECT_FALSE(p->SetFreeMotion(22, 1, false, false));
}

TEST_P(PropertyFile, UnusedEntryKeepsItsBytesAndItsOffsetIsNotFollowed) {
    auto p = ParseProperty(zelk_test::write_motion_property(SampleSpec(), GetParam()));
    ASSERT_NE(p, nullptr);
    const Motion::ListEntry& e = p->GetEntry(3)->alternatives.entries[0];
    EXPECT_TRUE(e.Unused());
    EXPECT_FALSE(e.has_payload);
    int32_t stored = 0x7FFFFFF0;
    // An unused entry's last word keeps its file bytes. A big-endian file stores 7F FF FF F0,
    // which a little-endian host reads as 0xF0FFFF7F, so the expected value is swapped for that
    // order.
    if (GetParam()) stored = int32_t(__builtin_bswap32(uint32_t(stored)));
    EXPECT_EQ(e.plain, stored);  // as stored, not swapped
}

TEST_P(PropertyFile, NameMaps) {
    auto p = ParseProperty(zelk_test::write_motion_property(SampleSpec(), GetParam()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FindByName("Walk"), 1);
    // The two motion lookups report a miss differently: the case-sensitive one answers 0, the id
    // of no motion, and the lower-case one answers kNoData. A caller has to test for the value
    // that belongs to the lookup it used.
    EXPECT_EQ(p->FindByName("walk"), 0);
    EXPECT_EQ(p->FindByName("nothing"), 0);
    EXPECT_EQ(p->FindByLowerName("walk"), 1);
    EXPECT_EQ(p->FindByLowerName("Walk"), Motion::kNoData);
    EXPECT_EQ(p->FindGmtByName("Idle"), 3);
    EXPECT_EQ(p->FindGmtByName("idle"), Motion::kNoData);
    // This lookup goes by names from end to end: "walk" finds motion 1, whose stored name "Walk"
    // is then looked up among the data names. The value the motion plays has no part in it, so
    // motion 12 finds nothing below although it plays data 3.
    EXPECT_EQ(p->FindGmtByMotionName("walk"), 1);
    EXPECT_EQ(p->FindGmtByMotionName("fallback"), Motion::kNoData);  // no data named "Fallback"
}

// Pack members are named in lower case: every capital of a motion name, 'A' and 'Z' too, is lowered in the
// map that finds them.
TEST_P(PropertyFile, TheLowerCasedMapLowersEveryCapital) {
    motion_property_spec spec = SampleSpec();
    // The underscore must pass through unchanged as well. It lies between 'Z' and 'a' in ASCII, so
    // a range drawn too wide would alter it.
    spec.motions[6].name = "Attack_AZ";
    spec.motions[7].name = "Zone_Az";
    auto p = ParseProperty(zelk_test::write_motion_property(spec, GetParam()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FindByLowerName("attack_az"), 6);
    EXPECT_EQ(p->FindByLowerName("zone_az"), 7);
    // Lowering applies to the second map alone; the name as written still finds the motion here.
    EXPECT_EQ(p->FindByName("Attack_AZ"), 6);
}

// Entries of kinds 1, 2 and 5 point at payloads (five words; a word and a 16-bit value) that their readers
// take, in either list; the last word of any other kind is a plain value.
TEST_P(PropertyFile, PayloadKindsCarryTheirPayloadsInEitherList) {
    motion_property_spec spec = SampleSpec();
    struct Case {
        uint16_t kind;
        std::vector<uint32_t> payload;
        int32_t last;
    };
    // One entry for each payload kind and one plain kind as a contrast. The kind-3 entry has no
    // payload, and its last word, -77, has to come back as the plain value.
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5}, 0}, {2, {0x11, 0x22, 0x33, 0x44, 0x55}, 0}, {5, {0xA1B2C3D4, 0x7788}, 0}, {3, {}, -77}};
    auto& m = spec.motions[7];
    // The alternative that motion_playing puts in is dropped, so that position i in either list is
    // case i. The events list is empty from the start.
    m.alternatives.clear();
    for (const Case& c : cases) {
        motion_list_entry e;
        e.end = 30;
        e.kind = c.kind;
        e.payload = c.payload;
        e.last = c.last;
        m.alternatives.push_back(e);
        m.events.push_back(e);
    }
    auto p = ParseProperty(zelk_test::write_motion_property(spec, GetParam()));
    ASSERT_NE(p, nullptr);
    const Motion::MotionRecord* r = p->GetEntry(7);
    ASSERT_NE(r, nullptr);
    for (const Motion::EntryList& list : {r->alternatives, r->events}) {
        ASSERT_EQ(list.count, 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            const Case& c = cases[i];
            const Motion::ListEntry& e = list.entries[i];
            SCOPED_TRACE(c.kind);
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.has_payload, !c.payload.empty());
            for (size_t w = 0; w < c.payload.size(); ++w) EXPECT_EQ(e.payload[w], c.payload[w]) << w;
            if (c.payload.empty()) {
                EXPECT_EQ(e.plain, c.last);
            }
        }
    }
}

// Any non-zero byte-order flag means a big-endian file.
TEST(PropertyFileByteOrder, AnyNonZeroFlagMeansBigEndian) {
    // The values 2, 0x80 and 0xFF catch a reader that compares the flag with 1, tests a single
    // bit, or takes a signed byte above zero as the sign.
    for (uint8_t flag : {uint8_t(1), uint8_t(2), uint8_t(0x80), uint8_t(0xFF)}) {
        std::string bytes = zelk_test::write_motion_property(SampleSpec(), true);
        // The sixth byte of the file is the byte-order flag. The rest stays big-endian, so a wrong
        // guess would read the count 14 as 0x0E000000 and the parse would not give the values
        // below.
        bytes[5] = char(flag);
        auto p = ParseProperty(bytes);
        ASSERT_NE(p, nullptr) << int(flag);
        EXPECT_EQ(p->GetMotionCount(), 14) << int(flag);
        EXPECT_EQ(p->GetValue(12), 3u) << int(flag);
    }
}

// Bool() yields false and then true, so each PropertyFile test runs on a little-endian and on a
// big-endian file.
INSTANTIATE_TEST_SUITE_P(ByteOrders, PropertyFile, ::testing::Bool());

TEST(PropertyFileDamage, EveryTruncationIsRefusedOrParsedWithoutReadingPastTheEnd) {
    for (bool big : {false, true}) {
        const std::string full = zelk_test::write_motion_property(SampleSpec(), big);
        for (size_t n = 0; n < full.size(); ++n) {
            // The shortened file gets an allocation of exactly n bytes, so a read past its end
            // leaves the allocation and AddressSanitizer reports it. Passing the full string with
            // a smaller size would hide such a read. For n = 0 the pointer may be null, which
            // Parse has to bear when the size is 0.
            const std::vector<char> copy(full.begin(), full.begin() + std::ptrdiff_t(n));
            CFileMotionProperty p("", 5u, kFileLoadAlloc);
            p.Parse(copy.data(), copy.size());  // must not read outside; ASan checks
            // A file that lacks only its last one or two bytes may be taken or refused; for those
            // lengths the test asks only that nothing outside is read. Anything shorter has to be
            // refused.
            if (n < full.size() - 2) {
                EXPECT_FALSE(p.IsReady()) << n;
            }
        }
    }
}

TEST(PropertyFileDamage, OffsetsAndCountsOutsideTheFileAreRefused) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        zelk_test::motion_property_layout layout;
        const std::string good = zelk_test::write_motion_property(SampleSpec(), big, &layout);
        // The undamaged file has to parse, or the refusals below would prove nothing.
        ASSERT_NE(ParseProperty(good), nullptr);
        const uint32_t h = layout.table_header;
        struct Patch {
            const char* what;
            uint32_t at;
            uint32_t value;
        };
        // Each row overwrites one word. Lists start with a count word and their entries are 16
        // bytes with the payload offset at +12, so 4 + 2 * 16 + 12 is the offset of motion 1's
        // third alternative. The cut attribute block is placed relative to its record, 8 bytes
        // before the end of the file, where its ten bytes do not fit. The count 0x40000000 times
        // four bytes is 2^32, which becomes 0 in 32-bit arithmetic, so the bounds check must not
        // multiply in that width.
        const Patch patches[] = {
            {"table header past the end", 12, uint32_t(good.size() + 4)},
            {"table header before its size", 12, 20},
            {"motion count beyond the arrays", h, 0x40000000},
            {"data-name count beyond the file", h + 12, 0x10000000},
            {"third table beyond the file", h + 20, 0x10000000},
            {"records array outside", h + 8, uint32_t(good.size() - 8)},
            {"name outside", h + 28, uint32_t(good.size() + 100)},
            {"motion names array missing", h + 4, 0},
            {"data names array missing", h + 16, 0},
            {"record outside", layout.table_header + 28 + 4 * 14 + 4, uint32_t(good.size() - 4)},
            {"alternatives list outside", layout.record_offsets[1], 0x00100000},
            {"alternatives list before the file", layout.record_offsets[1], 0x80000000},
            {"attribute block outside", layout.record_offsets[1] + 8, uint32_t(good.size())},
            {"attribute block cut by the end", layout.record_offsets[1] + 8, uint32_t(good.size() - 8 - layout.record_offsets[1])},
            {"event count too large", layout.event_lists[1], 0x01000000},
            {"alternative count too large", layout.alternative_lists[1], 0x10000},
            {"payload outside", layout.alternative_lists[1] + 4 + 2 * 16 + 12, 0x00FFFF00},
            {"event payload outside", layout.event_lists[1] + 4 + 16 + 12, uint32_t(good.size())},
        };
        for (const Patch& patch : patches) {
            // Each damage goes into a fresh copy, so a refusal is owed to that one word.
            std::string bad = good;
            PutU32(bad, patch.at, patch.value, big);
            EXPECT_EQ(ParseProperty(bad), nullptr) << patch.what;
        }
        // A name without its terminator at the end of the file.
        std::string unterminated = good + "tail";
        // Motion 0's name now starts at "tail", which runs to the last byte of the file. The
        // string object keeps a zero just after its contents, outside the size passed to Parse, so
        // the name looks terminated only to a reader that steps past the end.
        PutU32(unterminated, h + 28, uint32_t(good.size()), big);
        EXPECT_EQ(ParseProperty(unterminated), nullptr);
    }
}

// ---- the action-set file

class ActionSetFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        motion_property_spec spec;
        // The position in this list is the motion id the tests expect: IdleA to IdleC are 1 to 3,
        // WalkA is 4 and Talk1 is 5. Id 0 is taken by "none" because the action set's lookups
        // answer 0 when they find nothing.
        for (const char* name : {"none", "IdleA", "IdleB", "IdleC", "WalkA", "Talk1"})
            spec.motions.push_back(motion_playing(name, 0));
        // Many0 to Many19 get the ids 6 to 25.
        for (int i = 0; i < 20; ++i) spec.motions.push_back(motion_playing("Many" + std::to_string(i), 0));
        property = ParseProperty(zelk_test::write_motion_property(spec, GetParam()));
        ASSERT_NE(property, nullptr);
    }
    // Parses a written action set against the fixture's property table and returns null on
    // refusal. The set is given a plain pointer to that table, so it must not outlive the fixture.
    // The bytes are local to this function, so the key and set names read later must be the set's
    // own copies.
    std::unique_ptr<CFileMotionSet> Load(const zelk_test::action_set_spec& spec) {
        auto set = std::make_unique<CFileMotionSet>("", 5u, kFileLoadAlloc, 0, property.get());
        const std::string bytes = zelk_test::write_action_set(spec, GetParam());
        if (!set->Parse(bytes.data(), bytes.size())) return nullptr;
        return set;
    }
    // Set 0 "ADV/a": Idle x3, Walk, then Idle again (a second run). Set 1 "BTL/b": 20 Idle. Set 2 empty.
    zelk_test::action_set_spec Spec(const std::string& firstSet = "ADV/a") {
        zelk_test::action_set_spec s;
        s.sets = {firstSet, "BTL/b", "BTL/empty"};
        s.keys = {"Idle", "Walk", "Talk_No"};
        // Each entry is a motion name and the index of its key. "Talk1" has key 0 again after
        // "WalkA" broke the row, which makes it a second Idle run. "Missing" names no motion in
        // the property table. No entry uses key 2.
        s.entries = {{"IdleA", 0}, {"IdleB", 0}, {"IdleC", 0}, {"WalkA", 1}, {"Talk1", 0}, {"Missing", 1}};
        for (int i = 0; i < 20; ++i) s.entries.push_back({"Many" + std::to_string(i), 0});
        // Each number is the end of a set's entries, not included, and the next set starts there:
        // set 0 has entries 0 to 5, set 1 has 6 to 25, and set 2 starts and ends at 26, so it is
        // empty.
        s.ends = {6, 26, 26};
        return s;
    }
    std::unique_ptr<CFileMotionProperty> property;
};

TEST_P(ActionSetFile, ChoosesAmongTheFirstRunWithTheSharedGenerator) {
    auto set = Load(Spec());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSetCount(), 3);
    EXPECT_EQ(set->GetKeyCount(), 3);
    EXPECT_EQ(set->FindSet("BTL/b"), 1);
    EXPECT_EQ(set->FindKey("Walk"), 1);
    EXPECT_STREQ(set->GetKeyName(2), "Talk_No");
    EXPECT_EQ(set->GetKeyName(3), nullptr) << "past the keys";
    EXPECT_STREQ(set->GetSetName(2), "BTL/empty");
    EXPECT_EQ(set->GetSetName(3), nullptr);
    const int32_t idles[] = {1, 2, 3};  // ids of IdleA..IdleC; the later "Talk1" run is never used
    for (uint32_t state = 0; state < 40; ++state) {
        // The generator's state is a global shared by the whole program, so it is set before each
        // call to make the choice predictable.
        g_Random15State = state;
        // The same step the generator takes. From state 0 it gives 127, and 127 % 3 = 1 picks the
        // second id, 2; from state 1 it gives 212, and 212 % 3 = 2 picks the third, 3.
        const uint32_t next = (state * 85 + 127) & 0x7fff;
        EXPECT_EQ(set->CollectIds(0, 0), idles[next % 3]) << state;
        EXPECT_EQ(g_Random15State, next);  // one draw per call that finds the key
    }
    g_Random15State = 5;
    EXPECT_EQ(set->CollectIds(0, 1), 4);  // one candidate still draws
    EXPECT_NE(g_Random15State, 5u);
    g_Random15State = 5;
    // Three ways to have no candidates: an empty set, a key that no entry of the set uses, and a
    // set number past the last. Each answers 0 and leaves the generator alone, so that a failed
    // lookup does not shift later random choices.
    EXPECT_EQ(set->CollectIds(2, 0), 0);
    EXPECT_EQ(set->CollectIds(0, 2), 0);
    EXPECT_EQ(set->CollectIds(3, 0), 0);
    EXPECT_EQ(g_Random15State, 5u);  // no draw without a match
    EXPECT_EQ(set->FindIdByNames("ADV/a", "Walk"), 4);
    EXPECT_EQ(set->FindIdByNames("ADV/x", "Walk"), 0);
    EXPECT_EQ(set->FindIdByNames("ADV/a", "Run"), 0);
    EXPECT_EQ(set->FindByName("WalkA"), 4);
    // The action set lists "Missing", but the property table has no motion of that name, so the
    // answer is 0, as for an unknown name.
    EXPECT_EQ(set->FindByName("Missing"), 0);
}

TEST_P(ActionSetFile, AtMostSixteenAlternativesAndMissingNamesPlayNothing) {
    auto set = Load(Spec());
    ASSERT_NE(set, nullptr);
    int32_t run[32];
    // CollectRun itself is bounded only by the capacity passed in: it returns all twenty here and
    // three with a capacity of 3. The limit of sixteen belongs to the random choice.
    ASSERT_EQ(set->CollectRun(run, 32, 1, 0), 20u);
    EXPECT_EQ(set->CollectRun(run, 3, 1, 0), 3u);
    // The range of states is wide enough to show the limit. With all twenty candidates in play,
    // state 2 would give 297 % 20 = 17 and so id 23; with sixteen it gives 297 % 16 = 9 and id 15.
    for (uint32_t state = 0; state < 300; ++state) {
        g_Random15State = state;
        const int32_t id = set->CollectIds(1, 0);
        EXPECT_GE(id, 6);
        EXPECT_LE(id, 6 + 15) << "only the first sixteen can be chosen";
    }
    // Set 0's first Walk run is "WalkA" alone. "Missing" has the same key but comes after "Talk1",
    // so it is not part of that run.
    EXPECT_EQ(set->CollectRun(run, 32, 0, 1), 1u);
    EXPECT_EQ(run[0], 4);
}

TEST_P(ActionSetFile, PaddingFollowsTheParityOfThePositionAfterTheKeyNames) {
    // Set names of one and two bytes shift the key names' end between odd and even positions.
    for (const char* first : {"A", "AB"}) {
        auto set = Load(Spec(first));
        ASSERT_NE(set, nullptr) << first;
        // The entries and set ends come after the key names, so a padding byte too many or too few
        // would shift each of them. The count 6 + 20 = 26 and the lookups below hold only if they
        // are read from the right place.
        EXPECT_EQ(set->GetEntryCount(), 26) << first;
        EXPECT_GE(set->FindIdByNames("BTL/b", "Idle"), 6) << first;
        int32_t run[4];
        // Set 0 is asked for by number here because its name differs between the two passes.
        ASSERT_EQ(set->CollectRun(run, 4, 0, 1), 1u) << first;
        EXPECT_EQ(run[0], 4) << first;
    }
}

TEST_P(ActionSetFile, DamagedFilesAreRefused) {
    const std::string good = zelk_test::write_action_set(Spec(), GetParam());
    // Each strict prefix is refused, from no bytes at all to one byte short. The property file's
    // leniency about its last two bytes does not apply here.
    for (size_t n = 0; n < good.size(); ++n) {
        CFileMotionSet set("", 5u, kFileLoadAlloc, 0, property.get());
        EXPECT_FALSE(set.Parse(good.data(), n)) << n;
    }
    auto ends = Spec();
    ends.ends = {6, 27, 27};  // past the entries
    EXPECT_EQ(Load(ends), nullptr);
    // Set 1 would start at entry 6 and end at 5. The last end is still 26, the right total, so a
    // check of the last value alone would miss it.
    ends.ends = {6, 5, 26};  // running backwards
    EXPECT_EQ(Load(ends), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ActionSetFile, ::testing::Bool());

// ---- effect files

TEST(MotionEffectFile, SwapsWholeWordsAndWalksCheckedElements) {
    zelk_test::mep_element a;
    a.type = Motion::kMepParticleElement;
    a.parameter = 9;
    a.payload = {0, 0, 0, 7};
    zelk_test::mep_element b;
    b.type = 1010;
    // Two extra bytes make the size no multiple of four, so they form no whole word and must not
    // be swapped.
    std::string bytes = zelk_test::write_mep({a, b}) + "xy";  // a trailing remainder stays as it is
    // The file is copied into 32-bit words because Prepare swaps in place and the elements are
    // read as words, which needs aligned storage. Rounding up leaves room for the odd bytes at the
    // end.
    std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    ASSERT_TRUE(CFileMep::Prepare(aligned.data(), bytes.size()));
    const auto* raw = reinterpret_cast<const uint8_t*>(aligned.data());
    EXPECT_EQ(raw[0], 0xA0);  // the header is not touched
    EXPECT_EQ(std::memcmp(raw + bytes.size() - 2, "xy", 2), 0);
    // Elements start after the 16-byte header. The view is given a pointer into the prepared
    // buffer and does not swap, so Prepare has to run first.
    Motion::MepElements elements(raw + 16, bytes.size() - 16);
    Motion::MepElement e{};
    ASSERT_TRUE(elements.At(0, &e));
    EXPECT_EQ(e.type(), Motion::kMepParticleElement);
    EXPECT_EQ(e.words[6], 9u);
    EXPECT_EQ(e.payload_size, 4u);
    // The payload was written as the bytes 00 00 00 07 and reads as 7 on a little-endian host only
    // after the swap: payloads are swapped along with the element headers.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(e.payload)[0], 7u);
    // The next offset comes from the element just read: its 32-byte header plus 4 payload bytes
    // gives 36. It has to be taken before e is filled with the following element.
    const size_t next = Motion::MepElements::Next(0, e);
    ASSERT_TRUE(elements.At(next, &e));
    EXPECT_EQ(e.type(), 1010u);
    EXPECT_FALSE(elements.At(Motion::MepElements::Next(next, e), &e));  // the end mark
    EXPECT_EQ(elements.Count(), 2u);
    // One byte less than the header is refused. The call after it passes the header alone, which
    // leaves no word to swap.
    EXPECT_FALSE(CFileMep::Prepare(aligned.data(), 15));
    EXPECT_TRUE(CFileMep::Prepare(aligned.data(), 16)) << "a header alone is an effect file without elements";
}

// Any of an element's first four words set to 0xFFFFFFFF ends the sequence there.
TEST(MotionEffectFile, AnyOfTheFirstFourWordsMarksTheEnd) {
    for (uint32_t word = 0; word < 6; ++word) {
        SCOPED_TRACE(word);
        zelk_test::mep_element a, b;
        a.payload = {0, 0, 0, 1};
        // For words 0 to 3 the mark goes into that word of the middle element, and the walk counts
        // only the element before it. In the remaining passes it goes into the parameter, which
        // reads back as word 6, and the walk goes on to all three.
        if (word < 4) b.words[word] = 0xFFFFFFFFu;
        else b.parameter = 0xFFFFFFFFu;  // words 4-7 do not mark the end
        const std::string bytes = zelk_test::write_mep({a, b, a});
        std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(CFileMep::Prepare(aligned.data(), bytes.size()));
        const Motion::MepElements elements(reinterpret_cast<const uint8_t*>(aligned.data()) + 16, bytes.size() - 16);
        EXPECT_EQ(elements.Count(), word < 4 ? 1u : 3u);
    }
}

// A file without an end mark ends with its last element, which may fill the file exactly: its header with no
// payload, or a payload up to the last byte, whose last word is swapped like every other.
TEST(MotionEffectFile, AnElementThatFillsTheFileToItsEndIsWalked) {
    struct Case {
        const char* what;
        std::vector<uint8_t> lastPayload;
    };
    const Case cases[] = {{"no payload", {}}, {"payload to the end", {0, 0, 0, 3, 0, 0, 0, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zelk_test::mep_element a, last;
        a.payload = {0, 0, 0, 1};
        last.type = 1010;
        last.payload = c.lastPayload;
        const std::string bytes = zelk_test::write_mep({a, last}, false);
        // The size is not rounded up: the buffer ends where the file ends. There is no end mark
        // either, so a walk that looked for another element header after the last one would read
        // outside the allocation.
        std::vector<uint32_t> aligned(bytes.size() / 4);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(CFileMep::Prepare(aligned.data(), bytes.size()));
        const Motion::MepElements elements(reinterpret_cast<const uint8_t*>(aligned.data()) + 16, bytes.size() - 16);
        ASSERT_EQ(elements.Count(), 2u);
        Motion::MepElement e{};
        ASSERT_TRUE(elements.At(0, &e));
        ASSERT_TRUE(elements.At(Motion::MepElements::Next(0, e), &e));
        EXPECT_EQ(e.type(), 1010u);
        // An element whose payload reaches the last byte is still inside the file, so the bounds
        // check has to accept an end equal to the size and refuse only what lies beyond it.
        ASSERT_EQ(e.payload_size, c.lastPayload.size());
        if (e.payload_size == 8) {
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(e.payload)[1], 9u);
        }
    }
}

TEST(MotionEffectFile, PayloadsThatLeaveTheFileEndTheWalk) {
    zelk_test::mep_element a;
    a.payload.resize(8);
    std::string bytes = zelk_test::write_mep({a, a}, false);
    // The second element starts after the 16-byte file header, the first element's 32-byte header
    // and its 8 payload bytes, at 56. Its payload size is at +20, so at 76. Effect files are
    // stored big-endian, hence the last argument.
    PutU32(bytes, 16 + 32 + 8 + 20, 0x7FFFFFF0u, true);  // the second element claims a huge payload
    std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    CFileMep::Prepare(aligned.data(), bytes.size());
    Motion::MepElements elements(reinterpret_cast<const uint8_t*>(aligned.data()) + 16, bytes.size() - 16);
    // The first element is intact and still counts; the walk stops at the one that claims too much
    // and does not reject the whole file.
    EXPECT_EQ(elements.Count(), 1u);
    PutU32(bytes, 16 + 20, 6, true);  // a payload that is not whole words
    // Prepare swapped the words in place, so the buffer is filled again from the file bytes;
    // running it on swapped words would turn them back. The element view still points at this
    // buffer and sees the new contents, so it needs no rebuilding.
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    CFileMep::Prepare(aligned.data(), bytes.size());
    EXPECT_EQ(elements.Count(), 0u);
}

// ---- loading through the file manager, the way the motion manager does

class MotionTableLoads : public file_test::Loaders {};

TEST_F(MotionTableLoads, PropertyActionSetAndEffectFilesLoadAsAsked) {
    motion_property_spec spec = SampleSpec();
    const std::string propertyPath = dir.write("property.bin", zelk_test::write_motion_property(spec, true));
    zelk_test::action_set_spec sets;
    sets.sets = {"ADV/a"};
    sets.keys = {"Idle"};
    sets.ends = {1};
    sets.entries = {{"Walk", 0}};
    const std::string setPath = dir.write("ActionSet.cas", zelk_test::write_action_set(sets, true));
    zelk_test::mep_element e;
    e.type = 1001;
    const std::string mepPath = dir.write("walk.mep", zelk_test::write_mep({e}));

    CFileMotionProperty property(propertyPath.c_str(), 5, kFileLoadAllocFlagged);
    // The table is brought in before the action set is created, because the set turns its motion
    // names into ids through it. Being declared first, it is also destroyed after the set.
    Pump();
    ASSERT_TRUE(property.IsReady());
    CFileMotionSet set(setPath.c_str(), 5, kFileLoadAllocFlagged, 0, &property);
    CFileMep mep(mepPath.c_str(), 5, kFileLoadAllocFlagged);
    Pump();
    ASSERT_TRUE(set.IsReady());
    // A known generator state for the choice. The set has one candidate, "Walk", so the answer is
    // motion 1 whatever is drawn.
    g_Random15State = 0;
    EXPECT_EQ(set.CollectIds(0, 0), 1);
    ASSERT_NE(mep.GetFileDataPointer(), nullptr);
    EXPECT_EQ(mep.Elements().Count(), 1u);
    EXPECT_EQ(mep.GetDataSize(), zelk_test::write_mep({e}).size() - 16) << "the elements after the header";

    // No file has this name. The load still comes to an end, so IsLoaded is true, while IsReady
    // stays false and a query gives the answer for an id that names nothing. Code that waits for a
    // table must test both.
    CFileMotionProperty missing(dir.file("none.bin").c_str(), 5, kFileLoadAllocFlagged);
    Pump();
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_FALSE(missing.IsReady());
    EXPECT_EQ(missing.GetValue(1), 0xffffu);
}

// The common pack is loaded at once when the motion manager starts: every motion data member in it is
// read and built while the pack is scanned, not handed over before its read has completed.
TEST_F(MotionTableLoads, TheCommonPacksMotionDataIsResidentOnceTheManagerIsSetUp) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_property_spec spec;
    spec.data_names = {"none", "walk", "idle"};
    // The size is taken before the motion is added, so each motion plays the data with its own
    // number: "walk" is motion 1 and data 1.
    for (const char* name : {"none", "walk", "idle"}) spec.motions.push_back(motion_playing(name, uint16_t(spec.motions.size())));
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
    zelk_test::action_set_spec sets;
    sets.sets = {"a"};
    sets.keys = {"Idle"};
    sets.ends = {1};
    sets.entries = {{"walk", 0}};
    dir.write("data/motion/ActionSet.cas", zelk_test::write_action_set(sets, false));
    zelk_test::gmt_spec data;
    data.name = "walk";
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.loop = 1;
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 1.5f})}}}};
    data.motions = {m};
    const std::vector<uint8_t> gmt = zelk_test::gmt_build(data);
    const std::string walk(gmt.begin(), gmt.end());
    // Both members hold the same bytes, a motion that calls itself "walk". Data 2 still becomes
    // resident, so it is the member's file name that decides which data it fills.
    dir.write("data/motion/Common.par", zelk_test::write_par({{"walk.gmt", walk}, {"idle.gmt", walk}}));
    // The pattern pack has no motion member, only a text file, so its scan has nothing to load.
    dir.write("data/motion/Pattern.par", zelk_test::write_par({{"about.txt", "pattern\n"}}));
    // The manager opens its files by paths relative to the working directory, so the test moves
    // into the temporary directory. Results are kept in variables and checked after the move back:
    // a failed ASSERT leaves the function at once and would strand later tests in a directory that
    // is not theirs.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // Each result starts with the opposite of what is expected, so a step that did not run cannot
    // pass for a success.
    bool walkIn = false, idleIn = false, noneIn = true;
    int32_t commonState = -1, patternState = -1;
    {
        // Declared before the manager, so that it is destroyed after it: the motions the manager
        // holds need the graphics layer for as long as they exist.
        zelk_test::ScopedGraphics graphics(false);  // motion objects are made in the graphics layer
        MotionManager manager(4, 15, 5, 315);
        // One frame in these tests is Pump, which completes the outstanding reads, and then
        // Update, in which the manager takes up what has arrived. The order matters: an Update
        // first would find nothing new.
        Pump();
        manager.Update();
        walkIn = manager.IsMotionSetResident(1) != 0;
        idleIn = manager.IsMotionSetResident(2) != 0;
        noneIn = manager.IsMotionSetResident(0) != 0;
        commonState = manager.GetArchiveState(Motion::kArchiveCommon);
        patternState = manager.GetArchiveState(Motion::kArchivePattern);
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(commonState, Motion::kArchiveResident);
    EXPECT_EQ(patternState, Motion::kArchiveIdle) << "the hand patterns are sampled and their pack goes";
    EXPECT_TRUE(walkIn);
    EXPECT_TRUE(idleIn);
    EXPECT_FALSE(noneIn) << "motion 0 is no motion; its data is in no pack";
}

// An effect file that a pack brings is held by that pack: the release of another pack leaves it (the pattern
// pack goes at the first frame), and its own pack's release takes it.
TEST_F(MotionTableLoads, AnEffectThatAPackBringsGoesOnlyWithThatPack) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_property_spec spec;
    spec.data_names = {"none", "walk"};
    spec.motions = {motion_playing("none", 0), motion_playing("walk", 1)};
    spec.motions[1].effect = 0;  // its own effect file, "walk.mep"
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
    zelk_test::gmt_spec data;
    data.name = "walk";
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 1.5f})}}}};
    data.motions = {m};
    const std::vector<uint8_t> gmt = zelk_test::gmt_build(data);
    zelk_test::mep_element e;
    e.type = 1001;
    dir.write("data/motion/Common.par",
              zelk_test::write_par({{"walk.gmt", std::string(gmt.begin(), gmt.end())}, {"walk.mep", zelk_test::write_mep({e})}}));
    dir.write("data/motion/Pattern.par", zelk_test::write_par({{"about.txt", "pattern\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    bool afterSetUp = false, afterOther = false, afterOwn = true;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        afterSetUp = manager.IsMotionSetResident(1) != 0 && manager.GetEffectData(1) != nullptr;
        // Archive 2 was not requested in this test, so its release has to leave alone what the
        // common pack holds.
        manager.ReleaseArchive(2);
        afterOther = manager.GetEffectData(1) != nullptr;
        manager.ReleaseArchive(Motion::kArchiveCommon);
        afterOwn = manager.GetEffectData(1) != nullptr;
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(afterSetUp);
    EXPECT_TRUE(afterOther);
    EXPECT_FALSE(afterOwn);
}

// A pack whose members are streamed keeps them packed on disk: only its index is read into memory, and its
// motion data still arrives member by member. A pack loaded at once is read whole.
TEST_F(MotionTableLoads, AStreamedPackHoldsOnlyItsIndexAndStillDeliversItsMembers) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_property_spec spec;
    spec.data_names = {"none", "walk", "idle"};
    for (const char* name : {"none", "walk", "idle"}) spec.motions.push_back(motion_playing(name, uint16_t(spec.motions.size())));
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
    zelk_test::gmt_spec data;
    data.name = "walk";
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 1.5f})}}}};
    data.motions = {m};
    const std::vector<uint8_t> gmt = zelk_test::gmt_build(data);
    const std::string walk(gmt.begin(), gmt.end());
    const std::string streamedPack = zelk_test::write_par({{"walk.gmt", walk}, {"idle.gmt", walk}});
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(2), streamedPack);
    // The common pack has no motions here, so "walk" and "idle" can only come from the streamed
    // pack.
    dir.write("data/motion/Common.par", zelk_test::write_par({{"about.txt", "common\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    bool commonWhole = false, allIndexOnly = false, streamedIndexOnly = false, walkIn = false, idleIn = false;
    // The largest value there is: if the pack is not seen loaded in the loop, the comparison with
    // the pack's size fails instead of passing unnoticed.
    uint32_t heldBytes = ~0u;
    int32_t state = -1;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        // Looked up straight after construction and before the first frame: the constructor has
        // already requested both packs, and how a pack is to be read can be told from its request
        // before any data is in.
        const Motion::LoadRequestArchive* common = manager.GetArchiveRequest(Motion::kArchiveCommon);
        const Motion::LoadRequestArchive* all = manager.GetArchiveRequest(Motion::kArchiveAll);
        commonWhole = common != nullptr && common->Pack() != nullptr && !common->Pack()->indexOnly;
        allIndexOnly = all != nullptr && all->Pack() != nullptr && all->Pack()->indexOnly;
        Pump();
        manager.Update();
        manager.RequestArchive(2, false, false);
        const Motion::LoadRequestArchive* streamed = manager.GetArchiveRequest(2);
        streamedIndexOnly = streamed != nullptr && streamed->Pack() != nullptr && streamed->Pack()->indexOnly;
        // The number of frames is bounded so that a load that does not finish shows up as failed
        // checks and not as a hang. The other tests that wait for a pack do the same.
        for (int frame = 0; frame < 20 && manager.GetArchiveState(2) != Motion::kArchiveResident; ++frame) {
            // The size is taken at the start of a frame, before Update can finish with the pack.
            // The request is fetched anew each time, not kept, since it may be gone after an
            // Update.
            if (manager.GetArchiveRequest(2) != nullptr && manager.GetArchiveRequest(2)->Pack()->IsLoaded())
                heldBytes = manager.GetArchiveRequest(2)->Pack()->size;
            Pump();
            manager.Update();
        }
        state = manager.GetArchiveState(2);
        walkIn = manager.IsMotionSetResident(1) != 0;
        idleIn = manager.IsMotionSetResident(2) != 0;
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(commonWhole);
    EXPECT_TRUE(allIndexOnly) << "the all-motions pack is streamed";
    EXPECT_TRUE(streamedIndexOnly);
    EXPECT_LT(heldBytes, streamedPack.size()) << "only the index is held";
    EXPECT_EQ(state, Motion::kArchiveResident);
    EXPECT_TRUE(walkIn);
    EXPECT_TRUE(idleIn);
}

namespace motion_pack_members {

// A short motion of one node, the data of every pack member here.
std::string WalkData() {
    zelk_test::gmt_spec data;
    data.name = "walk";
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 1.5f})}}}};
    data.motions = {m};
    const std::vector<uint8_t> gmt = zelk_test::gmt_build(data);
    return std::string(gmt.begin(), gmt.end());
}

// Motions 1 "walk", 2 "idle" and 3 "run", each playing its own data and its own effect file.
void WriteTables(zelk_test::TempDir& dir) {
    motion_property_spec spec;
    spec.data_names = {"none", "walk", "idle", "run"};
    for (const char* name : {"none", "walk", "idle", "run"}) spec.motions.push_back(motion_playing(name, uint16_t(spec.motions.size())));
    // A motion's own effect file is referred to by its id less one: 0 for "walk", 1 for "idle" and
    // 2 for "run".
    for (int32_t id = 1; id <= 3; ++id) spec.motions[size_t(id)].effect = id - 1;
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
}

}  // namespace motion_pack_members

// The battle pack loads only the members given the battle group beforehand, effects as data; every other
// pack loads all of its members.
TEST_F(MotionTableLoads, TheBattlePackLoadsOnlyTheMotionsOfTheBattleGroup) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_pack_members::WriteTables(dir);
    zelk_test::mep_element e;
    e.type = 1001;
    const std::string walk = motion_pack_members::WalkData(), mep = zelk_test::write_mep({e});
    // "none.mep" names motion 0, no motion: it has no effect file to load.
    const std::vector<zelk_test::ParMember> members = {{"walk.gmt", walk}, {"walk.mep", mep}, {"idle.gmt", walk},
                                                       {"idle.mep", mep}, {"none.mep", mep}};
    // Both packs get the same members, so a difference in what is loaded can come only from the
    // archive number.
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(Motion::kArchiveBattle), zelk_test::write_par(members));
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(2), zelk_test::write_par(members));
    dir.write("data/motion/Common.par", zelk_test::write_par({{"about.txt", "common\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    struct Case {
        int32_t archive;
        bool walkIn, idleIn;
    };
    const Case cases[] = {{Motion::kArchiveBattle, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        bool data[2] = {}, effects[2] = {}, noMotionsEffect = true;
        int32_t state = -1;
        {
            zelk_test::ScopedGraphics graphics(false);
            // A new manager for each case, so that nothing loaded for the battle pack is still
            // resident when the other pack is tried.
            MotionManager manager(4, 15, 5, 315);
            Pump();
            manager.Update();
            // The group has to be filled before the pack is requested, since it decides which
            // members are taken. It is filled in the second case too, where "idle" must load
            // although it is not in the group.
            manager.AddBattleMotion(1);
            manager.RequestArchive(c.archive, false, false);
            for (int frame = 0; frame < 20 && manager.GetArchiveState(c.archive) != Motion::kArchiveResident; ++frame) {
                Pump();
                manager.Update();
            }
            state = manager.GetArchiveState(c.archive);
            for (int32_t id = 1; id <= 2; ++id) {
                data[id - 1] = manager.IsDataResident(id);
                effects[id - 1] = manager.GetEffectData(id) != nullptr;
            }
            // The packs contain "none.mep", whose name leads to id 0. That is the id of no motion,
            // so no effect may be stored under it, in either case.
            noMotionsEffect = manager.GetEffectData(0) != nullptr;
        }
        EXPECT_FALSE(noMotionsEffect);
        EXPECT_EQ(state, Motion::kArchiveResident);
        EXPECT_EQ(data[0], c.walkIn);
        EXPECT_EQ(effects[0], c.walkIn);
        EXPECT_EQ(data[1], c.idleIn);
        EXPECT_EQ(effects[1], c.idleIn);
    }
    ASSERT_EQ(chdir(cwd), 0);
}

// A file that two packs hold stays while either of them is in, whichever brought it.
TEST_F(MotionTableLoads, AFileThatTwoPacksHoldStaysUntilBothHaveGone) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_pack_members::WriteTables(dir);
    const std::string walk = motion_pack_members::WalkData();
    dir.write("data/motion/Common.par", zelk_test::write_par({{"walk.gmt", walk}}));
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(2), zelk_test::write_par({{"walk.gmt", walk}, {"run.gmt", walk}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    bool afterSetUp = false, afterCommon = false, afterBoth = true, runAfterCommon = false;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        afterSetUp = manager.IsDataResident(1);
        // "walk" is already resident through the common pack at this point. The second pack has to
        // count as a holder as well, even though it need not load the file.
        manager.RequestArchive(2, false, false);
        for (int frame = 0; frame < 20 && manager.GetArchiveState(2) != Motion::kArchiveResident; ++frame) {
            Pump();
            manager.Update();
        }
        // The pack that brought the file goes first. If only the one that loaded it were recorded,
        // "walk" would vanish here although archive 2 is still in.
        manager.ReleaseArchive(Motion::kArchiveCommon);
        afterCommon = manager.IsDataResident(1);
        runAfterCommon = manager.IsDataResident(3);
        manager.ReleaseArchive(2);
        afterBoth = manager.IsDataResident(1);
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(afterSetUp);
    EXPECT_TRUE(afterCommon) << "the second pack holds it too";
    EXPECT_TRUE(runAfterCommon);
    EXPECT_FALSE(afterBoth);
}

// A pack that has come in no longer counts as holding its files for later scans: once it has gone, a later
// pack with the same file brings it again.
TEST_F(MotionTableLoads, APackThatHasGoneLeavesItsFilesToTheNextPackThatHasThem) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_pack_members::WriteTables(dir);
    const std::string walk = motion_pack_members::WalkData();
    for (int32_t number : {2, 3}) dir.write(std::string("data/motion/") + Motion::ArchiveTableName(number), zelk_test::write_par({{"walk.gmt", walk}}));
    dir.write("data/motion/Common.par", zelk_test::write_par({{"about.txt", "common\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    bool first = false, released = true, second = false;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        for (int32_t number : {2, 3}) {
            // Pack 3 is requested only after pack 2 has come in and been released, so "walk" is
            // not resident when its scan runs.
            manager.RequestArchive(number, false, false);
            for (int frame = 0; frame < 20 && manager.GetArchiveState(number) != Motion::kArchiveResident; ++frame) {
                Pump();
                manager.Update();
            }
            if (number == 2) {
                first = manager.IsDataResident(1);
                manager.ReleaseArchive(2);
                // True while anything of pack 2 is left, either its data or an archive state other
                // than idle, so the test expects false.
                released = manager.IsDataResident(1) || manager.GetArchiveState(2) != Motion::kArchiveIdle;
            } else {
                second = manager.IsDataResident(1);
            }
        }
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(first);
    EXPECT_FALSE(released);
    EXPECT_TRUE(second);
}

// A trim drops the single files still on their way: a file whose read completed before the trim is not made
// a motion that nothing holds.
TEST_F(MotionTableLoads, ATrimDropsTheSingleFilesOnTheirWay) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_pack_members::WriteTables(dir);
    dir.write("data/motion/all.par", zelk_test::write_par({{"walk.gmt", motion_pack_members::WalkData()}}));
    dir.write("data/motion/Common.par", zelk_test::write_par({{"about.txt", "common\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    uint32_t queued = 0;
    bool walkIn = true, idle = false;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        // Asks for one motion outside any pack request. Two files are queued, its data and its
        // effect, although the pack written above has only the data.
        manager.RequestMotionSet(1);
        queued = manager.GetMemberQueueCount();
        // There is deliberately no Update after this Pump: the file has been read, but no motion
        // has been made from it. The trim must catch that state.
        Pump();  // the read completes before the next frame looks at it
        manager.TrimOnDemandMotions();
        // A few more frames give a file that slipped through the trim the chance to become a
        // motion, which the checks would then see.
        for (int frame = 0; frame < 3; ++frame) {
            Pump();
            manager.Update();
        }
        walkIn = manager.IsDataResident(1);
        idle = manager.IsIdle();
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(queued, 2u) << "its data and its effect file";
    EXPECT_FALSE(walkIn);
    EXPECT_TRUE(idle);
}

// A pack released while its members are on their way takes them along: a member whose read completed before
// the release is dropped, not made a motion that nothing holds.
TEST_F(MotionTableLoads, MembersOfAPackReleasedWhileTheyLoadAreDropped) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_property_spec spec;
    spec.data_names = {"none", "walk", "idle"};
    for (const char* name : {"none", "walk", "idle"}) spec.motions.push_back(motion_playing(name, uint16_t(spec.motions.size())));
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
    zelk_test::gmt_spec data;
    data.name = "walk";
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 1.5f})}}}};
    data.motions = {m};
    const std::vector<uint8_t> gmt = zelk_test::gmt_build(data);
    const std::string walk(gmt.begin(), gmt.end());
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(2), zelk_test::write_par({{"walk.gmt", walk}, {"idle.gmt", walk}}));
    dir.write("data/motion/Common.par", zelk_test::write_par({{"about.txt", "common\n"}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    uint32_t queued = 0;
    bool walkIn = true, idleIn = true, idle = false;
    int32_t state = -1;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        manager.RequestArchive(2, false, false);
        // Stops as soon as the members are queued, not when the pack is resident, because the
        // release has to come while they are still on their way.
        for (int frame = 0; frame < 20 && manager.GetMemberQueueCount() == 0; ++frame) {
            Pump();
            manager.Update();
        }
        queued = manager.GetMemberQueueCount();
        Pump();  // the members' reads complete before the next frame looks at them
        manager.ReleaseArchive(2);
        for (int frame = 0; frame < 5; ++frame) {
            Pump();
            manager.Update();
        }
        walkIn = manager.IsDataResident(1);
        idleIn = manager.IsDataResident(2);
        idle = manager.IsIdle();
        state = manager.GetArchiveState(2);
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(queued, 2u);
    EXPECT_FALSE(walkIn);
    EXPECT_FALSE(idleIn);
    EXPECT_TRUE(idle);
    EXPECT_EQ(state, Motion::kArchiveIdle);
}

// The files that the all-motions pack's scan asks for are loaded into the debug heap; files of an archive
// into the motion heap; and once the scan is over the motion heap is the one in use again.
TEST_F(MotionTableLoads, TheAllMotionsScanLoadsItsFilesIntoTheDebugHeap) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    motion_property_spec spec;
    spec.data_names = {"none", "walk", "idle"};
    for (const char* name : {"none", "walk", "idle"}) spec.motions.push_back(motion_playing(name, uint16_t(spec.motions.size())));
    dir.write("data/motion/property.bin", zelk_test::write_motion_property(spec, false));
    zelk_test::gmt_spec data;
    data.name = "walk";
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.length = 30;
    m.key_times = {{0, 30}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 1.5f})}}}};
    data.motions = {m};
    const std::vector<uint8_t> gmt = zelk_test::gmt_build(data);
    const std::string walk(gmt.begin(), gmt.end());
    // The two packs have different members, so neither finds its file already requested by the
    // other and each puts a request of its own in the queue.
    dir.write("data/motion/all.par", zelk_test::write_par({{"walk.gmt", walk}}));
    dir.write(std::string("data/motion/") + Motion::ArchiveTableName(2), zelk_test::write_par({{"idle.gmt", walk}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::vector<std::pair<int32_t, uint32_t>> requested;  // archive number, loader heap category
    uint32_t after = 0;
    int32_t scanState = -1;
    {
        zelk_test::ScopedGraphics graphics(false);
        MotionManager manager(4, 15, 5, 315);
        Pump();
        manager.Update();
        // Both packs are requested before the frames run, so their files can be under way
        // together. Each request must then carry the heap of its own archive.
        manager.RequestArchiveIfAbsent(Motion::kArchiveAll);
        manager.RequestArchive(2, false, false);
        for (int frame = 0; frame < 20 && requested.size() < 2; ++frame) {
            Pump();
            manager.Update();
            for (uint32_t i = 0; i < manager.GetMemberQueueCount(); ++i) {
                const Motion::LoadRequestData* r = manager.GetMemberRequest(i);
                // The heap category is recorded on the loader, so a request that has none yet is
                // passed over and looked at again in a later frame.
                if (r->loader == nullptr) continue;
                // Only the first request seen for each archive is kept. One request stays in the
                // queue over several frames and would otherwise be recorded repeatedly.
                const bool seen = std::any_of(requested.begin(), requested.end(), [&](const auto& e) { return e.first == r->archive; });
                if (!seen) requested.emplace_back(r->archive, r->loader->heapCategory);
            }
        }
        after = manager.GetResourceHeapCategory();
        scanState = manager.GetAllScanState();
    }
    ASSERT_EQ(chdir(cwd), 0);
    // The order in which the two archives appear does not matter. Sorting by archive number makes
    // the list comparable with the expected one, which has archive 2 first.
    std::sort(requested.begin(), requested.end());
    const std::vector<std::pair<int32_t, uint32_t>> want = {{2, uint32_t(vqd::eHEAP_CATEGORY_CHARA)},
                                                            {Motion::kArchiveAll, uint32_t(vqd::eHEAP_CATEGORY_DEBUG)}};
    EXPECT_EQ(requested, want);
    EXPECT_EQ(after, uint32_t(vqd::eHEAP_CATEGORY_CHARA));
    EXPECT_EQ(scanState, 4) << "the scan has finished";
}

TEST(MotionTables, KeysSetsAndArchives) {
    struct KeyCase {
        int32_t key;
        const char* name;
    };
    // Samples from both ends and the middle of the key table, checked from number to name and
    // back, because action sets refer to keys by name and callers by number. The last key is 376,
    // so 377 has no name.
    const KeyCase keys[] = {{0, "AntidownAttack"}, {62, "Dash"}, {95, "Idle"}, {184, "Run"}, {220, "Stand"},
                            {341, "Walk"}, {376, "Yoroke_FR_small"}};
    for (const KeyCase& k : keys) {
        EXPECT_STREQ(Motion::ActionSetKeyName(k.key), k.name);
        EXPECT_EQ(Motion::FindActionSetKey(k.name), k.key);
    }
    EXPECT_EQ(Motion::ActionSetKeyName(377), nullptr);
    // The first argument runs from 0 to 23 and the second from 0 to 5. One past either limit, 24
    // or 6, gives kActionSetNone and does not run into a neighbouring row.
    EXPECT_EQ(GetHumanKindMotionSet(16, 0), 235);
    EXPECT_EQ(GetHumanKindMotionSet(10, 5), 60);
    EXPECT_EQ(GetHumanKindMotionSet(23, 1), 1);
    EXPECT_EQ(GetHumanKindMotionSet(24, 0), Motion::kActionSetNone);
    EXPECT_EQ(GetHumanKindMotionSet(0, 6), Motion::kActionSetNone);
    EXPECT_EQ(GetHumanKindMotionSet(0, 5), 12);
    EXPECT_STREQ(Motion::ArchiveTableName(0), "Adventure.par");
    EXPECT_STREQ(Motion::ArchiveTableName(1), "Battle.par");
    EXPECT_STREQ(Motion::ArchiveTableName(25), "WdrCheer.par");
    EXPECT_EQ(Motion::ArchiveTableName(26), nullptr);
    // Pairs of an archive number and the group it belongs to. Numbers above 25 have no file name
    // in the table, as the check on 26 shows, but they still have a group.
    const int32_t groups[][2] = {{8, 0}, {21, 0}, {23, 2}, {0, 3}, {1, 4}, {22, 4}, {7, 5}, {9, 6}, {18, 6}, {2, 1}, {31, 1},
                                 {24, 2}, {28, 2}, {5, 4}, {25, 4}, {10, 6}, {17, 6}, {3, 1}, {4, 1}, {6, 1}, {19, 1},
                                 {20, 1}, {26, 1}, {27, 1}, {29, 1}, {30, 1}};
    for (const auto& g : groups) EXPECT_EQ(Motion::ArchiveGroup(g[0]), g[1]) << g[0];
}

}  // namespace
