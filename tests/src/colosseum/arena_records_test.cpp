#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/colosseum/fighter_training.h"
#include "src/save_data/farm_save_block.h"
#include "src/file/file_enemy_dispose.h"
#include "tests/src/colosseum/arena_fixture.h"

namespace {

TEST(ArenaFame, LevelsFloorsAndNextThresholds) {
    struct Case {
        uint32_t points;
        int32_t level;
        uint32_t floor, next;
    };
    for (const Case c : {Case{0, 0, 0, 10000}, Case{9999, 0, 0, 10000}, Case{10000, 1, 10000, 25000}, Case{229999, 7, 175000, 230000},
                         Case{299999, 8, 230000, 300000}, Case{300000, 9, 300000, 300000}, Case{0xFFFFFFFFu, 9, 300000, 300000}}) {
        EXPECT_EQ(GetFameLevel(c.points), c.level) << c.points;
        EXPECT_EQ(GetFameLevelFloor(c.points), c.floor) << c.points;
        EXPECT_EQ(GetNextFameThreshold(c.points), c.next) << c.points;
    }
    EXPECT_EQ(kArenaFameMultipliers[8], 18u);
    EXPECT_EQ(kArenaFameMultipliers[9], 20u);
}

TEST(ArenaPairs, PairLookupAndPartnerKinds) {
    struct Case {
        int32_t fighter, pair;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{19, 2}, Case{63, 10}, Case{44, 15}, Case{62, 19}, Case{6, 0}, Case{99, 0}})
        EXPECT_EQ(FindArenaTagPair(c.fighter), c.pair) << c.fighter;
    const uint8_t saved = ArenaTagPartner;
    const int32_t kinds[6][2] = {{45, 163}, {46, 164}, {47, 162}, {48, 165}, {49, 166}, {44, 0}};
    for (const auto& k : kinds) {
        ArenaTagPartner = uint8_t(k[0]);
        EXPECT_EQ(GetArenaPartnerKind(), k[1]) << k[0];
    }
    ArenaTagPartner = saved;
    int32_t a = -1, b = -1;
    EXPECT_FALSE(GetArenaTagPairMembers(20, &a, &b));
    EXPECT_EQ(a + b, 0);
}

TEST_F(ArenaTest, SumsRunOverTheThirteenKindsAndStopAtTheRecordEdges) {
    CountArenaWin(0, 7);
    CountArenaWin(12, 7);
    CountArenaWin(13, 7);   // no kind 13
    CountArenaWin(3, 50);   // no singles record for 50
    CountArenaLoss(5, 7);
    CountArenaTagWin(4, 19);
    CountArenaTagLoss(4, 20);
    EXPECT_EQ(CountArenaWinsVs(7), 2);
    EXPECT_EQ(CountArenaLossesVs(7), 1);
    EXPECT_EQ(CountArenaWinsVs(50), 0);
    EXPECT_EQ(CountArenaTagWinsVs(19), 1);
    EXPECT_EQ(CountArenaTagLossesVs(20), 0);
    EXPECT_TRUE(HasArenaFought(5, 7));
    EXPECT_FALSE(HasArenaFought(6, 7));
    EXPECT_FALSE(HasArenaFought(13, 7));
    // The other protagonist family keeps its own copy.
    ProtagonistStandIn = 2;
    EXPECT_EQ(CountArenaWinsVs(7), 0);
    ProtagonistStandIn = 3;
    EXPECT_EQ(CountArenaWinsVs(7), 2);
}

TEST_F(ArenaTest, CountersStopAtTheirCaps) {
    Record(4, 4, 0, 3, 9998, 0);  // entries of kind 3
    CountArenaEntry(3);
    CountArenaEntry(3);
    EXPECT_EQ(GetArenaEntries(3), 9999);
    ArenaRecordWrite(4, 3978, 2, 998);
    CountTitleDefence();
    CountTitleDefence();
    EXPECT_EQ(GetTitleDefences(), 999);
    EXPECT_EQ(GetBestTitleDefences(), 999);
}

TEST_F(ArenaTest, VeteransNeedTenWinsOverBothRecords) {
    Record(2, kWinsAt, 0, 32, 5);
    Record(0, kWinsAt, 7, 32, 4);
    EXPECT_FALSE(IsArenaVeteranFighter(32));
    Record(0, kWinsAt, 8, 32, 1);
    EXPECT_TRUE(IsArenaVeteranFighter(32));
    Record(2, kWinsAt, 0, 31, 50);
    EXPECT_FALSE(IsArenaVeteranFighter(31));
}

