#include "src/minigame/29TableTennis/tt_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/human_particle_generators.h"
#include "src/human.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_sound.h"
#include "src/util/pad_vibration.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/support/keyed_object_factory.h"

namespace {

// Side 0, pad-driven, receiving a ball from side 1; the test plays its swing button.
class TTennisStroke : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        savedInput = g_TTennisInput;
        savedRandom = g_Random15State;
        g_Random15State = 5;
        Brix::reset_pad_vibration();
        balls = std::make_unique<MGTTennisBallList>();
        set = std::make_unique<MGTTennisHumanSet>();
        TTennisPlayerParam param;
        param.transform = GetTTennisSideTransform(0);
        param.side = 0;
        param.SetProtagonistCharacter(0);
        player = CreateTTennisPlayer(set.get(), param);
        ASSERT_NE(player, nullptr);
        player->staminaRecord.SetFromLevel(0, 0.0f, 0.0f);
        player->stamina = player->staminaRecord.maxStamina;
        player->flags |= kTTennisInPlay;
        player->PlaceAtReadyPosition();
        MGTTennisPath path;
        ASSERT_TRUE(path.BuildBouncing({1.6f, 1.0f, 10.0f, 0}, GetTTennisTablePoint(0, 0.5f, 0.7f), 0.7f));
        ASSERT_NE(MGTTennisBallPlaying::Create(path), nullptr);
    }
    void TearDown() override {
        set.reset();
        balls.reset();
        Brix::reset_pad_vibration();
        g_Random15State = savedRandom;
        g_TTennisInput = savedInput;
        g_TTennis = saved;
    }
    // Holds the button for the frames and lets it go when the ball is `early` seconds plus the stroke's
    // lead before the planned impact; runs until the player's part of the rally is over.
    void Swing(float early, int holdFrames) {
        player->PlanReturn();
        ASSERT_GT(player->impactTime, 0.0f);
        const float lead = player->Stroke().impactLead;
        const float release = player->impactTime - lead - early;
        const float press = release - holdFrames / 30.0f;
        for (int f = 0; f < 400 && player->result == kTTennisResultNone; ++f) {
            const float clock = g_TTennis.ball != nullptr ? g_TTennis.ball->clock : 1e9f;
            g_TTennisInput.swingHeld = holdFrames > 0 && clock >= press - 1e-4f && clock < release - 1e-4f;
            player->Update(1.0f);
            if (player->swingPhase == 2 && releasedGrade < 0) {
                releasedGrade = player->grade;
                chargedAtRelease = player->charged;
                rowAtRelease = player->motionRow;
                flagsAtRelease = player->flags;
                aimAtRelease = player->aimPoint;
            }
            if (g_TTennis.ball != nullptr) g_TTennis.ball->Update(1.0f);
        }
    }
    MGTTennisGlobals saved;
    TTennisInput savedInput;
    uint32_t savedRandom = 0;
    std::unique_ptr<MGTTennisBallList> balls;
    std::unique_ptr<MGTTennisHumanSet> set;
    MGTTennisHumanPlayer* player = nullptr;
    int32_t releasedGrade = -1, chargedAtRelease = -1, rowAtRelease = -1;
    uint32_t flagsAtRelease = 0;
    MGBattingVec aimAtRelease{};
};

