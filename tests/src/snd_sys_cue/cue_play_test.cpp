/*
 * Plays cues through the snd_cue functions and compares three views of each play: the returned
 * handle, the voice it names and the kit player behind that voice. The fixture loads three sheets
 * whose groups are treated differently, and most cues run until stopped, so a voice ends only when
 * a test makes it end. Position, volume and bus results are mostly read after Frames() has run an
 * update, while stops and pauses are checked at once. Tests that need managers or popups call
 * StartActions() before creating them. The last test covers a plain text helper and needs no
 * fixture.
 */
#include "src/snd_sys_cue/snd_cue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound/control.h"
#include "src/action/action_soundsys_manager.h"
#include "src/mission/mission_flags.h"
#include "src/action/action_common_popup.h"
#include "src/snd_sys_cue/sound_category.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/action/action_sound_bgm_manager.h"
#include "tests/support/sound_core_fixture.h"

namespace {

namespace ps = plat::sound;
using snd_sys_cue::voice;

constexpr uint32_t kSheet = 500;     // group OTHER
constexpr uint32_t kAdv = 510;       // group ADVCM: every cue persistent
constexpr uint32_t kSystem = 1;      // group COMON
// The sheet number fills the high 16 bits and the cue number the low 16: Cue(500, 1) is
// 0x01F40001. A cue number above 0xFFFF would spill into the sheet.
constexpr uint32_t Cue(uint32_t sheet, uint32_t n) { return sheet << 16 | n; }

class CuePlayTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        std::vector<zelk_test::TestCue> cues = zelk_test::numbered_cues(40, 0, 0);  // play until stopped
        // Cue 5 is the one that ends by itself; cues 6 and 7 carry named controls. Tests pick
        // these numbers for that reason, so changing them here changes what those tests exercise.
        cues[5].length_ms = 100;
        cues[6].aisac = {"Distance"};
        cues[7].aisac = {"volume", "Filter"};
        WriteSheet("other_cues", cues);
        WriteSheet("adventure_common", zelk_test::numbered_cues(2, 0, 0));
        WriteSheet("console", zelk_test::numbered_cues(0x20, 0, 0));
        InstallTable({{kSystem, "console"}, {kSheet, "other_cues"}, {kAdv, "adventure_common"}});
        // The managers reserve the system and adventure groups' slots; other sheets land in OTHER slots.
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupAdvcm, 5, 0), nullptr);
        for (uint32_t s : {kSheet, kAdv, kSystem}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
    }
    // Uses only the low byte, the voice index, and ignores the serial. With a stale handle it
    // therefore returns whatever play holds the voice now, unlike the snd_cue calls, which refuse
    // such a handle.
    static voice* VoiceOf(uint32_t handle) { return snd_sys_cue::GetVoice(static_cast<int32_t>(handle & 0xFF)); }
    static ps::player_info PlayerOf(uint32_t handle) { return ps::control().player_state(VoiceOf(handle)->m_player); }
};

TEST_F(CuePlayTest, AThirtyThirdPlayIsRefusedAndStopsNothing) {
    uint32_t handles[32];
    for (uint32_t& h : handles) ASSERT_EQ(snd_cue::Play(Cue(kSheet, 1), &h, 0, 18), 1);
    // Starts at a value that is not a handle, so the check below proves that a refused play
    // overwrites it.
    uint32_t extra = 123;
    EXPECT_EQ(snd_cue::Play(Cue(kSheet, 2), &extra, 0, 18), 0);
    EXPECT_EQ(extra, snd_cue::kNoHandle);
    for (uint32_t h : handles) EXPECT_EQ(snd_cue::IsPlaying(&h), 1);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 32);
    // The handle's bytes: voice index, serial, slot index.
    EXPECT_EQ(handles[0] & 0xFF, 0u);
    // The serial goes up by one from one play to the next, which is what tells two plays on the
    // same voice apart.
    EXPECT_EQ(handles[1] >> 8 & 0xFF, (handles[0] >> 8 & 0xFF) + 1);
    EXPECT_EQ(handles[0] >> 16 & 0xFF, snd_cue::FindValidSlot(kSheet)->m_slotIndex);
    EXPECT_EQ(handles[0] >> 24, 0u);
}

