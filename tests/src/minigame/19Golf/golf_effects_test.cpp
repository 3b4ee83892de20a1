// The round's feedback through the real particle manager and sound core: where the shot effects stand and
// when they go, the hole-result voices, and the doubles partner's standing after the player's shots.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "engine/collision/collision_world.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using mng_golf::GolfVec;

// The tests compare these ids with the m_effectId of the instances the round holds. The fixture
// also gives 0x6B400E3 a looping body, but no case here expects that effect.
constexpr uint32_t kPerfectId = 0x6B400E6;
constexpr uint32_t kImpactWoodId = 0x6B400E1;
constexpr uint32_t kImpactIronId = 0x6B400E2;
constexpr uint32_t kRoughId = 0x6B400E4;
constexpr uint32_t kLandingId = 0x6B400E5;

// A round under the action manager with a particle manager whose six golf effects have looping bodies.
class GolfEffectPlaces : public camtest::CameraTest {
protected:
    // The base SetUp runs first because the particle manager is an action and needs the action
    // manager in place. The round and the manager are then linked both ways, and hole 1 picks the
    // cup and par the tests count on.
    void SetUp() override {
        camtest::CameraTest::SetUp();
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kPerfectId), int32_t(kImpactWoodId), int32_t(kImpactIronId), 0x6B400E3,
                                         int32_t(kRoughId), int32_t(kLandingId)});
        play = new CGolfPlay(nullptr);
        golf.m_play = play;
        play->m_manager = &golf;
        golf.m_hole = 1;
    }
    // The manager is a member that outlives this call, so its pointer to the round is cleared
    // before the round is deleted. The hole-area flags live in the global scenario state and would
    // otherwise carry over into the next test.
    void TearDown() override {
        golf.m_play = nullptr;
        delete play;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        camtest::CameraTest::TearDown();
    }
    // Gives the live instance behind one of the round's effect slots, or null once it is let go.
    // As the tests below use them, slot 0 is the perfect shot, 1 the impact, 2 the rough and 3 the
    // landing.
    CPtcInstance* Held(int32_t slot) const { return play->m_effectRefs[slot].get(); }

    CActionPtcMan* ptc = nullptr;
    CGolfManager golf;
    CGolfPlay* play = nullptr;
};

// The effect's place is the landing point plus a 300-long offset along the shot, turned 45 degrees
// about the world x axis. An offset along x lies on that axis and keeps its height: 10 + 300 = 310
// at y 2. An offset along z splits into 300 * 0.7071 = 212.13 forward and as much down. With no
// horizontal distance there is no direction to follow, and the expected height is 300 itself,
// without the landing height of 2.
TEST_F(GolfEffectPlaces, ThePerfectShotEffectStands300OutAlongTheShotTippedFortyFiveDegreesAboutTheWorldX) {
    const struct {
        GolfVec land;
        GolfVec at;
    } cases[] = {
        {{10, 2, 0, 0}, {310, 2, 0, 0}},                  // along x: at the landing height
        {{0, 2, 10, 0}, {0, 2 - 212.13f, 10 + 212.13f, 0}},  // along z: 212 on and 212 below
        {{0, 2, 0, 0}, {0, 300, 0, 0}},                   // no horizontal distance: straight above
    };
    for (const auto& c : cases) {
        play->m_addressPos = {0, 0, 0, 0};
        play->m_landPos = c.land;
        play->PlayPerfectShotEffect();
        CPtcInstance* p = Held(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_effectId, kPerfectId);
        // Elements 12, 13 and 14 of the instance's matrix are its translation, so these three
        // checks compare the place alone and say nothing about how the effect is turned.
        EXPECT_NEAR(p->m_matrix[12], c.at.x, 0.01f);
        EXPECT_NEAR(p->m_matrix[13], c.at.y, 0.01f);
        EXPECT_NEAR(p->m_matrix[14], c.at.z, 0.01f);
    }
}

