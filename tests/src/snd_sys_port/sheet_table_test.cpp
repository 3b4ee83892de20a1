/*
 * Builds sheet tables in memory, installs them and checks lookups by id and by name, the group
 * derived from a name, and the refusal of damaged tables. Installing works in place on the
 * caller's buffer: name offsets are rewritten and records point into it, so the fixture keeps the
 * buffer alive until TearDown clears the table. A refused table must leave both the buffer and the
 * installed state without a trace.
 */
#include "src/snd_sys_port/sheet_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sound_data_writer.h"

namespace {

using zelk_test::SoundDefSheet;

// Holds an aligned copy of a table while it is installed.
class SheetTableTest : public ::testing::Test {
protected:
    void TearDown() override { snd_cue::ClearSheetTable(); }
    int32_t Install(const std::string& bytes) {
        // Rounds the size up to whole words and adds one zero word: 19 bytes give 6 words. The
        // exact byte size is passed on, so the padding does not count as part of the table.
        storage.assign((bytes.size() + 3) / 4 + 1, 0);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        return snd_cue::InstallSheetTable(storage.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::string Stored(size_t size) const { return std::string(reinterpret_cast<const char*>(storage.data()), size); }
    std::vector<uint32_t> storage;
};

// The last id has its top bit set. Compared as a signed number it would come before 1, so finding
// it shows that ids are compared unsigned.
const std::vector<SoundDefSheet> kSheets = {
    {1, "console"},   {3, "btl_x_hodan"},    {9, "btl_se_player_a"}, {11, "battle_se_a"},
    {20, "hact_a"},   {21, "btl_hact_b"},    {30, "chase_common"},   {31, "chase_hodan_v"},
    {32, "chase_a"},  {40, "Step_Walk"},     {41, "minig_prize"},    {42, "minig_massage_voice"},
    {43, "none_x"},   {44, "whatever"},      {45, ""},               {0x80000001u, "high_id"},
};

TEST_F(SheetTableTest, InstallsEveryLayoutVariant) {
    for (uint32_t variant : {1u, 2u, 7u}) {
        ASSERT_EQ(Install(zelk_test::write_sound_def(kSheets, {variant})), 1) << variant;
        EXPECT_EQ(snd_cue::GetSheetCount(), kSheets.size());
        for (const SoundDefSheet& s : kSheets) {
            const snd_cue::SheetRecord* r = snd_cue::FindSheetRecord(s.id);
            ASSERT_NE(r, nullptr) << s.id;
            EXPECT_EQ(r->sheetId, s.id);
            EXPECT_STREQ(snd_cue::GetSheetName(r), s.name.c_str());
        }
        EXPECT_EQ(snd_cue::FindSheetRecord(2), nullptr);
        EXPECT_EQ(snd_cue::FindSheetRecord(0xFFFFFFFFu), nullptr);
        // The name offsets now count from their own field.
        const snd_cue::SheetRecord* r = snd_cue::FindSheetRecord(3);
        // The cast to char* makes the offset count in bytes from the address of the nameOffset
        // field itself.
        EXPECT_EQ(reinterpret_cast<const char*>(&r->nameOffset) + r->nameOffset, snd_cue::GetSheetName(r));
    }
}

TEST_F(SheetTableTest, FindsSheetsByName) {
    ASSERT_EQ(Install(zelk_test::write_sound_def(kSheets)), 1);
    EXPECT_EQ(snd_cue::FindSheetIdByName("STEP_WALK", 0), 40u);
    EXPECT_EQ(snd_cue::FindSheetIdByName("step_walk", 0), 40u);
    // A length of 6 compares just the first six characters, so sheets 30, 31 and 32 all match. A
    // length of 0 asks for the whole name, which is why "chase" finds nothing.
    EXPECT_EQ(snd_cue::FindSheetIdByName("chase_", 6), 30u);  // the first match in table order
    EXPECT_EQ(snd_cue::FindSheetIdByName("chase", 0), 0u);
    EXPECT_EQ(snd_cue::FindSheetIdByName(nullptr, 0), 0u);
    EXPECT_EQ(snd_cue::FindSheetIdByName(std::string(256, 'a').c_str(), 0), 0u);
    snd_cue::ClearSheetTable();
    EXPECT_EQ(snd_cue::FindSheetIdByName("console", 0), 0u);
}

TEST_F(SheetTableTest, GroupsFollowTheNameRules) {
    ASSERT_EQ(Install(zelk_test::write_sound_def(kSheets)), 1);
    struct Case {
        uint32_t id;
        int32_t group;
    };
    // The specific prefix wins over the general one: hact_a is in group 4, btl_hact_b in 9. A name
    // that fits no rule, even an empty one, gives 27, while the unknown id 2 gives 0, the same as
    // none_x.
    const Case cases[] = {
        {1, 1},  {3, 8},  {9, 7},  {11, 7},  {20, 4},  {21, 9},  {30, 24}, {31, 25},
        {32, 26}, {40, 2}, {41, 23}, {42, 22}, {43, 0}, {44, 27}, {45, 27}, {2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(snd_cue::GetSheetGroup(c.id), c.group) << c.id;
    EXPECT_STREQ(snd_cue::GetSheetGroupName(27), "OTHER");
    EXPECT_STREQ(snd_cue::GetSheetGroupName(3), "AMB  ");
    // 27 is the last group, so 28 gets the placeholder name.
    EXPECT_STREQ(snd_cue::GetSheetGroupName(28), "?????");
}

TEST_F(SheetTableTest, RefusesCountsAndNamesOutsideTheFile) {
    const std::string good = zelk_test::write_sound_def({{5, "alpha"}, {6, "beta"}});
    const uint32_t records = zelk_test::sound_def_records_offset(1);
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // The count is the word at byte 16, and a record's name offset follows its id, hence records +
    // 4. The offsets are unsigned and wrap: 8 - records added to the start of the records gives
    // byte 8, inside the header, so a check against the end of the file alone would let it
    // through.
    const Case cases[] = {
        {"count past the end", 16, 3},
        {"count of the N words past the record list", 16, 1020},
        {"huge count", 16, 0xFFFFFFFFu},
        {"name past the end", records + 4, 0x1000},
        {"name before the file", records + 4, 0xFFFF0000u},
        {"name over the record list", records + 4, 4},
        {"name over the header words", records + 4, 8 - records},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        zelk_test::set_be_word(bad, c.offset, c.value);
        EXPECT_EQ(Install(bad), 0) << c.what;
        // Validation has to finish before the first word is changed, or a refused buffer would be
        // half converted.
        EXPECT_EQ(Stored(bad.size()), bad) << c.what << ": the refused buffer is left as it was";
        EXPECT_EQ(snd_cue::GetSheetCount(), 0u) << c.what;
    }
    // A last name without its terminator.
    std::string unterminated = good.substr(0, good.size() - 1);
    EXPECT_EQ(Install(unterminated), 0);
    // 19 bytes end inside the count word, which takes bytes 16 to 19.
    EXPECT_EQ(Install(good.substr(0, 19)), 0);
    EXPECT_EQ(Install(good), 1);
}

}  // namespace
