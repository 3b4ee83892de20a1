// The gun's firing loop on a started sound core: the trigger going down starts the loop with the gun's
// position, holding it follows the gun, and letting go stops the loop and plays the end cue.
#include <gtest/gtest.h>

#include <vector>

#include "port/button_assignment.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

using namespace MGShooting;

namespace {

constexpr uint32_t kShotsSheet = 718;

class ShootingGunSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("gallery_shots", zelk_test::numbered_cues(10, 0, 0));  // every cue plays until stopped
        InstallTable({{kShotsSheet, "gallery_shots"}});
        ASSERT_EQ(snd_cue::LoadSheet(kShotsSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kShotsSheet));
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float p[16] = {};
        p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
        frustum.BuildFrom(view, p);
        pad = new CSIXAXISListener;
        pad->m_slot = &slot;
        MGShootingPlayer::s_pad = pad;
        player = new MGShootingPlayer;
        ASSERT_TRUE(MGShootingObj::Register(player));
        // The gun without its model: the firing sound takes the preset the player's set-up gives it.
        player->m_firingSound.Init(0);
        player->m_state = MGShootingPlayer::kStatePlay;
        player->m_rollAngle = player->m_rollRate = 0.0f;
        player->m_frame[3][0] = 0.0f, player->m_frame[3][1] = 0.0f, player->m_frame[3][2] = -5.0f;
    }
    void TearDown() override {
        objects.DestroyAll();
        MGShootingPlayer::s_pad = nullptr;
        delete pad;
        SoundCoreTest::TearDown();
    }
    void Frame(bool fire) {
        slot.m_state.held = fire ? 1u << ConfirmButtonIndex : 0u;
        MGShootingUpdateContext context;
        context.dt = 1.0f;
        player->Update(context);
    }
    // The cues of the shots sheet that have a playing voice.
    static std::vector<uint32_t> PlayingCues() {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < snd_sys_cue::kVoiceCount; ++i) {
            const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(i);
            if (v != nullptr && v->m_active) out.push_back(v->m_cueId);
        }
        return out;
    }

    MGShootingObjList objects;
    MGShootingViewFrustum frustum;
    CSIXAXISSlot slot;
    CSIXAXISListener* pad = nullptr;
    MGShootingPlayer* player = nullptr;
};

TEST_F(ShootingGunSound, TriggerStartsTheLoopAtTheGunFollowsItAndEndsWithTheEndCue) {
    const MGShootingSoundEmitter& gun = player->m_firingSound;
    Frame(false);
    EXPECT_EQ(gun.m_on, 0);
    EXPECT_TRUE(PlayingCues().empty());

    Frame(true);
    ASSERT_EQ(player->m_trigger, 1);
    EXPECT_EQ(gun.m_on, 1);
    EXPECT_EQ(gun.m_flags, 1u);  // a fresh start carries its position only
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(gun.m_position[i], player->m_frame[3][i]) << i;
    ASSERT_NE(gun.m_loopHandle, snd_cue::kNoHandle);
    const uint32_t loop = gun.m_loopHandle;
    EXPECT_EQ(snd_cue::IsPlaying(&loop), 1);
    const std::vector<uint32_t> started = PlayingCues();
    EXPECT_EQ(started, (std::vector<uint32_t>{MakeCue(kShotsSheet, 5)}));  // no start cue: the loop alone
    const snd_sys_cue::voice* voice = snd_sys_cue::GetVoice(static_cast<int32_t>(loop & 0xFF));
    ASSERT_NE(voice, nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(voice->m_position[i], player->m_frame[3][i]) << i;

    // Held: the gun climbs back towards height 2 and the record follows it with its velocity.
    const float before[3] = {gun.m_position[0], gun.m_position[1], gun.m_position[2]};
    Frame(true);
    EXPECT_EQ(gun.m_on, 1);
    EXPECT_EQ(gun.m_loopHandle, loop);
    EXPECT_EQ(gun.m_flags, 1u | snd_cue::kEmitterVelocity);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(gun.m_position[i], player->m_frame[3][i]) << i;
        EXPECT_FLOAT_EQ(gun.m_velocity[i], player->m_frame[3][i] - before[i]) << i;
    }
    EXPECT_GT(gun.m_velocity[1], 0.0f);
    EXPECT_EQ(PlayingCues(), started);

    Frame(false);
    ASSERT_EQ(player->m_trigger, 0);
    EXPECT_EQ(gun.m_on, 0);
    EXPECT_EQ(gun.m_loopHandle, snd_cue::kNoHandle);
    Frames(2);
    EXPECT_EQ(snd_cue::IsPlaying(&loop), 0);
    const std::vector<uint32_t> ended = PlayingCues();
    EXPECT_EQ(ended, (std::vector<uint32_t>{MakeCue(kShotsSheet, 6)}));  // the end cue in place of the loop
}

// While the trigger is held the playing loop itself moves with the gun: its voice takes the gun's position
// and the step since the last frame every frame, not only the place where firing began.
TEST_F(ShootingGunSound, TheHeldLoopsVoiceMovesWithTheGunEveryFrame) {
    player->m_frame[3][1] = -3.0f;  // low: the gun climbs back toward height 2 while firing
    Frame(true);
    const uint32_t loop = player->m_firingSound.m_loopHandle;
    ASSERT_NE(loop, snd_cue::kNoHandle);
    const snd_sys_cue::voice* voice = snd_sys_cue::GetVoice(static_cast<int32_t>(loop & 0xFF));
    ASSERT_NE(voice, nullptr);
    const float start[3] = {voice->m_position[0], voice->m_position[1], voice->m_position[2]};
    for (int32_t frame = 0; frame < 4; ++frame) {
        const float before[3] = {player->m_frame[3][0], player->m_frame[3][1], player->m_frame[3][2]};
        Frame(true);
        ASSERT_EQ(player->m_firingSound.m_loopHandle, loop);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(voice->m_position[i], player->m_frame[3][i]) << frame << ":" << i;
            EXPECT_FLOAT_EQ(voice->m_velocity[i], player->m_frame[3][i] - before[i]) << frame << ":" << i;
        }
        EXPECT_NE(voice->m_flags & snd_sys_cue::kVoiceDoppler, 0u) << frame;
    }
    EXPECT_GT(voice->m_position[1], start[1]);
}

}  // namespace
