// The second gallery's HUD: the level banner that closes in, flashes and then lets its sub-text run out of
// the joint, its replacement and slide-out; the bonus line; the time bar's dashes while the clock stands.
#include "src/minigame/31Shooting2/shooting2_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "src/minigame/26Shooting/shooting_hud.h"
#include "src/minigame/31Shooting2/shooting2_score.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/recording_context.h"
#include "tests/support/sound_core_fixture.h"

using namespace MGShooting;

namespace {

// Sets the 2D screen size that the HUD scales and places itself by. Call it before stepping or
// drawing, since the expected pixel positions below hold for 1280x720 only.
void Screen(zelk_test::recording_context& rec, float w, float h) {
    rec.context()->transform.screen_size_2d.v[0] = w;
    rec.context()->transform.screen_size_2d.v[1] = h;
}

// strncpy zero-fills what it doesn't need of the first size - 1 bytes, so the short texts used
// here end properly whatever the last byte holds. A text that filled the buffer would depend on
// that last byte already being zero.
MGShooting2InfoLevelSetUp Banner(uint32_t level, const char* text) {
    MGShooting2InfoLevelSetUp s;
    s.level = level;
    std::strncpy(s.text, text, sizeof s.text - 1);
    return s;
}

// Walks the owner chain, so an object that has ended must be unlinked to drop out of the count.
// The tests use this to tell "still sliding out" from "gone".
int32_t CountListed(const MGShooting2ObjList& list) {
    int32_t n = 0;
    for (MGShooting2Obj* o = list.First(); o != nullptr; o = o->m_link.nextOwner) ++n;
    return n;
}

TEST(Shooting2InfoLevel, ANewBannerReplacesTheOldOneAtOnceAndClosesInFromNothing) {
    zelk_test::recording_context rec;
    Screen(rec, 1280.0f, 720.0f);
    // The list has to exist before Create, which is not handed one: the objects join whichever
    // list is current.
    MGShooting2ObjList list;
    MGShooting2InfoLevel* first = MGShooting2InfoLevel::Create(Banner(1, "ENEMY:2x3x2"));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->m_title, "LEVEL 1");
    // Bit 3 puts the banner in pass 3, which is why the drawing test calls Draw(3).
    EXPECT_EQ(first->m_passMask, 1u << 3);
    // Closing takes 30 steps, so 40 also prove that the fade stops at exactly 1.
    for (int32_t i = 0; i < 40; ++i) list.Update(1.0f);
    EXPECT_EQ(first->m_fade, 1.0f);
    // No Update runs between this call and the checks, so the old banner must be unlinked inside
    // Create itself. From here on the first pointer must not be used.
    MGShooting2InfoLevel* second = MGShooting2InfoLevel::Create(Banner(2, "ENEMY:3x3x3"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(MGShooting2InfoLevel::Instance(), second);
    EXPECT_EQ(CountListed(list), 1) << "the old banner is gone without sliding out";
    EXPECT_EQ(second->m_fade, 0.0f);
    EXPECT_EQ(second->m_reveal, 0.0f);
    EXPECT_STREQ(second->m_title, "LEVEL 2");
    // Hidden one frame in, it slides back out of that frame's step and ends.
    list.Update(1.0f);
    // One step in, the fade is about 1/30, so a single step back already empties it. Three steps
    // leave slack for rounding.
    MGShooting2HideLevel();
    for (int32_t i = 0; i < 3; ++i) list.Update(1.0f);
    EXPECT_EQ(CountListed(list), 0);
    EXPECT_EQ(MGShooting2InfoLevel::Instance(), nullptr);
    // Hidden once closed, it slides out over 30 frames and then ends.
    MGShooting2InfoLevel* third = MGShooting2InfoLevel::Create(Banner(3, "ENEMY:4x4x4"));
    ASSERT_NE(third, nullptr);
    for (int32_t i = 0; i < 40; ++i) list.Update(1.0f);
    ASSERT_EQ(third->m_fade, 1.0f);
    MGShooting2HideLevel();
    // 29 of the 30 steps leave 1 - 29/30 = 1/30, compared with a tolerance because the repeated
    // subtraction rounds. The next step must both reach zero and unlink the banner, with no extra
    // frame in between.
    for (int32_t i = 0; i < 29; ++i) list.Update(1.0f);
    ASSERT_EQ(CountListed(list), 1);
    EXPECT_NEAR(third->m_fade, 1.0f / 30.0f, 1e-5f);
    list.Update(1.0f);
    EXPECT_EQ(CountListed(list), 0);
}

TEST(Shooting2InfoLevel, SubTextWaitsForTheBandThenRunsOutAtTwentyFourCharactersASecond) {
    zelk_test::recording_context rec;
    Screen(rec, 1280.0f, 720.0f);  // scale 1
    MGShooting2ObjList list;
    MGShooting2InfoLevel* b = MGShooting2InfoLevel::Create(Banner(7, "ENEMY:3x4x5"));
    ASSERT_NE(b, nullptr);
    // Eleven characters at 8 pixels each plus the 4 pixel gap before the joint: 92.
    EXPECT_FLOAT_EQ(b->m_subWidth, 11.0f * 8.0f + 4.0f);
    int32_t closedAt = -1;
    for (int32_t frame = 1; frame <= 60; ++frame) {
        // Comparing the fade before and after the step finds the one frame on which it reaches 1,
        // without assuming which frame that is. The expected reveal is then counted from there.
        const float before = b->m_fade;
        list.Update(1.0f);
        if (before < 1.0f && b->m_fade >= 1.0f) closedAt = frame;
        if (b->m_fade < 1.0f) { EXPECT_EQ(b->m_reveal, 0.0f) << frame; }
        if (frame == closedAt) { EXPECT_FLOAT_EQ(b->m_flash, 0.86f) << "the flash starts as the band closes"; }
        if (closedAt > 0 && frame > closedAt) {
            // 24 characters a second at 8 pixels each and 60 frames a second give 3.2 pixels a
            // frame. The + 1 is there because the closing frame already reveals its first 3.2, so
            // the frame after it shows 6.4. The cap of 92 is reached on the 29th step, frame 58,
            // inside the 60 frames run.
            const float want = std::min(3.2f * float(frame - closedAt + 1), b->m_subWidth);
            EXPECT_NEAR(b->m_reveal, want, 1e-3f) << frame;
        }
    }
    EXPECT_EQ(closedAt, 30);
    EXPECT_EQ(b->m_reveal, b->m_subWidth);
    // Drawn closed: the bands meet at the title's left edge, and the sub-text ends at the joint.
    rec.clear();
    b->Draw(3);
    const auto draws = rec.draws();
    ASSERT_GE(draws.size(), 3u);
    const auto* band = reinterpret_cast<const ShootingHudVertex*>(draws[0].vertices.data());
    // The seven characters of "LEVEL 7" reach 7 * 8 = 56 pixels left of the centre at 960, so the
    // joint lies at 904.
    const float xc = 0.5f * 1920.0f - 7.0f * 8.0f;
    // Four vertices make a quad: 0 to 3 are the band right of the joint, 4 onwards the band left
    // of it. Vertices 0 and 1 of a quad are its left and right ends.
    EXPECT_FLOAT_EQ(band[0].x, xc);
    EXPECT_FLOAT_EQ(band[1].x, 1920.0f);
    EXPECT_FLOAT_EQ(band[4].x, 0.0f);
    EXPECT_FLOAT_EQ(band[5].x, xc);
    // The sub-text has to be the last draw, with one quad for each of its 11 characters.
    const auto& sub = draws.back();
    ASSERT_EQ(sub.count, 4u * 11u);
    const auto* glyph = reinterpret_cast<const ShootingHudVertex*>(sub.vertices.data());
    // The text starts at 904 - 92 = 812 and its 88 pixels of glyphs end at 900. Index 4 * 10 + 1
    // is the right edge of the eleventh glyph.
    EXPECT_FLOAT_EQ(glyph[0].x, xc - b->m_subWidth);
    EXPECT_FLOAT_EQ(glyph[4 * 10 + 1].x, xc - 4.0f) << "the last glyph ends 4 pixels short of the joint";
    // The sub-text sits 7.2 pixels below the band's top, clipped to the left band: on from (0, 547) to
    // (904, 559) while it draws, the whole target again afterwards.
    EXPECT_FLOAT_EQ(glyph[0].y, 540.0f + 7.2000008f);
    std::vector<const vqd::cpacket*> scissors;
    const std::vector<const vqd::cpacket*> packets = rec.packets();
    size_t subAt = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (vqd::gs_packet_kind_of(packets[i]) == vqd::kPacketSetScissor) scissors.push_back(packets[i]);
        // Overwritten at each draw, so it ends on the last one, the sub-text.
        if (vqd::gs_packet_kind_of(packets[i]) == vqd::kPacketDrawUp) subAt = i;
    }
    ASSERT_EQ(scissors.size(), 2u);
    // Packet addresses stand in for recording order here: a packet recorded later is expected to
    // lie higher in memory.
    EXPECT_LT(scissors[0], packets[subAt]);
    EXPECT_GT(scissors[1], packets[subAt]);
    const int32_t* clip = reinterpret_cast<const vqd::cpacket_cmd_set_viewport*>(scissors[0])->rect;
    const int32_t want[4] = {0, 547, int32_t(xc), 559};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(clip[i], want[i]) << i;
    const int32_t* whole = reinterpret_cast<const vqd::cpacket_cmd_set_viewport*>(scissors[1])->rect;
    EXPECT_EQ(whole[0], 0);
    EXPECT_EQ(whole[1], 0);
    // The clip is put back to the render target's size, not to the 1280x720 screen size set above.
    EXPECT_EQ(whole[2], int32_t(rec.context()->transform.target_size.v[0]));
    EXPECT_EQ(whole[3], int32_t(rec.context()->transform.target_size.v[1]));
}

// The HUD's sheet on a started sound core.
class Shooting2InfoLevelSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        // The order matters: the sheet file must be written and entered in the table before it is
        // loaded, and the load must then be stepped until ready before a test counts voices. The
        // upper 16 bits of the cue id are the sheet's number.
        WriteSheet("gallery_shots", zelk_test::numbered_cues(10));
        InstallTable({{kCueShooting2Hud >> 16, "gallery_shots"}});
        ASSERT_EQ(snd_cue::LoadSheet(kCueShooting2Hud >> 16, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kCueShooting2Hud >> 16));
    }
    // Voices playing the HUD's cue.
    static int32_t HudVoices() {
        // A voice counts only while it has a player, so one that merely keeps the cue id is left
        // out.
        int32_t n = 0;
        for (int32_t i = 0; i < snd_sys_cue::kVoiceCount; ++i)
            if (const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(i); v != nullptr && v->m_player != nullptr)
                n += v->m_cueId == kCueShooting2Hud ? 1 : 0;
        return n;
    }
};

