#include "src/cse/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "port/input_guide/glyph_table.h"
#include "port/input_guide/glyph_texture_holder.h"
#include "src/cse/font_markup.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/msg/language_index.h"
#include "src/save_data/system_data.h"
#include "tests/engine/input/input_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/font_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"

namespace {

using zelk_test::DrawnQuad;

// Face files mounted as "data/font" on a running file system and file manager.
class FontFiles {
public:
    explicit FontFiles(std::vector<zelk_test::ParMember> members) : files_({}) {
        pack_ = zelk_test::write_par(members);
        mount_ = vqd::archive_mount("data/font", pack_.data(), pack_.size(), 0, vqd::kArchiveOnMemory);
        EXPECT_NE(mount_, 0u);
    }
    ~FontFiles() {
        if (mount_ != 0) vqd::archive_unmount(mount_);
    }
    // The loads finish and the font takes their pages.
    static void Arrive(CFont& font) {
        zelk_test::CseProjects::Pump();
        font.UpdatePages();
    }

private:
    zelk_test::CseProjects files_;
    std::string pack_;
    uint32_t mount_ = 0;
};

zelk_test::ParMember Member(const std::string& path, const std::string& data) { return {path, data, 0, -1}; }

// A font whose main face is the small test face, drawn with a plain state: size 24, fixed advance.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = std::make_unique<FontFiles>(std::vector<zelk_test::ParMember>{
            Member("face0.fnt", zelk_test::write_font_face(zelk_test::small_font_face()))});
        font = std::make_unique<CFont>();
        FontFiles::Arrive(*font);
        ASSERT_TRUE(font->HasFileFace(0));
        font->ResetDrawState();
        font->m_proportional = 0;
        font->m_x = 100;
        font->m_y = 200;
    }
    void TearDown() override {
        font.reset();
        files.reset();
    }
    std::vector<DrawnQuad> Draw(const char* text) {
        batch.clear();
        font->DrawText(text);
        return zelk_test::batched_quads();
    }

    zelk_test::ScopedBatchList batch;
    std::unique_ptr<FontFiles> files;
    std::unique_ptr<CFont> font;
};

TEST_F(FontTest, HalfAndFullWidthGlyphsArePlacedAndAdvanceByTheirWidth) {
    const std::vector<DrawnQuad> q = Draw("A\xE3\x81\x82 B\xE4\xB8\x80");  // A, U+3042, space, B, U+4E00
    ASSERT_EQ(q.size(), 4u);  // the space draws nothing
    const float lefts[4] = {100, 112, 148, 160}, widths[4] = {12, 24, 12, 24};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].left(), lefts[i]) << i;
        EXPECT_FLOAT_EQ(q[i].width(), widths[i]) << i;
        EXPECT_FLOAT_EQ(q[i].top(), 200.0f) << i;
        EXPECT_FLOAT_EQ(q[i].height(), 24.0f) << i;
    }
    // Each glyph shows its own cell of the page.
    EXPECT_FLOAT_EQ(q[0].uv[2], 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[1].uv[0], 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[3].uv[0], 32.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[3].uv[3], 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(font->GetTextWidth("A\xE3\x81\x82 B\xE4\xB8\x80"), 84.0f);
    // Proportional advance takes each glyph's own advance: B steps 6 of 16.
    font->m_proportional = 1;
    EXPECT_FLOAT_EQ(font->GetTextWidth("AB"), 12.0f + 9.0f);
    // The scale stretches glyphs and steps alike.
    font->m_proportional = 0;
    font->m_scaleX = 2.0f;
    EXPECT_FLOAT_EQ(font->GetTextWidth("AB"), 48.0f);
}

TEST_F(FontTest, ShiftJisTextDrawsTheSameGlyphsAsUtf8) {
    const std::vector<DrawnQuad> utf8 = Draw("A\xE3\x81\x82\xE4\xB8\x80");
    const std::vector<DrawnQuad> sjis = Draw("A\x82\xA0\x88\xEA");
    ASSERT_EQ(utf8.size(), 3u);
    ASSERT_EQ(sjis.size(), utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        EXPECT_FLOAT_EQ(sjis[i].left(), utf8[i].left()) << i;
        EXPECT_EQ(std::memcmp(sjis[i].uv, utf8[i].uv, sizeof utf8[i].uv), 0) << i;
    }
}

TEST_F(FontTest, AlignmentPlacesEachLineAboutThePosition) {
    struct Case {
        int32_t align;
        float left, top;
    };
    // "AA" is 24 x 24 at (640, 360).
    const Case cases[] = {{0, 640, 360},  {9, 640, 360},  {2, 628, 360},  {4, 616, 360},
                          {16, 640, 348}, {32, 640, 336}, {18, 628, 348}, {36, 616, 336}};
    font->m_x = 640;
    font->m_y = 360;
    for (const Case& c : cases) {
        font->m_align = c.align;
        font->m_y = 360;
        const std::vector<DrawnQuad> q = Draw("AA");
        ASSERT_EQ(q.size(), 2u) << c.align;
        EXPECT_FLOAT_EQ(q[0].left(), c.left) << c.align;
        EXPECT_FLOAT_EQ(q[0].top(), c.top) << c.align;
    }
    // Centred lines are centred one by one, the block about its middle.
    font->m_align = 18;
    font->m_y = 360;
    const std::vector<DrawnQuad> q = Draw("AA\nA");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(q[0].left(), 628.0f);
    EXPECT_FLOAT_EQ(q[2].left(), 634.0f);
    EXPECT_FLOAT_EQ(q[0].top(), 336.0f);
    EXPECT_FLOAT_EQ(q[2].top(), 360.0f);
}

