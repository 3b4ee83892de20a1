// The page viewer: page file names, the texture ring and its refill, the turn requests and their queue, the
// ends of the set, and the page curl as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/cse/cse_resident.h"
#include "src/cse/sprite_manager.h"
#include "src/file/file_texture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"
#include "tests/support/sound_core_fixture.h"

namespace {

class TurnPageTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
    }
    CActionTurnPage* Make() { return dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, nullptr)); }
    // Writes pages 0..n-1 of a prefix as small textures.
    void WritePages(const std::string& prefix, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) dir_.write(prefix + std::to_string(i) + ".dds", zelk_test::small_dds(i + 1));
    }
    // One frame of the file manager and the viewer. Every read asked for before the frame completes
    // first, however busy the machine is: the tests count frames, not time.
    void Frame(CActionTurnPage* v) {
        files_->WaitAll();
        files_->Update();
        v->Update();
    }
    // Runs frames until the viewer has loaded and finished its fade-in.
    void Settle(CActionTurnPage* v) {
        for (int i = 0; i < 40 && (v->FadeCount() > 0 || !v->IsLoaded()); ++i) Frame(v);
    }
    // Runs the turn to its end.
    void Finish(CActionTurnPage* v) {
        for (int i = 0; i < 400 && (v->TurnDir() != 0 || v->QueuedTurn() != 0); ++i) Frame(v);
    }
};

TEST_F(TurnPageTest, PageNamesFollowTheCountThePrefixAndTheTwoDigitFlag) {
    struct Case {
        const char* prefix;
        uint32_t pages;
        int32_t twoDigits, first;
        uint32_t page;
        const char* name;
    };
    const Case cases[] = {
        {"data/2d/picture/rule_mjrule", 18, 0, 0, 0, "data/2d/picture/rule_mjrule0.dds"},
        {"data/2d/picture/rule_mjrule", 18, 0, 0, 17, "data/2d/picture/rule_mjrule17.dds"},
        {"data/2d/picture/rule_poker", 11, 0, 0, 0, "data/2d/picture/rule_poker00.dds"},
        {"data/2d/picture/rule_poker", 11, 0, 0, 10, "data/2d/picture/rule_poker10.dds"},
        {"data/2d/picture/rule_big", 101, 0, 0, 0, "data/2d/picture/rule_big000.dds"},
        {"data/2d/picture/rule_big", 101, 0, 0, 100, "data/2d/picture/rule_big100.dds"},
        {"data/2d/picture/rule_darts_cricket_", 4, 1, 4, 0, "data/2d/picture/rule_darts_cricket_04.dds"},
        {"data/2d/picture/rule_billiards1", 2, 0, 0, 1, "data/2d/picture/rule_billiards11.dds"},
    };
    for (const Case& c : cases) {
        CActionTurnPage* v = Make();
        ASSERT_NE(v, nullptr);
        v->Setup(1, 1, 640, 360, 1024, 512, c.prefix, c.pages, c.twoDigits, 0, c.first);
        char name[260];
        ASSERT_TRUE(v->FormatPageName(c.page, name, sizeof name));
        EXPECT_STREQ(name, c.name) << c.prefix << " " << c.pages;
        // Set-up starts the first min(pages, 3) pages in slots 0 onward.
        ASSERT_NE(v->Slot(0), nullptr);
        char first[260];
        v->FormatPageName(0, first, sizeof first);
        EXPECT_STREQ(v->Slot(0)->path, first);
        v->DestroyNow();
    }
}

TEST_F(TurnPageTest, ALongPrefixIsCutAndAnEmptySetIsRefused) {
    CActionTurnPage* v = Make();
    const std::string longPrefix(300, 'p');
    v->Setup(1, 0, 640, 360, 1024, 512, longPrefix.c_str(), 3, 0, 0, 0);
    char name[260];
    EXPECT_FALSE(v->FormatPageName(0, name, sizeof name));
    EXPECT_EQ(v->Slot(0), nullptr);  // not loaded: it would not fit the loaders' path limit
    EXPECT_FALSE(v->IsLoaded() && v->Slot(0) != nullptr);
    CActionTurnPage* empty = Make();
    empty->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/x", 0, 0, 0, 0);
    EXPECT_FALSE(empty->IsSetUp());
    empty->TurnForward();
    empty->Update();
    EXPECT_EQ(empty->PageIndex(), 0u);
}

