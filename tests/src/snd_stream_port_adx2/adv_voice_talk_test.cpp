/*
 * Runs the ADV voice talk controller through real stream frames: names go into a list, the
 * controller prepares them on its two ports, and PlayNext swaps between the ports to sound them in
 * turn. The tests reach it through one reference and rely on a fixed order: Init, Start, AddName,
 * frames for preparing, then PlayNext. Other cases cover an inactive controller, a repeated Init,
 * refused arguments and pauses made for the whole game.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/control.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/stream_fixture.h"

namespace {

namespace ps = plat::sound;

class AdvVoiceTalkTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        // Lengths are in milliseconds, so each line lasts 30 frames. The files end in .adx
        // although the tests list .ahx names; the controller turns a listed name into this full
        // path.
        AddStream("data/snda2/stream/adv_voice_talk/a.adx", 500);
        AddStream("data/snda2/stream/adv_voice_talk/b.adx", 500);
        AddStream("data/snda2/stream/adv_voice_talk/c.adx", 500);
        snd_stream::Start(snd_stream::kConfigNormal);  // the stream system runs the controller's frame
    }
    CSndADVVoiceTalkControler& talk = GetAdvVoiceTalk();
};

TEST_F(AdvVoiceTalkTest, LinesPlayInTurnOnTheTwoPorts) {
    talk.Init("scene", 0);
    ASSERT_EQ(talk.Start(), 1);
    for (const char* n : {"a.ahx", "b.ahx", "c.ahx"}) talk.AddName(n);
    talk.AddName("a.ahx");  // listed already
    EXPECT_EQ(talk.GetNameCount(), 3);
    // The first frame hands a and b to the ports, where they are still preparing. Only after the
    // second is a line ready for PlayNext.
    StreamFrames(1);
    EXPECT_STREQ(talk.GetPortName(0), "data/snda2/stream/adv_voice_talk/a.adx");
    EXPECT_STREQ(talk.GetPortName(1), "data/snda2/stream/adv_voice_talk/b.adx");
    EXPECT_EQ(talk.GetPortState(0), kPortPreparing);
    StreamFrames(1);
    EXPECT_EQ(talk.GetPortState(0), kPortPrepared);
    EXPECT_EQ(talk.IsNextReady(), 1);
    talk.PlayNext();
    EXPECT_EQ(talk.GetCurrentIndex(), 0);
    EXPECT_EQ(talk.IsStarted(), 1);
    EXPECT_EQ(talk.GetCurrentHandle(), talk.GetPort(0)->GetHandle());
    talk.PlayNext();  // the line still plays: nothing
    EXPECT_EQ(talk.GetCurrentIndex(), 0);
    // 500 ms is 30 frames at 60 per second; one more lets the controller see the end and reuse the
    // port.
    StreamFrames(31);  // a ends; port 0 takes c
    EXPECT_EQ(talk.IsStarted(), 1 - 1);
    EXPECT_EQ(talk.IsHandleStale(), 1);
    EXPECT_STREQ(talk.GetPortName(0), "data/snda2/stream/adv_voice_talk/c.adx");
    talk.PlayNext();
    EXPECT_EQ(talk.GetCurrentIndex(), 1);
    EXPECT_STREQ(talk.GetPortName(talk.GetCurrentIndex()), "data/snda2/stream/adv_voice_talk/b.adx");
    EXPECT_EQ(talk.IsBusy(), 1);
    // All three names have been handed to ports by now, so the list has no next one.
    EXPECT_EQ(talk.GetNextName(), nullptr);
    // The level of what sounds, as the talk player reads it.
    ASSERT_TRUE(ps::control().feed_samples(talk.GetPort(1)->GetKitPlayer(), {{3277}}));
    // The samples went to port 1, the current port, and their level comes back unscaled.
    EXPECT_EQ(talk.TakeLevel(), 3277);
    talk.Deactivate();
    talk.Terminate();
    EXPECT_EQ(talk.GetPort(0), nullptr);
}

TEST_F(AdvVoiceTalkTest, InactiveControllerAnswersNothing) {
    talk.Init("scene", 0);
    talk.AddName("a.ahx");
    StreamFrames(2);  // not started: no update
    EXPECT_EQ(talk.GetPortState(0), kPortIdle);
    EXPECT_EQ(talk.IsBusy(), 0);
    EXPECT_EQ(talk.IsNextReady(), 0);
    talk.PlayNext();
    // The index rests at 1 after Init, which is why the first successful PlayNext lands on port 0.
    EXPECT_EQ(talk.GetCurrentIndex(), 1);
    talk.Start();
    StreamFrames(1);
    talk.Deactivate();
    EXPECT_EQ(talk.IsBusy(), 0);
    EXPECT_EQ(talk.IsHandleStale(), 0);
}

TEST_F(AdvVoiceTalkTest, ASecondInitLetsGoOfTheFirstPorts) {
    const uint32_t before = ps::control().player_count();
    talk.Init("one", 0);
    talk.Init("two", 0);
    // Each Init creates two players. Had the first pair been kept, the count would be before + 4.
    EXPECT_EQ(ps::control().player_count(), before + 2);
    talk.Init(nullptr, 0);  // nothing
    EXPECT_TRUE(talk.IsCreated());
    talk.Terminate();
    EXPECT_EQ(ps::control().player_count(), before);
}

TEST_F(AdvVoiceTalkTest, BadIndicesLongNamesAndMissingPortsAreRefused) {
    talk.Init("scene", 0);
    EXPECT_EQ(talk.PrepareOnPort("a.ahx", 2), kStreamNoHandle);
    EXPECT_EQ(talk.PrepareOnPort("a.ahx", -1), kStreamNoHandle);
    EXPECT_EQ(talk.PrepareOnPort(nullptr, 0), kStreamNoHandle);
    // The low bits of a handle name the port and the top byte is a serial. This first claim gets
    // serial 0 on port 1; the next success, on port 0, gets serial 1 and reads 0x01000000.
    EXPECT_EQ(talk.PrepareOnPort("a.ahx", 1), 0x00000001u);
    // The ports refuse category 14 and take 16, and the refusal uses up no serial.
    EXPECT_EQ(talk.ClaimPort(0, "x", 14), kStreamNoHandle);
    EXPECT_EQ(talk.ClaimPort(0, "x", 16), 0x01000000u);
    EXPECT_EQ(talk.ClaimPort(3, "x", 16), kStreamNoHandle);
    // 31 characters is the longest name accepted; a longer one is dropped whole, not cut.
    talk.AddName(std::string(32, 'n').c_str());
    EXPECT_EQ(talk.GetNameCount(), 0);
    talk.AddName(std::string(31, 'n').c_str());
    EXPECT_EQ(talk.GetNameCount(), 1);
    EXPECT_EQ(talk.GetPortState(2), -1);
    EXPECT_EQ(talk.GetPortName(5), nullptr);
    int32_t h = 0, m = 0, s = 0, f = 0;
    talk.GetPortTimeParts(7, &h, &m, &s, &f);
    EXPECT_EQ(f, -1);
    talk.Terminate();
    // Ports the kit would not create leave the controller unable to start.
    ps::control().fail_player_creation(true);
    talk.Init("scene", 0);
    EXPECT_EQ(talk.GetPort(0), nullptr);
    EXPECT_EQ(talk.Start(), 0);
    EXPECT_FALSE(talk.IsActive());
    talk.AddName("a.ahx");
    talk.Update();
    talk.PlayNext();
    EXPECT_EQ(talk.PrepareOnPort("a.ahx", 0), kStreamNoHandle);
    ps::control().fail_player_creation(false);
}

TEST_F(AdvVoiceTalkTest, GameWidePausesReachTheCurrentLine) {
    talk.Init("scene", 0);
    talk.Start();
    talk.AddName("a.ahx");
    // Two frames bring the line to prepared; PlayNext would do nothing sooner.
    StreamFrames(2);
    talk.PlayNext();
    snd_stream::PauseAll(1, 0);
    EXPECT_EQ(talk.IsPaused(), 1);
    snd_stream::PauseAll(0, 0);
    EXPECT_EQ(talk.IsPaused(), 0);
    snd_stream::SystemPauseAll(1);
    EXPECT_EQ(talk.IsPaused(), 1);
    snd_stream::SystemPauseAll(0);
    EXPECT_EQ(talk.IsPaused(), 0);
    talk.DrawDebug(10, 20);  // no debug-text queue here: nothing is drawn, nothing breaks
}

}  // namespace
