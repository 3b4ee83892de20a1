// Sprites and what is built from them: anchors, corners and priorities of the queued quads, quads drawn at
// once, scroll-bar boxes, the UI colours, the prompt commands, the list window, the moving text balloons,
// and the resident common textures and colour animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/sprite_manager.h"
#include "src/cse/sprite_window.h"
#include "src/msg/language_index.h"
#include "tests/src/cse/cse_test_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "engine/gs/render_context.h"
#include "tests/support/recording_context.h"

namespace {
namespace sprite_test {

using Sprites = CseTest;

TEST_F(Sprites, TheUvModeAnchorsTheScaledQuadAtItsPosition) {
    struct Case {
        int32_t mode;
        float left, top;
    };
    // A 40 x 20 sprite at (100, 50), scaled by 2 and 0.5: 80 x 10.
    const Case cases[] = {{0, 100.0f, 50.0f}, {5, 60.0f, 45.0f}, {10, 20.0f, 40.0f}, {85, 60.0f, 45.0f}, {2, 20.0f, 50.0f}};
    for (const Case& c : cases) {
        batch.clear();
        CSprite s;
        s.SetUvMode(c.mode);
        s.SetPosition(100.0f, 50.0f, 0x2345);
        s.SetSize(40.0f, 20.0f);
        s.SetScale(2.0f, 0.5f);
        s.Draw();
        const std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
        ASSERT_EQ(q.size(), 1u) << c.mode;
        EXPECT_EQ(q[0].left(), c.left) << c.mode;
        EXPECT_EQ(q[0].top(), c.top) << c.mode;
        EXPECT_EQ(q[0].width(), 80.0f) << c.mode;
        EXPECT_EQ(q[0].height(), 10.0f) << c.mode;
        EXPECT_EQ(q[0].priority, 0x2345u);
    }
}

TEST_F(Sprites, ResetCornersTexturesAndBlendReachTheQuad) {
    CSprite s;
    s.SetPosition(10.0f, 10.0f, 1);
    s.SetTextureHandle(6);
    s.SetUv(0.25f, 0.5f, 0.75f, 1.0f);
    s.SetBlendMode(2);
    s.Reset();  // back to the defaults: white, 16 x 16 centred at (0, 0), no texture, priority 0xFFFF
    s.SetCornerColor(0xFF112233u, 0x2);  // top-right
    s.SetCornerColor(0x80445566u, 0x4);  // bottom-left
    s.SetAlpha(0x40);
    s.Draw();
    std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].left(), -8.0f);
    EXPECT_EQ(q[0].priority, 0xFFFFu);
    EXPECT_EQ(q[0].texture, -1);
    EXPECT_EQ(q[0].uv[2], 1.0f);
    EXPECT_EQ(q[0].blendSelector, 0u);
    // Corners in drawing order: top-left, bottom-left, bottom-right, top-right.
    EXPECT_EQ(q[0].colour[0], 0x40FFFFFFu);
    EXPECT_EQ(q[0].colour[1], 0x40445566u);
    EXPECT_EQ(q[0].colour[3], 0x40112233u);
    batch.clear();
    s.SetColor4(0x80, 1, 2, 3);
    s.SetTextureHandle(6);
    s.SetUvFrom(std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}.data());
    s.SetBlendMode(2);
    s.Draw();
    q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].colour[2], 0x80010203u);
    EXPECT_EQ(q[0].texture, 6);
    EXPECT_EQ(q[0].uv[0], 0.25f);
    EXPECT_EQ(q[0].blendSelector, 1u);  // blend mode 2
}

