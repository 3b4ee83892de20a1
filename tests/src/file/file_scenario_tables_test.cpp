// The scenario folder's tables that the scenario manager reads: scenario.bin and player_pos.bin, loaded
// through the file manager as the game loads them, and refused whole when any part lies outside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_caption.h"
#include "src/file/file_player_pos.h"
#include "src/file/file_scenario_data.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/story_table_writer.h"

namespace {

using table_test::Str;
using zelk_test::scenario_item;
using zelk_test::scenario_list;
using zelk_test::ScenarioFileSpec;

// Nothing is added to the shared fixture, whose Load and LoadMissing supply the tables; the
// derived name only groups these tests.
class ScenarioTables : public table_test::Tables {};

// Group 0x0200 (kind 2) with entries 0-2, group 0x0400 (kind 4) starting at index 5, flag group 7 triggers.
ScenarioFileSpec TwoGroups() {
    // Each test that damages a file starts from this spec, so changing a count, an index or an
    // order here moves the expectations below.
    ScenarioFileSpec s;
    zelk_test::ScenarioGroupSpec a;
    a.name = "MAIN";
    a.kind = 2;
    a.number = 0x0200;
    zelk_test::ScenarioEntrySpec e0;
    e0.kind = 0;
    e0.name = "OPENING";
    e0.missionType = 102;
    // An entry id carries the group number in its high 16 bits and the entry index in its low 16:
    // group 0x0200, index 1 gives 0x02000001, which is e1.
    e0.next = 0x02000001;
    e0.params = scenario_list({scenario_item(1, {"st_town"}), scenario_item(28, {2}), scenario_item(0, {3, "spot"})});
    zelk_test::ScenarioEntrySpec e1;
    e1.kind = 1;
    e1.name = "FIGHT";
    e1.missionType = 103;
    e1.trigger = "F_FIGHT";
    e1.category = 4;
    e1.conditions = scenario_list({scenario_item(16, {7, 3, 1, "F_FIGHT"}), scenario_item(51, {1}), scenario_item(16, {7, 4, 1})});
    zelk_test::ScenarioEntrySpec e2;
    // Kind -1 does not hide the entry: the id test below still finds it as 0x02000002.
    e2.kind = -1;
    a.entries = {e0, e1, e2};
    zelk_test::ScenarioGroupSpec b;
    b.name = "SIDE";
    b.kind = 4;
    b.number = 0x0400;
    // Indexes in this group begin at 5, so its only entry answers to 0x04000005, although it is
    // the first in the group's own table.
    b.first = 5;
    zelk_test::ScenarioEntrySpec e5;
    e5.kind = 4;
    e5.missionType = 414;
    b.entries = {e5};
    s.groups = {a, b};
    s.triggerGroups = {7};
    return s;
}

TEST_F(ScenarioTables, ScenarioDataConvertsToHostOrderWithSelfRelativeTexts) {
    auto t = Load<CFileScenarioData>(zelk_test::write_scenario_data(TwoGroups()), 2u, 1u, 0);
    ASSERT_TRUE(t->IsConverted());
    EXPECT_EQ(t->GetGroupCount(), 2u);
    // The count runs over both groups: three entries in MAIN and one in SIDE.
    EXPECT_EQ(t->GetScenarioCount(), 4u);
    EXPECT_EQ(Str(t->GetGroup(0)->Name()), "MAIN");
    EXPECT_EQ(t->GetGroup(2), nullptr);
    const ScenarioEntry* e0 = t->FindEntry(0x02000000);
    ASSERT_NE(e0, nullptr);
    EXPECT_EQ(Str(e0->Name()), "OPENING");
    EXPECT_EQ(e0->missionType, 102);
    EXPECT_EQ(e0->nextId, 0x02000001);
    // An entry written without a trigger answers null, not an empty text, so callers must test the
    // pointer first.
    EXPECT_EQ(e0->TriggerName(), nullptr);
    // Parameter items: the text of kind 1 (one argument), kind 28's number, kind 0's text as argument 2 of 2.
    ScenarioListItem item;
    // Items differ in length, so the list is walked, not indexed: each call fills item and returns
    // the position to hand to the next one, starting from 0.
    uint32_t pos = NextScenarioListItem(e0->Params(), e0->paramCount, 0, &item);
    EXPECT_EQ(item.kind, 1);
    EXPECT_EQ(Str(ScenarioItemText(item, 0)), "st_town");
    pos = NextScenarioListItem(e0->Params(), e0->paramCount, pos, &item);
    EXPECT_EQ(item.kind, 28);
    EXPECT_EQ(item.args[0], 2);
    EXPECT_EQ(ScenarioItemText(item, 0), nullptr);  // a number, not a text
    pos = NextScenarioListItem(e0->Params(), e0->paramCount, pos, &item);
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.args[0], 3);
    EXPECT_EQ(Str(ScenarioItemText(item, 1)), "spot");
    // The three items are used up, so this fourth call reports the end through kind -1; its
    // returned position is not needed.
    NextScenarioListItem(e0->Params(), e0->paramCount, pos, &item);
    EXPECT_EQ(item.kind, -1);
    const ScenarioEntry* e1 = t->FindEntry(0x02000001);
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(Str(e1->TriggerName()), "F_FIGHT");
    NextScenarioListItem(e1->Conditions(), e1->conditionCount, 0, &item);
    EXPECT_EQ(item.kind, 16);
    // The text is the fourth argument, after the numbers 7, 3 and 1, so its index is 3.
    EXPECT_EQ(Str(ScenarioItemText(item, 3)), "F_FIGHT");
    EXPECT_TRUE(t->IsTriggerGroup(7));
    EXPECT_FALSE(t->IsTriggerGroup(8));
}