// Whenever the body is put straight onto a new place (each frame of the run to the ball, each frame of
// closing in on the striking position, a motion cut in at once), its dust and splash generators sample
// afresh, so nothing is emitted along the jump.
TEST_F(TTennisStroke, EveryDirectMoveOfTheBodyStartsItsDustAndSplashAfresh) {
    Human* body = player->human;
    ASSERT_NE(body, nullptr);
    auto* dust = EnsureEntityModule<HumanGroundPtcGen>(body, kHumanGroundPtcGenName);
    ASSERT_NE(dust, nullptr);
    if (dust->generator == nullptr) dust->generator = new EffectGroundPtcGen(body);
    // The test body has no bones the generators track, so their samplers are put in by hand.
    auto* splash = EnsureEntityModule<HumanWaterfacePtcGen>(body, kHumanWaterfacePtcGenName);
    ASSERT_NE(splash, nullptr);
    if (splash->generator == nullptr) splash->generator = new EffectWaterfacePtcGen(body);
    const auto sampled = [&] {
        dust->generator->started = 1;
        splash->generator->primed = 1;
    };
    const auto afresh = [&] { return dust->generator->started == 0 && splash->generator->primed == 0; };
    player->PlanReturn();
    ASSERT_GT(player->impactTime, 0.0f);
    bool movedIn[2] = {false, false};  // a move seen in the run (state 10), in the swing (state 11)
    for (int f = 0; f < 400 && player->result == kTTennisResultNone; ++f) {
        // Two frames of running, then the held button cuts the run short and the player closes in.
        g_TTennisInput.swingHeld = f >= 2 && f < 12;
        sampled();
        const MGBattingVec before = player->position;
        player->Update(1.0f);
        const MGBattingVec d = player->position - before;
        if (Dot3(d, d) > 0.0f) {
            EXPECT_TRUE(afresh()) << "frame " << f << " state " << player->state;
            if (player->state == 10 || player->state == 11) movedIn[player->state - 10] = true;
        }
        if (g_TTennis.ball != nullptr) g_TTennis.ball->Update(1.0f);
    }
    EXPECT_TRUE(movedIn[0]);
    EXPECT_TRUE(movedIn[1]);
    sampled();
    player->PlayWinMotion();
    EXPECT_TRUE(afresh());
}

TEST_F(TTennisStroke, AReleaseWithinThreeFramesIsAPlainStrokeWithoutAShout) {
    Swing(0.0f, 1);
    EXPECT_EQ(releasedGrade, 3);
    EXPECT_EQ(chargedAtRelease, 0);
    EXPECT_EQ(rowAtRelease, player->Stroke().plainMotion);
    EXPECT_EQ(flagsAtRelease & (kTTennisShout1 | kTTennisShout2), 0u);
    EXPECT_EQ(player->result, kTTennisResultReturned);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 0);  // a plain perfect return: pattern 0
}

TEST_F(TTennisStroke, AChargedPerfectReleaseShoutsAndVibratesWithPatternSeven) {
    Swing(0.0f, 8);
    EXPECT_EQ(releasedGrade, 3);
    EXPECT_EQ(chargedAtRelease, 1);
    EXPECT_EQ(rowAtRelease, player->Stroke().releaseMotion);
    EXPECT_NE(flagsAtRelease & kTTennisShout1, 0u);
    EXPECT_EQ(player->result, kTTennisResultReturned);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 7);
    EXPECT_FLOAT_EQ(player->GetHeat(), 0.125f);
    EXPECT_GT(g_TTennis.ball->strokePower, 0.5f);
}

TEST_F(TTennisStroke, AnEarlyGradeOneStrikeGoesLong) {
    Swing(0.31f, 8);
    EXPECT_EQ(releasedGrade, 1);
    EXPECT_NEAR(aimAtRelease.x, 1.37f * 1.2f, 1e-4f);  // beyond the far end line
    EXPECT_EQ(player->result, kTTennisResultReturned);
}

TEST_F(TTennisStroke, AWhiffMissesAndTheBallIsLost) {
    Swing(0.40f, 4);  // held from the start, which also cuts the run short
    EXPECT_EQ(releasedGrade, 0);
    EXPECT_EQ(player->lastSituation, 8);
    EXPECT_EQ(player->result, kTTennisResultMissedOnTable);  // the incoming ball had landed on the table
}

