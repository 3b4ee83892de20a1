// The picture viewer: a real picture loaded through the file manager into a texture, the fade, zoom and
// scroll driven by pad presses, the single opener, the message display it suspends, and a picture that
// fails to load ending the viewer instead of leaving the message display suspended.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "engine/system/file_system.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/file/file_manager.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/talk_state.h"
#include "src/sixaxis_slot.h"
#include "src/stage/picture_viewer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace {
namespace twod_picture {

class PictureViewer : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        manager = new CActionManager();
        g_pActionManager = manager;
        GetTalkState().msgPlay = &msgPlay;
        pack = zelk_test::write_par({{"news_a.dds", zelk_test::sized_dds(8, 1224)},
                                     {"small.dds", zelk_test::sized_dds(4, 408)},
                                     {"broken.dds", "DDS broken"}});
        mounted = vqd::archive_mount("data/2d/picture", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mounted, 0u);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        files->WaitAll();
        vqd::archive_unmount(mounted);
        delete files;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
        GetTalkState() = TalkState{};
        graphics.reset();
    }
    CActionDrawBigPicture* Open(const char* name) {
        OpenBigPicture(name);
        auto* viewer = dynamic_cast<CActionDrawBigPicture*>(GetActionById(kDrawBigPictureActionId));
        files->WaitAll();
        return viewer;
    }
    // One frame with `pressed` as the new presses on pad 0 (held as long as it stays pressed).
    void Frame(CActionDrawBigPicture* viewer, uint32_t pressed = 0, uint32_t held = 0) {
        pads[0].pressed = pressed;
        pads[0].held = pressed | held;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        viewer->Update();
    }
    // A button pressed, then held for the rest of n frames (it repeats after 30 frames, every 2).
    void Hold(CActionDrawBigPicture* viewer, uint32_t button, int n) {
        Frame(viewer, button);
        for (int i = 1; i < n; ++i) Frame(viewer, 0, button);
    }
    void Frames(CActionDrawBigPicture* viewer, int n) {
        for (int i = 0; i < n; ++i) Frame(viewer);
    }
    bool Exists() const { return GetActionById(kDrawBigPictureActionId) != nullptr; }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    CFileManager* files = nullptr;
    CActionManager* manager = nullptr;
    CMsgPlay msgPlay;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    std::string pack;
    uint32_t mounted = 0;
    zelk_test::ScopedBatchList batch;
};

TEST_F(PictureViewer, FadesInZoomsScrollsWithinItsBoundsAndZoomsBackToTheFirstView) {
    CActionDrawBigPicture* v = Open("news_a");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetLoader()->path, "data/2d/picture/news_a.dds");
    EXPECT_EQ(v->GetModeMask(), kBigPictureModeMask);
    EXPECT_EQ(msgPlay.active, 0);  // the message display is suspended
    EXPECT_EQ(msgPlay.visible, 0);
    ASSERT_GE(v->GetLoader()->texture, 0);

    // At speed 1 the fade steps by 8 and takes 32 frames; cancel is ignored meanwhile.
    Frame(v);
    EXPECT_EQ(v->m_alpha, 8);
    Frame(v, Cancel());
    EXPECT_EQ(v->m_state & kBigPictureFadingOut, 0u);
    Frames(v, 29);
    EXPECT_EQ(v->m_alpha, 248);
    EXPECT_NE(v->m_state & kBigPictureFadingIn, 0u);
    Frame(v);
    EXPECT_EQ(v->m_alpha, 255);
    EXPECT_EQ(v->m_state, 0u);

    // Scrolling does nothing until zoomed.
    Frame(v, kBigPictureScrollDown);
    EXPECT_FLOAT_EQ(v->m_y, kBigPictureTop);

    Frame(v, Confirm());
    Frames(v, 40);
    EXPECT_FLOAT_EQ(v->m_scale, kBigPictureZoomScale);
    EXPECT_EQ(v->m_state, kBigPictureZoomed);

    // Down: the lower edge stops at 666 (1224 x 1.15 + y); up: the top stops at 54.000004.
    Hold(v, kBigPictureScrollDown, 31);
    EXPECT_FLOAT_EQ(v->m_y, kBigPictureTop - 2.0f * 2.0f * 1224.0f / 60.0f);  // on the press and after 30
    Hold(v, kBigPictureScrollDown, 120);
    EXPECT_FLOAT_EQ(v->m_y, kBigPictureBottom - 1224.0f * kBigPictureZoomScale);
    Hold(v, kBigPictureScrollUp, 120);
    EXPECT_FLOAT_EQ(v->m_y, kBigPictureTop);
    Frame(v, kBigPictureScrollDown);
    EXPECT_FLOAT_EQ(v->m_y, kBigPictureTop - 2.0f * 1224.0f / 60.0f);

    // Zooming out ends exactly on the first view: 612 / 1224 = 0.5.
    Frame(v, Confirm());
    Frames(v, 40);
    EXPECT_EQ(v->m_state, 0u);
    EXPECT_FLOAT_EQ(v->m_scale, 0.5f);
    EXPECT_FLOAT_EQ(v->m_y, kBigPictureTop);

    // Drawn: the backdrop at half the alpha, then the picture at its size, place and scale.
    batch.clear();
    v->Draw();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 2u);
    const auto backdrop = quads[0].priority == kBigPictureBackdropPriority ? quads[0] : quads[1];
    const auto p = quads[0].priority == kBigPictureBackdropPriority ? quads[1] : quads[0];
    EXPECT_EQ(backdrop.colour[0], 127u << 24);
    EXPECT_EQ(backdrop.priority, kBigPictureBackdropPriority);
    EXPECT_EQ(p.texture, v->GetLoader()->texture);
    EXPECT_EQ(p.colour[0] >> 24, 255u);
    // The 8 x 1224 picture at half scale, centred on x (UV mode 1), its top at y.
    EXPECT_FLOAT_EQ(p.width(), 4.0f);
    EXPECT_FLOAT_EQ(p.height(), 612.0f);
    EXPECT_FLOAT_EQ(p.centreX(), kBigPictureX);
    EXPECT_FLOAT_EQ(p.top(), kBigPictureTop);
    EXPECT_EQ(p.priority, kBigPicturePriority);

    // Cancel fades out and ends the viewer; the message display comes back.
    Frame(v, Cancel());
    EXPECT_NE(v->m_state & kBigPictureFadingOut, 0u);
    Frames(v, 31);
    EXPECT_FALSE(Exists());
    manager->RunFrame();  // the deferred deletion
    EXPECT_EQ(msgPlay.active, 1);
    EXPECT_EQ(msgPlay.visible, 1);
}