TEST_F(CuePlayTest, AStaleHandleIsRefusedAfterItsVoiceIsReused) {
    uint32_t h = 0;
    // Taking 31 voices leaves a single free one. The play under test must use it and, once it is
    // stopped, the next play has no other voice to go to, so reuse is certain and not a matter of
    // list order.
    for (int i = 0; i < 31; ++i) ASSERT_EQ(snd_cue::Play(Cue(kSheet, 1), &h, 0, 18), 1);
    uint32_t old = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 2), &old, 0, 18), 1);
    ASSERT_EQ(snd_cue::Stop(old, 1), 1);
    Frames(1);  // the stopped voice returns to the free list
    uint32_t fresh = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 3), &fresh, 0, 18), 1);
    ASSERT_EQ(fresh & 0xFF, old & 0xFF);  // the same voice
    EXPECT_NE(fresh, old);
    EXPECT_EQ(snd_cue::GetStatus(old), 0);
    EXPECT_EQ(snd_cue::Stop(old, 1), 0);
    EXPECT_EQ(snd_cue::SetVolume(old, 0.5f), 0);
    EXPECT_EQ(snd_cue::IsPlaying(&old), 0);
    EXPECT_EQ(snd_cue::GetStatus(fresh), 2);
}

TEST_F(CuePlayTest, InteriorDistanceNearTheListener) {
    struct Case {
        float distance;
        float interior;
    };
    // Within the inner range of 4 the value is distance / 4: 2 gives 0.5 and 3 gives 0.75. Very
    // close in it is 0 instead of the plain quotient, as 0.5 / 4 would be 0.125.
    const Case cases[] = {{0.5f, 0.0f}, {2.0f, 0.5f}, {3.0f, 0.75f}, {6.0f, 1.0f /* beyond inner: left as started */}};
    for (const Case& c : cases) {
        uint32_t h = 0;
        const float at[4] = {c.distance, 0, 0, 0};
        // The same cue is played again after only one frame, which the restart guard would refuse;
        // the flag turns the guard off.
        ASSERT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, &h, snd_sys_cue::kVoiceNoRestartGuard, 18), 1);
        Frames(1);
        EXPECT_FLOAT_EQ(PlayerOf(h).interior_distance, c.interior) << c.distance;
    }
}

TEST_F(CuePlayTest, DistanceAttenuatesThroughTheDistanceControlOrThePanVolume) {
    uint32_t plain = 0, controlled = 0;
    // (40 - 22) / (40 - 4) is 0.5. Cue 1 has no distance control, so its pan volume takes the
    // attenuation; cue 6 has one and receives the value there.
    const float at[4] = {22.0f, 0, 0, 0};  // halfway between 4 and 40
    ASSERT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, &plain, 0, 18), 1);
    ASSERT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 6), at, &controlled, 0, 18), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerOf(plain).pan_volume, 0.5f);
    EXPECT_FLOAT_EQ(PlayerOf(controlled).aisac_value("Distance"), 0.5f);
    // An empty range attenuates nothing.
    snd_cue::Emitter e = {{22.0f, 0, 0, 0}, {}, 10.0f, 1.0f, 10.0f, 0.01f, snd_cue::kEmitterRanges};
    ASSERT_EQ(snd_cue::SetEmitter(plain, &e), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerOf(plain).pan_volume, 1.0f);
}

// The guard covers the frame of the play and the one after it: a repeat is refused after zero or
// one frame and accepted after two. Passing no handle pointer is allowed, and the return value
// still tells whether the play was taken.
TEST_F(CuePlayTest, PositionalReplayWaitsForTheRestartGuard) {
    const float at[4] = {1, 0, 0, 0};
    EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, nullptr, 0, 18), 1);
    EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, nullptr, 0, 18), 0);
    EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, nullptr, snd_sys_cue::kVoiceNoRestartGuard, 18), 1);
    EXPECT_EQ(snd_cue::Play(Cue(kSheet, 1), nullptr, 0, 18), 1);  // plain plays have no guard
    Frames(1);
    EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, nullptr, 0, 18), 0);
    Frames(1);
    EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, 1), at, nullptr, 0, 18), 1);
}

