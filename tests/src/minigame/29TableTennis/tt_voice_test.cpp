// The players' lines on the real cue system: a line counts as playing while the sound core plays its cue,
// the voice queue starts a pair's second line only when the first has ended, and the match's speech waits
// hold while a line plays.
#include <gtest/gtest.h>

#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_match.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "src/minigame/29TableTennis/tt_sound.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace tt_voice_test {

// Voice bank 0 draws on sheets 1247 (situations 0-12) and 151 (the later ones).
constexpr int32_t kBank = 0;
constexpr uint32_t kLineMs = 400;

class TTennisVoices : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        saved_ = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        savedInput_ = g_TTennisInput;
        g_TTennisInput = TTennisInput{};
        savedRandom_ = g_Random15State;
        g_Random15State = 7;
        WriteSheet("tt_voice_a", zelk_test::numbered_cues(13, 0, kLineMs));
        WriteSheet("tt_voice_b", zelk_test::numbered_cues(4, 0, kLineMs));
        InstallTable({{151, "tt_voice_b"}, {1247, "tt_voice_a"}});  // in id order
        for (uint32_t sheet : {1247u, 151u}) {
            ASSERT_EQ(snd_cue::LoadSheet(sheet, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(sheet));
        }
    }
    void TearDown() override {
        g_Random15State = savedRandom_;
        g_TTennisInput = savedInput_;
        g_TTennis = saved_;
        SoundCoreTest::TearDown();
    }

    MGTTennisGlobals saved_;
    TTennisInput savedInput_;
    uint32_t savedRandom_ = 0;
};

TEST_F(TTennisVoices, APairsSecondLineWaitsForTheFirstAndTheBreakWaitsForBoth) {
    MGTTennisSound sound;
    MGTTennisHumanSet set;
    MGTTennisFader fader;  // never stepped: the break's fade-out keeps the match in state 6
    MGTTennisHumanPlayer a, b;
    a.voiceCharacter = b.voiceCharacter = kBank;
    MGTTennisMatch match;
    match.players[0] = &a;
    match.players[1] = &b;
    match.state = 5;
    set.PushVoicePair(&a, 10, &b, 13);
    ASSERT_EQ(set.voices.size(), 2u);
    MGTTennisHuman* first = set.voices.front().player;
    MGTTennisHuman* second = first == &a ? &b : &a;
    ASSERT_TRUE(first->IsVoicePlaying());
    int firstFrames = 0, secondFrames = 0;
    for (int f = 0; f < 600 && match.state == 5; ++f) {
        Frames(1);
        set.Update(1.0f);
        if (second->voiceHandle == snd_cue::kNoHandle) ++firstFrames;
        else if (second->IsVoicePlaying()) ++secondFrames;
        // The second line never starts while the first still plays.
        if (first->IsVoicePlaying()) { EXPECT_EQ(second->voiceHandle, snd_cue::kNoHandle) << f; }
        match.Frame();
        if (!set.voices.empty()) { EXPECT_EQ(match.state, 5) << f; }
    }
    // Each line held the queue for about its length (24 frames of 400 ms).
    EXPECT_GE(firstFrames, 15);
    EXPECT_GE(secondFrames, 15);
    EXPECT_TRUE(set.voices.empty());
    EXPECT_FALSE(a.IsVoicePlaying() || b.IsVoicePlaying());
    EXPECT_EQ(match.state, 6);
}

TEST_F(TTennisVoices, TheAfterPointAndRankingWaitsHoldWhileTheFocusPlayerSpeaks) {
    struct Case {
        int32_t state, next;
    };
    for (const Case& c : {Case{28, 29}, Case{36, 0}}) {
        MGTTennisSound sound;
        MGTTennisHumanSet set;
        MGTTennisFader fader;
        MGTTennisHumanPlayer a, b;
        a.voiceCharacter = b.voiceCharacter = kBank;
        MGTTennisMatch match;
        match.players[0] = &a;
        match.players[1] = &b;
        match.focusPlayer = 1;
        match.state = c.state;
        ASSERT_TRUE(b.PlayVoice(12));
        int held = 0;
        for (int f = 0; f < 600 && match.state == c.state; ++f) {
            Frames(1);
            match.Frame();
            if (match.state == c.state) ++held;
        }
        EXPECT_GE(held, 15) << c.state;
        EXPECT_FALSE(b.IsVoicePlaying()) << c.state;
        EXPECT_EQ(match.state, c.next) << c.state;
    }
}

// The voice moves the mouth through the human's talk-emotion module for as long as the line plays; when
// it ends the mouth stops, and an emotion shown with it stays while a voice alone leaves the module idle.
TEST_F(TTennisVoices, TheMouthMovesWhileTheLinePlaysAndAnEmotionOutlastsIt) {
    MGTTennisSound sound;
    Human body;
    auto* talk = EnsureEntityModule<HumanTalkEmotion>(&body, kHumanTalkEmotionName);
    ASSERT_NE(talk, nullptr);
    struct Case {
        int32_t emotion;  // -1 none
        bool playingAfter;
    };
    for (const Case& c : {Case{-1, false}, Case{7, true}}) {
        MGTTennisHuman h;
        h.human = &body;
        h.voiceCharacter = kBank;
        talk->SetIdle(true);
        talk->SetEffect11(false);
        ASSERT_TRUE(h.PlayVoice(2));
        EXPECT_TRUE(talk->IsPlaying());
        if (c.emotion >= 0) {
            h.StartTalkEmotion(c.emotion);
            EXPECT_EQ(talk->emotion, c.emotion);
        }
        int speaking = 0;
        for (int f = 0; f < 600 && (h.talkFlags & 1u) != 0; ++f) {
            Frames(1);
            h.Update(1.0f);
            if ((h.talkFlags & 1u) != 0) {
                ++speaking;
                EXPECT_NE(talk->flags & HumanTalkEmotion::kEffect11, 0u) << f;  // the mouth keeps moving
            }
        }
        EXPECT_GE(speaking, 15) << c.emotion;
        EXPECT_EQ(h.talkFlags & 1u, 0u);
        EXPECT_EQ(talk->IsPlaying(), c.playingAfter) << c.emotion;
        EXPECT_EQ(talk->flags & HumanTalkEmotion::kEffect11, 0u) << c.emotion;
        h.human = nullptr;  // the test owns the body
    }
    RemoveEntityModule(&body, kHumanTalkEmotionName);
}

}  // namespace tt_voice_test
}  // namespace
