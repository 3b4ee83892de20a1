/*
 * Builds random-encounter tables in memory, parses them and checks the look-ups and random draws
 * made on them. A test fills a spec, Load turns it into bytes and hands them to Parse, and the
 * queries then combine the table with two pieces of global state: the story flags, which choose
 * the stage row and so the current rank, and the gameplay generator, which drives the draws. The
 * fixture resets both around each test. The later tests damage or cut the bytes and expect Parse
 * to refuse them.
 */
#include "src/file/file_random_encount.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/menu/item_name_lookup.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/random_encount_writer.h"

namespace {
namespace encount_file_test {

using zelk_test::EncounterEntrySpec;
using zelk_test::RandomEncountSpec;

// A table loaded from bytes the test keeps, with a seeded gameplay generator and clean story flags.
class EncounterTable : public ::testing::Test {
protected:
    // The flags are static and outlive a test, so they are cleared here as well as in TearDown.
    // The seed is fixed, which makes the sets collected from repeated draws the same on every run.
    void SetUp() override {
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        savedRandom = g_pMtRandom;
        random.Seed(7);
        g_pMtRandom = &random;
    }
    // The global generator points at a member of this fixture, so the saved one must be back
    // before the fixture is destroyed.
    void TearDown() override {
        g_pMtRandom = savedRandom;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
    }
    // The bytes stay in a member because Parse is given a bare pointer to them. A second Load
    // replaces them, so entries obtained before it must not be used afterwards.
    bool Load(const RandomEncountSpec& spec) {
        bytes = zelk_test::write_random_encount(spec);
        return file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    }
    // The draws the table will take next, from an independent generator in the same state.
    std::mt19937 Twin() const {
        // The twin matches only if it is made before the table's first draw, and from then on it
        // must be advanced once for each draw the table takes. One extra or forgotten call puts
        // the later expectations out of step.
        std::mt19937 twin;
        twin.seed(7);
        return twin;
    }

    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    std::string bytes;
    // The tests call Parse themselves and do not wait for a load under this name. Being declared
    // after bytes, the loader is destroyed before them.
    CFileRandomEncount file{"random_encount.bin", 2, kFileLoadAlloc, 0};
};

// Sets the four fields the filters look at most; ranks, boss mark and the rest keep the spec's
// defaults until a test changes them.
EncounterEntrySpec Entry(const std::string& group, uint8_t key, uint8_t core, const std::string& held = "") {
    EncounterEntrySpec e;
    e.group = group;
    e.kindKey = key;
    e.core = core;
    e.held = held;
    return e;
}

TEST_F(EncounterTable, StageRowNeedsBitASetAndBitBClearAndGivesRankAndDensity) {
    RandomEncountSpec s;
    // Both rows need flag (3, 1). Row 0 is closed by (4, 2) and gives rank 5; row 1 is closed by
    // (4, 3) and gives rank 7 and density 2.
    s.stages = {{3, 1, 4, 2, 5, 3}, {3, 1, 4, 3, 7, 2}};
    ASSERT_TRUE(Load(s));
    EXPECT_EQ(file.FindStageRow(), -1);
    EXPECT_EQ(file.GetRank(), 1u);   // no row
    EXPECT_EQ(file.GetDensity(0), 0u);
    CScenarioState::SetFlag(3, 1, true);
    // Both rows are open now and the first one wins.
    EXPECT_EQ(file.FindStageRow(), 0);
    EXPECT_EQ(file.GetRank(), 5u);
    CScenarioState::SetFlag(4, 2, true);  // row 0 closes, row 1 still open
    EXPECT_EQ(file.FindStageRow(), 1);
    struct Case {
        int32_t area;
        uint32_t density;
    };
    // Row 1 is current, so area 0 gets its density 2. Area 140 has a fixed 100, and areas 1 and -1
    // get 0.
    for (const Case& c : {Case{0, 2}, Case{140, 100}, Case{1, 0}, Case{-1, 0}})
        EXPECT_EQ(file.GetDensity(c.area), c.density) << c.area;
    CScenarioState::SetFlag(3, 1, false);
    EXPECT_EQ(file.GetDensity(140), 100u);  // whatever the stage row says
}

TEST_F(EncounterTable, AreaRowMatchesAreaAndCurrentRank) {
    RandomEncountSpec s;
    s.stages = {{0, 0, 1, 0, 2, 1}};
    // The two rows share area 5 and differ in rank, 1 and 2, so only the rank can tell them apart.
    s.areas = {{5, {1, 2, 3, 4, 5}, 1, {9, 9, 9, 9, 9}}, {5, {6, 7, 8, 9, 10}, 2, {11, 12, 13, 14, 15}}};
    ASSERT_TRUE(Load(s));
    ASSERT_NE(file.FindAreaRow(5), nullptr);  // rank 1 without a stage row: the row of rank 1
    EXPECT_EQ(file.FindAreaRow(5)->kindWeights[0], 1);
    // This opens the stage row, which raises the rank from 1 to 2 and moves the same look-up to
    // the second area row.
    CScenarioState::SetFlag(0, 0, true);
    const EncounterAreaRow* r = file.FindAreaRow(5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kindWeights[0], 6);
    EXPECT_EQ(r->battle[4], 15);
    EXPECT_EQ(file.FindAreaRow(6), nullptr);
}

TEST_F(EncounterTable, SizeDrawsNeedMinimumBelowMaximum) {
    RandomEncountSpec s;
    // Each row is a rank, then minimum and maximum of the ordinary count, then of the core count.
    // Rank 1 has ordinary 3 to 3 and core 1 to 4; rank 2 has ordinary 0 to 2 and core 5 to 5.
    s.sizes = {{1, 3, 3, 1, 4}, {2, 0, 2, 5, 5}};
    ASSERT_TRUE(Load(s));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(file.DrawOrdinaryCount(1), 0u);  // 3..3 draws 0, not 3
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(file.DrawCoreCount(-1));  // -1: the current rank (1)
    // Both ends of the range can be drawn.
    EXPECT_EQ(seen, (std::set<uint32_t>{1, 2, 3, 4}));
    // Core 5 to 5 is an empty range by the same rule, so the answer is 0 and not 5.
    EXPECT_EQ(file.DrawCoreCount(2), 0u);
    seen.clear();
    for (int i = 0; i < 100; ++i) seen.insert(file.DrawOrdinaryCount(2));
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 2}));
    EXPECT_EQ(file.DrawCoreCount(9), 0u);  // no row
}

