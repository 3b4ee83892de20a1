/*
 * Runs the story rules of the hostess game, from single challenges up to whole turns, and reads
 * the outcome from numbered scenario flags, bytes of the game state and the challenge bits. A test
 * sets the flags that choose the stage, the random generator and a CabaikuStoryStats, then calls
 * an evaluate function. The picks can be foretold because the generator's state is set by hand.
 * Flags persist between calls, so loops that run several cases either clear them or rely on the
 * turn to do so.
 */
#include "src/minigame/02CabaIkusei/cabaiku_story.h"

#include <gtest/gtest.h>

#include <bit>

#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace {

class CabaikuStory : public ::testing::Test {
protected:
    void SetUp() override {
        g_pSaveData = &save;
        g_CabaikuStoryHooks = CabaikuStoryHooks{};
        // A fixed start makes the first pick known: (0 - 1) & 3 = 3.
        g_Random15State = 0;
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    void TearDown() override {
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = nullptr;
    }
    static bool IsSet(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
    // Returns a reference, so one helper both prepares a state byte and reads it after the turn.
    static uint8_t& StateByte(uint32_t at) { return cabaiku_data::State()[at]; }
    CSaveData save;
    CActionCabaikuManager clock;  // the club clock
};

TEST_F(CabaikuStory, AStyleIsMetAbove5000AndMetWellAbove7500) {
    struct Case {
        int16_t value;
        bool notMet, met, metWell;
    };
    // Both limits are exclusive: 5000 is not met and 5001 is, 7500 is not yet met well and 7501
    // is. A style met well has both flags set.
    for (const Case c : {Case{5000, true, false, false}, Case{5001, false, true, false}, Case{7500, false, true, false},
                         Case{7501, false, true, true}}) {
        CScenarioState::SetNamedFlag(652, 1);  // stage A: no new challenge is picked
        StartCabaikuStyleChallenge(2);
        EXPECT_TRUE(IsSet(669) && IsSet(670));
        CabaikuStoryStats stats;
        stats.style[2] = c.value;
        EvaluateCabaikuStyleChallenge(stats);
        // An evaluation that fails keeps the challenge active, 669 and 670, and adds 671.
        EXPECT_EQ(IsSet(670) && IsSet(671), c.notMet) << c.value;
        EXPECT_EQ(IsSet(674), c.met) << c.value;
        EXPECT_EQ(IsSet(675), c.metWell) << c.value;
        EXPECT_EQ(IsSet(669), c.notMet) << "a met challenge is no longer active";
        // Ends the challenge and its results, so that the next value is judged from a fresh start.
        ResetCabaikuChallenges();
    }
}

TEST_F(CabaikuStory, OnlyAFullSkillIsMetWell) {
    struct Case {
        int16_t value;
        bool met, metWell;
    };
    // Here the limits are inclusive, unlike those of a style: exactly 5000 meets a skill, and
    // 10000, the top, is needed to meet it well.
    for (const Case c : {Case{4999, false, false}, Case{5000, true, false}, Case{9999, true, false},
                         Case{10000, true, true}}) {
        CScenarioState::SetNamedFlag(652, 1);
        StartCabaikuSkillChallenge(1);
        CabaikuStoryStats stats;
        stats.intelligence = c.value;
        EvaluateCabaikuSkillChallenge(stats);
        EXPECT_EQ(IsSet(709), c.met) << c.value;
        EXPECT_EQ(IsSet(710), c.metWell) << c.value;
        // 705 and 706 mark this skill as still running, so they go together once it is met.
        EXPECT_EQ(IsSet(705) && IsSet(706), !c.met) << c.value;
        ResetCabaikuChallenges();
    }
}

TEST_F(CabaikuStory, AMetChallengeOutsideStageAStartsTheNextOne) {
    // Flag 652 is left clear, so meeting the challenge goes straight on to picking another.
    StartCabaikuStyleChallenge(0);
    CabaikuStoryStats stats;
    stats.style[0] = 8000;
    EvaluateCabaikuStyleChallenge(stats);
    EXPECT_TRUE(IsSet(667) && IsSet(668));
    // Generator 0: (0 - 1) & 3 = 3 is the gal challenge, not given yet.
    EXPECT_TRUE(IsSet(683) && IsSet(684));
    // Bit 0 is the neat challenge just met and bit 3 the gal challenge given in its place: 1 + 8 =
    // 9.
    EXPECT_EQ(CabaikuChallengeBits(), 0x9u);
}

TEST_F(CabaikuStory, WithEveryStyleGivenModeZeroStopsAfterThreeSteps) {
    for (int32_t s = 0; s < 4; ++s) StartCabaikuStyleChallenge(s);
    ResetCabaikuChallenges();
    // Written back after the reset: all four styles count as given while none of them is running,
    // so the search finds no free one.
    cabaiku_data::Put32(cabaiku_data::State(), cabaiku_data::kChallengeBitsAt, 0xF);
    g_Random15State = 1;  // (1 - 1) & 3 = 0, then 1, 2, 3
    PickCabaikuStyleChallenge(0, CabaikuStoryStats{});
    EXPECT_TRUE(IsSet(683)) << "the last candidate is started again";
    // 662, 676 and 669 are the candidates it passed on the way, none of which may have been
    // started.
    EXPECT_FALSE(IsSet(662) || IsSet(676) || IsSet(669));
}

// The first challenge of a hostess is a style other than the one her last dress-up left dominant.
TEST_F(CabaikuStory, TheFirstStyleChallengeStepsOffTheHostesssOwnStyle) {
    struct Case {
        uint32_t generator;
        uint8_t dominant;
        int32_t activeFlag;
    };
    // Styles 0 to 3 are neat, gorgeous, idol and gal, with the active flags 662, 676, 669 and 683,
    // which do not follow in number order. The first candidate is (generator - 1) & 3; if it is
    // the dominant style, the next one up, generator & 3, is taken.
    const Case cases[] = {
        {1, 0, 676},  // (1 - 1) & 3 = neat is hers: 1 & 3 = gorgeous
        {1, 2, 662},  // neat is not hers: neat
        {3, 2, 683},  // (3 - 1) & 3 = idol is hers: 3 & 3 = gal
    };
    for (const Case& c : cases) {
        // The turn sets 650 once a first challenge is given. Without clearing it, the later cases
        // would not count as the first pick.
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
        cabaiku_data::Hostess()[cabaiku_data::kDominantStyleAt] = c.dominant;
        g_Random15State = c.generator;
        EvaluateCabaikuTurn(0);  // no challenge started yet: the first is picked
        EXPECT_TRUE(IsSet(650));
        for (int32_t flag : {662, 676, 669, 683})
            EXPECT_EQ(IsSet(flag), flag == c.activeFlag) << c.generator << " " << int32_t(c.dominant) << " " << flag;
    }
}

TEST_F(CabaikuStory, TheEventLevelNeverWrapsBelowZeroAndStopsAtThree) {
    struct Case {
        int32_t stressEx;
        int32_t level;
    };
    // Just above 7500 the level is 1, and 5000 more adds one: 12500 gives 2 and 17500 gives 3.
    // 40000 would go further but stays at 3, and 7500 itself is still 0.
    for (const Case c : {Case{0, 0}, Case{7499, 0}, Case{7500, 0}, Case{7501, 1}, Case{9999, 1}, Case{10000, 1}, Case{12500, 2},
                         Case{17500, 3}, Case{40000, 3}}) {
        EXPECT_EQ(CabaikuEventLevel(c.stressEx), c.level) << c.stressEx;
    }
    // Through the turn: stage B, stress at its top, a play count below 3.
    CScenarioState::SetNamedFlag(653, 1);
    StateByte(cabaiku_data::kPlayCountAt) = 2;
    // 9 is no level the function can give, so the 0 checked below must have been written by the
    // turn.
    StateByte(cabaiku_data::kEventLevelAt) = 9;
    clock.SetStressToday(2000);
    CabaikuStoryStats stats;
    stats.stress = 10000;
    stats.ranking = 5;
    EvaluateCabaikuTurn(0, stats);
    EXPECT_TRUE(IsSet(736));
    EXPECT_EQ(StateByte(cabaiku_data::kEventLevelAt), 0);
}

TEST_F(CabaikuStory, TheRankTierFollowsTheRanking) {
    struct Case {
        int16_t ranking;
        bool special;
        int32_t tier;
    };
    // Up to 10 gives 733, up to 20 gives 732, and beyond that 731. With flag 748 set even ranking
    // 3 is put in 731.
    for (const Case c : {Case{10, false, 733}, Case{11, false, 732}, Case{20, false, 732}, Case{21, false, 731},
                         Case{3, true, 731}}) {
        CScenarioState::SetNamedFlag(748, c.special ? 1 : 0);
        CabaikuStoryStats stats;
        stats.ranking = c.ranking;
        EvaluateCabaikuTurn(0, stats);
        // Flags are not cleared between these cases, so this also shows that the turn takes back
        // the tier of the ranking before.
        for (int32_t tier : {731, 732, 733}) EXPECT_EQ(IsSet(tier), tier == c.tier) << c.ranking;
    }
}

TEST_F(CabaikuStory, EventsAreDrawnOnlyOnPlayCountsThatAreMultiplesOfThree) {
    struct Case {
        uint8_t plays;
        int32_t event;
    };
    // 3 and 6 draw event 0; 4 is no multiple of three and leaves 255, which stands for no event.
    for (const Case c : {Case{3, 0}, Case{4, 255}, Case{6, 0}}) {
        // Otherwise 753, 739 and 765 from the draw at 3 plays would still be set when 4 plays is
        // checked.
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(653, 1);
        CScenarioState::SetNamedFlag(763, 1);  // nothing pending from the play-count test
        StateByte(cabaiku_data::kPlayCountAt) = c.plays;
        CabaikuStoryStats stats;
        stats.ranking = 1;
        EvaluateCabaikuTurn(0, stats);
        EXPECT_EQ(StateByte(cabaiku_data::kEventAt), c.event) << int(c.plays);
        // The flag is 753 plus the event number: 753 for event 0 here, 760 for event 7 in the
        // special event test.
        EXPECT_EQ(IsSet(753), c.event == 0) << int(c.plays);
        EXPECT_EQ(IsSet(739) && IsSet(765), c.event == 0) << int(c.plays);
    }
}

TEST_F(CabaikuStory, PlayOneInAPhaseStartsTheSpecialEvent) {
    CScenarioState::SetNamedFlag(653, 1);
    CScenarioState::SetNamedFlag(763, 1);
    CScenarioState::SetNamedFlag(1634, 1);
    StateByte(cabaiku_data::kPlayCountAt) = 1;
    // Bits 4 to 6 are set and the four style bits are free. The turn must drop the former, as 0x4,
    // the idol bit, is all that remains at the end.
    cabaiku_data::Put32(cabaiku_data::State(), cabaiku_data::kChallengeBitsAt, 0x70);
    CabaikuStoryStats stats;
    stats.ranking = 1;
    EvaluateCabaikuTurn(0, stats);
    EXPECT_EQ(StateByte(cabaiku_data::kEventAt), 7);
    EXPECT_TRUE(IsSet(760) && IsSet(735) && IsSet(748) && IsSet(765));
    // The nested turn in the special mode gives the idol challenge in phase A.
    EXPECT_TRUE(IsSet(669) && IsSet(670) && IsSet(671));
    EXPECT_EQ(CabaikuChallengeBits(), 0x4u);
}

}  // namespace

namespace {

TEST_F(CabaikuStory, TheDayTellsHowManyRequestsTheClockCountsAsSatisfied) {
    struct Case {
        uint8_t total, now;
        int32_t flag;
    };
    // No satisfied request gives 745, two give 746 and five give 747. With a total of 2 the flag
    // is the same whether none or both were met now.
    const Case cases[] = {{0, 0, 745}, {2, 0, 746}, {2, 2, 746}, {5, 3, 747}};
    for (const Case& c : cases) {
        for (const int32_t n : {745, 746, 747}) CScenarioState::SetNamedFlag(n, 0);
        clock.m_requestsMet = c.total;
        clock.m_requestsMetNow = c.now;
        EvaluateCabaikuTurn(0, CabaikuStoryStats{});
        // Exactly one of the three flags may be set after the turn.
        for (const int32_t n : {745, 746, 747}) EXPECT_EQ(IsSet(n), n == c.flag) << int(c.total) << "/" << int(c.now) << " " << n;
    }
}

}  // namespace

namespace {

// Stage B clears the challenges (their done bits and flags, and 718-728) every turn; only the full reset of
// the 888 branch also forgets the club clock's satisfied requests.
TEST_F(CabaikuStory, StageBClearsTheChallengesButOnlyTheFullResetForgetsTheClocksRequests) {
    struct Case {
        bool fullReset;  // flag 888
        uint32_t bitsAfter;
        uint8_t metAfter;
    };
    for (const Case c : {Case{false, 0x5u, 2}, Case{true, 0u, 0}}) {
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
        // 650 says that a first challenge was already given, 653 selects stage B, and 763 keeps
        // the play-count test from leaving anything pending.
        for (const int32_t n : {650, 653, 763}) CScenarioState::SetNamedFlag(n, 1);
        CScenarioState::SetNamedFlag(888, c.fullReset ? 1 : 0);
        for (const int32_t n : {664, 681, 689, 699, 717, 718, 723, 728}) CScenarioState::SetNamedFlag(n, 1);
        // Not a multiple of three, so no event is drawn that could disturb the flags checked
        // below.
        StateByte(cabaiku_data::kPlayCountAt) = 4;
        // All seven challenges count as given, four styles in bits 0 to 3 and three above them, so
        // the turn has something to clear in both cases.
        cabaiku_data::Put32(cabaiku_data::State(), cabaiku_data::kChallengeBitsAt, 0x7F);
        clock.m_metRequestBits = 0x5;
        clock.m_requestsMet = 2;
        CabaikuStoryStats stats;
        stats.ranking = 20;
        EvaluateCabaikuTurn(0, stats);
        EXPECT_EQ(clock.m_metRequestBits, c.bitsAfter) << c.fullReset;
        EXPECT_EQ(clock.GetRequestsMet(), c.metAfter) << c.fullReset;
        for (const int32_t n : {664, 681, 689, 699, 717, 718, 723, 728}) EXPECT_FALSE(IsSet(n)) << c.fullReset << " " << n;
        // Without the full reset the turn then gives one style and one skill challenge afresh.
        if (!c.fullReset) {
            EXPECT_EQ(CabaikuChallengeBits() & ~0x7Fu, 0u);
            // Two bits instead of seven show that the old ones were dropped before the new ones
            // were given.
            EXPECT_EQ(std::popcount(CabaikuChallengeBits()), 2);
        } else {
            EXPECT_EQ(CabaikuChallengeBits(), 0u);
        }
    }
}

}  // namespace
