/*
 * Drives a prompt and a tutorial frame by frame through loading, loaded, playing, held and closed,
 * with the layout system run by hand so that a test decides when a load or an animation ends.
 * Requests go in through Open or RequestTutorial, Update moves the state on, and the tests read
 * the result from the layout's objects, the font's record of prints and the batched quads. Leaks
 * are caught by counting the layout slots in use. The tests share globals (language index, font,
 * button indices, application info) which have to be put back afterwards.
 */
#include "src/hact/hact_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "port/button_assignment.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/app/app_information.h"
#include "src/app_info.h"
#include "src/cse/cse_resident.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_manager.h"
#include "src/file/file_texture.h"
#include "src/msg/language_index.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace {

int HactdLayoutsInUse() { return CseLayoutSlotsInUse(); }

class HactdPrompt : public HactdInputTest {
protected:
    void TearDown() override {
        // The texture test below changes this global, so 3 is put back for whatever runs next.
        LanguageIndexStandIn = 3;
        HactdInputTest::TearDown();
    }
    // Updates of the prompt, each after a frame of the layouts.
    static void Steps(HActCSEPlayInfo& p, int n) {
        // The layouts run first, so the update already sees a load or an animation end that
        // happened in the same frame. The other order would shift the state changes expected below
        // by one step.
        for (int i = 0; i < n; ++i) {
            LayoutFrame();
            p.Update();
        }
    }
};

TEST_F(HactdPrompt, AKeptPromptLoadsPlaysAndIsHeldAOneShotReleasesItself) {
    for (const bool oneShot : {false, true}) {
        HActCSEPlayInfo p;
        p.Open("pjs_test", 5, oneShot ? kHActPromptOneShot : 0, nullptr);
        EXPECT_EQ(p.state, HActCSEPlayInfo::kLoading);
        ASSERT_NE(p.layout, nullptr);
        // The one-shot flag is stored inverted: a prompt opened without it is kept at its end.
        EXPECT_EQ(p.keep, oneShot ? 0 : 1);
        Steps(p, 1);
        EXPECT_EQ(p.state, HActCSEPlayInfo::kLoaded);
        EXPECT_TRUE(p.layout->GetObj(0)->IsHidden());
        // Masking with 0x6 tests two bits at once: 0x2 demands bit 1 set and bit 2 clear, and 0x4
        // below demands the reverse.
        EXPECT_EQ(p.layout->GetObj(0)->m_flags & 0x6u, 0x2u);  // loaded: held (bit 1)
        Steps(p, 1);
        EXPECT_EQ(p.state, HActCSEPlayInfo::kPlaying);
        EXPECT_EQ(p.layout->GetObj(3)->m_animId, 5);
        EXPECT_EQ(p.layout->GetObj(3)->m_animOptions, 0x10u);
        EXPECT_FALSE(p.layout->GetObj(3)->IsHidden());
        EXPECT_EQ(p.layout->GetObj(3)->m_flags & 0x6u, 0x4u);  // shown: bit 1 cleared, bit 2 set
        Steps(p, 1);  // every animation has reached its end
        if (oneShot) {
            EXPECT_EQ(p.state, HActCSEPlayInfo::kClosed);
            EXPECT_EQ(p.layout, nullptr);
        } else {
            EXPECT_EQ(p.state, HActCSEPlayInfo::kHeld);
            EXPECT_NE(p.layout, nullptr);
        }
    }
    // The kept prompt still had its layout at the end of its pass and nobody called Release, so a
    // count of 0 shows that the slot is given back when the object goes out of scope.
    EXPECT_EQ(HactdLayoutsInUse(), 0);
}

