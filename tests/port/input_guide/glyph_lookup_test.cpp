#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "port/input_guide/glyph_requests.h"
#include "port/input_guide/glyph_table.h"
#include "port/input_guide/glyph_texture_holder.h"
#include "src/app/startup.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "tests/engine/input/input_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kUntouched = 0xDEADBEEFu;

struct Rect {
    float u, v, du, dv;
};

// The cell of a glyph name in texture units of its atlas side.
Rect CellRect(const char* name, float side) {
    const GlyphCell* c = FindGlyphCellByName(name);
    EXPECT_NE(c, nullptr) << name;
    if (c == nullptr) return {-1, -1, -1, -1};
    return {float(c->x) / side, float(c->y) / side, float(c->width) / side, float(c->height) / side};
}

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_FLOAT_EQ(got.u, want.u);
    EXPECT_FLOAT_EQ(got.v, want.v);
    EXPECT_FLOAT_EQ(got.du, want.du);
    EXPECT_FLOAT_EQ(got.dv, want.dv);
}

// The running input layer with its default bindings, the glyph table and maps, and the holder as start-up
// makes them; each atlas "arrives" with the handle 1000 + its size.
class GlyphLookup : public input_test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Start();
        language = g_LanguageWord.load();
        g_LanguageWord = 0x0409;
        build_input_glyph_table();
        build_text_glyph_button_map();
        ASSERT_EQ(g_pGuideTextureHolder, nullptr);
        holder = create_guide_texture_holder();
        for (auto& [size, loader] : holder->m_atlases) loader->texture = int32_t(1000 + size);
    }
    void TearDown() override {
        // The handles were never textures of the graphics layer.
        for (auto& [size, loader] : holder->m_atlases) loader->texture = -1;
        destroy_guide_texture_holder();
        free_input_glyph_table();
        free_glyph_button_maps();
        g_LanguageWord = language;
        InputTest::TearDown();
    }
    struct Result {
        bool found;
        uint32_t texture;
        Rect rect;
        int32_t size;
    };
    Result Lookup(uint32_t kind, uint32_t code, int32_t size = 24) {
        Result r{false, kUntouched, {}, size};
        r.found = holder->LookupGlyph(GlyphKey{kind, code}, &r.texture, &r.rect.u, &r.rect.v, &r.rect.du, &r.rect.dv,
                                      &r.size);
        return r;
    }

    BGuideTextureHolder* holder = nullptr;
    uint16_t language = 0;
};

TEST_F(GlyphLookup, TheSizeSettlesOnAnAtlasThatExists) {
    const struct {
        int32_t asked, used;
    } cases[] = {{23, 24}, {24, 24}, {25, 26}, {29, 30}, {31, 32}, {32, 32}, {33, 48}, {40, 48}, {47, 48},
                 {48, 48}, {49, 84}, {60, 84}, {83, 84}, {84, 84}, {85, 84}, {200, 84}, {22, 84}, {1, 84},
                 {0, 84},  {-1, 84}, {-5, 84}, {INT32_MAX - 1, 84}, {INT32_MAX, 84}, {INT32_MIN, 84}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const Result r = Lookup(1, 'B', c.asked);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.size, c.used);
        EXPECT_EQ(r.texture, uint32_t(1000 + c.used));
    }
}

TEST_F(GlyphLookup, CellsAreDividedByTheSideOfTheirAtlas) {
    // Known cells: B at 24 is (26, 1, 24, 24) of a 1024 atlas, at 48 (50, 1, 48, 48) of a 2048 one.
    ExpectRect(Lookup(1, 'B', 24).rect, {26.0f / 1024, 1.0f / 1024, 24.0f / 1024, 24.0f / 1024});
    ExpectRect(Lookup(1, 'B', 48).rect, {50.0f / 2048, 1.0f / 2048, 48.0f / 2048, 48.0f / 2048});
    ExpectRect(Lookup(3, 0, 24).rect, {231.0f / 1024, 76.0f / 1024, 24.0f / 1024, 24.0f / 1024});
    ExpectRect(Lookup(1, 1, 24).rect, {151.0f / 1024, 176.0f / 1024, 24.0f / 1024, 24.0f / 1024});  // mouse left
}

