// Who plays and who stands by: player 2's controller, the partner models and everyone's pose at the end of
// a round.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/pad_state.h"
#include "src/entity/entity_registry.h"
#include "src/input_device_manager.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/motion/look_solver.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/mission/mission_val.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_listener.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;

// Swaps the process-wide input state for one the test owns. The pad table, the device manager and
// the keyboard are replaced in SetUp and put back in reverse order in TearDown, with the round
// living strictly inside that span.
class GolfRivalController : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        savedTable = c->input_device_table;
        savedCount = c->input_device_count;
        c->input_device_table = states;
        c->input_device_count = vqd::kPadStateCount;
        // The new manager is not kept in a member. The tests and TearDown reach it through
        // g_pInputDeviceManager, so its constructor has to register it there.
        new CActInputDeviceManager();
        savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
        play = std::make_unique<CGolfPlay>(&listener1);
    }
    void TearDown() override {
        // The round goes first, while the device manager its second listener may be attached to
        // still exists. The manager goes next, and the borrowed table is put back only once
        // nothing created here uses it.
        play.reset();
        delete g_pInputDeviceManager;
        g_pInputKeyboard.store(savedKeyboard);
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = savedTable;
        c->input_device_count = savedCount;
    }
    // Index 1 is player 2's entry. The tests write -1 when he has no pad of his own and 1 when he
    // has one.
    void AssignSecondPad(int32_t pad) { keyboard.m_playerPadState[1] = pad; }

    vqd::PadState states[vqd::kPadStateCount] = {};
    void* savedTable = nullptr;
    uint32_t savedCount = 0;
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    // A plain member of the fixture, not a heap object. The round only borrows it, so deleting it
    // through the round would be an error.
    CSIXAXISListener listener1;
    std::unique_ptr<CGolfPlay> play;
};

TEST_F(GolfRivalController, TwoPlayersOnOnePadShareThePlayerOneController) {
    // With -1 for player 2's pad neither argument creates a listener, so m_listener2 stays null.
    AssignSecondPad(-1);
    play->SetRivalController(2);
    EXPECT_EQ(play->m_listener2, nullptr) << "the round reads player 1's controller for both golfers";
    play->SetRivalController(1);
    EXPECT_EQ(play->m_listener2, nullptr);
}

TEST_F(GolfRivalController, ASecondPadGetsAListenerOfItsOwnAttachedOnceAndKept) {
    AssignSecondPad(1);
    play->SetRivalController(2);
    // The pointer is kept so that the second call can be compared by identity. A replacement with
    // the same slot and row would still fail the last check.
    CSIXAXISListener* first = play->m_listener2;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &listener1);
    EXPECT_STREQ(first->m_name, "mng_golf::CGolfPlay::SetRivalController");
    EXPECT_EQ(first->m_slot, g_pInputDeviceManager->GetSlot(8)) << "slot 8";
    EXPECT_EQ(first->m_row, 7);
    play->SetRivalController(2);
    EXPECT_EQ(play->m_listener2, first) << "an existing listener is never replaced";
}

TEST_F(GolfRivalController, AnotherAnswerMakesTheListenerWithoutAttachingIt) {
    AssignSecondPad(1);
    // The pad is the same as in the attached case and only the argument differs: 3 instead of 2.
    // The listener exists but its m_slot stays null, so callers cannot take a non-null m_listener2
    // as proof of an attached pad.
    play->SetRivalController(3);
    ASSERT_NE(play->m_listener2, nullptr);
    EXPECT_EQ(play->m_listener2->m_slot, nullptr);
}

TEST_F(GolfRivalController, TheRoundNeverDestroysThePlayerOneListenerItSharesWithPlayerTwo) {
    // Both listener pointers now name the fixture's object. The destructor must tell this alias
    // from a listener that the round made itself, or it would delete memory that never came from
    // new.
    play->m_listener2 = &listener1;  // as a refused allocation leaves it
    play.reset();
    EXPECT_EQ(listener1.m_name, nullptr) << "still alive and untouched";
}

