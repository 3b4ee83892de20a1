/*
 * Checks the manager that ties the sound system to the game world: start-up, the listener, and the
 * environment sounds it owns in m_environment. The tests place the player or a camera, run one
 * update and then read the voices, the listener record or the environment's fields. Start-up goes
 * from state 1 through 2 to 3, and the listener test sets state 3 by hand to skip the loading.
 * Stage id, random state and table loader are globals that steer the results, so tests set them
 * before the call that reads them.
 */
#include "src/action/action_soundsys_manager.h"
#include "src/action/action_pause.h"

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"

#include <cmath>

#include "src/action/action_sound_bgm_manager.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/file/file_plain.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/wanderer/random15.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using zelk_test::numbered_cues;

constexpr uint32_t kSysTestSheet = 500;

class SoundSysTest : public zelk_test::SoundCoreTest {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("console_sys", numbered_cues(2));
        WriteSheet("other_a", numbered_cues(4, 0, 0));  // endless cues
        InstallTable({{1, "console_sys"}, {kSysTestSheet, "other_a"}});
        StartActions();
        sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
        fighterSlots.SetPlayer(&player);
        // Stage 5 is not the district; tests that need the district's set-up change this to 0.
        CMissionStack::s_stageId = 5;
    }
    void TearDown() override {
        fighterSlots.Reset();
        CMissionStack::s_stageId = 0;
        // The start-up test points this at a local table, which must not stay reachable after it.
        g_pCuesheetTableLoader = nullptr;
        SoundCoreTest::TearDown();
    }
    void Place(float x, float y, float z) { player.m_position = EntityVec4{x, y, z, 0}; }
    // Returns kNoHandle when the cue did not start, so callers check before using it. The cue
    // sounds at the origin and never ends by itself, which lets one handle serve a whole row of
    // cases.
    uint32_t PlayTestCue() {
        uint32_t h = snd_cue::kNoHandle;
        snd_cue::LoadSheet(kSysTestSheet, nullptr, 0, 0);
        EXPECT_TRUE(StepUntilReady(kSysTestSheet));
        const float at[4] = {0, 0, 0, 0};
        snd_cue::PlayAtPosition(kSysTestSheet << 16, at, &h, 0, 3);
        return h;
    }
    CActionSoundSysManager* sys = nullptr;
    Fighter player;
};

TEST_F(SoundSysTest, HeightAttenuationHalvesAtFourBelowAndSilencesFromEight) {
    const uint32_t h = PlayTestCue();
    ASSERT_NE(h, snd_cue::kNoHandle);
    struct Case {
        float y, gain;
    };
    // With the sound at height 0 the gain falls by an eighth for each unit the player is below it:
    // -4 gives 0.5, -6 gives 0.25, and from -8 down it is 0. Being above changes nothing.
    for (const Case& c : {Case{2.0f, 1.0f}, Case{0.0f, 1.0f}, Case{-4.0f, 0.5f}, Case{-6.0f, 0.25f}, Case{-8.0f, 0.0f},
                          Case{-20.0f, 0.0f}}) {
        Place(0, c.y, 0);
        ApplyHeightAttenuation(h, nullptr);
        EXPECT_FLOAT_EQ(snd_sys_cue::FindValidVoice(h)->m_volume, c.gain) << c.y;
    }
}