TEST_F(EncounterTable, GroupEntriesCountThroughListAThenListBByItsOwnOffset) {
    // Writing list B ahead of list A in the file must change nothing. A reader that took B to
    // follow A directly would fail in the second round.
    for (bool bFirst : {false, true}) {
        RandomEncountSpec s;
        zelk_test::EncounterListSpec l0, l1;
        l0.a = {Entry("a0", 0, 0), Entry("a1", 0, 0)};
        l0.b = {Entry("b0", 0, 0)};
        l0.bBeforeA = bFirst;
        l1.a = {Entry("one", 0, 0)};
        s.lists = {l0, l1};
        ASSERT_TRUE(Load(s));
        struct Case {
            int32_t code, index;
            const char* group;
        };
        // List 0 has two A entries and one B entry: index 2 is past A, and 2 - 2 = 0 gives b0,
        // while index 3 is past both. Codes 1 and -1 both reach list 1, and code 7 answers from
        // list 0, whereas -2 gives null.
        const Case cases[] = {{0, 0, "a0"},  {0, 2, "b0"}, {0, 3, nullptr}, {0, -1, nullptr}, {-1, 0, "one"},
                              {1, 0, "one"}, {-2, 0, nullptr} /* no list 2 */, {7, 1, "a1"}};
        for (const Case& c : cases) {
            const EncounterGroupEntry* e = file.GetGroupEntry(c.code, c.index);
            if (c.group == nullptr) {
                EXPECT_EQ(e, nullptr) << c.code << " " << c.index;
            } else {
                ASSERT_NE(e, nullptr) << c.code << " " << c.index;
                EXPECT_STREQ(e->groupName, c.group) << bFirst;
            }
        }
    }
}