// A round on the small motion world, its golfers' motions live.
class GolfResultPose : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this has to stop
        // here by itself before it builds on a world that is not there.
        if (HasFatalFailure()) return;
        // The copy is taken after the base SetUp and before the services are installed, so
        // TearDown gives back exactly what the base class left. createMotion is overridden last
        // because the install call could otherwise replace it.
        saved = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        save.ResetGameData();
        savedData = g_pSaveData;
        g_pSaveData = &save;
    }
    void TearDown() override {
        g_pSaveData = savedData;
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved;
        CScenarioState::SetNamedFlag(1367, 0);
        HumanWorld::TearDown();
    }
    // Gives -1 both for a missing human and for a human without a motion, so a golfer who was
    // never built shows up as a wrong id instead of a crash.
    static int32_t MotionOf(Human* h) { return h != nullptr && h->m_motion != nullptr ? h->m_motion->GetMotionId() : -1; }

    HumanMotionServices saved;
    CActEntityManager registry;
    CSaveData save;
    CSaveData* savedData = nullptr;
};

TEST_F(GolfResultPose, TwoGolfersAtTheCupShowTheResultAndATieHasPlayerOneDisappointed) {
    // Results are seen from player 1. Result 4 gives him 3279 and player 2 3281, results 3 and 1
    // swap the two, and result 2 gives both 3280.
    const struct {
        int32_t result, first, second;
    } cases[] = {{4, 3279, 3281}, {2, 3280, 3280}, {3, 3281, 3279}, {1, 3281, 3279}};
    for (const auto& c : cases) {
        // The manager is declared before the round, so the round is destroyed first and its
        // m_manager pointer stays valid throughout its destructor. The other tests that keep both
        // on the stack use the same order.
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 2;
        play.m_mode = 6;
        // The second golfer is not part of a freshly built round. Without this call m_golfer2
        // would have no one to pose.
        play.CreateSecondPlayer();
        ASSERT_NE(play.m_golfer2, nullptr);
        play.PoseRoundResult(3, c.result);
        EXPECT_EQ(play.m_resultScene, 3);
        EXPECT_EQ(MotionOf(play.m_golfer1->m_human), c.first) << c.result;
        EXPECT_EQ(MotionOf(play.m_golfer2->m_human), c.second) << c.result;
        EXPECT_FLOAT_EQ(play.m_camera->m_distance, 4.0f);
    }
}

TEST_F(GolfResultPose, TheVersusOpponentBesideTheWinnerStandsInHerOwnPose) {
    // The opponent's motion follows the result: 4 gives 6554 in scenes 3 and 4 alike, 2 gives
    // 5648, and both 1 and 3 give 6553.
    const struct {
        int32_t scene, result, hers;
    } cases[] = {{3, 4, 6554}, {3, 2, 5648}, {3, 1, 6553}, {4, 4, 6554}, {4, 3, 6553}};
    for (const auto& c : cases) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 3;
        play.m_mode = 4;
        // Built by hand instead of through the round, so the link back to the round has to be set
        // on the next line before a pose is asked for. The test never deletes her; the pointer is
        // left with the round.
        play.m_opponent = new mng_golf::CGolfPartner(mng_golf::kPartnerKindOpponent, 2, nullptr);
        play.m_opponent->m_play = &play;
        play.PoseRoundResult(c.scene, c.result);
        EXPECT_EQ(MotionOf(play.m_opponent->m_human), c.hers) << c.scene << " " << c.result;
    }
}