TEST_F(Sprites, OnAWideDisplayAdjustedSpritesMoveIntoThePictureUnlessAdjustmentIsOff) {
    const auto left = [this](int32_t off, uint32_t bits) {
        batch.clear();
        CSprite s;
        s.SetUvMode(0);
        s.SetSize(1280.0f, 720.0f);
        s.SetScreenAdjust(off, 0, 0);
        s.SetAdjustBits(bits);
        s.Draw();
        return zelk_test::batched_quads().at(0).left();
    };
    Brix::display_size = {2560.0f, 1080.0f, 1.0f / 2560.0f, 1.0f / 1080.0f};
    EXPECT_GT(left(0, 0), 0.0f);
    EXPECT_EQ(left(1, 0), 0.0f);
    EXPECT_EQ(left(0, kSpriteAdjustRaw | kSpriteAdjustTwoPoints), 0.0f);
}

TEST_F(Sprites, DrawDirectSetsTheBlendModeAndDrawsAtOnce) {
    zelk_test::recording_context recorder;
    CSprite s;
    s.SetUvMode(0);
    s.SetPosition(0.0f, 0.0f, 0x3000);
    s.SetSize(1280.0f, 720.0f);
    s.SetColor(0x7F000000u);
    s.SetBlendMode(3);
    s.DrawDirect(0);
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    const std::vector<zelk_test::DrawnQuad> q = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].right(), 1280.0f);
    EXPECT_EQ(q[0].colour[0], 0x7F000000u);
    EXPECT_EQ(recorder.context()->blend_key & 0xF, 3u);
}

TEST_F(Sprites, ScrollBarBoxesKeepTheirThumbInsideTheTrackAndAtLeast32High) {
    struct Case {
        int32_t first, visible, total;
        float thumbTop, thumbHeight;
    };
    // A box from (0, 0) to (20, 204): its track runs from 2 to 202 inside the frame.
    const Case cases[] = {
        {0, 5, 10, 2.0f, 100.0f},   {5, 5, 10, 102.0f, 100.0f},  {9, 5, 10, 102.0f, 100.0f},
        {0, 1, 100, 2.0f, 32.0f},   {99, 1, 100, 170.0f, 32.0f}, {0, 7, 3, 2.0f, 200.0f},
        {-4, 5, 10, 2.0f, 100.0f},
    };
    for (const Case& c : cases) {
        batch.clear();
        DrawSpriteBox(0.0f, 0.0f, 20.0f, 204.0f, 0x5000, c.first, c.visible, c.total);
        std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
        ASSERT_EQ(q.size(), 6u);
        EXPECT_EQ(q[0].priority, 0x5000u);  // the track behind the rest
        const zelk_test::DrawnQuad& thumb = q[1];
        EXPECT_FLOAT_EQ(thumb.top(), c.thumbTop) << c.first << " " << c.visible << " " << c.total;
        EXPECT_FLOAT_EQ(thumb.height(), c.thumbHeight) << c.first << " " << c.visible << " " << c.total;
    }
    batch.clear();
    DrawSpriteBoxFilled(10.0f, 20.0f, 0x4000, 8.0f, 100.0f, 0, 1, 4, 0, 0xFFD8D8D8u, 0xFF808080u);
    const std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].colour[0], 0xFFD8D8D8u);
    EXPECT_EQ(q[1].colour[0], 0xFF808080u);
    EXPECT_FLOAT_EQ(q[1].height(), 32.0f);
}