TEST_F(CuePlayTest, PositionalPlaysWaitWhileADevicePopupIsUp) {
    StartActions();
    // The output-device popups hold positional sounds back; a system-message popup does not.
    const struct {
        int32_t popupId;
        int32_t played;
    } cases[] = {{kCommonPopupId, 1}, {245, 0}, {246, 0}};
    const float at[4] = {1, 0, 0, 0};
    // Each play gets a cue number of its own, 1 to 12 over the three cases, so that a refusal can
    // only come from the popup and not from the restart guard.
    uint32_t cue = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popupId);
        CActionBase* popup = PushMenuAction(c.popupId, nullptr, 0);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(GetActionById(c.popupId), popup);
        snd_cue::Emitter e = {{1.0f, 0, 0, 0}, {}, 0, 0, 0, 0, 0};
        EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, cue++), at, nullptr, 0, 18), c.played);
        EXPECT_EQ(snd_cue::PlayWithEmitter(Cue(kSheet, cue++), &e, nullptr, 0, 18), c.played);
        EXPECT_EQ(snd_cue::Play(Cue(kSheet, cue++), nullptr, 0, 18), 1);  // plain plays are not held back
        popup->DestroyNow();
        ASSERT_EQ(GetActionById(c.popupId), nullptr);
        // The same kind of play works again as soon as the popup is gone, so nothing has to be
        // reset after it closes.
        EXPECT_EQ(snd_cue::PlayAtPosition(Cue(kSheet, cue++), at, nullptr, 0, 18), 1);
    }
}

TEST_F(CuePlayTest, DopplerRaisesThePitchOfAnApproachingEmitter) {
    const float s = 1.0f;  // units a frame towards the listener
    snd_cue::Emitter e = {{10.0f, 0, 0, 0}, {-s, 0, 0, 0}, 0, 0, 0, 0, snd_cue::kEmitterVelocity};
    uint32_t h = 0;
    ASSERT_EQ(snd_cue::PlayWithEmitter(Cue(kSheet, 1), &e, &h, 0, 18), 1);
    EXPECT_NE(VoiceOf(h)->m_flags & snd_sys_cue::kVoiceDoppler, 0u);
    Frames(1);
    // Pitch is in cents, 1200 to the octave. With s = 1 the ratio is 5.667 / 4.667, about 1.214,
    // which gives roughly 336 cents. The speed must stay below 5.667 here, or the logarithm has no
    // valid argument.
    const float expected = 1200.0f * std::log2(5.6666665f / (5.6666665f - s));
    EXPECT_NEAR(PlayerOf(h).pitch, expected, 0.5f);
}

TEST_F(CuePlayTest, StopAllSparesPersistentVoicesUnlessAsked) {
    uint32_t plain = 0, persistent = 0, adv = 0;
    snd_cue::Play(Cue(kSheet, 1), &plain, 0, 18);
    snd_cue::Play(Cue(kSheet, 1), &persistent, snd_sys_cue::kVoicePersistent, 18);
    snd_cue::Play(Cue(kAdv, 1), &adv, 0, 18);
    // The second argument decides whether persistent voices go too. The ADVCM cue was played
    // without the flag and survives all the same, because its sheet group makes it persistent.
    snd_cue::StopAll(1, 0);
    EXPECT_EQ(snd_cue::IsPlaying(&plain), 0);
    EXPECT_EQ(snd_cue::IsPlaying(&persistent), 1);
    EXPECT_EQ(snd_cue::IsPlaying(&adv), 1);
    snd_cue::StopAll(0, 1);
    EXPECT_EQ(snd_cue::IsPlaying(&persistent), 0);
    EXPECT_EQ(snd_cue::IsPlaying(&adv), 0);
}

TEST_F(CuePlayTest, HeldVoiceStaysPausedThroughAResume) {
    uint32_t held = 0, plain = 0;
    snd_cue::Play(Cue(kSheet, 1), &held, snd_sys_cue::kVoiceHeld, 18);
    snd_cue::Play(Cue(kSheet, 1), &plain, 0, 18);
    // IsPaused() reports the voice's own bit and PlayerOf() the kit player. For a held voice the
    // two part at the resume, so both are checked.
    snd_cue::PauseAll(1);
    EXPECT_TRUE(PlayerOf(held).paused);
    EXPECT_EQ(snd_cue::IsPaused(plain), 1);
    snd_cue::PauseAll(0);
    EXPECT_TRUE(PlayerOf(held).paused);
    EXPECT_FALSE(PlayerOf(plain).paused);
    EXPECT_EQ(snd_cue::IsPaused(held), 0);  // the bit is clear; the kit player stays paused
    // The index byte 0xFF lies beyond the 32 voices and gives 0.
    EXPECT_EQ(snd_cue::IsPaused(0xFF), 0);
}

