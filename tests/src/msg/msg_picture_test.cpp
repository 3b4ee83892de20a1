/*
 * Drives the talk picture action and the caption action frame by frame without reading a file: a
 * test shows a picture, marks its loader as finished by hand and counts updates until the fade
 * ends. The picture action has two slots, one fading in while the other fades out, and much of the
 * checking is about which slot is current, when its loader is released and when the action ends
 * itself. The drawing tests add a graphics scope and real textures, and read the quads back from a
 * batch list. Textures stay owned by the test, so they are detached from the loaders before the
 * action goes.
 */
#include "src/msg/msg_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_texture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"

namespace {

constexpr uint32_t kTestFormat = 0x8110ED57;

class MsgPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    // Destroying may leave actions in the queue, so it is flushed while the manager pointer is
    // still set; only then are the globals cleared.
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    CActionMsgPicture* Make() {
        auto* p = dynamic_cast<CActionMsgPicture*>(CreateAction(kMsgPictureActionId, nullptr));
        EXPECT_NE(p, nullptr);
        return p;
    }
    // The slot's file has arrived with the texture given (-1: none).
    static void Arrive(CActionMsgPicture* p, int32_t slot, int32_t texture = -1, int32_t result = 1) {
        // Sets the fields a finished load would leave: loaded says that it ended, result whether
        // it succeeded. A result of 0 with loaded set is therefore a file that failed, not one
        // still on its way.
        CFileTexture* f = p->GetLoader(slot);
        ASSERT_NE(f, nullptr);
        f->loaded = true;
        f->result = result;
        f->texture = texture;
    }
    // Updates until the slot's fade-in ends; the number of updates it took.
    static int32_t UpdatesToFull(CActionMsgPicture* p, int32_t slot) {
        int32_t n = 0;
        // The cap of 1000 turns a fade that never ends, such as one on hold, into a wrong count
        // instead of a hang.
        while ((p->GetFadeFlags(slot) & kMsgPictureFadingIn) != 0 && n < 1000) {
            p->Update();
            ++n;
        }
        return n;
    }
    CActionManager manager;
    CFont font;
};

TEST_F(MsgPictureTest, TheFirstPictureFadesInOnceItsFileHasArrived) {
    CActionMsgPicture* p = Make();
    p->Show("photo_a");
    ASSERT_NE(p->GetLoader(0), nullptr);
    EXPECT_STREQ(p->GetLoader(0)->path, "data/2d/picture/photo_a.dds");
    // Updates before the file arrives must not advance the fade, or the picture would appear
    // partly faded in.
    for (int i = 0; i < 5; ++i) p->Update();
    EXPECT_EQ(p->GetAlpha(0), 0.0f);  // still loading
    EXPECT_FALSE(p->IsCurrentLoaded());
    Arrive(p, 0);
    EXPECT_TRUE(p->IsCurrentLoaded());
    // 15 steps of 16.5 reach 247.5; the 16th lands on 255.
    EXPECT_EQ(UpdatesToFull(p, 0), 16);
    EXPECT_EQ(p->GetAlpha(0), 255.0f);
}

TEST_F(MsgPictureTest, FadeFramesGiveTheStep) {
    struct Case {
        float frames;
        float step;
        int32_t updates;  // to fade in from 0
    };
    // The step is 255 divided by the frames: 255 / 30 = 8.5. Below one frame the step stays at
    // 255, where 0.5 would otherwise give 510 and 0 would divide by zero. A negative count gives
    // the step of 60 frames, 255 / 60 = 4.25.
    constexpr Case kCases[] = {
        {0.0f, 255.0f, 1}, {0.5f, 255.0f, 1}, {-3.0f, 4.25f, 60}, {30.0f, 8.5f, 30}, {255.0f, 1.0f, 255},
    };
    for (const Case& c : kCases) {
        CActionMsgPicture* p = Make();
        p->Show("a");
        p->SetFadeFrames(c.frames);
        EXPECT_FLOAT_EQ(p->GetFadeStep(0), c.step) << c.frames;
        Arrive(p, 0);
        EXPECT_EQ(UpdatesToFull(p, 0), c.updates) << c.frames;
        // The next case makes a new action under the same id, so this one goes at once rather than
        // through the queue.
        p->DestroyNow();
    }
}