// A box given its sprite pieces draws each part from its piece's texture, white at the alpha; a piece the
// sprite manager holds no texture for keeps the plain part, and the geometry is that of the plain box.
TEST_F(Sprites, ScrollBarBoxesDrawEachPartFromItsSpritePiece) {
    CSpriteManager sprites;
    CSpriteManager* const saved = g_pSpriteManager;
    g_pSpriteManager = &sprites;
    const SpriteBoxPieces pieces{{74, 76, 75, 71, 73, 72}};
    struct Case {
        bool registered;
        int32_t texture;
        uint32_t colour;
    };
    // Parts in drawing order: track, thumb, top, bottom, left and right edges; the thumb's piece is absent.
    const Case cases[6] = {{true, 40, 0x80FFFFFFu}, {false, -1, 0x80C0C0C0u}, {true, 42, 0x80FFFFFFu},
                           {true, 43, 0x80FFFFFFu}, {true, 44, 0x80FFFFFFu}, {true, 45, 0x80FFFFFFu}};
    for (int32_t i = 0; i < 6; ++i)
        if (cases[i].registered) sprites.SetTexture(pieces.ids[i], cases[i].texture);
    batch.clear();
    DrawSpriteBox(0.0f, 0.0f, 20.0f, 204.0f, 0x5000, 5, 5, 10, 128.0f / 255.0f);
    const std::vector<zelk_test::DrawnQuad> plain = zelk_test::batched_quads();
    batch.clear();
    DrawSpriteBox(0.0f, 0.0f, 20.0f, 204.0f, 0x5000, 5, 5, 10, 128.0f / 255.0f, pieces);
    const std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
    g_pSpriteManager = saved;
    ASSERT_EQ(q.size(), 6u);
    ASSERT_EQ(plain.size(), 6u);
    // The plain box's quads come in part order (the track behind, the rest in the order drawn); the pieced
    // box's are found by their rectangle, as textures take part in the batch's order.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(plain[i].texture, -1) << i;
        const zelk_test::DrawnQuad* same = nullptr;
        for (const zelk_test::DrawnQuad& d : q)
            if (d.left() == plain[i].left() && d.top() == plain[i].top() && d.right() == plain[i].right() &&
                d.bottom() == plain[i].bottom())
                same = &d;
        ASSERT_NE(same, nullptr) << i;
        EXPECT_EQ(same->texture, cases[i].texture) << i;
        EXPECT_EQ(same->colour[0], cases[i].colour) << i;
    }
}

TEST(SpriteColours, LerpRoundsAndClampsEachChannel) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t want;
    };
    const Case cases[] = {
        {0x00000000u, 0xFF8001FFu, 0.0f, 0x00000000u}, {0x00000000u, 0xFF8001FFu, 1.0f, 0xFF8001FFu},
        {0x00000000u, 0xFF8001FFu, 0.5f, 0x80400180u},  // 127.5 and 0.5 round away from zero
        {0x10203040u, 0x10203040u, 0.37f, 0x10203040u}, {0x00FF0000u, 0xFF000000u, 2.0f, 0xFF000000u},
        {0x00000000u, 0x000000FFu, -1.0f, 0x00000000u},
    };
    for (const Case& c : cases) EXPECT_EQ(LerpColor(c.a, c.b, c.t), c.want) << std::hex << c.a << " " << c.b << " " << c.t;
    EXPECT_EQ(GetUiColor(1), 0xFFFFFFFFu);
    EXPECT_EQ(GetUiColor(2), 0xFF808080u);
    EXPECT_EQ(GetUiColor(6), 0xFFFFDCD2u);
    EXPECT_EQ(GetUiColor(-1), 0xFFFFFFFFu);
    EXPECT_EQ(GetUiColor(kUiPaletteSize), 0xFFFFFFFFu);
}

TEST_F(Sprites, PromptCommandsKeepTheirWordsUntilTheFrameIsDrawn) {
    CSpriteCommand c;
    c.SetParam(0, 22);
    c.SetParam(1, 15);
    c.SetParam(CSpriteCommand::kWords, 9);  // past the body: ignored
    c.Submit();
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u);
    EXPECT_EQ(GetSubmittedSpriteCommands()[0].words[1], 15);
    EXPECT_EQ(GetSubmittedSpriteCommands()[0].words[7], 0);
    CSEQueueLayouts(1);
    EXPECT_EQ(GetSubmittedSpriteCommands().size(), 1u);
    CSEQueueLayouts(0);
    EXPECT_TRUE(GetSubmittedSpriteCommands().empty());
}

