#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "src/action/screen_fade.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/cse/layout.h"
#include "tests/support/bowling_layouts.h"
#include "tests/support/bowling_sound_recorder.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"

namespace {

using namespace mng_bowling;

constexpr int32_t kSetupFlags[] = {2,   3,   104, 105, 106, 500, 502, 504, 505, 506, 507, 508, 509, 510, 511,
                                   512, 513, 514, 515, 516, 518, 519, 520, 523, 524, 525, 526, 527, 528, 529,
                                   530, 531, 532, 533, 534, 535, 536, 537, 626, 1050, 1363, 1364, 1391, 1393, 1394};

void ClearSetupFlags() {
    for (int32_t n : kSetupFlags) CScenarioState::SetNamedFlag(n, 0);
}

// A bowling manager set up for direct calls, with the game data and sound manager in place.
struct SetupRig {
    ScreenFadeState savedFade = g_ScreenFade;  // the throw result's fade must not outlive the rig
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    zelk_test::BowlingSound sound;
    zelk_test::CseProjects layouts{zelk_test::bowling_screen_projects()};
    CBowlingManager m;
    explicit SetupRig(std::initializer_list<int32_t> flags = {}) {
        ClearSetupFlags();
        ScreenFadeReset();
        for (int32_t n : flags) CScenarioState::SetNamedFlag(n, 1);
        g_pSaveData = save.get();
        CBowlingSoundManager::Set(&sound.manager);
        m.Setup();
        EXPECT_TRUE(zelk_test::load_bowling_screen(m.resources->screen));
    }
    ~SetupRig() {
        m.Shutdown();
        g_pSaveData = nullptr;
        CBowlingSoundManager::Set(nullptr);
        ClearSetupFlags();
        g_ScreenFade = savedFade;
    }
    void ReadStory() {
        m.ReadStoryMatch();
        m.ReadGameMode();
        m.ReadCharacters();
    }
    CLane& Lane() { return *m.PlayerLane(); }
    // Runs the deck machines' scripts to their ends, as the throw result does before the next throw.
    void SettleDeck() {
        Lane().setter.Finish();
        Lane().rake.Finish();
        for (CBowlingPin* p : Lane().pinSet.pins) p->UpdateBounds();
    }
    // Knocks the pins of the mask down and evaluates the throw; returns the next sequence.
    int32_t Throw(uint32_t knock, bool* over) {
        for (int32_t i = 0; i < 10; ++i)
            if (knock & (1u << i)) Lane().pinSet.pins[i]->SetActive(0);
        m.EvaluateThrow();
        const int32_t next = m.ApplyFrameRules(over);
        SettleDeck();
        if (*over) {  // the throw result hands over to the next bowler
            m.SwitchBowler();
            m.PickNextBowler();
            m.Score().SetCurrentFrame(m.IsGameOver() ? m.frameCounter - 1 : m.frameCounter);
        }
        return next;
    }
    // A banner shown since the last ClearBanners: in sight again and playing its banner animation (6).
    bool Shown(int32_t object) {
        const CSEObj* o = m.Hud()->GetObject(object);
        return o != nullptr && o->IsPlaying() && !o->IsHidden() && m.Hud()->IsInAnimation(object, 6);
    }
    void ClearBanners() {
        for (int32_t n = 24; n <= 38; ++n) m.Hud()->Stop(n, 1);
    }
    // A one-bowler game of the given mode and frames, racked and ready for the first ball.
    void StartGame(int32_t mode, int32_t frames, int32_t bowlers = 1) {
        m.gameMode = mode;
        m.SetFrameCount(frames);
        for (int32_t i = 0; i < bowlers; ++i) m.resources->bowlers.AddBowler(i);
        m.currentBowler = m.resources->GetBowler(0);
        m.waitingBowler = m.resources->NextBowler(m.currentBowler);
        m.SetPins(kFullRack, 0);
        SettleDeck();
    }
};

TEST(BowlingGameSetup, StoryFlagsChooseModeFramesOpponentAndPractice) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t mode, frames, opponent, practice, story;
    };
    const Case cases[] = {
        {{}, 0, 3, 19, 0, 0},  // nothing set: the defaults, 3 frames; mode 0 reads no opponent
        {{537}, 0, 10, 19, 0, 0},
        {{536, 537}, 0, 3, 19, 0, 0},
        {{506, 626, 504}, 2, 3, 19, 0, 0},  // the first hit decides the mode
        {{505, 534, 524}, 1, 3, 7, 0, 0},   // the first opponent flag decides
        {{505, 533}, 1, 3, 18, 0, 0},
        {{1363}, 1, 3, 6, 0, 1},  // a story match is played against character 6
        {{1050, 534}, 4, 3, 19, 0, 0},
    };
    for (const Case& c : cases) {
        SetupRig r;
        r.save->m_image[game_data::kBowlingFirstPracticeAt] = 1;
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        r.ReadStory();
        EXPECT_EQ(r.m.gameMode, c.mode) << c.flags.size();
        EXPECT_EQ(r.m.framesPerGame, c.frames) << c.mode;
        EXPECT_EQ(r.m.opponentCharacter, c.opponent) << c.mode;
        EXPECT_EQ(r.m.storyMatch, c.story) << c.mode;
        if (c.story != 0) {
            EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), 0);
            EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1);
        }
    }
}

