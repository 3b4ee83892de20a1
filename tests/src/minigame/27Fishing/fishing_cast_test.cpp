/*
 * Plays casts of the fishing game through the manager's own phases and steps, one frame at a time,
 * and reads the outcome from the tackle, the fish control, the layout and the result code. Begin
 * creates the game, delivers small tables from memory and leaves it in phase 3; a test then
 * selects a phase, often a step within it, sets the few fields that matter and calls Frame. The
 * game works through globals such as the save data, the mission and the random generators, so the
 * fixture swaps in its own and puts the old ones back. Tests that play several games destroy each
 * one before the next Begin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_layout.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/minigame/27Fishing/fishing_tables.h"
#include "src/minigame/27Fishing/mini27_fishing.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/fishing_tables.h"

namespace {

// Finish is reduced to a log of outcomes, so a game that ends the mission runs none of the base
// class's finishing.
class CastMission : public CMission {
public:
    void Finish(bool success) override { finishes.push_back(success); }
    std::vector<bool> finishes;
};

// A game at the water with its tables delivered, its pad on input slot 0 and a seeded generator.
class FishingCast : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        // Every global replaced below is saved first, because TearDown restores them for whichever
        // test runs next in this process.
        savedData = g_pSaveData;
        savedMission = CurrentMissionStandIn;
        savedRandom = g_pMtRandom;
        savedRandom15 = g_Random15State;
        savedDoubleStep = FrameDoubleStep;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        CurrentMissionStandIn = &mission;
        g_pMtRandom = &random;
        g_Random15State = 0;
        FrameDoubleStep = 0;
        // The new manager is reached through g_pInputDeviceManager from here on: Pad reads its
        // slot 0 and TearDown deletes it by that pointer.
        new CActInputDeviceManager();
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        // The conversation is put into its ready state by hand; the no-catch test later reads from
        // it which variant of the result talk was opened.
        talk->state = kCCCCStateReady;
    }
    void TearDown() override {
        // The base teardown comes first, while the save data, mission and input manager of this
        // test are still installed, so actions that end there do not meet a dangling global.
        ActionManagerTest::TearDown();
        delete g_pInputDeviceManager;
        // Scenario flags live outside the replaced save pointer's lifetime in this fixture, so the
        // three are cleared explicitly before the old pointer returns.
        for (int32_t n : {586, 618, 1575}) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = savedData;
        CurrentMissionStandIn = savedMission;
        g_pMtRandom = savedRandom;
        g_Random15State = savedRandom15;
        FrameDoubleStep = savedDoubleStep;
    }

    // Starts the game, runs its first frame and hands it one fish of kind 0 (and `rows` more).
    CFishingManager& Begin(zelk_test::FishingFishRowSpec fish = {}) {
        game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
        EXPECT_NE(game, nullptr);
        CFishingManager& m = *game->GetManager();
        game->Update();  // phase 0: the tackle, the fish and the HUD are bound
        const std::string fishText = zelk_test::WriteFishingFishTable({fish});
        const std::string treasureText = zelk_test::WriteFishingTreasureTable({});
        // The loaders point into these vectors instead of copying them, so the bytes are fixture
        // members. Assigning may move the storage, which is why a previous game has to be
        // destroyed before Begin is called again.
        fishBytes.assign(fishText.begin(), fishText.end());
        treasureBytes.assign(treasureText.begin(), treasureText.end());
        m.fishTable = new CFishingFishFile("fish.bin", 2, kFileLoadAlloc);
        m.treasureTable = new CFishingTreasureFile("treasure.bin", 2, kFileLoadAlloc);
        Deliver(*m.fishTable, fishBytes);
        Deliver(*m.treasureTable, treasureBytes);
        // Both tables must be delivered by now, since the frame that follows places the fish from
        // them.
        m.SetPhase(2);
        game->Update();  // phase 2: the fish are placed and the indicators made
        EXPECT_EQ(m.phase, 3);
        return m;
    }
    template <typename Loader>
    static void Deliver(Loader& loader, std::vector<uint8_t>& bytes) {
        // The buffer belongs to the fixture's vector; marking it external tells the loader that it
        // did not allocate it. The completion callback is then called directly, so no file is
        // read.
        loader.externalBuffer = true;
        loader.buffer = bytes.data();
        CFileBase::OnLoadComplete(&loader, uint32_t(bytes.size()), 1, 0);
    }
    PadButtonState& Pad() { return g_pInputDeviceManager->GetSlot(0)->m_state; }
    // One frame with decide newly pressed (or not).
    void Frame(bool decide = false) {
        // The mask keeps the shift below 32, the width of the button word. The bit is cleared
        // again after the update, so a press lasts exactly one frame, while buttons a test puts in
        // held stay down across frames.
        Pad().pressed = decide ? 1u << (ConfirmButtonIndex & 31) : 0u;
        game->Update();
        Pad().pressed = 0;
    }
    // Puts the lure at a distance from the pier edge, on the water.
    static void PutLure(CFishingManager& m, float distance) {
        m.tackle->line->lineState = 2;  // thrown and landed: no longer held in the hand
        m.tackle->line->landed = 1;
        float* p = m.tackle->line->endNode->position;
        // The pier edge lies at z = 67.137 and the water beyond it towards larger z, so a distance
        // of 30 gives 97.137 and a negative one lies behind the edge. The x value is the middle of
        // the pier's swimming range.
        p[0] = -17.239f;
        p[1] = kFishingWaterY;
        p[2] = 67.137f + distance;
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CMission* savedMission = nullptr;
    CMtRandom* savedRandom = nullptr;
    uint32_t savedRandom15 = 0;
    uint8_t savedDoubleStep = 0;
    CastMission mission;
    CMtRandom random;
    CCCC* talk = nullptr;
    CActionMini27Fishing* game = nullptr;
    std::vector<uint8_t> fishBytes, treasureBytes;
};

TEST_F(FishingCast, ACastRunsFromTheRodRaiseThroughTheFlightToTheStrike) {
    zelk_test::FishingFishRowSpec fish;
    fish.rarity = 0;  // weight 1: with its bait flag it always comes
    CFishingManager& m = Begin(fish);
    // The bait range of 0 to 150 covers the cast of 60 made here, and the flag admits fish of kind
    // 0, so the bite does not depend on luck.
    m.baitRangeLow = 0;
    m.baitRangeHigh = 150;
    m.baitKindFlags[0] = 1;
    m.SetPhase(15);
    std::vector<int32_t> phases;
    int32_t aimFrames = 0;
    for (int32_t frame = 0; frame < 4000 && m.phase != 22; ++frame) {
        // The phase is noted before the frame runs and only when it changes. The loop ends on
        // reaching 22, so that phase is missing from the list and is checked separately.
        if (phases.empty() || phases.back() != m.phase) phases.push_back(m.phase);
        // Decide once the meter has run a while, and again to strike the bite.
        bool decide = false;
        if (m.step == &CFishingManager::StepAim && ++aimFrames == 40) decide = true;
        // Deciding before the fish bites would lose the cast, so the press waits for the biting
        // state and both flags. The fight phase can only be reached through a timely strike.
        if (m.step == &CFishingManager::StepWaitBite && m.fishCtrl->biteState == kFishingBiteBiting &&
            m.fishCtrl->bitFlag != 0 && m.stepFlag != 0)
            decide = true;
        Frame(decide);
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{15, 16, 17, 18, 19, 20, 21}));
    ASSERT_EQ(m.phase, 22);
    EXPECT_EQ(m.tackle->castPower, 60);  // 40 meter steps of 1.5
    EXPECT_EQ(m.tackle->state, kFishingTackleFight);
    EXPECT_EQ(m.fishCtrl->biteState, kFishingBiteStruck);
    EXPECT_EQ(m.fishCtrl->chosen, 0);
    EXPECT_EQ(m.tackle->line->landed, 1);
    EXPECT_EQ(m.fishCtrl->lureLanded, 1);
    EXPECT_GT(m.layout->tension, 0.0f);  // the strike raised the floor of the gauge
    EXPECT_EQ(m.layout->partShown[8], 1);  // the hit banner
}

TEST_F(FishingCast, TheLeftMouseButtonCastsOnlyWhileTheKeyboardAndMouseAreInUse) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    // Beside a pad the mouse casts while its cursor is shown.
    const struct {
        int32_t device;
        uint8_t pointer;
        bool cast;
    } cases[] = {{1, 0, true}, {3, 1, true}, {3, 0, false}};
    // The mouse button is down from the first frame and the pad is never pressed, so a cast can
    // only come from the mouse. Ten frames give the refused case time to fail.
    for (const auto& c : cases) {
        keyboard.SetActiveDevice(c.device);
        mouse.m_pointerMode = c.pointer;
        mouse.m_buttons[0] = 1;
        CFishingManager& m = Begin();
        m.tackle->state = kFishingTackleAiming;
        m.SetPhase(17);
        // The step is written after the phase, so this is the step that stands when the next frame
        // runs, whichever one the phase opens with.
        m.step = &CFishingManager::StepAim;
        for (int32_t i = 0; i < 10; ++i) Frame();
        EXPECT_EQ(m.step == &CFishingManager::StepCastScene, c.cast) << c.device;
        EXPECT_EQ(m.tackle->castPower, c.cast ? 1 : 0) << c.device;  // the meter's first step, truncated
        game->DestroyNow();
    }
    // The two devices are locals of this test, so the global pointers must be put back before they
    // go out of scope.
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(FishingCast, OnlyLongCastsAreWatchedFromTheSideWhileTheLureFlies) {
    // The limit is inclusive: a meter of exactly 75 takes the side view and 74.9 does not. The
    // side index selects which of the stage's eyes is used.
    const struct {
        float meter;
        int32_t side;
        bool fromSide;
    } cases[] = {{75.0f, 1, true}, {150.0f, 0, true}, {74.9f, 1, false}};
    for (const auto& c : cases) {
        CFishingManager& m = Begin();
        m.SetPhase(20);
        m.step = &CFishingManager::StepLureFlight;
        m.tackle->state = kFishingTackleCasting;
        m.tackle->line->lineState = 1;  // flying
        m.layout->meterValue = c.meter;
        m.cameraSide = c.side;
        m.tackleOverride = 0;
        Frame();
        const FishingVec4& side = FishingCameraSideEyes(m.stageKind)[c.side];
        // Exact comparison works because the side view sets the eye to the table's value without
        // any arithmetic.
        const bool atSide = m.camera->eye.x == side.x && m.camera->eye.y == side.y && m.camera->eye.z == side.z;
        EXPECT_EQ(atSide, c.fromSide) << c.meter;
        EXPECT_EQ(m.stepFlag, 1) << c.meter;  // the flight cue has started
        game->DestroyNow();
    }
}

TEST_F(FishingCast, DecideDuringTheNibbleLosesTheCastAndTheResultTalkTellsIt) {
    CFishingManager& m = Begin();
    m.SetPhase(20);
    m.step = &CFishingManager::StepWaitBite;
    m.tackle->state = kFishingTackleLureOut;
    PutLure(m, 30.0f);
    CFishingFishCtrl& fish = *m.fishCtrl;
    fish.lureLanded = 1;
    fish.chosen = 0;
    fish.biteStart = 240;
    fish.biteEnd = 300;
    m.lureDistanceUsed = 30;
    // The bite opens at 240, so a press around frame 215 falls in the nibble: early enough to lose
    // the fish, although one had been chosen.
    m.frameCounter = 215;
    Frame(true);
    EXPECT_EQ(fish.biteState, kFishingBiteNibble);
    EXPECT_EQ(m.resultCode, 5);
    EXPECT_EQ(m.step, &CFishingManager::StepNoCatch);
    // The caption has to run out before the phase moves on; the bound keeps a stuck step from
    // hanging the test, and the assertion after it reports that.
    for (int32_t i = 0; i < 181 && m.phase != 27; ++i) Frame();
    ASSERT_EQ(m.phase, 27);
    EXPECT_EQ(m.layout->partShown[9], 0);  // the caption came and went
    Frame();
    // The variant of the talk equals the result code 5 set when the fish was lost.
    EXPECT_EQ(talk->m_lastTalk.variant, 5);
    Frame();
    EXPECT_EQ(m.phase, 28);
    EXPECT_EQ(m.castFinished, 1);
}

TEST_F(FishingCast, AnUnstruckBiteEscapesAndNoChoiceEndsInNothingBit) {
    // A fish of the night is not at the water by day: no fish can come.
    const struct {
        int32_t chosen;
        uint32_t timeBand;
        int32_t biteState;
        int32_t result;
    } cases[] = {{0, 3, kFishingBiteEscaped, 5}, {-1, 0, kFishingBiteNothing, 4}};
    for (const auto& c : cases) {
        zelk_test::FishingFishRowSpec spec;
        spec.timeBand = c.timeBand;
        CFishingManager& m = Begin(spec);
        m.SetPhase(20);
        m.step = &CFishingManager::StepWaitBite;
        PutLure(m, 30.0f);
        m.lureDistanceUsed = 30;
        CFishingFishCtrl& fish = *m.fishCtrl;
        fish.lureLanded = 1;
        fish.chosen = c.chosen;
        fish.biteStart = 240;
        fish.biteEnd = 250;
        // The counter starts just inside the window of 240 to 250, so the bite runs out after a
        // few frames without any press.
        m.frameCounter = 241;
        for (int32_t i = 0; i < 1200 && m.step == &CFishingManager::StepWaitBite; ++i) Frame();
        EXPECT_EQ(fish.biteState, c.biteState) << c.chosen;
        EXPECT_EQ(m.resultCode, c.result) << c.chosen;
        EXPECT_EQ(m.tackle->state, kFishingTackleNoCatch) << c.chosen;
        game->DestroyNow();
    }
}

TEST_F(FishingCast, TheGaugeShowsANewZoneTheFrameTheStrikeRaisesTheTensionIntoIt) {
    CFishingManager& m = Begin();
    m.fishCtrl->chosen = 5;
    // The strike adds 1 a frame, so 18 gives 19, 20 and 21. The second zone begins at 20 itself,
    // and the zone shown must change in that same frame, not one later.
    m.layout->tension = 18.0f;
    m.SetPhase(21);
    m.step = &CFishingManager::StepStrikeScene;
    m.sceneMissing = 0;  // the strike scene plays on: the phase stays
    const struct {
        float tension;
        int32_t zone;
    } frames[] = {{19.0f, 0}, {20.0f, 1}, {21.0f, 1}};
    for (const auto& f : frames) {
        Frame();
        ASSERT_EQ(m.phase, 21);
        EXPECT_FLOAT_EQ(m.layout->tension, f.tension);
        EXPECT_EQ(m.tensionZoneShown, f.zone) << f.tension;
    }
}

TEST_F(FishingCast, TheFightEndsByTensionDepthOrAnIdleRod) {
    // Each row breaks one limit and keeps the other values in the middle. A full gauge gives
    // result 6; an empty one, too much depth and an idle rod share result 7. The idle limit takes
    // 301 frames, one more than 300.
    const struct {
        const char* what;
        float tension;
        float depth;
        int32_t frames;  // frames until the line is lost
        int32_t result;
    } cases[] = {
        {"snapped", 100.0f, 50.0f, 1, 6},
        {"slack", 0.0f, 50.0f, 1, 7},
        {"out of reach", 50.0f, 170.0f, 1, 7},
        {"idle rod", 50.0f, 50.0f, 301, 7},
    };
    for (const auto& c : cases) {
        zelk_test::FishingFishRowSpec spec;
        // With tension changes and movement switched off, the starting tension and depth stand
        // until the tested limit is met.
        spec.fightClass = 0;  // no tension changes of its own
        spec.behaviourCount = 0;  // and it keeps still
        CFishingManager& m = Begin(spec);
        CFishingFishCtrl& fish = *m.fishCtrl;
        fish.chosen = 0;
        fish.hooked = 1;
        fish.biteState = kFishingBiteStruck;
        PutLure(m, c.depth);
        m.tackle->state = kFishingTackleFight;
        m.layout->tension = c.tension;
        m.tackle->rod->idle = 1;  // the stick and the reel are left alone from the start
        m.SetPhase(22);
        m.step = &CFishingManager::StepFight;
        int32_t frames = 0;
        while (frames < 400 && m.step == &CFishingManager::StepFight) {
            Frame();

            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(m.resultCode, c.result) << c.what;
        EXPECT_EQ(m.step, &CFishingManager::StepLineLost) << c.what;
        // Losing the line only selects the next step; the tackle's state and the hook are changed
        // when that step runs, hence one more frame.
        Frame();
        EXPECT_EQ(m.tackle->state, kFishingTackleReelLost) << c.what;
        EXPECT_EQ(fish.hooked, 0) << c.what;
        game->DestroyNow();
    }
}

TEST_F(FishingCast, ReelingAHookedFishInBringsItToTheShoreAtBothStepSizes) {
    // Both step sizes must meet the same bounds, so the reeling speed per frame may not let the
    // double step finish in about half the frames.
    for (const uint8_t doubled : {uint8_t(0), uint8_t(1)}) {
        FrameDoubleStep = doubled;
        zelk_test::FishingFishRowSpec spec;
        spec.fightClass = 0;
        spec.behaviourCount = 0;
        CFishingManager& m = Begin(spec);
        CFishingFishCtrl& fish = *m.fishCtrl;
        fish.chosen = 0;
        fish.hooked = 1;
        fish.biteState = kFishingBiteStruck;
        PutLure(m, 30.0f);
        m.tackle->state = kFishingTackleFight;
        m.layout->tension = 50.0f;
        m.SetPhase(22);
        m.step = &CFishingManager::StepFight;
        // The reel button stays held for the whole loop, because Frame clears only the newly
        // pressed bits.
        Pad().held = kFishingReelButton;
        int32_t frames = 0;
        int32_t deepest = 0;
        for (; frames < 1000 && m.phase == 22; ++frames) {
            Frame();
            // The greatest depth is kept over all frames: it may not pass the starting 30, so the
            // line is not let out at any moment while reeling. At 0.08 a frame, 30 units take
            // about 375 frames, above the bound of 300.
            deepest = std::max(deepest, m.layout->depthShown);
        }
        Pad().held = 0;
        EXPECT_EQ(m.phase, 23) << int(doubled);
        EXPECT_EQ(m.tackle->line->reelSound, 2) << int(doubled);
        EXPECT_LE(deepest, 30) << int(doubled);
        EXPECT_GT(frames, 300) << int(doubled);  // 0.08 a frame over the thirty units of line beyond the edge
        game->DestroyNow();
    }
}

TEST_F(FishingCast, AFishAtTheShoreIsLandedAndOnlyJunkLandsWithoutTheBanner) {
    const struct {
        int32_t kind;
        int32_t banner;
    } cases[] = {{5, 1}, {11, 0}, {13, 0}};
    for (const auto& c : cases) {
        CFishingManager& m = Begin();
        CFishingFishCtrl& fish = *m.fishCtrl;
        fish.chosen = c.kind;
        fish.hooked = 1;
        fish.biteState = kFishingBiteStruck;
        PutLure(m, -1.0f);  // reeled in past the edge: depth 0
        m.tackle->state = kFishingTackleFight;
        m.layout->tension = 50.0f;
        m.SetPhase(22);
        m.step = &CFishingManager::StepFight;
        Frame();
        EXPECT_EQ(m.step, &CFishingManager::StepLanded) << c.kind;
        bool bannerSeen = false;
        for (int32_t i = 0; i < 400 && m.phase != 24; ++i) {
            Frame();
            // The banner is hidden again before phase 24, so its appearance is remembered along
            // the way; looking only at the end would find it off for every kind.
            bannerSeen = bannerSeen || m.layout->partShown[10] != 0;
        }
        EXPECT_EQ(m.phase, 24) << c.kind;
        EXPECT_EQ(bannerSeen ? 1 : 0, c.banner) << c.kind;
        EXPECT_EQ(m.layout->partShown[10], 0) << c.kind;
        game->DestroyNow();
    }
}

TEST_F(FishingCast, OnTheFishingStageTheTurnPointsCentreOnTheAnglerAndWidenWithDistance) {
    // The range is centred on the angler: (-26.528 + 4.528) / 2 = -11 on one stage and (-39.456 +
    // 4.978) / 2 = -17.239 on the other. The pier's coordinate of 117.137 is 50 units past its
    // edge at 67.137.
    const struct {
        int32_t stage;
        float distanceCoordinate;
        float low, high;
    } cases[] = {{kFishingStageKind, -51.0f, -26.528f, 4.528f}, {kFishingPierStageKind, 117.137f, -39.456f, 4.978f}};
    for (const auto& c : cases) {
        CFishingManager& m = Begin();
        m.stageKind = c.stage;
        CFishingFishCtrl& fish = *m.fishCtrl;
        fish.Bind();  // the bounds of the stage
        fish.chosen = 0;
        fish.hooked = 1;
        fish.biteState = kFishingBiteStruck;
        float* p = m.tackle->line->endNode->position;
        // The axes swap between the stages: on the fishing stage distance runs along x and the
        // fish swims along z, on the pier the reverse. Placing the lure midway between the turn
        // points must give a relative position of 0.
        p[c.stage == kFishingStageKind ? 0 : 2] = c.distanceCoordinate;
        p[c.stage == kFishingStageKind ? 2 : 0] = (c.low + c.high) * 0.5f;
        m.tackle->line->ApplyFishPull();  // the line lets the hooked fish swim
        EXPECT_NEAR(fish.turnLow, c.low, 1e-3f) << c.stage;
        EXPECT_NEAR(fish.turnHigh, c.high, 1e-3f) << c.stage;
        EXPECT_NEAR(fish.relPos, 0.0f, 1e-4f) << c.stage;
        game->DestroyNow();
    }
}

TEST_F(FishingCast, BigFishShakeThePadHarderAtTheStrikeAndTheLanding) {
    const struct {
        int32_t kind;
        int32_t strike, landing;
    } cases[] = {{0, 8, 9}, {16, 8, 9}, {5, 4, 5}, {13, 4, 5}};
    for (const auto& c : cases) {
        CFishingManager& m = Begin();
        m.fishCtrl->chosen = c.kind;
        Brix::reset_pad_vibration();
        m.SetPhase(21);
        m.step = &CFishingManager::StepStrike;
        Frame();
        EXPECT_EQ(Brix::vibration_state.slots[0].state, c.strike) << c.kind;
        // The pad is reset between the two readings, so the landing value cannot be left over from
        // the strike.
        Brix::reset_pad_vibration();
        m.SetPhase(23);
        m.step = &CFishingManager::StepLandStart;
        m.sceneMissing = 1;  // every scene frame counts as passed
        Frame();
        Frame();
        // The stronger landing pattern is not displaced by the plain one that follows it.
        EXPECT_EQ(Brix::vibration_state.slots[0].state, c.landing) << c.kind;
        game->DestroyNow();
    }
    Brix::reset_pad_vibration();
}

TEST_F(FishingCast, ACastPlayedWithRandomInputAlwaysComesToAnEndWithTheTackleFinite) {
    for (const uint32_t seed : {7u, 2027u}) {
        random.Seed(seed);
        uint32_t x = seed;
        // A small generator of the test's own makes the input repeatable for a seed. The low bits
        // of such a generator repeat after very few steps, so the lowest eight are dropped.
        auto next = [&x] {
            x = x * 1664525u + 1013904223u;
            return x >> 8;
        };
        zelk_test::FishingFishRowSpec fish;
        fish.rarity = 0;
        CFishingManager& m = Begin(fish);
        m.baitRangeLow = 0;
        m.baitRangeHigh = 150;
        m.baitKindFlags[0] = 1;
        m.SetPhase(15);
        int32_t frame = 0;
        bool finite = true;
        for (; frame < 8000 && m.phase != 24 && m.phase != 28; ++frame) {
            Pad().held = next() & (kFishingReelButton | kFishingLetOutButton);
            // The remainder of 201 less 100 runs from -100 to 100, so the stick covers -1.0 to 1.0
            // in hundredths.
            Pad().left_x = float(int32_t(next() % 201) - 100) / 100.0f;
            Pad().left_y = float(int32_t(next() % 201) - 100) / 100.0f;
            // Decide is pressed in about one frame of sixteen, so presses come too early as well
            // as in time, and the cast may end in a catch (phase 24) or without one (phase 28).
            Frame(next() % 16 == 0);
            const float* p = m.tackle->line->endNode->position;
            // The results are gathered over every frame, so a value that is not finite for a
            // single frame still fails the test.
            for (int c = 0; c < 3; ++c) finite = finite && std::isfinite(p[c]);
            finite = finite && std::isfinite(m.layout->tension) && std::isfinite(m.tackle->rod->angles[0]);
        }
        EXPECT_TRUE(m.phase == 24 || m.phase == 28) << seed << " phase " << m.phase << " after " << frame;
        EXPECT_TRUE(finite) << seed;
        game->DestroyNow();
    }
    Pad().held = 0;
    Pad().left_x = Pad().left_y = 0.0f;
}

TEST(FishingBiteCue, StartsFullAndSettlesByTheLureDistanceOverSixtyFrames) {
    // The settled volume is 1 - 0.7 x (depth / 50) squared, with depth held at 50: 25 gives 1 -
    // 0.7 x 0.25 = 0.825. At 30 of 60 frames it is halfway from 1, so 0.9125. A negative or very
    // large frame count reads as settled.
    const struct {
        float depth;
        int64_t since;
        float volume;
    } cases[] = {
        {0.0f, 0, 1.0f},    {0.0f, 60, 1.0f},  {50.0f, 0, 1.0f},  {50.0f, 60, 0.3f}, {25.0f, 60, 0.825f},
        {25.0f, 30, 0.9125f}, {100.0f, 0, 1.0f}, {100.0f, 60, 0.3f}, {100.0f, -5, 0.3f}, {100.0f, 500, 0.3f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FishingBiteCueVolume(c.depth, c.since), c.volume, 1e-5f) << c.depth << " " << c.since;
}

TEST_F(FishingCast, TheCastSceneThrowsTheLineAtFrame75AndHandsOverToTheFlightAt125) {
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    CFishingManager& m = Begin();
    m.tackle->state = kFishingTackleAiming;
    m.tackle->castPower = 90;
    m.SetPhase(19);
    m.sceneMissing = 0;
    hact->m_state = eHActPlay;
    hact->m_clockPrevious = -1.0f;
    hact->m_clockCurrent = 0.0f;
    int32_t thrownAt = -1, handedOverAt = -1;
    for (int32_t frame = 0; frame < 200 && m.phase == 19; ++frame) {
        // The clock is moved before the frame, with the old value kept as the previous one, so on
        // pass 75 the game sees the scene go from 74 to 75.
        hact->m_clockPrevious = hact->m_clockCurrent;
        hact->m_clockCurrent = float(frame);
        Frame();
        // Only the first frame in the casting state is recorded; without the guard, later frames
        // would overwrite it.
        if (thrownAt < 0 && m.tackle->state == kFishingTackleCasting) thrownAt = frame;
        if (m.phase == 20) handedOverAt = frame;
    }
    EXPECT_EQ(thrownAt, 75);
    EXPECT_EQ(handedOverAt, 125);
    EXPECT_EQ(m.step, &CFishingManager::StepLureFlight);
    EXPECT_EQ(m.tackleOverride, 0);
    EXPECT_EQ(m.tackle->line->lineState, 1);  // thrown during the scene
    EXPECT_GT(m.tackle->line->linkCount, kFishingLineStartLinks);  // and paying out
    // The game goes before the scene manager whose clock it has been reading.
    game->DestroyNow();
    hact->DestroyNow();
}

// The scene's clock as the heat-action manager steps it: whole frames (1.0) or halves (0.5).
TEST_F(FishingCast, LandingSceneEndsWhetherItStepsWholeOrHalfFrames) {
    // With a step of 0.5 the clock needs two updates for each scene frame, so 600 updates still
    // cover 300 frames of the scene.
    for (const float step : {1.0f, 0.5f}) {
        auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        CFishingManager& m = Begin();
        m.fishCtrl->chosen = 5;
        m.SetPhase(23);
        m.step = &CFishingManager::StepLandStart;
        m.sceneMissing = 0;
        hact->m_state = eHActPlay;
        hact->m_clockPrevious = -1.0f;
        hact->m_clockCurrent = 0.0f;
        bool released = false;
        for (int32_t i = 0; i < 600 && m.phase != 24; ++i) {
            Frame();
            if (m.step == &CFishingManager::StepLandHold) released = true;
            // Here the clock moves after the frame, so the first update sees it pass from -1 to 0
            // and an event at frame 0 is not skipped.
            hact->m_clockPrevious = hact->m_clockCurrent;
            hact->m_clockCurrent += step;
            // The scene ends some frames after it was let go.
            if (m.step == &CFishingManager::StepLandEnd) hact->m_state = eHActIdle;
        }
        EXPECT_TRUE(released) << step;
        EXPECT_EQ(m.phase, 24) << step;
        EXPECT_EQ(m.releaseRequested, 1) << step;
        game->DestroyNow();
        hact->DestroyNow();
    }
}

}  // namespace