TEST_F(MsgPictureTest, ASecondPictureCrossFadesAndAThirdIsIgnored) {
    CActionMsgPicture* p = Make();
    p->Show("a");
    Arrive(p, 0);
    UpdatesToFull(p, 0);
    p->Show("b");
    EXPECT_EQ(p->GetCurrent(), 1);
    EXPECT_EQ(p->GetFadeFlags(0), kMsgPictureFadingOut);
    EXPECT_EQ(p->GetFadeFlags(1), kMsgPictureFadingIn);
    // The loader is kept to prove that the third Show neither replaces nor restarts the second
    // picture.
    CFileTexture* second = p->GetLoader(1);
    p->Show("c");  // both slots busy
    EXPECT_EQ(p->GetLoader(1), second);
    EXPECT_EQ(p->GetCurrent(), 1);
    Arrive(p, 1);
    // From 255, 15 steps of 16.5 leave 7.5 and the 16th update reaches 0, which is where slot 0
    // lets go of its loader.
    for (int i = 0; i < 16; ++i) p->Update();
    EXPECT_EQ(p->GetLoader(0), nullptr);  // faded out and released
    EXPECT_EQ(p->GetAlpha(1), 255.0f);
    // Slot 0 is free again: the next picture goes there and slot 1 fades out.
    p->Show("d");
    EXPECT_EQ(p->GetCurrent(), 0);
    EXPECT_EQ(p->GetFadeFlags(1), kMsgPictureFadingOut);
    EXPECT_EQ(p->GetFadeFlags(0), kMsgPictureFadingIn);
}