TEST_F(Sprites, TheListWindowDrawsItsItemsCursorAndBlink) {
    CFont font;
    g_pFont = &font;
    CSpriteSelectWindow w;
    w.SetPosition(650.0f, 300.0f);
    w.SetSize(300.0f, 120.0f);
    w.SetItem(0, 0.0f, -20.0f, 4, "Yes");
    w.SetItem(1, 0.0f, 20.0f, 2, "No", 7);
    w.SetItem(15, 0.0f, 0.0f, 2, "past the end");
    w.SetCursor(1);
    w.m_selectedColour = 0xFF00FF00u;
    w.SetWindowPriority(0x7000);
    w.SetCursorPriority(0x6000);
    w.DrawBlink(0);
    ASSERT_EQ(font.m_prints, 2);
    EXPECT_STREQ(font.m_recent[0].text, "Yes");
    EXPECT_EQ(font.m_recent[0].y, 280);
    EXPECT_EQ(font.m_recent[0].colour, GetUiColor(4));
    EXPECT_EQ(font.m_recent[1].colour, 0xFF00FF00u);  // the selected item
    EXPECT_EQ(font.m_z, float(CSpriteSelectWindow::kDefaultTextPriority));
    float rect[4];
    w.GetScreenRect(rect);
    EXPECT_EQ(rect[0], 500.0f);
    EXPECT_EQ(rect[3], 120.0f);
    // The fill and the frame of the window, and the cursor's frame around the selected item.
    const auto cursorQuads = [] {
        int n = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) n += q.priority == 0x6000 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(cursorQuads(), 4);
    std::vector<int> shown;
    w.StartBlink(16);
    while (w.IsBlinking()) {
        batch.clear();
        w.DrawBlink(0);
        shown.push_back(cursorQuads() > 0 ? 1 : 0);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
    w.ClearItem(0);
    font.m_prints = 0;
    w.DrawBlink(0);
    EXPECT_EQ(font.m_prints, 1);
    g_pFont = nullptr;
}

TEST_F(Sprites, TextBalloonsMoveHoldAndEndAndTwentyAreTheMost) {
    CSprPopupTextList list;
    list.Init(0);
    // Ten frames from (0, 100) to (100, 100), held five frames after the ten of the tail.
    EXPECT_EQ(list.AddMoving(0.0f, 100.0f, 100.0f, 100.0f, "a", 10, 5, 0xFFFFFFFFu), 0);
    for (int i = 0; i < 4; ++i) list.Update();
    EXPECT_FLOAT_EQ(list.m_entries[0].x, 40.0f);
    for (int i = 0; i < 6; ++i) list.Update();
    EXPECT_FLOAT_EQ(list.m_entries[0].x, 100.0f);
    for (int i = 0; i < 14; ++i) list.Update();
    EXPECT_EQ(list.IsActive(0), 1);
    list.Update();  // 10 + 10 + 5 frames
    EXPECT_EQ(list.IsActive(0), 0);
    for (int i = 0; i < CSprPopupTextList::kEntries; ++i) EXPECT_EQ(list.AddMoving(0, 0, 0, 0, "x", 1, 100, 0), i);
    EXPECT_EQ(list.AddMoving(0, 0, 0, 0, "x", 1, 100, 0), CSprPopupTextList::kEntries);
    list.Add(0, 0, 0, 0, "y", 0, 1, 1);  // no room: nothing
    EXPECT_EQ(list.IsActive(CSprPopupTextList::kEntries), 0);
    EXPECT_EQ(list.IsActive(-1), 0);
    // The list's opacity falls by a tenth a frame, then rises at once.
    list.FadeOut(10);
    for (int i = 0; i < 5; ++i) list.Update();
    EXPECT_FLOAT_EQ(list.m_opacity, 0.5f);
    list.FadeIn(0);
    EXPECT_EQ(list.m_opacity, 1.0f);
    CFont font;
    g_pFont = &font;
    list.Draw();
    EXPECT_EQ(font.m_prints, 20);
    g_pFont = nullptr;
    list.Release();
    EXPECT_EQ(list.m_frame, nullptr);
}

// A balloon's popup frame is as wide as the font draws its text at size 26 (markup is not drawn, so it
// takes no room), plus its margins: the window's fill behind, its frame one step in front.
TEST_F(Sprites, ABalloonsPopupFrameFitsItsTextAsTheFontMeasuresIt) {
    CFont font;
    g_pFont = &font;
    font.ResetDrawState();
    font.SetSize(CSprPopupTextList::kTextSize);
    const char* text = "<Color:3>Tester";
    const float width = font.GetTextWidth(text);
    ASSERT_GT(width, 0.0f);
    font.SetSize(40);  // the list measures at its own size, whatever the font was left at
    CSprPopupTextList list;
    list.Init(0);
    list.AddMoving(400.0f, 200.0f, 400.0f, 200.0f, text, 0, 30, 0xFFFFFFFFu);
    list.FadeOut(2);
    list.Update();  // half faded
    batch.clear();
    list.Draw();
    std::vector<zelk_test::DrawnQuad> fill, frame;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
        if (q.priority == CSprPopupTextList::kPriority) fill.push_back(q);
        if (q.priority == CSprPopupTextList::kPriority - 1) frame.push_back(q);
    }
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].width(), width + 32.0f);
    EXPECT_FLOAT_EQ(fill[0].height(), 40.0f);
    EXPECT_FLOAT_EQ(fill[0].centreX(), 400.0f);
    EXPECT_FLOAT_EQ(fill[0].centreY(), 200.0f);
    EXPECT_EQ(fill[0].colour[0], 0x60000000u);  // translucent black at half the list's opacity
    // Four edges, two units thick for the default corner size, inside the fill's rectangle.
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_FLOAT_EQ(frame[0].left(), fill[0].left());
    EXPECT_FLOAT_EQ(frame[0].right(), fill[0].right());
    EXPECT_FLOAT_EQ(frame[0].height(), 2.0f);
    EXPECT_EQ(frame[0].colour[0], 0x80FFFFFFu);
    EXPECT_STREQ(font.m_recent[0].text, text);
    g_pFont = nullptr;
}