TEST_F(GlyphLookup, NamesFollowTheKindTheCodeAndTheLayout) {
    const struct {
        uint16_t layout;
        uint32_t kind, code;
        int32_t size;
        const char* name;
    } cases[] = {
        {0x0407, 1, 0x08, 24, "vk08GER_fs_24"},  // the layout's own glyph first
        {0x0409, 1, 0x08, 24, "vk08INT_fs_24"},
        {0x0804, 1, 0x08, 24, "vk08INT_fs_24"},  // CHI: no cells, the generic glyph
        {0x0416, 1, 0x08, 24, "vk08INT_fs_24"},  // BRA: no cells either
        {0x040C, 1, 0x08, 24, "vk08FRA_fs_24"},  {0x0410, 1, 0x08, 24, "vk08ITA_fs_24"},
        {0x080A, 1, 0x08, 24, "vk08SPA_fs_24"},  {0x0C0A, 1, 0x08, 24, "vk08ESP_fs_24"},
        {0x0816, 1, 0xDF, 24, "vkDFPOR_fs_24"},  {0x0415, 1, 0xDF, 24, "vkDFPOL_fs_24"},
        {0x0407, 1, 1, 24, "mouseleftINT_fs_24"},  // the "vk01GER" name has no cell
        {0x0409, 1, 2, 26, "mouserightINT_fs_26"}, {0x0409, 1, 257, 28, "mousewheelupINT_fs_28"},
        {0x0409, 1, 298, 30, "mousemoveallINT_fs_30"}, {0x0409, 1, 299, 32, "0116INT_fs_32"},
        {0x0409, 3, 3, 48, "xpad_3INT_fs_48"},   {0x0409, 4, 35, 24, "di_35INT_fs_24"},
        {0x0409, 5, 12, 84, "ds4_12INT_fs_84"},  {0x0409, 6, 2, 24, "nx_2INT_fs_24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_LanguageWord = c.layout;
        const Result r = Lookup(c.kind, c.code, c.size);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.texture, uint32_t(1000 + c.size));
        ExpectRect(r.rect, CellRect(c.name, c.size < 47 ? 1024.0f : 2048.0f));
    }
}

TEST_F(GlyphLookup, KeysAreShownAsTheLayoutPlacesThemAndPadButtonsStay) {
    Kb().SetLayout(0x040C040C);  // French: W is where Z is
    ExpectRect(Lookup(1, 'W').rect, CellRect("vk5AINT_fs_24", 1024.0f));
    Kb().SetLayout(0x08090809);  // UK: the names already show its keys
    ExpectRect(Lookup(1, 0xDF).rect, CellRect("vkDFINT_fs_24", 1024.0f));
    for (const uintptr_t layout : {uintptr_t(0x04070407), uintptr_t(0x040C040C)}) {
        Kb().SetLayout(layout);
        for (uint32_t button = 0; button < 36; ++button) {
            char name[32];
            std::snprintf(name, sizeof name, "di_%uINT_fs_24", button);
            SCOPED_TRACE(name);
            ExpectRect(Lookup(4, button).rect, CellRect(name, 1024.0f));
        }
    }
}

TEST_F(GlyphLookup, UnboundCodesAndKindsWithoutNamesGiveTheWholeTexture) {
    holder->m_buttonTextures[7][5] = new CFileTexture("probe.dds", 0, 0, false, 0, 0, 0, true);
    holder->m_buttonTextures[7][5]->texture = 77;
    const struct {
        uint32_t kind, code;
        bool found;
        uint32_t texture;
    } cases[] = {
        {1, 300, true, 0},  {3, 300, true, 0},  {6, 300, true, 0},
        {3, 255, true, 0},  {5, 255, true, 0},  // no pad button bound: no atlas patch either
        {0, 41, true, 0},   {2, 255, true, 0},  {2, 5, false, kUntouched},
        {7, 5, true, 77},   {7, 6, false, kUntouched}, {9, 5, false, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.code);
        const Result r = Lookup(c.kind, c.code);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.texture, c.texture);
        ExpectRect(r.rect, {0, 0, 1, 1});
    }
    holder->m_buttonTextures[7][5]->texture = -1;
}

TEST_F(GlyphLookup, AGlyphWithoutACellStillGetsItsAtlasAndALoadingAtlasItsHandle) {
    Result r = Lookup(3, 36);  // the pads have glyphs for 0-35
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.texture, 1024u);
    ExpectRect(r.rect, {0.1f, 0.1f, 0.1f, 0.1f});
    holder->m_atlases[24]->texture = -1;  // not there yet
    r = Lookup(1, 'B');
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.texture, 0xFFFFFFFFu);
    ExpectRect(r.rect, {26.0f / 1024, 1.0f / 1024, 24.0f / 1024, 24.0f / 1024});
    // Without the table the atlas is still answered, with no cell.
    free_input_glyph_table();
    r = Lookup(1, 'B');
    EXPECT_TRUE(r.found);
    ExpectRect(r.rect, {0.1f, 0.1f, 0.1f, 0.1f});
}