TEST_F(FontTest, MarkupSwitchesColoursAndDrawsSignGlyphs) {
    font->m_colour = 0xFF102030u;
    std::vector<DrawnQuad> q = Draw("A<Color:2>A<Color:Default>A");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].colour[0], 0xFF102030u);
    EXPECT_EQ(q[1].colour[0], GetUiColor(2));
    EXPECT_EQ(q[2].colour[0], 0xFF102030u);
    EXPECT_FLOAT_EQ(q[2].left(), 124.0f);  // the tags take no room
    // A colour of four components is the text's own colour, alpha included, until the default comes back.
    q = Draw("<Color:230,64,48,255>A<Color:255,255,255,128>A<Color:Default>A");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].colour[0], 0xFFE64030u);
    EXPECT_EQ(q[1].colour[0], 0x80FFFFFFu);
    EXPECT_EQ(q[2].colour[0], 0xFF102030u);
    EXPECT_FLOAT_EQ(q[2].left(), 124.0f);

    // With no button glyph of the input device, a sign draws the face's own sign glyph, one full width.
    q = Draw("A<Sign:3>A");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(q[1].uv[0], 48.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[2].left(), 136.0f);
    // An action with no glyph to show draws nothing and takes no room.
    q = Draw("<Action:Button_Cross, UI>A");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].left(), 100.0f);
    // A width tag narrows the glyphs after it.
    q = Draw("A<FontW50>AA");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(q[1].width(), 6.0f);
    EXPECT_FLOAT_EQ(q[2].left(), 118.0f);
}

TEST(FontMarkup, TagsAreReadWholeOrTakenAsText) {
    struct Case {
        const char* text;
        FontTokenKind kind;
        size_t bytes;
        int32_t value;
        const char* name;
        const char* context;
        bool mode;
    };
    const Case cases[] = {
        {"<Color:12>x", kFontTokenColour, 10, 12, "", "", false},
        {"<Color:Default>", kFontTokenColourDefault, 15, 0, "", "", false},
        {"<Action:Button_Cross, UI>", kFontTokenAction, 25, 0, "Button_Cross", "UI", false},
        {"<Action:Button_RS_Up,Baccarat>", kFontTokenAction, 30, 0, "Button_RS_Up", "Baccarat", false},
        {"<Action:Turn_Camera_Up@Adventure>", kFontTokenAction, 33, 0, "Turn_Camera_Up", "Adventure", true},
        {"<Action:Pause>", kFontTokenAction, 14, 0, "Pause", "", false},
        {"<Action:Button_Cross,Hanafuda/oichobaku>", kFontTokenAction, 40, 0, "Button_Cross", "Hanafuda/oichobaku", false},
        {"<Action:Button_Cross@Hanafuda/oichobaku>", kFontTokenAction, 40, 0, "Button_Cross", "Hanafuda/oichobaku", true},
        {"<Sign:7>", kFontTokenSign, 8, 7, "", "", false},
        {"<FontW70>", kFontTokenWidth, 9, 70, "", "", false},
        {"<Color:230,64,48,255>x", kFontTokenColourRgba, 21, 0, "", "", false},
        {"<Color:0,0,0,0>", kFontTokenColourRgba, 15, 0, "", "", false},
        {"<Color:256,0,0,255>", kFontTokenChar, 1, 0, "", "", false},
        {"<Color:1,2,3>", kFontTokenChar, 1, 0, "", "", false},
        {"<Color:1,2,3,4,5>", kFontTokenChar, 1, 0, "", "", false},
        {"<Color:1,2,,4>", kFontTokenChar, 1, 0, "", "", false},
        {"<Color:>", kFontTokenChar, 1, 0, "", "", false},
        {"<Color:3", kFontTokenChar, 1, 0, "", "", false},
        {"<Action:>", kFontTokenChar, 1, 0, "", "", false},
        {"<Action:A,>", kFontTokenChar, 1, 0, "", "", false},
        {"<Colour:1>", kFontTokenChar, 1, 0, "", "", false},
        {"<FontW0>", kFontTokenChar, 1, 0, "", "", false},
        {"\r\n", kFontTokenBreak, 2, 0, "", "", false},
        {"\rA", kFontTokenSkip, 1, 0, "", "", false},
    };
    for (const Case& c : cases) {
        FontToken t;
        EXPECT_EQ(FontReadToken(c.text, false, &t), c.bytes) << c.text;
        EXPECT_EQ(t.kind, c.kind) << c.text;
        if (c.kind == kFontTokenColour || c.kind == kFontTokenSign || c.kind == kFontTokenWidth) {
            EXPECT_EQ(t.value, c.value) << c.text;
        }
        if (c.kind == kFontTokenAction) {
            EXPECT_STREQ(t.name, c.name) << c.text;
            EXPECT_STREQ(t.context, c.context) << c.text;
            EXPECT_EQ(t.mode, c.mode) << c.text;
        }
    }
    // A name too long for a tag makes it text; characters never read past the terminator.
    FontToken t;
    const std::string longName = "<Action:" + std::string(60, 'a') + ">";
    EXPECT_EQ(FontReadToken(longName.c_str(), false, &t), 1u);
    EXPECT_EQ(FontReadToken("\xE3\x81", false, &t), 1u);
    EXPECT_EQ(t.code, kFontNoCharacter);
    EXPECT_EQ(FontReadToken("\x82", true, &t), 1u);
    EXPECT_EQ(t.code, kFontNoCharacter);
}