TEST(BowlingGameSetup, TheFirstGameEverGetsOnePracticeThrow) {
    {
        SetupRig r({504});
        r.ReadStory();
        EXPECT_EQ(r.m.practicePending, 1);
        EXPECT_EQ(r.save->m_image[game_data::kBowlingFirstPracticeAt], 1);
        r.m.practicePending = 0;
        r.m.ReadGameMode();  // the byte is set now
        EXPECT_EQ(r.m.practicePending, 0);
    }
    {
        SetupRig r({2, 504});  // named flag 2 rules the practice out
        r.m.practicePending = 1;
        r.ReadStory();
        EXPECT_EQ(r.m.practicePending, 0);
        EXPECT_EQ(r.save->m_image[game_data::kBowlingFirstPracticeAt], 0);
    }
    {
        SetupRig r({506});  // the split challenge has no practice
        r.ReadStory();
        EXPECT_EQ(r.m.practicePending, 0);
    }
}

TEST(BowlingGameSetup, PlacedBowlersTakeTheirCharacterTables) {
    SetupRig r({505, 1364});
    r.save->m_image[game_data::kBowlingFirstPracticeAt] = 1;
    r.ReadStory();
    r.m.PlaceBowlers();
    CBowlingHuman* player = r.m.resources->GetBowler(r.m.playerBowlerSlot);
    CBowlingHuman* opponent = r.m.resources->GetBowler(r.m.opponentBowlerSlot);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(player->isPlayer, 1);
    EXPECT_EQ(player->routine->padControlled, 1);
    EXPECT_EQ(player->currentSlot, 0);
    EXPECT_EQ(opponent->character, 6);
    EXPECT_EQ(opponent->routine->padControlled, 0);
    EXPECT_EQ(opponent->routine->level, 2);  // story variant 1
    EXPECT_EQ(opponent->routine->styles, r.m.ThrowStyles()->GetSet(0));
    EXPECT_EQ(r.m.hostessOpponent, 0);
    EXPECT_EQ(r.m.resources->bowlers.Count(), 2u);
}

// The hostesses are characters 9 to 18; an opponent among them makes the game a hostess match.
TEST(BowlingGameSetup, OpponentsNineToEighteenAreHostesses) {
    const struct {
        int32_t flag;
        int32_t character, hostess;
    } cases[] = {{525, 9, 1}, {533, 18, 1}, {534, 7, 0}};
    for (const auto& c : cases) {
        SetupRig r({505, c.flag});
        r.save->m_image[game_data::kBowlingFirstPracticeAt] = 1;
        r.ReadStory();
        r.m.PlaceBowlers();
        ASSERT_EQ(r.m.opponentCharacter, c.character) << c.flag;
        EXPECT_EQ(r.m.hostessOpponent, c.hostess) << c.character;
    }
}