TEST_F(HactdPrompt, ReopeningAKeptPromptReplaysItOnceWithoutReloading) {
    HActCSEPlayInfo p;
    p.Open("pjs_test", 0, kHActPromptLoadTexture, "data/2d/tex/a.dds");
    ASSERT_NE(p.texture, nullptr);
    // Remembered to compare addresses after the second Open: an equal pointer means that the
    // object was reused and not loaded again.
    const CFileTexture* texture = p.texture;
    LayoutFrame();
    // Cleared after the layout frame, so the texture alone can hold the prompt back in the update
    // that follows.
    p.texture->loaded = false;  // the texture's load is still pending
    p.Update();
    EXPECT_EQ(p.state, HActCSEPlayInfo::kLoading);  // the texture has not loaded
    p.texture->loaded = true;
    // Three steps take it through loaded, playing and held, the same path as a prompt without a
    // texture.
    Steps(p, 3);
    ASSERT_EQ(p.state, HActCSEPlayInfo::kHeld);
    // A prompt without a texture plays with 0x10, as the test above shows, so the texture adds
    // 0x40.
    EXPECT_EQ(p.layout->GetObj(0)->m_animOptions, 0x50u);  // with a texture
    const CCSEObjAll* layout = p.layout;
    // The end of a long layout effect: animation 2 once, then released.
    p.Open(nullptr, 2, kHActPromptOneShot | kHActPromptLoadTexture, "data/2d/tex/b.dds");
    // The reopening passed no layout name and a different texture path, yet both objects stay. The
    // state is playing at once, without a step through loading.
    EXPECT_EQ(p.layout, layout);
    EXPECT_EQ(p.texture, texture);
    EXPECT_EQ(p.state, HActCSEPlayInfo::kPlaying);
    EXPECT_EQ(p.layout->GetObj(1)->m_animId, 2);
    // The reopening turned keep from 1 to 0, which is why the end of animation 2 closes the prompt
    // where the first run was held.
    EXPECT_EQ(p.keep, 0);
    Steps(p, 1);
    EXPECT_EQ(p.state, HActCSEPlayInfo::kClosed);
    EXPECT_EQ(HactdLayoutsInUse(), 0);
}

TEST_F(HactdPrompt, ASecondOpenReplacesTheLayoutAndTextureInsteadOfLeakingThem) {
    HActCSEPlayInfo p;
    // Nothing is loaded (the files are never pumped): both opens stay in loading.
    const uint32_t flags = kHActPromptLoadTexture | kHActPromptOneShot;
    p.Open("pjs_a", 0, flags, "data/2d/tex/a.dds");
    p.Open("pjs_b", 0, flags, "data/2d/tex/b.dds");
    // One slot, not two: the first layout was given back when the second one was opened.
    EXPECT_EQ(HactdLayoutsInUse(), 1);
    ASSERT_NE(p.layout, nullptr);
    EXPECT_STREQ(p.layout->GetName(), "pjs_b");
    EXPECT_STREQ(p.texturePath, "data/2d/tex/b.dds");
    p.Release();
    EXPECT_EQ(HactdLayoutsInUse(), 0);
    EXPECT_EQ(p.texture, nullptr);
}

TEST_F(HactdPrompt, APlayingPromptIsReleasedAfterOneMinute) {
    HActCSEPlayInfo p;
    p.Open("pjs_test", 0, 0, nullptr);
    Steps(p, 2);
    ASSERT_EQ(p.state, HActCSEPlayInfo::kPlaying);
    // No frame of the layouts runs: the animation never reaches its end.
    for (int i = 0; i < int(kHActPromptTimeoutFrames); ++i) p.Update();
    // The limit is inclusive: after exactly kHActPromptTimeoutFrames updates in the playing state
    // the prompt still plays, and the next update closes it.
    EXPECT_EQ(p.state, HActCSEPlayInfo::kPlaying);
    p.Update();
    EXPECT_EQ(p.state, HActCSEPlayInfo::kClosed);
}

TEST_F(HactdPrompt, CommonTexturesAreLoadedFromTheLanguageFolder) {
    struct Case {
        int language;
        std::string path, want;
        bool ok;
    };
    // Language 0 gives the suffix _ja and 3 gives _en, put in only where tex_common is a whole
    // folder name. The fourth path has no slash after it, so it gets no suffix and its 18 + 300
    // characters are cut to 18 + 241 = 259. The last path is 19 + 240 = 259 characters and would
    // fit as it is, but the three of _ja make 262, and such a path is refused, not cut.
    const Case cases[] = {
        {0, "data/2d/tex_common/icon.dds", "data/2d/tex_common_ja/icon.dds", true},
        {3, "data/2d/tex_common/sub/icon.dds", "data/2d/tex_common_en/sub/icon.dds", true},
        {0, "data/2d/tex_other/icon.dds", "data/2d/tex_other/icon.dds", true},
        {0, "data/2d/tex_common" + std::string(300, 'x'), "data/2d/tex_common" + std::string(241, 'x'), true},
        // The folder with its suffix no longer fits: refused, no loader.
        {0, "data/2d/tex_common/" + std::string(240, 'y'), "", false},
    };
    for (const Case& c : cases) {
        LanguageIndexStandIn = c.language;
        HActCSEPlayInfo p;
        EXPECT_EQ(p.LoadPromptTexture(c.path.c_str()), c.ok) << c.path;
        if (!c.ok) {
            EXPECT_EQ(p.texture, nullptr);
            continue;
        }
        ASSERT_NE(p.texture, nullptr);
        EXPECT_EQ(std::string(p.texturePath), c.want);
    }
}