// The popup window on its own, as the list windows and shop screens set it up: both parts follow position,
// size, alpha and style; the colour setter tints the fill only; a larger corner thickens the frame.
TEST_F(Sprites, APopupWindowDrawsItsFillAndFrameWhereItIsPlaced) {
    CSprPopupWindow w(0, 1);
    w.SetKind(5);
    EXPECT_EQ(w.m_fill.m_style, 5);
    EXPECT_EQ(w.m_frame.m_style, 5);
    w.SetPosition(640.0f, 360.0f, 0x5000);
    w.SetSize(200.0f, 100.0f);
    w.SetCornerSize(24.0f);
    w.SetColor(0xFF102030u);
    w.SetAlpha(2.0f);  // clamped
    batch.clear();
    w.Draw();
    const auto quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 5u);
    // Back to front: the fill, then the four edges in front of it.
    EXPECT_EQ(quads[0].priority, 0x5000);
    EXPECT_FLOAT_EQ(quads[0].left(), 540.0f);
    EXPECT_FLOAT_EQ(quads[0].top(), 310.0f);
    EXPECT_FLOAT_EQ(quads[0].width(), 200.0f);
    EXPECT_FLOAT_EQ(quads[0].height(), 100.0f);
    EXPECT_EQ(quads[0].colour[0], 0xFF102030u);
    float thickness = 0.0f;
    for (size_t i = 1; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].priority, 0x4FFF) << i;
        EXPECT_EQ(quads[i].colour[0], 0xFFFFFFFFu) << i;
        EXPECT_GE(quads[i].left(), 540.0f) << i;
        EXPECT_LE(quads[i].right(), 740.0f) << i;
        thickness = std::max(thickness, std::min(quads[i].width(), quads[i].height()));
    }
    EXPECT_FLOAT_EQ(thickness, 6.0f);
    w.SetAlpha(0.0f);
    batch.clear();
    w.Draw();
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) EXPECT_EQ(q.colour[0] >> 24, 0u);
}