TEST_F(GolfResultPose, TheHostessPartnerCheersAGoodResultAndInDoublesTakesTheStoryCompanionsPlace) {
    // Results 4 and 3 share motion 5648, while 2 and 1 have one each. A change that treats 3 like
    // 2 would therefore show up here.
    const struct {
        int32_t result, motion;
    } cases[] = {{4, 5648}, {3, 5648}, {2, 6555}, {1, 6554}};
    for (const auto& c : cases) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 1;
        play.CreateHostessPartner(4);
        ASSERT_NE(play.m_partnerHuman, nullptr);
        // Kind 7 marks the hostess and kind 5 the story companion made further down. The argument
        // of CreateHostessPartner comes back unchanged as m_hostessIndex.
        EXPECT_EQ(play.m_partnerKind, 7u);
        EXPECT_EQ(play.m_hostessIndex, 4u);
        play.PoseRoundResult(1, c.result);
        EXPECT_EQ(MotionOf(play.m_partnerHuman), c.motion) << c.result;
    }
    CGolfManager manager;
    CGolfPlay play(nullptr);
    play.m_manager = &manager;
    manager.m_hole = 1;
    // A doubles round the story companion joined first: the hostess is built after him.
    const auto people = [this] {
        int32_t n = 0;
        // Only entities that really are a Human count. Whatever else the round registers is left
        // out, so the numbers compared below are people alone.
        for (uint64_t i = 0; i < registry.ActiveCount(); ++i)
            if (dynamic_cast<Human*>(registry.ActiveAt(i)) != nullptr) ++n;
        return n;
    };
    // Taken after the round is built, so its own golfer is already included and each later check
    // can say golfers + 1.
    const int32_t golfers = people();
    play.CreateMissionPartner();
    ASSERT_NE(play.m_partnerHuman, nullptr);
    EXPECT_EQ(play.m_partnerKind, 5u);
    ASSERT_EQ(people(), golfers + 1);
    // The companion is replaced, not joined. The count must stay at golfers + 1 straight after the
    // call, with no frame run in between, so his removal from the registry cannot be put off.
    play.CreateHostessPartner(2);
    ASSERT_NE(play.m_partnerHuman, nullptr);
    EXPECT_EQ(people(), golfers + 1) << "the companion leaves the course, not left standing in it";
    EXPECT_EQ(play.m_partnerKind, 7u);
    EXPECT_EQ(play.m_hostessIndex, 2u);
    play.PoseRoundResult(1, 2);
    EXPECT_EQ(MotionOf(play.m_partnerHuman), 6555) << "the result pose is the hostess's";
}

TEST_F(GolfResultPose, TheSingleGolferIsFramedWhereSheStandsAtTheCupOrAtTheTee) {
    // Scene 2 frames the tee, scenes 1 and 4 the cup. The result is 4 throughout, so the place can
    // only depend on the scene.
    const struct {
        int32_t scene;
        bool atTee;
    } cases[] = {{1, false}, {2, true}, {4, false}};
    for (const auto& c : cases) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 3;
        play.PoseRoundResult(c.scene, 4);
        // Both point tables are indexed by the hole number itself, so hole 3 reads entry 3 with no
        // subtraction. The camera aims 1.5 above that point and stands 4.0 away.
        const mng_golf::GolfPoint at = (c.atTee ? mng_golf::kHoleTee : mng_golf::kHoleCup)[3];
        EXPECT_FLOAT_EQ(play.m_camera->m_target.x, at.x) << c.scene;
        EXPECT_FLOAT_EQ(play.m_camera->m_target.y, at.y + 1.5f) << c.scene;
        EXPECT_FLOAT_EQ(play.m_camera->m_target.z, at.z) << c.scene;
        EXPECT_FLOAT_EQ(play.m_camera->m_distance, 4.0f) << c.scene;
    }
}

TEST_F(GolfResultPose, BothPartnerModelsLookAboutOnlyFaintly) {
    for (bool hostess : {true, false}) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        if (hostess)
            play.CreateHostessPartner(3);
        else
            play.CreateMissionPartner();
        ASSERT_NE(play.m_partnerHuman, nullptr);
        ASSERT_NE(play.m_partnerHuman->m_motion, nullptr);
        int32_t solvers = 0;
        for (Motion::ILookSolver* s : play.m_partnerHuman->m_motion->lookSolvers) {
            const auto* look = dynamic_cast<const Motion::LookSolver*>(s);
            // The cast gives null for an empty entry as well as for a solver of another type, so
            // one test skips both.
            if (look == nullptr) continue;
            ++solvers;
            EXPECT_FLOAT_EQ(look->maxWeight, 0.01f) << (hostess ? "hostess" : "companion");
        }
        // Without this count the loop would pass even if no look solver were found, and the 0.01
        // limit would go unchecked.
        EXPECT_GE(solvers, 1) << "the test model has a bone to turn";
    }
}