// The running input layer with its default bindings and the button-glyph atlases as start-up makes them; each
// atlas "arrives" with the handle 1000 + its size.
class FontButtonTags : public input_test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Start();
        build_input_glyph_table();
        build_text_glyph_button_map();
        ASSERT_EQ(g_pGuideTextureHolder, nullptr);
        holder = create_guide_texture_holder();
        for (auto& [size, loader] : holder->m_atlases) loader->texture = int32_t(1000 + size);
    }
    void TearDown() override {
        for (auto& [size, loader] : holder->m_atlases) loader->texture = -1;
        destroy_guide_texture_holder();
        free_input_glyph_table();
        free_glyph_button_maps();
        InputTest::TearDown();
    }
    static std::vector<DrawnQuad> Draw(const char* text) {
        zelk_test::ScopedBatchList batch;
        CFont font;
        font.ResetDrawState();
        font.m_x = 100;
        font.m_y = 200;
        font.DrawText(text);
        return zelk_test::batched_quads();
    }
    BGuideTextureHolder* holder = nullptr;
};

// The koi-koi game's context is named with a slash; its button tags draw the bound button like any other
// context's. It binds the confirm button as the chohan game does, so both draw the same atlas cell.
TEST_F(FontButtonTags, AButtonTagOfAContextWhoseNameHasASlashDrawsTheBoundButtonsGlyph) {
    ASSERT_EQ(g_pInputBindingConfig->GetContextId("Hanafuda/oichobaku"), 12);
    for (const int32_t device : {kInputDeviceKeyboardMouse, kInputDeviceGamepad}) {
        Kb().SetActiveDevice(device);
        const std::vector<DrawnQuad> koiKoi = Draw("<Action:Button_Cross,Hanafuda/oichobaku>");
        const std::vector<DrawnQuad> chohan = Draw("<Action:Button_Cross,Chohan>");
        ASSERT_EQ(koiKoi.size(), 1u) << "one button glyph, not the tag as text";
        ASSERT_EQ(chohan.size(), 1u);
        EXPECT_GE(koiKoi[0].texture, 1024) << "drawn from a glyph atlas";
        EXPECT_EQ(koiKoi[0].texture, chohan[0].texture);
        EXPECT_EQ(std::memcmp(koiKoi[0].uv, chohan[0].uv, sizeof koiKoi[0].uv), 0);
    }
}

TEST_F(FontTest, AMissingGlyphIsReported) {
    struct Case {
        const char* text;
        bool missing;
    };
    const Case cases[] = {
        {"", false},        {"AB A", false},         {"A\r\nB\n", false}, {"A<Sign:3><Color:2>B", false},
        {"\x82\xA0", false}, {"ABC", true},           {"A\tB", true},      {"\xF0\x9F\x98\x80", true},
        {"\xE3\x81", true},  {"\x82\xA2", true},
    };
    for (const Case& c : cases) EXPECT_EQ(font->HasMissingGlyph(c.text), c.missing) << c.text;
    // A missing glyph draws nothing but keeps its room.
    const std::vector<DrawnQuad> q = Draw("ACA");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].left(), 124.0f);
}

TEST_F(FontTest, SizesFollowTheFaceNumberAndTheResetKeepsPositionAndAlignment) {
    EXPECT_EQ(font->SetSize(30), 24);
    EXPECT_EQ(font->m_halfAdvance, 15);
    EXPECT_EQ(font->m_linePitch, 30);
    EXPECT_EQ(font->m_glyphSize, 30);
    font->m_face = 4;
    EXPECT_EQ(font->SetSize(32), 30);
    EXPECT_EQ(font->m_glyphSize, 20);
    // Face 4 draws its glyphs at 20/32 of the size, centred in the same room.
    const std::vector<DrawnQuad> q = Draw("A");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].height(), 20.0f);
    EXPECT_FLOAT_EQ(q[0].top(), 206.0f);

    font->m_x = 77;
    font->m_y = 88;
    font->m_align = 36;
    font->m_colour = 0x80112233u;
    font->m_style = 3;
    font->m_scaleX = 3.0f;
    font->m_z = 100.0f;
    font->ResetDrawState();
    EXPECT_EQ(font->m_glyphSize, 15);  // the face number was still 4 while the size was set
    EXPECT_EQ(font->m_face, 0);
    EXPECT_EQ(font->m_x, 77);
    EXPECT_EQ(font->m_y, 88);
    EXPECT_EQ(font->m_align, 36);
    EXPECT_EQ(font->m_colour, 0xFFFFFFFFu);
    EXPECT_EQ(font->m_alpha, 255);
    EXPECT_EQ(font->m_style, 0);
    EXPECT_EQ(font->m_scaleX, 1.0f);
    EXPECT_EQ(font->m_z, 0.0f);
    EXPECT_EQ(font->m_edgeColour, 0xFF000000u);
    font->ResetDrawState();
    EXPECT_EQ(font->m_glyphSize, 24);
    // Proportional advance only for language 3.
    const int language = LanguageIndexStandIn;
    LanguageIndexStandIn = 0;
    font->SetProportional(1);
    EXPECT_EQ(font->m_proportional, 0);
    LanguageIndexStandIn = 3;
    font->SetProportional(1);
    EXPECT_EQ(font->m_proportional, 1);
    LanguageIndexStandIn = language;
}