// Clubs 4 and 5 stand on either side of the change from the wood's impact effect to the iron's.
// The impact at 0 with full power brings the perfect-shot effect, and ground kind 38 brings the
// rough's, so one strike fills slots 0, 1 and 2 together.
TEST_F(GolfEffectPlaces, AnExactFullShotFromTheRoughPlaysItsEffectsAtTheBallAndTheBallAtRestLetsThemGo) {
    const struct {
        int32_t club;
        uint32_t impactId;
    } cases[] = {{4, kImpactWoodId}, {5, kImpactIronId}};
    for (const auto& c : cases) {
        // Rebuilds the whole fixture so that no effect of the previous case is still counted as
        // live. The calls stay paired: the framework's own SetUp is undone here for the first
        // case, and its final TearDown takes down the last one.
        TearDown();
        SetUp();
        mng_golf::CGolfBall* ball = play->m_golfer1->m_ball;
        play->m_golfer1->m_club = c.club;
        ball->m_pos = {3, 1, -4, 0};
        ball->m_groundKind = 38;
        play->m_gauge = -0.2f;  // the gauge has reached the bottom with the impact pressed at 0
        play->m_impactTaken = 1;
        play->m_impact = 0.0f;
        play->m_shotPower = 1.0f;
        // Enters the swing at its last step instead of playing the address and the presses. One
        // Update must then make the strike, start the effects and hand over to the flight.
        play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
        play->Update();
        ASSERT_EQ(play->m_updateHandler, CGolfPlay::Handler(&CGolfPlay::UpdateBallFlight));
        ASSERT_NE(Held(0), nullptr) << "the perfect shot";
        ASSERT_NE(Held(1), nullptr);
        EXPECT_EQ(Held(1)->m_effectId, c.impactId) << c.club;
        ASSERT_NE(Held(2), nullptr);
        EXPECT_EQ(Held(2)->m_effectId, kRoughId);
        EXPECT_FLOAT_EQ(Held(2)->m_matrix[12], 3.0f) << "at the ball";
        EXPECT_FLOAT_EQ(Held(2)->m_matrix[14], -4.0f);
        play->PlayLandingEffect(GolfVec{7, 0, 8, 0});
        // Four live effects are the perfect shot, the impact, the rough and the landing just
        // started. Stopping the landing effect must take away that one alone, leaving three for
        // BallAtRest to end.
        EXPECT_EQ(ptc->LiveCount(), 4u);
        play->StopLandingEffect();
        EXPECT_EQ(Held(3), nullptr);
        EXPECT_EQ(ptc->LiveCount(), 3u);
        play->BallAtRest();
        EXPECT_EQ(ptc->LiveCount(), 0u) << "the shot's effects end with the shot";
        // The live count shows that the particle manager dropped the effects; this shows that the
        // round's own references went too, so nothing stale is left for the next shot.
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Held(i), nullptr);
    }
}