TEST_F(GlyphLookup, WithNoAtlasTheSizeStaysAndNothingIsFound) {
    BGuideTextureHolder empty;
    for (const int32_t asked : {23, -1}) {
        uint32_t texture = kUntouched;
        Rect rect{};
        int32_t size = asked;
        EXPECT_FALSE(empty.LookupGlyph(GlyphKey{1, 'B'}, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size));
        EXPECT_EQ(size, asked);
        EXPECT_EQ(texture, kUntouched);
        ExpectRect(rect, {0.1f, 0.1f, 0.1f, 0.1f});
    }
}

TEST_F(GlyphLookup, AtlasHandlesAreKnownAsAtlases) {
    EXPECT_TRUE(holder->IsAtlasTexture(1024));
    EXPECT_TRUE(holder->IsAtlasTexture(1084));
    EXPECT_FALSE(holder->IsAtlasTexture(1025));
    EXPECT_FALSE(holder->IsAtlasTexture(0xFFFFFFFFu));
}

// ---- the requests by sign, action and button code

struct Request {
    bool found;
    uint32_t texture;
    Rect rect;
};

TEST_F(GlyphLookup, SignsAndSpriteCodesShowTheBoundButtonOfTheDevice) {
    const auto sign = [](uint32_t code) {
        Request r{false, kUntouched, {-1, -1, -1, -1}};
        int32_t size = 24;
        r.found = FindSignGlyphCell(code, &r.texture, &r.rect.u, &r.rect.v, &r.rect.du, &r.rect.dv, &size, 4);
        return r;
    };
    // Sign 3 is pad button 0: on the keyboard the key of its action in Adventure, E.
    Request r = sign(3);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.texture, 1024u);
    ExpectRect(r.rect, CellRect("vk45INT_fs_24", 1024.0f));
    Kb().SetActiveDevice(kInputDeviceGamepad);
    r = sign(3);
    ExpectRect(r.rect, CellRect("xpad_0INT_fs_24", 1024.0f));
    // Sign 21 is accepted by the text but maps to no button.
    r = sign(21);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.texture, kUntouched);
    ExpectRect(r.rect, {0, 0, 1, 1});

    uint32_t texture = kUntouched;
    Rect rect{};
    int32_t size = 24;
    EXPECT_FALSE(FindGlyphCell(12, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size, 4));
    EXPECT_EQ(texture, kUntouched);
    ExpectRect(rect, {0, 0, 1, 1});
    EXPECT_TRUE(FindPadButtonGlyphCell(2, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size));
    ExpectRect(rect, CellRect("xpad_2INT_fs_24", 1024.0f));
}

TEST_F(GlyphLookup, ActionsShowTheirBindingAndTheStickPressItsOwnGlyph) {
    const auto action = [](uint32_t a, int32_t context) {
        Request r{false, kUntouched, {-1, -1, -1, -1}};
        int32_t size = 24;
        r.found = FindActionGlyphCell(a, &r.texture, &r.rect.u, &r.rect.v, &r.rect.du, &r.rect.dv, &size, context);
        return r;
    };
    // Triangle in Adventure is the space bar on the keyboard, button 3 on a pad.
    ExpectRect(action(eInputAction_Button_Triangle, 0).rect, CellRect("vk20INT_fs_24", 1024.0f));
    // Action 153 has no key in Combat: the font draws its own sign.
    Request r = action(153, 1);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.texture, 0u);
    ExpectRect(r.rect, {0, 0, 1, 1});
    // The stick press shows the DirectInput glyph on the keyboard, the pad family's own on a pad.
    ExpectRect(action(181, 0).rect, CellRect("di_35INT_fs_24", 1024.0f));
    Kb().SetActiveDevice(kInputDeviceLibrary);
    ExpectRect(action(181, 0).rect, CellRect("ds4_35INT_fs_24", 1024.0f));
    Kb().SetActiveDevice(kInputDeviceGamepad);
    ExpectRect(action(eInputAction_Button_Triangle, 0).rect, CellRect("xpad_3INT_fs_24", 1024.0f));
    r = action(153, 1);  // no button bound either
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.texture, 0u);
    ExpectRect(r.rect, {0, 0, 1, 1});
}