TEST_F(Shooting2InfoLevelSound, EveryNewBannerPlaysTheHudCue) {
    MGShooting2ObjList list;
    ASSERT_EQ(HudVoices(), 0);
    ASSERT_NE(MGShooting2InfoLevel::Create(Banner(1, "ENEMY:2x2x2")), nullptr);
    // Nothing is stepped between the two banners, so the first voice is still held and the
    // replacement adds to it: 1, then 2.
    EXPECT_EQ(HudVoices(), 1);
    ASSERT_NE(MGShooting2InfoLevel::Create(Banner(2, "ENEMY:2x2x3")), nullptr);
    EXPECT_EQ(HudVoices(), 2) << "the replacing banner plays it again";
}

TEST(Shooting2InfoLevel, SubTextIsCutToItsBufferWithoutSplittingACharacter) {
    MGShooting2ObjList list;
    MGShooting2InfoLevelSetUp s;
    std::memset(s.text, 'a', sizeof s.text);  // no terminator at all
    // A three-byte UTF-8 character at 253 to 255. The buffer holds 255 bytes and a terminator, so
    // a plain cut would keep two of the three bytes; the whole character is dropped instead,
    // leaving 253.
    s.text[253] = char(0xE3), s.text[254] = char(0x81), s.text[255] = char(0x82);
    MGShooting2InfoLevel* b = MGShooting2InfoLevel::Create(s);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::strlen(b->m_subText), 253u);
    std::memset(s.text, 'b', sizeof s.text);
    b = MGShooting2InfoLevel::Create(s);
    ASSERT_NE(b, nullptr);
    // With single-byte characters there is nothing to back off from, and all 255 bytes are used.
    EXPECT_EQ(std::strlen(b->m_subText), 255u);
}