TEST_F(MsgPictureTest, HideAllFadesBothOutAndTheActionEndsItself) {
    CActionMsgPicture* p = Make();
    p->Show("a");
    Arrive(p, 0);
    UpdatesToFull(p, 0);
    p->Show("b");
    Arrive(p, 1);
    p->SetNameIndex(1);
    p->HideAll();
    EXPECT_EQ(p->GetNameIndex(1), -1);
    // Stops as soon as the id is free, since updating a killed action further has no meaning here.
    // The object itself is still read afterwards: a kill ends the action but leaves the deletion
    // to the queue.
    for (int i = 0; i < 20 && GetActionById(kMsgPictureActionId) != nullptr; ++i) p->Update();
    EXPECT_EQ(GetActionById(kMsgPictureActionId), nullptr);  // killed: its id slot is free
    EXPECT_NE(p->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(MsgPictureTest, AHeldPictureKeepsItsAlphaUntilReleased) {
    CActionMsgPicture* p = Make();
    p->Show("a");
    p->SetHold(1);
    Arrive(p, 0);
    for (int i = 0; i < 10; ++i) p->Update();
    EXPECT_EQ(p->GetAlpha(0), 0.0f);
    p->SetHold(0);
    EXPECT_EQ(UpdatesToFull(p, 0), 16);
    // A hold stops a fade-out too, but not its last step.
    p->HideAll();
    p->SetHold(1);
    p->Update();
    EXPECT_EQ(p->GetAlpha(0), 255.0f);
    // With zero frames the step becomes 255, so the next update would take the alpha from 255
    // straight to 0. That makes it the last step, which runs in spite of the hold and releases the
    // loader.
    p->SetFadeFrames(0.0f);
    p->Update();
    EXPECT_EQ(p->GetAlpha(0), 0.0f);
    EXPECT_EQ(p->GetLoader(0), nullptr);
}

// The load ends with result 0, so the picture counts as not loaded: the alpha stays at 0 through
// 20 updates, more than the 16 a full fade takes, and Draw adds no quad.
TEST_F(MsgPictureTest, AFailedFileNeverFadesInOrDraws) {
    zelk_test::ScopedBatchList batch;
    CActionMsgPicture* p = Make();
    p->Show("missing");
    Arrive(p, 0, -1, 0);
    for (int i = 0; i < 20; ++i) p->Update();
    EXPECT_EQ(p->GetAlpha(0), 0.0f);
    EXPECT_FALSE(p->IsCurrentLoaded());
    p->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());
}

TEST_F(MsgPictureTest, PlacementKindsOutsideTheTableAreRefused) {
    CActionMsgPicture* p = Make();
    // 6 is a full-screen kind. The refused values 8 and -1 must leave it as it was, not fall back
    // to another kind.
    p->SetPlacement(6);
    EXPECT_TRUE(p->IsFullScreen());
    p->SetPlacement(8);
    p->SetPlacement(-1);
    EXPECT_EQ(p->GetPlacement(0), 6);
    p->SetPlacement(0);
    EXPECT_FALSE(p->IsFullScreen());
}

TEST_F(MsgPictureTest, TheDestructorFreesTheIdSlotWithoutKillingItself) {
    CActionMsgPicture* p = Make();
    p->Show("a");
    delete p;  // as a parent's teardown or the manager does it
    EXPECT_EQ(GetActionById(kMsgPictureActionId), nullptr);
    // Had the destructor also queued the action, this flush would delete it a second time.
    manager.FlushDestroyQueue();  // nothing was queued for a second deletion
}

class MsgPictureDrawTest : public MsgPictureTest {
protected:
    // The actions are destroyed first, so no picture still refers to a texture when it is
    // released.
    void TearDown() override {
        MsgPictureTest::TearDown();
        for (int32_t t : textures) vqd::gs_release_texture(t);
    }
    int32_t Texture(uint32_t w, uint32_t h) {
        const int32_t t = vqd::gs_create_texture_2d(w, h, kTestFormat, 1, nullptr, 0, 0, "pic");
        if (t >= 0) textures.push_back(t);
        return t;
    }
    // As a member it outlives TearDown, where the textures are released.
    zelk_test::ScopedGraphics graphics;
    std::vector<int32_t> textures;
};

TEST_F(MsgPictureDrawTest, TallPicturesAreScaledTo612HighExceptFullScreen) {
    struct Case {
        int32_t placement;
        float width, height, x, y;
    };
    // A 960 by 720 texture is cut by 612 / 720 = 0.85 to 816 by 612. Kind 1 halves that to 408 by
    // 306, kind 3 takes 0.75 of the texture's own size, and kind 6 fills 1280 by 720 whatever the
    // texture's shape.
    const Case kCases[] = {
        {0, 960.0f * 612.0f / 720.0f, 612.0f, 640.0f, 360.0f},
        {1, 960.0f * 612.0f / 720.0f * 0.5f, 306.0f, 640.0f, 300.0f},
        {3, 720.0f, 540.0f, 640.0f, 294.0f},  // no height limit
        {6, 1280.0f, 720.0f, 640.0f, 360.0f},
    };
    const int32_t tex = Texture(960, 720);
    ASSERT_GE(tex, 0);
    for (const Case& c : kCases) {
        // A new list for each case, so that the count of one quad covers this case alone.
        zelk_test::ScopedBatchList batch;
        CActionMsgPicture* p = Make();
        p->Show("a");
        p->SetPlacement(c.placement);
        Arrive(p, 0, tex);
        UpdatesToFull(p, 0);
        p->Draw();
        const auto quads = zelk_test::batched_quads();
        ASSERT_EQ(quads.size(), 1u) << c.placement;
        EXPECT_NEAR(quads[0].width(), c.width, 0.01f) << c.placement;
        EXPECT_NEAR(quads[0].height(), c.height, 0.01f) << c.placement;
        EXPECT_NEAR(quads[0].centreX(), c.x, 0.01f) << c.placement;
        EXPECT_NEAR(quads[0].centreY(), c.y, 0.01f) << c.placement;
        EXPECT_EQ(quads[0].texture, tex) << c.placement;
        EXPECT_EQ(quads[0].priority, kMsgPicturePriority) << c.placement;
        EXPECT_EQ(quads[0].colour[0] >> 24, 255u) << c.placement;
        p->GetLoader(0)->texture = -1;  // the texture belongs to the test
        p->DestroyNow();
    }
}

TEST_F(MsgPictureDrawTest, OnlyTwoFullScreenPicturesCrossingDrawTheBackdrop) {
    const int32_t tex = Texture(64, 64);
    ASSERT_GE(tex, 0);
    // Counts only opaque black quads at the backdrop's own priority, so the pictures themselves
    // are not counted.
    auto backdrops = [] {
        int32_t n = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.priority == kMsgPictureBackdropPriority && q.colour[0] == 0xFF000000u) ++n;
        return n;
    };
    zelk_test::ScopedBatchList batch;
    CActionMsgPicture* p = Make();
    p->Show("a");
    p->SetPlacement(6);
    Arrive(p, 0, tex);
    UpdatesToFull(p, 0);
    p->HideAll();  // one full-screen picture fading out alone
    p->Draw();
    EXPECT_EQ(backdrops(), 0);
    // Drops the quads of the first Draw, which would otherwise be counted again below.
    batch.clear();
    p->Show("b");  // slot 1 fades in over slot 0 fading out
    // Set again after Show so that the incoming picture is full screen too; the backdrop needs
    // both.
    p->SetPlacement(6);
    Arrive(p, 1, tex);
    p->Draw();
    EXPECT_EQ(backdrops(), 1);
    p->GetLoader(0)->texture = -1;
    p->GetLoader(1)->texture = -1;
}