TEST_F(SoundSysTest, ALineEmitterSoundsAtTheNearestPointOfItsSegment) {
    snd_cue::LoadSheet(kSysTestSheet, nullptr, 0, 0);
    ASSERT_TRUE(StepUntilReady(kSysTestSheet));
    struct Case {
        float x, z;
        bool plays;
        float sx, sz;
    };
    // The segment runs from (0, 0) to (10, 0) in x and z. The radius of 27 silences the player 40
    // units off its middle, yet at 50 units beyond end A the sound still plays.
    const Case cases[] = {
        {5, 3, true, 5, 0},     // beside the segment
        {-5, 1, true, 0, 0},    // beyond end A: clamped to A
        {15, -2, true, 10, 0},  // beyond end B: clamped to B
        {-50, 0, true, 0, 0},   // far beyond A: still the end
        {5, 40, false, 0, 0},   // far from the middle: silent
    };
    for (const Case& c : cases) {
        SndLineEmitter e;
        // Only x of end B is set; the other coordinates keep their defaults, which puts end A at
        // the origin.
        e.b[0] = 10.0f;
        e.cueId = kSysTestSheet << 16 | 1;
        e.radius = 27.0f;
        Place(c.x, 0, c.z);
        sys->m_environment.UpdateLineEmitter(e);
        if (!c.plays) {
            EXPECT_EQ(e.handle, -1) << c.x << " " << c.z;
            continue;
        }
        ASSERT_NE(e.handle, -1) << c.x << " " << c.z;
        const snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(static_cast<uint32_t>(e.handle));
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->m_position[0], c.sx) << c.x << " " << c.z;
        EXPECT_FLOAT_EQ(v->m_position[2], c.sz) << c.x << " " << c.z;
        snd_cue::Stop(static_cast<uint32_t>(e.handle), 1);
        Frames(1);  // the same cue may sound again once the stopped one is gone
    }
}

// A reset forgets the line emitters; the sound an emitter was making stops with it, since nothing else
// holds its handle.
TEST_F(SoundSysTest, AResetSilencesTheLineEmittersItForgets) {
    snd_cue::LoadSheet(kSysTestSheet, nullptr, 0, 0);
    ASSERT_TRUE(StepUntilReady(kSysTestSheet));
    CSndEnvironment& env = sys->m_environment;
    SndLineEmitter road;
    road.b[0] = 10.0f;
    road.cueId = kSysTestSheet << 16 | 1;
    road.radius = 27.0f;
    ASSERT_TRUE(env.AddLineEmitter(road));
    Place(5, 0, 3);
    // The entry in the environment's list is updated, not the local road, so the handle has to be
    // read from there.
    env.UpdateLineEmitter(env.m_emitters[0]);
    // Copied out before Reset, which empties the list and with it the only other record of the
    // handle.
    uint32_t handle = static_cast<uint32_t>(env.m_emitters[0].handle);
    ASSERT_NE(env.m_emitters[0].handle, -1);
    ASSERT_NE(snd_cue::IsPlaying(&handle), 0);
    env.Reset();
    Frames(1);
    EXPECT_EQ(env.m_emitterCount, 0);
    EXPECT_EQ(snd_cue::IsPlaying(&handle), 0);
}

TEST_F(SoundSysTest, StartUpWaitsForTheSheetTableThenLoadsTheSystemSheet) {
    sys->Update();
    EXPECT_EQ(sys->m_startupState, 1);
    sys->Update();
    EXPECT_EQ(sys->m_startupState, 1);  // no table loader yet
    CFileCuesheetTable table("data/snda2/sound_def.bin", 12, kFileLoadAlloc);
    // Filled in by hand to look like a finished load, so no file has to be read.
    table.loaded = true;
    table.result = 1;
    g_pCuesheetTableLoader = &table;
    sys->Update();
    EXPECT_EQ(sys->m_startupState, 2);
    int32_t systemSlots = 0;
    // The comparison adds 1 for each slot of kind 0 and 0 for the others.
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) systemSlots += snd_sys_port::GetSlot(i)->m_kind == 0;
    EXPECT_EQ(systemSlots, 3);
    ASSERT_TRUE(StepUntilReady(1));
    // State 3 needs both: sheet 1 ready in the core and one more Update to notice it.
    sys->Update();
    EXPECT_EQ(sys->m_startupState, 3);
    // The table is a local and ends with the test, so the pointer is cleared first.
    g_pCuesheetTableLoader = nullptr;
}