TEST(Shooting2InfoScore, BonusLineCountsTheLevelFromOneAndNeedsTheHud) {
    MGShooting2ObjList list;
    // A list exists but the score HUD does not, so the call returns 0.
    EXPECT_EQ(MGShooting2SetBonusText(25, 9), 0);
    ASSERT_EQ(MGShooting2ShowScore(), 1);
    ASSERT_NE(MGShooting2InfoScore::Instance(), nullptr);
    EXPECT_EQ(MGShooting2SetBonusText(25, 9), 1);
    // Level index 9 is shown as 10, and the bonus uses the shown number: 25 * 10 = 250.
    EXPECT_STREQ(MGShooting2InfoScore::Instance()->m_bonusText, "TIME:25xLEVEL:10 :250");
    EXPECT_EQ(MGShooting2InfoScore::Instance()->m_bonusFrames, 120);
    EXPECT_EQ(MGShooting2ShowScore(), 1);
    EXPECT_EQ(CountListed(list), 1) << "shown twice, made once";
    MGShooting2HideScore();
    for (int32_t i = 0; i < 20; ++i) list.Update(1.0f);
    EXPECT_EQ(MGShooting2InfoScore::Instance(), nullptr);
}

TEST(Shooting2InfoTimer, DashesAreOrangeWhileTheClockStandsAndYellowWhileItRuns) {
    zelk_test::recording_context rec;
    Screen(rec, 1280.0f, 720.0f);
    MGShooting2ObjList list;
    // The timer is never handed this clock, yet its drawing follows the fields changed here, so
    // the clock must stay alive as long as the timer draws.
    MGShooting2Clock clock;
    clock.m_shown = 3000;
    clock.m_pause = 600;  // the pause gauge opens the bar, and the dashes fill the gap
    ASSERT_EQ(MGShooting2ShowTimer(), 1);
    MGShooting2InfoTimer* timer = MGShooting2InfoTimer::Instance();
    for (int32_t i = 0; i < 40; ++i) list.Update(1.0f);
    const struct {
        int32_t running;
        uint32_t dash;
    } cases[] = {{0, 0xFF007FFFu}, {1, 0xFF00FFFFu}};
    for (const auto& c : cases) {
        // Only Draw runs after the change, so the dash colour has to be chosen at draw time and
        // not in Update.
        clock.m_running = c.running;
        rec.clear();
        timer->Draw(3);
        const auto draws = rec.draws();
        ASSERT_FALSE(draws.empty());
        const auto& dashes = draws.back();
        ASSERT_GT(dashes.count, 4u);
        const auto* v = reinterpret_cast<const ShootingHudVertex*>(dashes.vertices.data());
        // Colours are packed alpha, blue, green, red from the high byte down: 0xFF007FFF is full
        // red with half green, orange, and 0xFF00FFFF full red and green, yellow.
        EXPECT_EQ(v[0].colour, c.dash) << c.running;
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, 6.0f);
    }
}

}  // namespace