TEST_F(ArenaTest, RostersFollowTheKindTable) {
    struct Case {
        int32_t kind, fighter, pair;
        bool in;
    };
    for (const Case c : {Case{1, 2, 20, true}, Case{1, 7, 20, false}, Case{1, 0, 20, false}, Case{1, 32, 20, false},
                         Case{1, 47, 20, false}, Case{6, 43, 20, true}, Case{6, 42, 20, false}, Case{12, 38, 20, false},
                         Case{12, 44, 20, true}, Case{4, 50, 9, true}, Case{4, 50, 10, false}, Case{4, 50, 0, false},
                         Case{4, 50, 12, true}, Case{4, 50, 11, false},
                         Case{5, 50, 19, true}, Case{5, 50, 7, false}, Case{0, 45, 20, true}, Case{0, 46, 20, false},
                         Case{13, 2, 20, false}, Case{3, 99, 20, false}})
        EXPECT_EQ(IsFighterInKindRoster(c.kind, c.fighter, c.pair), c.in) << c.kind << "/" << c.fighter << "/" << c.pair;
    Flag(1151);
    EXPECT_TRUE(IsFighterInKindRoster(1, 47, 20));
    Record(2, kLossesAt, 0, 0, 1);
    EXPECT_TRUE(IsFighterInKindRoster(1, 0, 20));
    ProtagonistStandIn = 0;
    EXPECT_FALSE(IsFighterInKindRoster(0, 45, 20));
    // Pair 0 joins the first tag kind once the third protagonist has won every kind 1-12 (kind 0 not needed).
    for (int32_t k = 1; k < 12; ++k) ArenaRecordWrite(2, kChampionshipsAt + 2 * uint32_t(k), 2, 1);
    EXPECT_FALSE(IsFighterInKindRoster(4, 50, 0));
    ArenaRecordWrite(2, kChampionshipsAt + 2 * 12, 2, 1);
    EXPECT_TRUE(IsFighterInKindRoster(4, 50, 0));
}

TEST_F(ArenaTest, FighterStatesAndFaceCells) {
    EXPECT_EQ(GetArenaFighterState(7, false), 2);   // weapon-tournament fighter, never fought
    EXPECT_EQ(GetArenaFighterState(46, false), 3);  // needs flag 1150 everywhere
    CountArenaLoss(6, 7);
    EXPECT_EQ(GetArenaFighterState(7, false), 1);
    CountArenaWin(6, 7);
    EXPECT_EQ(GetArenaFighterState(7, false), 0);
    EXPECT_EQ(GetArenaFighterState(99, true), 3);  // in no pair
    EXPECT_EQ(GetArenaFighterState(0, true), 3);   // pair 0 is locked
    EXPECT_EQ(GetArenaFighterState(63, true), 2);

    struct Case {
        int32_t id;
        bool lock, tagRule;
        int32_t cell;
    };
    for (const Case c : {Case{46, true, false, 70}, Case{46, false, false, 46}, Case{7, true, false, 7}, Case{50, false, false, 55},
                         Case{63, true, false, 68}, Case{1, true, true, 70}, Case{0, true, false, 70}, Case{12, true, false, 12}, Case{200, false, false, 70}})
        EXPECT_EQ(GetArenaFaceCellIndex(c.id, c.lock, c.tagRule), c.cell) << c.id;
    const ArenaFaceRect locked = GetArenaFaceCell(46, true, false);
    EXPECT_FLOAT_EQ(locked.left, 6 * 0.125f);  // cell 70: column 6, row 8
    EXPECT_FLOAT_EQ(locked.right, 7 * 0.125f);
    EXPECT_FLOAT_EQ(locked.top, 8.0f / 9.0f);
    EXPECT_FLOAT_EQ(locked.bottom, 1.0f);
}