TEST_F(TurnPageTest, APageOrButtonPictureThatCannotBeReadStillLetsTheViewerCountAsLoaded) {
    // Owners take input, the close button too, only once the viewer is loaded: a missing file must not hold
    // them for ever. Only a file still on its way does.
    zelk_test::ScopedGraphics graphics(false);
    WritePages("data/2d/picture/whole", 2);
    struct Case {
        const char* prefix;
        int32_t buttonPicture;
        bool buttonOnDisc;
    };
    const Case cases[] = {
        {"data/2d/picture/whole", 1, false},    // the button picture is missing
        {"data/2d/picture/missing", 0, false},  // the pages are missing
        {"data/2d/picture/whole", 1, true},     // everything is there
    };
    for (const Case& c : cases) {
        if (c.buttonOnDisc) dir_.write("data/2d/picture/rule_button.dds", zelk_test::small_dds(2));
        CActionTurnPage* v = Make();
        ASSERT_NE(v, nullptr);
        v->Setup(1, 0, 640, 360, 1024, 512, c.prefix, 2, 0, c.buttonPicture, 0);
        EXPECT_FALSE(v->IsLoaded()) << c.prefix << ": nothing has arrived before a frame";
        Settle(v);
        EXPECT_TRUE(v->IsLoaded()) << c.prefix << " button " << c.buttonPicture << " on disc " << c.buttonOnDisc;
        v->DestroyNow();
    }
}

TEST_F(TurnPageTest, ThreePagesOrFewerNeverRefillAndMoreRefillOneTurnAhead) {
    zelk_test::ScopedGraphics graphics(false);
    WritePages("data/2d/picture/three", 3);
    WritePages("data/2d/picture/five", 5);
    CActionTurnPage* small = Make();
    small->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/three", 3, 0, 0, 0);
    Settle(small);
    ASSERT_TRUE(small->IsLoaded());
    for (int i = 0; i < 2; ++i) {
        small->TurnForward();
        Finish(small);
    }
    EXPECT_EQ(small->PageIndex(), 2u);
    EXPECT_EQ(small->LoadsStarted(), 3);

    CActionTurnPage* five = Make();
    five->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/five", 5, 0, 0, 0);
    Settle(five);
    five->TurnForward();  // from page 0: nothing to refill yet
    Finish(five);
    EXPECT_EQ(five->LoadsStarted(), 3);
    five->TurnForward();  // from page 1: page 3 replaces page 0 in slot 0
    EXPECT_EQ(five->LoadsStarted(), 4);
    EXPECT_EQ(five->SlotPage(0), 3);
    Finish(five);
    EXPECT_EQ(five->PageIndex(), 2u);
    five->TurnBack();  // from page 2: page 0 comes back into slot 0
    EXPECT_EQ(five->SlotPage(0), 0);
    Finish(five);
    EXPECT_EQ(five->PageIndex(), 1u);
    // The textures go before the graphics layer does.
    manager_->DestroyAll();
}

TEST_F(TurnPageTest, TheEndsRefuseAndRequestsDuringATurnQueueTheLatest) {
    zelk_test::ScopedGraphics graphics(false);
    WritePages("data/2d/picture/four", 4);
    CActionTurnPage* v = Make();
    v->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/four", 4, 0, 0, 0);
    // Requests during the fade-in are dropped.
    v->TurnForward();
    EXPECT_EQ(v->TurnDir(), 0);
    Settle(v);
    v->TurnBack();  // first page
    EXPECT_EQ(v->TurnDir(), 0);
    EXPECT_EQ(v->QueuedTurn(), 0);
    v->TurnForward();
    EXPECT_EQ(v->TurnDir(), 1);
    v->TurnForward();
    v->TurnForward();
    EXPECT_EQ(v->QueuedTurn(), 1);
    v->TurnBack();
    EXPECT_EQ(v->QueuedTurn(), -1);  // the latest request wins
    Finish(v);
    // Forward to 1, then the queued back turn (switching the rest form first) returns to 0.
    EXPECT_EQ(v->PageIndex(), 0u);
    EXPECT_EQ(v->DrawBase(), 0u);
    EXPECT_FLOAT_EQ(v->CornerX(), -1024.0f);
    for (int i = 0; i < 3; ++i) {
        v->TurnForward();
        Finish(v);
    }
    EXPECT_EQ(v->PageIndex(), 3u);
    v->TurnForward();  // last page
    EXPECT_EQ(v->TurnDir(), 0);
    EXPECT_EQ(v->PageIndex(), 3u);
    // The textures go before the graphics layer does.
    manager_->DestroyAll();
}

// Spreads of two pages stop at the spread that holds the last page, whether the count is odd or even.
TEST_F(TurnPageTest, SpreadsStopAtTheSpreadThatHoldsTheLastPage) {
    zelk_test::ScopedGraphics graphics(false);
    struct Case {
        uint32_t pages, last;
    };
    for (const Case c : {Case{3, 2}, Case{4, 4}, Case{5, 4}}) {
        const std::string prefix = "data/2d/picture/spread" + std::to_string(c.pages);
        WritePages(prefix, c.pages);
        CActionTurnPage* v = Make();
        v->Setup(0, 0, 640, 360, 512, 512, prefix.c_str(), c.pages, 0, 0, 0);
        Settle(v);
        for (int i = 0; i < 5; ++i) {
            v->TurnForward();
            Finish(v);
        }
        EXPECT_EQ(v->PageIndex(), c.last) << c.pages;
        v->TurnForward();
        EXPECT_EQ(v->TurnDir(), 0) << c.pages;
        manager_->DestroyAll();
    }
}