TEST_F(EncounterTable, EntryFieldsAndAbsentTexts) {
    RandomEncountSpec s;
    zelk_test::EncounterListSpec l;
    EncounterEntrySpec e = Entry("Fat_gang", 2, 1, "bat");
    e.list = "";
    // 450 does not fit in one byte, so a read that is too narrow would show.
    e.baseValueA = 450;
    e.boss = 1;
    e.minRank = 2;
    e.maxRank = 3;
    e.fighterKind = 17;
    l.a = {e};
    s.lists = {l};
    ASSERT_TRUE(Load(s));
    const EncounterGroupEntry* g = file.GetGroupEntry(0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->groupName, "Fat_gang");
    EXPECT_EQ(g->listName, nullptr);
    EXPECT_STREQ(g->heldObject, "bat");
    EXPECT_EQ(g->baseValueA, 450u);
    EXPECT_EQ(g->boss, 1);
    EXPECT_EQ(g->core, 1);
    EXPECT_EQ(g->kindKey, 2);
    EXPECT_EQ(g->minRank, 2);
    EXPECT_EQ(g->maxRank, 3);
    EXPECT_EQ(g->fighterKind, 17);
}

TEST_F(EncounterTable, PickTakesMatchingEntriesWithoutHeldObjects) {
    RandomEncountSpec s;
    zelk_test::EncounterListSpec l;
    EncounterEntrySpec ranked = Entry("r", 1, 1);
    ranked.minRank = 3;
    // Indices run x 0, y 1, z 2, ranked 3, w 4, and then b 5 in list B. No stage row exists, so
    // the rank is 1 and the entry with minimum rank 3 is out of range.
    l.a = {Entry("x", 1, 0), Entry("y", 1, 1), Entry("z", 1, 1, "pipe"), ranked, Entry("w", 2, 1)};
    l.b = {Entry("b", 1, 1)};
    s.lists = {l};
    ASSERT_TRUE(Load(s));
    std::set<int32_t> picked;
    for (int i = 0; i < 100; ++i) picked.insert(file.PickGroupEntry(1, 1, 0, false));
    EXPECT_EQ(picked, (std::set<int32_t>{1}));  // not the ordinary, held-object, out-of-rank or other-key ones
    EXPECT_EQ(file.PickGroupEntry(1, 1, 0, true), 5);  // list B counts on from list A
    EXPECT_EQ(file.PickGroupEntry(0, 2, 0, false), -1);
    EXPECT_EQ(file.PickGroupEntry(1, 1, -2, false), -1);  // no such list

    // While the survival battle runs, rank ranges do not count.
    CActionManager* savedManager = g_pActionManager;
    auto* actions = new CActionManager();
    // The new manager must be the global one before the action is created, so that the pick finds
    // the battle running there.
    g_pActionManager = actions;
    ASSERT_NE(CreateAction(kSurvivalBattleActionId, nullptr), nullptr);
    picked.clear();
    for (int i = 0; i < 100; ++i) picked.insert(file.PickGroupEntry(1, 1, 0, false));
    actions->DestroyAll();
    delete actions;
    g_pActionManager = savedManager;
    // Entry 3 joins because its minimum rank is ignored; z stays out, since the held-object rule
    // still applies.
    EXPECT_EQ(picked, (std::set<int32_t>{1, 3}));
}

TEST_F(EncounterTable, ListFiltersByModeBossReferenceAndCore) {
    RandomEncountSpec s;
    zelk_test::EncounterListSpec l;
    EncounterEntrySpec boss = Entry("boss_a", 0, 1);
    boss.boss = 1;
    EncounterEntrySpec bossB = Entry("boss_b", 0, 1);
    bossB.boss = 1;
    l.a = {boss, bossB, Entry("m", 0, 1, "knife"), Entry("n", 0, 1), Entry("o", 0, 0)};
    s.lists = {l};
    ASSERT_TRUE(Load(s));
    int32_t out[8];
    struct Case {
        int32_t core, reference, mode;
        std::vector<int32_t> want;
    };
    // The entries are boss_a 0, boss_b 1, m 2 (holds a knife), n 3 and o 4 (ordinary). The
    // reference is an entry index whose group a boss must not share. Mode 0 wants a held object, 1
    // wants none and 2 takes either.
    const Case cases[] = {
        {1, -1, 2, {2, 3}},     // bosses never without a reference
        {1, 0, 2, {1, 2, 3}},   // a boss of another group than the reference
        {1, 1, 2, {0, 2, 3}},
        {1, 0, 0, {2}},         // held object only
        {1, 0, 1, {1, 3}},      // none
        {0, -1, 2, {4}},
    };
    for (const Case& c : cases) {
        const uint32_t n = file.ListGroupEntries(out, 8, c.core, 0, 0, false, c.reference, c.mode);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.want) << c.core << " " << c.reference << " " << c.mode;
    }
    // Entries 1, 2 and 3 match as in the second case, but there is room for one, so one is written
    // and counted.
    EXPECT_EQ(file.ListGroupEntries(out, 1, 1, 0, 0, false, 0, 2), 1u);  // the caller's capacity holds
}

