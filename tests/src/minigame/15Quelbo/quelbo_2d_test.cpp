/*
 * Exercises the quiz's 2D side: the fade, the root with its finger and name plates, the single
 * screens, and the helpers that place layout objects and text. A test usually loads a screen
 * through the fixture's Load, calls its methods or steps it a frame at a time, then reads the
 * layout objects' animation, queued animation and stamp. Sounds are checked through the fixture's
 * cue list. Some tests put a local object into a global such as g_pFont or g_pRenderTarget, which
 * has to happen before the code under test runs and be undone afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_name_plate_2d.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "tests/support/drawn_quads.h"
#include "tests/src/minigame/15Quelbo/quelbo_screen_fixture.h"

namespace {

using namespace mng_quelbo;
using quelbo_test::AnimOf;
using quelbo_test::QueuedOf;
using quelbo_test::ShownNow;
using quelbo_test::StampOf;

using QuelboRoot = quelbo_test::QuelboScreens;

TEST_F(QuelboRoot, AFadeOutOfHalfASecondCoversTheScreenAfterThirtyFrames) {
    FadeOverlay fade;
    fade.FadeOut(0.5f);
    // Half a second is 30 steps, each adding 1/30: 29 steps come to about 0.97, and the thirtieth
    // reaches 1 and clears Speed.
    for (int i = 0; i < 29; ++i) fade.Step();
    EXPECT_LT(fade.Alpha, 1.0f);
    fade.Step();
    EXPECT_EQ(fade.Alpha, 1.0f);
    EXPECT_EQ(fade.Speed, 0.0f);
    fade.Step();
    EXPECT_EQ(fade.Alpha, 1.0f);  // and holds
    fade.FadeIn(0.25f);
    // A quarter of a second is 15 steps, so about 1/15 is left after 14.
    for (int i = 0; i < 14; ++i) fade.Step();
    EXPECT_GT(fade.Alpha, 0.0f);
    for (int i = 0; i < 2; ++i) fade.Step();  // single-precision steps may leave a trace for one frame more
    EXPECT_EQ(fade.Alpha, 0.0f);
    EXPECT_EQ(fade.Speed, 0.0f);
}

TEST_F(QuelboRoot, AFadeStepThatOvershootsClampsAndStops) {
    struct Case {
        float alpha, speed, want;
    };
    // Speed is added once per step: 0.98 + 0.05 would be 1.03 and 0.02 - 0.05 would be -0.03, so
    // both ends of the range are clamped.
    for (const Case& c : {Case{0.98f, 0.05f, 1.0f}, Case{0.02f, -0.05f, 0.0f}}) {
        FadeOverlay fade;
        fade.Alpha = c.alpha;
        fade.Speed = c.speed;
        fade.Step();
        EXPECT_EQ(fade.Alpha, c.want);
        EXPECT_EQ(fade.Speed, 0.0f);
    }
}

TEST_F(QuelboRoot, BeforeItIsReadyTheRootDrawsOnlyTheFade) {
    CQuelbo2D root;
    root.Fade->Alpha = 0.5f;
    root.Finger->Alpha = 1.0f;
    root.Finger->Loaded = 1;  // even a finger that could draw waits for the root
    root.Draw();
    // SpritesDrawn covers a single Draw and does not add up over calls: fade alone 1, fade and
    // finger 2, and 0 once both alphas are zero.
    EXPECT_EQ(root.SpritesDrawn, 1);
    ASSERT_TRUE(Load(root));
    root.Draw();
    EXPECT_EQ(root.SpritesDrawn, 2);
    root.Fade->Alpha = 0.0f;
    root.Finger->Alpha = 0.0f;
    root.Draw();
    EXPECT_EQ(root.SpritesDrawn, 0);
}

TEST_F(QuelboRoot, TheFadeCoversTheWholeTwoDimensionalTarget) {
    CRenderTarget targets;
    CRenderTarget* saved = g_pRenderTarget;
    g_pRenderTarget = &targets;
    // The size has to come from the target, so the test uses 1600 x 900, which a fixed 1280 x 720
    // quad would not cover.
    targets.m_screenWidth = 1600.0f;
    targets.m_screenHeight = 900.0f;
    if (CRenderTexture* t = CRenderTarget::GetTarget(2)) {
        t->m_width = 1600;
        t->m_height = 900;
    }
    {
        zelk_test::ScopedBatchList batch;
        // This root is never loaded, so the fade is the only quad in the batch. Root and batch
        // list both end with this block, before the saved target goes back into the global.
        CQuelbo2D root;
        root.Fade->Alpha = 1.0f;
        root.Fade->Colour = 0xFFFFFF;
        root.Draw();
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].left(), 0.0f);
        EXPECT_EQ(quads[0].top(), 0.0f);
        EXPECT_EQ(quads[0].width(), 1600.0f);
        EXPECT_EQ(quads[0].height(), 900.0f);
        EXPECT_EQ(quads[0].priority, 0x5000);
    }
    g_pRenderTarget = saved;
}

TEST_F(QuelboRoot, TheRootIsReadyOnceEveryLayoutAndTheFingerHaveLoaded) {
    CQuelbo2D root;
    EXPECT_FALSE(root.IsReady());
    EXPECT_EQ(CseGetHeapCategory(), 5);  // the quiz's category while the screens live
    ASSERT_TRUE(Load(root));
    EXPECT_EQ(root.FrameLayout->GetObj(0)->m_priority, 0x4000);
    ASSERT_NE(root.NamePlates[0], nullptr);
    ASSERT_NE(root.NamePlates[1], nullptr);
    // The plates stand at the common screen's anchor nodes.
    float p0[2] = {}, p1[2] = {};
    CSEObj* anchor = root.Common->GetObj(16);
    anchor->AttachNodePosition(0x0000, p0, 1);
    anchor->AttachNodePosition(0x0100, p1, 1);
    // The two arrays are handed over first and read only after Evaluate; until then they hold the
    // zeros they were set to.
    anchor->Evaluate();
    EXPECT_EQ(root.NamePlates[0]->X, p0[0]);
    EXPECT_EQ(root.NamePlates[1]->X, p1[0]);
    // The x offset is mirrored and the y offset is not: 10 moves plate 0 right and plate 1 left,
    // while 4 is added to plate 1's y.
    root.PlaceNamePlates(10.0f, 4.0f);
    EXPECT_EQ(root.NamePlates[0]->X, p0[0] + 10.0f);
    EXPECT_EQ(root.NamePlates[1]->X, p1[0] - 10.0f);
    EXPECT_EQ(root.NamePlates[1]->Y, p1[1] + 4.0f);
}

TEST_F(QuelboRoot, TheFingerPictureLoadsUnderTheStageHeapWithItsTextureFlags) {
    CQuelbo2D root;
    ASSERT_NE(root.Finger->Picture, nullptr);
    // The picture has a category of its own, 4, although the toolkit's category is 5 while the
    // root lives.
    EXPECT_EQ(root.Finger->Picture->heapCategory, 4u);
    EXPECT_EQ(root.Finger->Picture->textureFlags, 7u);
    EXPECT_TRUE(root.Finger->Picture->createOnLoad);
    EXPECT_TRUE(Load(root)) << "the picture still loads under that heap";
}

TEST_F(QuelboRoot, TheRootNeverBecomesReadyWithoutItsFingerPicture) {
    // The archives go before the root is built, so its picture can't be found. Clearing the list
    // drops the handles that are no longer mounted.
    for (uint32_t h : mounts) vqd::archive_unmount(h);
    mounts.clear();
    CQuelbo2D root;
    EXPECT_FALSE(Load(root, 60));
    // The plates are created only on the way to readiness, so a root that never gets there has
    // none.
    EXPECT_EQ(root.NamePlates[0], nullptr);
}

TEST_F(QuelboRoot, TheRootGivesBackTheToolkitsHeapCategoryAndPlayList) {
    { CQuelbo2D root; }
    // The root has been built and destroyed by now, so the category it had set to 5 must be 10
    // again.
    EXPECT_EQ(CseGetHeapCategory(), 10);
    EXPECT_EQ(CseGetPlayListCapacity(), 512);
}

TEST_F(QuelboRoot, TheSecondChanceBannerCueDependsOnTheGameAndTheContestant) {
    struct Case {
        uint8_t twoPlayer;
        int32_t contestant;
        int32_t object;
        uint32_t cue;
    };
    // The object depends on the contestant alone: 1 for contestant 0, 0 for contestant 1. The cue
    // differs only for contestant 1 of a one-player game, who gets (605, 2).
    const Case cases[] = {{0, 0, 1, QuelboCue(605, 1)}, {0, 1, 0, QuelboCue(605, 2)},
                          {1, 0, 1, QuelboCue(605, 1)}, {1, 1, 0, QuelboCue(605, 1)}};
    CSaveData save;
    save.ResetGameData();
    g_pSaveData = &save;
    for (const Case& c : cases) {
        CQuelboApp app;
        app.TwoPlayer = c.twoPlayer;
        g_pQuelboApp = &app;
        g_pQuelbo2D = new CQuelbo2D;
        ASSERT_TRUE(Load(*g_pQuelbo2D));
        // The list carries over from case to case, so it is emptied just before the call; what
        // remains is the banner's cue followed by (862, 1), in that order.
        sound.cues.clear();
        g_pQuelbo2D->ShowSecondChance(c.contestant);
        EXPECT_EQ(sound.cues, (std::vector<uint32_t>{c.cue, QuelboCue(862, 1)})) << int(c.twoPlayer) << c.contestant;
        CSEObj* banner = g_pQuelbo2D->SecondChanceLayout->GetObj(c.object);
        EXPECT_TRUE(ShownNow(banner));
        EXPECT_EQ(banner->m_priority, 0x9000);
        g_pQuelboApp = nullptr;  // the match takes the root with it
    }
    g_pSaveData = nullptr;
}

TEST_F(QuelboRoot, TheFingerGlidesAndFadesInAFifthOfASecond) {
    const auto held = std::make_unique<FingerPointer>();
    FingerPointer& finger = *held;
    finger.JumpTo(100.0f, 100.0f);
    finger.MoveTo(200.0f, 100.0f);
    finger.Show();
    // Twelve updates are a fifth of a second. The fade is complete by then, but the glide has only
    // covered more than nine tenths of its 100 units and is still short of the goal.
    for (int i = 0; i < 12; ++i) finger.Update();
    EXPECT_NEAR(finger.Alpha, 1.0f, 1e-5f);
    EXPECT_GT(finger.X, 190.0f);
    EXPECT_LT(finger.X, 200.0f);
    finger.Hide();
    for (int i = 0; i < 12; ++i) finger.Update();
    EXPECT_EQ(finger.Alpha, 0.0f);
}

TEST_F(QuelboRoot, TheQuickPressScreenOpensOnce) {
    CHayaoshi2D screen;
    ASSERT_TRUE(Load(screen));
    screen.Open();
    CSEObj* o = screen.Obj(0);
    // An arbitrary time serves as a marker: restarting the animation would overwrite it, and a
    // second opening would add a second cue.
    o->m_time = 7.0f;
    screen.Open();
    EXPECT_EQ(sound.cues, std::vector<uint32_t>{QuelboCue(605, 10)});
    EXPECT_EQ(o->m_time, 7.0f) << "the opening animation was not restarted";
    EXPECT_EQ(QueuedOf(o), 2);
    screen.Close();
    EXPECT_EQ(AnimOf(o), 1);
    // Animation 5 is a marker again: a second Close that acted would put animation 1 back.
    o->SetAnim(5, 0);
    screen.Close();
    EXPECT_EQ(AnimOf(o), 5) << "closing a closed screen does nothing";
}

TEST_F(QuelboRoot, TheGuideShowsOneHintAndClosesOnlyWhatItOpened) {
    COperationGuide2D guide;
    ASSERT_TRUE(Load(guide));
    EXPECT_EQ(guide.Obj(8)->m_priority, 0x7000);
    // All nine hints get a marker animation, so a Close with no hint open would show on whichever
    // object it touched.
    for (int32_t i = 0; i < 9; ++i) guide.Obj(i)->SetAnim(7, 0);
    guide.Close();
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(AnimOf(guide.Obj(i)), 7) << "no hint open";
    guide.Open(3);
    EXPECT_TRUE(ShownNow(guide.Obj(3)));
    EXPECT_EQ(QueuedOf(guide.Obj(3)), 2);
    EXPECT_EQ(guide.Obj(3)->m_nextOptions, 0x100u);
    guide.Close();
    EXPECT_EQ(AnimOf(guide.Obj(3)), 1);
    EXPECT_EQ(guide.OpenObject, nullptr);
}

TEST_F(QuelboRoot, ABackgroundOpensItsObjectOnceAndClosesIt) {
    CBackground2D background;
    ASSERT_TRUE(Load(background));
    EXPECT_EQ(background.Obj(1)->m_priority, 0xFFFF);
    background.Open(1, 1);
    CSEObj* o = background.Obj(1);
    EXPECT_TRUE(ShownNow(o));
    EXPECT_EQ(QueuedOf(o), 1);
    // Object 1 is still open, so this request is ignored and Close below acts on object 1.
    background.Open(0, 0);
    EXPECT_FALSE(ShownNow(background.Obj(0)));
    background.Close();
    EXPECT_EQ(AnimOf(o), 2);
}

TEST_F(QuelboRoot, AScreenWithoutItsLayoutNeverBecomesReady) {
    CConfident2D screen;
    delete screen.Layout;
    // The pointer is cleared after the delete so that nothing reaches the freed layout; Load then
    // gives up at its limit of 10.
    screen.Layout = nullptr;
    EXPECT_FALSE(Load(screen, 10));
}

// ---- the layout helpers

TEST_F(QuelboRoot, AStampLeavesAHiddenObjectHiddenAndAShownOneAsItWas) {
    CConfident2D screen;
    ASSERT_TRUE(Load(screen));
    CSEObj* hidden = screen.Obj(0);
    StampFrame(hidden, 8, 4.0f);
    // A stamp reads as animation x 1000 + frame: 8 and 4 give 8004, 9 and 3 give 9003.
    EXPECT_EQ(StampOf(hidden), 8004.0f);
    EXPECT_TRUE(hidden->IsHidden());
    EXPECT_NE(hidden->m_flags & kCseHeld, 0u);
    CSEObj* shown = screen.Obj(1);
    ShowAnim(shown, 2, 5);
    // Stamping has to pose the object at another animation and frame, so the running time, the
    // animation and the queued 5 must all be put back afterwards.
    shown->m_time = 12.0f;
    StampFrame(shown, 9, 3.0f);
    EXPECT_EQ(StampOf(shown), 9003.0f);
    EXPECT_TRUE(ShownNow(shown));
    EXPECT_EQ(AnimOf(shown), 2);
    EXPECT_EQ(shown->m_time, 12.0f);
    EXPECT_EQ(QueuedOf(shown), 5);
}

TEST_F(QuelboRoot, AReflectPosesAnObjectForItsLifetime) {
    CConfident2D screen;
    ASSERT_TRUE(Load(screen));
    CSEObj* o = screen.Obj(0);
    {
        // The pose lasts as long as this local: its destructor hides the object and returns it to
        // animation 0, so it needs a named variable in a block.
        CQuelbo2DBase::CReflect pose(o, 6, 20.0f);
        EXPECT_TRUE(ShownNow(o));
        EXPECT_EQ(StampOf(o), 6020.0f);
    }
    EXPECT_TRUE(o->IsHidden());
    EXPECT_EQ(AnimOf(o), 0);
}

TEST_F(QuelboRoot, DesignPointsMapOntoTheScreen) {
    CConfident2D screen;
    ASSERT_TRUE(Load(screen));
    CSEObj* o = screen.Obj(0);
    // Placing sets the scale as well as the position; 384 down becomes 384 x 0.9375 = 360.
    // DesignMove changes the position only, so the doubled scale survives it.
    DesignPlace(o, 512.0f, 384.0f);
    EXPECT_EQ(o->m_x, 640.0f);
    EXPECT_EQ(o->m_y, 360.0f);
    EXPECT_EQ(o->m_scaleX, kDesignScale);
    DesignScale(o, 2.0f, 1.0f);
    EXPECT_EQ(o->m_scaleX, 2.0f * kDesignScale);
    DesignMove(o, 0.0f, 0.0f);
    EXPECT_EQ(o->m_x, 238.0f);
    EXPECT_EQ(o->m_scaleX, 2.0f * kDesignScale);
}

TEST_F(QuelboRoot, FontHelpersPlaceAndFitTexts) {
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    FontSetDesignPosition(512.0f, 384.0f, kAlignCentre);
    EXPECT_EQ(font.m_x, 640);
    EXPECT_EQ(font.m_y, 360);
    EXPECT_EQ(font.m_align, kAlignCentre);
    FontSetDesignSize(36.0f);
    EXPECT_EQ(font.m_size, 26);  // floor(36 k 0.9375)
    EXPECT_EQ(font.m_linePitch, 30);
    // Measured after the size is set, since the fitted draws below use that same size.
    const float width = font.GetTextWidth("abc");
    FontDrawFitted(2000.0f, "abc");
    EXPECT_EQ(font.m_lastScaleX, 1.0f) << "a narrower text is drawn unscaled";
    // The room is given in design units. Dividing by kDesignScale cancels the conversion, which
    // leaves half the text's width and so a scale of 0.5. That scale holds for the one draw, and
    // m_scaleX is 1 again after it.
    FontDrawFitted(width / (2.0f * kDesignScale), "abc");
    EXPECT_NEAR(font.m_lastScaleX, 0.5f, 1e-4f);
    EXPECT_EQ(font.m_scaleX, 1.0f);
    g_pFont = saved;
}

}  // namespace