TEST_F(GlyphLookup, WithoutTheHolderOrTheInputServiceNoRequestFindsAGlyph) {
    uint32_t texture = kUntouched;
    Rect rect{};
    int32_t size = 24;
    destroy_guide_texture_holder();
    holder = new BGuideTextureHolder();  // for the tear-down
    EXPECT_FALSE(FindSignGlyphCell(3, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size, 4));
    EXPECT_FALSE(FindActionGlyphCell(181, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size, 4));
    EXPECT_EQ(texture, kUntouched);
    ExpectRect(rect, {0, 0, 1, 1});
    g_pGuideTextureHolder = holder;
    InputKeyboard* keyboard = g_pInputKeyboard.exchange(nullptr);
    EXPECT_FALSE(FindPadButtonGlyphCell(2, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size));
    EXPECT_FALSE(FindActionGlyphCell(181, &texture, &rect.u, &rect.v, &rect.du, &rect.dv, &size, 4));
    g_pInputKeyboard = keyboard;
    EXPECT_EQ(texture, kUntouched);
}

// The prompts in play: a text's sign tag and a sprite's button glyph draw from the atlas.
TEST_F(GlyphLookup, TextSignsAndSpriteGlyphsDrawTheAtlasCell) {
    zelk_test::ScopedBatchList batch;  // a 1080-line display: a 24 text asks for 36 pixels, drawn at 48
    Kb().SetActiveDevice(kInputDeviceGamepad);
    CFont font;
    font.ResetDrawState();
    font.m_x = 100;
    font.m_y = 200;
    font.DrawText("<Sign:3>");
    const std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texture, 1048);
    const Rect cell = CellRect("xpad_0INT_fs_48", 2048.0f);
    EXPECT_FLOAT_EQ(q[0].uv[0], cell.u);
    EXPECT_FLOAT_EQ(q[0].uv[1], cell.v);
    EXPECT_FLOAT_EQ(q[0].uv[2], cell.u + cell.du);
    EXPECT_FLOAT_EQ(q[0].uv[3], cell.v + cell.dv);

    CSprite sprite;
    sprite.SetSize(28.0f, 28.0f);
    sprite.SetGlyph(0);  // button code 0 is pad button 1
    EXPECT_TRUE(sprite.m_glyphShown);
    EXPECT_EQ(sprite.m_texture, 1048);
    const Rect b = CellRect("xpad_1INT_fs_48", 2048.0f);
    EXPECT_FLOAT_EQ(sprite.m_uv[0], b.u);
    EXPECT_FLOAT_EQ(sprite.m_uv[3], b.v + b.dv);

    // Button code 10 is pad button 24, which has no key: the sprite keeps its own picture.
    Kb().SetActiveDevice(kInputDeviceKeyboardMouse);
    CSprite unbound;
    unbound.SetTextureHandle(5);
    unbound.SetSize(28.0f, 28.0f);
    unbound.SetGlyph(10);
    EXPECT_FALSE(unbound.m_glyphShown);
    EXPECT_EQ(unbound.m_texture, 5);
    EXPECT_EQ(unbound.m_width, 28.0f);
}

// A sprite far larger than any atlas asks for the largest glyph size there is, and is drawn from the largest atlas.
TEST_F(GlyphLookup, AHugeSpriteDrawsItsGlyphFromTheLargestAtlas) {
    zelk_test::ScopedBatchList batch;
    Kb().SetActiveDevice(kInputDeviceGamepad);
    CSprite sprite;
    sprite.SetSize(1e30f, 1e30f);
    ASSERT_EQ(GlyphPixelSize(1e30f), INT32_MAX);
    sprite.SetGlyph(0);
    EXPECT_TRUE(sprite.m_glyphShown);
    EXPECT_EQ(sprite.m_texture, 1084);
    const Rect b = CellRect("xpad_1INT_fs_84", 2048.0f);
    EXPECT_FLOAT_EQ(sprite.m_uv[0], b.u);
    EXPECT_FLOAT_EQ(sprite.m_uv[3], b.v + b.dv);
}

// ---- the texture requests

class GlyphRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(cwd), 0); }
    zelk_test::TempDir dir;
    char cwd[PATH_MAX] = {};
};