TEST_F(Sprites, AnimatedUiColoursFollowTheColourLayoutsObjects) {
    zelk_test::CsbProjectSpec colours = zelk_test::simple_csb(2, 1, 10);
    colours.objects[1].anims[0].tracks.push_back(
        zelk_test::CsbTrackSpec{0, kCsbChannelRed, kCsbLinear, {{0.0f, 0.0f}, {10.0f, 200.0f}}});
    Load({{kColorAnimLayoutName, colours}});
    layout.reset();  // only the resident one
    EXPECT_EQ(GetAnimatedUiColor(1001), 0xFFFFFFFFu);  // not loaded yet
    ColorAnimLayoutCreate();
    zelk_test::CseProjects::Pump();
    for (int i = 0; i < 6; ++i) SpriteColorUpdate();
    EXPECT_EQ(GetAnimatedUiColor(1001), 0xFF64FFFFu);  // red 100 at frame 5
    EXPECT_EQ(GetUiColor(1001), GetAnimatedUiColor(1001));
    EXPECT_TRUE(Drawn().empty());  // never drawn
    RestartUiColorAnim(1001);
    SpriteColorUpdate();
    EXPECT_EQ(GetAnimatedUiColor(1001), 0xFF00FFFFu);
    EXPECT_EQ(GetAnimatedUiColor(1005), 0xFFFFFFFFu);
    ColorAnimLayoutRelease();
    EXPECT_EQ(GetColorAnimLayout(), nullptr);
}

TEST_F(Sprites, ANumberWithoutADeviceGlyphShowsTheBuiltInPadGlyphOfTheCommonTexture) {
    zelk_test::ScopedGraphics graphics;
    const std::string suffix = GetLanguageSuffix();
    projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{},
                                                        std::vector<zelk_test::ParMember>{{"about.txt", "x", 0, -1}});
    std::string pack = zelk_test::write_par({{"2d_cse_common.dds", zelk_test::small_dds(3)}});
    const uint32_t mount = vqd::archive_mount(("data/2d/tex_common" + suffix).c_str(), pack.data(), pack.size(), 0,
                                              vqd::kArchiveOnMemory);
    ASSERT_NE(mount, 0u);
    SpriteSystemInit();
    CseLoadCommonTexture();
    zelk_test::CseProjects::Pump();
    UpdateCommonTextures();
    const int32_t common = CseGetCommonTextureId();
    ASSERT_GE(common, 0);
    struct Case {
        int32_t number;
        int32_t texture;
        float uv[4];
    };
    const Case cases[] = {
        {3, common, {3.0f / 8, 0.0f, 4.0f / 8, 1.0f / 4}},   // a face button
        {15, common, {4.0f / 8, 1.0f / 4, 5.0f / 8, 2.0f / 4}},
        {23, common, {7.0f / 8, 2.0f / 4, 1.0f, 3.0f / 4}},
        {12, 5, {0.0f, 0.0f, 1.0f, 1.0f}},  // no pad glyph for 12: the sprite's own picture
    };
    for (const Case& c : cases) {
        CSprite sprite;
        sprite.SetTextureHandle(5);
        sprite.SetSize(28.0f, 28.0f);
        sprite.SetGlyph(c.number);
        EXPECT_FALSE(sprite.m_glyphShown) << c.number;  // no atlas glyph of the device
        EXPECT_EQ(sprite.m_texture, c.texture) << c.number;
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(sprite.m_uv[k], c.uv[k]) << c.number << " " << k;
        EXPECT_EQ(sprite.m_width, 28.0f) << c.number;
    }
    CseReleaseCommonTexture();
    SpriteSystemRelease();
    vqd::archive_unmount(mount);
    projects.reset();
}

