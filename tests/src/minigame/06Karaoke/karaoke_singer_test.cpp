// The karaoke singers' reactions (motion, prop, hand and blending by kind, reaction and song), the motion time
// that follows the song, and the room camera's shots.
#include "src/minigame/06Karaoke/karaoke_singer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace mng_karaoke;

TEST(KaraokeSingers, EachReactionTakesItsMotionPropAndHand) {
    struct Case {
        const char* what;
        int32_t kind, reaction, song;
        bool freeVisit;
        const char* motion;
        int32_t id, prop, hand;
        bool blend, turn;
    };
    const Case cases[] = {
        {"player cheering a ballad", 0, 1, 3, false, "MnG06KA_P_cheer_balade", 3079, 4, 1, false, false},
        {"player seated in a free visit", 0, 0, 2, true, "MnG06KA_P_look_denmoku", 6473, 0, 3, false, false},
        {"player seated with a partner", 0, 0, 2, false, "MnG06KA_P_sitchr", 3085, 4, 1, false, false},
        {"player singing the rock song well", 0, 3, 7, false, "MnG06KA_P_sing_rock", 5559, 2, 1, false, false},
        {"hostess singing the ballad well", 2, 3, 3, false, "MnG06KA_F_cab_sing_goodB", 3258, 2, 1, false, false},
        {"player's duet", 0, 9, 8, false, "MnG06KA_P_sing_duet", 5558, 2, 3, false, false},
        {"story partner's duet", 3, 9, 8, false, "MnG06KA_ZOR_sing_duet", 7264, 3, 1, false, false},
        {"first partner's duet", 1, 9, 8, false, "MnG06KA_F_cab_sing_duet", 5556, 3, 1, false, false},
        {"first partner getting ready", 1, 2, 0, false, "MnG06KA_QEV_sing_kamae", 3265, 2, 3, true, false},
        {"player singing the duet song normally", 0, 4, 8, false, "MnG06KA_P_sing_nml", 3084, 3, 1, true, false},
        {"story partner singing badly", 3, 5, 0, false, "MnG06KA_ZOR_sing_nml", 7263, 2, 1, true, false},
        {"player picking up the phone", 0, 6, 0, false, "MnG06KA_P_phone_st", 3633, 1, 0, false, true},
        {"player on the phone", 0, 7, 0, false, "MnG06KA_P_phone_lp", 3632, 1, 0, true, true},
        {"hostess hanging up", 2, 8, 0, false, "MnG06KA_QEV_sing_bad", 3256, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        const KaraokeReactionPlan p = KaraokeReactionFor(c.kind, c.reaction, c.song, c.freeVisit);
        ASSERT_NE(p.motion, nullptr) << c.what;
        EXPECT_STREQ(p.motion, c.motion) << c.what;
        EXPECT_EQ(p.motionId, c.id) << c.what;
        EXPECT_EQ(p.prop, c.prop) << c.what;
        EXPECT_EQ(p.hand, c.hand) << c.what;
        EXPECT_EQ(p.blend, c.blend) << c.what;
        EXPECT_EQ(p.turn, c.turn) << c.what;
    }
    EXPECT_EQ(KaraokeReactionFor(4, 0, 0, false).motion, nullptr);  // no such kind
    EXPECT_EQ(KaraokeReactionFor(0, 10, 0, false).motion, nullptr);
}

TEST(KaraokeSingers, ARepeatedReactionChangesNothingAndTheFirstMotionTimeAfterAChangeIsSkipped) {
    KaraokeSinger singer(2, 0x630050);
    EXPECT_EQ(singer.GetReaction(), kKaraokeNoReaction);
    EXPECT_EQ(singer.m_motionId, kKaraokeNoMotion);
    singer.SetReaction(3);
    EXPECT_EQ(singer.m_motionId, 3257);
    EXPECT_EQ(singer.m_previousMotionId, kKaraokeNoMotion);
    EXPECT_EQ(singer.m_talkEmotionActive, 1);
    singer.m_motionLength = 100.0f;
    singer.SetMotionTime(40.0f);  // skipped
    EXPECT_EQ(singer.GetMotionFrame(), 0.0f);
    singer.SetMotionTime(40.0f);
    EXPECT_EQ(singer.GetMotionFrame(), 40.0f);
    singer.SetReaction(3);  // the same reaction: no new motion, nothing skipped
    EXPECT_EQ(singer.m_previousMotionId, kKaraokeNoMotion);
    singer.SetMotionTime(250.0f);  // 2.5 lengths
    EXPECT_FLOAT_EQ(singer.GetMotionFrame(), 50.0f);
    singer.SetReaction(0);
    EXPECT_EQ(singer.m_previousMotionId, 3257);
    EXPECT_EQ(singer.m_prop, kKaraokeNoProp);
    EXPECT_EQ(singer.m_talkEmotionActive, 0);
    EXPECT_EQ(KaraokeWrapMotionFrame(100.0f, 100.0f), 100.0f);
    EXPECT_EQ(KaraokeWrapMotionFrame(30.0f, 0.0f), 30.0f);
}

TEST(KaraokeSingers, TalkEmotionIsSavedAndRestored) {
    KaraokeSinger singer(1, 0x630036);
    singer.m_talkEmotion = 4;
    singer.SaveTalkEmotion();
    singer.m_talkEmotion = 1;
    singer.RestoreTalkEmotion();
    EXPECT_EQ(singer.m_talkEmotion, 4);
}

TEST(KaraokeCameraShots, ShotsOneToFourHaveTheirLocatorsAndAnyOtherTheDefaultPair) {
    struct Case {
        int32_t shot;
        uint32_t eye, target;
    } cases[] = {{0, 0x1630031, 0x1630032}, {1, 0x1630039, 0x163003A}, {2, 0x163003B, 0x163003C},
                 {3, 0x163003D, 0x163003E}, {4, 0x163000C, 0x163000E}, {5, 0x1630031, 0x1630032},
                 {-1, 0x1630031, 0x1630032}};
    for (const Case& c : cases) {
        uint32_t eye = 0, target = 0;
        KaraokeCamera::ShotLocators(c.shot, &eye, &target);
        EXPECT_EQ(eye, c.eye) << c.shot;
        EXPECT_EQ(target, c.target) << c.shot;
    }
}

}  // namespace