TEST_F(SoundSysTest, TheListenerSitsAtTheCameraTargetAndKeepsItsPreviousPlace) {
    auto* cameras = new CActionCameraManager(116, 1, 2, kActionNoParent);
    auto* camera = new CCameraStatic;
    const float eye[3] = {0, 2, 10};
    camera->SetEye(eye);
    camera->m_target[0] = 4.0f;
    camera->m_target[1] = 0.0f;
    camera->m_target[2] = 10.0f;
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(camera)));
    // Taken as started up, so that Update gets on to the listener without a sheet table.
    sys->m_startupState = 3;
    sys->Update();
    const snd_cue::ListenerRecord& l = snd_cue::Core().listener;
    EXPECT_FLOAT_EQ(l.position[0], 4.0f);
    EXPECT_FLOAT_EQ(l.position[1], 0.0f);
    EXPECT_FLOAT_EQ(l.position[2], 10.0f);
    // Target minus eye is 4 - 0 = 4 on x. The direction is stored at its full length, not scaled
    // to 1.
    EXPECT_FLOAT_EQ(l.front[0], 4.0f);
    EXPECT_FLOAT_EQ(l.up[1], 1.0f);
    camera->m_target[0] = 8.0f;
    sys->Update();
    // The second Update moves the old position aside before it writes the new one.
    EXPECT_FLOAT_EQ(l.previousPosition[0], 4.0f);
    EXPECT_FLOAT_EQ(l.position[0], 8.0f);
}

TEST_F(SoundSysTest, TheDistrictKeepsOneEmitterAndAFullListRefusesMore) {
    CMissionStack::s_stageId = 0;
    CSndEnvironment& env = sys->m_environment;
    // Repeated set-ups must not pile up emitters, whichever value the first argument has.
    for (int i = 0; i < 5; ++i) env.SetupMission(i % 2, 0);
    EXPECT_EQ(env.m_emitterCount, 1);
    EXPECT_EQ(env.m_emitters[0].cueId, 1080u << 16 | 3);
    EXPECT_FLOAT_EQ(env.m_loopFilter.current, 0.0f);
    SndLineEmitter e;
    // One emitter from the set-up and three more fill the list of four. The next is refused and
    // the count stays put.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(env.AddLineEmitter(e));
    EXPECT_FALSE(env.AddLineEmitter(e));
    EXPECT_EQ(env.m_emitterCount, CSndEnvironment::kMaxLineEmitters);
    env.Reset();
    EXPECT_EQ(env.m_emitterCount, 0);
    CMissionStack::s_stageId = 35;
    env.SetupMission(1, 0);
    EXPECT_EQ(env.m_reverbStage, 1);
    EXPECT_EQ(env.m_weatherKind, 1);
    // Outside the district the loop filter starts at 1, where the district had 0.
    EXPECT_FLOAT_EQ(env.m_loopFilter.current, 1.0f);
    EXPECT_FLOAT_EQ(env.m_ambientLevel.current, 1.0f);
}

TEST_F(SoundSysTest, TheRoamingSoundStartsBetweenWaitingFrames7202And9001) {
    CSndEnvironment& env = sys->m_environment;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        g_Random15State = seed * 511u;
        env.m_roamingState = 0;
        env.m_roamingCounter = 7200;
        // The call first raises the counter by one. The largest remainder is 1799, and 1799 + 7201
        // = 9000 is not above the limit; at 9001 even a remainder of 0 is.
        env.UpdateDistrict();  // counter 7201: x % 1800 + 7201 never passes 9000
        EXPECT_EQ(env.m_roamingState, 0) << seed;
        env.m_roamingCounter = 9000;
        env.UpdateDistrict();  // counter 9001 always does
        EXPECT_EQ(env.m_roamingState, 1) << seed;
    }
    Place(0, 0, 0);
    env.UpdateDistrict();  // the start: 400-420 units away, travelling for 480 frames
    EXPECT_EQ(env.m_roamingState, 2);
    const float* p = env.m_roamingPosition;
    const float distance = std::sqrt(p[0] * p[0] + p[2] * p[2]);
    EXPECT_GE(distance, 399.9f);
    EXPECT_LE(distance, 420.1f);
    // This loop makes 481 calls and the sound is still travelling after the last. The call that
    // follows ends it and sets the counter back to 0.
    for (int i = 0; i <= 480; ++i) env.UpdateDistrict();
    EXPECT_EQ(env.m_roamingState, 2);
    env.UpdateDistrict();
    EXPECT_EQ(env.m_roamingState, 0);
    EXPECT_EQ(env.m_roamingCounter, 0);
}