TEST_F(TTennisStroke, ABallThatNeverReachesThePlayerClearsTheTimingFlash) {
    MGTTennisPath away;
    ASSERT_TRUE(away.BuildDirect({0.0f, 1.0f, 10.0f, 0}, {3.0f, 1.2f, 10.0f, 0}, 0.6f));
    MGTTennisBallPlaying* ball = MGTTennisBallPlaying::Create(away);
    ASSERT_NE(ball, nullptr);
    ball->flashStart = 0.2f;
    ball->flashRate = 3.0f;
    player->PlanReturn();
    EXPECT_LT(player->impactTime, 0.0f);
    EXPECT_EQ(ball->flashStart, kTTennisLowest);
    EXPECT_EQ(ball->flashRate, 0.0f);
}

}  // namespace

#include "src/human.h"

namespace {
TEST_F(TTennisStroke, ThePlayersBodyIsANamedHumanThatStandsWhereThePlayerIsPlaced) {
    ASSERT_NE(player->human, nullptr);
    EXPECT_STREQ(player->human->GetName(), "MGHuman");
    player->PlaceAtServePosition();
    EntityVec4 at{};
    player->human->GetPosition(&at);
    EXPECT_NEAR(at.x, player->GetPosition().x, 1e-5f);
    EXPECT_NEAR(at.z, player->GetPosition().z, 1e-5f);
}
}  // namespace

#include "src/minigame/29TableTennis/tt_motion_speed.h"