TEST_F(FontTest, AfterTheResetAPrintIsPlainWhiteSize24TextWhereThePositionWasSet) {
    font->m_align = kFontAlignLeft | kFontAlignTop;
    const std::vector<DrawnQuad> plain = Draw("A");
    ASSERT_EQ(plain.size(), 1u);

    font->m_x = 300;
    font->m_y = 420;
    font->m_colour = 0x80102030u;
    font->m_alpha = -1;
    font->m_z = 512.0f;
    font->SetSize(40);
    font->m_scaleX = 2.0f;
    font->m_scaleY = 0.5f;
    font->m_flip = 3;
    font->m_style = kFontStyleEdge | kFontStyleShadow;
    font->m_edgeColour = 0xFF00FF00u;
    font->m_face = 2;
    font->m_altFace = 1;
    font->m_crop = 1;
    font->m_cropRect[2] = 0.5f;
    font->m_fixedLayout = 0;
    font->m_fixedX = font->m_fixedY = 0;
    font->m_gradient = 1;
    font->m_gradientColours[1] = 0xFF0000FFu;
    font->m_italic = 1;
    font->m_pageSet = 1;
    font->m_suppress = 1;
    font->ResetDrawState();
    EXPECT_EQ(font->m_pageSet, 1);  // the page set and the suppression are the caller's
    EXPECT_EQ(font->m_suppress, 1);
    EXPECT_EQ(font->m_edgeColour, 0xFF000000u);
    font->m_pageSet = 0;
    font->m_suppress = 0;
    font->m_proportional = 0;

    const std::vector<DrawnQuad> q = Draw("A");
    ASSERT_EQ(q.size(), 1u);  // no shadow, no edge
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q[0].colour[k], 0xFFFFFFFFu) << k;
        EXPECT_FLOAT_EQ(q[0].uv[k], plain[0].uv[k]) << k;  // neither mirrored nor cropped
        EXPECT_FLOAT_EQ(q[0].x[k], plain[0].x[k] + 200.0f) << k;  // upright, same size, at the new place
        EXPECT_FLOAT_EQ(q[0].y[k], plain[0].y[k] + 220.0f) << k;
    }
    EXPECT_EQ(q[0].priority, plain[0].priority);
    EXPECT_EQ(font->m_size, 24);
}

TEST_F(FontTest, DrawStateColoursStylesAndPriorityReachTheQuads) {
    font->m_z = 45056.0f;
    font->m_colour = 0x20FFFFFFu;
    font->m_alpha = -1;  // the colour word's alpha
    std::vector<DrawnQuad> q = Draw("A");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].priority, 0xB000);
    EXPECT_EQ(q[0].colour[0], 0x20FFFFFFu);
    font->m_alpha = 0x1FF;  // its low byte
    EXPECT_EQ(Draw("A")[0].colour[0] >> 24, 0xFFu);

    // A drop shadow goes behind the glyph in the shadow colour; an edge is four copies around it.
    font->m_alpha = 255;
    font->m_style = kFontStyleShadow;
    font->m_edgeColour = 0xFF000000u;
    q = Draw("AA");
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].colour[0], 0xFF000000u);
    EXPECT_EQ(q[1].colour[0], 0xFF000000u);
    EXPECT_FLOAT_EQ(q[0].left(), 102.0f);
    EXPECT_FLOAT_EQ(q[0].top(), 202.0f);
    EXPECT_EQ(q[2].colour[0], 0x20FFFFFFu | 0xFF000000u);
    font->m_style = kFontStyleEdge;
    EXPECT_EQ(Draw("A").size(), 5u);
    font->m_style = 0;

    // Gradient corners, mirrored texture coordinates and the last character's fade.
    font->m_gradient = 1;
    font->m_gradientColours[0] = 0xFF0000FFu;
    font->m_gradientColours[3] = 0xFFFF0000u;
    font->m_flip = 1;
    font->m_fadeLast = 1;
    font->m_fade = 0.5f;
    q = Draw("AA");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].colour[0], 0xFF0000FFu);  // top left
    EXPECT_EQ(q[0].colour[2], 0xFFFF0000u);  // bottom right
    EXPECT_FLOAT_EQ(q[0].uv[0], 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[0].uv[2], 0.0f);
    EXPECT_EQ(q[1].colour[0] >> 24, 128u);
}

