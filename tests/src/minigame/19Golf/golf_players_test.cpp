// Who plays and who stands by: player 2's controller, the partner models and everyone's pose at the end of
// a round.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/pad_state.h"
#include "src/entity/entity_registry.h"
#include "src/input_device_manager.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "tests/src/human_motion_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;

class GolfRivalController : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        savedTable = c->input_device_table;
        savedCount = c->input_device_count;
        c->input_device_table = states;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
        play = std::make_unique<CGolfPlay>(&listener1);
    }
    void TearDown() override {
        play.reset();
        delete g_pInputDeviceManager;
        g_pInputKeyboard.store(savedKeyboard);
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = savedTable;
        c->input_device_count = savedCount;
    }
    void AssignSecondPad(int32_t pad) { keyboard.m_playerPadState[1] = pad; }

    vqd::PadState states[vqd::kPadStateCount] = {};
    void* savedTable = nullptr;
    uint32_t savedCount = 0;
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    CSIXAXISListener listener1;
    std::unique_ptr<CGolfPlay> play;
};

TEST_F(GolfRivalController, TwoPlayersOnOnePadShareThePlayerOneController) {
    AssignSecondPad(-1);
    play->SetRivalController(2);
    EXPECT_EQ(play->m_listener2, nullptr) << "the round reads player 1's controller for both golfers";
    play->SetRivalController(1);
    EXPECT_EQ(play->m_listener2, nullptr);
}

TEST_F(GolfRivalController, ASecondPadGetsAListenerOfItsOwnAttachedOnceAndKept) {
    AssignSecondPad(1);
    play->SetRivalController(2);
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
    play->SetRivalController(3);
    ASSERT_NE(play->m_listener2, nullptr);
    EXPECT_EQ(play->m_listener2->m_slot, nullptr);
}

TEST_F(GolfRivalController, TheRoundNeverDestroysThePlayerOneListenerItSharesWithPlayerTwo) {
    play->m_listener2 = &listener1;  // as a refused allocation leaves it
    play.reset();
    EXPECT_EQ(listener1.m_name, nullptr) << "still alive and untouched";
}

// A round on the small motion world, its golfers' motions live.
class GolfResultPose : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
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
    static int32_t MotionOf(Human* h) { return h != nullptr && h->m_motion != nullptr ? h->m_motion->GetMotionId() : -1; }

    HumanMotionServices saved;
    CActEntityManager registry;
    CSaveData save;
    CSaveData* savedData = nullptr;
};

TEST_F(GolfResultPose, TwoGolfersAtTheCupShowTheResultAndATieHasPlayerOneDisappointed) {
    const struct {
        int32_t result, first, second;
    } cases[] = {{4, 3279, 3281}, {2, 3280, 3280}, {3, 3281, 3279}, {1, 3281, 3279}};
    for (const auto& c : cases) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 2;
        play.m_mode = 6;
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
    const struct {
        int32_t scene, result, hers;
    } cases[] = {{3, 4, 6554}, {3, 2, 5648}, {3, 1, 6553}, {4, 4, 6554}, {4, 3, 6553}};
    for (const auto& c : cases) {
        CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 3;
        play.m_mode = 4;
        play.m_opponent = new mng_golf::CGolfPartner(mng_golf::kPartnerKindOpponent, 2, nullptr);
        play.m_opponent->m_play = &play;
        play.PoseRoundResult(c.scene, c.result);
        EXPECT_EQ(MotionOf(play.m_opponent->m_human), c.hers) << c.scene << " " << c.result;
    }
}

TEST_F(GolfResultPose, TheHostessPartnerCheersAGoodResultAndAStoryCompanionKeepsHisOwnKind) {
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
        EXPECT_EQ(play.m_partnerKind, 7u);
        EXPECT_EQ(play.m_hostessIndex, 4u);
        play.PoseRoundResult(1, c.result);
        EXPECT_EQ(MotionOf(play.m_partnerHuman), c.motion) << c.result;
    }
    CGolfManager manager;
    CGolfPlay play(nullptr);
    play.m_manager = &manager;
    play.CreateMissionPartner();
    Human* companion = play.m_partnerHuman;
    ASSERT_NE(companion, nullptr);
    play.CreateHostessPartner(2);
    EXPECT_EQ(play.m_partnerHuman, companion) << "one partner walks beside the player";
    EXPECT_EQ(play.m_partnerKind, 5u);
}

}  // namespace
