#include "src/action/action_signal_manager.h"

#include <gtest/gtest.h>

#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"

namespace {

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        g_pScenarioManager = nullptr;
        mgr = new CActionSignalManager(kSignalManagerActionId, 23, 2, kActionNoParent);
    }
    void TearDown() override {
        mgr->DestroyNow();
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        g_pScenarioManager = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
    }
    // Runs frames and returns the car/pedestrian colours of the last one.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) mgr->Update();
    }
    int Car() const { return mgr->GetCarSignal()->colour; }
    int Ped() const { return mgr->GetPedestrianSignal()->colour; }
    CActionSignalManager* mgr = nullptr;
};

// The whole cycle from construction, frame by frame: the colours change exactly on the frames the cycle
// names, and the 3,120-frame cycle then repeats.
TEST_F(SignalTest, RunsTheSharedCycleFrameByFrame) {
    struct Span { int lastFrame; int car; int ped; };
    constexpr Span kSpans[] = {
        {1200, kSignalGo, kSignalStop},           // car go
        {1440, kSignalCaution, kSignalStop},      // car caution
        {1620, kSignalStop, kSignalClearing},     // pedestrians restart and clear
        {2700, kSignalStop, kSignalGo},           // walk 1,080
        {2940, kSignalStop, kSignalCaution},      // blinking 240
        // The car is restarted on frame 2941 (after its own update) and then clears for 180 frames.
        {3121, kSignalClearing, kSignalStop},
        {4321, kSignalGo, kSignalStop},           // the next car go phase
    };
    int frame = 0;
    for (const Span& s : kSpans) {
        for (; frame < s.lastFrame; ++frame) {
            mgr->Update();
            ASSERT_EQ(Car(), s.car) << "frame " << frame + 1;
            ASSERT_EQ(Ped(), s.ped) << "frame " << frame + 1;
            ASSERT_EQ(PedestrianSignalColour, s.ped) << "frame " << frame + 1;
        }
    }
}

TEST_F(SignalTest, EscapeMissionJumpsCarsToCautionAndKeepsPedestriansWalking) {
    Run(10);
    EscapeMissionStandIn = 1;
    Run(1);
    EXPECT_EQ(Car(), kSignalCaution);
    EXPECT_EQ(mgr->GetCarSignal()->counter, 1381u);
    // The cars reach stop and restart the pedestrians, who then walk and stay walking.
    Run(500);
    EXPECT_EQ(Ped(), kSignalGo);
    const uint32_t held = mgr->GetPedestrianSignal()->counter;
    Run(5000);
    EXPECT_EQ(Ped(), kSignalGo);
    EXPECT_EQ(mgr->GetPedestrianSignal()->counter, held);
}

TEST_F(SignalTest, StorySceneHoldsTheCarGoPhase) {
    CScenarioManager scenarios;
    scenarios.m_groups.push_back({});
    scenarios.m_groups[0].scenarios.resize(1);
    scenarios.m_groups[0].scenarios[0].texts[12] = "c21_0010";  // compared as name keys: case folds
    g_pScenarioManager = &scenarios;
    MissionAttributeStandIn = 1u << 29;
    ASSERT_TRUE(IsSignalScene());
    Run(5000);
    EXPECT_EQ(Car(), kSignalGo);
    EXPECT_EQ(mgr->GetCarSignal()->counter, 181u);
    MissionAttributeStandIn = 0;  // bit 29 clear: not the scene
    EXPECT_FALSE(IsSignalScene());
    scenarios.m_groups[0].scenarios[0].texts[12] = "C21_0011";
    MissionAttributeStandIn = 1u << 29;
    EXPECT_FALSE(IsSignalScene());
}

// Called every frame after the signals' step, KeepCarsGoing never leaves the pedestrians walking and keeps
// the cars moving, from every point of the cycle, including a car that waits at stop past its own stop
// phase.
TEST_F(SignalTest, KeepCarsGoingNeverLetsPedestriansWalkFromAnyStart) {
    for (int start : {0, 1300, 1500, 1700, 2000, 2800, 3000}) {
        mgr->DestroyNow();
        mgr = new CActionSignalManager(kSignalManagerActionId, 23, 2, kActionNoParent);
        Run(start);
        int carGoFrames = 0;
        for (int i = 0; i < 4000; ++i) {
            mgr->Update();
            if (Car() == kSignalGo) ++carGoFrames;
            mgr->KeepCarsGoing();
            ASSERT_NE(Ped(), kSignalGo) << "start " << start << " frame " << i;
            ASSERT_NE(Ped(), kSignalCaution) << "start " << start << " frame " << i;
        }
        EXPECT_GT(carGoFrames, 3000) << "start " << start;
    }
}

TEST_F(SignalTest, StoppedPedestrianCounterWaitsForTheCarRestart) {
    mgr->GetPedestrianSignal()->counter = 5940;
    mgr->GetPedestrianSignal()->colour = kSignalStop;
    Run(1440);
    EXPECT_EQ(Ped(), kSignalStop);
    Run(1);  // the car turns to stop and restarts the pedestrians
    EXPECT_EQ(Ped(), kSignalClearing);
}

TEST_F(SignalTest, DestructionClearsThePedestrianColour) {
    Run(1500);
    ASSERT_NE(PedestrianSignalColour, 0);
    mgr->DestroyNow();
    EXPECT_EQ(PedestrianSignalColour, 0);
    mgr = new CActionSignalManager(kSignalManagerActionId, 23, 2, kActionNoParent);
}

}  // namespace