TEST_F(TurnPageTest, TheCurlStaysFiniteAtRestAndWhileTurning) {
    zelk_test::ScopedGraphics graphics(false);
    WritePages("data/2d/picture/curl", 3);
    CActionTurnPage* v = Make();
    v->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/curl", 3, 0, 0, 0);
    Settle(v);
    v->TurnForward();
    for (int frame = 0; frame < 200 && v->TurnDir() != 0; ++frame) {
        TurnPagePiece pieces[11];
        const int32_t n = v->BuildPieces(pieces);
        ASSERT_LE(n, 11);
        for (int32_t i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(std::isfinite(pieces[i].x[k]) && std::isfinite(pieces[i].y[k])) << "piece " << pieces[i].number;
                ASSERT_TRUE(std::isfinite(pieces[i].u[k]) && std::isfinite(pieces[i].v[k])) << "piece " << pieces[i].number;
            }
        Frame(v);
    }
    EXPECT_EQ(v->PageIndex(), 1u);
    // The textures go before the graphics layer does.
    manager_->DestroyAll();
}

TEST_F(TurnPageTest, AtRestThePageUnderAndTheFrontAreDrawnOverTheWholePage) {
    zelk_test::ScopedGraphics graphics(false);
    zelk_test::ScopedBatchList batch;
    WritePages("data/2d/picture/rest", 3);
    CActionTurnPage* v = Make();
    v->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/rest", 3, 0, 0, 0);
    // Before the first page exists the viewer is still fading in: only the fading pieces, at alpha 0.
    Settle(v);
    ASSERT_EQ(v->FadeCount(), 0);
    zelk_test::recording_context recorder;
    v->Draw();
    const std::vector<zelk_test::DrawnQuad> q = zelk_test::immediate_quads(recorder);
    // Piece 1 (page under), piece 6 (front of the turning page) and piece 10 (the flat flap); the shadows
    // need the sprite manager, which this test does not run.
    ASSERT_EQ(q.size(), 3u);
    for (const zelk_test::DrawnQuad& d : q) EXPECT_EQ(d.colour[0] >> 24, 255u);
    EXPECT_FLOAT_EQ(q[0].left(), 128.0f);
    EXPECT_FLOAT_EQ(q[0].width(), 1024.0f);
    EXPECT_FLOAT_EQ(q[0].top(), 104.0f);
    EXPECT_FLOAT_EQ(q[0].height(), 512.0f);
    EXPECT_FLOAT_EQ(q[1].left(), 128.0f);
    EXPECT_FLOAT_EQ(q[1].right(), 1152.0f);
    EXPECT_FLOAT_EQ(q[1].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(q[1].uv[2], 1.0f);
    // The textures go before the graphics layer does.
    manager_->DestroyAll();
}

// The resident 2-D textures of the boot load, with the sprite manager they are registered in; released in
// reverse order before the graphics layer goes.
struct ResidentTextures {
    ResidentTextures() {
        SpriteSystemInit();
        CseLoadCommonTexture();
    }
    ~ResidentTextures() {
        CseReleaseCommonTexture();
        SpriteSystemRelease();
    }
};

TEST_F(TurnPageTest, TheCurlDrawsItsShadowsOnceTheResidentShadowGradientIsThere) {
    zelk_test::ScopedGraphics graphics(false);
    zelk_test::ScopedBatchList batch;
    ASSERT_EQ(GetSpriteManager(), nullptr);
    ResidentTextures resident;
    const int32_t shadow = GetSpriteManager()->GetTextureById(kTurnPageShadowSprite);
    ASSERT_GE(shadow, 0) << "the boot's resident textures include the shadow gradient";
    EXPECT_EQ(vqd::gs_get_texture_width(shadow), kPageShadowWidth);
    WritePages("data/2d/picture/shade", 3);
    CActionTurnPage* v = Make();
    v->Setup(1, 0, 640, 360, 1024, 512, "data/2d/picture/shade", 3, 0, 0, 0);
    Settle(v);
    v->TurnForward();
    // Mid-turn, the same frame is drawn with the gradient and without it: the shadow pieces are drawn only
    // with it (without, they are left out rather than drawn with another texture).
    int32_t withShadow = 0, without = 0;
    for (int frame = 0; frame < 200 && v->TurnDir() != 0; ++frame) {
        Frame(v);
        {
            zelk_test::recording_context recorder;
            v->Draw();
            withShadow += int32_t(zelk_test::immediate_quads(recorder).size());
        }
        GetSpriteManager()->SetTexture(kTurnPageShadowSprite, CSpriteManager::kNoTexture);
        {
            zelk_test::recording_context recorder;
            v->Draw();
            without += int32_t(zelk_test::immediate_quads(recorder).size());
        }
        GetSpriteManager()->SetTexture(kTurnPageShadowSprite, shadow);
    }
    EXPECT_GT(withShadow, without);
    // The textures go before the graphics layer does.
    manager_->DestroyAll();
}

}  // namespace