TEST_F(ScenarioTables, ScenarioIdsOutsideTheirGroupFindNothing) {
    ScenarioFileSpec s = TwoGroups();
    s.groups[1].end = 9;  // the group claims four more ids than it has entries
    auto t = Load<CFileScenarioData>(zelk_test::write_scenario_data(s), 2u, 1u, 0);
    ASSERT_TRUE(t->IsConverted());
    struct Case {
        uint32_t id;
        bool found;
    };
    // The first group has indexes 0 to 2, so 0x02000003 is the first id past it. 0x03000000 lies
    // between the two group numbers and must not fall back to a neighbouring group.
    const Case cases[] = {
        {0x02000002, true},  {0x02000003, false}, {0x0200FFFF, false}, {0x04000005, true},
        {0x04000004, false},  // before the group's first index
        {0x04000006, false},  // below the end index but past the entries
        {0x03000000, false}, {0xFFFFFFFF, false},
    };
    for (const Case& c : cases) EXPECT_EQ(t->FindEntry(c.id) != nullptr, c.found) << std::hex << c.id;
}

TEST_F(ScenarioTables, ScenarioDataWithAnythingOutsideTheFileIsRefused) {
    const ScenarioFileSpec spec = TwoGroups();
    const std::string good = zelk_test::write_scenario_data(spec);
    // These are byte positions in the written file, used to overwrite single words. In a group
    // record the name offset is at 0, the entry table offset at 4 and the entry count at 8.
    const size_t g0 = zelk_test::scenario_group_at(spec, 0), e0 = zelk_test::scenario_entry_at(spec, 0),
                 e1 = zelk_test::scenario_entry_at(spec, 1);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Huge counts also catch a size check made in 32 bits: 0x20000000 records of 8 bytes are
    // exactly 2^32, which would wrap to 0 and seem to fit. Offset 61 is refused because it is no
    // multiple of 4, and a list at size - 4 starts inside the file but has no room for its three
    // items.
    const Case cases[] = {
        {"group count past the file", zelk_test::kScenarioGroupCountAt, 0x10000000},
        {"group table misaligned", zelk_test::kScenarioGroupTableAt, 61},
        {"chapter count past the file", zelk_test::kScenarioChapterCountAt, 0x7FFFFFFF},
        {"trigger count past the file", zelk_test::kScenarioTriggerCountAt, 0x40000000},
        {"entry count past the file", g0 + 8, 1000},
        {"group name past the file", g0, 0x00FFFFFF},
        {"entries inside the header", g0 + 4, 8},
        {"entries over the group table", g0 + 4, uint32_t(g0)},
        {"parameter count past the file", e0 + 24, 0x20000000},
        {"entry name past the file", e0 + 4, uint32_t(good.size())},
        {"condition list past the file", e1 + 40, uint32_t(good.size() - 4)},
        {"condition list inside an entry", e1 + 40, uint32_t(e0)},
        {"group name inside an entry", g0, uint32_t(e0 + 8)},  // its terminator would be rewritten
    };
    for (const Case& c : cases) {
        // A fresh copy for each case leaves one wrong word at a time, so a refusal can be put down
        // to that word.
        std::string bad = good;
        zelk_test::put_be32_at(bad, c.at, c.value);
        auto t = Load<CFileScenarioData>(bad, 2u, 1u, 0);
        EXPECT_FALSE(t->IsConverted()) << c.what;
        // The refusal covers the whole table: even when only one entry is damaged, no group is
        // counted and no intact entry can be found.
        EXPECT_EQ(t->GetGroupCount(), 0u) << c.what;
        EXPECT_EQ(t->FindEntry(0x02000000), nullptr) << c.what;
    }
    // A string argument pointing past the end, and a name without its terminator at the end of the file.
    std::string text = good;
    // The offset of e0's parameter list is put together from four big-endian bytes. Each char goes
    // through uint8_t first, because a signed char of 0x80 or more would set all the higher bits.
    const uint32_t params = uint32_t(uint8_t(text[e0 + 20])) << 24 | uint32_t(uint8_t(text[e0 + 21])) << 16 |
                            uint32_t(uint8_t(text[e0 + 22])) << 8 | uint32_t(uint8_t(text[e0 + 23]));
    // The list opens with the kind 1 item, whose argument word, the offset of "st_town", lies 4
    // bytes in.
    zelk_test::put_be32_at(text, params + 4, uint32_t(text.size() + 100));
    EXPECT_FALSE(Load<CFileScenarioData>(text, 2u, 1u, 0)->IsConverted());
    std::string open = good;
    while (!open.empty() && open.back() == '\0') open.pop_back();
    EXPECT_FALSE(Load<CFileScenarioData>(open, 2u, 1u, 0)->IsConverted());
    // The first 40 bytes are unchanged, so what they say still describes the full file; only the
    // size tells that the rest is gone.
    EXPECT_FALSE(Load<CFileScenarioData>(good.substr(0, 40), 2u, 1u, 0)->IsConverted());
    // A missing file still gives an object that can be asked, one that stays unconverted.
    EXPECT_FALSE(LoadMissing<CFileScenarioData>(2u, 1u, 0)->IsConverted());
}

