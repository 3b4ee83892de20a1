// The karaoke screens the song step drives: note marks and their sounds, the timing bar, the lane backs and
// the mood indicator, checked through their layout objects and the recorded cues.
#include "src/minigame/06Karaoke/karaoke_cse.h"

#include <gtest/gtest.h>

#include "src/cse/layout.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"

namespace {

using namespace mng_karaoke;

// Builds the pjs_mg_karaoke layout project for each test and keeps its slot, which every screen
// under test takes as its first constructor argument. The recorded sound port and the action
// manager come from KaraokeTest.
class KaraokeScreens : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        // The layouts have to be mounted before the project is built from them, and the base SetUp
        // has to run before both.
        MountData();
        main = new CCSEObjAll("pjs_mg_karaoke", 0);
        // A failure here makes gtest skip the test body, so no screen is constructed on the
        // initial slot of -1. TearDown still runs.
        ASSERT_TRUE(zelk_test::CseProjects::Build(*main));
        slot = main->GetSlot();
    }
    void TearDown() override {
        // Goes before the base TearDown, which unmounts the pack and deletes the layouts this
        // project was built from.
        delete main;
        KaraokeTest::TearDown();
    }
    CCSEObjAll* main = nullptr;
    int32_t slot = -1;
};

// Generator states whose next value has bit 3 clear (variant A) or set (variant B).
constexpr uint32_t kNextIsVariantA = 1;  // next 212
// Bit 3 has the value 8: 212 & 8 is 0, while 127 & 8 is 8.
constexpr uint32_t kNextIsVariantB = 0;  // next 127

TEST_F(KaraokeScreens, HitSoundFollowsThePartTheButtonAndTheVariant) {
    struct Case {
        const char* what;
        int32_t part, button, neutral;
        uint32_t pressCue, state, cue;  // cue 0: nothing plays
    };
    // A cue given to the note replaces the one its button would play, so triangle sounds in the
    // last row although the player's triangle is otherwise silent. The partner, both parts
    // together and neutral notes share 0x1db0016 whatever the variant.
    const Case cases[] = {
        {"player, cross, variant A", 0, 0, 0, 0, kNextIsVariantA, 0x1db0003},
        {"player, cross, variant B", 0, 0, 0, 0, kNextIsVariantB, 0x1db0004},
        {"player, square, variant B", 0, 2, 0, 0, kNextIsVariantB, 0x1db0007},
        {"player, triangle", 0, 3, 0, 0, kNextIsVariantA, 0},
        {"partner, triangle", 1, 3, 0, 0, kNextIsVariantA, 0x1db0016},
        {"both, circle", 2, 1, 0, 0, kNextIsVariantB, 0x1db0016},
        {"fourth part, circle", 3, 1, 0, 0, kNextIsVariantA, 0x1db000b},
        {"neutral", 0, 2, 1, 0, kNextIsVariantA, 0x1db0016},
        {"own cue", 0, 3, 0, 0x2220001, kNextIsVariantA, 0x2220001},
    };
    for (const Case& c : cases) {
        // The port is shared by all cases, and the checks below count the cues of this one only.
        sound.cues.clear();
        KaraokeCSEButton tap(slot, 100.0f, 200.0f, 0, c.button, 0.0f, c.neutral, c.pressCue, 0, c.part);
        // Set right before the judgement, so the next value drawn is the one the row names.
        g_Random15State = c.state;
        tap.OnTapJudged(4);
        if (c.cue == 0) {
            EXPECT_TRUE(sound.cues.empty()) << c.what;
        } else {
            // Fatal, because the next line indexes the list.
            ASSERT_EQ(sound.cues.size(), 1u) << c.what;
            EXPECT_EQ(sound.cues[0], c.cue) << c.what;
        }
    }
    // A miss flashes and plays nothing.
    sound.cues.clear();
    // Cross for the player does sound at grade 4 in the table above, so the silence here comes
    // from grade 1 and not from the button or the part.
    KaraokeCSEButton tap(slot, 100.0f, 200.0f, 0, 0, 0.0f, 0, 0, 0, 0);
    // Hidden first, so a visible head afterwards can only have been brought up by the judgement.
    tap.Hide();
    tap.OnTapJudged(1);
    EXPECT_TRUE(sound.cues.empty());
    EXPECT_FALSE(tap.head->IsHidden());
    EXPECT_EQ(tap.head->m_animId, 9);
}