namespace {
// Runs the player's part of the rally with the input given per frame; answers the speed curve the
// backswing motion was set with (null when it never was) and the ball's clock at that frame.
template <typename Input>
const MGTTennisMotSpd* BackswingCurve(MGTTennisHumanPlayer* player, Input input, float* clockAt) {
    player->PlanReturn();
    const int32_t backswing = player->Stroke().backswingMotion;
    for (int f = 0; f < 400 && player->result == kTTennisResultNone; ++f) {
        const float clock = g_TTennis.ball != nullptr ? g_TTennis.ball->clock : 1e9f;
        input(clock);
        player->Update(1.0f);
        if (player->motionRow == backswing) {
            *clockAt = clock;
            return player->speedCurve;
        }
        if (g_TTennis.ball != nullptr) g_TTennis.ball->Update(1.0f);
    }
    return nullptr;
}

TEST_F(TTennisStroke, AChargeSetsTheBackswingToReachNinetyPercentByTheDueRelease) {
    player->PlanReturn();
    const float impact = player->impactTime;
    const float lead = player->Stroke().impactLead;
    float at = 0.0f;
    const MGTTennisMotSpd* curve = BackswingCurve(player, [&](float clock) { g_TTennisInput.swingHeld = clock > impact - 0.8f; }, &at);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(player->charged, 1);
    const auto* charge = dynamic_cast<const MGTTennisMotSpdCharge*>(curve);
    ASSERT_NE(charge, nullptr);
    const float length = GetTTennisMotionLength(player->Stroke().backswingMotion);
    EXPECT_FLOAT_EQ(charge->B, 0.9f * length);
    EXPECT_FLOAT_EQ(charge->C, length);
    // Frames left (at 30 a second) until the release is due, never fewer than nine.
    const float due = std::max(9.0f, 30.0f * (impact - std::max(1.0f / 15.0f, lead - 1.0f / 15.0f) - at));
    EXPECT_NEAR(charge->T, 0.9f * due, 0.9f * 30.0f / 30.0f);
}

// A plain return strikes with a racket sound at the ball (cues 2-6 of the effects sheet, the same for either
// side); a charged one has its swing sound queued instead and plays none at the stroke.
struct TTennisStrokeSoundCase {
    const char* name;
    int holdFrames;
    bool racketSound;
};
class TTennisStrokeSound : public TTennisStroke, public ::testing::WithParamInterface<TTennisStrokeSoundCase> {};

TEST_P(TTennisStrokeSound, APlainReturnPlaysARacketSoundAtTheBallAndAChargedOneNone) {
    const TTennisStrokeSoundCase& c = GetParam();
    MGTTennisSound sound;
    std::vector<uint32_t> played;
    std::vector<MGBattingVec> where;
    sound.play = [&](uint32_t cue, const float* at, float) {
        played.push_back(cue);
        where.push_back(at != nullptr ? MGBattingVec{at[0], at[1], at[2], 0} : MGBattingVec{-1e9f, 0, 0, 0});
        return static_cast<uint32_t>(played.size());
    };
    player->PlanReturn();
    ASSERT_GT(player->impactTime, 0.0f);
    const float release = player->impactTime - player->Stroke().impactLead;
    MGBattingVec ballAtStroke{};
    for (int f = 0; f < 400 && player->result == kTTennisResultNone && g_TTennis.ball != nullptr; ++f) {
        const float clock = g_TTennis.ball->clock;
        g_TTennisInput.swingHeld = clock >= release - c.holdFrames / 30.0f - 1e-4f && clock < release - 1e-4f;
        ballAtStroke = g_TTennis.ball->Position();
        player->Update(1.0f);
        if (g_TTennis.ball != nullptr) g_TTennis.ball->Update(1.0f);
    }
    ASSERT_EQ(player->result, kTTennisResultReturned);
    EXPECT_EQ(player->charged, c.racketSound ? 0 : 1);
    int racket = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        const uint32_t cue = played[i];
        EXPECT_NE(cue, TTennisCue(kTTennisEffectSheet, 23));  // no side-0 stroke sound
        EXPECT_NE(cue, TTennisCue(kTTennisEffectSheet, 24));
        if (cue < TTennisCue(kTTennisEffectSheet, 2) || cue > TTennisCue(kTTennisEffectSheet, 6)) continue;
        ++racket;
        EXPECT_NEAR(where[i].x, ballAtStroke.x, 1e-4f);
        EXPECT_NEAR(where[i].z, ballAtStroke.z, 1e-4f);
    }
    EXPECT_EQ(racket, c.racketSound ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Strokes, TTennisStrokeSound,
                         ::testing::Values(TTennisStrokeSoundCase{"plain", 1, true},
                                           TTennisStrokeSoundCase{"charged", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TTennisStroke, AHeatShotPlaysTheBackswingAtAThirdOfItsLengthPerStep) {
    player->flags |= kTTennisMayUseHeat;
    player->SetHeat(1.0f);
    MGTTennisSound sound;
    std::vector<uint32_t> played;
    sound.play = [&played](uint32_t cue, const float*, float) {
        played.push_back(cue);
        return static_cast<uint32_t>(played.size());
    };
    float at = 0.0f;
    const MGTTennisMotSpd* curve = BackswingCurve(player, [](float) { g_TTennisInput.heatHeld = true; }, &at);
    // The heat action starts with the swing-start cue.
    EXPECT_NE(std::find(played.begin(), played.end(), TTennisCue(1, 30)), played.end());
    ASSERT_NE(curve, nullptr);
    const auto* constant = dynamic_cast<const MGTTennisMotSpdConstant*>(curve);
    ASSERT_NE(constant, nullptr);
    EXPECT_FLOAT_EQ(constant->GetSpeed(), GetTTennisMotionLength(player->Stroke().backswingMotion) / 3.0f);
    EXPECT_EQ(player->result, kTTennisResultHeat);
}
}  // namespace

namespace {
// A run cut short by an early swing still brings the player onto the striking position: 19 % of the
// way closed each step (so each step is 0.81 of the one before), then placed on it once within 2 cm.
TEST_F(TTennisStroke, ARunCutShortMovesInOntoTheStrikingPosition) {
    player->PlanReturn();
    ASSERT_GT(player->impactTime, 0.0f);
    std::vector<MGBattingVec> at;
    int arrivedAt = -1;
    for (int f = 0; f < 200 && player->result == kTTennisResultNone && arrivedAt < 0; ++f) {
        g_TTennisInput.swingHeld = true;  // held from the start: the run stops at once
        player->Update(1.0f);
        if (player->state == 11) {
            at.push_back(player->GetPosition());
            if ((player->flags & kTTennisArrived) != 0) arrivedAt = int(at.size()) - 1;
        }
        if (g_TTennis.ball != nullptr) g_TTennis.ball->Update(1.0f);
    }
    ASSERT_GE(arrivedAt, 4);
    const auto step = [&](int k) {
        const MGBattingVec d = at[k + 1] - at[k];
        return std::sqrt(Dot3(d, d));
    };
    // From the second frame on (the charge, on the first, moves the spot to the charged stroke's).
    for (int k = 1; k + 2 < arrivedAt; ++k) EXPECT_NEAR(step(k + 1) / step(k), 0.81f, 0.01f) << k;
    // The last step puts it on the spot: what was left is under 2 cm.
    EXPECT_LT(step(arrivedAt - 1), 0.02f / 0.81f);
    g_TTennisInput.swingHeld = true;
    player->Update(1.0f);
    const MGBattingVec d = player->GetPosition() - at[arrivedAt];
    EXPECT_EQ(Dot3(d, d), 0.0f);  // it stays there
}
}  // namespace

namespace {
// With the held-item service the player makes its racket and shows it in both hands; the win and the
// lose motions put it away.
class TTennisRacket : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        previous = g_pActionManager;
        g_pActionManager = &actions;
        // Items come out with their pieces hidden until the holder shows them.
        g_ReactiveObjectFactory = [](const uint8_t key[16], const EntityVec4& position, const float* rotation,
                                     int32_t mode, int32_t a, int32_t b, int32_t extra) {
            reactive_object* o = zelk_test::MakeKeyedObjectWithMode(key, position, rotation, mode, a, b, extra);
            if (o != nullptr) o->SetPiecesVisible(0);
            return o;
        };
        new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        ASSERT_NE(GetArmsDispose(), nullptr);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = previous;
        g_TTennis = saved;
    }
    MGTTennisGlobals saved;
    CActionManager actions;
    CActionManager* previous = nullptr;
};

TEST_F(TTennisRacket, TheRacketIsShownInBothHandsAndPutAwayForTheWinAndTheLoss) {
    using Play = float (MGTTennisHumanPlayer::*)();
    const Play plays[] = {&MGTTennisHumanPlayer::PlayWinMotion, &MGTTennisHumanPlayer::PlayLoseMotion};
    for (Play play : plays) {
        MGTTennisHumanSet set;
        TTennisPlayerParam param;
        param.transform = GetTTennisSideTransform(0);
        param.side = 0;
        param.SetProtagonistCharacter(0);
        MGTTennisHumanPlayer* p = CreateTTennisPlayer(&set, param);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->human, nullptr);
        p->Update(1.0f);
        ASSERT_TRUE(p->HoldsRacket());
        ASSERT_NE(p->racket, nullptr);
        EXPECT_EQ(p->human->GetHands()->GetObjectInHand(0), p->racket);
        EXPECT_EQ(p->racket->piecesVisible, 1);
        (p->*play)();
        EXPECT_EQ(p->racket->piecesVisible, 0);
    }
}
}  // namespace