TEST_F(CuePlayTest, PausedFlagStartsThePlayerPaused) {
    uint32_t h = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 5), &h, snd_sys_cue::kVoicePaused, 18), 1);
    EXPECT_TRUE(PlayerOf(h).paused);
    // Thirty frames are five times the cue's length, so a clock that ran during the pause would
    // have ended it. After the resume seven frames suffice, as six make 100 ms.
    Frames(30);  // a 100 ms cue does not end while paused
    EXPECT_EQ(snd_cue::IsPlaying(&h), 1);
    snd_cue::Pause(0, h);
    Frames(7);
    EXPECT_EQ(snd_cue::IsPlaying(&h), 0);
}

TEST_F(CuePlayTest, OutputVolumeIsTheProductOfTheFactorsOnce) {
    StartActions();
    // The pointer is not kept: the action system holds the manager, and DestroyAll() below removes
    // it.
    new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    snd_cue::Core().volumes.se = 0.5f;
    g_MasterVolumeFactor = 0.5f;
    uint32_t h = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 1), &h, 0, 5), 1);  // category 5: 0.9
    ASSERT_EQ(snd_cue::SetVolume(h, 0.5f), 1);
    Frames(1);
    // In order: volume factors A and B, the category's 0.9, the effects setting, the master factor
    // and the voice's own volume. The product is 0.09.
    const float expected = 1.0f * 0.8f * 0.9f * 0.5f * 0.5f * 0.5f;
    EXPECT_FLOAT_EQ(VoiceOf(h)->m_outputVolume, expected);
    EXPECT_FLOAT_EQ(PlayerOf(h).volume, expected);
    // Applying the setting again must rebuild the product from its factors. Multiplying it into
    // the last output would halve the volume to 0.045 here.
    snd_cue::ApplySeVolumeToAll();
    EXPECT_FLOAT_EQ(PlayerOf(h).volume, expected);
    // A changed setting reaches playing sounds at once and leaves the voice's own volume as set.
    snd_cue::Core().volumes.se = 0.25f;
    snd_cue::ApplySeVolumeToAll();
    EXPECT_FLOAT_EQ(PlayerOf(h).volume, expected / 2.0f);
    EXPECT_FLOAT_EQ(VoiceOf(h)->m_volume, 0.5f);
    // Without the system-sound manager every play is automatic, and category 18 is silent.
    manager_->DestroyAll();
    // The play asks for category 5 and still succeeds, but the voice is given the automatic
    // category, so a return of 1 does not mean that anything is heard.
    uint32_t silent = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 1), &silent, 0, 5), 1);
    EXPECT_EQ(VoiceOf(silent)->m_category, kSoundCategoryAuto);
    EXPECT_FLOAT_EQ(PlayerOf(silent).volume, 0.0f);
}

TEST_F(CuePlayTest, MasterFadeAppliesToFadedVoicesOnly) {
    StartActions();
    auto* sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    // Faded voices take the ambient level as well as the master fade: 0.8 * 0.25 * 0.5 is 0.1. The
    // exempt ones take neither and stay at 0.8.
    sys->m_environment.m_ambientLevel.current = 0.5f;
    uint32_t faded = 0, exempt = 0, system = 0;
    snd_cue::Play(Cue(kSheet, 1), &faded, snd_sys_cue::kVoiceFaded, 3);
    snd_cue::Play(Cue(kSheet, 1), &exempt, snd_sys_cue::kVoiceFaded | snd_sys_cue::kVoiceNoFade, 3);
    snd_cue::Play(Cue(kSystem, 1), &system, snd_sys_cue::kVoiceFaded, 3);  // COMON sheets are exempt
    SetMasterVolumeFade(0.25f, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerOf(faded).volume, 0.8f * 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(PlayerOf(exempt).volume, 0.8f);
    EXPECT_FLOAT_EQ(PlayerOf(system).volume, 0.8f);
    SetMasterVolumeFade(1.0f, 0);
}

TEST_F(CuePlayTest, MasterFadeLandsOnItsTarget) {
    snd_cue::MasterFade& fade = snd_cue::Core().fade;
    EXPECT_FLOAT_EQ(fade.current, 1.0f);
    SetMasterVolumeFade(0.3f, 0);
    EXPECT_FLOAT_EQ(fade.current, 0.3f);
    // One thirtieth of 1e-6 is about 3e-8, so the fade is skipped and the target set at once, with
    // no frames left to count.
    SetMasterVolumeFade(0.3f + 1e-6f, 30);  // a step too small to fade
    EXPECT_EQ(fade.framesLeft, 0);
    EXPECT_FLOAT_EQ(fade.current, 0.3f + 1e-6f);
    // Each step is 0.6 / 7, about 0.086, so six updates reach about 0.81. The seventh must give
    // exactly 0.9, which is compared without tolerance: the last step has to store the target,
    // since summed float steps could miss it.
    SetMasterVolumeFade(0.9f, 7);
    for (int i = 0; i < 6; ++i) {
        snd_cue::Update();
        EXPECT_LT(fade.current, 0.9f);
    }
    snd_cue::Update();
    EXPECT_EQ(fade.current, 0.9f);
    EXPECT_EQ(fade.framesLeft, 0);
}

TEST_F(CuePlayTest, KitErrorIsReportedThenTheVoiceIsFreed) {
    uint32_t h = 0;
    // Play() returns 1 even for a cue that the sheet lacks, because the failure only shows in the
    // kit player. The status reads -1 until the next Update() frees the voice, which leaves
    // callers a chance to see the error.
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 39 + 100), &h, 0, 18), 1);  // not in the sheet: the kit reports an error
    EXPECT_EQ(snd_cue::GetStatus(h), -1);
    EXPECT_EQ(snd_cue::IsPlaying(&h), 1);
    snd_cue::Update();
    EXPECT_EQ(snd_cue::IsPlaying(&h), 0);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
}