TEST_F(KaraokeScreens, TapNoteHasNoLongNotePartsAndGlyphTextNamesItsButton) {
    KaraokeCSEButton tap(slot, 10.0f, 20.0f, 0, 1, 0.0f, 0, 0, 0, 0);
    EXPECT_NE(tap.head, nullptr);
    // The long-note objects are null on a tap note, so code that handles every kind of note must
    // check them before use.
    EXPECT_EQ(tap.tail, nullptr);
    EXPECT_EQ(tap.tailGlyph, nullptr);
    EXPECT_EQ(tap.bar, nullptr);
    EXPECT_EQ(tap.tailLabel, nullptr);
    EXPECT_EQ(tap.glyph->GetIndex(), 12);
    tap.Hide();
    tap.Show();
    // Hold and mash events do not apply to a tap note: they must get past its null parts and leave
    // the head hidden.
    tap.OnHoldEvent(3, 1);
    tap.OnMashEvent(4, 0);
    tap.PauseWithGame();
    EXPECT_TRUE(tap.head->IsHidden());
    char text[64];
    KaraokeCSEButton::GlyphText(1, text, sizeof(text));
    EXPECT_STREQ(text, "<Action:Button_Circle,Karaoke>");
    // Buttons run from 0 to 3. For 4 the text is emptied, which shows here because the buffer
    // still holds the circle's text.
    KaraokeCSEButton::GlyphText(4, text, sizeof(text));
    EXPECT_STREQ(text, "");

    KaraokeCSEButton hold(slot, 10.0f, 20.0f, 2, 0, 100.0f, 0, 0, 0, 1);
    EXPECT_EQ(hold.bar->GetIndex(), 7);
    EXPECT_EQ(hold.barEnd->GetIndex(), 18);
    EXPECT_EQ(hold.glyph->GetIndex(), 15);  // the partner's note shows the neutral glyph
    // The length is added to the note's x: 10 + 100 = 110. The bar's end sits halfway, at 10 + 50
    // = 60.
    EXPECT_FLOAT_EQ(hold.tail->m_x, 110.0f);
    EXPECT_FLOAT_EQ(hold.barEnd->m_x, 60.0f);
}

TEST_F(KaraokeScreens, HoldSoundStartsOnPressAndStopsOnHideOrRelease) {
    KaraokeCSEButton hold(slot, 0.0f, 0.0f, 2, 1, 50.0f, 0, 0, 0, 0);
    hold.OnHoldEvent(3, 1);
    ASSERT_EQ(sound.cues.size(), 1u);
    EXPECT_EQ(sound.cues[0], 0x1db0009u);
    // The fake port numbers its handles from 1, so -1 is free to mean that no loop is running.
    EXPECT_NE(hold.loopSound, -1);
    // Copied before Hide, since stopping the loop may reset the field, as the release below does.
    const int32_t loop = hold.loopSound;
    hold.Hide();
    ASSERT_EQ(sound.stoppedCues.size(), 1u);
    EXPECT_EQ(sound.stoppedCues[0], loop);

    KaraokeCSEButton released(slot, 0.0f, 0.0f, 2, 2, 50.0f, 0, 0, 0, 0);
    sound.cues.clear();
    released.OnHoldEvent(3, 1);
    // The release stops the loop and plays a cue of its own, hence two cues in all.
    released.OnHoldEvent(4, 0);
    ASSERT_EQ(sound.cues.size(), 2u);
    EXPECT_EQ(sound.cues[1], 0x1db0006u);  // the release cue of square
    EXPECT_EQ(released.loopSound, -1);

    // A neutral hold is silent on both press and release, unlike a neutral tap, which plays
    // 0x1db0016.
    KaraokeCSEButton neutral(slot, 0.0f, 0.0f, 2, 0, 50.0f, 1, 0, 0, 0);
    sound.cues.clear();
    neutral.OnHoldEvent(3, 1);
    neutral.OnHoldEvent(4, 0);
    EXPECT_TRUE(sound.cues.empty());
    EXPECT_EQ(neutral.glyph->GetIndex(), 15);
}