TEST_F(ArenaTest, TrainedFighterStatsFollowTheFactors) {
    FighterTrainingState& t = GetFighterTrainingState();
    const FighterTrainingState saved = t;
    ArenaTrainedBlock = {};
    // The disciple as the save data holds him; the copy of an earlier dojo visit says otherwise.
    FarmSaveBlock block = GetFarmSaveBlock();
    ASSERT_TRUE(block.IsValid());
    block.SetWord(1, kFdStatA, 60);
    block.SetWord(1, kFdStatB, 40);
    block.SetWord(1, kFdStatC, 20);
    block.SetWord(1, kFdHpMax, 900);
    block.SetWord(1, kFdHp, 300);  // run down in the dojo: the arena takes the full vitality
    t.records[1] = {};
    t.records[1].a = 99;
    // Not live: k = 5, t = 1.0.
    ComputeTrainedFighterStats(1, false);
    EXPECT_EQ(ArenaOpponentParams[1][3], 38);  // 0.5*60 + 0.2*40
    EXPECT_EQ(ArenaOpponentParams[2][3], 24);  // 0.3*60 + 0.3*20
    EXPECT_EQ(ArenaOpponentParams[3][3], 16);  // 0.2*40 + 0.4*20
    EXPECT_EQ(ArenaOpponentParams[4][3], 24);  // 0.5*40 + 0.2*20
    EXPECT_EQ(ArenaOpponentParams[0][3], 70);  // the threshold stays
    // The training masters of the bout read the same four chances.
    const uint8_t masters[4] = {38, 24, 16, 24};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GetFighterTrainingRecord().chances[i], masters[i]) << i;
    EXPECT_FLOAT_EQ(ArenaTrainedBlock.speedFactor, 0.92f);
    EXPECT_EQ(ArenaTrainedBlock.hp, 900);
    // Live, condition 30 (k 1, factor 0.5), trait 8 outside a training kind: v stays 1.
    t.live = t.records[1];
    t.live.condition = 30;
    ArenaTrainedBlock.traits[0] = 8;
    ArenaTournamentKind = 4;
    ComputeTrainedFighterStats(1, true);
    EXPECT_EQ(ArenaOpponentParams[1][3], 19);
    // Above every threshold: speed 1.2 and 99 everywhere.
    t.live.a = t.live.b = t.live.c = 90;
    ComputeTrainedFighterStats(1, true);
    EXPECT_EQ(ArenaOpponentParams[1][3], 99);
    EXPECT_FLOAT_EQ(ArenaTrainedBlock.speedFactor, 1.2f);
    ArenaTrainedBlock = {};
    t = saved;
}

TEST_F(ArenaTest, SkillConditionsReadPercentagesOfTheThresholds) {
    FighterTrainingState& t = GetFighterTrainingState();
    const TrainingStats saved = t.live;
    t.live.a = 70;   // 100 %
    t.live.b = 28;   // 40 %
    t.live.c = 250;  // 357 %, clamped to 255
    struct Case {
        int32_t n;
        bool holds;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{6, true}, Case{8, true}, Case{9, false}, Case{39, true}, Case{48, false},
                         Case{3, false}, Case{57, false}, Case{-1, false}})
        EXPECT_EQ(EvalDiscipleSkillCondition(c.n), c.holds) << c.n;
    t.live = saved;
}

// The tag records are one row of twenty pairs per kind, the same stored layout the save data's own record
// accessors read: a pair's wins and losses in one kind never show as another pair's or another kind's.
TEST_F(ArenaTest, TagRecordsKeepEachKindsRowInTheStoredLayout) {
    CountArenaTagWin(4, 12);
    CountArenaTagLoss(5, 12);
    CountArenaTagLoss(5, 12);
    CountArenaWin(7, 30);
    CountArenaLoss(9, 30);
    EXPECT_EQ(data->GetArenaEntryCountA(4, 12), 1);
    EXPECT_EQ(data->GetArenaEntryCountB(5, 12), 2);
    EXPECT_EQ(data->GetArenaFighterCountA(7, 30), 1);
    EXPECT_EQ(data->GetArenaFighterCountB(9, 30), 1);
    EXPECT_EQ(CountArenaTagWinsVs(12), 1);
    EXPECT_EQ(CountArenaTagLossesVs(12), 2);
    for (int32_t pair : {2, 11, 13}) {
        EXPECT_EQ(CountArenaTagWinsVs(pair), 0) << pair;
        EXPECT_EQ(CountArenaTagLossesVs(pair), 0) << pair;
    }
    // What the save data counts is what the arena reads.
    data->AddArenaEntryCountA(5, 3);
    data->AddArenaEntryCountB(4, 3);
    EXPECT_EQ(CountArenaTagWinsVs(3), 1);
    EXPECT_EQ(CountArenaTagLossesVs(3), 1);
    EXPECT_EQ(CountArenaTagWinsVs(13), 0);
}