TEST_F(FontTest, PrintsMoveThePenAndDebugLinesDrawWithTheirOwnState) {
    font->m_y = 100;
    font->Printf("%s\n%d\n", "A", 7);
    EXPECT_EQ(font->m_y, 148);
    EXPECT_STREQ(font->m_lastText, "A\n7\n");
    EXPECT_EQ(font->m_lastY, 100);
    font->m_suppress = 1;
    batch.clear();
    font->Printf("A");
    font->DebugPrintf("A");
    EXPECT_EQ(zelk_test::batched_quads().size(), 0u);
    EXPECT_EQ(font->DebugLineCount(), 0);
    font->m_suppress = 0;

    font->m_y = 10;
    font->m_colour = 0xFF00FF00u;
    font->DebugPrintf("A\n");
    font->m_colour = 0xFFFFFFFFu;
    font->DebugPrintf("AA");
    for (int i = 0; i < 300; ++i) font->DebugPrintf("B");
    EXPECT_EQ(font->DebugLineCount(), CFont::kDebugLineLimit);
    batch.clear();
    font->DrawDebugLines();
    const std::vector<DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 3u + 254u);
    EXPECT_EQ(q[0].colour[0], 0xFF00FF00u);
    EXPECT_FLOAT_EQ(q[0].top(), 10.0f);
    EXPECT_FLOAT_EQ(q[1].top(), 34.0f);  // the second line stands below the first
    EXPECT_EQ(q[1].colour[0], 0xFFFFFFFFu);
    EXPECT_EQ(font->m_colour, 0xFFFFFFFFu);
    font->ClearDebugLines();
    EXPECT_EQ(font->DebugLineCount(), 0);
}

TEST_F(FontTest, CaptionsAreCentredNearTheBottomAndLeaveTheStateAlone) {
    font->m_colour = 0xFF123456u;
    const std::vector<DrawnQuad> q = [&] {
        batch.clear();
        font->DrawText("AA", 255, 36, 40, 0);
        return zelk_test::batched_quads();
    }();
    // The edge's four copies, then the two glyphs.
    ASSERT_EQ(q.size(), 2u * 4u + 2u);
    const DrawnQuad& first = q[8];
    EXPECT_FLOAT_EQ(first.left(), 640.0f - 18.0f);  // two glyphs of 18
    EXPECT_LT(first.bottom(), 720.0f);
    EXPECT_GT(first.top(), 600.0f);
    EXPECT_EQ(first.colour[0], 0xFFFFFFFFu);
    EXPECT_EQ(font->m_colour, 0xFF123456u);
    EXPECT_EQ(font->m_size, 24);
    EXPECT_EQ(font->m_x, 100);
}

TEST_F(FontTest, WordWrapKeepsEveryLineWithinTheCallersWidth) {
    struct Case {
        const char* text;
        int32_t width;  // 1,920-wide units
        const char* separator;
        const char* want;
    };
    // At size 24 a letter is 12 wide; 120 units are 80 of the layout.
    const Case cases[] = {
        {"AAAA AAAA", 120, "\n", "AAAA\nAAAA"},
        {"AAAA AAAA", 200, "\n", "AAAA AAAA"},
        {"AA AA", 120, "\n", "AA AA"},
        {"AAAAAAAAAA", 120, "\n", "AAAAAA\nAAAA"},
        {"AAAA  AAAA", 120, "\r\n", "AAAA\r\nAAAA"},
        {"AA\nAA AA", 120, "\n", "AA\nAA AA"},
        {"A<Color:2>AAA AAAA", 120, "\n", "A<Color:2>AAA\nAAAA"},
        {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", 120, "\n", "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\n\xE3\x81\x82"},
    };
    char out[256];
    for (const Case& c : cases) {
        font->WordWrap(out, c.text, c.width, c.separator, sizeof out);
        EXPECT_STREQ(out, c.want) << c.text << " at " << c.width;
    }

    // A caller's width: the talk text of 1,660 units (1,106.67 of the layout) over words of 4 letters.
    std::string text;
    for (int i = 0; i < 60; ++i) text += i % 3 == 0 ? "AAAA " : "BB ";
    char wrapped[1024];
    font->WordWrap(wrapped, text.c_str(), 1660, "\n", sizeof wrapped);
    const float limit = 1660.0f * 1280.0f / 1920.0f;
    std::vector<std::string> lines;
    for (const char* line = wrapped; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        lines.emplace_back(line, end != nullptr ? end : line + std::strlen(line));
        line = end != nullptr ? end + 1 : line + lines.back().size();
    }
    ASSERT_GT(lines.size(), 1u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(font->GetTextWidth(lines[i].c_str()), limit) << lines[i];
        // Greedy: the next line's first word would not have fitted on this one.
        if (i + 1 < lines.size()) {
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(font->GetTextWidth((lines[i] + " " + next).c_str()), limit) << lines[i];
        }
    }

    // The output is cut at a whole character and always terminated.
    char small[8];
    EXPECT_EQ(font->WordWrap(small, "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", 3000, "\n", sizeof small), 6);
    EXPECT_STREQ(small, "\xE3\x81\x82\xE3\x81\x82");
}

TEST(FontFaces, BadFaceFilesFailWithAReasonAndNeverReadPastThem) {
    const std::string good = zelk_test::write_font_face(zelk_test::small_font_face());
    CFontFace face;
    char error[128];
    ASSERT_TRUE(face.Load(good.data(), good.size(), error, sizeof error)) << error;
    EXPECT_NE(face.Find('A'), nullptr);
    EXPECT_EQ(face.Find('C'), nullptr);
    EXPECT_EQ(face.Find(kFontSignBase + 3)->x, 48);
    // Every truncation fails (each copy on a heap block of its own size, for the address checker).
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        error[0] = '\0';
        EXPECT_FALSE(face.Load(cut.data(), cut.size(), error, sizeof error)) << n;
        EXPECT_NE(error[0], '\0') << n;
        EXPECT_FALSE(face.IsLoaded());
    }
    struct Case {
        const char* what;
        zelk_test::FontFaceSpec spec;
    };
    std::vector<Case> cases;
    auto spec = [] { return zelk_test::small_font_face(); };
    cases.push_back({"order", spec()});
    std::swap(cases.back().spec.glyphs[1], cases.back().spec.glyphs[2]);
    cases.push_back({"twice", spec()});
    cases.back().spec.glyphs[2].code = 'A';
    cases.push_back({"page", spec()});
    cases.back().spec.glyphs[1].page = 1;
    cases.push_back({"rectangle", spec()});
    cases.back().spec.glyphs[3].x = 60;
    cases.push_back({"cell", spec()});
    cases.back().spec.cellSize = 0;
    cases.push_back({"pages", spec()});
    cases.back().spec.pages.clear();
    cases.push_back({"code", spec()});
    cases.back().spec.glyphs.back().code = 0x110000;
    for (const Case& c : cases) {
        const std::string bytes = zelk_test::write_font_face(c.spec);
        error[0] = '\0';
        EXPECT_FALSE(face.Load(bytes.data(), bytes.size(), error, sizeof error)) << c.what;
        EXPECT_NE(error[0], '\0') << c.what;
    }
    // Header fields that lie about the tables.
    struct Patch {
        size_t at;
        uint32_t value;
    };
    const Patch patches[] = {{0, 0}, {4, 2}, {8, 1}, {20, 0xFFFFFFF}, {24, 0xFFFFFF0}, {28, 2}, {28, 0xFFFFFFF0u}};
    for (const Patch& p : patches) {
        std::string bytes = good;
        if (p.at == 4) {
            bytes[4] = static_cast<char>(p.value);
        } else {
            std::memcpy(&bytes[p.at], &p.value, 4);
        }
        EXPECT_FALSE(face.Load(bytes.data(), bytes.size(), error, sizeof error)) << p.at;
    }
    // A page whose data lies past the end.
    std::string bytes = good;
    const uint32_t far = static_cast<uint32_t>(good.size());
    std::memcpy(&bytes[32], &far, 4);
    EXPECT_FALSE(face.Load(bytes.data(), bytes.size(), error, sizeof error));
}