// A mash note's presses wipe both labels and pop both glyphs over the lanes with a hit; its final grade
// flashes on the tail and, unless it is the miss, settles the glyphs with a last hit.
TEST_F(KaraokeScreens, MashPressesAndTheFinalGradeDriveTheTailGlyphsAndLabels) {
    struct Case {
        const char* what;
        int32_t isPress, grade;
        int32_t tailAnim;   // -1: the tail stays off the lanes
        int32_t glyphAnim;  // -1: the glyphs stay off the lanes
        bool labelsWiped;   // both labels play anim 3
        bool cue;
    };
    // For the final grades that flash, the tail's animation is 10 less the grade: 4 gives 6, 2
    // gives 8 and 1 gives 9. A press never flashes the tail.
    const Case cases[] = {
        {"press", 1, 3, -1, 4, true, true},
        {"press counted as a miss", 1, 1, -1, -1, false, false},
        {"final, best", 0, 4, 6, 2, false, true},
        {"final, grade 2", 0, 2, 8, 2, false, true},
        {"final, miss", 0, 1, 9, -1, false, false},
        {"final, no grade", 0, 0, -1, -1, false, false},
    };
    for (const Case& c : cases) {
        KaraokeCSEButton mash(slot, 100.0f, 200.0f, 1, 0, 80.0f, 0, 0, 0, 0);
        mash.Hide();
        mash.Show();
        const int32_t labelAnim = mash.label->m_animId;
        // If the labels already stood at anim 3, the rows that expect them untouched could not be
        // told from the wiped ones.
        ASSERT_NE(labelAnim, 3) << c.what;
        sound.cues.clear();
        g_Random15State = kNextIsVariantA;
        // The grade comes first and the press flag second, the reverse of the order in the table.
        mash.OnMashEvent(c.grade, c.isPress);
        EXPECT_EQ(!mash.tail->IsHidden(), c.tailAnim != -1) << c.what;
        if (c.tailAnim != -1) {
            EXPECT_EQ(mash.tail->m_animId, c.tailAnim) << c.what;
        }
        EXPECT_TRUE(mash.head->IsHidden()) << c.what;
        for (CSEObj* g : {mash.glyph, mash.tailGlyph}) {
            EXPECT_EQ(!g->IsHidden(), c.glyphAnim != -1) << c.what;
            // A glyph that stays hidden has no animation or draw order worth checking.
            if (c.glyphAnim == -1) continue;
            EXPECT_EQ(g->m_animId, c.glyphAnim) << c.what;
            EXPECT_EQ(g->m_order, 11) << c.what;
        }
        for (CSEObj* l : {mash.label, mash.tailLabel}) EXPECT_EQ(l->m_animId, c.labelsWiped ? 3 : labelAnim) << c.what;
        if (c.cue) {
            ASSERT_EQ(sound.cues.size(), 1u) << c.what;
            EXPECT_EQ(sound.cues[0], 0x1db0003u) << c.what;
        } else {
            EXPECT_TRUE(sound.cues.empty()) << c.what;
        }
    }
    // Later presses leave the labels wiped: they do not start their vanishing again.
    KaraokeCSEButton mash(slot, 100.0f, 200.0f, 1, 0, 80.0f, 0, 0, 0, 0);
    mash.Hide();
    mash.Show();
    mash.OnMashEvent(3, 1);
    // A marker time: a restarted animation would also read 3, so only the time can show that the
    // second press left it running.
    mash.label->m_time = 5.0f;
    mash.OnMashEvent(4, 1);
    EXPECT_EQ(mash.label->m_animId, 3);
    EXPECT_FLOAT_EQ(mash.label->m_time, 5.0f);
}

TEST_F(KaraokeScreens, TimingBarShowsThePartsBarAndRunsItsCursor) {
    KaraokeCSETimingBar bar(slot);
    bar.Hide();
    EXPECT_EQ(bar.IsHidden(), 1);
    bar.Show();
    EXPECT_EQ(bar.IsHidden(), 0);
    struct Case {
        int32_t part;
        bool both, main, partner;
    };
    // Exactly one bar is visible for each part: 0 the main one, 1 the partner's, 2 the shared one.
    for (const Case& c : {Case{0, false, true, false}, Case{1, false, false, true}, Case{2, true, false, false}}) {
        bar.SetPart(c.part);
        EXPECT_EQ(!bar.barBoth->IsHidden(), c.both) << c.part;
        EXPECT_EQ(!bar.barMain->IsHidden(), c.main) << c.part;
        EXPECT_EQ(!bar.barPartner->IsHidden(), c.partner) << c.part;
    }
    bar.SetCursor(1.0f);
    // The cursor is a fraction of 100 frames. The loop ended on part 2, so barMain is hidden here
    // and still gets its time.
    EXPECT_FLOAT_EQ(bar.barMain->m_time, 100.0f);
    const CSENodeRecord* node = bar.barBoth->FindNode(2);
    ASSERT_NE(node, nullptr);
    // The node inside the shared bar stands at its own frame, 90, while the cursor is at its full
    // 1.0.
    EXPECT_FLOAT_EQ(node->frame, 90.0f);
    // A flash shows only the follower of the part and ends by itself.
    bar.SetPart(1);
    bar.FlashFollower();
    EXPECT_FALSE(bar.followPartner->IsHidden());
    EXPECT_TRUE(bar.followMain->IsHidden());
    // The frames run the flash to its end, but it is UpdateFollowers that then hides the follower,
    // so it has to be called after them.
    zelk_test::CseProjects::Frames(40);
    bar.UpdateFollowers();
    EXPECT_TRUE(bar.followPartner->IsHidden());
    // The duet icons come and go with the duet song.
    bar.SetDuetIcons(1);
    ASSERT_NE(bar.duetIcons, nullptr);
    bar.SetDuetIcons(0);
    EXPECT_EQ(bar.duetIcons, nullptr);
}