// The doubles partner's spectator, with ground under the round.
class GolfSpectator : public GolfResultPose {
protected:
    // The collision world is global, so it is emptied before the test as well as after it. Ground
    // left by another test would otherwise decide where the spectator may stand.
    void SetUp() override {
        GolfResultPose::SetUp();
        if (HasFatalFailure()) return;
        ctt::empty_collision_world();
    }
    void TearDown() override {
        // Emptied here, before the members are destroyed, because the registered ground was handed
        // over as a pointer into blocks.
        ctt::empty_collision_world();
        GolfResultPose::TearDown();
    }
    // Fairway all round, and with `water` a raised square of water over [-6.5, 0] x [-6, 6].
    void AddGround(bool water) {
        // Two triangles make a 400 by 400 square at height 0, centred on the origin, large enough
        // to lie under both candidate places.
        std::vector<std::array<float, 3>> v = {{-200, 0, -200}, {-200, 0, 200}, {200, 0, -200}, {200, 0, 200}};
        std::vector<std::array<uint32_t, 3>> t = {{0, 1, 2}, {2, 1, 3}};
        if (water) {
            // The water lies 0.01 above the fairway, so a probe from above meets it first. Its
            // vertices follow the four of the fairway, hence the indices 4 to 7.
            for (const auto& p : std::vector<std::array<float, 3>>{{-6.5f, 0.01f, -6}, {-6.5f, 0.01f, 6}, {0, 0.01f, -6}, {0, 0.01f, 6}})
                v.push_back(p);
            t.push_back({4, 5, 6});
            t.push_back({6, 5, 7});
        }
        zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, t, {});
        // Triangles 0 and 1 are the fairway and later ones are water. This relies on the set
        // keeping the order of t. The ground kind goes into the attribute from bit 8 upwards.
        for (size_t i = 0; i < set.triangles.size(); ++i)
            set.triangles[i].attribute = uint32_t(i < 2 ? mng_golf::GroundFairway : mng_golf::GroundWater) << 8;
        blocks.push_back(zelk_test::write_kctd(set));
        ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
    }
    // Owns the bytes of each registered set. Growing the outer vector moves the inner ones without
    // moving their buffers, so pointers already registered stay good.
    std::vector<std::vector<uint8_t>> blocks;
};

// Her placement of the spectator as the address makes it.
class AddressedCooperator final : public mng_golf::CGolfCooperator {
public:
    using CGolfCooperator::CGolfCooperator;
    using CGolfPartner::PlaceSpectatorAtAddress;
};

TEST_F(GolfSpectator, TheSpectatorDoesNotStandInWaterBehindHerAndTakesTheOtherSide) {
    // The spectator stands 3 from the ball, first at 200 degrees. That gives x = -6.5 + 1.026 =
    // -5.474 and z = -3 + 2.819 = -0.181, inside the water square. At 160 degrees x is -7.526,
    // beyond its edge at -6.5, so that place is dry.
    const struct {
        bool water;
        float x;
    } cases[] = {{false, -6.5f - 3.0f * std::sin(200.0f * 3.14159265f / 180.0f)},
                 {true, -6.5f - 3.0f * std::sin(160.0f * 3.14159265f / 180.0f)}};
    for (const auto& c : cases) {
        // The world is emptied before the buffers are freed. The other order would leave it
        // pointing at released memory for a moment.
        ctt::empty_collision_world();
        blocks.clear();
        AddGround(c.water);  // the water lies under the first candidate only
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        play.m_mode = 8;
        mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
        // The ball sits exactly on the water's edge in x, so the two candidates, mirrored about
        // the heading, fall on opposite sides of it.
        ball->m_pos = {-6.5f, mng_golf::kBallRadius, -3.0f, 0};
        ball->m_heading = 0;
        auto* her = new AddressedCooperator(mng_golf::kPartnerKindCooperator, nullptr, ball, 1);
        play.m_teammate = her;
        // The links to the round and from it are set before the spectator is created and placed,
        // since this partner did not come from the round's own creation path.
        her->m_play = &play;
        her->CreateSpectator();
        ASSERT_NE(her->m_spectator, nullptr);
        her->PlaceSpectatorAtAddress();
        EntityVec4 at{};
        her->m_spectator->GetPosition(&at);
        EXPECT_NEAR(at.x, c.x, 1e-3f) << c.water;
        // The cosines of 160 and 200 degrees are equal, so z is -0.181 in both cases. Only the x
        // check tells the two sides apart; this one guards the distance.
        EXPECT_NEAR(at.z, -3.0f - 3.0f * std::cos((c.water ? 160.0f : 200.0f) * 3.14159265f / 180.0f), 1e-3f);
    }
}

}  // namespace