TEST(FontFaces, TheBuiltInFaceDrawsEveryCodePage932CharacterWithNoDataPresent) {
    CFont font;  // no file manager: the face file cannot be read
    font.UpdatePages();
    EXPECT_FALSE(font.HasFileFace(0));
    EXPECT_EQ(font.IsPageSetLoaded(0), 1);
    EXPECT_FALSE(font.HasMissingGlyph("\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE6\x99\x82\xE9\x96\x93 ABC xyz 123"));
    EXPECT_FALSE(font.HasMissingGlyph("\x8E\x9E\x8A\xD4\x81\x46\x25\x73"));  // Shift-JIS
    EXPECT_FALSE(font.HasMissingGlyph("<Sign:32>\xEF\xBD\xB1"));                   // half-width katakana
    EXPECT_TRUE(font.HasMissingGlyph("\xF0\x9F\x98\x80"));
    zelk_test::ScopedBatchList batch;
    font.m_proportional = 0;
    font.DrawText("A\xE3\x81\x82 ");
    const std::vector<DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].width(), 12.0f);
    EXPECT_FLOAT_EQ(q[1].width(), 24.0f);
    EXPECT_FLOAT_EQ(q[1].left(), 12.0f);
}

TEST(FontPages, FaceFilesArriveAtFrameStartAndBadOnesFallBackToTheBuiltInFace) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::FontFaceSpec mobile = zelk_test::small_font_face();
    mobile.extraPages = 1;
    mobile.glyphs.insert(mobile.glyphs.begin() + 3, zelk_test::font_glyph('C', 1, 16, 0, 0, 4, 4));  // a symbol page
    zelk_test::FontFaceSpec two = zelk_test::small_font_face();
    two.pages.push_back({});
    two.glyphs[1].page = 1;
    std::string broken = zelk_test::write_font_face(zelk_test::small_font_face());
    broken.resize(broken.size() - 1);
    FontFiles files({Member("face0.fnt", zelk_test::write_font_face(two)), Member("face1.fnt", broken),
                     Member("face_mobile.fnt", zelk_test::write_font_face(mobile)),
                     Member("mobile/mobile_kigou00.dds", zelk_test::sized_dds(4, 4, 3))});
    zelk_test::ScopedBatchList batch;
    CFont font;
    EXPECT_EQ(font.IsPageSetLoaded(0), 0);
    EXPECT_FALSE(font.HasFileFace(0));
    FontFiles::Arrive(font);
    EXPECT_EQ(font.IsPageSetLoaded(0), 1);
    ASSERT_TRUE(font.HasFileFace(0));
    font.ResetDrawState();
    font.DrawText("AB");
    std::vector<DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_GE(q[0].texture, 0);
    EXPECT_GE(q[1].texture, 0);
    EXPECT_NE(q[0].texture, q[1].texture);  // two pages, two textures

    // The alternative set: the mobile face and its symbol pages; drawn while the font kind asks for it.
    font.LoadAltPages(kFontAltMobile);
    EXPECT_EQ(font.IsPageSetLoaded(1), 0);
    FontFiles::Arrive(font);
    EXPECT_EQ(font.IsPageSetLoaded(1), 1);  // the 49 symbol pages not present have failed
    font.m_fontKind = 1;
    batch.clear();
    font.DrawText("C");
    q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_GE(q[0].texture, 0);
    EXPECT_FLOAT_EQ(q[0].uv[2], 1.0f);  // the whole 4 x 4 symbol page
    EXPECT_FALSE(font.HasMissingGlyph("C"));
    font.m_fontKind = 0;
    EXPECT_TRUE(font.HasMissingGlyph("C"));
    font.ReleaseAltPages();
    EXPECT_EQ(font.IsPageSetLoaded(1), 0);

    // A face variant whose file is cut short draws with the built-in face; -1 takes the font option's.
    CSystemData system;
    system.m_options[kFontVariantOption] = 1;
    CSystemData* const savedSystem = g_pSystemData;
    g_pSystemData = &system;
    font.UpdateFaceVariant(-1);
    g_pSystemData = savedSystem;
    EXPECT_EQ(font.GetFaceVariant(), 1);
    FontFiles::Arrive(font);
    EXPECT_EQ(font.IsPageSetLoaded(0), 1);
    EXPECT_FALSE(font.HasFileFace(0));
    EXPECT_FALSE(font.HasMissingGlyph("xyz"));
}