TEST_F(PictureViewer, FadeStepFollowsTheGameSpeedAndTheFitScaleTheHeight) {
    manager->m_gameSpeed = 2;
    CActionDrawBigPicture* v = Open("small");
    ASSERT_NE(v, nullptr);
    Frame(v);
    EXPECT_EQ(v->m_alpha, 16);
    Frames(v, 20);
    // A 408-pixel picture fits at 1.5: zooming in and out again ends there, not at the first 0.5.
    Frame(v, Confirm());
    Frames(v, 40);
    Frame(v, Confirm());
    Frames(v, 40);
    EXPECT_FLOAT_EQ(v->m_scale, 612.0f / 408.0f);
    manager->m_gameSpeed = 200;  // faster than the step divides: one step a frame, no fault
    Frame(v);
}

TEST_F(PictureViewer, OnlyOnePictureShowsAtATime) {
    CActionDrawBigPicture* first = Open("news_a");
    ASSERT_NE(first, nullptr);
    OpenBigPicture("small");
    EXPECT_EQ(GetActionById(kDrawBigPictureActionId), first);
    EXPECT_STREQ(first->GetLoader()->path, "data/2d/picture/news_a.dds");
    first->LoadPicture("small");  // a second load on the same viewer is ignored too
    EXPECT_STREQ(first->GetLoader()->path, "data/2d/picture/news_a.dds");
}

TEST_F(PictureViewer, APictureThatFailsToLoadEndsTheViewerAndRestoresTheMessages) {
    const std::string longName(300, 'n');
    for (const char* name : {"missing", "broken", longName.c_str()}) {
        SCOPED_TRACE(std::string(name).substr(0, 20));
        CActionDrawBigPicture* v = Open(name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(msgPlay.visible, 0);
        Frame(v, Confirm());
        v->Draw();
        EXPECT_TRUE(zelk_test::batched_quads().empty());  // never drawn
        EXPECT_EQ(v->m_state & kBigPictureZoomingIn, 0u);  // no input taken
        EXPECT_FALSE(Exists());
        manager->RunFrame();
        EXPECT_EQ(msgPlay.active, 1);
        EXPECT_EQ(msgPlay.visible, 1);
    }
}

// A screen above the viewer that takes the left stick's Y axis for itself.
class StickYTaker : public CSIXAXISListener {
public:
    void SetupMasks() override {
        if (m_slot != nullptr && m_slot->GetKind() == 1)
            if (InputClaimPair* shared = static_cast<CSIXAXISSlot*>(m_slot)->m_state.claim) shared->axes &= ~2u;
    }
};

TEST_F(PictureViewer, TheStickScrollsAtItsOwnSpeedOnlyWhileTheViewerHoldsItsYAxis) {
    CActionDrawBigPicture* v = Open("news_a");
    ASSERT_NE(v, nullptr);
    Frames(v, 32);
    Frame(v, Confirm());
    Frames(v, 40);
    ASSERT_EQ(v->m_state, kBigPictureZoomed);
    const float buttonStep = 2.0f * 1224.0f / 60.0f;
    struct Case {
        bool taken;  // a screen above claims the stick's Y axis
        float stick;
        float step;
    };
    const Case cases[] = {
        {false, 0.9f, 9.0f}, {false, -0.5f, 5.0f}, {false, 0.0f, buttonStep}, {true, 0.9f, buttonStep}};
    StickYTaker* taker = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "taken " << c.taken << " stick " << c.stick);
        if (c.taken && taker == nullptr) {
            taker = new StickYTaker;  // the slot deletes it with itself
            CActInputDeviceManager::AttachListener(0, taker, 0);
        }
        v->m_y = kBigPictureTop;
        pads[0].left_y = c.stick;
        Frame(v, kBigPictureScrollDown);
        EXPECT_FLOAT_EQ(v->m_y, kBigPictureTop - c.step);
        Frame(v);  // released: the next press is a new one
    }
    pads[0].left_y = 0.0f;
}

}  // namespace twod_picture
}  // namespace