TEST(BowlingGameSetup, APerfectGameShowsItsMarkOnTheLastStrikeAndUnlocksTheTrophyOnce) {
    struct Case {
        int32_t frames, mode, bowlers;
        int32_t trophies;
    };
    const Case cases[] = {{10, 0, 1, 1}, {3, 0, 1, 1}, {10, 3, 1, 0}};
    for (const Case& c : cases) {
        SetupRig r;
        r.StartGame(c.mode, c.frames, c.bowlers);
        const int32_t calls = g_TrophyUnlockCalls;
        int32_t throws = 0, markThrow = -1, trophyThrow = -1;
        std::vector<int32_t> freshRacks;
        for (int32_t next = Seq_Stance; next != Seq_GameOver && throws < 40;) {
            bool over = false;
            r.ClearBanners();
            const int32_t calls0 = g_TrophyUnlockCalls;
            next = r.Throw(r.Lane().pinSet.standingMask, &over);
            ++throws;
            if (r.Shown(38)) markThrow = throws;
            if (g_TrophyUnlockCalls != calls0) trophyThrow = throws;
            if (r.m.frameCounter == c.frames - 1 || (over && r.m.frameCounter == c.frames))
                freshRacks.push_back(r.Lane().pinSet.standingMask == kFullRack ? 1 : 0);
        }
        EXPECT_EQ(throws, c.frames + 2) << c.frames;
        EXPECT_EQ(markThrow, c.frames + 2) << c.frames;
        EXPECT_EQ(g_TrophyUnlockCalls - calls, c.trophies) << c.mode;
        if (c.trophies != 0) { EXPECT_EQ(trophyThrow, 3); }
        EXPECT_EQ(r.m.Score().GetFrameTotal(0, c.frames - 1), c.frames * 30) << c.frames;
        if (c.mode == 0) {
            r.m.SaveBestScore();
            r.m.SetResultFlags();
            EXPECT_EQ(r.save->GetBowlingBest(c.frames), c.frames * 30);
            EXPECT_EQ(r.save->GetBowlingBest(c.frames == 10 ? 3 : 10), 0) << "the other game length keeps its best";
            // 300 is the perfect 10-frame game; a perfect 3-frame game (90) is below 150.
            EXPECT_EQ(CScenarioState::TestNamedFlag(502, 1), c.frames == 10 ? 1 : 0) << c.frames;
            EXPECT_EQ(CScenarioState::TestNamedFlag(500, 1), 0) << c.frames;
        }
    }
}

// Each evaluated throw opens the result view (a 3.5-degree shot of the pins) and has the thrower answer its
// result with a motion slot, an effect sound and a banner.
TEST(BowlingGameSetup, TheThrowersAnswerFollowsTheResultOfItsThrow) {
    struct Case {
        uint32_t first, second;  // pins knocked by a first throw (0: none made) and by the evaluated one
        int32_t slot, se, banner;  // se and banner -1: none
    };
    const Case cases[] = {
        {0, 0, 4, 27, -1},          // a gutter ball
        {0, 0x7F, 2, -1, -1},       // seven pins
        {0x7F, 0x380, 3, 29, 25},   // the spare
        {0, kFullRack, 3, 28, 24},  // a strike
    };
    for (const Case& c : cases) {
        SetupRig r;
        r.StartGame(0, 10);
        bool over = false;
        if (c.first != 0) r.Throw(c.first, &over);
        r.ClearBanners();
        r.sound.played.clear();
        r.m.effectCameras->Start(6);  // the throw view, as the spin state leaves it
        for (int32_t i = 0; i < 10; ++i)
            if (c.second & (1u << i)) r.Lane().pinSet.pins[i]->SetActive(0);
        r.m.EvaluateThrow();
        CBowlingHuman* b = r.m.currentBowler;
        EXPECT_EQ(b->currentSlot, c.slot) << c.second;
        for (int32_t se : {27, 28, 29}) {
            const bool heard = std::find(r.sound.played.begin(), r.sound.played.end(), se) != r.sound.played.end();
            EXPECT_EQ(heard, se == c.se) << c.second << " sound " << se;
        }
        for (int32_t n : {24, 25, 26, 38}) EXPECT_EQ(r.Shown(n), n == c.banner) << c.second << " banner " << n;
        EXPECT_FLOAT_EQ(r.m.Camera()->fov.current, 0.06108652f) << c.second;
        EXPECT_FALSE(r.m.Camera()->IsMoving()) << c.second;
    }
}