TEST_F(EncounterTable, RewardKindWalksTheWeightsModuloTheTotal) {
    RandomEncountSpec s;
    // Each entry is a key, five weights and their stored total.
    s.weights = {{3, {0, 5, 0, 5, 0}, 10}, {4, {1, 1, 1, 1, 1}, 0}, {3, {0, 0, 0, 0, 9}, 9}};
    ASSERT_TRUE(Load(s));
    std::mt19937 twin = Twin();
    for (int i = 0; i < 50; ++i) {
        const uint32_t r = twin() % 10;
        // Kinds count from 1. With weights 0, 5, 0, 5, 0 a remainder of 0 to 4 falls in kind 2 and
        // 5 to 9 in kind 4; the zero weights are never chosen. The second entry of key 3 would
        // give kind 5.
        EXPECT_EQ(file.DrawRewardKind(3), r < 5 ? 2u : 4u);  // the first entry of key 3 only
    }
    EXPECT_EQ(file.DrawRewardKind(4), 1u);  // total 0 is refused, not divided by
    EXPECT_EQ(file.DrawRewardKind(9), 1u);  // no entry
}

TEST_F(EncounterTable, RewardCellsReadColumnOfTheDrawAndClampOutside) {
    RandomEncountSpec s;
    s.grid = true;
    s.gridWidth = 10;
    s.gridHeight = 2;
    // The cells are numbered row by row, so row 1, column 4 holds 1000 + 10 + 4 = 1014.
    for (uint32_t i = 0; i < 20; ++i) s.grids[0].push_back(1000 + i);
    s.grids[1] = std::vector<uint32_t>(20, 0x00010000u | kRandomEncountNoItem);
    // The item id is the low half of the cell; the high half is filled to show that it does not
    // leak into the id.
    for (uint32_t i = 0; i < 20; ++i) s.grids[2].push_back(0xABCD0000u | (3 + i % 2));
    ASSERT_TRUE(Load(s));
    const char* names[] = {"n0", "n1", "n2", "potion", "bandage"};
    zelk_test::ItemTableTexts items(5);
    for (uint32_t i = 0; i < 5; ++i) items.Set(i, 28, names[i]);
    std::mt19937 twin = Twin();
    for (int i = 0; i < 20; ++i) {
        const uint32_t column = (twin() % 100) % 10;
        // The draw is reduced modulo 100 first and then to the grid's width of 10. Only the column
        // is random; the row is the caller's.
        EXPECT_EQ(file.DrawRewardCell(0, 1).money, 1010 + column);
        const uint32_t column2 = (twin() % 100) % 10;
        const EncounterRewardCell item = file.DrawRewardCell(2, 7);  // row past the grid: its last row
        ASSERT_TRUE(item.hasItem);
        // Row 1 starts at cell 10, an even number, so the column's parity alone decides between
        // items 3 and 4.
        EXPECT_EQ(item.itemId, 3 + column2 % 2);
        EXPECT_STREQ(item.itemText, names[3 + column2 % 2]);
        // The cell without an item still costs a draw, so the twin has to take one too.
        twin();
        const EncounterRewardCell none = file.DrawRewardCell(1, 0);
        EXPECT_FALSE(none.hasItem);  // item 1179 gives no reward text
        EXPECT_EQ(none.itemText, nullptr);
    }
    EXPECT_FALSE(file.DrawRewardCell(3, 0).hasItem);  // an absent grid
    EXPECT_EQ(file.DrawRewardCell(5, 0).money, 0u);
}