TEST_F(CuePlayTest, EndedCueFreesItsVoice) {
    uint32_t h = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 5), &h, 0, 18), 1);
    Frames(5);
    EXPECT_EQ(snd_cue::GetStatus(h), 2);
    Frames(1);  // six frames make 100 ms
    EXPECT_EQ(snd_cue::GetStatus(h), 0);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
}

TEST_F(CuePlayTest, AisacByIndexMatchesNamesWithoutCase) {
    uint32_t h = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 7), &h, 0, 18), 1);
    EXPECT_EQ(snd_cue::HasAisac(h, 3), 1);  // "VOLUME" matches "volume"
    EXPECT_EQ(snd_cue::SetAisac(h, 3, 0.25f), 1);
    EXPECT_FLOAT_EQ(PlayerOf(h).aisac_value("volume"), 0.25f);
    EXPECT_EQ(snd_cue::SetAisac(h, 2, 0.5f), 1);
    EXPECT_FLOAT_EQ(PlayerOf(h).aisac_value("Filter"), 0.5f);
    // Indices that match no control of this cue, and a negative one, return 0 instead of reaching
    // the player.
    EXPECT_EQ(snd_cue::SetAisac(h, 0, 0.5f), 0);
    EXPECT_EQ(snd_cue::SetAisac(h, 12, 0.5f), 0);
    EXPECT_EQ(snd_cue::HasAisac(h, -1), 0);
}

TEST_F(CuePlayTest, BusSendFollowsTheReverbUnlessSet) {
    StartActions();
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    bgm->m_reverbEnabled = 1;
    bgm->m_reverbLevel = 0.4f;
    new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    uint32_t world = 0, system = 0, set = 0;
    snd_cue::Play(Cue(kSheet, 1), &world, 0, 3);
    snd_cue::Play(Cue(kSystem, 1), &system, 0, 18);  // resolves to category 0
    snd_cue::Play(Cue(kSheet, 1), &set, 0, 3);
    // Bus 0 here is the kit's "BUS1". The value set replaces the reverb level of 0.4 for this
    // voice and survives the frame update. Index 1 also returns 1, so the result does not show
    // whether a bus was changed.
    EXPECT_EQ(snd_cue::SetBusSend(set, 0, 0.9f), 1);
    EXPECT_EQ(snd_cue::SetBusSend(set, 1, 0.1f), 1);  // other buses: no effect
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerOf(world).bus_send("BUS1"), 0.4f);
    EXPECT_FLOAT_EQ(PlayerOf(system).bus_send("BUS1"), 0.0f);
    EXPECT_FLOAT_EQ(PlayerOf(set).bus_send("BUS1"), 0.9f);
}

