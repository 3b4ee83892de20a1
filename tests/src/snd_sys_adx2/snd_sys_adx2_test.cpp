/*
 * Checks what the sound core sets up in the platform kit and how it reacts when the output device
 * changes. ps::control() reports what the kit was given and also stands in for the hardware:
 * through it a test unplugs or replaces the device or makes a query fail. The watch tests step
 * WatchOutputDevice() call by call, then read the outcome from its state record and from the
 * popups in the action system, which is why their fixture starts the actions first.
 */
#include "src/snd_sys_adx2/snd_sys_adx2.h"

#include <gtest/gtest.h>

#include "platform/sound/control.h"
#include "src/action/action_common_popup.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {

namespace ps = plat::sound;

using SoundSystemTest = zelk_test::SoundCoreTest;

TEST_F(SoundSystemTest, StartsTheKitWithItsConfiguration) {
    const ps::library_info lib = ps::control().library();
    ASSERT_TRUE(lib.initialized);
    EXPECT_TRUE(lib.has_error_callback);
    EXPECT_EQ(lib.config.output_sampling_rate, 48000u);
    EXPECT_EQ(lib.config.output_channels, 6u);
    EXPECT_EQ(lib.config.version_words[0], 0x02170506u);
    EXPECT_EQ(lib.config.update_frequency[2], 60.0f);
    EXPECT_EQ(lib.config.capacities[1], 2048u);
    EXPECT_EQ(lib.config.capacity_float, 2400.0f);
    EXPECT_FLOAT_EQ(snd_cue::GetVolumeFactorA(), 1.0f);
    EXPECT_FLOAT_EQ(snd_cue::GetVolumeFactorB(), 0.8f);
    // The listener starts out facing down the negative z axis, with y up.
    EXPECT_EQ(snd_cue::Core().listener.front[2], -1.0f);
    EXPECT_EQ(snd_cue::Core().listener.up[1], 1.0f);
    // 32 voices, each with its player.
    EXPECT_EQ(snd_sys_cue::FreeVoices().count, 32);
    EXPECT_EQ(ps::control().player_count(), 32u);
}

TEST_F(SoundSystemTest, CreatesThePoolsTheReservationAndTheSpeakers) {
    const auto pools = ps::control().voice_pools();
    ASSERT_EQ(pools.size(), 3u);
    struct Want {
        ps::pool_kind kind;
        uint32_t voices, channels, rate;
    };
    const Want want[] = {{ps::pool_kind::standard, 36, 2, 72000},
                         {ps::pool_kind::adx, 4, 6, 48000},
                         {ps::pool_kind::adx, 4, 2, 44100}};
    // Pools are matched by index, so the order in which they are listed is part of the
    // expectation.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pools[i].kind, want[i].kind) << i;
        EXPECT_EQ(pools[i].voices, want[i].voices) << i;
        EXPECT_EQ(pools[i].channels, want[i].channels) << i;
        EXPECT_EQ(pools[i].max_sampling_rate, want[i].rate) << i;
        EXPECT_TRUE(pools[i].streaming) << i;
        EXPECT_EQ(pools[i].identifier, 0u) << i;
    }
    const auto reservations = ps::control().bandwidth_reservations();
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].max_streams, 11u);
    EXPECT_EQ(reservations[0].max_bit_rate, 3456000u);
    EXPECT_EQ(reservations[0].reserve_buffers, 4u);
    const ps::speaker_info speakers = ps::control().speakers();
    EXPECT_TRUE(speakers.angles_4ch_set);
    EXPECT_EQ(speakers.kit_switch, 1);
    EXPECT_EQ(speakers.system_angles[4], -135.0f);

    snd_cue::StopEverything();
    EXPECT_TRUE(ps::control().voice_pools().empty());
    EXPECT_TRUE(ps::control().bandwidth_reservations().empty());
    EXPECT_EQ(snd_sys_adx2::GetKitRecord().bandwidthWork, nullptr);
}

class DeviceWatchTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
    }
    // Runs the watch until it has checked once more.
    void Check() {
        // Counting queries rather than calls makes one Check() one real check, wherever the
        // interval stands. A check comes every 51 calls, so 60 are enough to reach it, and the
        // loop ends there so that a second one never runs. A failed ASSERT leaves only this
        // helper; the calling test runs on.
        const uint32_t before = ps::control().device_queries();
        for (int i = 0; i < 60 && ps::control().device_queries() == before; ++i) snd_sys_adx2::WatchOutputDevice();
        ASSERT_EQ(ps::control().device_queries(), before + 1);
    }
    // Gives null both when no action has this id and when the action found is of another type.
    static CActionCommonPopup* Popup(int32_t id) { return dynamic_cast<CActionCommonPopup*>(GetActionById(id)); }
};

TEST_F(DeviceWatchTest, ChecksOnTheFirstFrameAndThenEvery51) {
    for (int frame = 1; frame <= 103; ++frame) {
        snd_sys_adx2::WatchOutputDevice();
        // The count stays 1 through frame 51, is 2 from frame 52 through 102 and turns 3 at frame
        // 103.
        const uint32_t expected = frame >= 103 ? 3 : frame >= 52 ? 2 : 1;
        ASSERT_EQ(ps::control().device_queries(), expected) << frame;
    }
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().id, u"{headless.output.0}");
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().format.sample_rate, 48000u);
    EXPECT_EQ(Popup(245), nullptr);  // a first check never opens a popup
    EXPECT_EQ(Popup(246), nullptr);
}

TEST_F(DeviceWatchTest, LostDeviceOpensOnePopup) {
    Check();
    ps::control().unplug_output_device();
    Check();
    CActionCommonPopup* popup = Popup(245);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, 1);
    EXPECT_EQ(popup->m_openFlags, 7);
    // The device is still missing at this check; the same pointer and a menu list of one show that
    // no second popup is stacked on the first.
    Check();
    EXPECT_EQ(Popup(245), popup);
    EXPECT_EQ(GetMenuActionList().count, 1);
    // Plays at a position wait while it is up.
    EXPECT_EQ(snd_cue::PlayAtPosition(0x10001, nullptr, nullptr, 0, 18), 0);
}

TEST_F(DeviceWatchTest, SampleRateChangeOfTheSameDeviceOpensTheRatePopup) {
    Check();
    // The id stays the same and only the rate falls from 48000 to 44100, which selects popup 246
    // of kind 2 instead of 245 of kind 1.
    ps::control().set_output_device(u"{headless.output.0}", {1, 2, 44100});
    Check();
    CActionCommonPopup* popup = Popup(246);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, 2);
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().format.sample_rate, 44100u);
    EXPECT_EQ(Popup(245), nullptr);
}

TEST_F(DeviceWatchTest, ChangedDeviceOpensThePopupAndAnotherChangeClosesIt) {
    Check();
    ps::control().set_output_device(u"usb", {1, 2, 48000});
    Check();
    CActionCommonPopup* popup = Popup(245);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, 1);
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().popupShown, 1);
    ps::control().set_output_device(u"speakers", {1, 2, 48000});
    Check();
    EXPECT_EQ(popup->m_closeRequested, 1);
    // Once the popup has gone the watch forgets it.
    popup->DestroyNow();
    Check();
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().popupShown, 0);
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().popup, nullptr);
}

TEST_F(DeviceWatchTest, FailuresEndTheCheckQuietly) {
    Check();
    ps::control().fail_device_enumerator(true);
    ps::control().set_output_device(u"usb", {1, 2, 44100});
    // A failed enumeration still counts as a query, so Check() passes, but the check ends before
    // the stored id is touched.
    Check();
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().id, u"{headless.output.0}");
    ps::control().fail_device_enumerator(false);
    ps::control().fail_format_read(true);
    // The id is stored before the format is read: a format failure leaves the new id recorded, yet
    // opens no popup.
    Check();
    EXPECT_EQ(snd_sys_adx2::GetDeviceWatchState().id, u"usb");
    EXPECT_EQ(Popup(245), nullptr);
}

}  // namespace