// The followers stand on their bars' cursor points at the cursor just set, with no layout frame between.
TEST_F(KaraokeScreens, TheFollowersStandAtTheCursorJustSet) {
    KaraokeCSETimingBar bar(slot);
    bar.Show();
    bar.SetPosition(120.0f, 200.0f);
    struct Pair {
        CSEObj* bar;
        CSEObj* follower;
    };
    const Pair pairs[] = {{bar.barBoth, bar.followBoth}, {bar.barMain, bar.followMain},
                          {bar.barPartner, bar.followPartner}};
    bar.SetCursor(0.25f);
    float first[3];
    for (int i = 0; i < 3; ++i) first[i] = pairs[i].follower->m_x;
    // From 0.25 to 0.75 the bars go from frame 25 to frame 75. No layout frame runs in between, so
    // SetCursor itself must move the followers.
    bar.SetCursor(0.75f);
    for (int i = 0; i < 3; ++i) {
        // 50 frames further on, the cursor point has run 50 x its speed.
        EXPECT_FLOAT_EQ(pairs[i].follower->m_x - first[i], 50.0f * zelk_test::kKaraokeCursorPointSpeed) << i;
        float point[2] = {};
        pairs[i].bar->AttachNodePosition(0x150015u, point, 1);
        // Evaluated after the attach, so that the point is read at the cursor just set and can be
        // compared with the follower.
        pairs[i].bar->Evaluate();
        EXPECT_FLOAT_EQ(pairs[i].follower->m_x, point[0]) << i;
        EXPECT_FLOAT_EQ(pairs[i].follower->m_y, point[1]) << i;
    }
}

TEST_F(KaraokeScreens, MarkerShowsTheZoneAndRestartsTheCurrentOne) {
    KaraokeCSEMarker marker(slot, 1);
    EXPECT_EQ(marker.zones[0]->GetIndex(), 6);
    EXPECT_EQ(marker.zones[2]->GetIndex(), 4);
    marker.Hide();
    marker.SetZone(1);
    EXPECT_FALSE(marker.zones[1]->IsHidden());
    // A zone enters with anim 1, goes on to 2 once that has run, and leaves with 3.
    EXPECT_EQ(marker.zones[1]->m_animId, 1);
    zelk_test::CseProjects::Frames(12);
    EXPECT_EQ(marker.zones[1]->m_animId, 2);
    // Setting the zone that is already current is not ignored: it plays the entry again.
    marker.SetZone(1);
    EXPECT_EQ(marker.zones[1]->m_animId, 1);  // restarted
    marker.SetZone(2);
    EXPECT_EQ(marker.zones[1]->m_animId, 3);  // the old zone leaves
    EXPECT_EQ(marker.zone, 2);
    // The game mode is left alone in this test, so the call must not pause the zone.
    marker.PauseWithGame();
    EXPECT_EQ(marker.zones[2]->m_flags & kCseRunPaused, 0u);
}

TEST_F(KaraokeScreens, PauseHoldFreezesAndReleasesExactlyOnce) {
    KaraokeCSETimingBarBack back(slot);
    back.Show();
    CSEObj* objects[] = {back.back};
    manager->m_gameMode = 0x8;
    // One call both freezes and releases, depending on the game mode at that moment, so it has to
    // be made again after the mode clears or the objects stay held. pauseHeld remembers which
    // state they are in.
    back.PauseHold(objects, 1);
    EXPECT_NE(back.back->m_flags & kCseHeld, 0u);
    EXPECT_EQ(back.pauseHeld, 1);
    // Holding stops the object where it is and does not hide it.
    EXPECT_FALSE(back.back->IsHidden());
    manager->m_gameMode = 0;
    back.PauseHold(objects, 1);
    EXPECT_EQ(back.back->m_flags & kCseHeld, 0u);
    EXPECT_EQ(back.pauseHeld, 0);
}

}  // namespace