TEST(BowlingGameSetup, TheLastFrameRacksFreshAfterAStrikeOrASpareOnly) {
    struct Case {
        std::vector<uint32_t> balls;  // pins knocked by each ball of the last frame
        int32_t throws;
        std::vector<int32_t> freshAfter;  // 1 where the next ball meets a fresh rack
    };
    const Case cases[] = {
        {{kFullRack, kFullRack, kFullRack}, 3, {1, 1}},
        {{0x7F, 0x380, 0x1}, 3, {0, 1}},  // 7, spare: a third ball on a fresh rack
        {{0x7F, 0x180}, 2, {0}},     // 7, 2: the frame ends after two balls
        {{kFullRack, 0x3, 0x4}, 3, {1, 0}},  // strike, then an open ball: the standing pins stay
    };
    for (const Case& c : cases) {
        SetupRig r;
        r.StartGame(0, 1);  // one frame: the first is the last
        int32_t throws = 0;
        std::vector<int32_t> fresh;
        for (uint32_t knock : c.balls) {
            bool over = false;
            const int32_t next = r.Throw(knock & r.Lane().pinSet.standingMask, &over);
            ++throws;
            if (over) {
                EXPECT_EQ(next, Seq_GameOver);
                break;
            }
            fresh.push_back(r.Lane().pinSet.standingMask == kFullRack ? 1 : 0);
        }
        EXPECT_EQ(throws, c.throws) << c.balls.size();
        EXPECT_EQ(fresh, c.freshAfter) << c.balls.size();
    }
}

TEST(BowlingGameSetup, ResultFlagsByModeAndWinner) {
    {
        SetupRig r;
        r.StartGame(1, 1, 2);
        r.m.hostessOpponent = 1;
        r.m.targetPinHit = 1;
        bool over = false;
        r.Throw(kFullRack, &over);  // the player strikes; the opponent has not thrown
        r.m.Score().tables[1].totals[0] = 0;
        r.m.SetResultFlags();
        const int32_t winner = r.m.Score().GetWinner();
        EXPECT_EQ(CScenarioState::TestNamedFlag(winner == 0 ? 518 : winner == 1 ? 520 : 519, 1), 1);
        EXPECT_EQ(CScenarioState::TestNamedFlag(winner == 0 ? 104 : winner == 1 ? 105 : 106, 1), 1);
        EXPECT_EQ(CScenarioState::TestNamedFlag(523, 1), 1);
    }
    {
        SetupRig r;
        r.m.gameMode = 2;
        r.m.splitResults[0] = r.m.splitResults[4] = r.m.splitResults[9] = 1;
        r.m.splitResults[10] = 1;  // the last attempt's own result is not a layout
        EXPECT_EQ(r.m.CountClearedSplits(), 3);
        r.m.SetResultFlags();
        EXPECT_EQ(CScenarioState::TestNamedFlag(509, 1), 1);
        EXPECT_EQ(CScenarioState::TestNamedFlag(508, 1), 0);
    }
    {
        SetupRig r;
        r.m.gameMode = 0;  // a sheet with no total records nothing and sets no flag
        r.m.SaveBestScore();
        r.m.SetResultFlags();
        EXPECT_EQ(r.save->GetBowlingBest(3), 0);
        EXPECT_EQ(CScenarioState::TestNamedFlag(500, 1), 0);
    }
}

// A single game of 150 or more sets its flag; 300 sets the perfect game's flag instead.
TEST(BowlingGameSetup, ASingleGameOf150OrMoreAndThePerfectGameSetTheirFlags) {
    const struct {
        int32_t total;
        int32_t flag500, flag502;
    } cases[] = {{149, 0, 0}, {150, 1, 0}, {299, 1, 0}, {300, 0, 1}};
    for (const auto& c : cases) {
        SetupRig r;
        r.StartGame(0, 10);
        r.m.Score().tables[0].totals[9] = c.total;
        r.m.SaveBestScore();
        r.m.SetResultFlags();
        EXPECT_EQ(r.save->GetBowlingBest(10), c.total);
        EXPECT_EQ(CScenarioState::TestNamedFlag(500, 1), c.flag500) << c.total;
        EXPECT_EQ(CScenarioState::TestNamedFlag(502, 1), c.flag502) << c.total;
    }
}

// Only a story match the player wins turns its flags to won; a lost or drawn one keeps them at lost.
TEST(BowlingGameSetup, OnlyAWonStoryMatchIsMarkedWon) {
    const struct {
        int32_t mine, hers;
        int32_t won;
    } cases[] = {{50, 40, 1}, {40, 50, 0}, {40, 40, 0}};
    for (const auto& c : cases) {
        SetupRig r({1363});
        r.ReadStory();
        ASSERT_EQ(r.m.storyMatch, 1);
        r.StartGame(1, 1, 2);
        r.m.Score().SetCurrentFrame(0);
        r.m.Score().tables[0].totals[0] = c.mine;
        r.m.Score().tables[1].totals[0] = c.hers;
        r.m.SetStoryMatchResult();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.won) << c.mine << ":" << c.hers;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1 - c.won) << c.mine << ":" << c.hers;
    }
}

