/*
 * Checks the arena's global and saved state without running a battle: starting values, kind
 * queries, setters, which matches are open, how the next title challenger is chosen, and the flags
 * changed when a match starts, runs its hooks and ends. The challenger choice depends on how many
 * choices the record already holds: ten follow a fixed list, and later ones are drawn from
 * g_Random15State using the fighters' waits. Tests of the drawn choice therefore use up the list,
 * or write the count into the record, before they seed. Much of this state is global, so tests set
 * what they rely on and some put back what they replace.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "src/colosseum/arena.h"
#include "src/colosseum/fighter_training.h"
#include "src/mission/arena_globals.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/stage_parts/stage_parts_heat_floor.h"
#include "tests/src/colosseum/arena_fixture.h"

namespace {

// The values a fresh process starts with, checked in a new process of this program.
bool FreshValuesHold() {
    // The result is a bool and not a set of expectations because it is worked out in a child
    // process, whose exit code is what the parent sees.
    bool ok = ArenaModeActive == 0 && ArenaTournamentKind == 13 && ArenaTagPartner == 45 && ArenaPartnerCarriedHp == 0xFFFF;
    for (int32_t r = 0; r < 3; ++r) ok = ok && ArenaOpponents[r] == r && ArenaRoundPrizeClass[r] == 6;
    // Five parameters by four entries: columns 0 to 2 are the rounds' opponents and column 3 is
    // the partner, who starts at 70 in the first row.
    const uint8_t params[5][4] = {{30, 30, 30, 70}, {30, 30, 30, 30}, {30, 30, 30, 30}, {30, 30, 30, 30}, {1, 1, 1, 30}};
    ok = ok && std::memcmp(params, ArenaOpponentParams, sizeof params) == 0;
    ok = ok && ArenaTrainedThresholds[0] == 70 && ArenaTrainedThresholds[1] == 70 && ArenaWeaponName[0] == '\0' && ArenaCliffCameraId == 0;
    return ok && !IsArenaKind13To28();
}

TEST(ArenaStateDeathTest, AFreshProcessStartsWithTheDocumentedValues) {
    // The threadsafe style runs the program again for the child, so its globals have their initial
    // values. A plain fork would inherit whatever earlier tests had left in them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FreshValuesHold() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(ArenaTest, KindQueriesNeedArenaMode) {
    struct Case {
        int32_t mode, kind;
        bool tag, training, training27, zeroTo12, allStar;
    };
    // The rows sit on the edges of the ranges: 13 is in both training queries, 28 only in the
    // wider one and 29 in neither. The rows with mode 0 use kinds 13 and 5, which do match in mode
    // 1, so there the mode alone makes the answers false.
    for (const Case c : {Case{0, 13, false, false, false, false, false}, Case{1, 13, false, true, true, false, false},
                         Case{1, 28, false, true, false, false, false}, Case{1, 4, true, false, false, true, false},
                         Case{1, 5, true, false, false, true, false}, Case{0, 5, false, false, false, false, false},
                         Case{1, 31, false, false, false, false, true}, Case{1, 29, false, false, false, false, false}}) {
        ArenaModeActive = c.mode;
        ArenaTournamentKind = c.kind;
        EXPECT_EQ(IsArenaKind4Or5(), c.tag) << c.kind;
        EXPECT_EQ(IsArenaKind13To28(), c.training) << c.kind;
        EXPECT_EQ(IsArenaKind13To27(), c.training27) << c.kind;
        EXPECT_EQ(IsArenaKind0To12(), c.zeroTo12) << c.kind;
        EXPECT_EQ(IsArenaAllStar(), c.allStar) << c.kind;
        // The older names read the same words.
        EXPECT_EQ(ArenaModeFlag, c.mode);
    }
}

TEST_F(ArenaTest, SettersIgnoreRoundsOfThreeOrMore) {
    // The setters count parameters from 1 and the table from 0: Param1 writes row 0 and Param5 row
    // 4.
    SetArenaOpponentParam1(2, 0x1FF);
    EXPECT_EQ(ArenaOpponentParams[0][2], 0xFF);  // the low byte
    SetArenaOpponentParam5(3, 9);
    EXPECT_EQ(ArenaOpponentParams[4][3], 30);  // the partner's entry is not a round
    // The copy serves twice: rounds 0 and 1 are compared with it after the rejected writes, and
    // the whole table is restored from it at the end.
    int32_t saved[3];
    std::memcpy(saved, ArenaRoundPrizeClass, sizeof saved);
    SetArenaRoundPrizeClass(258, 4);  // the round is taken as a byte: 258 is round 2
    EXPECT_EQ(ArenaRoundPrizeClass[2], 4);
    SetArenaRoundPrizeClass(259, 0);  // round 3: nothing written
    SetArenaRoundPrizeClass(-1, 0);   // round 255
    EXPECT_EQ(ArenaRoundPrizeClass[0], saved[0]);
    EXPECT_EQ(ArenaRoundPrizeClass[1], saved[1]);
    EXPECT_EQ(ArenaRoundPrizeClass[2], 4);
    std::memcpy(ArenaRoundPrizeClass, saved, sizeof saved);
}

TEST_F(ArenaTest, TheWeaponNameIsCutToItsBuffer) {
    SetArenaWeaponName("ITEM_ARMS_3009");
    EXPECT_STREQ(ArenaWeaponName, "ITEM_ARMS_3009");
    // Fifteen characters survive, which leaves the last byte of the buffer for the terminator.
    // ArenaCurrentItemName has to show the same cut text.
    SetArenaWeaponName("A_NAME_FAR_LONGER_THAN_THE_BUFFER");
    EXPECT_EQ(std::strlen(ArenaWeaponName), kArenaWeaponNameBytes - 1);
    EXPECT_STREQ(ArenaCurrentItemName, "A_NAME_FAR_LONG");
    // A null name empties the buffer; the previous name must not remain.
    SetArenaWeaponName(nullptr);
    EXPECT_STREQ(ArenaWeaponName, "");
}

TEST_F(ArenaTest, TheTitleMatchOpensForProtagonistZeroOrAfterEveryChampionship) {
    ProtagonistStandIn = 0;
    EXPECT_TRUE(IsArenaKindOpen(0));
    ProtagonistStandIn = 1;
    EXPECT_FALSE(IsArenaKindOpen(0));
    // Kinds 1 to 11 are not enough. Kind 0 opens only once kind 12 has been won as well, and even
    // then kinds outside 0 to 12 stay closed.
    for (int32_t k = 1; k < 12; ++k) CountArenaChampionship(k);
    EXPECT_FALSE(IsArenaKindOpen(0));
    CountArenaChampionship(12);
    EXPECT_TRUE(IsArenaKindOpen(0));
    EXPECT_TRUE(IsArenaKindOpen(3));
    EXPECT_TRUE(IsArenaKindOpen(12));
    EXPECT_FALSE(IsArenaKindOpen(13));
    EXPECT_FALSE(IsArenaKindOpen(-1));
}

TEST_F(ArenaTest, TagPairsOpenByKind) {
    struct Case {
        int32_t pair;
        bool open;
    };
    // Pair 19 is the last one and 20 is out of range. Pair 0 is closed at this point and opens
    // after the wins recorded below.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{9, true}, Case{10, true}, Case{12, true}, Case{19, true}, Case{20, false}})
        EXPECT_EQ(IsArenaTagPairOpen(c.pair), c.open) << c.pair;
    WinAllKinds(2);
    EXPECT_TRUE(IsArenaTagPairOpen(0));
}

TEST_F(ArenaTest, TheEntryRightClearsTheDefenceCountOnlyWhenTaken) {
    SetArenaTitleEntryRight(1);
    CountTitleDefence();
    CountTitleDefence();
    // Granting a right that is already held must leave the running count at 2. Taking it away
    // resets that count, while the best count keeps the 2.
    SetArenaTitleEntryRight(1);
    EXPECT_EQ(GetTitleDefences(), 2);
    EXPECT_TRUE(HasTitleEntryRight());
    SetArenaTitleEntryRight(0);
    EXPECT_EQ(GetTitleDefences(), 0);
    EXPECT_EQ(GetBestTitleDefences(), 2);
    EXPECT_FALSE(HasTitleEntryRight());
}

TEST_F(ArenaTest, SeenFlagsTouchOnlyFightersAndPairsInRange) {
    // 49 and 19 are the last valid fighter and pair. Flagging one past them must do nothing, and
    // asking about it must answer false.
    FlagArenaFighterSeen(49);
    FlagArenaFighterSeen(50);
    FlagArenaTagPairSeen(19);
    FlagArenaTagPairSeen(20);
    EXPECT_TRUE(IsArenaFighterSeen(49));
    EXPECT_FALSE(IsArenaFighterSeen(50));
    EXPECT_TRUE(IsArenaTagPairSeen(19));
    EXPECT_FALSE(IsArenaTagPairSeen(20));
    EXPECT_FALSE(IsArenaTagPairSeen(-1));
}

TEST_F(ArenaTest, TheFirstTenChallengersFollowTheFixedList) {
    // No seed is set, because these ten choices come from the list in order and not from the
    // random state.
    const int32_t expected[10] = {4, 3, 1, 8, 11, 0, 9, 10, 5, 2};
    for (int32_t i = 0; i < 10; ++i) {
        ChooseNextTitleChallenger();
        EXPECT_EQ(GetTitleChallenger(), expected[i]) << i;
    }
}

TEST_F(ArenaTest, TheWeightedChoiceTakesAnEligibleWaitingFighter) {
    // Uses up the fixed list, so that each choice in the loop below is a weighted one.
    for (int32_t i = 0; i < 10; ++i) ChooseNextTitleChallenger();
    g_Random15State = 1234;
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t before = GetTitleChallenger();
        ChooseNextTitleChallenger();
        const int32_t c = GetTitleChallenger();
        // The outgoing challenger's count restarts; the new one has waited at least five choices.
        EXPECT_EQ(GetArenaWaitingCount(before), 0);
        EXPECT_NE(c, before);
        EXPECT_GE(GetArenaWaitingCount(c), 5) << c;
        EXPECT_LE(GetTitleChallengerClass(c), 3) << c;
        // The five special fighters need veteran status, 46-49 their flags: none of them here.
        EXPECT_TRUE(c < 32 || c == 45) << c;
    }
}

// The weighted choice with fighters 0 and 1 (class 0) and 2 (class 1) waiting 10, 5 and 10 choices: waits of
// 10 weigh 15, waits of 5 weigh 10. Seed 0 draws 27 (class 0, sum 25) and then u = 22: fighter 0 covers 0-14,
// fighter 1 15-24. Seed 110 draws 77 (class 2 has no weight: drawn again), then exactly 40 (class 1): fighter 2.
// Fighters of class 4 and above never wait.
TEST_F(ArenaTest, TheWeightedChoiceWeighsTheWaitsAndDrawsTheClassBands) {
    // Byte offsets into record 4: the current challenger, the number of choices made, and then one
    // wait byte for each of the 50 fighters.
    constexpr uint32_t kChallengerAt = 3976, kChoicesAt = 3982, kWaitsAt = 3992;
    struct Case {
        uint32_t seed;
        int32_t challenger;
    };
    for (const Case c : {Case{0, 1}, Case{110, 2}}) {
        data->ResetGameData();
        ArenaRecordWrite(4, kChoicesAt, 1, 10);  // ten choices made: this one is weighted
        // Fighter 23 is the outgoing challenger, so none of the three prepared fighters is ruled
        // out for holding the place, and his own wait must end at 0.
        ArenaRecordWrite(4, kChallengerAt, 1, 23);
        for (uint32_t f = 0; f < 50; ++f) ArenaRecordWrite(4, kWaitsAt + f, 1, 0);
        // Stored one lower than the waits wanted, because a choice adds 1 to the waiting fighters
        // before it weighs them: 9, 4 and 9 become 10, 5 and 10. The others in the eligible
        // classes reach only 1, too short to carry weight.
        ArenaRecordWrite(4, kWaitsAt + 0, 1, 9);
        ArenaRecordWrite(4, kWaitsAt + 1, 1, 4);
        ArenaRecordWrite(4, kWaitsAt + 2, 1, 9);
        g_Random15State = c.seed;
        ChooseNextTitleChallenger();
        EXPECT_EQ(GetTitleChallenger(), c.challenger) << c.seed;
        EXPECT_EQ(GetArenaWaitingCount(0), 10) << c.seed;
        // With seed 0 fighter 1 is the one chosen, yet his wait still reads 5: a wait restarts
        // when a challenger leaves the place, not when he takes it.
        EXPECT_EQ(GetArenaWaitingCount(1), 5) << c.seed;
        EXPECT_EQ(GetArenaWaitingCount(3), 1) << c.seed;   // class 1: waits
        EXPECT_EQ(GetArenaWaitingCount(24), 0) << c.seed;  // class 4: never a challenger, never waits
        EXPECT_EQ(GetArenaWaitingCount(43), 0) << c.seed;  // class 6
        EXPECT_EQ(GetArenaWaitingCount(23), 0) << c.seed;  // the outgoing challenger
    }
}

TEST_F(ArenaTest, ProtagonistZeroAlwaysMeetsFighterTwo) {
    ProtagonistStandIn = 0;
    // The ten listed choices are passed over unchecked, so the loop below tests those that would
    // otherwise be drawn. Getting fighter 2 from three different seeds shows that the draw has no
    // say.
    for (int32_t i = 0; i < 10; ++i) ChooseNextTitleChallenger();
    for (uint32_t seed : {0u, 7u, 999u}) {
        g_Random15State = seed;
        ChooseNextTitleChallenger();
        EXPECT_EQ(GetTitleChallenger(), 2);
    }
}

TEST_F(ArenaTest, WaitingCountsSaturate) {
    // A byte that wrapped would end at 300 - 256 = 44; the count has to stop at 255.
    for (int32_t i = 0; i < 300; ++i) data->AddArenaWaitCount(7);
    EXPECT_EQ(GetArenaWaitingCount(7), 255);
}

// A challenger left waiting past 255 choices keeps the longest wait (and with it the full weight) instead of
// counting as if he had just fought.
TEST_F(ArenaTest, AChallengerWaitingPastTheByteKeepsTheLongestWait) {
    for (int32_t i = 0; i < 10; ++i) ChooseNextTitleChallenger();
    ASSERT_LE(GetTitleChallengerClass(7), 3);
    int32_t waited = 0;
    for (uint32_t seed : {1u, 77u, 4242u}) {
        g_Random15State = seed;
        // If fighter 7 holds the place, another choice moves him out first, since the challenger
        // in place is not waiting.
        if (GetTitleChallenger() == 7) ChooseNextTitleChallenger();
        while (GetArenaWaitingCount(7) < 255) data->AddArenaWaitCount(7);
        ChooseNextTitleChallenger();
        // When the draw picks fighter 7 himself, this seed says nothing about being passed over,
        // so it is not counted.
        if (GetTitleChallenger() == 7) continue;
        ++waited;
        // He stood at 255 before the choice added one more; a wrapped byte would read 0 and lose
        // him his weight.
        EXPECT_EQ(GetArenaWaitingCount(7), 255) << seed;
    }
    // Without this the test would pass with nothing checked if each seed had picked fighter 7.
    EXPECT_GT(waited, 0) << "fighter 7 was left waiting at least once";
}

TEST_F(ArenaTest, StartingAMatchSetsItsFlagsAndHandsItToTheMission) {
    struct Case {
        int32_t mode, kind;
        int32_t trigger;
        std::vector<int32_t> set;
    };
    // The trigger depends on mode and kind: kind 4 sets 1613 in arena mode but 1090 outside it.
    // Kinds 0 to 12 also set their own flag at 1224 plus the kind, so kind 9 sets 1233, and some
    // set a further one such as 835.
    const Case cases[] = {
        {1, 0, 1091, {1224}},       {1, 4, 1613, {1228}},        {0, 4, 1090, {1228}},
        {1, 9, 1090, {1233, 835}},  {1, 10, 1090, {1234, 836}},  {1, 11, 1090, {1235, 840}},
        {1, 12, 1090, {1236}},      {1, 20, 1052, {1052, 823}},  {1, 28, 1154, {307, 823}},
        {1, 8, 1090, {1232}},
    };
    // Each trigger flag keys its own scenario entry: the match is handed to the one of the flag it set.
    CScenarioManager scenarios;
    // Static because the local struct below indexes it from its own members, and a local class
    // cannot use the function's automatic variables that way.
    static constexpr int32_t kTriggers[5] = {1052, 1090, 1091, 1154, 1613};
    struct Installed {
        CScenarioManager* saved = g_pScenarioManager;
        ScenarioFlagRef pairs[5] = {CScenarioState::s_namedPairs[kTriggers[0]],
                                    CScenarioState::s_namedPairs[kTriggers[1]],
                                    CScenarioState::s_namedPairs[kTriggers[2]],
                                    CScenarioState::s_namedPairs[kTriggers[3]],
                                    CScenarioState::s_namedPairs[kTriggers[4]]};
        // Restoring in a destructor also covers a failed ASSERT, which leaves the test early. This
        // object is declared after the scenario manager and so is destroyed before it, which means
        // the global pointer never outlives what it points to.
        ~Installed() {
            g_pScenarioManager = saved;
            for (int i = 0; i < 5; ++i) CScenarioState::s_namedPairs[kTriggers[i]] = pairs[i];
        }
    } installed;
    g_pScenarioManager = &scenarios;
    int32_t bit = 0;
    for (int32_t trigger : kTriggers) {
        // Each trigger gets a bit of its own, from {40, 0} for 1052 to {40, 4} for 1613, and a
        // scenario number that contains the trigger. The number selected later therefore tells
        // which flag led to it.
        CScenarioState::s_namedPairs[trigger] = {40, bit++};
        scenarios.m_flagScenarios[{40, CScenarioState::s_namedPairs[trigger].bit}] = 0x70000 + trigger;
    }
    for (const Case& c : cases) {
        for (int32_t n : {307, 823, 1052, 1090, 1091, 1154, 1613, 835, 836, 840}) Flag(n, 0);
        // 1230 belongs to kind 6 (1224 + 6), which no case uses, so starting any of these matches
        // has to clear it.
        for (int32_t n = 1224; n <= 1236; ++n) Flag(n, n == 1230 ? 1 : 0);  // a stale per-kind flag
        ArenaModeActive = c.mode;
        ArenaTournamentKind = c.kind;
        // The carried HP, the pending match and the round all begin with leftover values, so the
        // resets checked below can only come from StartArenaMatch.
        ArenaPartnerCarriedHp = 300;
        GetFighterTrainingState().pendingMatch = 1;
        g_ArenaGlobals.arenaRound = 2;
        const uint8_t ids[3] = {7, 8, 9};
        SetArenaOpponents(ids);
        StartArenaMatch();
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.trigger, 1), 1) << c.kind;
        for (int32_t n : c.set) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), 1) << c.kind << " flag " << n;
        if (c.kind != 6) { EXPECT_EQ(CScenarioState::TestNamedFlag(1230, 1), 0) << c.kind; }
        EXPECT_EQ(ArenaPartnerCarriedHp, 0xFFFF);
        EXPECT_EQ(GetFighterTrainingState().pendingMatch, 0);
        EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
        EXPECT_EQ(g_ArenaGlobals.arenaKind, c.kind);
        EXPECT_EQ(g_ArenaGlobals.arenaOpponents[2], 9);
        EXPECT_EQ(g_ArenaGlobals.arenaMissionParam, 102);
        ASSERT_FALSE(scenarios.m_selections.empty()) << c.kind;
        EXPECT_EQ(scenarios.m_selections.back(), 0x70000 + c.trigger) << c.kind;
        // Emptied so that the next case cannot pass on the selection made by this one.
        scenarios.m_selections.clear();
    }
}

TEST_F(ArenaTest, KindHooksRunOnlyUnderFlag307) {
    // 1234 is the flag of kind 10 (1224 + 10). It stays set for both calls, so flag 307 alone
    // decides whether the camera id of 77 is cleared.
    Flag(1234);
    ArenaCliffCameraId = 77;
    Flag(307, 0);
    RunArenaKindHooks();
    EXPECT_EQ(ArenaCliffCameraId, 77);
    Flag(307);
    RunArenaKindHooks();
    EXPECT_EQ(ArenaCliffCameraId, 0);
}

// Under flag 1233 the kind hooks cool the active heat floor down: its heat goes back to 0.
TEST_F(ArenaTest, TheHeatFloorHookResetsTheActiveFloorsHeat) {
    CStagePartsHeatFloorGeometry floor(nullptr);
    Flag(kHeatFloorNamedFlag);
    // The floor has to be updated before the hook can find it: these updates both warm it and make
    // it the active one.
    for (int32_t i = 0; i < 50; ++i) floor.Update();  // heating: it is the active floor now
    ASSERT_EQ(GetActiveHeatFloor(), &floor);
    // Kept so that the call without flag 307 can be shown to leave the heat exactly as it was.
    const float heated = floor.m_heat;
    ASSERT_GT(heated, 0.0f);
    Flag(307, 0);
    RunArenaKindHooks();
    EXPECT_FLOAT_EQ(floor.m_heat, heated) << "no hook outside flag 307";
    Flag(307);
    RunArenaKindHooks();
    EXPECT_FLOAT_EQ(floor.m_heat, 0.0f);
}

TEST_F(ArenaTest, EndingAMatchClearsItsFlagsAndArenaMode) {
    // All of them are set first, so each 0 read afterwards is the work of EndArenaMatch. Arena
    // mode must go as well, since the kind queries answer true only while it is on.
    for (int32_t n : {307, 1090, 1613, 1052, 1157, 1307, 1314, 1321, 1093, 823}) Flag(n);
    ArenaModeActive = 1;
    EndArenaMatch();
    for (int32_t n : {307, 1090, 1613, 1052, 1157, 1307, 1314, 1321, 1093, 823}) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), 0) << n;
    EXPECT_EQ(ArenaModeActive, 0);
}

}  // namespace