namespace {
// A whiff does not hold the rally back: the player's part ends on the very frame the ball gets past the
// planned impact by 0.2 s, even while the whiffed stroke's motion (its timer) still runs.
struct TTennisWhiffCase {
    const char* name;
    float early;  // seconds before the stroke's lead that the button is let go; below -lead: after impact
    int32_t grade;
};
class TTennisWhiff : public TTennisStroke, public ::testing::WithParamInterface<TTennisWhiffCase> {};

TEST_P(TTennisWhiff, ThePlayersPartEndsOnTheFrameTheBallPasses) {
    const TTennisWhiffCase& c = GetParam();
    player->PlanReturn();
    ASSERT_GT(player->impactTime, 0.0f);
    const float impact = player->impactTime, lead = player->Stroke().impactLead;
    // A negative early is counted from the impact itself, whatever the stroke's lead.
    const float release = c.early < 0.0f ? impact + c.early : impact - lead - c.early;
    const float press = release - 4.0f / 30.0f;
    float clockAtResult = -1.0f, clockBefore = -1.0f, timerAtResult = 0.0f;
    int32_t gradeSwung = -1;
    for (int f = 0; f < 400 && player->result == kTTennisResultNone; ++f) {
        ASSERT_NE(g_TTennis.ball, nullptr);
        const float clock = g_TTennis.ball->clock;
        g_TTennisInput.swingHeld = clock >= press - 1e-4f && clock < release - 1e-4f;
        player->Update(1.0f);
        if (player->swingPhase == 2 && gradeSwung < 0) gradeSwung = player->grade;
        if (player->result != kTTennisResultNone) {
            clockAtResult = clock;
            timerAtResult = player->timer;
            break;
        }
        clockBefore = clock;
        g_TTennis.ball->Update(1.0f);
    }
    EXPECT_EQ(gradeSwung, c.grade);
    EXPECT_EQ(player->result, kTTennisResultMissedOnTable);
    EXPECT_GT(clockAtResult, impact + 0.2f);
    EXPECT_LE(clockBefore, impact + 0.2f);  // not a frame later
    if (c.grade == 6) {
        EXPECT_GT(timerAtResult, 0.0f);  // the late whiff's motion still runs
    }
}

INSTANTIATE_TEST_SUITE_P(EarlyAndLate, TTennisWhiff,
                         ::testing::Values(TTennisWhiffCase{"early", 0.40f, 0}, TTennisWhiffCase{"late", -0.03f, 6}),
                         [](const ::testing::TestParamInfo<TTennisWhiffCase>& i) { return std::string(i.param.name); });
}  // namespace