TEST_F(MsgPictureDrawTest, AHostessNameIsPrintedUnderThePicture) {
    const int32_t tex = Texture(64, 64);
    zelk_test::ScopedBatchList batch;
    CActionMsgPicture* p = Make();
    p->Show("a");
    p->SetPlacement(1);
    p->SetNameIndex(0);
    Arrive(p, 0, tex);
    UpdatesToFull(p, 0);
    const int32_t before = font.m_prints;
    p->Draw();
    EXPECT_EQ(font.m_prints, before + 1);
    // The name is centred on 640: a width of 86 puts its left edge at 640 - 43 = 597.
    EXPECT_EQ(font.m_lastX, int32_t(640.0f - 86.0f * 0.5f));
    EXPECT_EQ(font.m_lastY, 360);
    p->SetNameIndex(4);  // no hostess of that number: nothing printed
    p->Draw();
    EXPECT_EQ(font.m_prints, before + 1);
    p->GetLoader(0)->texture = -1;
}

TEST_F(MsgPictureTest, TheCaptionPrintsAtItsPositionAndKeepsItsOwnText) {
    struct Case {
        int32_t position;
        int32_t x, y, align;
    };
    constexpr Case kCases[] = {{0, 640, 648, 18}, {1, 640, 432, 18}, {2, 1200, 64, 12}, {5, 640, 360, 18}};
    auto* t = dynamic_cast<CActionMsgTelop*>(CreateAction(kMsgTelopActionId, nullptr));
    ASSERT_NE(t, nullptr);
    zelk_test::ScopedBatchList batch;
    t->Draw();
    EXPECT_EQ(font.m_prints, 0);  // no text: nothing
    for (const Case& c : kCases) {
        // The buffer is overwritten after SetText, so a caption that kept the pointer would print
        // "gone". The "%d" would be replaced if the text were used as a format string.
        char text[16];
        std::strcpy(text, "100%d");
        t->SetText(text);
        std::strcpy(text, "gone");
        t->position = c.position;
        t->Draw();
        EXPECT_STREQ(font.m_lastText, "100%d") << c.position;  // printed literally, from its own copy
        EXPECT_EQ(font.m_lastX, c.x) << c.position;
        EXPECT_EQ(font.m_lastY, c.y) << c.position;
    }
}

}  // namespace
