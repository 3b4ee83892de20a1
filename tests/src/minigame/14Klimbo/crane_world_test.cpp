// The crane game in the room it stands in: nearly still prizes put to sleep, the machine a story entry takes
// by the side of the booth the player stands on, the onlookers' gaze and the booth loop at the claw where it
// stands in the room, the prize flaps in their windows, and the first move's hold clock.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include "src/fighter/stalker_manager.h"

namespace crane_test {
namespace {

using namespace mg_ufo;
using CraneWorld = CraneVisit;

constexpr float kWorldPi = 3.14159265358979f;

// A point of the scene where the booth's placement puts it in the room (a row vector times the matrix).
bux::vec4 InRoom(const organizer* org, const bux::vec4& p) {
    const bux::mat44& m = org->scene.transform;
    return bux::vec4{m.r[0].x * p.x + m.r[1].x * p.y + m.r[2].x * p.z + m.r[3].x,
                     m.r[0].y * p.x + m.r[1].y * p.y + m.r[2].y * p.z + m.r[3].y,
                     m.r[0].z * p.x + m.r[1].z * p.y + m.r[2].z * p.z + m.r[3].z, 0.0f};
}

// Prizes of machine 0 that moved `speed` along x in the last sixtieth of a second (0: lying still).
std::vector<bux::node*> PrizesMoving(organizer* org, const std::vector<float>& speeds) {
    std::vector<bux::node*> out;
    for (float speed : speeds) {
        auto* b = static_cast<bux::node*>(org->blueprints.instantiate(2));
        b->flags |= bux::kActive | bux::kFrozen | 0x200000u | 0x400000u;
        b->position = bux::vec4{-0.4f, 1.0f, 0.15f * float(out.size()), 0.0f};
        b->previous_position = b->position;
        b->previous_position.x -= speed / 60.0f;
        b->previous_orientation = b->orientation;
        org->scene.add_node(b);
        out.push_back(b);
    }
    org->RecountPrizesLeft();
    return out;
}

// Outside the booth the scene is settled with a low tolerance every frame, at a machine with a higher one
// on arriving: a slow prize sleeps only there, a still one everywhere, a fast one nowhere.
TEST_P(CraneWorld, NearlyStillPrizesAreSentToSleepAndTheMachinesToleranceIsTheLarger) {
    const std::vector<float> speeds = {0.0f, 0.2f, 3.0f};
    struct Case {
        bool atMachine;
        bool asleep[3];
    } cases[] = {{false, {true, false, false}}, {true, {true, true, false}}};
    for (const Case& c : cases) {
        SetMoney(0);
        Stock(0, 2);
        if (c.atMachine) EnterMachine(0);
        ASSERT_EQ(org->phase, c.atMachine ? kPhaseAtMachine : kPhaseOutside);
        const std::vector<bux::node*> prizes = PrizesMoving(org, speeds);
        Frame();
        for (size_t i = 0; i < prizes.size(); ++i) {
            EXPECT_EQ((prizes[i]->flags & bux::kAsleep) != 0, c.asleep[i]) << c.atMachine << " speed " << speeds[i];
            if ((prizes[i]->flags & bux::kAsleep) != 0) {
                EXPECT_EQ(bux::length_sq(prizes[i]->linear_velocity), 0.0f);
            }
        }
        TearDown();
        SetUp();
    }
}

// The booth's scene origin lies at z -1.746 in the room; a story entry takes the second machine only when
// the player stands at or beyond it.
TEST_P(CraneWorld, AStoryEntryTakesTheMachineOnTheSideOfTheBoothThePlayerStandsOn) {
    const struct {
        float z;
        int32_t machine;
    } cases[] = {{-0.805f, 0}, {-1.0f, 0}, {-1.7f, 0}, {-1.8f, 1}, {-2.634f, 1}};
    for (const auto& c : cases) {
        game->DestroyNow();
        MissionAttributeStandIn = 0;  // a story mission: the stage's machine asks for the game
        game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        ASSERT_NE(game, nullptr);
        org = game->organizer;
        ASSERT_TRUE(LoadBooth());
        EXPECT_NEAR(org->scene.transform.r[3].z, -1.746f, 1e-3f);
        player.position[2] = c.z;
        CScenarioState::SetNamedFlag(kFlagEntryRequest, 1);
        Frame();
        ASSERT_EQ(org->phase, kPhaseEntering);
        EXPECT_EQ(org->machine, c.machine) << c.z;
        TearDown();
        SetUp();
    }
}

// The onlookers stand in the room and turn towards what they are given: the claw as the room sees it, a
// little below it.
TEST_P(CraneWorld, TheOnlookersAreGivenTheClawWhereItStandsInTheRoom) {
    SetMoney(500);
    Stock(0, 5);
    // The mission's target, a follower who stays with the player, brings the onlookers.
    auto* followers = new CActStalkerManager(kStalkerManagerActionId, 23, 2, kActionNoParent);
    ASSERT_EQ(followers->RegisterStalker(0x0A000300, 1), 0);
    EnterMachine(0);
    ASSERT_NE(org->audience, nullptr);
    const human_audience* a = org->audience;
    for (int32_t frame = 0; frame < 3; ++frame) {
        // The first frame starts the play, the others steer nothing: both hand the claw over.
        const bux::vec4 claw = org->claws[0].GetPosition();
        if (frame == 0) Pay();
        else Frame();
        ASSERT_EQ(org->phase, kPhaseFirstMove);
        const bux::vec4 seen = InRoom(org, claw);
        ASSERT_GT(std::fabs(seen.z - claw.z), 0.5f);  // the room is not the scene
        EXPECT_NEAR(a->lookTarget[0], seen.x, 1e-5f) << frame;
        EXPECT_NEAR(a->lookTarget[1], seen.y - 0.3f, 1e-5f) << frame;
        EXPECT_NEAR(a->lookTarget[2], seen.z, 1e-5f) << frame;
    }
}

// After a given-up play the booth loop starts from the claw, as it stands in the room, once it is home.
TEST_P(CraneWorld, TheBoothLoopSoundsFromTheClawWhereItStandsInTheRoom) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    pause->m_quitRequest = 1;
    Frame();
    pause->m_quitRequest = 0;
    ASSERT_EQ(org->phase, kPhaseAtMachine);
    for (int32_t i = 0; i < FramesFor(5.0f) && !org->claws[0].IsArrived(); ++i) Frame();
    ASSERT_TRUE(org->claws[0].IsArrived());
    const bux::vec4 claw = org->claws[0].GetPosition();
    Frame();
    ASSERT_EQ(sound.Count(kCueBoothLoop), 1);
    ASSERT_EQ(sound.lastAt.count(kCueBoothLoop), 1u);
    const bux::vec4 at = InRoom(org, claw);
    const std::array<float, 3>& played = sound.lastAt[kCueBoothLoop];
    EXPECT_NEAR(played[0], at.x, 1e-5f);
    EXPECT_NEAR(played[1], at.y, 1e-5f);
    EXPECT_NEAR(played[2], at.z, 1e-5f);
}

// Each prize-out window's flap hangs at its own place; during a win the played machine's flap swings up
// about the x axis, 72 degrees when fully open, while the other machine's stays shut.
TEST_P(CraneWorld, ThePlayedMachinesPrizeFlapSwingsOpenInItsWindowWhileTheOtherStaysShut) {
    const float places[2][3] = {{-0.67722f, 0.56518f, 0.60036f}, {0.19275f, 0.56518f, 0.60036f}};
    for (int32_t m : {0, 1}) {
        SetMoney(500);
        Stock(m, 5);
        EnterMachine(m);
        Pay();
        org->claws[m].ChangeState(ClawState::ReturnHome);
        clawArrives = true;
        DropPrize(m);
        ASSERT_TRUE(RunToPhase(kPhaseWin, 5));
        Run(FramesFor(0.5f) + 60);
        ASSERT_EQ(org->flapLevel, 1.0f);
        for (int32_t k = 0; k < 2; ++k) {
            const mesh* flap = org->meshes[33 + k];
            ASSERT_NE(flap, nullptr);
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ((&flap->position.x)[i], places[k][i]) << m << " " << k;
            // The turn the flap is drawn with: about x alone.
            const bux::mat44 turn = bux::rotation_rows(flap->rotation);
            const float angle = k == m ? 0.4f * kWorldPi : 0.0f;
            EXPECT_NEAR(turn.r[0].x, 1.0f, 1e-5f) << m << " " << k;
            EXPECT_NEAR(turn.r[0].y, 0.0f, 1e-5f);
            EXPECT_NEAR(turn.r[0].z, 0.0f, 1e-5f);
            EXPECT_NEAR(turn.r[1].y, std::cos(angle), 1e-5f) << m << " " << k;
            EXPECT_NEAR(turn.r[2].z, std::cos(angle), 1e-5f) << m << " " << k;
            EXPECT_NEAR(std::fabs(turn.r[1].z), std::sin(angle), 1e-5f) << m << " " << k;
        }
        TearDown();
        SetUp();
    }
}

// At the second machine the claw starts at its right bound, so the first move's hold clock runs from the
// very frame the move starts.
TEST_P(CraneWorld, AtTheSecondMachineTheHoldClockRunsFromTheFrameTheFirstMoveStarts) {
    SetMoney(500);
    Stock(1, 5);
    EnterMachine(1);
    Pay();
    clawArrives = true;
    Frame();  // the claw is home
    clawArrives = false;
    ASSERT_TRUE(org->claws[1].IsAtRightLimit());
    EXPECT_EQ(org->holdTime, 0.0f);
    Press(Confirm());
    ASSERT_EQ(org->claws[1].GetState(), ClawState::MoveSideways);
    EXPECT_FLOAT_EQ(org->holdTime, Dt());
    Frame(Confirm());
    EXPECT_FLOAT_EQ(org->holdTime, 2.0f * Dt());
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneWorld, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
}  // namespace crane_test