// Each header and page field that lies about the file is refused for its own reason, whatever the other
// checks would find later; the largest page count and a glyph that ends on its page's edge are taken.
TEST(FontFaces, FieldsThatLieAboutTheFileAreRefusedWithTheirOwnReason) {
    const std::string good = zelk_test::write_font_face(zelk_test::small_font_face());
    uint32_t pageTable = 0;
    std::memcpy(&pageTable, &good[24], 4);
    struct Case {
        const char* what;
        size_t at;
        size_t width;  // bytes patched, little-endian
        uint32_t value;
        const char* reason;  // null: the file is taken
    };
    const Case cases[] = {
        {"header size", 6, 2, 16, "header size 16"},
        {"too many pages", 16, 2, kFontMaxPages, "1 pages and 256 extra pages"},
        {"the most pages", 16, 2, kFontMaxPages - 1, nullptr},
        {"page table misaligned", 24, 4, pageTable + 2, "the page table"},
        {"page table over the header", 24, 4, 0, "the page table"},
        {"glyph table misaligned", 28, 4, pageTable + 16 + 2, "the character table"},
        {"glyph table over the header", 28, 4, 0, "the character table"},
        {"page data too short", pageTable + 4, 4, 3, "page 0 (3 bytes"},
        {"page width", pageTable + 8, 2, 0, "page 0 has no size"},
        {"page height", pageTable + 10, 2, 0, "page 0 has no size"},
    };
    CFontFace face;
    for (const Case& c : cases) {
        std::string bytes = good;
        std::memcpy(&bytes[c.at], &c.value, c.width);
        char error[128] = {};
        const bool loaded = face.Load(bytes.data(), bytes.size(), error, sizeof error);
        if (c.reason == nullptr) {
            EXPECT_TRUE(loaded) << c.what << ": " << error;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // U+3042 (glyph 3) is 16 x 16 on the 64 x 64 page: at x or y 48 it ends on the edge, at 49 a pixel past it.
    struct Edge {
        uint16_t x, y;
        bool taken;
    };
    for (const Edge e : {Edge{48, 48, true}, Edge{49, 0, false}, Edge{0, 49, false}}) {
        zelk_test::FontFaceSpec spec = zelk_test::small_font_face();
        spec.glyphs[3].x = e.x;
        spec.glyphs[3].y = e.y;
        const std::string bytes = zelk_test::write_font_face(spec);
        char error[128] = {};
        EXPECT_EQ(face.Load(bytes.data(), bytes.size(), error, sizeof error), e.taken) << e.x << "," << e.y;
        if (!e.taken) {
            EXPECT_NE(std::string(error).find("reaches past"), std::string::npos) << error;
        }
    }
}

// A glyph's texture coordinates are its rectangle over its page's own width and height; a glyph with no
// height draws nothing, and one on an extra page that the face's set does not load only moves the pen.
TEST(FontPages, GlyphsMapTheirRectangleOntoTheirPageAndExtraPagesTheSetLacksDrawNothing) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::FontFaceSpec face = zelk_test::small_font_face();
    face.pages = {zelk_test::FontPageSpec{128, 64, {}}};
    face.extraPages = 1;
    face.glyphs[1] = zelk_test::font_glyph('A', 0, 8, 8, 16, 8, 16);
    face.glyphs[2] = zelk_test::font_glyph('B', 0, 8, 0, 0, 8, 0);
    face.glyphs.insert(face.glyphs.begin() + 3, zelk_test::font_glyph('C', 1, 8, 0, 0, 4, 4));
    FontFiles files({Member("face0.fnt", zelk_test::write_font_face(face))});
    zelk_test::ScopedBatchList batch;
    CFont font;
    FontFiles::Arrive(font);
    ASSERT_TRUE(font.HasFileFace(0));
    font.ResetDrawState();
    font.m_proportional = 0;
    font.m_x = 100;
    font.m_y = 200;
    font.DrawText("CBA");
    const std::vector<DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].uv[0], 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(q[0].uv[1], 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[0].uv[2], 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(q[0].uv[3], 32.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[0].left(), 124.0f);  // 'C' and 'B' each stepped half the size 24
}

// Characters decode to their Unicode value: a malformed, overlong or out-of-range UTF-8 sequence, and a
// Shift-JIS pair that is not one, is one byte of "no character"; a valid pair that the code page leaves
// unassigned takes both bytes.
TEST(FontMarkup, CharactersDecodeOrBecomeOneByteOfNoCharacter) {
    struct Case {
        const char* text;
        bool sjis;
        uint32_t code;
        size_t bytes;
    };
    const Case cases[] = {
        {"\xC2\xA9", false, 0xA9, 2},
        {"\xC1\xBF", false, kFontNoCharacter, 1},  // overlong '\x7F'
        {"\xE0\xA0\x80", false, 0x800, 3},
        {"\xE0\x9F\xBF", false, kFontNoCharacter, 1},  // overlong U+07FF
        {"\xED\x9F\xBF", false, 0xD7FF, 3},
        {"\xED\xA0\x80", false, kFontNoCharacter, 1},  // a surrogate
        {"\xF0\x9F\x98\x80", false, 0x1F600, 4},
        {"\xF0\x8F\xBF\xBF", false, kFontNoCharacter, 1},  // overlong U+FFFF
        {"\xF4\x8F\xBF\xBF", false, 0x10FFFF, 4},
        {"\xF4\x90\x80\x80", false, kFontNoCharacter, 1},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false, kFontNoCharacter, 1},
        {"\xF0\x9F\x98" "A", false, kFontNoCharacter, 1},  // the last byte is no continuation
        {"\xA1", true, 0xFF61, 1},
        {"\xDF", true, 0xFF9F, 1},
        {"\x81\x40", true, 0x3000, 2},
        {"\x9F\xFC", true, 0x6ECC, 2},
        {"\xE0\x40", true, 0x6F3E, 2},
        {"\xFA\x40", true, 0x2170, 2},
        {"\x81\x7F", true, kFontNoCharacter, 1},
        {"\x85\x40", true, kFontNoCharacter, 2},  // unassigned in the code page
        {"\xF0\x40", true, kFontNoCharacter, 1},
    };
    for (const Case& c : cases) {
        uint32_t code = 0;
        EXPECT_EQ(FontReadChar(c.text, c.sjis, &code), c.bytes) << testing::PrintToString(c.text);
        EXPECT_EQ(code, c.code) << testing::PrintToString(c.text);
    }
}