// The fame points are the record's 32-bit word at +3988, as the save data lays the record out.
TEST_F(ArenaTest, FamePointsAreTheRecordWordAt3988) {
    SetArenaFame(123456);
    const uint8_t* record = data->GetArenaBlock(4);
    ASSERT_NE(record, nullptr);
    uint32_t stored = 0;
    std::memcpy(&stored, record + 3988, 4);
    EXPECT_EQ(stored, 123456u);
    ArenaRecordWrite(4, 3988, 4, 70000);
    EXPECT_EQ(GetArenaFame(), 70000u);
}

// In a training match (live) the condition band sets the factor t, trait 5 lifts the band one step, trait 9
// reads the morale band and trait 8 a win in the running training kind; abilities at their three thresholds
// give the top values.
TEST_F(ArenaTest, LiveTrainedStatsTakeTheConditionAndTraitFactors) {
    FighterTrainingState& t = GetFighterTrainingState();
    const FighterTrainingState saved = t;
    const ArenaTrainedFighter savedBlock = ArenaTrainedBlock;
    ArenaTrainedThresholds[0] = ArenaTrainedThresholds[1] = 70;
    ArenaOpponentParams[0][3] = 70;
    t.current = 1;
    t.records[1] = {};
    t.records[1].kindEntries[14 - 13] = 1;  // the current disciple has won kind 14
    struct Case {
        int32_t condition, morale, trait, kind;
        int32_t p1, p2;  // trunc((0.5 A + 0.2 B) x factors), trunc((0.3 A + 0.3 C) x factors); A 60, B 40, C 20
    };
    const Case cases[] = {
        {30, 50, -1, 3, 19, 12},   // condition band 1: 0.5
        {40, 50, -1, 3, 26, 16},   // band 2: 0.7
        {60, 50, -1, 3, 30, 19},   // band 3: 0.8
        {80, 50, -1, 3, 34, 21},   // band 4: 0.9
        {100, 50, -1, 3, 38, 24},  // band 5: 1.0
        {30, 50, 5, 3, 26, 16},    // trait 5: band 1 counts as band 2
        {100, 0, 9, 3, 30, 19},    // trait 9, morale band 0: 0.8
        {100, 20, 9, 3, 34, 21},   // morale band 1: 0.9
        {100, 40, 9, 3, 38, 24},   // morale band 2: 1.0
        {100, 60, 9, 3, 41, 26},   // morale band 3: 1.1
        {100, 80, 9, 3, 47, 30},   // morale band 4: 1.25
        {100, 50, 8, 14, 45, 28},  // trait 8 in a kind the disciple has won: 1.2
        {100, 50, 8, 15, 38, 24},  // a kind he has not won
    };
    for (const Case& c : cases) {
        t.live = {};
        t.live.a = 60, t.live.b = 40, t.live.c = 20;
        t.live.condition = uint8_t(c.condition);
        t.live.second = uint8_t(c.morale);
        ArenaTrainedBlock = {};
        ArenaTrainedBlock.traits[0] = c.trait;
        ArenaTournamentKind = c.kind;
        ComputeTrainedFighterStats(1, true);
        EXPECT_EQ(ArenaOpponentParams[1][3], c.p1) << c.condition << " " << c.morale << " trait " << c.trait;
        EXPECT_EQ(ArenaOpponentParams[2][3], c.p2) << c.condition << " " << c.morale << " trait " << c.trait;
        EXPECT_FLOAT_EQ(ArenaTrainedBlock.speedFactor, 0.92f);
    }
    // Each ability exactly at its threshold is enough for the top values; one point short of one is not.
    ArenaTrainedBlock = {};
    t.live.condition = 100;
    t.live.a = t.live.b = t.live.c = 70;
    ComputeTrainedFighterStats(1, true);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(ArenaOpponentParams[i][3], 99) << i;
    EXPECT_FLOAT_EQ(ArenaTrainedBlock.speedFactor, 1.2f);
    t.live.c = 69;
    ComputeTrainedFighterStats(1, true);
    EXPECT_EQ(ArenaOpponentParams[1][3], 49);  // 0.5 x 70 + 0.2 x 70
    EXPECT_LT(ArenaTrainedBlock.speedFactor, 1.2f);
    ArenaTrainedBlock = savedBlock;
    t = saved;
}