class HactdTutorial : public HactdInputTest {
protected:
    void SetUp() override {
        HactdInputTest::SetUp();
        // The font is a member of the fixture, so the global pointer is valid only while the test
        // runs and is cleared in TearDown.
        g_pFont = &m_font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        HactdInputTest::TearDown();
    }
    // The pad is fed before the update, so a press given here is acted on in the same frame. A
    // frame without an argument has no button pressed.
    void Frame(HActCSETutorial& t, uint32_t pressed = 0) {
        LayoutFrame();
        PadFrame(pressed);
        t.Update();
    }
    CFont m_font;
    zelk_test::ScopedBatchList m_batch;
};

TEST_F(HactdTutorial, WaitsForTheConfirmButtonOnlyThenPlaysOutAndCloses) {
    HActCSETutorial t;
    t.RequestTutorial("Counter", "Press at the right moment");
    ASSERT_NE(t.listener, nullptr);
    EXPECT_EQ(t.state, HActCSEPlayInfo::kLoading);
    Frame(t);
    EXPECT_EQ(t.state, HActCSEPlayInfo::kLoaded);
    EXPECT_EQ(t.layout->GetObj(2)->m_priority, 0xB000u);
    EXPECT_FLOAT_EQ(t.layout->GetObj(1)->m_x, 100.0f);  // moved to node 18 of object 0
    Frame(t);
    ASSERT_EQ(t.state, HActCSEPlayInfo::kPlaying);
    // The pad word has one bit per button: index 0 gives 0x1, index 4 gives 0x10.
    const uint32_t confirm = 1u << ConfirmButtonIndex;
    for (uint32_t other : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u}) {
        if (other == confirm) continue;
        Frame(t, other);
        EXPECT_EQ(t.state, HActCSEPlayInfo::kPlaying) << other;
    }
    Frame(t, confirm);
    EXPECT_EQ(t.state, HActCSEPlayInfo::kHeld);
    // The way out takes one frame per state: the press starts animation 2 on object 1, the next
    // frame puts object 0 on 2 and object 1 on 3, and the one after closes.
    EXPECT_EQ(t.layout->GetObj(1)->m_animIndex, 2);
    Frame(t);
    EXPECT_EQ(t.state, HActCSEPlayInfo::kClosing);
    EXPECT_EQ(t.layout->GetObj(0)->m_animIndex, 2);
    EXPECT_EQ(t.layout->GetObj(1)->m_animIndex, 3);
    Frame(t);
    EXPECT_EQ(t.state, HActCSEPlayInfo::kClosed);
    EXPECT_EQ(t.listener, nullptr);
    EXPECT_EQ(HactdLayoutsInUse(), 0);
}

// The glyph is the confirm button's pad glyph (cell 0 of the common page's 8 x 4 grid), the cancel
// button's (cell 1) when the application shows the two swapped.
TEST_F(HactdTutorial, TheGlyphIsTheConfirmButtonsOrTheCancelButtonsWhenSwapped) {
    zelk_test::ScopedGraphics graphics(false);  // on the layouts' handle table
    std::string pack = zelk_test::write_par({{"2d_cse_common.dds", zelk_test::small_dds(3)}});
    // The mount point carries the current language's suffix, because the common texture is looked
    // up in that language's folder.
    const uint32_t mount = vqd::archive_mount((std::string("data/2d/tex_common") + GetLanguageSuffix()).c_str(), pack.data(),
                                              pack.size(), 0, vqd::kArchiveOnMemory);
    ASSERT_NE(mount, 0u);
    SpriteSystemInit();
    // This only starts the load. The pump has to finish the file work and UpdateCommonTextures has
    // to run before the texture id is asked for.
    CseLoadCommonTexture();
    zelk_test::CseProjects::Pump();
    UpdateCommonTextures();
    const int32_t common = CseGetCommonTextureId();
    ASSERT_GE(common, 0);
    const int32_t savedConfirm = ConfirmButtonIndex, savedCancel = CancelButtonIndex;
    capp_info_impl swappedInfo;  // shows confirm and cancel swapped
    for (const bool swapped : {false, true}) {
        if (swapped) SetAppInfo(&swappedInfo);
        HActCSETutorial t;
        t.RequestTutorial("Title", "Body");
        Frame(t);
        Frame(t);
        // Drops what was batched before, so that the quads counted below come from this one Draw.
        m_batch.clear();
        t.Draw();
        std::vector<zelk_test::DrawnQuad> quads;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.height() == 28.0f) quads.push_back(q);
        ASSERT_EQ(quads.size(), 1u) << swapped;
        EXPECT_EQ(quads[0].texture, common) << swapped;
        const float column = swapped ? 1.0f : 0.0f;
        // Columns are eighths and rows quarters of the page: cell 0 spans u 0 to 0.125, cell 1
        // spans u 0.125 to 0.25, both with v 0 to 0.25.
        const float want[4] = {column / 8, 0.0f, (column + 1) / 8, 1.0f / 4};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(quads[0].uv[k], want[k]) << swapped << " " << k;
        t.Release();
    }
    // swappedInfo is a local, so the global must let go of it before the test returns.
    SetAppInfo(nullptr);
    ConfirmButtonIndex = savedConfirm;
    CancelButtonIndex = savedCancel;
    CseReleaseCommonTexture();
    SpriteSystemRelease();
    vqd::archive_unmount(mount);
}