TEST_F(ScenarioTables, ASecondConversionLeavesTheImageAlone) {
    std::string bytes = zelk_test::write_scenario_data(TwoGroups());
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    CFileScenarioData t("unused.bin", 2u, 1u, 0);
    // Convert works in place on the caller's buffer, so the image itself changes from file order
    // to host order here.
    ASSERT_TRUE(t.Convert(image.data(), uint32_t(image.size())));
    const std::vector<uint8_t> once = image;
    // The second call must succeed without swapping again: on a little-endian host another swap
    // would turn each number back to file order.
    EXPECT_TRUE(t.Convert(image.data(), uint32_t(image.size())));
    EXPECT_EQ(image, once);
}

TEST_F(ScenarioTables, PlayerPositionsConvertAndAreFoundByFoldedName) {
    zelk_test::PlayerPosSpec a;
    a.name = "Park_Gate";
    // The chosen floats, 1.5, -3 and 4, have exact binary forms, so any difference comes from the
    // byte order or the field's place, not from rounding.
    a.position[0] = 1.5f;
    a.position[2] = -3.0f;
    a.valueA = 7;
    a.valueB = 9;
    zelk_test::PlayerPosSpec b;
    b.name = "alley";
    b.second[1] = 4.0f;
    b.useSecond = 1;
    auto t = Load<CFilePlayerPos>(zelk_test::write_player_pos({a, b}), 2u, 1u, 0);
    ASSERT_EQ(t->GetCount(), 2u);
    const PlayerPosEntry* e = t->GetEntry(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Str(e->Name()), "Park_Gate");
    EXPECT_FLOAT_EQ(e->position[0], 1.5f);
    EXPECT_FLOAT_EQ(e->position[2], -3.0f);
    EXPECT_EQ(e->valueA, 7u);
    EXPECT_EQ(e->valueB, 9u);
    EXPECT_EQ(t->GetEntry(1)->useSecond, 1u);
    EXPECT_FLOAT_EQ(t->GetEntry(1)->second[1], 4.0f);
    // Index 2 equals the count and is the first one out of range; a negative index is turned down
    // as well.
    EXPECT_EQ(t->GetEntry(2), nullptr);
    EXPECT_EQ(t->GetEntry(-1), nullptr);
    // The search ignores case and returns an index, so 0 is a valid hit and -1 means no match. A
    // null name is accepted and matches nothing.
    EXPECT_EQ(t->FindByName("PARK_GATE"), 0);
    EXPECT_EQ(t->FindByName("Alley"), 1);
    EXPECT_EQ(t->FindByName("nowhere"), -1);
    EXPECT_EQ(t->FindByName(nullptr), -1);
}