// The hostess cards (items 1035-1040) name their hostess where the text has its "%s": items 1035 and 1036 the
// third hostess, 1037 and 1038 the first, 1039 and 1040 the second; the items beside them keep their text.
TEST_F(EncounterTable, HostessCardsCarryTheirHostesssName) {
    struct Case {
        uint16_t item;
        const char* want;
    } const cases[] = {
        {1034, "card %s"}, {1035, "card C!"}, {1036, "card C!"}, {1037, "card A!"},
        {1038, "card A!"}, {1039, "card B!"}, {1040, "card B!"}, {1041, "card %s"},
    };
    zelk_test::ItemTableTexts items(1100);
    for (const Case& c : cases) items.Set(c.item, 28, c.item == 1034 || c.item == 1041 ? "card %s" : "card %s!");
    for (const Case& c : cases) {
        RandomEncountSpec s;
        s.grid = true;
        s.gridWidth = 10;
        s.gridHeight = 1;
        // The whole row holds the same item, so whichever column is drawn gives the case's card.
        s.grids[1] = std::vector<uint32_t>(10, c.item);
        ASSERT_TRUE(Load(s));
        const EncounterRewardCell cell = file.DrawRewardCell(1, 0);
        ASSERT_TRUE(cell.hasItem) << c.item;
        EXPECT_EQ(cell.itemId, c.item);
        std::string want = c.want;
        const size_t at = want.find_first_of("ABC");
        // The letter in the expected text stands for a hostess index, A for 0 to C for 2, and is
        // swapped for her name. The neighbouring items have no such letter, so at is npos for them
        // and the range check must come first.
        if (c.item >= 1035 && c.item <= 1040) want.replace(at, 1, CabaikuGirlDefaultName(uint32_t(want[at] - 'A')));
        EXPECT_EQ(std::string(cell.itemText), want) << c.item;
    }
}