TEST_F(GlyphRequests, TheFirstRequestLoadsEveryAtlasAndPadGlyphsLoadOnlyFromTheDisk) {
    dir.write("data/font_hd/Brix/xpad/3.dds", "x");
    dir.write("data/font_hd/Brix/ds4_pad/DS4_7.dds", "x");
    BGuideTextureHolder holder;
    EXPECT_FALSE(holder.RequestTexture(1, 0x41));  // keyboard glyphs come from the atlases
    ASSERT_EQ(holder.m_atlases.size(), 7u);
    for (const int32_t size : {24, 26, 28, 30, 32, 48, 84}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(holder.m_atlases.count(uint32_t(size)), 1u);
        const CFileTexture* atlas = holder.m_atlases[uint32_t(size)];
        EXPECT_EQ(atlas->texture, -1);
        std::string path = atlas->path;  // the file layer may fold the case
        for (char& ch : path) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(path.find("data/font_hd/brix/keyboard/pc_all_" + std::to_string(size) + ".dds"), std::string::npos)
            << atlas->path;
    }
    const CFileTexture* first = holder.m_atlases[24];
    EXPECT_FALSE(holder.RequestTexture(6, 3));  // the nx pad has no files of its own
    EXPECT_FALSE(holder.RequestTexture(3, 4));  // not on the disk
    EXPECT_TRUE(holder.m_buttonTextures.empty());
    EXPECT_TRUE(holder.RequestTexture(3, 3));
    EXPECT_TRUE(holder.RequestTexture(5, 7));
    EXPECT_TRUE(holder.RequestTexture(3, 3));  // asked again: the same loader
    EXPECT_EQ(holder.m_atlases.size(), 7u);
    EXPECT_EQ(holder.m_atlases[24], first);
    ASSERT_EQ(holder.m_buttonTextures.size(), 2u);
    ASSERT_EQ(holder.m_buttonTextures[3].size(), 1u);
    EXPECT_NE(std::string(holder.m_buttonTextures[3][3]->path).find("xpad/3.dds"), std::string::npos);
    EXPECT_EQ(holder.m_buttonTextures[5].count(7), 1u);
    uint32_t id = kUntouched;
    EXPECT_TRUE(holder.GetTextureId(holder.m_buttonTextures[3][3], &id));
    EXPECT_EQ(id, 0xFFFFFFFFu);  // still loading
    id = kUntouched;
    EXPECT_FALSE(holder.GetTextureId(nullptr, &id));
    EXPECT_EQ(id, kUntouched);
}

TEST_F(GlyphRequests, StartUpLoadsThePadGlyphFilesThatAreOnTheDisk) {
    for (const char* file : {"xpad/3.dds", "dinput_pad/DI_39.dds", "ds4_pad/DS4_0.dds", "xpad/40.dds",
                             "keyboard/pc_vk65_INT.dds"})
        dir.write(std::string("data/font_hd/Brix/") + file, "x");
    ASSERT_EQ(g_pGuideTextureHolder, nullptr);
    BGuideTextureHolder* holder = create_guide_texture_holder();
    EXPECT_EQ(holder->m_atlases.size(), 7u);
    ASSERT_EQ(holder->m_buttonTextures.size(), 3u);  // index 40 and keyboard files are never asked for
    EXPECT_EQ(holder->m_buttonTextures[3].size(), 1u);
    EXPECT_EQ(holder->m_buttonTextures[3].count(3), 1u);
    EXPECT_EQ(holder->m_buttonTextures[4].count(39), 1u);
    EXPECT_EQ(holder->m_buttonTextures[5].count(0), 1u);
    destroy_guide_texture_holder();
}

TEST(GlyphButtonPaths, EachPadFamilyHasItsFolderAndTheOthersNone) {
    EXPECT_EQ(BGuideTextureHolder::GetButtonTexturePath(1, 65), "data/font_hd/Brix/keyboard/pc_vk65_INT.dds");
    EXPECT_EQ(BGuideTextureHolder::GetButtonTexturePath(3, 12), "data/font_hd/Brix/xpad/12.dds");
    EXPECT_EQ(BGuideTextureHolder::GetButtonTexturePath(4, 0), "data/font_hd/Brix/dinput_pad/DI_0.dds");
    EXPECT_EQ(BGuideTextureHolder::GetButtonTexturePath(5, 39), "data/font_hd/Brix/ds4_pad/DS4_39.dds");
    for (const uint32_t kind : {0u, 2u, 6u, 7u}) EXPECT_EQ(BGuideTextureHolder::GetButtonTexturePath(kind, 1), "");
}

}  // namespace