namespace {
// While the run to the ball goes on the body faces the striking direction at once, each frame, although
// its position only closes in on the striking position by the share of the run done.
TEST_F(TTennisStroke, ARunningPlayersBodyFacesTheStrikingDirectionEachFrame) {
    // A ball to the player's wide side: the striking direction is not the way the player stands.
    MGTTennisPath wide;
    ASSERT_TRUE(wide.BuildBouncing({1.6f, 1.0f, 10.0f, 0}, GetTTennisTablePoint(0, 0.9f, 0.7f), 0.7f));
    ASSERT_NE(MGTTennisBallPlaying::Create(wide), nullptr);
    player->PlanReturn();
    ASSERT_GT(player->impactTime, 0.0f);
    ASSERT_NE(player->human, nullptr);
    // The striking direction: from the planned impact towards the middle of the other half.
    const MGBattingVec centre = GetTTennisTablePoint(1, 0.5f, 0.5f);
    const MGBattingVec f = centre - player->impactPoint;
    const int32_t before = player->human->GetAngle();
    const int32_t heading = static_cast<int32_t>(std::atan2(f.x, f.z) * (32768.0f / 3.14159265f)) & 0xFFFF;
    int running = 0;
    for (int frame = 0; frame < 400 && player->result == kTTennisResultNone; ++frame) {
        g_TTennisInput.swingHeld = false;
        player->Update(1.0f);
        if (player->state != 10 || player->runFrames <= 0.0f) break;
        ++running;
        EXPECT_NEAR(player->human->GetAngle(), heading, 2) << "frame " << frame;
        if (g_TTennis.ball != nullptr) g_TTennis.ball->Update(1.0f);
    }
    EXPECT_GE(running, 2);                 // the run lasted over more than one frame
    EXPECT_GT(std::abs(before - heading), 200);  // and started facing elsewhere
}
}  // namespace

#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/human_draw.h"
#include "tests/src/cloth_fixture.h"