// Damaged tables: every one is refused as a whole and the look-ups answer their neutral values.
TEST_F(EncounterTable, RefusesTablesOffsetsCountsAndTextsOutsideTheFile) {
    RandomEncountSpec s;
    s.stages = {{0, 0, 1, 0, 4, 2}};
    s.sizes = {{4, 0, 3, 0, 0}};
    zelk_test::EncounterListSpec l;
    l.a = {Entry("a", 0, 1)};
    l.b = {Entry("b", 0, 1)};
    s.lists = {l};
    s.weights = {{0, {1, 0, 0, 0, 0}, 1}};
    s.grid = true;
    s.grids[0] = std::vector<uint32_t>(10, 5);
    const std::string good = zelk_test::write_random_encount(s);
    // These positions are read from the intact file, so the damages land on the right fields even
    // if the writer lays the tables out elsewhere.
    const uint32_t listAt = zelk_test::read_be32(good, 24);
    const uint32_t entryA = zelk_test::read_be32(good, listAt + 4);
    const uint32_t gridAt = zelk_test::read_be32(good, 40);
    const uint32_t size = uint32_t(good.size());
    struct Damage {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each row overwrites one big-endian word: a table offset, a count, a text offset or a grid
    // dimension. The huge values are there for checks that multiply or add in 32 bits, where the
    // result could wrap back inside the file.
    const Damage damages[] = {
        {"stage table past the end", 0, size - 16},
        {"stage count too large", 4, 0x08000001u},
        {"size count wraps", 20, 0xFFFFFFFFu},
        {"list table past the end", 24, size},
        {"list A offset outside", listAt + 4, size + 100},
        {"list A count too large", listAt + 8, 1000},
        {"list B offset outside", listAt + 16, 0xFFFFFFF0u},
        {"group name offset outside", entryA, size},
        {"held object offset at the last byte without terminator", entryA + 8, size - 1},
        {"grid cells outside", gridAt, size - 8},
        {"grid height huge", gridAt + 24, 0x40000000u},
    };
    for (const Damage& d : damages) {
        // Every damage starts from a fresh copy, so a refusal is due to that one word.
        std::string bad = good;
        // With the last byte no longer zero, a text starting at size - 1 runs off the end of the
        // file.
        if (std::string(d.what).find("without terminator") != std::string::npos) bad.back() = 'x';
        zelk_test::write_be32(bad, d.at, d.value);
        CFileRandomEncount f("random_encount.bin", 2, kFileLoadAlloc, 0);
        EXPECT_FALSE(f.Parse(reinterpret_cast<const uint8_t*>(bad.data()), uint32_t(bad.size()))) << d.what;
        EXPECT_FALSE(f.IsParsed());
        EXPECT_EQ(f.GetGroupEntry(0, 0), nullptr);
        EXPECT_EQ(f.FindStageRow(), -1);
        EXPECT_EQ(f.DrawRewardKind(0), 1u);
    }
    for (uint32_t cut : {0u, 1u, 47u}) {
        CFileRandomEncount f("random_encount.bin", 2, kFileLoadAlloc, 0);
        EXPECT_FALSE(f.Parse(reinterpret_cast<const uint8_t*>(good.data()), cut)) << cut;
    }
    // A reward-weight table of two entries whose second one ends past the file (the rest of the buffer is
    // still there, so only the check can tell).
    std::string weightsPast = good;
    // Word 32 is the table's offset and word 36 its count. Two entries need more than 56 bytes but
    // no more than 64, so a start at size - 56 is refused.
    zelk_test::write_be32(weightsPast, 32, size - 56);
    zelk_test::write_be32(weightsPast, 36, 2);
    {
        CFileRandomEncount f("random_encount.bin", 2, kFileLoadAlloc, 0);
        EXPECT_FALSE(f.Parse(reinterpret_cast<const uint8_t*>(weightsPast.data()), size));
        zelk_test::write_be32(weightsPast, 32, size - 64);
        // Starting at size - 64 the same two entries fit. This also shows that a loader which
        // refused one table can parse another.
        EXPECT_TRUE(f.Parse(reinterpret_cast<const uint8_t*>(weightsPast.data()), size));
    }
    // A header that names no table is read whole or not at all.
    const std::vector<uint8_t> noTables(kRandomEncountHeaderBytes, 0);
    for (uint32_t cut : {kRandomEncountHeaderBytes - 1, kRandomEncountHeaderBytes}) {
        CFileRandomEncount f("random_encount.bin", 2, kFileLoadAlloc, 0);
        EXPECT_EQ(f.Parse(noTables.data(), cut), cut == kRandomEncountHeaderBytes) << cut;
    }
    // Truncated anywhere past the header: refused or read wholly inside what is left.
    for (uint32_t cut = 48; cut < size; ++cut) {
        // The copy is exactly cut bytes long, so a read past the cut leaves the allocation, where
        // a memory checker can see it.
        std::vector<uint8_t> part(good.begin(), good.begin() + cut);
        CFileRandomEncount f("random_encount.bin", 2, kFileLoadAlloc, 0);
        if (!f.Parse(part.data(), cut)) continue;
        const EncounterGroupEntry* e = f.GetGroupEntry(0, 0);
        if (e != nullptr) {
            // An accepted table may lack the entry, but an entry that is returned must have its
            // name.
            EXPECT_NE(e->groupName, nullptr);
        }
    }
    // The control: the undamaged bytes are accepted, so the refusals above came from the damage.
    CFileRandomEncount ok("random_encount.bin", 2, kFileLoadAlloc, 0);
    EXPECT_TRUE(ok.Parse(reinterpret_cast<const uint8_t*>(good.data()), size));
}

TEST_F(EncounterTable, TheScenarioManagersFileOneIsTheTable) {
    CScenarioManager* saved = g_pScenarioManager;
    CScenarioManager manager;
    g_pScenarioManager = &manager;
    EXPECT_EQ(GetRandomEncountFile(), nullptr);
    RandomEncountSpec s;
    ASSERT_TRUE(Load(s));
    // The getter reads this slot of the global manager and answers null while it is empty.
    manager.ready_files[kRandomEncountScenarioFile] = &file;
    EXPECT_EQ(GetRandomEncountFile(), &file);
    // The slot is emptied and the global put back before the local manager goes out of scope.
    manager.ready_files[kRandomEncountScenarioFile] = nullptr;
    g_pScenarioManager = saved;
}

}  // namespace encount_file_test
}  // namespace
