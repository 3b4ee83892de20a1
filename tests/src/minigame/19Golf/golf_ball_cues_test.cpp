/*
 * Drives the golf ball, a hole in play and the round manager into chosen moments and checks which
 * sound cues start, along with the state that changes with them. Each fixture writes small test
 * sheets, installs them in a sheet table and steps the sound core until they are ready. A test
 * then sets fields directly, makes one call or runs some updates, and usually counts the active
 * voices. The test cues sound until stopped, so they outlast the case that started them: a test
 * either stops everything and compares the whole map, or takes a count beforehand and subtracts
 * it. In the cases below partner kind 7 speaks from the hostess sheets and kind 5 from the
 * companion's, and mode 8 is the doubles game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::GolfVec;
using golf_test::FlatContact;

// A cue id holds its sheet id in the upper 16 bits and the entry within the sheet in the lower 16.
// Sheet 0x278 with entry 7 is 0x2780007, and since 740 is 0x2E4, the companion's entry 6 appears
// in the tables as 0x2E40006.
constexpr uint32_t kGolfSheet = 0x278;
constexpr uint32_t kCommonSheet = 1;
constexpr uint32_t kHostess0Sheet = 1406;  // the golf voices of the first two hostesses
constexpr uint32_t kHostess1Sheet = 1208;
constexpr uint32_t kHostess0TalkSheet = 1199;  // the first hostess's general voices
constexpr uint32_t kCompanionSheet = 740;     // the story partner's golf voices
constexpr uint32_t kGolfer0Sheet = 1205;      // the first golfer character's own voices

// The cues sounding now, by id.
std::map<uint32_t, int32_t> HeardNow() {
    std::map<uint32_t, int32_t> heard;
    // A missing key starts at zero, so two voices of one cue count as 2. A cue with no voice gets
    // no key at all, which is why a test can compare the map with an empty one to demand silence.
    for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) ++heard[v->m_cueId];
    return heard;
}

// The ball on a started sound core whose golf and common sheets hold cues that play until stopped, in a
// collision world emptied around each test.
class GolfBallCues : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        ctt::empty_collision_world();
        WriteSheet("golf_se", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("common_se", zelk_test::numbered_cues(0x30, 0, 0));
        InstallTable({{kCommonSheet, "common_se"}, {kGolfSheet, "golf_se"}});
        // The slot group is reserved before the loads below. A failed assertion here ends SetUp,
        // and gtest then skips the test body but still runs TearDown.
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        for (uint32_t s : {kCommonSheet, kGolfSheet}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            // The load is stepped to completion before the next one starts, so every test begins
            // with all its sheets ready to sound.
            ASSERT_TRUE(StepUntilReady(s));
        }
    }
    void TearDown() override {
        // The world is emptied before the blocks are freed, because register_set was handed raw
        // pointers into them. Keep this order wherever the two calls appear together.
        ctt::empty_collision_world();
        blocks.clear();
        SoundCoreTest::TearDown();
    }
    // Adds one horizontal plane of the given ground kind at height y and keeps its bytes in the
    // fixture. Growing the outer vector moves the inner vectors but not their heap buffers, so
    // pointers registered earlier stay valid.
    void AddPlane(int32_t kind, float y, float half = 200.0f) {
        blocks.push_back(golf_test::GolfPlaneBlock(kind, y, 0.0f, half));
        ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
    }
    // The cues sounding now, by id.
    static std::map<uint32_t, int32_t> Heard() { return HeardNow(); }
    // Stops every voice. Callers step two frames afterwards before they count, so that the stop
    // has taken effect and the next map holds only the new case's cues.
    static void Silence() { snd_cue::StopAll(1, 1); }

    std::vector<std::vector<uint8_t>> blocks;
};

// Every case makes two contacts with the same ball, so the count tells a cue that repeats (2) from
// one that is held to once a shot (1). The rows also show what overrides the ground: rough
// normally gives entry 7, but in the cup it gives only 0x1B, and a simulated flight, a ball
// dropping into the hole or a speed of 0.04 gives nothing.
TEST_F(GolfBallCues, EachContactSoundsItsGroundOnceOrEveryTimeAsTheGroundAsks) {
    struct Case {
        const char* what;
        int32_t kind;
        float loft;
        int32_t cupState, holeState, simulating;
        float speed;
        // Compared as a whole map, so an extra cue fails the case just as a missing one does.
        std::map<uint32_t, int32_t> heard;  // after two contacts
    } cases[] = {
        {"rough", 38, 20, 0, 0, 0, 1, {{0x2780007u, 2}}},
        {"bunker, once a shot", 39, 20, 0, 0, 0, 1, {{0x2780008u, 1}}},
        {"water", 40, 20, 0, 0, 0, 1, {{0x2780009u, 2}}},
        {"hard ground", 6, 20, 0, 0, 0, 1, {{0x278000Au, 2}}},
        {"wood", 8, 20, 0, 0, 0, 1, {{0x278000Eu, 2}}},
        {"fairway", 37, 20, 0, 0, 0, 1, {{0x2780006u, 2}}},
        {"a putt on the green is silent", 36, 3, 0, 0, 0, 1, {}},
        {"a putt that lipped out is heard", 36, 3, 2, 0, 0, 1, {{0x2780006u, 2}}},
        {"in the cup: the cup cue once and nothing else", 38, 20, 1, 0, 0, 1, {{0x278001Bu, 1}}},
        {"a ball dropping into the hole", 38, 20, 0, 2, 0, 1, {}},
        {"a simulated flight", 38, 20, 0, 0, 1, 1, {}},
        {"a slow ball", 38, 20, 0, 0, 0, 0.04f, {}},
    };
    for (const Case& c : cases) {
        Silence();
        Frames(2);
        CGolfBall ball(1);
        ball.ResetBall();
        ball.PrepareShot();
        ball.StartFlight();
        // The case's values go in after the three setup calls, so nothing those calls initialise
        // can overwrite them.
        ball.m_loft = c.loft;
        ball.m_cupState = c.cupState;
        ball.m_simulating = c.simulating;
        for (int32_t contact = 0; contact < 2; ++contact) {
            // Hole state, velocity and position are put back before the second contact, so both
            // contacts start alike. The cup state is not put back, nor is whatever the ball
            // remembers about cues already played; the once-only cases depend on that memory.
            ball.m_holeState = c.holeState;
            ball.m_vel = {0, -c.speed, 0, 0};
            ball.m_pos = {0, 0.5f, 0, 0};
            ball.SweptContact(FlatContact(c.kind));
        }
        EXPECT_EQ(Heard(), c.heard) << c.what;
        if (c.kind == mng_golf::GroundWater && c.speed > 0.05f) {
            EXPECT_EQ(ball.m_inWater, 1) << c.what;
        }
    }
    Silence();
}

// Worked through for the first row: the ball meets the stick at -0.1 along x, 1.2 x 0.1 is added
// and leaves +0.02. With 0.03 upwards the speed is sqrt(0.0013), about 0.036. Friction 0.006 x 20
// takes 12 percent and then 0.01 is subtracted, leaving about 0.0217, so x ends near 0.012. The
// cloth instead leaves a speed of 0.06, a fifth of the incoming 0.3, pointed from the ball to the
// hole at the origin.
TEST_F(GolfBallCues, TheFlagstickTurnsTheBallBackAndTheClothStopsItUnlessTheStickIsOut) {
    struct Case {
        const char* what;
        GolfVec pos, vel;
        int32_t pinIn, holeState;
        GolfVec after;
        // Both touches start from the same place and speed, yet a sounding case expects a count of
        // 1: the second touch must not repeat the cue.
        std::map<uint32_t, int32_t> heard;  // after two touches
    } cases[] = {
        // Off the stick: 1.2 times the speed into it is turned back, then the speed loses friction x 20 of
        // itself and 0.01, and the height's speed is kept.
        {"the stick", {0.02f, 0.5f, 0, 0}, {-0.1f, 0.03f, 0, 0}, 1, 0,
         {0.02f / std::sqrt(0.0013f) * (std::sqrt(0.0013f) * 0.88f - 0.01f), 0.03f, 0, 0}, {{0x278000Du, 1}}},
        {"the stick of a holed ball is silent", {0.02f, 0.5f, 0, 0}, {-0.1f, 0, 0, 0}, 1, 1, {0.0076f, 0, 0, 0}, {}},
        {"the stick taken out", {0.02f, 0.5f, 0, 0}, {-0.1f, 0, 0, 0}, 0, 0, {-0.1f, 0, 0, 0}, {}},
        // The cloth hangs 0.4 along +x in a wind towards -x; a ball near it drops towards the cup.
        {"the cloth", {0.2f, 1.6f, 0.1f, 0}, {0.3f, 0, 0, 0}, 1, 0,
         {-0.2f / std::sqrt(0.05f + 2.56f) * 0.06f, -1.6f / std::sqrt(0.05f + 2.56f) * 0.06f,
          -0.1f / std::sqrt(0.05f + 2.56f) * 0.06f, 0},
         {{0x10021u, 1}}},
        {"the cloth taken out", {0.2f, 1.6f, 0.1f, 0}, {0.3f, 0, 0, 0}, 0, 0, {0.3f, 0, 0, 0}, {}},
        {"beside the cloth", {0.2f, 1.6f, 0.3f, 0}, {0.3f, 0, 0, 0}, 1, 0, {0.3f, 0, 0, 0}, {}},
        {"below the cloth", {0.2f, 1.2f, 0.1f, 0}, {0.3f, 0, 0, 0}, 1, 0, {0.3f, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        Silence();
        Frames(2);
        CGolfBall ball(1);
        ball.ResetBall();
        ball.PrepareShot();
        // With the hole at the origin, a case's position is also its offset from the stick, which
        // keeps the expected vectors easy to work out.
        ball.m_holePos = {0, 0, 0, 0};
        ball.m_wind = {-1, 0, 0, 0};
        ball.m_friction = 0.006f;
        ball.m_pinIn = c.pinIn;
        ball.m_holeState = c.holeState;
        GolfVec after;
        for (int32_t touch = 0; touch < 2; ++touch) {
            ball.m_pos = c.pos;
            ball.m_vel = c.vel;
            ball.CollidePinAndFlag();
            // Only the first touch is compared with the expected velocity. The second is there for
            // the cue count.
            if (touch == 0) after = ball.m_vel;
        }
        EXPECT_NEAR(after.x, c.after.x, 1e-5f) << c.what;
        EXPECT_NEAR(after.y, c.after.y, 1e-5f) << c.what;
        EXPECT_NEAR(after.z, c.after.z, 1e-5f) << c.what;
        EXPECT_EQ(Heard(), c.heard) << c.what;
    }
    Silence();
}

// A flight is given up only when the check is due and finds nothing. At 600 sub-steps with no
// ground the ball is lost; with a plane at -60, some 63 below the ball, it flies on; at 0
// sub-steps the missing ground goes unnoticed.
TEST_F(GolfBallCues, EverySixHundredSubStepsAFlightWithNoGroundAheadOrBelowIsLost) {
    struct Case {
        const char* what;
        bool ground;
        int32_t subSteps;  // before the frame
        int32_t lost;
    } cases[] = {
        {"no ground, path checked", false, 600, 1},
        {"ground far below, path checked", true, 600, 0},
        {"no ground, not yet checked", false, 0, 0},
    };
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        if (c.ground) AddPlane(mng_golf::GroundFairway, -60.0f);
        CGolfBall ball(1);
        ball.ResetBall();
        ball.m_startPos = {0, 4, 0, 0};
        ball.m_pos = {0, 3, 0, 0};
        ball.m_vel = {0.1f, -0.05f, 0, 0};
        // Cleared so that a top bit seen after the update can only have been set during this
        // flight.
        ball.m_landingFlags = 0;
        ball.StartFlight();
        // Set after StartFlight so that starting the flight cannot reset the count the case relies
        // on.
        ball.m_subStepCount = c.subSteps;
        ball.Update();
        EXPECT_EQ(ball.m_lost, c.lost) << c.what;
        // The top bit of the landing flags records that the path check found no ground. It is
        // expected only for the first case, where the check ran and the world was empty.
        EXPECT_EQ((ball.m_landingFlags & 0x80000000u) != 0, c.subSteps > 0 && !c.ground) << c.what;
    }
}

// Buttons are given as bit numbers in the slot state. The same button can sound or stay silent
// depending on the club: bit 7 steps to the previous club from 5 but has nowhere to go from 0, and
// bit 12 changes the spin for club 5 but not for the putter, 13.
TEST_F(GolfBallCues, AtTheBallTheClubSpinAndHalfShotButtonsEachSoundTheirCue) {
    const struct {
        int32_t club;
        uint32_t bit;
        uint32_t cue;  // 0: silent
    } cases[] = {
        {5, 6, 0x10006},   // next club
        {5, 7, 0x10006},   // previous club
        {0, 7, 0},         // no club below the driver
        {5, 3, 0x10005},   // the half shot
        {5, 12, 0x10001},  // spin
        {5, 15, 0x10001},
        {13, 12, 0},       // the putter takes no spin
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        mng_golf::CGolfPlay play(&listener);
        play.m_golfer1->m_club = c.club;
        slot.m_state = {};
        // A fresh press has to agree in all three places: the pressed mask, the held mask and a
        // hold time of one frame. For bit 6 both masks are 0x40.
        slot.m_state.pressed = slot.m_state.held = 1u << c.bit;
        slot.m_state.frames[c.bit] = 1;
        // Cues from earlier cases are still sounding, so each case is judged by the difference
        // across its single update. The maps are not const because operator[] adds a zero for a
        // cue that was never heard.
        auto before = Heard();
        play.Update();
        auto after = Heard();
        // All three cues are checked for every button, so a case also fails if the button sounds
        // one of the others.
        for (uint32_t cue : {0x10006u, 0x10005u, 0x10001u})
            EXPECT_EQ(after[cue] - before[cue], cue == c.cue ? 1 : 0) << "bit " << c.bit << " club " << c.club << " cue " << cue;
    }
    // The slot lives on this test's stack, so the listener is detached from it before both go out
    // of scope.
    listener.m_slot = nullptr;
}

// The same sound core with the golf voice sheets of the first two hostesses.
class GolfHostessLines : public zelk_test::SoundCoreTest {
protected:
    // Only voice sheets go into this table; the golf effects and common sheets are left out. A
    // test that adds up all the voices heard is therefore counting spoken lines.
    void SetUp() override {
        SoundCoreTest::SetUp();
        ctt::empty_collision_world();
        WriteSheet("hostess0_golf", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("hostess1_golf", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("hostess0_talk", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("companion_golf", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("golfer0_golf", zelk_test::numbered_cues(0x30, 0, 0));
        // The table is kept in the order of its sheet ids.
        InstallTable({{kCompanionSheet, "companion_golf"},
                      {kHostess0TalkSheet, "hostess0_talk"},
                      {kGolfer0Sheet, "golfer0_golf"},
                      {kHostess1Sheet, "hostess1_golf"},
                      {kHostess0Sheet, "hostess0_golf"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        for (uint32_t s : {kHostess0Sheet, kHostess1Sheet, kHostess0TalkSheet, kCompanionSheet, kGolfer0Sheet}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
    }
    void TearDown() override {
        ctt::empty_collision_world();
        blocks.clear();
        SoundCoreTest::TearDown();
    }
    std::vector<std::vector<uint8_t>> blocks;
};

// The rows also show which condition wins. On the par 5 tee the wind is 6, above the 4 that brings
// the strong wind line, yet the tee line (9) is expected. The wind limit lies between 3.9 and 4.0,
// with 4.0 already counting as strong.
TEST_F(GolfHostessLines, AHostessSpeaksOnceAShotAtTheAddressByParStrokeClubAndWind) {
    const struct {
        uint32_t hostess;
        uint32_t hole;  // par 4, 3, 5: holes 1, 2, 5
        int32_t stroke;
        int32_t club;
        float wind;
        uint32_t cue;
    } cases[] = {
        {0, 2, 1, 0, 0.0f, (kHostess0Sheet << 16) | 10},  // the tee of a par 3
        {1, 5, 1, 0, 6.0f, (kHostess1Sheet << 16) | 9},   // the tee of a par 5
        {0, 1, 2, 13, 0.0f, (kHostess0Sheet << 16) | 11}, // a putt two under par
        {0, 1, 1, 13, 0.0f, (kHostess0Sheet << 16) | 17}, // any other putt
        {0, 1, 3, 5, 4.0f, (kHostess0Sheet << 16) | 8},   // a strong wind
        {1, 1, 3, 5, 3.9f, (kHostess1Sheet << 16) | 16},  // any other shot
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        const auto before = HeardNow();
        mng_golf::CGolfManager manager;
        Human hostess;
        {
            mng_golf::CGolfPlay play(&listener);
            play.m_manager = &manager;
            manager.m_hole = c.hole;
            play.m_partnerKind = 7;
            play.m_partnerHuman = &hostess;
            play.m_hostessIndex = c.hostess;
            play.m_golfer1->m_stroke = c.stroke;
            play.m_golfer1->m_club = c.club;
            play.m_wind = {c.wind, 0, 0, 0};
            play.Update();
            // The first update speaks the line and sets this flag; the second update must then add
            // nothing, which the total of 1 below confirms.
            EXPECT_EQ(play.m_hostessLineDone, 1u);
            play.Update();
            std::map<uint32_t, int32_t> heard = HeardNow();
            // Taking away the earlier counts leaves this case's voices. Cues from older cases stay
            // in the map with a count of 0 and so do not disturb the sum.
            for (const auto& [cue, n] : before) heard[cue] -= n;
            EXPECT_EQ(heard[c.cue], 1) << "hole " << c.hole << " stroke " << c.stroke << " club " << c.club;
            int32_t lines = 0;
            for (const auto& [cue, n] : heard) lines += n;
            EXPECT_EQ(lines, 1) << "once a shot";
            // The Human is a local of this test, so the play lets go of it before the play's
            // destructor runs.
            play.m_partnerHuman = nullptr;
        }
    }
    listener.m_slot = nullptr;
}

// An impact of 0.3 lies above the band of 0.2 and so counts as early. The swing first passes
// through UpdateEarlyImpact and reaches UpdateBallFlight one update later. With the companion the
// line depends on whether the shot has a place to land: entry 6 with ground under it, entry 3
// without.
TEST_F(GolfHostessLines, ThePartnerAnswersAnEarlyImpactByTheLandingAndTheDoublesRapportFalls) {
    const struct {
        int32_t kind;
        bool ground;  // a fairway under the whole course: the pulled ball still lands playably
        int32_t mode;
        uint32_t cue;
        int32_t lowered;
    } cases[] = {
        {5, true, 2, 0x2E40006, 0},
        {5, false, 2, 0x2E40003, 0},
        {7, true, 2, (kHostess0TalkSheet << 16) | 20, 0},
        {7, true, 8, (kHostess0TalkSheet << 16) | 20, 1},
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        if (c.ground) {
            blocks.push_back(golf_test::GolfPlaneBlock(37, 0.0f, 0.0f, 2000.0f));
            ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
        }
        const auto before = HeardNow();
        Human partner;
        {
            mng_golf::CGolfPlay play(&listener);
            play.m_mode = c.mode;
            // Mode 8 needs a teammate to hold the rapport, so one is created only for that mode.
            if (c.mode == 8) play.m_teammate = new mng_golf::CGolfCooperator();
            play.m_partnerKind = c.kind;
            play.m_partnerHuman = &partner;
            // Marking the address line as done keeps it out of the partner's count, which must be
            // exactly one.
            play.m_hostessLineDone = 1;  // the address line was spoken
            CGolfBall* ball = play.m_golfer1->m_ball;
            ball->m_pos = {0, mng_golf::kBallRadius, 0, 0};
            ball->m_heading = 0;
            play.m_golfer1->m_club = 5;
            ball->m_power = 80.0f;
            play.m_shotPower = 0.8f;
            play.m_impactBand = 0.2f;
            play.m_impact = 0.3f;
            play.m_impactTaken = 1;
            play.m_gaugeFalling = 1;
            play.m_gauge = -0.15f;
            play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateSwingImpact);
            play.Update();
            // Asserting each handler in turn shows that the line belongs to the early impact path
            // and not to an ordinary swing.
            ASSERT_EQ(play.m_updateHandler, &mng_golf::CGolfPlay::UpdateEarlyImpact);
            play.Update();
            ASSERT_EQ(play.m_updateHandler, &mng_golf::CGolfPlay::UpdateBallFlight);
            std::map<uint32_t, int32_t> heard = HeardNow();
            for (const auto& [cue, n] : before) heard[cue] -= n;
            // Only the partner's sheets are counted, because the golfer can speak on a pulled shot
            // too and that line is not under test here.
            int32_t partnerLines = 0;
            for (const auto& [cue, n] : heard)
                if ((cue >> 16) == kCompanionSheet || (cue >> 16) == kHostess0TalkSheet) partnerLines += n;
            EXPECT_EQ(heard[c.cue], 1) << "kind " << c.kind << " ground " << c.ground << " flags " << std::hex
                                       << ball->m_landingFlags;
            EXPECT_EQ(partnerLines, 1);
            // The rapport of a new teammate starts at 0, so one step down reads as -1 and is
            // negated to match the table's 1.
            if (c.mode == 8) { EXPECT_EQ(-play.m_teammate->GetRapport(), c.lowered); }
            play.m_partnerHuman = nullptr;
        }
    }
    listener.m_slot = nullptr;
}

// In the doubles game the hostess partner answers where the player's ball came to rest once the flight has
// settled: pleased (her last general line) or put out (her line 20), and near the pin after a long shot onto
// the green, her golf line 5.
TEST_F(GolfHostessLines, TheDoublesPartnerAnswersWhereThePlayersBallCameToRest) {
    // The play is given no manager and no hole number here, and the cases are laid out around the
    // cup of hole 1.
    const mng_golf::GolfPoint cupPoint = mng_golf::kHoleCup[1];
    const mng_golf::GolfVec cup{cupPoint.x, cupPoint.y, cupPoint.z, 0};
    const struct {
        const char* what;
        int32_t ground;
        int32_t holed;
        float fromCup;   // where the ball rests from the cup (along z)
        float from;      // how far the shot carried (along x)
        uint32_t cue;
    } cases[] = {
        {"holed", 36, 1, 0, 20, (kHostess0TalkSheet << 16) | 18},
        {"into the rough", 38, 0, 30, 20, (kHostess0TalkSheet << 16) | 20},
        {"a long shot next to the pin", 36, 0, 1, 80, (kHostess0Sheet << 16) | 5},
        {"a long shot onto the green", 36, 0, 5, 80, (kHostess0TalkSheet << 16) | 18},
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        const auto before = HeardNow();
        Human partner;
        {
            mng_golf::CGolfPlay play(&listener);
            play.m_mode = 8;
            play.m_teammate = new mng_golf::CGolfCooperator();
            play.m_partnerKind = 7;
            play.m_partnerHuman = &partner;
            play.m_hostessLineDone = 1;  // the address line was spoken
            CGolfBall* ball = play.m_golfer1->m_ball;
            play.m_golfer1->m_club = 5;
            play.m_golfer1->m_stroke = 2;
            play.m_lie = 37;
            ball->m_pos = cup + mng_golf::GolfVec{0, 0, c.fromCup, 0};
            ball->m_groundKind = c.ground;
            ball->m_holeState = c.holed;
            ball->m_stateHandler = &CGolfBall::PrepareShot;  // at rest
            // The carry is measured in a unit of which one world unit holds 0.9144, so the address
            // point is moved back by the quotient: a carry of 80 needs about 87.5 world units.
            play.m_addressPos = ball->m_pos + mng_golf::GolfVec{c.from / 0.9144f, 0, 0, 0};
            play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateBallFlight);
            // The handler changes once the ball has settled and the answer is given. The limit of
            // 120 frames keeps a flight that never ends from hanging the run, and the assertion
            // after the loop reports it.
            for (int frame = 0; frame < 120 && play.m_updateHandler == &mng_golf::CGolfPlay::UpdateBallFlight; ++frame)
                play.Update();
            ASSERT_NE(play.m_updateHandler, &mng_golf::CGolfPlay::UpdateBallFlight) << c.what;
            std::map<uint32_t, int32_t> heard = HeardNow();
            for (const auto& [cue, n] : before) heard[cue] -= n;
            // Both of the hostess's sheets are counted, so speaking the right line together with
            // one from the other sheet still fails.
            int32_t hers = 0;
            for (const auto& [cue, n] : heard)
                if ((cue >> 16) == kHostess0Sheet || (cue >> 16) == kHostess0TalkSheet) hers += n;
            EXPECT_EQ(heard[c.cue], 1) << c.what;
            EXPECT_EQ(hers, 1) << c.what << ": one line";
            play.m_partnerHuman = nullptr;
        }
    }
    listener.m_slot = nullptr;
}

// Three ways in lead to the hostess's answer: the whiff goes through the swing handler, giving up
// goes through the stroke limit check, and the others start as a flight that is already over, with
// the matching ball flag set.
TEST_F(GolfHostessLines, TheHostessAnswersAWhiffAWaterBallALostBallAPuttOverTheLipAndAGivenUpHole) {
    enum Shot { kWhiff, kWater, kLost, kLip, kGiveUp };
    const struct {
        const char* what;
        Shot shot;
        uint32_t cue;
        // Rows that leave out these last two values get the default of 1 for each, meaning her
        // line once and nothing else.
        int32_t times = 1;  // of her line
        int32_t lines = 1;  // all lines heard
    } cases[] = {
        {"whiff", kWhiff, (kHostess0Sheet << 16) | 6},
        {"in water", kWater, (kHostess0Sheet << 16) | 6},
        {"lost", kLost, (kHostess0Sheet << 16) | 6},
        {"over the lip", kLip, (kHostess0Sheet << 16) | 13},
        // The give-up line, then the hole result: her line for a bad hole again and the golfer's own.
        {"eight over par", kGiveUp, (kHostess0TalkSheet << 16) | 20, 2, 3},
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        const auto before = HeardNow();
        Human hostess;
        {
            mng_golf::CGolfPlay play(&listener);
            play.m_partnerKind = 7;
            play.m_partnerHuman = &hostess;
            play.m_hostessLineDone = 1;  // the address line was spoken
            CGolfBall* ball = play.m_golfer1->m_ball;
            ball->m_pos = {0, 0, 0, 0};
            play.m_addressPos = {0, 0, 100, 0};
            play.m_golfer1->m_club = c.shot == kLip ? 13 : 5;
            if (c.shot == kWhiff) {
                // No impact has been taken, and the falling gauge is already at -0.5, so the swing
                // is treated as a miss and moves to UpdateWhiff.
                play.m_gauge = -0.5f;
                play.m_gaugeFalling = 1;
                play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateSwingImpact);
                play.Update();
                EXPECT_EQ(play.m_updateHandler, &mng_golf::CGolfPlay::UpdateWhiff);
            } else if (c.shot == kGiveUp) {
                // Hole 1 is a par 4, so this is stroke 12, at which the check reports that the
                // hole is over.
                play.m_golfer1->m_stroke = mng_golf::kHolePar[1] + 8;
                EXPECT_EQ(play.CheckStrokeLimit(0), 1);
            } else {
                ball->m_inWater = c.shot == kWater ? 1 : 0;
                ball->m_lost = c.shot == kLost ? 1 : 0;
                ball->m_cupState = c.shot == kLip ? 2 : 0;
                ball->m_stateHandler = &CGolfBall::PulseGuideAlpha;
                play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateBallFlight);
                for (int frame = 0; frame < 40 && play.m_updateHandler == &mng_golf::CGolfPlay::UpdateBallFlight; ++frame)
                    play.Update();
            }
            std::map<uint32_t, int32_t> heard = HeardNow();
            for (const auto& [cue, n] : before) heard[cue] -= n;
            int32_t lines = 0;
            for (const auto& [cue, n] : heard) lines += n;
            EXPECT_EQ(heard[c.cue], c.times) << c.what;
            EXPECT_EQ(lines, c.lines) << c.what;
            if (c.shot == kGiveUp) { EXPECT_EQ(heard[(kGolfer0Sheet << 16) | 4], 1) << "the golfer's line for eight over"; }
            play.m_partnerHuman = nullptr;
        }
    }
    listener.m_slot = nullptr;
}

// With no partner set, the golfer speaks instead, from a sheet chosen by character. Character 4
// has no lines to choose from, so the same lipped-out putt that makes character 0 speak must pass
// in silence.
TEST_F(GolfHostessLines, WithoutAPartnerTheGolferCallsAFarPulledShotAndAPuttOverTheLip) {
    const struct {
        const char* what;
        bool putt;
        int32_t character;
        // Zero can stand for silence because the sheet id fills the upper half of a real id: even
        // the golfer's entry 0 is 1205 << 16.
        uint32_t cue;  // 0: silent
    } cases[] = {
        {"pulled drive", false, 0, kGolfer0Sheet << 16},
        {"over the lip", true, 0, (kGolfer0Sheet << 16) | 7},
        {"a character without a row", true, 4, 0},
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        blocks.push_back(golf_test::GolfPlaneBlock(37, 0.0f, 0.0f, 2000.0f));
        ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
        const auto before = HeardNow();
        {
            mng_golf::CGolfPlay play(&listener);
            mng_golf::CGolfPlayer* g = play.m_golfer1;
            g->m_protagonist = c.character;
            CGolfBall* ball = g->m_ball;
            ball->m_pos = {0, mng_golf::kBallRadius, 0, 0};
            ball->m_heading = 0;
            if (c.putt) {
                g->m_club = 13;
                ball->m_cupState = 2;
                ball->m_stateHandler = &CGolfBall::PulseGuideAlpha;
                play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateBallFlight);
                play.Update();
            } else {
                g->m_club = 0;
                ball->m_pos.y += 0.05f;  // teed up
                ball->SetClub(4850.0f, 10.0f, 1.0f);  // the driver of the first distance level
                play.m_impact = 0.3f;
                play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateEarlyImpact);
                play.Update();
                // Guards the setup: the far shot line is only meaningful if the computed landing
                // point really is at least 30 away from the ball.
                ASSERT_GE(mng_golf::Length3(ball->m_pos - play.m_landPos), 30.0f) << "it carries far";
            }
            std::map<uint32_t, int32_t> heard = HeardNow();
            for (const auto& [cue, n] : before) heard[cue] -= n;
            int32_t lines = 0;
            for (const auto& [cue, n] : heard) lines += n;
            if (c.cue != 0) { EXPECT_EQ(heard[c.cue], 1) << c.what; }
            EXPECT_EQ(lines, c.cue != 0 ? 1 : 0) << c.what;
        }
    }
    listener.m_slot = nullptr;
}

}  // namespace

namespace {

// The hostess answers by score and the golfer adds a line of their own. On a par 4, one or two
// strokes raise the rapport by 1, par leaves it alone and two over lowers it by 1. The companion's
// answers leave the rapport at 0 even in doubles mode.
TEST_F(GolfHostessLines, ThePartnerAnswersTheHoleResultAndTheDoublesPartnersStandingFollowsIt) {
    const struct {
        uint32_t kind;
        int32_t stroke;  // hole 1, par 4
        uint32_t line;
        uint32_t golfer;  // the golfer's own entry
        int32_t raised, lowered;
    } cases[] = {
        {7, 1, (kHostess0Sheet << 16) | 1, 1, 1, 0},
        {7, 2, (kHostess0Sheet << 16) | 18, 1, 1, 0},
        {7, 4, (kHostess0Sheet << 16) | 3, 2, 0, 0},
        {7, 6, (kHostess0TalkSheet << 16) | 20, 3, 0, 1},
        {5, 3, 0x2E40000u, 1, 0, 0},
        {5, 9, 0x2E40006u, 4, 0, 0},
    };
    for (const auto& c : cases) {
        snd_cue::StopAll(1, 1);
        Frames(2);
        mng_golf::CGolfManager manager;
        Human partner;
        {
            // No listener is needed, since the result is announced by a direct call and the play
            // is never updated.
            mng_golf::CGolfPlay play(nullptr);
            play.m_manager = &manager;
            manager.m_hole = 1;
            play.m_mode = 8;
            play.m_teammate = new mng_golf::CGolfCooperator();
            play.m_partnerKind = c.kind;
            play.m_partnerHuman = &partner;
            play.m_hostessIndex = 0;
            play.m_golfer1->m_protagonist = 0;
            play.m_golfer1->m_stroke = c.stroke;
            play.AnnounceHoleResult(0x7FFFFFFF);
            // The whole map is compared, which works only because the voices of the previous case
            // were stopped at the top of the loop.
            const std::map<uint32_t, int32_t> expected{{c.line, 1}, {(kGolfer0Sheet << 16) | c.golfer, 1}};
            EXPECT_EQ(HeardNow(), expected) << "kind " << c.kind << " stroke " << c.stroke;
            EXPECT_EQ(play.m_teammate->GetRapport(), c.kind == 7 ? c.raised - c.lowered : 0) << c.stroke;
            play.m_partnerHuman = nullptr;
        }
    }
    snd_cue::StopAll(1, 1);
}

}  // namespace

namespace {

// Impact is read against the band on both sides of zero: -0.12 is late for a band of 0.1, while
// 0.1 is still inside a band of 0.2. A shot with nowhere to land overrides exactness, so the first
// row expects entry 3 although its impact is 0 at full power. The companion praises an exact hit
// only at full power, the hostess also at 0.9.
TEST_F(GolfHostessLines, ThePartnerAnswersTheSwingByItsLandingItsExactnessAndItsMiss) {
    const struct {
        const char* what;
        int32_t kind;
        bool ground;
        float impact, band, power;
        int32_t mode;
        uint32_t cue;  // 0: no partner line
        int32_t raised;
    } cases[] = {
        {"no landing", 5, false, 0.0f, 0.2f, 1.0f, 2, 0x2E40003, 0},
        {"exact at full power", 5, true, 0.0f, 0.2f, 1.0f, 2, 0x2E40000, 0},
        {"exact short of full power", 5, true, 0.0f, 0.2f, 0.9f, 2, 0, 0},
        {"late past a narrow band", 5, true, -0.12f, 0.1f, 0.9f, 2, 0x2E40006, 0},
        {"hostess: exact", 7, true, 0.0f, 0.2f, 0.9f, 2, (kHostess0Sheet << 16) | 4, 0},
        {"hostess: exact in the doubles", 7, true, 0.0f, 0.2f, 0.9f, 8, (kHostess0Sheet << 16) | 4, 1},
        {"hostess: late says nothing", 7, true, -0.3f, 0.2f, 0.9f, 2, 0, 0},
        {"hostess: no landing", 7, false, 0.1f, 0.2f, 0.9f, 2, (kHostess0Sheet << 16) | 6, 0},
    };
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    for (const auto& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        if (c.ground) {
            blocks.push_back(golf_test::GolfPlaneBlock(37, 0.0f, 0.0f, 2000.0f));
            ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
        }
        const auto before = HeardNow();
        Human partner;
        {
            mng_golf::CGolfPlay play(&listener);
            play.m_mode = c.mode;
            if (c.mode == 8) play.m_teammate = new mng_golf::CGolfCooperator();
            play.m_partnerKind = uint32_t(c.kind);
            play.m_partnerHuman = &partner;
            play.m_hostessLineDone = 1;
            CGolfBall* ball = play.m_golfer1->m_ball;
            ball->m_pos = {0, mng_golf::kBallRadius, 0, 0};
            ball->m_heading = 0;
            play.m_golfer1->m_club = 5;
            ball->m_power = 80.0f;
            play.m_shotPower = c.power;
            play.m_impactBand = c.band;
            play.m_impact = c.impact;
            play.m_impactTaken = 1;
            play.m_gaugeFalling = 1;
            // The impact is already taken and the gauge has fallen to -0.16, so a single update
            // finishes the swing. None of these impacts is early, so the play goes straight to
            // UpdateBallFlight.
            play.m_gauge = -0.16f;
            play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateSwingImpact);
            play.Update();
            ASSERT_EQ(play.m_updateHandler, &mng_golf::CGolfPlay::UpdateBallFlight) << c.what;
            std::map<uint32_t, int32_t> heard = HeardNow();
            for (const auto& [cue, n] : before) heard[cue] -= n;
            int32_t partnerLines = 0;
            for (const auto& [cue, n] : heard)
                if ((cue >> 16) == kCompanionSheet || (cue >> 16) == kHostess0Sheet) partnerLines += n;
            EXPECT_EQ(partnerLines, c.cue != 0 ? 1 : 0) << c.what;
            // Looked up only when a line is expected, since a cue of 0 means that no partner line
            // should be heard.
            if (c.cue != 0) { EXPECT_EQ(heard[c.cue], 1) << c.what; }
            if (c.mode == 8) { EXPECT_EQ(play.m_teammate->GetRapport(), c.raised) << c.what; }
            play.m_partnerHuman = nullptr;
        }
    }
    listener.m_slot = nullptr;
}

}  // namespace

namespace {

// The round's end on a sound core holding the golf sheet and the story companion's golf voices.
class GolfRoundEndCues : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("golf_se", zelk_test::numbered_cues(0x30, 0, 0));
        WriteSheet("companion_golf", zelk_test::numbered_cues(0x30, 0, 0));
        InstallTable({{kGolfSheet, "golf_se"}, {kCompanionSheet, "companion_golf"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        for (uint32_t s : {kGolfSheet, kCompanionSheet}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
    }
};

// The points are tested on both sides of each limit. The jingle changes once, from entry 0x17 at
// 549 to 0x16 at 550, while the companion's line changes at 300, 550 and 750. Partner kind 7 gets
// the jingle alone.
TEST_F(GolfRoundEndCues, EachRoundEndPlaysTheJingleOfItsResultAndTheCompanionHisLine) {
    using Ending = void (mng_golf::CGolfManager::*)();
    // The three endings share one signature, so a table row can name the ending it needs and the
    // loop calls it through the pointer.
    const Ending pin = &mng_golf::CGolfManager::EndNearestPin;
    const Ending placing = &mng_golf::CGolfManager::ReportPlacingOutcome;
    const Ending match = &mng_golf::CGolfManager::ReportHeadToHeadOutcome;
    const struct {
        const char* what;
        Ending end;
        // The nearest-pin rows use only the points, and the other rows use only the ranks. Both
        // sets are written into the score in every case, with zeros where a row does not need
        // them.
        int32_t points, mine, hers;
        int32_t partnerKind;
        std::map<uint32_t, int32_t> heard;
    } cases[] = {
        {"299 points", pin, 299, 0, 0, 5, {{0x2780017u, 1}, {0x2E40006u, 1}}},
        {"300 points", pin, 300, 0, 0, 5, {{0x2780017u, 1}, {0x2E40003u, 1}}},
        {"549 points", pin, 549, 0, 0, 5, {{0x2780017u, 1}, {0x2E40003u, 1}}},
        {"550 points", pin, 550, 0, 0, 5, {{0x2780016u, 1}, {0x2E40002u, 1}}},
        {"749 points", pin, 749, 0, 0, 5, {{0x2780016u, 1}, {0x2E40002u, 1}}},
        {"750 points", pin, 750, 0, 0, 5, {{0x2780016u, 1}, {0x2E40000u, 1}}},
        {"750 points, no companion", pin, 750, 0, 0, 7, {{0x2780016u, 1}}},
        {"ranked first", placing, 0, 1, 0, 0, {{0x2780016u, 1}}},
        {"ranked fourth", placing, 0, 4, 0, 0, {{0x2780017u, 1}}},
        {"ranked seventh", placing, 0, 7, 0, 0, {{0x2780017u, 1}}},
        {"a match lost", match, 0, 2, 1, 0, {{0x2780016u, 1}}},
    };
    for (const auto& c : cases) {
        snd_cue::StopAll(1, 1);
        Frames(2);
        mng_golf::CGolfManager manager;
        manager.m_mode = mng_golf::kGolfModeNearestPin;
        manager.m_partnerKind = c.partnerKind;
        manager.m_score = new mng_golf::CGolfScore(nullptr);
        manager.m_score->m_lastShot = 9;
        manager.m_score->m_holeScore[0] = c.points;
        manager.m_score->m_standings[0].rank = c.mine;
        manager.m_score->m_standings[1].rank = c.hers;
        (manager.*c.end)();
        // The exact match relies on the stop and the two frames at the top of the loop; without
        // them the jingles of earlier cases would still be counted.
        EXPECT_EQ(HeardNow(), c.heard) << c.what;
        EXPECT_EQ(manager.m_golfersHeld, 1) << c.what;
    }
    snd_cue::StopAll(1, 1);
}

}  // namespace