// The pause root lives on between openings: the roaming sound's wait stands still only while the pause
// menu is open.
TEST_F(SoundSysTest, TheRoamingWaitStandsStillOnlyWhileThePauseMenuIsOpen) {
    CSndEnvironment& env = sys->m_environment;
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    g_Random15State = 0;
    env.m_roamingState = 0;
    env.m_roamingCounter = 0;
    // The pause root exists but is closed, so the counter moves from 0 to 1. Its mere presence
    // must not stop the wait.
    env.UpdateDistrict();
    EXPECT_EQ(env.m_roamingCounter, 1);
    root->Open();
    env.UpdateDistrict();
    EXPECT_EQ(env.m_roamingCounter, 1);
    root->DestroyNow();
}

TEST_F(SoundSysTest, TheLoopDucksWithTheMusicAndComesBack) {
    CSndEnvironment& env = sys->m_environment;
    // A length of 0 frames sets the level at once, giving DuckLoop a known volume to save.
    env.m_loopVolume.Start(0.4f, 0);
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    bgm->m_duckFactor = 0.7f;
    env.DuckLoop(0);
    EXPECT_FLOAT_EQ(env.m_savedLoopVolume, 0.4f);
    // The duck factor scales the saved volume: 0.7 * 0.4 = 0.28, reached over 10 frames.
    EXPECT_FLOAT_EQ(env.m_loopVolume.target, 0.7f * 0.4f);
    EXPECT_EQ(env.m_loopVolume.frames, 10);
    EXPECT_FLOAT_EQ(snd_cue::Core().fade.target, 0.3f);
    env.RestoreLoop();
    // The saved 0.4 comes back as the target, not the ducked 0.28.
    EXPECT_FLOAT_EQ(env.m_loopVolume.target, 0.4f);
    EXPECT_FLOAT_EQ(snd_cue::Core().fade.current, 1.0f);  // no frame ran: nothing to fade back
    EXPECT_EQ(snd_cue::Core().fade.framesLeft, 0);
    bgm->m_musicRequested = 1;
    BgmJoinName(bgm->m_keptMusicName, sizeof bgm->m_keptMusicName, "", "battle.adx");
    env.DuckLoop(1);  // from silence: the loop starts at 0 and returns to half
    EXPECT_FLOAT_EQ(env.m_loopVolume.current, 0.0f);
    // Half of full volume stands in for a saved level here: 0.7 * 0.5 = 0.35. Argument 1 also
    // fades the core lower than argument 0 did, to 0.1 instead of 0.3.
    EXPECT_FLOAT_EQ(env.m_loopVolume.target, 0.7f * 0.5f);
    EXPECT_FLOAT_EQ(snd_cue::Core().fade.target, 0.1f);
    // Brings the master volume back at once, so the fade does not carry over into the checks
    // below.
    SetMasterVolumeFade(1.0f, 0);

    MuteEnvironmentSound();
    EXPECT_EQ(sys->m_muteFlag, 1);
    EXPECT_FLOAT_EQ(env.m_loopVolume.current, 0.0f);
    UnmuteEnvironmentSound();
    EXPECT_EQ(sys->m_muteFlag, 0);
    // Muting drops the loop to 0 at once, and unmuting returns it to 0.5 with no fade.
    // FadeEnvironmentLoopIn is the gradual way, over 180 frames.
    EXPECT_FLOAT_EQ(env.m_loopVolume.current, 0.5f);
    FadeEnvironmentLoopIn();
    EXPECT_EQ(env.m_loopVolume.frames, 180);
}

}  // namespace