TEST_F(Sprites, TheCommonTexturesAreRecordedOnceLoaded) {
    zelk_test::ScopedGraphics graphics;
    const std::string suffix = GetLanguageSuffix();
    projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{},
                                                        std::vector<zelk_test::ParMember>{{"about.txt", "x", 0, -1}});
    std::string pack = zelk_test::write_par({{"2d_cse_common.dds", zelk_test::small_dds(3)}});
    const uint32_t mount = vqd::archive_mount(("data/2d/tex_common" + suffix).c_str(), pack.data(), pack.size(), 0,
                                              vqd::kArchiveOnMemory);
    ASSERT_NE(mount, 0u);
    SpriteSystemInit();
    CseLoadCommonTexture();
    CseLoadProtagonistTexture();
    EXPECT_TRUE(CseCommonTexturesRequested());
    UpdateCommonTextures();
    EXPECT_EQ(CseGetCommonTextureId(), -1);  // not loaded yet
    zelk_test::CseProjects::Pump();
    UpdateCommonTextures();
    EXPECT_GE(CseGetCommonTextureId(), 0);
    EXPECT_EQ(CseGetProtagonistTextureId(), -1);  // its file is missing
    EXPECT_EQ(GetSpriteManager()->GetTextureById(125), -1);  // so are the letterbox pictures
    CseReleaseProtagonistTexture();
    CseReleaseCommonTexture();
    EXPECT_EQ(CseGetCommonTextureId(), -1);
    EXPECT_FALSE(CseCommonTexturesRequested());
    SpriteSystemRelease();
    EXPECT_EQ(GetSpriteManager(), nullptr);
    vqd::archive_unmount(mount);
    projects.reset();
}

}  // namespace sprite_test
}  // namespace

namespace {

// With no glyph of the input device for the number, the sprite shows the built-in pad glyph of the number
// (a cell of the common layout texture); a number without one, or a common texture not there yet, leaves
// the sprite's own picture.
TEST(SpriteGlyphs, ANumberWithoutAnAtlasGlyphKeepsTheSpritesPictureUntilTheCommonTextureIsThere) {
    ASSERT_EQ(CseGetCommonTextureId(), -1);
    CSprite sprite;
    sprite.SetTextureHandle(5);
    sprite.SetSize(28.0f, 28.0f);
    sprite.m_glyphShown = true;
    sprite.SetGlyph(3);
    EXPECT_FALSE(sprite.m_glyphShown);
    EXPECT_EQ(sprite.m_texture, 5);
    EXPECT_EQ(sprite.m_width, 28.0f);
}

}  // namespace

namespace {

// Texture handles start at 0: a sprite texture id holding texture 0 gives texture 0, an id never filled
// gives none.
TEST(SpriteManagerTextures, TextureZeroIsATextureAndAnUnfilledIdIsNone) {
    CSpriteManager sprites;
    sprites.SetTexture(48, 0);
    CSprite shadow(&sprites);
    shadow.SetTexture(48);
    EXPECT_EQ(shadow.m_texture, 0);
    CSprite missing(&sprites);
    missing.SetTexture(49);
    EXPECT_EQ(missing.m_texture, -1);
    EXPECT_EQ(sprites.GetTextureById(CSpriteManager::kTextureIds), -1);
}

TEST(SpriteManagerTextures, TheScreenLayoutQueryAnswersWhetherTheScreenIsSixteenByNineOrWider) {
    const Brix::display_size_values saved = Brix::display_size;
    struct Case {
        float width, height;
        bool wide;
    };
    const Case cases[] = {{1920, 1080, true}, {1280, 720, true}, {2560, 1080, true}, {1440, 1080, false}, {1280, 1024, false}};
    CSpriteManager sprites;
    for (const Case& c : cases) {
        Brix::display_size = {c.width, c.height, 1.0f / c.width, 1.0f / c.height};
        EXPECT_EQ(sprites.IsWideScreenLayout(), c.wide) << c.width << "x" << c.height;
    }
    Brix::display_size = saved;
}

}  // namespace