namespace {

// How each end of a round poses the golfer: the nearest-pin points, the placing on the final card and the
// match between two golfers each choose the scene and the reaction.
TEST_F(GolfResultPose, EachRoundEndPosesTheGolferInTheSceneAndReactionOfItsResult) {
    using Ending = void (CGolfManager::*)();
    // The endings are held as member pointers so that one table can drive all three. They are also
    // compared below to decide whether a case needs a second golfer.
    const Ending pin = &CGolfManager::EndNearestPin;
    const Ending placing = &CGolfManager::ReportPlacingOutcome;
    const Ending match = &CGolfManager::ReportHeadToHeadOutcome;
    // The ending fixes the scene: 2 for nearest-pin points, 1 for a placing, 3 for a match. The
    // points cases 299 and 300 sit on either side of a bound: 300 already earns the better
    // reaction.
    const struct {
        const char* what;
        Ending end;
        int32_t points, mine, hers;
        int32_t scene, motion;
    } cases[] = {
        {"299 points", pin, 299, 0, 0, 2, 3281},   // reaction 1
        {"300 points", pin, 300, 0, 0, 2, 3282},   // 2
        {"550 points", pin, 550, 0, 0, 2, 3280},   // 3
        {"750 points", pin, 750, 0, 0, 2, 3279},   // 4
        {"ranked first", placing, 0, 1, 0, 1, 3279},
        {"ranked third", placing, 0, 3, 0, 1, 3280},
        {"ranked fourth", placing, 0, 4, 0, 1, 3282},
        {"ranked sixth", placing, 0, 6, 0, 1, 3282},
        {"ranked seventh", placing, 0, 7, 0, 1, 3281},
        // Two golfers at the cup: player 1 cheers a win (4), shrugs at a tie (2), is disappointed otherwise.
        {"a tie", match, 0, 1, 1, 3, 3280},
        {"player 1 first", match, 0, 1, 2, 3, 3279},
        {"player 1 second", match, 0, 2, 1, 3, 3281},
    };
    for (const auto& c : cases) {
        CGolfManager manager;
        // Made with new because it is stored in the manager's m_play, and the test does not delete
        // it. Both directions of the link are needed: the ending starts in the manager and the
        // pose is made in the round.
        auto* play = new CGolfPlay(nullptr);
        manager.m_play = play;
        play->m_manager = &manager;
        manager.m_hole = 2;
        const bool twoGolfers = c.end == match;
        // The mode is kept in the manager and in the round, and both copies must agree. Mode 6 is
        // the one with two golfers.
        manager.m_mode = play->m_mode = twoGolfers ? 6 : 1;
        if (twoGolfers) play->CreateSecondPlayer();
        manager.m_score = new mng_golf::CGolfScore(nullptr);
        // A new card has 100 here, which counts as no shot taken and makes the challenge total 0.
        // With 9 the total is read, and since only entry 0 is filled it equals c.points.
        manager.m_score->m_lastShot = 9;
        manager.m_score->m_holeScore[0] = c.points;
        manager.m_score->m_standings[0].rank = c.mine;
        manager.m_score->m_standings[1].rank = c.hers;
        (manager.*c.end)();
        EXPECT_EQ(play->m_resultScene, c.scene) << c.what;
        EXPECT_EQ(MotionOf(play->m_golfer1->m_human), c.motion) << c.what;
        EXPECT_EQ(manager.m_golfersHeld, 1) << c.what;
    }
}

}  // namespace