TEST_F(ScenarioTables, PlayerPositionsWithACountOrNameOutsideTheFileAreRefused) {
    zelk_test::PlayerPosSpec a;
    a.name = "gate";
    const std::string good = zelk_test::write_player_pos({a, a});
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Word 0 holds the table's offset. The header is 16 bytes long and the table follows it, so
    // position 16 is the first record's name offset. A count of 3 is one more than the file holds,
    // and a table at 18 is inside the file but off the 4-byte grid.
    const Case cases[] = {
        {"count past the file", zelk_test::kPlayerPosCountAt, 3},
        {"huge count", zelk_test::kPlayerPosCountAt, 0xFFFFFFFF},
        {"table inside the header", 0, 4},
        {"table in the header's last word", 0, 12},  // the names it reaches are all 0
        {"table misaligned", 0, 18},
        {"name past the file", 16, uint32_t(good.size())},
        {"name inside the table", 16, 20},  // its terminator would be rewritten
        {"name at the table's start", 16, 16},
        {"name inside the header", 16, 8},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        zelk_test::put_be32_at(bad, c.at, c.value);
        auto t = Load<CFilePlayerPos>(bad, 2u, 1u, 0);
        EXPECT_EQ(t->GetCount(), 0u) << c.what;
        EXPECT_EQ(t->GetEntry(0), nullptr) << c.what;
        // The second record, also named "gate", is intact in the name cases, yet it must not be
        // found either.
        EXPECT_EQ(t->FindByName("gate"), -1) << c.what;
    }
    // Twelve bytes are less than the 16-byte header.
    EXPECT_EQ(Load<CFilePlayerPos>(good.substr(0, 12), 2u, 1u, 0)->GetCount(), 0u);
}

TEST_F(ScenarioTables, CaptionCodeTextsThatDoNotEndInsideTheFileReadAsNone) {
    zelk_test::CaptionRecordSpec r;
    r.condition = {0x80000001u, 0u};  // no string
    r.action = {0x80000001u, 0x00FFFFFFu, 0x80000002u, 8u};  // past the end; then one inside the header words
    auto t = Load<CFileCaption>(zelk_test::write_captions({r}), 2u, 1u, 0);
    const CaptionRecord* c = t->GetRecord(0);
    ASSERT_NE(c, nullptr);
    // Zero stands for no string and stays zero; the string past the end on the next line ends up
    // the same way.
    EXPECT_EQ(c->Condition()[1], 0u);
    EXPECT_EQ(c->Action()[1], 0u);
    // A string found inside the file resolves to that place.
    const int32_t distance = int32_t(c->Action()[3] << 1) >> 1;
    // The argument now holds a distance from its own word in the low 31 bits. Shifting left and
    // back right spreads bit 30 into the sign: 0x7FFFFFFC becomes -4. Added to the word's address,
    // it must lead to byte 8 of the file.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&c->Action()[3]) + distance, reinterpret_cast<const uint8_t*>(t->table) + 8);
    EXPECT_EQ(c->Action()[3] >> 31, 0u);  // the distance back keeps the word's clear top bit: still an argument
    // A string inside the file that runs to its end without a terminator reads as none.
    zelk_test::CaptionRecordSpec tail;
    tail.action = {0x80000001u, 0u};
    // The file is written once only to learn its size. The offset's value does not alter the
    // length, so in the second file this position is where "xyz" begins.
    const uint32_t end = uint32_t(zelk_test::write_captions({tail}).size());
    tail.action[1] = end;
    auto unended = Load<CFileCaption>(zelk_test::write_captions({tail}) + "xyz", 2u, 1u, 0);
    // Unlike a bad label, a bad code text costs only its own argument: the record stays readable.
    ASSERT_NE(unended->GetRecord(0), nullptr);
    EXPECT_EQ(unended->GetRecord(0)->Action()[1], 0u);
    // A label whose bytes lie in the record array would lose its terminator to the conversion: refused.
    std::string bytes = zelk_test::write_captions({r});
    // The records start at 16 and the label's offset is at 28 within a record; the new value
    // points 8 bytes into that same record.
    zelk_test::put_be32_at(bytes, 16 + 28, 16 + 8);
    EXPECT_EQ(Load<CFileCaption>(bytes, 2u, 1u, 0)->table, nullptr);
}

}  // namespace
