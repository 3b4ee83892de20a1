// The CPU customers' remark balloons: each seat's path, the seats that take none, and fading.
#include <gtest/gtest.h>

#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/30Bakara/cpu_message.h"

namespace {

using namespace mng_bakara;

// Returns the active entry only if there is exactly one; none or several both give null, so a
// non-null result also proves that no second balloon was added. The pointer refers to the list
// inside m.
const CSprPopupTextList::Entry* OnlyBalloon(const CCPUMessage& m) {
    const CSprPopupTextList::Entry* found = nullptr;
    for (const auto& e : m.balloons->m_entries)
        if (e.active) {
            if (found != nullptr) return nullptr;
            found = &e;
        }
    return found;
}

TEST(BakaraBalloon, EachSeatsBalloonSlidesFromItsEdgeToBesideItsSeat) {
    const struct {
        int32_t seat;
        // Seats 0 and 10, and 4 and 6, mirror each other about x = 640: for example 270 + 1010 =
        // 1280.
        float startX, startY, endX, endY;
    } cases[] = {{0, 90, 5, 270, 110}, {4, 150, 690, 270, 480}, {5, 320, 720, 350, 500},
                 {6, 1130, 690, 1010, 480}, {10, 1190, 5, 1010, 110}};
    for (const auto& c : cases) {
        CCPUMessage m;
        ASSERT_EQ(m.Setup(), 1);
        m.Show(c.seat, "Banker again");
        const CSprPopupTextList::Entry* e = OnlyBalloon(m);
        ASSERT_NE(e, nullptr) << c.seat;
        EXPECT_FLOAT_EQ(e->x, c.startX) << c.seat;
        EXPECT_FLOAT_EQ(e->y, c.startY) << c.seat;
        EXPECT_EQ(e->colour, kBalloonTextColour);
        EXPECT_STREQ(e->text, "Banker again");
        for (int f = 0; f < 30; ++f) m.Update();
        EXPECT_FLOAT_EQ(e->x, c.endX) << c.seat;
        EXPECT_FLOAT_EQ(e->y, c.endY) << c.seat;
        // This brings the total to 99 updates, the last with the balloon still up. The next one is
        // the hundredth (30 + 10 + 60) and ends it.
        for (int f = 30; f < 99; ++f) m.Update();
        EXPECT_TRUE(e->active) << "moves 30, lingers 10 and holds 60 frames";
        m.Update();
        EXPECT_FALSE(e->active);
    }
}

TEST(BakaraBalloon, SeatsOutsideTheTableAndMissingTextsShowNothingButTwoSeatsMayShowAtOnce) {
    CCPUMessage m;
    ASSERT_EQ(m.Setup(), 1);
    // Valid seats run from 0 to 10, so 11 and -1 lie just outside on either side.
    m.Show(11, "x");
    m.Show(-1, "x");
    m.Show(3, nullptr);
    int active = 0;
    for (const auto& e : m.balloons->m_entries) active += e.active ? 1 : 0;
    EXPECT_EQ(active, 0);
    m.Show(2, "a");
    m.Show(8, "b");
    // The count goes on from the earlier loop without a reset, which works because that total was
    // 0.
    for (const auto& e : m.balloons->m_entries) active += e.active ? 1 : 0;
    EXPECT_EQ(active, 2);
    CFont font;
    // Draw prints through the global font, so a local one is put in to count the prints. It is
    // taken out again before it goes out of scope, or the global would dangle.
    g_pFont = &font;
    m.Draw();
    g_pFont = nullptr;
    EXPECT_EQ(font.m_prints, 2) << "each balloon prints its text";
    CCPUMessage bare;
    bare.Show(2, "before set-up");  // no list yet: nothing to add to
    bare.Update();
    bare.Draw();
}

// A remark made while the balloons are faded out is kept but unseen until they fade in again.
TEST(BakaraBalloon, FadesMoveTheListsOpacityAndZeroFramesJumps) {
    CCPUMessage m;
    ASSERT_EQ(m.Setup(), 1);
    // A fade of zero frames takes effect in the call itself, with no Update needed.
    m.FadeOut(0);
    EXPECT_FLOAT_EQ(m.balloons->m_opacity, 0.0f);
    m.Show(1, "seen later");
    EXPECT_NE(OnlyBalloon(m), nullptr);
    m.FadeIn(30);
    m.Update();
    // A 30-frame fade moves the opacity by 1/30 per Update. The 40 further updates overrun its end
    // to show that it stops at 1.
    EXPECT_NEAR(m.balloons->m_opacity, 1.0f / 30.0f, 1e-6f);
    for (int f = 0; f < 40; ++f) m.Update();
    EXPECT_FLOAT_EQ(m.balloons->m_opacity, 1.0f);
    m.FadeOut(30);
    // Half of the 30 frames leaves half the opacity.
    for (int f = 0; f < 15; ++f) m.Update();
    EXPECT_NEAR(m.balloons->m_opacity, 0.5f, 1e-5f);
    m.Release();
    EXPECT_EQ(m.balloons, nullptr);
}

}  // namespace