TEST(BowlingGameSetup, TheTargetPinIsAStandingPinAndCountsWhenKnockedDown) {
    SetupRig r;
    r.StartGame(1, 1, 1);
    r.m.PickTargetPin();
    ASSERT_GE(r.m.targetPin, 0);
    ASSERT_LE(r.m.targetPin, 9);
    CBowlingPin* pin = r.Lane().pinSet.pins[r.m.targetPin];
    r.Lane().pinSet.standingMask &= ~(1u << r.m.targetPin);
    r.m.ResolveTargetPin();
    EXPECT_EQ(r.m.targetPinHit, 1);
    EXPECT_EQ(r.m.targetPin, 10);
    (void)pin;
    r.Lane().setter.pinMask = 0;  // no pin in the mask: no target
    r.m.PickTargetPin();
    EXPECT_EQ(r.m.targetPin, 10);
}

}  // namespace

namespace {

using namespace mng_bowling;

TEST(BowlingGameSetup, TheChosenSplitLayoutIsRackedFromTheTable) {
    struct Case {
        int32_t layout;
        uint32_t mask;
    };
    const Case cases[] = {{0, 66}, {3, 580}, {8, 739}, {9, 1023}};
    for (const Case& c : cases) {
        SetupRig r;
        r.m.gameMode = 2;
        r.m.splitCursor = c.layout;  // the layout the selection left under the cursor
        r.m.sequences->ChangeTo(Seq_SplitSet);
        r.m.sequences->Step();
        EXPECT_EQ(r.m.Score().GetFrame(0, 0)->standing[0], int32_t(c.mask)) << c.layout;
        EXPECT_EQ(r.Lane().setter.pinMask, c.mask) << c.layout;
        r.SettleDeck();
        EXPECT_EQ(r.Lane().pinSet.standingMask, c.mask) << c.layout;
        EXPECT_EQ(r.m.throwIndex, 1);
    }
}

// The waiting bowler answers the other's throw with the reaction voice the evaluation chose, in the two-player
// modes only, and that voice is stopped when the result fades out.
TEST(BowlingGameSetup, TheWaitingBowlerReactsWithItsVoiceUntilTheResultFadesOut) {
    struct Case {
        int32_t mode;
        uint32_t knock;
        int64_t voice;  // the waiting bowler's (character 1) cue, -1 for none
    };
    const Case cases[] = {
        {1, kFullRack, int64_t(1370) << 16 | 6},  // a strike: kind 5
        {3, 0, int64_t(1370) << 16 | 7},          // no pin: kind 6
        {0, kFullRack, -1},                       // one-player mode: no reaction
    };
    for (const Case& c : cases) {
        SetupRig r;
        r.StartGame(c.mode, 3, 2);
        for (int32_t i = 0; i < 10; ++i)
            if (c.knock & (1u << i)) r.Lane().pinSet.pins[i]->SetActive(0);
        r.m.EvaluateThrow();
        const size_t before = r.sound.cuesPlayed.size();
        r.m.sequences->ChangeTo(Seq_ThrowResult);
        r.m.sequences->Step();  // the request takes effect
        bool heard = false;
        int32_t steps = 0;
        for (; steps < 1000 && r.m.sequences->GetNext() == 0; ++steps) {
            r.m.sequences->Step();
            for (size_t i = before; i < r.sound.cuesPlayed.size(); ++i)
                heard = heard || int64_t(r.sound.cuesPlayed[i]) == c.voice;
        }
        ASSERT_NE(r.m.sequences->GetNext(), 0) << c.mode;
        EXPECT_EQ(heard, c.voice >= 0) << c.mode;
        if (c.voice < 0) continue;
        EXPECT_EQ(std::count(r.sound.cuesStopped.begin(), r.sound.cuesStopped.end(), uint32_t(c.voice)), 1) << c.mode;
        for (uint32_t h : r.sound.manager.voiceHandles[1]) EXPECT_TRUE(h == 0 || h == 0xFFFFFFFFu) << c.mode;
    }
}

}  // namespace