// Each row sets up where the ball was struck and where it lies now, then lets the partner react
// once. By the case names, ground 36 is the green, 37 and 45 fairway, 38 rough, 39 the bunker and
// 6 hard ground.
TEST_F(GolfEffectPlaces, ThePlayersShotsRaiseOrLowerTheDoublesPartnersStanding) {
    // The cup is taken for hole 1, the hole SetUp chooses, so distances from the cup are measured
    // on the hole the round is playing.
    const GolfVec cup{mng_golf::kHoleCup[1].x, mng_golf::kHoleCup[1].y, mng_golf::kHoleCup[1].z, 0};
    const struct {
        const char* what;
        uint32_t lie;     // ground at address
        int32_t ground;   // ground now
        float from;       // distance of the address from where the ball rests (along x)
        float fromCup;    // where the ball rests from the cup (along z)
        int32_t holed;
        int32_t stroke;   // par 4
        int32_t raised, lowered;
    } cases[] = {
        {"holed", 37, 36, 20, 0, 1, 3, 1, 0},
        {"into the rough", 37, 38, 20, 30, 0, 2, 0, 1},
        {"onto the green over par", 37, 36, 20, 3, 0, 5, 0, 1},
        {"onto the green from far", 37, 36, 80, 3, 0, 2, 0, 0},
        {"onto the green from the bunker", 39, 36, 20, 3, 0, 2, 2, 0},
        {"a putt on the green", 36, 36, 20, 3, 0, 2, 0, 0},
        {"off the green onto the fairway", 36, 37, 20, 30, 0, 2, 0, 1},
        {"out of the bunker onto the fairway", 39, 45, 20, 30, 0, 2, 2, 0},
        {"fairway to fairway", 37, 37, 20, 30, 0, 2, 1, 0},
        {"onto hard ground", 37, 6, 20, 30, 0, 2, 0, 0},
        {"the ball hardly moved", 37, 38, 0.04f, 30, 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // A doubles round needs the mode, the partner kind and a teammate object. The new
        // teammate's rapport starts at 0, which is what lets the check below read the result as a
        // plain difference.
        play->m_mode = 8;
        play->m_partnerKind = 7;
        play->m_teammate = new mng_golf::CGolfCooperator();
        mng_golf::CGolfBall* ball = play->m_golfer1->m_ball;
        ball->m_pos = cup + GolfVec{0, 0, c.fromCup, 0};
        ball->m_groundKind = c.ground;
        ball->m_holeState = c.holed;
        play->m_golfer1->m_stroke = c.stroke;
        play->m_lie = c.lie;
        // The row's distance is divided by 0.9144 to get position units: 20 becomes about 21.87,
        // and 0.04 about 0.044. The address is built from the ball's position, so that position
        // has to be set first.
        play->m_addressPos = ball->m_pos + GolfVec{c.from / 0.9144f, 0, 0, 0};
        play->ReactDoublesPartner();
        // Only the net change is compared. Leaving the bunker counts 2, an ordinary good shot 1, a
        // poor one -1, and the rows with 0 on both sides must leave the standing untouched.
        EXPECT_EQ(play->m_teammate->GetRapport(), c.raised - c.lowered) << c.what;
    }
}

// A cue id is the sheet number shifted up 16 bits with the cue's index below it: cue 0x12 of sheet
// 0x278 is 0x2780012, and cue 1 of sheet 1205, which is 0x4B5, is 0x4B50001.
constexpr uint32_t kAnnouncerSheet = 0x278;
constexpr uint32_t kGolferSheet = 1205;

// The sound core with the announcer's sheet and the first golfer's own voices, cues that play until stopped.
class GolfHoleVoices : public zelk_test::SoundCoreTest {
protected:
    // The sheets are written and entered in the table before they are loaded by number. Loading
    // takes frames to finish, so the sound core is stepped until each sheet is ready; a cue asked
    // for earlier could be missed.
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("golf_se", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("golfer0_golf", zelk_test::numbered_cues(0x30, 0, 0));
        InstallTable({{kAnnouncerSheet, "golf_se"}, {kGolferSheet, "golfer0_golf"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        for (uint32_t s : {kAnnouncerSheet, kGolferSheet}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
    }
    // Walks the linked list of active voices and counts them by cue id. A cue started twice shows
    // as 2 and a silent one is absent, so comparing the whole map also catches a voice nobody
    // expected.
    static std::map<uint32_t, int32_t> Heard() {
        std::map<uint32_t, int32_t> heard;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) ++heard[v->m_cueId];
        return heard;
    }
};

// On the par 4 the golfer's cue is 1 under par, 2 at par, 3 for seven strokes and 4 for eight,
// twice the par. The announcer has cue 0x11 for two under, 0x10 for one under and for par, and 0xF
// for the rows above par. One stroke on the par 3 is also two under, yet it must give 0x12. Modes
// 4 and 8 silence the announcer and leave the golfer's cue as it was.
TEST_F(GolfHoleVoices, TheAnnouncerAndTheGolferCallTheHoleResultAndTheMatchesAgainstAHostessHaveNoAnnouncer) {
    const struct {
        int32_t hole;  // par 4, 3: holes 1, 2
        int32_t stroke;
        int32_t mode;
        uint32_t announcer;  // 0: none
        uint32_t golfer;
    } cases[] = {
        {2, 1, 0, 0x2780012, 1},  // a hole in one on a par 3, not an eagle
        {1, 2, 0, 0x2780011, 1},
        {1, 3, 0, 0x2780010, 1},
        {1, 4, 0, 0x2780010, 2},
        {1, 7, 0, 0x278000F, 3},
        {1, 8, 0, 0x278000F, 4},
        {1, 3, 4, 0, 1},
        {1, 8, 8, 0, 4},
    };
    for (const auto& c : cases) {
        // The cues play until stopped, so voices of the previous case would still be counted. The
        // two frames give the stop time to take them off the active list.
        snd_cue::StopAll(1, 1);
        Frames(2);
        CGolfManager golf;
        CGolfPlay play(nullptr);
        play.m_manager = &golf;
        golf.m_hole = uint32_t(c.hole);
        play.m_mode = c.mode;
        play.m_golfer1->m_protagonist = 0;
        play.m_golfer1->m_stroke = c.stroke;
        play.AnnounceHoleResult(0x7FFFFFFF);
        // The golfer's cue is expected in every row and the announcer's only where the row names
        // one. In the rows with 0 the map holds a single entry, so an announcer speaking there
        // fails the comparison.
        std::map<uint32_t, int32_t> expected{{(kGolferSheet << 16) | c.golfer, 1}};
        if (c.announcer != 0) expected[c.announcer] = 1;
        EXPECT_EQ(Heard(), expected) << "hole " << c.hole << " stroke " << c.stroke << " mode " << c.mode;
    }
    snd_cue::StopAll(1, 1);
}

// The carry is measured from the ball to the landing point. Exactly 30 already draws the call and
// 29.9 does not, so the limit is inclusive. Club 13, the putter, stays silent even at 40.
TEST_F(GolfHoleVoices, ALongShotDrawsTheGolfersCallExceptWithThePutter) {
    const struct {
        int32_t club;
        float carry;
        int32_t calls;
    } cases[] = {{5, 30.0f, 1}, {5, 29.9f, 0}, {13, 40.0f, 0}};
    for (const auto& c : cases) {
        snd_cue::StopAll(1, 1);
        Frames(2);
        CGolfPlay play(nullptr);
        play.m_golfer1->m_protagonist = 0;
        play.m_golfer1->m_club = c.club;
        play.m_golfer1->m_ball->m_pos = {0, 0, 0, 0};
        play.m_landPos = {0, 0, c.carry, 0};
        play.CallLongShot();
        // The call is cue 0 of the golfer's sheet, so its id is just the shifted sheet number.
        // Looking up a cue that is not sounding yields 0, which serves the silent rows.
        EXPECT_EQ(Heard()[kGolferSheet << 16], c.calls) << c.club << " " << c.carry;
    }
    snd_cue::StopAll(1, 1);
}

}  // namespace

namespace {

constexpr uint32_t kHostess0GolfSheet = 1406;

// The end of a hole-out replay: the golf sheet and the first hostess's golf voices on the sound core, a
// particle manager with the cup-in effect, and fairway under the ball.
class GolfReplayEnd : public zelk_test::SoundCoreTest {
protected:
    // The particle manager is created only after StartActions, as it is an action itself. The
    // collision world is emptied before the fairway plane goes in, so the ball can meet no ground
    // other than kind 37 at height 0.
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("golf_se", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("hostess0_golf", zelk_test::numbered_cues(0x30, 0, 0));
        InstallTable({{kAnnouncerSheet, "golf_se"}, {kHostess0GolfSheet, "hostess0_golf"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        for (uint32_t s : {kAnnouncerSheet, kHostess0GolfSheet}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
        StartActions();
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kImpactWoodId), int32_t(kImpactIronId)});
        ctt::empty_collision_world();
        ground = golf_test::GolfPlaneBlock(37, 0.0f);
        ct::register_set(ground.data(), uint32_t(ground.size()));
    }
    // The collision world is emptied while the ground bytes registered with it still exist; they
    // are freed only when the fixture itself is destroyed.
    void TearDown() override {
        ctt::empty_collision_world();
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        SoundCoreTest::TearDown();
    }
    static std::map<uint32_t, int32_t> Heard() {
        std::map<uint32_t, int32_t> heard;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) ++heard[v->m_cueId];
        return heard;
    }

    CActionPtcMan* ptc = nullptr;
    // Holds the collision block whose address is given to register_set. It has to stay alive and
    // unmoved for as long as the block is registered.
    std::vector<uint8_t> ground;
};

// The replayed ball stops in the cup: the holed cue and the cup-in effect at once, then 15 frames on the
// hostess's answer, the effects gone and the result shown.
TEST_F(GolfReplayEnd, TheReplayedBallInTheCupSoundsTheCueAndTheCupEffectThenTheHostessAnswers) {
    CGolfManager golf;
    CGolfPlay play(nullptr);
    play.m_manager = &golf;
    golf.m_hole = 1;
    play.m_partnerKind = 7;
    play.m_partnerHuman = new Human();  // the round owns her
    play.m_hostessIndex = 0;
    mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
    const GolfVec cup{mng_golf::kHoleCup[1].x, mng_golf::kHoleCup[1].y, mng_golf::kHoleCup[1].z, 0};
    play.m_golfer1->m_club = 5;
    play.m_golfer1->m_stroke = 3;
    play.m_shotPower = 0.8f;
    play.m_replayAimDir = {0, 0, -1, 0};
    ball->m_holeState = 1;
    ball->m_pos = cup;
    play.m_addressPos = cup + GolfVec{30, 0, 0, 0};
    // A holed ball coming to rest starts the replay. The round is stepped through its earlier
    // stages until the replayed flight begins, with 300 updates as the limit so that a stuck state
    // fails the assertion instead of hanging.
    play.BallAtRest();
    for (int32_t i = 0; i < 300 && play.m_updateHandler != CGolfPlay::Handler(&CGolfPlay::UpdateReplayFlight); ++i)
        play.Update();
    ASSERT_EQ(play.m_updateHandler, CGolfPlay::Handler(&CGolfPlay::UpdateReplayFlight));
    // Silences whatever the lead-up to the replay started, so the next look at the voices shows
    // only what the end of the replay adds.
    snd_cue::StopAll(1, 1);
    Frames(2);
    play.StopEffect(1);  // the swing's impact effect; the cup-in effect takes its place
    ball->m_stateHandler = &mng_golf::CGolfBall::PrepareShot;  // the ball has come to rest in the cup
    // Cleared so that the check for 1 at the end proves the replay marks the ball as holed again,
    // and does not merely find the value set before it.
    ball->m_holeState = 0;
    play.Update();
    EXPECT_EQ(Heard(), (std::map<uint32_t, int32_t>{{0x2780005u, 1}})) << "the holed cue, once";
    CPtcInstance* effect = play.m_effectRefs[1].get();
    ASSERT_NE(effect, nullptr) << "the cup-in effect";
    EXPECT_EQ(effect->m_effectId, kImpactWoodId);
    EXPECT_NEAR(effect->m_matrix[12], cup.x, 1e-3f);
    EXPECT_NEAR(effect->m_matrix[13], cup.y + 0.18f, 1e-3f);
    EXPECT_NEAR(effect->m_matrix[14], cup.z, 1e-3f);
    // The update that noticed the ball at rest was the first; these 14 make 15, all still in the
    // replay. The sixteenth, further down, is the one that moves on to the result.
    for (int32_t i = 0; i < 14; ++i) play.Update();
    EXPECT_EQ(play.m_updateHandler, CGolfPlay::Handler(&CGolfPlay::UpdateReplayFlight)) << "15 frames after it stops";
    EXPECT_EQ(Heard(), (std::map<uint32_t, int32_t>{{0x2780005u, 1}})) << "the cue is not repeated while waiting";
    play.Update();
    EXPECT_EQ(play.m_updateHandler, CGolfPlay::Handler(&CGolfPlay::UpdateShotResult));
    // The holed cue is still listed because it plays until stopped. A count of 1 for both cues
    // shows that neither was started again during the wait.
    EXPECT_EQ(Heard(), (std::map<uint32_t, int32_t>{{0x2780005u, 1}, {(kHostess0GolfSheet << 16) | 4, 1}}))
        << "the hostess's answer to the replay";
    EXPECT_EQ(play.m_effectRefs[1].get(), nullptr) << "the cup-in effect ends with the replay";
    EXPECT_EQ(ball->m_holeState, 1);
    snd_cue::StopAll(1, 1);
}

}  // namespace