TEST_F(HactdTutorial, DrawsBothTextsAndTheGlyphAtTheirNodes) {
    HActCSETutorial t;
    t.RequestTutorial("Title", "Body");
    Frame(t);
    t.Draw();  // not shown before state 3
    EXPECT_EQ(m_font.m_prints, 0);
    Frame(t);
    t.Draw();
    ASSERT_EQ(m_font.m_prints, 2);
    EXPECT_STREQ(m_font.m_recent[0].text, "Title");
    EXPECT_EQ(m_font.m_recent[0].x, 10);
    EXPECT_STREQ(m_font.m_recent[1].text, "Body");
    EXPECT_EQ(m_font.m_recent[1].y, 40);
    // The glyph sprite (28 high), apart from the texts' glyph quads.
    std::vector<zelk_test::DrawnQuad> quads;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (q.height() == 28.0f) quads.push_back(q);
    ASSERT_EQ(quads.size(), 1u);
    // With a centre of (100, 200) and a size of 28 the sprite covers x 86 to 114 and y 186 to 214.
    EXPECT_FLOAT_EQ(quads[0].centreX(), 100.0f);
    EXPECT_FLOAT_EQ(quads[0].centreY(), 200.0f);
    EXPECT_FLOAT_EQ(quads[0].width(), 28.0f);
    EXPECT_EQ(quads[0].priority, 0xA000u);
}

TEST_F(HactdTutorial, ASecondRequestReplacesTheFirstWithoutLeaking) {
    HActCSETutorial t;
    t.RequestTutorial("a", "b");
    t.RequestTutorial("c", "d");
    EXPECT_EQ(HactdLayoutsInUse(), 1);
    EXPECT_STREQ(t.firstText, "c");
    // Still 1 after two requests, so a single Release is enough to bring it back to 0.
    EXPECT_EQ(t.pauseTaken, 1);
    t.Release();
    EXPECT_EQ(HactdLayoutsInUse(), 0);
    EXPECT_EQ(t.pauseTaken, 0);
}

}  // namespace

namespace {

TEST_F(HactdTutorial, TheWrappedSecondLineNeverPassesItsBuffer) {
    LanguageIndexStandIn = 3;  // the language whose second line is word-wrapped
    // One word without a space, so wrapping has to break inside it.
    const std::string longText(2000, 'w');
    HActCSETutorial t;
    t.RequestTutorial("Title", longText.c_str());
    Frame(t);
    Frame(t);
    t.Draw();
    ASSERT_EQ(m_font.m_prints, 2);
    // Broken into lines, cut to the buffer.
    const std::string wrapped(m_font.m_lastText);
    // Strictly smaller leaves room for the terminator. The lower bound shows that the buffer is
    // nearly filled and the text not cut far too early.
    EXPECT_LT(wrapped.size(), kHActTutorialWrapBytes);
    EXPECT_GT(wrapped.size(), kHActTutorialWrapBytes - 40);
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
    EXPECT_EQ(wrapped.find_first_not_of("w\n"), std::string::npos);
    // The language is read when drawing: the same request prints differently without being made
    // again. The length checked next is the limit of the font's own record, not of the wrap
    // buffer.
    LanguageIndexStandIn = 0;  // other languages print it as it is
    t.Draw();
    EXPECT_EQ(std::string(m_font.m_lastText).size(), size_t(CFont::kTextCapacity - 1));
    LanguageIndexStandIn = 3;
}

}  // namespace