// A tag name takes at most 47 characters, a number at most six digits and a width at most 400 per cent;
// past that the tag is text.
TEST(FontMarkup, TagNamesAndNumbersHaveTheirLongestLengths) {
    FontToken t;
    const std::string longest(kFontTagNameChars - 1, 'a');
    const std::string tag = "<Action:" + longest + ">";
    EXPECT_EQ(FontReadToken(tag.c_str(), false, &t), tag.size());
    EXPECT_STREQ(t.name, longest.c_str());
    const std::string longer = "<Action:" + longest + "a>";
    EXPECT_EQ(FontReadToken(longer.c_str(), false, &t), 1u);
    EXPECT_EQ(t.kind, kFontTokenChar);
    EXPECT_EQ(FontReadToken("<Sign:999999>", false, &t), 13u);
    EXPECT_EQ(t.value, 999999);
    EXPECT_EQ(FontReadToken("<Sign:1000000>", false, &t), 1u);
    EXPECT_EQ(t.kind, kFontTokenChar);
    EXPECT_EQ(FontReadToken("<Sign:7", false, &t), 1u);
    EXPECT_EQ(FontReadToken("<Sign:7x>", false, &t), 1u);
    EXPECT_EQ(FontReadToken("<FontW400>", false, &t), 10u);
    EXPECT_EQ(t.value, 400);
    EXPECT_EQ(FontReadToken("<FontW401>", false, &t), 1u);
    EXPECT_EQ(t.kind, kFontTokenChar);
}

}  // namespace

namespace {

// The recent-print ring keeps its order when the print count passes 2^31 and wraps.
TEST_F(FontTest, TheRecentPrintsStayInTheirRingWhenTheCountWraps) {
    font->m_prints = INT32_MAX;
    for (const char* text : {"one", "two", "three"}) font->Printf("%s", text);
    EXPECT_STREQ(font->m_recent[7].text, "one");
    EXPECT_STREQ(font->m_recent[0].text, "two");
    EXPECT_STREQ(font->m_recent[1].text, "three");
    EXPECT_EQ(font->m_prints, INT32_MIN + 2);
}

}  // namespace