TEST_F(CuePlayTest, FocusPausePausesOneVoicePerCueAndSparesSystemCues) {
    uint32_t a1 = 0, a2 = 0, b = 0, sys = 0, sysPaused = 0;
    snd_cue::Play(Cue(kSheet, 1), &a1, 0, 18);
    snd_cue::Play(Cue(kSheet, 1), &a2, 0, 18);
    snd_cue::Play(Cue(kSheet, 2), &b, 0, 18);
    snd_cue::Play(Cue(kSystem, 3), &sys, 0, 18);
    // This is sheet 1, cue 0x12: it belongs to the system sheet like cue 3 above, but is paused
    // with the rest.
    snd_cue::Play(0x10012, &sysPaused, 0, 18);
    snd_cue::PauseForFocus(1);
    EXPECT_TRUE(PlayerOf(a1).paused);
    EXPECT_FALSE(PlayerOf(a2).paused);
    EXPECT_TRUE(PlayerOf(b).paused);
    EXPECT_FALSE(PlayerOf(sys).paused);
    EXPECT_TRUE(PlayerOf(sysPaused).paused);
    // a1, b and sysPaused make three. The second voice of cue 1 is not counted, as it was never
    // paused.
    EXPECT_EQ(snd_cue::GetFocusPauseCount(), 3);
    snd_cue::PauseForFocus(0);
    EXPECT_FALSE(PlayerOf(a1).paused);
    EXPECT_FALSE(PlayerOf(b).paused);
    EXPECT_EQ(snd_cue::GetFocusPauseCount(), 0);
}

TEST_F(CuePlayTest, UnloadingASheetFreesItsVoices) {
    uint32_t h = 0;
    ASSERT_EQ(snd_cue::Play(Cue(kSheet, 1), &h, 0, 18), 1);
    // The voice object outlives the unload and only loses its player, so the pointer taken here
    // may still be read afterwards. The handle could not be used for that once the voice is given
    // up.
    voice* v = VoiceOf(h);
    snd_cue::ReleaseSheet(kSheet, 0, 1);
    EXPECT_EQ(v->m_player, nullptr);
    EXPECT_FALSE(v->m_active);
    EXPECT_EQ(snd_cue::IsPlaying(&h), 0);
    // The player comes back with the next play on that voice.
    ASSERT_EQ(snd_cue::Play(Cue(kAdv, 1), &h, 0, 18), 1);
    // The released sheet has no slot, so the play fails and replaces the good handle just received
    // with kNoHandle. A caller must not pass a variable whose handle it still needs.
    EXPECT_EQ(snd_cue::Play(Cue(kSheet, 1), &h, 0, 18), 0);
    EXPECT_EQ(h, snd_cue::kNoHandle);
}

TEST_F(CuePlayTest, GatedAndUninitialisedPlays) {
    ArenaSoundGate = 1;
    uint32_t h = 7;
    EXPECT_EQ(snd_cue::PlayGated(Cue(kSheet, 1), &h, 0, 18), 0);
    // A gated play leaves the caller's variable alone, whereas a play refused for lack of a voice
    // or sheet writes kNoHandle.
    EXPECT_EQ(h, 7u);
    ArenaSoundGate = 0;
    EXPECT_EQ(snd_cue::PlayGated(Cue(kSheet, 1), &h, 0, 18), 1);
    EXPECT_EQ(snd_cue::Play(0, &h, 0, 18), 0);
    EXPECT_NE(h, snd_cue::kNoHandle);  // a cue of 0 leaves out alone
    EXPECT_EQ(snd_cue::PlayWithVolume(Cue(kSheet, 1), 0.25f, &h), 1);
    EXPECT_FLOAT_EQ(VoiceOf(h)->m_volume, 0.25f);
}

TEST(ReplaceSameLengthText, ReplacesEveryOccurrence) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        int32_t count;
        const char* want;
    };
    // The count is the number of replacements, and 0 means that nothing matched. Texts of
    // different length and an empty search text give -1 and leave the buffer as it was.
    const Case cases[] = {
        {"data/sound/stream/sound.aix", "sound", "snda2", 2, "data/snda2/stream/snda2.aix"},
        {"aaaa", "aa", "ab", 2, "abab"},
        {"aaa", "a", "aa", -1, "aaa"},
        {"abc", "", "", -1, "abc"},
        {"abc", "x", "y", 0, "abc"},
    };
    for (const Case& c : cases) {
        // The helper edits its text in place, and string literals must not be written to, so each
        // case works on a copy.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        EXPECT_EQ(ReplaceSameLengthText(buffer, c.from, c.to), c.count) << c.text;
        EXPECT_STREQ(buffer, c.want) << c.text;
    }
}

}  // namespace