// The skill conditions compare whole percentages of the thresholds with "above": a value exactly at a bound
// does not hold.
TEST_F(ArenaTest, SkillConditionsHoldOnlyAboveTheirBounds) {
    FighterTrainingState& t = GetFighterTrainingState();
    const TrainingStats saved = t.live;
    ArenaTrainedThresholds[0] = ArenaTrainedThresholds[1] = 70;
    ArenaOpponentParams[0][3] = 70;
    struct Stats {
        uint8_t a, b, c;  // of 70: the percentages in the comment
        std::vector<std::pair<int32_t, bool>> holds;
    };
    const Stats cases[] = {
        {70, 35, 63, {{0, false}, {1, true}, {2, false}, {9, false}, {11, true}, {48, false}, {56, true}}},  // 100, 50, 90
        {70, 36, 64, {{0, true}, {2, true}, {9, true}, {11, true}, {48, true}}},                              // 100, 51, 91
        {49, 21, 56, {{1, false}, {6, false}, {8, false}, {11, false}, {39, false}, {47, true}, {56, true}}}, // 70, 30, 80
        {66, 22, 56, {{11, false}, {39, true}, {6, true}, {8, true}, {7, true}, {54, true}}},                 // 94, 31, 80
    };
    for (const Stats& s : cases) {
        t.live.a = s.a, t.live.b = s.b, t.live.c = s.c;
        for (const auto& [n, holds] : s.holds) EXPECT_EQ(EvalDiscipleSkillCondition(n), holds) << int(s.a) << "/" << int(s.b) << "/" << int(s.c) << " n " << n;
    }
    t.live = saved;
}

}  // namespace

#include "src/file/enemy_dispose_record.h"
#include "src/fighter/fighter_kind_table.h"
#include "tests/support/fighter_slots.h"

