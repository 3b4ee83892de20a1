/*
 * Checks the dojo's data from the saved section, through the table files, to the globals the arena
 * reads at the start of a match. The first tests write through a FarmSaveBlock and read the raw
 * bytes of section 43 back, or do the reverse, so the layout is pinned from both sides. The table
 * tests build a file image in a string, deliver it to a loader and query the rows. The match tests
 * create the base training action, fill in its members, call StartMatch and look at flags and
 * arena globals; Flush then destroys the spent action before another is made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/colosseum/fighter_training_base.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/msg/caption_lookup.h"
#include "src/save_data/game_records.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/ikusei_table_writer.h"

namespace {

using zelk_test::DeliverTable;
using zelk_test::ikusei_star;

// Puts the word together byte by byte, so the result does not depend on the host's byte order. The
// bytes are widened to uint32_t first, because shifting a promoted int by 24 could run into the
// sign bit.
int32_t Le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// ---- the save block

using FarmBlock = DojoTest;

TEST_F(FarmBlock, FieldsSitAtTheirOffsetsAsLittleEndianWords) {
    FarmSaveBlock b = Block();
    b.SetCurrentDisciple(3);
    b.SetWord(2, kFdStatB, 0x01020304);
    b.SetWord(4, kFdStatCCap, 77);
    b.SetFacilityLevel(8, 2);
    b.SetSpecialScheduleKind(kFarmSpecialMatchC);
    b.SetRegularSlot(3, 6);
    b.SetPerDiscipleWord(4, 9);
    // Byte 260 is counted from the start of the disciple's record, unlike the word numbers above;
    // GetUnlockByte(1, 0) below reads this same byte.
    b.SetByte(1, 260, 5);
    const uint8_t* s = Section();
    EXPECT_EQ(Le32(s + 4), 3);
    // Disciple records are 312 bytes from byte 8: disciple 2's word 1, disciple 4's last word (77).
    EXPECT_EQ(s[8 + 312 * 2 + 4], 0x04);
    EXPECT_EQ(Le32(s + 8 + 312 * 2 + 4), 0x01020304);
    // 77 is both the word number and the value stored. The word lies at 8 + 1248 + 308 = 1564, the
    // last four bytes before the records end at 1568.
    EXPECT_EQ(Le32(s + 8 + 312 * 4 + 4 * 77), 77);
    EXPECT_EQ(8 + 312 * 5, 1568);
    // Facility levels are words from 1568, so facility 8 is at 1600, right before the rating at
    // 1604. The regular slots start at 1608, and slot 3 at 1620 is followed directly by the
    // special schedule at 1624.
    EXPECT_EQ(Le32(s + 1568 + 4 * 8), 2);
    EXPECT_EQ(Le32(s + 1608 + 4 * 3), 6);
    EXPECT_EQ(Le32(s + 1624), kFarmSpecialMatchC);
    // The per-disciple words start at 1632, after the score at 1628; disciple 4 has the fifth, at
    // 1648.
    EXPECT_EQ(Le32(s + 1632 + 16), 9);
    EXPECT_EQ(s[8 + 312 + 260], 5);
    EXPECT_EQ(b.GetUnlockByte(1, 0), 5);
    // The rating and the score are read where the section's own rules store them.
    ComputeFame(Section());
    EXPECT_EQ(b.GetFarmRating(), Le32(s + 1604));
    ComputeOverallScore(Section());
    EXPECT_EQ(b.GetDojoScore(), Le32(s + 1628));
}

TEST_F(FarmBlock, AgreesWithTheSectionsOwnAccessors) {
    // Record word w is the section's word w + 2 of that disciple.
    FarmSaveBlock b = Block();
    // The two extra words are the 8 bytes in front of disciple 0's record: the section's accessor
    // counts from the section start, the block's from the record.
    for (int32_t d = 0; d < 5; ++d)
        for (int32_t w : {kFdStatA, kFdHpMaxCap, kFdEquippedSkill0, kFdSkillMask, kFdSpecialMoveMask, kFdRating, kFdStatACap})
            EXPECT_EQ(b.GetWord(d, w), GetTrainingWord(Section(), d, w + 2)) << d << " " << w;
    // A fresh game: the week is empty and no skill is equipped.
    EXPECT_EQ(b.GetSpecialScheduleKind(), kFarmSpecialNone);
    // GetWord gives the stored word unchanged, so this shows that a new game really stores the
    // empty mark, and not just that GetEquippedSkill would turn some other value into it.
    EXPECT_EQ(b.GetWord(0, kFdEquippedSkill0), kFarmEmptySlot);
    EXPECT_EQ(b.GetWord(0, kFdEquippedSpecialMove), kFarmEmptySlot);
}

// The current disciple comes from the save and may hold any number. One outside 0 to 4 resolves to
// -1, after which reads give 0 and writes are dropped instead of landing in another part of the
// section.
TEST_F(FarmBlock, AStoredDiscipleOutsideTheFiveReachesNoRecord) {
    FarmSaveBlock b = Block();
    const std::vector<uint8_t> before(Section(), Section() + farm_block::kBlockBytes);
    for (int32_t bad : {-1, 5, 7, 1000}) {
        // Written straight into the section, so the stray number is in place whatever
        // SetCurrentDisciple would accept.
        std::memcpy(Section() + 4, &bad, 4);
        EXPECT_EQ(b.ResolveDisciple(farm_block::kCurrent), -1);
        EXPECT_EQ(b.GetWord(farm_block::kCurrent, kFdStatA), 0);
        b.SetWord(farm_block::kCurrent, kFdStatA, 99);
        b.SetByte(farm_block::kCurrent, 0, 99);
        b.SetPerDiscipleWord(farm_block::kCurrent, 99);
        b.SetMorale(farm_block::kCurrent, 99);
    }
    // The loop itself changed bytes 4 to 7. They are put back first, so that any difference left
    // in the comparison comes from a setter.
    std::memcpy(Section() + 4, before.data() + 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(Section(), Section() + farm_block::kBlockBytes), before);
    // The same holds for numbers passed in directly: disciple 6 and word number kFdWords both read
    // as 0.
    EXPECT_EQ(b.GetWord(6, kFdStatA), 0);
    EXPECT_EQ(b.GetWord(0, kFdWords), 0);
}

TEST_F(FarmBlock, HpMaxStaysWithinOneAndItsCap) {
    FarmSaveBlock b = Block();
    // The cap is read from the disciple's own record, so it has to be stored before SetHpMax is
    // called. With 650, a value of 651 is stored as 650, and 0 or less as 1.
    b.SetWord(1, kFdHpMaxCap, 650);
    const struct {
        int32_t value, stored;
    } cases[] = {{-1000, 1}, {0, 1}, {1, 1}, {400, 400}, {650, 650}, {651, 650}};
    for (const auto& c : cases) {
        b.SetHpMax(1, c.value);
        EXPECT_EQ(b.GetWord(1, kFdHpMax), c.stored) << c.value;
    }
}

// SetWord stores a word as it is, and the equipped getters do the checking: 0 to 9 come back
// unchanged, anything else as kFarmEmptySlot. Code that reads these words with GetWord sees the
// stray number.
TEST_F(FarmBlock, StrayEquippedWordsReadAsEmpty) {
    FarmSaveBlock b = Block();
    const struct {
        int32_t stored, read;
    } cases[] = {{0, 0}, {9, 9}, {10, kFarmEmptySlot}, {-1, kFarmEmptySlot}, {kFarmEmptySlot, kFarmEmptySlot}, {1000, kFarmEmptySlot}};
    for (const auto& c : cases) {
        b.SetWord(1, kFdEquippedSkill0 + 2, c.stored);
        b.SetWord(1, kFdEquippedSpecialMove, c.stored);
        EXPECT_EQ(b.GetEquippedSkill(1, 2), c.read) << c.stored;
        EXPECT_EQ(b.GetEquippedSpecialMove(1), c.read) << c.stored;
        // The second condition matters for the kFarmEmptySlot row: there the word read equals the
        // word stored, yet asking for the empty mark must not count as having a skill.
        EXPECT_EQ(b.HasEquippedSkill(1, c.stored), c.read == c.stored && c.read != kFarmEmptySlot) << c.stored;
    }
    EXPECT_EQ(b.GetEquippedSkill(1, 3), kFarmEmptySlot);
}

TEST_F(FarmBlock, SkillBitsRecordsAndTheNextDisciple) {
    FarmSaveBlock b = Block();
    b.SetWord(3, kFdSkillMask, 0);
    b.SetSkillBit(3, 0);
    b.SetSkillBit(3, 9);
    b.SetSkillBit(3, 10);  // no such skill
    // Skills are numbered from the top bit down: skill 0 is 0x80000000 and skill 9 is 0x80000000
    // >> 9 = 0x00400000. Skill 10 would have added 0x00200000.
    EXPECT_EQ(uint32_t(b.GetWord(3, kFdSkillMask)), 0x80400000u);
    EXPECT_TRUE(b.TestSkillBit(3, 9));
    EXPECT_FALSE(b.TestSkillBit(3, 1));
    // Both counters start at or next to their limits. The total stays at 99999, while the wins
    // against kind 4 go from 9998 to 9999 with the first win and stay there with the second.
    b.SetWord(3, kFdWins, 99999);
    b.SetWord(3, kFdOpponentWins0 + 4, 9998);
    b.RecordWin(3, 4);
    b.RecordWin(3, 4);
    EXPECT_EQ(b.GetWord(3, kFdWins), 99999);
    EXPECT_EQ(b.GetWord(3, kFdOpponentWins0 + 4), 9999);
    b.RecordLoss(3, 20);  // outside the fifteen kinds: the total only
    EXPECT_EQ(b.GetWord(3, kFdLosses), 1);
    b.AddPrizeMoney(3, 1500);
    EXPECT_EQ(b.GetWord(3, kFdPrizeMoney), 1500);
    b.SetCurrentDisciple(3);
    // The first call goes from 3 to 4 and the second stays at 4: advancing stops at the last
    // disciple and does not wrap to 0.
    b.AdvanceCurrentDisciple();
    b.AdvanceCurrentDisciple();
    EXPECT_EQ(b.GetCurrentDisciple(), 4);
}

TEST_F(FarmBlock, TheArenasRecordsFollowTheBlock) {
    FarmSaveBlock b = Block();
    b.SetCurrentDisciple(2);
    b.SetWord(4, kFdStatA, 61);
    b.SetWord(4, kFdMorale, 33);
    b.SetWord(4, kFdHpMax, 777);
    b.SetWord(4, kFdOpponentWins0 + 2, 3);
    // The arena's records are copies, brought up to date by this call, so it has to come after the
    // writes to the block.
    SyncTrainingRecords();
    const TrainingStats* r = GetTrainingRecord(4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, 61);
    EXPECT_EQ(r->second, 33);
    EXPECT_EQ(r->maxHp, 777);
    // The entry tells whether that kind was ever beaten, not how often: three wins give 1.
    EXPECT_EQ(r->kindEntries[2], 1);
    EXPECT_EQ(r->kindEntries[3], 0);
    // Number 5, one past the last disciple, stands for the current one, here disciple 2.
    EXPECT_EQ(GetTrainingRecord(5), &GetFighterTrainingState().records[2]);
}

// ---- comment conditions and tables

TEST(CommentCondition, HoldsByTheCellsRule) {
    // A plain number holds for values from that number up, a starred one for values below it, so a
    // starred 0 can never hold. An absent or empty cell sets no condition. A number too large for
    // 32 bits is held at 0xFFFFFFFF, which is why just that value meets "99999999999".
    const std::string star30 = ikusei_star("30"), star0 = ikusei_star("0");
    const struct {
        const char* cell;
        uint32_t value;
        bool holds;
    } cases[] = {
        {nullptr, 0, true},        {"", 12345, true},        {"30", 30, true},          {"30", 1000, true},
        {"30", 29, false},         {star30.c_str(), 0, true}, {star30.c_str(), 29, true}, {star30.c_str(), 30, false},
        {star0.c_str(), 0, false}, {star0.c_str(), 5, false}, {"abc", 0, true},          {"99999999999", 0xFFFFFFFEu, false},
        {"99999999999", 0xFFFFFFFFu, true},
    };
    // A null cell is replaced in the message, since streaming a null char pointer is undefined.
    for (const auto& c : cases) EXPECT_EQ(MatchCommentCondition(c.cell, c.value), c.holds) << (c.cell ? c.cell : "(null)") << " " << c.value;
}

// Each condition column of a comment table is compared with its own value of the disciple's record:
// a row whose one condition is that value holds, the same row asking one more does not.
TEST_F(FarmBlock, EachCommentColumnReadsItsOwnRecordValue) {
    FarmSaveBlock b = Block();
    const int32_t d = 2;
    const std::pair<int32_t, int32_t> words[] = {{kFdHpMax, 500}, {kFdStatA, 41}, {kFdStatB, 42}, {kFdStatC, 43},
                                                 {kFdCondition, 44}, {kFdMorale, 45}, {kFdTurnsUsed, 17}, {kFdLosses, 3}};
    for (auto [w, v] : words) b.SetWord(d, w, v);
    // The comment columns for moves and skills take the number of bits set, not the mask:
    // 0xC0000000 gives 2 and 0xE0000000 gives 3.
    b.SetWord(d, kFdSpecialMoveMask, int32_t(0xC0000000u));  // two moves
    b.SetWord(d, kFdSkillMask, int32_t(0xE0000000u));        // three skills
    uint32_t values[9];
    GetCommentValues(b, d, values);
    const uint32_t own[9] = {500, 41, 42, 43, 44, 45, 2, 3, 17};
    for (uint32_t column = 0; column < 9; ++column) {
        // A plain condition means "at least", so asking the exact value and then one more pins the
        // column's value from both sides: for StatA, 41 holds and 42 does not.
        for (uint32_t ask : {own[column], own[column] + 1}) {
            // The columns before the tested one stay empty and so hold by themselves, leaving one
            // condition to decide the row. The "miss" row has none and catches the other case.
            std::vector<std::string> conditions(column + 1);
            conditions[column] = std::to_string(ask);
            // DeliverTable gives the loader a pointer into this string. It is declared before the
            // table so that it is destroyed after it.
            std::string bytes = zelk_test::write_ikusei_comment({{"hit", conditions}, {"miss", {}}});
            CFileIkuseiComment table("c", 2, 0);
            DeliverTable(table, bytes);
            ASSERT_TRUE(table.IsReady());
            EXPECT_STREQ(table.SelectComment(values), ask == own[column] ? "hit" : "miss") << "column " << column + 1 << " asks " << ask;
        }
    }
}

// Runs each test with the table image written in both byte orders; the parameter goes to the
// writer, and the loader has to give the same answers either way.
class CommentTable : public ::testing::TestWithParam<bool> {};

TEST_P(CommentTable, TheFirstRowWhoseConditionsAllHoldWins) {
    // Values in column order: HpMax, StatA, StatB, StatC, Condition, Morale, moves, skills, turns.
    std::string bytes = zelk_test::write_ikusei_comment(
        {{"strong", {"", "90"}},
         {"young", {"", "", "", "", "", "", "", "", ikusei_star("10")}},
         {"tired", {"", "", "", "", ikusei_star("20")}},
         {"any", {}}},
        GetParam());
    CFileIkuseiComment table("c", 2, 0);
    DeliverTable(table, bytes);
    ASSERT_TRUE(table.IsReady());
    const struct {
        // The last two cases sit on the edges. With 10 turns "below 10" fails, so "young" is
        // passed over; a condition of 19 is below 20 and gives "tired", while 20 is not and falls
        // through to "any".
        uint32_t values[9];
        const char* text;
    } cases[] = {
        {{300, 95, 0, 0, 60, 0, 0, 0, 40}, "strong"},
        {{300, 50, 0, 0, 60, 0, 0, 0, 9}, "young"},
        {{300, 50, 0, 0, 19, 0, 0, 0, 10}, "tired"},
        {{300, 50, 0, 0, 20, 0, 0, 0, 10}, "any"},
    };
    for (const auto& c : cases) EXPECT_STREQ(table.SelectComment(c.values), c.text);
}

TEST_P(CommentTable, NoMatchingRowGivesNoText) {
    // A starred 0 asks for a value below 0, which no unsigned value meets, so the first row is out
    // for any record.
    std::string bytes = zelk_test::write_ikusei_comment({{"never", {ikusei_star("0")}}, {"", {}}}, GetParam());
    CFileIkuseiComment table("c", 2, 0);
    DeliverTable(table, bytes);
    const uint32_t values[9] = {};
    // The second row matches but has no text: the comment stays empty.
    EXPECT_EQ(table.SelectComment(values), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CommentTable, ::testing::Values(true, false));

TEST(IkuseiTables, ARefusedOrFailedTableReadsAsEmpty) {
    std::string good = zelk_test::write_ikusei_fighter({{"300", "1", "2", "3", "4", "Name", "key"}});
    std::string truncated = good.substr(0, good.size() / 2);
    CFileIkuseiFighter cut("f", 2, 0);
    DeliverTable(cut, truncated);
    // Loaded and ready are different things: the bytes arrived, but half a table was refused.
    // Lookups then give zeros and null texts, so callers need no check of their own before asking
    // for a row.
    EXPECT_TRUE(cut.IsLoaded());
    EXPECT_FALSE(cut.IsReady());
    const IkuseiFighterRow r = cut.GetFighter(0);
    EXPECT_EQ(r.vitality, 0u);
    EXPECT_EQ(r.name, nullptr);
    CFileIkuseiComment failed("c", 2, 0);
    // Here OnLoaded is never called, so the table has no rows at all, and the lookup must cope
    // with that as well.
    zelk_test::FailLoad(failed);
    const uint32_t values[9] = {};
    EXPECT_EQ(failed.SelectComment(values), nullptr);
}

// Parameterised by byte order, like CommentTable.
class FighterTable : public ::testing::TestWithParam<bool> {};

TEST_P(FighterTable, RowsGiveVitalityValuesNameAndKey) {
    std::string bytes = zelk_test::write_ikusei_fighter(
        {{"640", "10", "20", "30", "40", "Opponent", "char_key"}, {"x12", "7", "", "", "", "", ""}, {"99999999999", "", "", "", "", "", ""}}, GetParam());
    CFileIkuseiFighter table("f", 2, 0);
    DeliverTable(table, bytes);
    ASSERT_TRUE(table.IsReady());
    const IkuseiFighterRow a = table.GetFighter(0);
    EXPECT_EQ(a.vitality, 640u);
    EXPECT_EQ(a.values[0], 10u);
    EXPECT_EQ(a.values[3], 40u);
    EXPECT_STREQ(a.name, "Opponent");
    EXPECT_STREQ(a.key, "char_key");
    // A short row with a bad cell: not decimal reads 0, absent cells read 0 or no text.
    const IkuseiFighterRow b = table.GetFighter(1);
    EXPECT_EQ(b.vitality, 0u);
    EXPECT_EQ(b.values[0], 7u);
    EXPECT_EQ(b.values[1], 0u);
    EXPECT_EQ(b.name, nullptr);
    // Too large for 32 bits, so it is held at the maximum instead of wrapping round to a small
    // vitality.
    EXPECT_EQ(table.GetFighter(2).vitality, 0xFFFFFFFFu);
    // Past the table.
    EXPECT_EQ(table.GetFighter(3).vitality, 0u);
    EXPECT_EQ(table.GetFighter(3).key, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, FighterTable, ::testing::Values(true, false));

TEST(IkuseiTables, FacilityPricesByLevel) {
    // Level 1 is priced in the third cell and level 2 in the fourth. The "kick" row ends after
    // level 1, so its level 2 is an absent cell.
    std::string bytes = zelk_test::write_ikusei_table({{"punch", "", "1000", "5000"}, {"kick", "", "0"}}, 4, false);
    CFileIkuseiFarmUpdate table("u", 2, 0);
    DeliverTable(table, bytes);
    EXPECT_EQ(table.GetPrice(0, 1), 1000u);
    EXPECT_EQ(table.GetPrice(0, 2), 5000u);
    // A written price of 0 and a missing one look the same to the caller; level 0 and rows outside
    // the table give 0 too.
    EXPECT_EQ(table.GetPrice(1, 1), 0u);
    EXPECT_EQ(table.GetPrice(1, 2), 0u);
    EXPECT_EQ(table.GetPrice(0, 0), 0u);
    EXPECT_EQ(table.GetPrice(9, 1), 0u);
    EXPECT_EQ(table.GetPrice(-1, 1), 0u);
}

TEST(IkuseiTables, DiscipleFileCodes) {
    const char* codes[] = {"qar", "vel", "nib", "fup", "zem"};
    for (int32_t d = 0; d < 5; ++d) EXPECT_STREQ(GetDiscipleFileCode(d), codes[d]);
    // There is no fallback code: a caller that builds a file name has to handle null for a
    // disciple outside 0 to 4.
    EXPECT_EQ(GetDiscipleFileCode(5), nullptr);
    EXPECT_EQ(GetDiscipleFileCode(-1), nullptr);
}

// ---- the base action's match hand-over

class MatchHandOver : public DojoTest {
protected:
    // The result is null if the id creates some other type. Tests must not delete the action: it
    // belongs to the fixture's manager, which destroys it in Flush once StartMatch has run, or in
    // TearDown.
    CActionFighterTrainingBase* Make() {
        return dynamic_cast<CActionFighterTrainingBase*>(CreateAction(kFighterTrainingBaseActionId, nullptr));
    }
};

TEST_F(MatchHandOver, VitalityIsAtLeastTwoAndAtMostFiveHundred) {
    const struct {
        int32_t value;
        // The arena gets half the dojo's value, rounded down and then kept within 2 to 500: 5
        // gives 2, 6 gives 3, 999 gives 499, and 5000 would give 2500 but is held at 500.
        uint16_t arena;
    } cases[] = {{-5, 2}, {0, 2}, {4, 2}, {5, 2}, {6, 3}, {999, 499}, {1000, 500}, {5000, 500}};
    for (const auto& c : cases) {
        CActionFighterTrainingBase* base = Make();
        ASSERT_NE(base, nullptr);
        base->m_hp = c.value;
        base->m_hpMax = c.value;
        // Any value other than 0 would do; it makes the clearing by StartMatch visible.
        g_pActionManager->m_stageWord = 0x1234;
        base->StartMatch();
        EXPECT_EQ(g_pActionManager->m_stageWord, 0) << "the stage word is cleared for the arena";
        EXPECT_EQ(GetFighterTrainingState().live.hp, c.arena) << c.value;
        EXPECT_EQ(GetFighterTrainingState().live.maxHp, c.arena) << c.value;
        Flush();
    }
}

TEST_F(MatchHandOver, MoraleLevelPicksOneFlag) {
    const struct {
        // Each 20 points of morale move the flag down by one from 1406: 59 / 20 = 2 gives 1404 and
        // 99 / 20 = 4 gives 1402. 100 would be a sixth step, which has no flag, and gets the
        // middle one, 1404.
        int32_t morale, flag;
    } cases[] = {{0, 1406}, {19, 1406}, {20, 1405}, {40, 1404}, {59, 1404}, {60, 1403}, {80, 1402}, {99, 1402}, {100, 1404}};
    for (const auto& c : cases) {
        CActionFighterTrainingBase* base = Make();
        base->m_morale = c.morale;
        base->StartMatch();
        // All five flags are tested, because the one set in the previous round has to be cleared:
        // a match must start with exactly one of them.
        for (int32_t n = 1402; n <= 1406; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1) != 0, n == c.flag) << c.morale << " " << n;
        EXPECT_EQ(GetFighterTrainingState().live.second, uint8_t(c.morale));
        Flush();
    }
}

TEST_F(MatchHandOver, SkillAndMoveWordsOutsideZeroToNineReachTheArenaEmpty) {
    CActionFighterTrainingBase* base = Make();
    base->m_skills[0] = 10;
    base->m_skills[1] = 3;
    base->m_skills[2] = -1;
    base->m_specialMove = 4;
    base->StartMatch();
    EXPECT_EQ(ArenaTrainedBlock.traits[0], 0x7FFFFFFF);
    EXPECT_EQ(ArenaTrainedBlock.traits[1], 3);
    EXPECT_EQ(ArenaTrainedBlock.traits[2], 0x7FFFFFFF);
    EXPECT_EQ(ArenaDiscipleSpecialMove, 4);
    // The move's flag is 1205 plus its number, so move 4 sets 1209.
    for (int32_t n = 1205; n <= 1214; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1) != 0, n == 1209) << n;
    Flush();
    base = Make();
    // A second match without a move: flag 1209 from the first must be gone and no other set in its
    // place.
    base->m_specialMove = 0x7FFFFFFF;
    base->StartMatch();
    EXPECT_EQ(ArenaDiscipleSpecialMove, 0x7FFFFFFF);
    for (int32_t n = 1205; n <= 1214; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), 0) << n;
}

TEST_F(MatchHandOver, DiscipleFlagCapsKindAndOpponentsReachTheArena) {
    FarmSaveBlock b = Block();
    b.SetWord(2, kFdStatACap, 81);
    b.SetWord(2, kFdStatBCap, 82);
    // The third cap goes to an opponent parameter instead of the thresholds and keeps its low 8
    // bits, so 0x1FF arrives as 0xFF.
    b.SetWord(2, kFdStatCCap, 0x1FF);
    CActionFighterTrainingBase* base = Make();
    base->m_discipleIndex = 2;
    base->m_matchKind = 21;
    base->m_statA = 0x123;  // cut to 8 bits
    const uint8_t ids[3] = {7, 8, 9};
    std::memcpy(base->m_opponentIds, ids, 3);
    base->StartMatch();
    // The disciple's flag is 880 plus the index, so index 2 sets 882 and leaves the other four
    // clear.
    for (int32_t n = 880; n <= 884; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1) != 0, n == 882) << n;
    EXPECT_EQ(ArenaTournamentKind, 21);
    EXPECT_EQ(ArenaOpponents[0], 7);
    EXPECT_EQ(ArenaOpponents[2], 9);
    EXPECT_EQ(ArenaTrainedThresholds[0], 81);
    EXPECT_EQ(ArenaTrainedThresholds[1], 82);
    EXPECT_EQ(ArenaOpponentParams[0][3], 0xFF);
    EXPECT_EQ(GetFighterTrainingState().live.a, 0x23);
    EXPECT_EQ(ArenaModeFlag, 1);
}

TEST_F(MatchHandOver, ADiscipleOutsideTheFiveSetsNoDiscipleFlagAndReadsNoRecord) {
    Flag(881);
    CActionFighterTrainingBase* base = Make();
    base->m_discipleIndex = 7;
    base->StartMatch();
    // 881 was touched beforehand, so the five flags have to be cleared even when the index selects
    // none of them.
    for (int32_t n = 880; n <= 884; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), 0) << n;
    EXPECT_EQ(ArenaTrainedThresholds[0], 0);
}

TEST_F(MatchHandOver, OpponentNamesAreCutToTheArenasField) {
    CActionFighterTrainingBase* base = Make();
    const std::string longName(200, 'N');
    // A name is cut twice: CopyName keeps 63 characters in the action's field, and StartMatch
    // keeps 31 of those in the arena's. Both leave room for the terminating zero. A null name
    // becomes an empty string.
    CActionFighterTrainingBase::CopyName(base->m_opponentNames[0], longName.c_str());
    CActionFighterTrainingBase::CopyName(base->m_opponentNames[1], "Short");
    CActionFighterTrainingBase::CopyName(base->m_opponentNames[2], nullptr);
    EXPECT_EQ(std::strlen(base->m_opponentNames[0]), 63u);
    base->StartMatch();
    EXPECT_EQ(std::string(ArenaOpponentNames[0]), std::string(31, 'N'));
    EXPECT_STREQ(ArenaOpponentNames[1], "Short");
    EXPECT_STREQ(ArenaOpponentNames[2], "");
}

TEST_F(MatchHandOver, OpponentKeysAreLookedUpAsCaptionsOfGroupSeventeen) {
    // The caption of a key names a character when it is the caption of that character's display name.
    const FighterKindEntry* kinds = GetFighterKindTable();
    // The search starts at 1 because 0 means "no character", and skips kinds without a display
    // name, since an empty name could not serve as a caption key.
    uint32_t kind = 1;
    while (kind < GetFighterKindCount() && kinds[kind].displayName[0] == '\0')
        ++kind;
    ASSERT_LT(kind, GetFighterKindCount());
    // The match goes through the text and not the key: "key1" and the kind's display name share a
    // caption in group 17, so slot 1 gets that kind.
    zelk_test::ScopedDbTextTables texts({}, {{17, "key1", "the caption"},
                                             {17, kinds[kind].displayName, "the caption"},
                                             {16, "key2", "the caption"}});
    ASSERT_TRUE(texts.Ready());
    CActionFighterTrainingBase* base = Make();
    for (int32_t i = 0; i < 3; ++i) CActionFighterTrainingBase::CopyName(base->m_opponentKeys[i], ("key" + std::to_string(i)).c_str());
    // Preset to a value other than 0, to show that a failed lookup writes 0 and does not leave the
    // slot as it was.
    ArenaOpponentKinds[0][2] = 55;
    base->StartMatch();
    EXPECT_EQ(ArenaOpponentKinds[0][1], kind);
    // key0 has no caption; key2's caption belongs to another group: those slots name no character (0).
    EXPECT_EQ(ArenaOpponentKinds[0][0], 0);
    EXPECT_EQ(ArenaOpponentKinds[0][2], 0);
    SetArenaOpponentCharacter(0, "the caption", 3, 0);  // slots above 2 are ignored
    // An empty name clears the slot that StartMatch had just filled.
    SetArenaOpponentCharacter(0, "", 1, 0);
    EXPECT_EQ(ArenaOpponentKinds[0][1], 0);
}

TEST_F(MatchHandOver, TheActionIsGoneAfterTheNextFrameStarts) {
    CActionFighterTrainingBase* base = Make();
    ASSERT_EQ(GetActionById(kFighterTrainingBaseActionId), base);
    base->StartMatch();
    // StartMatch leaves the destruction to the manager's queue, which is emptied here; base
    // dangles from this point on, so the check goes by id.
    Flush();
    EXPECT_EQ(GetActionById(kFighterTrainingBaseActionId), nullptr);
}

}  // namespace