namespace {
// The player's chest springs go onto the draw's breast cloths once the draw has built them (not before,
// when the list is still to come), and each cloth's calculation runs its spring: the velocity pulled back
// by a hundredth of the offset and damped by 0.98, the offset moved by it, and the cloth's anchor put at
// the offset from the cloth's free node.
TEST(TTennisCloth, TheSpringsGoOntoTheBuiltBreastClothsAndMoveTheirAnchors) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    cloth_test::FloorScope noFloor(-1000.0f);
    cloth_test::Skeleton skeleton({{"base", {0, 0, 0}}, {"mune_n", {0, 1.4f, 0}}, {"breast1_r_n", {0.1f, 0, 0.1f}}});
    skeleton.SetTranslation(2, 0.1f, 1.4f, 0.1f);
    uint8_t boneKey[1][32];
    MakeNameKey(boneKey[0], "breast1_r_n");
    ClothObjSetup setup;
    setup.param.kind = 11;
    setup.param.strands = 1;
    setup.param.nodes = 2;
    setup.param.alongSpacing = 0.07f;
    MakeNameKey(setup.rootKey, "mune_n");
    setup.boneKeys = boneKey;
    setup.boneCount = 1;
    setup.outputCount = 1;
    {
        MGTTennisHumanSet set;
        TTennisPlayerParam param;
        param.transform = GetTTennisSideTransform(1);
        param.side = 1;
        param.kind = 0;
        param.SetProtagonistCharacter(0);
        MGTTennisHumanPlayer* p = CreateTTennisPlayer(&set, param);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->human, nullptr);
        p->Update(1.0f);  // the draw has no cloth yet
        EXPECT_EQ(p->flags & kTTennisClothAttached, 0u);
        // The draw builds its cloth list: two breast cloths.
        CClothHuman* cloths = p->human->GetDraw()->GetCloth();
        ASSERT_NE(cloths, nullptr);
        CClothObjBoneBreastFulc* made[2] = {};
        for (CClothObjBoneBreastFulc*& c : made) {
            c = new CClothObjBoneBreastFulc(setup);
            c->BindSkeleton(&skeleton.model);
            c->AttachModel(&skeleton.model);
            ASSERT_TRUE(cloths->Add(c));
        }
        p->Update(1.0f);
        EXPECT_NE(p->flags & kTTennisClothAttached, 0u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(made[i]->m_afterCalc, &p->clothCallbacks[i]) << i;
            EXPECT_EQ(p->clothCallbacks[i].element, 1);
        }
        // One calculation of the first cloth with a spring already swinging.
        CClothObjBoneBreastFulc& c = *made[0];
        c.Calc(1.0f, 0);
        c.m_gravityScale = 0.0f;
        c.m_stiffness = c.m_stiffnessDefault = 0.0f;
        c.m_maxDeviation = 1000.0f;
        MGTTennisHumanPlayer::LocalClothBreastAfterCalcCB& cb = p->clothCallbacks[0];
        const float v0[3] = {0.01f, 0.02f, 0.0f}, o0[3] = {0.1f, 0.0f, -0.05f};
        for (int i = 0; i < 3; ++i) cb.velocity[i] = v0[i], cb.offset[i] = o0[i];
        c.Step();
        // v = (v0 - 0.01 o0) x 0.98, o = o0 + v.
        const float v[3] = {0.00882f, 0.0196f, 0.00049f}, o[3] = {0.10882f, 0.0196f, -0.04951f};
        const ClothNode* node = c.Node(0, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cb.velocity[i], v[i], 1e-6f) << i;
            EXPECT_NEAR(cb.offset[i], o[i], 1e-6f) << i;
            EXPECT_NEAR(c.m_point[i], o[i] + node->position[i], 1e-5f) << i;
        }
        EXPECT_EQ(p->clothCallbacks[1].velocity[1], 0.0f);  // the other cloth's spring was not run
    }
    g_TTennis = saved;
}
}  // namespace