namespace {

TEST_F(ArenaTest, EncounterEntriesTakeTheRoundsKindsAndThePartnersCarriedHp) {
    EnemyDisposeRecord e{};
    BuildArenaFighterEntry(&e, 0, 0);  // no fighter manager: nothing written
    EXPECT_EQ(e.fighter_kind, 0);
    zelk_test::TestFighterSlots slots;
    slots.Manager();
    ArenaModeActive = 1;
    ArenaTournamentKind = 0;
    ArenaOpponentKinds[0][1] = 100;
    const uint8_t ids[3] = {3, 4, 5};
    SetArenaOpponents(ids);
    e = {};
    BuildArenaFighterEntry(&e, 1, 0);
    EXPECT_EQ(e.fighter_kind, 100);
    EXPECT_EQ(e.side, 4);
    EXPECT_EQ(e.hp, GetFighterKindEntry(100)->baseValueA + 800);  // title match: 800 more
    EXPECT_STREQ(e.item_name, "3002");                           // armed kind in the title match
    EnemyDisposeRecord untouched{};
    BuildArenaFighterEntry(&untouched, 3, 0);
    EXPECT_EQ(untouched.side, 0);

    // The tag partner: trained HP, and a carried HP that recovers 30 % only with the switch on.
    ArenaTournamentKind = 4;
    const uint8_t savedPartner = ArenaTagPartner;
    FighterTrainingState& t = GetFighterTrainingState();
    const FighterTrainingState saved = t;
    ASSERT_TRUE(GetFarmSaveBlock().IsValid());
    GetFarmSaveBlock().SetWord(2, kFdHpMax, 1000);  // the partner's full vitality, as the save data holds it
    GetFarmSaveBlock().SetWord(2, kFdHp, 10);
    ArenaTagPartner = 47;
    ArenaPartnerCarriedHp = 500;
    ArenaPartnerRecoverySwitch = 1;
    e = {};
    BuildArenaFighterEntry(&e, 0, -1);
    EXPECT_EQ(e.fighter_kind, 162);
    EXPECT_EQ(e.side, 3);
    EXPECT_STREQ(e.init_motion, "e_btlst_GAI_02");
    EXPECT_EQ(e.hp, 1000);
    EXPECT_EQ(e.half170, 800);
    ArenaPartnerCarriedHp = 900;  // 900 + 300 passes the maximum
    BuildArenaFighterEntry(&e, 0, -1);
    EXPECT_EQ(e.half170, 1000);
    ArenaPartnerRecoverySwitch = 0;
    ArenaPartnerCarriedHp = 0xFFFF;
    ArenaTagPartner = savedPartner;
    ArenaOpponentKinds[0][1] = 0;
    t = saved;
}

// A trained opponent takes its full trained vitality, 800 more in the title match, and its strength scaled
// by the speed factor; kinds 39 and 132 fight with doubled strength; kind 135 carries its weapon in every
// tournament kind.
TEST_F(ArenaTest, TrainedOpponentsAndSpecialKindsFillTheirEntries) {
    zelk_test::TestFighterSlots slots;
    slots.Manager();
    FighterTrainingState& t = GetFighterTrainingState();
    const FighterTrainingState saved = t;
    const ArenaTrainedFighter savedBlock = ArenaTrainedBlock;
    ArenaTrainedBlock = {};
    FarmSaveBlock block = GetFarmSaveBlock();
    ASSERT_TRUE(block.IsValid());
    block.SetWord(0, kFdHpMax, 700);  // fighter 45 is disciple 0, as the save data holds him
    block.SetWord(0, kFdStatA, 0);    // speed factor 0.5
    ArenaModeActive = 1;
    const uint8_t ids[3] = {45, 3, 4};
    SetArenaOpponents(ids);
    ArenaOpponentKinds[0][0] = 163;
    ArenaOpponentKinds[0][2] = 135;
    struct Case {
        int32_t tournament;
        uint16_t hp;
    };
    for (const Case c : {Case{0, 1500}, Case{2, 700}}) {
        ArenaTournamentKind = c.tournament;
        EnemyDisposeRecord e{};
        BuildArenaFighterEntry(&e, 0, 0);
        EXPECT_EQ(e.hp, c.hp) << c.tournament;
        EXPECT_EQ(e.power, GetFighterKindEntry(163)->level / 2) << c.tournament;
        for (uint8_t kind : {39, 132, 40}) {
            ArenaOpponentKinds[0][1] = kind;
            e = {};
            BuildArenaFighterEntry(&e, 1, 0);
            const uint32_t level = GetFighterKindEntry(kind)->level;
            EXPECT_EQ(e.power, kind == 40 ? level : 2 * level) << c.tournament << " kind " << int(kind);
        }
        e = {};
        BuildArenaFighterEntry(&e, 2, 0);
        EXPECT_STREQ(e.item_name, "3015") << c.tournament;
    }
    ArenaTrainedBlock = savedBlock;
    t = saved;
}

// A training bout's disciple (record 2 of the bout the placement file builds) takes its style from the first
// set flag of 880-884; with none set it is one whole row of the partner table.
TEST_F(ArenaTest, ATrainingBoutsDiscipleTakesItsStyleFromTheFirstSetFlag) {
    CActionManager manager;
    g_pActionManager = &manager;
    struct Case {
        int32_t flag;  // 0 none
        int32_t kind;
        const char* motionSet;
    };
    const Case cases[] = {{0, 164, "e_btlst_VRNS_02"}, {880, 163, "e_btlst_MIN_01"}, {882, 162, "e_btlst_GAI_02"}, {884, 166, "e_btlst_SMO_01"}};
    ArenaModeActive = 1;
    ArenaTournamentKind = 14;
    // The disciple fights with the vitality he has left of his maximum.
    FighterTrainingState& t = GetFighterTrainingState();
    const TrainingStats savedLive = t.live;
    t.live.maxHp = 400;
    t.live.hp = 150;
    for (const Case& c : cases) {
        for (int32_t n = 880; n <= 884; ++n) Flag(n, 0);
        if (c.flag != 0) Flag(c.flag);
        CFileEnemyDispose d(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
        d.BuildArenaBattle(0, 0);
        ASSERT_EQ(d.count, 3u) << c.flag;
        EXPECT_EQ(d.GetRecord(2)->side, 3) << c.flag;
        EXPECT_EQ(d.GetRecord(2)->fighter_kind, c.kind) << c.flag;
        EXPECT_STREQ(d.GetRecord(2)->init_motion, c.motionSet) << c.flag;
        EXPECT_EQ(d.GetRecord(2)->hp, 400) << c.flag;
        EXPECT_EQ(d.GetRecord(2)->half170, 150) << c.flag;
    }
    t.live = savedLive;
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