namespace {

// With the character choice flag set, each golfer whose turn begins takes the levels of the character
// chosen for his own slot.
TEST_F(GolfResultPose, WithCharacterChoiceEachGolfersTurnTakesTheLevelsOfHisCharacter) {
    // The levels follow the choice: 0 gives club, spin and lie 1, 1, 1; choice 1 gives 1, 2, 2;
    // choice 2 gives 0, 3, 2; choice 3 gives 2, 1, 2. The other slot holds a different choice in
    // each row, so reading the wrong slot fails.
    const struct {
        int32_t golfer;
        int32_t slot0, slot1;
        int32_t club;
        uint32_t spin, lie;
    } cases[] = {
        {0, 1, 3, 1, 2, 2}, {0, 2, 3, 0, 3, 2}, {0, 3, 1, 2, 1, 2}, {0, 0, 1, 1, 1, 1},
        {1, 1, 3, 2, 1, 2}, {1, 3, 2, 0, 3, 2}, {1, 2, 1, 1, 2, 2}, {1, 1, 0, 1, 1, 1},
    };
    CMissionVal val;
    CMissionVal* savedVal = g_missionVal;
    g_missionVal = &val;
    CScenarioState::SetNamedFlag(625, 1);
    for (const auto& c : cases) {
        val.playerSlotChoice[0] = c.slot0;
        val.playerSlotChoice[1] = c.slot1;
        CGolfPlay play(nullptr);
        // Level 4 is not expected in any row, so a turn that leaves a level as it was cannot pass
        // by chance.
        play.m_clubLevel = 4;
        play.m_spinLevel = play.m_lieLevel = 4;
        play.StartTurn(c.golfer);
        EXPECT_EQ(play.m_clubLevel, c.club) << "golfer " << c.golfer << " choices " << c.slot0 << " " << c.slot1;
        EXPECT_EQ(play.m_spinLevel, c.spin) << "golfer " << c.golfer << " choices " << c.slot0 << " " << c.slot1;
        EXPECT_EQ(play.m_lieLevel, c.lie) << "golfer " << c.golfer << " choices " << c.slot0 << " " << c.slot1;
    }
    // The flag and the pointer outlive the test. The pointer must be put back before val goes out
    // of scope.
    CScenarioState::SetNamedFlag(625, 0);
    g_missionVal = savedVal;
}

// Without the character choice each turn takes the three gear levels saved by the gear screen, each from its own
// byte; a saved byte outside the five levels plays as level 0.
TEST_F(GolfResultPose, WithoutCharacterChoiceATurnTakesEachSavedGearLevel) {
    // Cleared explicitly, because with the flag set the character's levels would be taken and the
    // saved bytes not be tested.
    CScenarioState::SetNamedFlag(625, 0);
    // In the last row club byte 7 lies outside 0 to 4 and plays as 0, while spin 3 and lie 1
    // beside it are still used. One bad byte does not reset the others.
    const struct {
        uint8_t club, spin, lie;
        int32_t wantClub;
        uint32_t wantSpin, wantLie;
    } cases[] = {{1, 2, 3, 1, 2, 3}, {4, 0, 2, 4, 0, 2}, {7, 3, 1, 0, 3, 1}};
    for (const auto& c : cases) {
        uint8_t* block = save.Record() + mng_golf::kGolfSaveBlockAt;
        block[mng_golf::kGolfClubLevelAt] = c.club;
        block[mng_golf::kGolfSpinLevelAt] = c.spin;
        block[mng_golf::kGolfLieLevelAt] = c.lie;
        CGolfPlay play(nullptr);
        play.StartTurn(0);
        EXPECT_EQ(play.m_clubLevel, c.wantClub) << int(c.club);
        EXPECT_EQ(play.m_spinLevel, c.wantSpin) << int(c.spin);
        EXPECT_EQ(play.m_lieLevel, c.wantLie) << int(c.lie);
    }
}

// A finished two-player match marks its minigame in the system data; other modes leave that mark alone.
TEST_F(GolfResultPose, AFinishedTwoPlayerMatchMarksItsMinigameInTheSystemData) {
    // Bit 972 - 969 = 3 is expected for mode 6, so the word reads 8. Modes 1 and 4 must leave it
    // at 0.
    const struct {
        int32_t mode;
        uint32_t bits;
    } cases[] = {{6, 1u << (972 - 969)}, {1, 0u}, {4, 0u}};
    CSystemData* savedSystem = g_pSystemData;
    for (const auto& c : cases) {
        // Fresh for each case, so a bit from mode 6 cannot carry over. It is declared before the
        // manager and so outlives it.
        CSystemData system;
        g_pSystemData = &system;
        CGolfManager manager;
        manager.m_mode = c.mode;
        manager.m_updateHandler = &CGolfManager::UpdateFinish;
        // 120 calls must leave the bits at 0 and the 121st sets them. A change to the length of
        // the fade has to move this number.
        for (int32_t frame = 0; frame < 120; ++frame) manager.UpdateFinish();
        EXPECT_EQ(system.MinigameCompletionBits(), 0u) << "not before the fade has run " << c.mode;
        manager.UpdateFinish();
        EXPECT_EQ(system.MinigameCompletionBits(), c.bits) << "mode " << c.mode;
        EXPECT_EQ(CScenarioState::TestNamedFlag(486, 1), 1) << "a golf game was finished";
        // Flag 486 is set in each of the three modes, so it is cleared here, or the next case
        // would pass on the value left by this one.
        CScenarioState::SetNamedFlag(486, 0);
    }
    g_pSystemData = savedSystem;
}

}  // namespace
