/*
 * Lays out, measures, wraps and draws marked-up text with a face read from a file, or with a
 * built-in face while no file face is loaded. StartSet begins the loads and UpdatePages, which has
 * to be called repeatedly, turns finished ones into faces and textures. Printing, measuring and
 * debug lines all go through Layout, which reads the text token by token and asks a Walker what
 * each token adds to the line; WordWrap uses the same Walker, so wrapped and drawn widths agree.
 * The draw state lives in the font itself, and printing moves its pen.
 */
#include "src/cse/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "engine/base/utf8_check.h"
#include "engine/gs/texture_handle.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "engine/system/debug_output.h"
#include "port/input_guide/glyph_requests.h"
#include "port/letterbox.h"
#include "src/cse/font_markup.h"
#include "src/cse/layout_internal.h"
#include "src/cse/sprite.h"
#include "src/file/file_base.h"
#include "src/msg/language_index.h"
#include "src/render_target/render_target.h"
#include "src/save_data/system_data.h"

namespace {
namespace font_draw {

constexpr int32_t kHeapCategory = 10;
constexpr float kShadowOffset = 2.0f;
constexpr float kEdgeOffset = 1.0f;
constexpr float kItalicSlant = 0.2f;
// Wrap widths are given on a 1920-wide scale and layout works on a 1280-wide one, so a wrap width
// of 300 is 200 layout units.
constexpr float kLayoutPerWrapUnit = 1280.0f / 1920.0f;
constexpr int32_t kCurrentContext = 4;
constexpr int32_t kDeviceKindsMeasured[5] = {1, 4, 5, 6, 3};

// Reads a face file or a page texture file whole and keeps its bytes until the font takes them.
class FontFileLoader : public CFileBase {
public:
    explicit FontFileLoader(const char* filePath) : CFileBase(filePath, kHeapCategory, kFileLoadAlloc, 0) {}
    void OnLoaded(uint32_t loadedSize, int32_t loadResult, uint32_t) override {
        // A failed load leaves bytes empty, and UpdatePages takes empty bytes as the sign of
        // failure.
        if (loadResult == 1 && buffer != nullptr) {
            const auto* p = static_cast<const uint8_t*>(buffer);
            bytes.assign(p, p + loadedSize);
        }
        // The bytes have been copied by now, so the loader's own block is freed here; an external
        // buffer belongs to someone else. Clearing the pointer keeps the freed block from being
        // used again.
        if (!externalBuffer) vqd::heap_free(buffer);
        buffer = nullptr;
    }
    std::vector<uint8_t> bytes;
};

int32_t MakeTexture(const uint8_t* data, size_t size) {
    vqd::heap_push_category(kHeapCategory, 0);
    const int32_t texture = vqd::gs_create_texture_from_memory(data, size, nullptr, -1, 0);
    vqd::heap_pop_category();
    return texture;
}

void ReleaseTextures(std::vector<int32_t>& textures) {
    for (int32_t& t : textures) {
        // Negative entries are pages without a texture. Each entry goes back to -1, so a second
        // call releases nothing twice.
        if (t >= 0) vqd::gs_release_texture(t);
        t = -1;
    }
}

// ASCII and the half-width katakana forms. It decides the width of a character the face lacks.
bool HalfWidthCode(uint32_t code) { return code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F); }

uint32_t WithAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha & 0xFF) << 24; }

// Multiplies two alphas as fractions of 255, rounded: 255 leaves the other value unchanged, and
// 128 with 128 gives 16511 / 255 = 64.
uint32_t ScaleAlpha(uint32_t argb, uint32_t alpha) { return WithAlpha(argb, ((argb >> 24) * alpha + 127) / 255); }

}  // namespace font_draw
}  // namespace

// One page set: its face read from a file (or none: the built-in face draws), the textures of the face's own
// pages and of its extra pages, and the loads still running.
struct CFont::PageSet {
    char path[vqd::kPathChars] = {};
    // Non-null while the face file is still loading; UpdatePages resets it on arrival, readable or
    // not. The entries of extraLoaders work the same way.
    std::unique_ptr<font_draw::FontFileLoader> loader;
    CFontFace face;
    std::vector<int32_t> textures;  // the face file's pages
    std::vector<std::unique_ptr<font_draw::FontFileLoader>> extraLoaders;
    std::vector<int32_t> extraTextures;

    // Dropping a set releases its textures, so ids taken from it must not be used after ReleaseSet
    // or StartSet.
    ~PageSet() {
        font_draw::ReleaseTextures(textures);
        font_draw::ReleaseTextures(extraTextures);
    }
};

namespace {
namespace font_draw {

// A text laid out with one draw state: what every token adds to the pen and, when drawn, its quad.
struct Item {
    // Without a quad the token still moves the pen by its advance but draws nothing.
    bool quad = false;
    bool glyph = false;  // a glyph of the face (counted for the fade of the last character)
    float advance = 0.0f;
    float width = 0.0f, height = 0.0f;
    int32_t texture = -1;
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool atlas = false;  // a button glyph: drawn in its own colours
};

struct FaceView {
    const CFontFace* face;
    const std::vector<int32_t>* textures;
    const std::vector<int32_t>* extra;
};

}  // namespace font_draw
}  // namespace

CFont::CFont() {
    if (!CFontBuiltinFace(&m_builtin)) vqd::debug_print("CFont: the built-in face does not unpack\n");
    char error[128] = {};
    if (!m_builtin.empty() && !m_builtinFace.Load(m_builtin.data(), m_builtin.size(), error, sizeof error))
        vqd::debug_print("CFont: the built-in face: %s\n", error);
    // The unpacked bytes are dropped once the face has read them; UpdatePages later takes the page
    // data from m_builtinFace.
    m_builtin.clear();
    m_builtin.shrink_to_fit();
    // No texture is made here. The entries stay -1 until the first UpdatePages call.
    m_builtinTextures.assign(static_cast<size_t>(m_builtinFace.PageCount()), -1);
    ResetDrawState();
    UpdateFaceVariant(-1);
}

CFont::~CFont() {
    for (auto& s : m_sets) s.reset();
    font_draw::ReleaseTextures(m_builtinTextures);
}

// ---- draw state

void CFont::SetScreenAnchor(CFont* font, int32_t x, int32_t y) {
    if (font == nullptr) return;
    constexpr int32_t kScreenTarget = 2;
    const float width = CRenderTarget::GetWidth(kScreenTarget), height = CRenderTarget::GetHeight(kScreenTarget);
    // Positions are kept 7.5% inside the target: 96 units on a width of 1280.
    const int32_t marginX = int32_t(width * 0.075f), marginY = int32_t(height * 0.075f);
    font->m_align &= ~(kFontAlignLeft | kFontAlignCentreX | kFontAlignRight | kFontAlignTop | kFontAlignCentreY |
                       kFontAlignBottom);
    // A positive x counts from the left margin and aligns left; zero or less counts back from the
    // right margin and aligns right. On a 1280-wide target x = 10 gives 106, x = 0 gives 1184 and
    // x = -10 gives 1174. The y value works the same way from top and bottom.
    if (x > 0) {
        font->m_x = x + marginX;
        font->m_align |= kFontAlignLeft;
    } else {
        font->m_x = int32_t(width) - marginX + x;
        font->m_align |= kFontAlignRight;
    }
    if (y > 0) {
        font->m_y = y + marginY;
        font->m_align |= kFontAlignTop;
    } else {
        font->m_y = int32_t(height) - marginY + y;
        font->m_align |= kFontAlignBottom;
    }
}

// Position and alignment are not touched here, so a caller that needs them fresh must set them
// itself.
void CFont::ResetDrawState() {
    m_colour = 0xFFFFFFFFu;
    m_z = 0.0f;
    m_alpha = 255;
    SetSize(24);  // the glyph size follows the face number still set
    m_scaleX = m_scaleY = 1.0f;
    m_flip = 0;
    m_style = 0;
    m_face = 0;
    m_altFace = 0;
    m_crop = 0;
    m_cropRect[0] = m_cropRect[1] = 0.0f;
    m_cropRect[2] = m_cropRect[3] = 1.0f;
    for (uint32_t& c : m_gradientColours) c = 0xFFFFFFFFu;
    SetProportional(1);
    m_gradient = 0;
    m_edgeColour = 0xFF000000u;
    m_italic = 0;
    m_fixedLayout = m_fixedX = m_fixedY = 1;
}

int32_t CFont::SetSize(int32_t size) {
    const int32_t previous = m_size;
    m_size = size;
    m_halfAdvance = size / 2;
    // Overwrites any line pitch set earlier, so a special pitch has to be set after the size, as
    // DrawCaption does.
    m_linePitch = size;
    // Face 4 draws smaller glyphs in an unchanged advance: size 32 gives glyphs of 32 * 20 / 32 =
    // 20 while the half advance stays 16.
    m_glyphSize = m_face == 4 ? size * 20 / 32 : size;
    return previous;
}

// Proportional spacing can be switched on only under language index 3; under the others each
// character takes a full or half cell.
void CFont::SetProportional(int32_t value) { m_proportional = GetLanguageIndex() == 3 ? value : 0; }

// ---- faces and pages

void CFont::StartSet(int32_t set, const char* path, int32_t symbolPages) {
    // The old set goes first, with its textures and any load still running, so until the new face
    // arrives this set has no face of its own.
    ReleaseSet(set);
    auto s = std::make_unique<PageSet>();
    std::snprintf(s->path, sizeof s->path, "%s", path);
    s->loader = std::make_unique<font_draw::FontFileLoader>(path);
    for (int32_t i = 0; i < symbolPages; ++i) {
        char page[vqd::kPathChars];
        std::snprintf(page, sizeof page, "data/font/mobile/mobile_kigou%02d.dds", i);
        s->extraLoaders.push_back(std::make_unique<font_draw::FontFileLoader>(page));
    }
    // One slot for each symbol page, -1 until its file has become a texture. A glyph on such a
    // page keeps its advance but is not drawn.
    s->extraTextures.assign(static_cast<size_t>(symbolPages), -1);
    m_sets[set] = std::move(s);
}

void CFont::ReleaseSet(int32_t set) { m_sets[set].reset(); }

void CFont::UpdateFaceVariant(int32_t variant) {
    // A negative variant means the one stored in the system data.
    if (variant < 0) variant = CSystemData::GetOption(g_pSystemData, kFontVariantOption);
    // The set is tested as well as the number, so the first call loads even if the variant happens
    // to match.
    if (variant == m_variant && m_sets[0] != nullptr) return;
    m_variant = variant;
    char path[vqd::kPathChars];
    std::snprintf(path, sizeof path, "data/font/face%d.fnt", variant);
    StartSet(0, path, 0);
}

void CFont::LoadAltPages(int32_t kind) {
    static const char* const kAltFaces[4] = {nullptr, "data/font/face_mobile.fnt", "data/font/face_cabaret.fnt",
                                             "data/font/face_darts.fnt"};
    m_altKind = kind;
    // An unknown kind is treated as none and releases the alternative set, after which ActiveSet
    // falls back to set 0.
    if (kind <= kFontAltNone || kind > kFontAltDarts) {
        m_altKind = kFontAltNone;
        ReleaseSet(1);
        return;
    }
    StartSet(1, kAltFaces[kind], kind == kFontAltMobile ? kFontMobileSymbolPages : 0);
}

void CFont::ReleaseAltPages() {
    m_altKind = kFontAltNone;
    ReleaseSet(1);
}

void CFont::UpdatePages() {
    ++m_pageUpdates;
    // The flag starts negative and is set once, so the built-in textures are made on the first
    // call only. IsPageSetLoaded also waits for it.
    if (m_builtinTexturesMade < 0) {
        m_builtinTexturesMade = 1;
        for (int32_t p = 0; p < m_builtinFace.PageCount(); ++p) {
            const FontPage& page = m_builtinFace.Page(p);
            m_builtinTextures[static_cast<size_t>(p)] = font_draw::MakeTexture(m_builtinFace.PageBytes(p), page.size);
        }
    }
    for (auto& s : m_sets) {
        if (s == nullptr) continue;
        if (s->loader != nullptr && s->loader->IsLoaded()) {
            char error[128] = {};
            if (s->loader->bytes.empty()) {
                vqd::debug_print("CFont: %s could not be read; the built-in face draws\n", s->path);
            } else if (!s->face.Load(s->loader->bytes.data(), s->loader->bytes.size(), error, sizeof error)) {
                vqd::debug_print("CFont: %s: %s; the built-in face draws\n", s->path, error);
            } else {
                // Extra pages the face names past those the set loads draw nothing.
                s->textures.assign(static_cast<size_t>(s->face.PageCount()), -1);
                for (int32_t p = 0; p < s->face.PageCount(); ++p)
                    s->textures[static_cast<size_t>(p)] = font_draw::MakeTexture(s->face.PageBytes(p), s->face.Page(p).size);
            }
            // Reset after a failure too, so a broken file is reported once and does not leave
            // IsPageSetLoaded waiting.
            s->loader.reset();
        }
        for (size_t i = 0; i < s->extraLoaders.size(); ++i) {
            auto& l = s->extraLoaders[i];
            if (l == nullptr || !l->IsLoaded()) continue;
            if (!l->bytes.empty()) s->extraTextures[i] = font_draw::MakeTexture(l->bytes.data(), l->bytes.size());
            // A symbol page that could not be read keeps its -1 but counts as finished.
            l.reset();
        }
    }
}

int32_t CFont::IsPageSetLoaded(int32_t set) const {
    if (set < 0 || set > 1 || m_sets[set] == nullptr) return 0;
    const PageSet& s = *m_sets[set];
    // Loaded means that nothing is pending. A set whose face file failed also returns 1, and
    // HasFileFace tells the two apart.
    if (s.loader != nullptr || m_builtinTexturesMade < 0) return 0;
    for (const auto& l : s.extraLoaders)
        if (l != nullptr) return 0;
    return 1;
}

bool CFont::HasFileFace(int32_t set) const {
    return set >= 0 && set <= 1 && m_sets[set] != nullptr && m_sets[set]->face.IsLoaded();
}

const void* CFont::MeasuringFace() {
    PageSet* set = ActiveSet();
    return set != nullptr && set->face.IsLoaded() ? static_cast<const void*>(&set->face) : &m_builtinFace;
}

CFont::PageSet* CFont::ActiveSet() {
    // The alternative set is used only while it exists; otherwise set 0 answers, and that can be
    // null as well, so callers test the result.
    const bool alternative = (m_fontKind == 1 || m_pageSet == 1) && m_sets[1] != nullptr;
    return alternative ? m_sets[1].get() : m_sets[0].get();
}

// ---- layout

namespace {
namespace font_draw {

// Turns one token into its size, advance and texture under the current draw state. Colour and
// width share belong to the caller, so each pass over a text can start afresh and WordWrap can
// rewind them. It keeps a reference to the draw state, not a copy.
class Walker {
public:
    Walker(const CFontDrawState& state, const FaceView& view) : s_(state), view_(view) {}

    // One token's item; false for a token that adds nothing (a break, a tag that only changes state).
    bool Next(const FontToken& t, Item* out, uint32_t* colour, bool* colourSet, float* widthShare) {
        *out = Item{};
        switch (t.kind) {
            case kFontTokenChar: Character(t.code, *widthShare, out); return true;
            case kFontTokenColour:
                *colour = t.value >= kAnimatedUiColorBase ? GetAnimatedUiColor(t.value) : GetUiColor(t.value);
                *colourSet = true;
                return false;
            case kFontTokenColourRgba:
                *colour = t.code;
                *colourSet = true;
                return false;
            case kFontTokenColourDefault: *colourSet = false; return false;
            // The tag holds a percentage: 50 halves the widths and advances of the characters that
            // follow, until the next width tag.
            case kFontTokenWidth: *widthShare = static_cast<float>(t.value) / 100.0f; return false;
            case kFontTokenSign: Sign(static_cast<uint32_t>(t.value), *widthShare, out); return true;
            case kFontTokenAction: Action(t, out); return true;
            default: return false;
        }
    }

private:
    // Built from the halved size, so an odd size loses a unit: size 25 has a half advance of 12
    // and a full one of 24.
    float Full(float share) const { return 2.0f * static_cast<float>(s_.m_halfAdvance) * s_.m_scaleX * share; }

    void Character(uint32_t code, float share, Item* out) const {
        const CFontFace& face = *view_.face;
        const FontGlyph* g = face.Find(code);
        // A character the face lacks leaves a gap of its usual width, so the rest of the line
        // keeps its place.
        if (g == nullptr) {
            out->advance = HalfWidthCode(code) ? Full(share) * 0.5f : Full(share);
            return;
        }
        Glyph(*g, share, out);
    }

    void Glyph(const FontGlyph& g, float share, Item* out) const {
        const CFontFace& face = *view_.face;
        const float cell = static_cast<float>(face.CellSize());
        if (s_.m_proportional != 0) {
            // Uses the text size, not the glyph size: a glyph advance of 20 in a 32-unit cell at
            // size 24 moves the pen 15 units, before scale and share.
            out->advance = static_cast<float>(g.advance) * static_cast<float>(s_.m_size) / cell * s_.m_scaleX * share;
        } else {
            out->advance = face.IsHalfWidth(g) ? Full(share) * 0.5f : Full(share);
        }
        out->glyph = true;
        // An empty glyph, such as a space, keeps its advance but makes no quad.
        if (g.w == 0 || g.h == 0) return;
        float pw = 0.0f, ph = 0.0f;
        if (g.page < face.PageCount()) {
            out->texture = (*view_.textures)[g.page];
            pw = face.Page(g.page).width;
            ph = face.Page(g.page).height;
        } else {
            // Page numbers past the face's own pages run on into the set's extra pages: with 2
            // face pages, page 3 is extra page 1.
            const size_t extra = g.page - static_cast<size_t>(face.PageCount());
            // The advance is already set at this point, so text does not shift when a late page
            // arrives; the glyph simply starts to appear.
            if (view_.extra == nullptr || extra >= view_.extra->size() || (*view_.extra)[extra] < 0) return;
            out->texture = (*view_.extra)[extra];
            pw = static_cast<float>(vqd::gs_get_texture_width(out->texture));
            ph = static_cast<float>(vqd::gs_get_texture_height(out->texture));
            if (pw <= 0.0f || ph <= 0.0f) return;
        }
        const float glyph = static_cast<float>(s_.m_glyphSize) / cell;
        out->quad = true;
        out->width = static_cast<float>(g.w) * glyph * s_.m_scaleX * share;
        out->height = static_cast<float>(g.h) * glyph * s_.m_scaleY;
        // Pixel positions on the page become texture coordinates in 0..1, which is why the page
        // size must be known and above zero.
        out->uv[0] = g.x / pw;
        out->uv[1] = g.y / ph;
        out->uv[2] = (g.x + g.w) / pw;
        out->uv[3] = (g.y + g.h) / ph;
    }

    // An atlas glyph of the input device: height the text size, width by its aspect.
    bool Atlas(uint32_t texture, float u, float v, float du, float dv, Item* out) const {
        // The callers start du and dv at 1, so a lookup that left them alone is refused here
        // instead of drawing a whole texture as one button.
        if (du > 0.99f || du <= 0.0f || dv <= 0.0f) return false;
        out->quad = true;
        out->atlas = true;
        out->texture = static_cast<int32_t>(texture);
        out->height = static_cast<float>(s_.m_size) * s_.m_scaleY;
        // A cell with du twice dv at size 24 is 24 high and 48 wide. The width tag's share is not
        // passed in, so it does not squeeze buttons.
        out->width = static_cast<float>(s_.m_size) * s_.m_scaleX * du / dv;
        out->advance = out->width;
        out->uv[0] = u;
        out->uv[1] = v;
        out->uv[2] = u + du;
        out->uv[3] = v + dv;
        return true;
    }

    void Sign(uint32_t code, float share, Item* out) const {
        uint32_t texture = 0;
        float u = 0, v = 0, du = 1, dv = 1;
        int32_t pixels = GlyphPixelSize(static_cast<float>(s_.m_size));
        if (FindSignGlyphCell(code, &texture, &u, &v, &du, &dv, &pixels, kCurrentContext) &&
            Atlas(texture, u, v, du, dv, out))
            return;
        // The face's own sign glyph, a full-width character.
        const FontGlyph* g = code <= 0xFFFF ? view_.face->Find(kFontSignBase + code) : nullptr;
        if (g != nullptr) Glyph(*g, share, out);
        // Replaces the advance Glyph worked out, so a sign from the face takes a full cell even
        // with proportional spacing or when the face has none.
        out->advance = Full(share);
        // Signs are not counted as glyphs, so the fade of the last character falls on a real
        // character.
        out->glyph = false;
    }

    void Action(const FontToken& t, Item* out) const {
        const InputBindingConfig* config = g_pInputBindingConfig;
        // Without a binding configuration, or when no button is found below, the item stays empty
        // and takes no room on the line.
        if (config == nullptr) return;
        const int32_t action = config->GetActionId(t.name);
        // A tag that names no context is looked up in the current one.
        const int32_t context = t.context[0] != '\0' ? config->GetContextId(t.context) : kCurrentContext;
        uint32_t texture = 0;
        float u = 0, v = 0, du = 1, dv = 1;
        int32_t pixels = GlyphPixelSize(static_cast<float>(s_.m_size));
        if (FindActionGlyphCell(static_cast<uint32_t>(action), &texture, &u, &v, &du, &dv, &pixels, context))
            Atlas(texture, u, v, du, dv, out);
    }

    const CFontDrawState& s_;
    FaceView view_;
};

}  // namespace font_draw
}  // namespace

void CFont::Layout(const char* text, bool draw, float* widest, int32_t* lines, float* lastLine) {
    using namespace font_draw;
    *widest = 0.0f;
    *lines = 1;
    *lastLine = 0.0f;
    if (text == nullptr) return;
    PageSet* set = ActiveSet();
    const bool fileFace = set != nullptr && set->face.IsLoaded();
    const FaceView view{fileFace ? &set->face : &m_builtinFace, fileFace ? &set->textures : &m_builtinTextures,
                        set != nullptr ? &set->extraTextures : nullptr};
    // The encoding is judged once for the whole text: one invalid UTF-8 sequence makes all of it
    // read as Shift-JIS. Plain ASCII is valid UTF-8.
    const bool sjis = !IsValidUtf8(text);
    Walker walker(*this, view);

    // Measure: the width of every line and the glyphs of the face drawn.
    std::vector<float> widths(1, 0.0f);
    int32_t glyphs = 0;
    {
        uint32_t colour = 0;
        bool colourSet = false;
        float share = 1.0f;
        FontToken t;
        for (const char* p = text; size_t n = FontReadToken(p, sjis, &t); p += n) {
            if (t.kind == kFontTokenBreak) {
                // A break at the very end opens an empty last line, so "a" followed by a break
                // counts as 2 lines with a last width of 0.
                widths.push_back(0.0f);
                continue;
            }
            Item item;
            if (!walker.Next(t, &item, &colour, &colourSet, &share)) continue;
            widths.back() += item.advance;
            // Uses the same test as the draw loop; the two must stay alike, or the fade would land
            // on the wrong character.
            glyphs += item.glyph && item.quad ? 1 : 0;
        }
    }
    *lines = static_cast<int32_t>(widths.size());
    *widest = *std::max_element(widths.begin(), widths.end());
    *lastLine = widths.back();
    // The three results are complete here, so measuring stops before any drawing value is worked
    // out.
    if (!draw) return;

    const float pitch = static_cast<float>(m_linePitch) * m_scaleY;
    const float lineHeight = static_cast<float>(m_size) * m_scaleY;
    const float total = pitch * static_cast<float>(widths.size());
    const float x = static_cast<float>(m_x), y = static_cast<float>(m_y);
    // With y = 100 and three lines of pitch 24 the block is 72 high: centred it starts at 64,
    // bottom-aligned at 28, top-aligned at 100.
    const float top = (m_align & kFontAlignCentreY) != 0 ? y - total * 0.5f : ((m_align & kFontAlignBottom) != 0 ? y - total : y);
    // An m_alpha of -1 keeps the alpha inside m_colour; any other value replaces it with its low 8
    // bits.
    const uint32_t alpha = m_alpha == -1 ? m_colour >> 24 : static_cast<uint32_t>(m_alpha) & 0xFF;
    // The depth becomes a 16-bit drawing priority, rounded and held within 0..65535 so that it
    // cannot wrap.
    const uint16_t priority = static_cast<uint16_t>(std::clamp(std::lround(m_z), 0L, 0xFFFFL));
    const uint32_t base = WithAlpha(m_colour, alpha);

    // Shadows and edges first, so that no glyph's shadow covers a glyph before it; then the glyphs.
    struct Offset {
        float dx, dy;
    };
    std::vector<Offset> under;
    if ((m_style & kFontStyleShadow) != 0) under.push_back({kShadowOffset * m_scaleX, kShadowOffset * m_scaleY});
    if ((m_style & kFontStyleEdge) != 0) {
        const float ex = kEdgeOffset * m_scaleX, ey = kEdgeOffset * m_scaleY;
        under.insert(under.end(), {{-ex, 0.0f}, {ex, 0.0f}, {0.0f, -ey}, {0.0f, ey}});
    }
    // One pass for each offset and a last one for the text itself. Shadow and edge together make
    // five passes underneath and the body as the sixth.
    for (size_t pass = 0; pass <= under.size(); ++pass) {
        const bool body = pass == under.size();
        const Offset shift = body ? Offset{0.0f, 0.0f} : under[pass];
        // Tags are read again in each pass, so colour, share, line and pen have to start from the
        // beginning every time.
        uint32_t colour = 0;
        bool colourSet = false;
        float share = 1.0f;
        size_t line = 0;
        float pen = 0.0f;
        int32_t glyph = 0;
        FontToken t;
        for (const char* p = text; size_t n = FontReadToken(p, sjis, &t); p += n) {
            if (t.kind == kFontTokenBreak) {
                ++line;
                pen = 0.0f;
                continue;
            }
            Item item;
            if (!walker.Next(t, &item, &colour, &colourSet, &share)) continue;
            // The index stays in range because this loop reads the same tokens as the measuring
            // loop and so meets the same breaks.
            const float lineWidth = widths[line];
            const float left = (m_align & kFontAlignCentreX) != 0 ? x - lineWidth * 0.5f
                                                                  : ((m_align & kFontAlignRight) != 0 ? x - lineWidth : x);
            // The quad is centred in its advance: a glyph 20 wide in an advance of 24 starts 2
            // units in. Vertically it is centred in the text size, not in the line pitch.
            const float qx = left + pen + (item.advance - item.width) * 0.5f + shift.dx;
            const float qy = top + pitch * static_cast<float>(line) + (lineHeight - item.height) * 0.5f + shift.dy;
            // Moved before the quad test, so spaces and glyphs whose page is not there yet still
            // push the pen on.
            pen += item.advance;
            if (!item.quad) continue;
            // The count rises only for glyphs of the face, and the last of them matches the total
            // from the measuring loop.
            const bool last = item.glyph && ++glyph == glyphs;
            // Buttons are drawn in the body pass only and get no shadow or edge.
            if (!body && item.atlas) continue;
            // Colours TL, BL, BR, TR (the corner order of the batch).
            uint32_t corners[4];
            // A tagged colour has its own alpha multiplied by the text's alpha, while the base
            // colour already carries it.
            uint32_t textColour = colourSet ? ScaleAlpha(colour, alpha) : base;
            uint32_t a = textColour >> 24;
            // Also applies in the passes underneath, so the last character fades together with its
            // shadow and edge. Alpha 200 at a fade of 0.25 gives 50.
            if (last && m_fadeLast != 0) a = static_cast<uint32_t>(std::lround(static_cast<float>(a) * std::clamp(m_fade, 0.0f, 1.0f)));
            if (!body) {
                const uint32_t c = ScaleAlpha(m_edgeColour, a);
                std::fill(std::begin(corners), std::end(corners), c);
            } else if (item.atlas) {
                std::fill(std::begin(corners), std::end(corners), WithAlpha(0xFFFFFFu, a));
            } else if (m_gradient != 0) {
                // The gradient colours are stored top-left, top-right, bottom-left, bottom-right,
                // and this table puts them into the batch's corner order.
                static constexpr int kFromGradient[4] = {0, 2, 3, 1};
                // A gradient replaces the text colour, tagged colours included; only the alpha
                // worked out above is kept.
                for (int i = 0; i < 4; ++i) corners[i] = ScaleAlpha(m_gradientColours[kFromGradient[i]], a);
            } else {
                std::fill(std::begin(corners), std::end(corners), WithAlpha(textColour, a));
            }
            float rect[4] = {qx, qy, qx + item.width, qy + item.height};
            float uv[4] = {item.uv[0], item.uv[1], item.uv[2], item.uv[3]};
            // Quad and texture coordinates are cut by the same fractions, so the glyph is trimmed
            // and not squeezed: a right edge of 0.5 shows the left 10 units of a glyph 20 wide.
            if (m_crop != 0) {
                const float w = item.width, h = item.height, du = uv[2] - uv[0], dv = uv[3] - uv[1];
                rect[0] = qx + w * m_cropRect[0];
                rect[2] = qx + w * m_cropRect[2];
                rect[1] = qy + h * m_cropRect[1];
                rect[3] = qy + h * m_cropRect[3];
                const float u0 = item.uv[0], v0 = item.uv[1];
                uv[0] = u0 + du * m_cropRect[0];
                uv[2] = u0 + du * m_cropRect[2];
                uv[1] = v0 + dv * m_cropRect[1];
                uv[3] = v0 + dv * m_cropRect[3];
            }
            // Done after the crop, so the part that is left is mirrored in place.
            if ((m_flip & 1) != 0) std::swap(uv[0], uv[2]);
            if ((m_flip & 2) != 0) std::swap(uv[1], uv[3]);
            // Only the two top corners move right, by a fifth of the cropped height: 4.8 units for
            // a quad 24 high.
            const float slant = m_italic != 0 ? (rect[3] - rect[1]) * kItalicSlant : 0.0f;
            float points[8] = {rect[0] + slant, rect[1], rect[0], rect[3], rect[2], rect[3], rect[2] + slant, rect[1]};
            if (m_fixedLayout == 0 && (m_fixedX != 0 || m_fixedY != 0)) {
                float mapped[8];
                // All four corners are mapped in a copy, and only the axes asked for are taken
                // back from it.
                std::memcpy(mapped, points, sizeof mapped);
                Brix::adjust_points(mapped, 4, false);
                for (int i = 0; i < 4; ++i) {
                    if (m_fixedX != 0) points[2 * i] = mapped[2 * i];
                    if (m_fixedY != 0) points[2 * i + 1] = mapped[2 * i + 1];
                }
            }
            cse_system::BatchQuad(points, corners, item.texture, uv, priority, 0, false);
        }
    }
}

// ---- printing

void CFont::Draw(int32_t mode, const char* text) {
    std::snprintf(m_lastText, sizeof m_lastText, "%s", text);
    // The starting point is kept before the pen moves, because the new x is counted from it.
    m_lastX = m_x;
    m_lastY = m_y;
    m_lastMode = mode;
    m_lastScaleX = m_scaleX;
    // The count wraps past 2^31 prints; taken unsigned it keeps indexing the ring in order.
    PrintRecord& r = m_recent[static_cast<uint32_t>(m_prints) % 8u];
    std::snprintf(r.text, sizeof r.text, "%s", text);
    r.x = m_x;
    r.y = m_y;
    r.colour = m_colour;
    r.mode = mode;
    r.option = m_option;
    r.align = m_align;
    r.size = m_size;
    r.alpha = m_alpha;
    m_prints = static_cast<int32_t>(static_cast<uint32_t>(m_prints) + 1u);
    float widest = 0.0f, lastLine = 0.0f;
    int32_t lines = 1;
    Layout(text, true, &widest, &lines, &lastLine);
    // The pen moves past the text: down a line for every break, and along the last line when asked.
    const float pitch = static_cast<float>(m_linePitch) * m_scaleY;
    // Printing 2 lines of pitch 24 from y = 100 leaves the pen at 124, on the last line and not
    // below it.
    m_y += static_cast<int32_t>(std::lround(pitch * static_cast<float>(lines - 1)));
    if (m_continueAtPen != 0) m_x = (lines > 1 ? m_lastX : m_x) + static_cast<int32_t>(std::lround(lastLine));
}

void CFont::Print(int32_t mode, const char* format, va_list args) {
    if (m_suppress != 0) return;
    char text[kTextCapacity];
    const int32_t n = vqd::format_bounded(text, kTextCapacity - 1, format != nullptr ? format : "", args);
    // A negative count from the formatter ends the text at once, and a long one cannot put the
    // terminator past the buffer.
    text[std::clamp(n, 0, kTextCapacity - 1)] = '\0';
    Draw(mode, text);
}

void CFont::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The mode is recorded with the print but is not handed to Layout, so modes 1 and 2 draw
    // alike.
    Print(2, format, args);
    va_end(args);
}

void CFont::PrintfMode1(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print(1, format, args);
    va_end(args);
}

void CFont::DrawText(const char* text) {
    if (m_suppress != 0 || text == nullptr) return;
    // The text is not a format string, so percent signs come out as they are.
    Draw(2, text);
}

void CFont::DrawCaption(const char* text, int32_t alpha, int32_t size, int32_t linePitch, int32_t) {
    if (m_suppress != 0 || text == nullptr) return;
    // The whole draw state is saved because the caption resets it and Draw moves the pen; the
    // caller's settings come back at the end.
    const CFontDrawState saved = *this;
    ResetDrawState();
    // Runs after the reset has put the face number back to 0, so glyphs get the full size. It also
    // sets the pitch, which the next line then replaces.
    SetSize(size);
    m_linePitch = linePitch;
    // The caption is centred on x = 640 and grows upwards from y = 684, so further lines push the
    // first one up.
    m_x = 640;
    m_y = 684;
    m_align = kFontAlignCentreX | kFontAlignBottom;
    m_alpha = std::clamp(alpha, 0, 255);
    m_style = kFontStyleEdge;
    Draw(2, text);
    static_cast<CFontDrawState&>(*this) = saved;
}

void CFont::DebugPrintf(const char* format, ...) {
    // Once the limit is reached, further lines are dropped without notice.
    if (m_suppress != 0 || static_cast<int32_t>(m_debugLines.size()) >= kDebugLineLimit) return;
    DebugLine line;
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::format_bounded(line.text, kDebugTextCapacity - 1, format != nullptr ? format : "", args);
    va_end(args);
    line.text[std::clamp(n, 0, kDebugTextCapacity - 1)] = '\0';
    // The line keeps a copy of the draw state as it is now, so later changes to the font do not
    // alter how it is drawn.
    line.state = *this;
    m_debugLines.push_back(line);
    // Successive lines stand one below the other.
    float widest = 0.0f, lastLine = 0.0f;
    int32_t lines = 1;
    Layout(line.text, false, &widest, &lines, &lastLine);
    // Only breaks move the pen: a text without one leaves y where it was, and one that ends in a
    // break moves it down by one pitch.
    m_y += static_cast<int32_t>(std::lround(static_cast<float>(m_linePitch) * m_scaleY * static_cast<float>(lines - 1)));
}

void CFont::DrawDebugLines() {
    const CFontDrawState saved = *this;
    for (const DebugLine& line : m_debugLines) {
        // Each line is laid out under its own stored state, and the font's current state is put
        // back after the loop.
        static_cast<CFontDrawState&>(*this) = line.state;
        float widest = 0.0f, lastLine = 0.0f;
        int32_t lines = 1;
        Layout(line.text, true, &widest, &lines, &lastLine);
        ++m_debugLinesDrawn;
    }
    static_cast<CFontDrawState&>(*this) = saved;
}

// ---- measuring

float CFont::GetTextWidth(const char* text, int32_t, int32_t, const void*) {
    float widest = 0.0f, lastLine = 0.0f;
    int32_t lines = 1;
    // Runs the same layout as drawing, with tags, buttons and scale included, and returns the
    // widest line.
    Layout(text, false, &widest, &lines, &lastLine);
    return widest;
}

float CFont::GetTextWidthAnyDevice(const char* text, int32_t, int32_t, int32_t) {
    // The pointer is read once, so the changes and the restore go to the same keyboard object.
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (keyboard == nullptr) return GetTextWidth(text);
    // The kind and the last pad kind it records come back as they were.
    const int32_t active = keyboard->m_activeDevice, lastPad = keyboard->m_lastPadKind;
    float widest = 0.0f;
    for (const int32_t kind : font_draw::kDeviceKindsMeasured) {
        // Buttons differ in width from device to device, so the text is measured under each kind.
        // The device is really switched for the time of the measurement.
        keyboard->SetActiveDevice(kind);
        widest = std::max(widest, GetTextWidth(text));
    }
    keyboard->m_activeDevice = active;
    keyboard->m_lastPadKind = lastPad;
    return widest;
}

int32_t CFont::GetTextHeight(const char* text, int32_t) const {
    int32_t lines = 1;
    // A null text still counts as one line. The height is lines times m_size, so neither the line
    // pitch nor the vertical scale takes part.
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) lines += *c == '\n' ? 1 : 0;
    return lines * m_size;
}

bool CFont::HasMissingGlyph(const char* text) {
    if (text == nullptr) return false;
    PageSet* set = ActiveSet();
    const CFontFace& face = set != nullptr && set->face.IsLoaded() ? set->face : m_builtinFace;
    const bool sjis = !IsValidUtf8(text);
    FontToken t;
    for (const char* p = text; size_t n = FontReadToken(p, sjis, &t); p += n)
        if (t.kind == kFontTokenChar && face.Find(t.code) == nullptr) return true;
    return false;
}

int32_t CFont::WordWrap(char* out, const char* text, int32_t width, const char* separator, int32_t capacity) {
    if (out == nullptr || capacity <= 0) return 0;
    // Written before the text is looked at, so a null text still leaves a terminated string.
    out[0] = '\0';
    if (text == nullptr) return 0;
    if (separator == nullptr) separator = "\n";
    const float limit = static_cast<float>(width) * font_draw::kLayoutPerWrapUnit;
    const bool sjis = !IsValidUtf8(text);
    PageSet* set = ActiveSet();
    const bool fileFace = set != nullptr && set->face.IsLoaded();
    const font_draw::FaceView view{fileFace ? &set->face : &m_builtinFace, fileFace ? &set->textures : &m_builtinTextures,
                                   set != nullptr ? &set->extraTextures : nullptr};
    font_draw::Walker walker(*this, view);
    uint32_t colour = 0;
    bool colourSet = false;
    float share = 1.0f;

    // Words (runs of tokens between spaces and breaks), each placed whole on the line when it fits, else on a
    // new one; a word wider than a line is broken between its characters.
    std::string result;
    std::string spaces;  // the spaces waiting between the line and the next word
    float spacesWidth = 0.0f, line = 0.0f;
    auto advanceOf = [&](const FontToken& t) {
        font_draw::Item item;
        return walker.Next(t, &item, &colour, &colourSet, &share) ? item.advance : 0.0f;
    };
    const char* p = text;
    FontToken t;
    while (size_t n = FontReadToken(p, sjis, &t)) {
        if (t.kind == kFontTokenBreak) {
            result.append(p, n);
            // Spaces in front of a break are dropped, so they add nothing to the end of a line.
            spaces.clear();
            spacesWidth = line = 0.0f;
            p += n;
            continue;
        }
        if (t.kind == kFontTokenChar && t.code == ' ') {
            spaces.append(p, n);
            spacesWidth += advanceOf(t);
            p += n;
            continue;
        }
        // The word starting here.
        const char* start = p;
        float wordWidth = 0.0f;
        // The word is read twice, once to measure and once to place, and its tags change colour
        // and share. Without this rewind the second reading would start from the state at the
        // word's end.
        const uint32_t c0 = colour;
        const bool s0 = colourSet;
        const float w0 = share;
        const char* q = p;
        FontToken u;
        while (size_t m = FontReadToken(q, sjis, &u)) {
            if (u.kind == kFontTokenBreak || (u.kind == kFontTokenChar && u.code == ' ')) break;
            wordWidth += advanceOf(u);
            q += m;
        }
        colour = c0;
        colourSet = s0;
        share = w0;
        // With a limit of 200, a line of 150, a space of 6 and a word of 60 make 216, so the word
        // starts a new line and the space is dropped. An empty line takes the word at once, which
        // avoids an empty line before a long one.
        if (line > 0.0f && line + spacesWidth + wordWidth > limit) {
            result += separator;
            line = 0.0f;
        } else {
            result += spaces;
            line += spacesWidth;
        }
        spaces.clear();
        spacesWidth = 0.0f;
        // Token by token, breaking inside the word where it does not fit.
        for (const char* r = start; r < q;) {
            const size_t m = FontReadToken(r, sjis, &u);
            const float a = advanceOf(u);
            // Tags have no advance and never cause a break by themselves, and the first character
            // of a line is placed even if it is wider than the limit.
            if (line > 0.0f && a > 0.0f && line + a > limit) {
                result += separator;
                line = 0.0f;
            }
            result.append(r, m);
            line += a;
            r += m;
        }
        p = q;
    }
    // Spaces at the very end are dropped.
    // Cut at a whole token so that no character is split.
    size_t keep = 0;
    for (size_t at = 0; at < result.size();) {
        FontToken v;
        const size_t m = FontReadToken(result.c_str() + at, sjis, &v);
        // One byte is held back for the terminator. Reading whole tokens means that a tag or a
        // multi-byte character is either kept complete or left out.
        if (m == 0 || at + m > static_cast<size_t>(capacity - 1)) break;
        at += m;
        keep = at;
    }
    std::memcpy(out, result.data(), keep);
    out[keep] = '\0';
    // Returns the bytes written without the terminator; text cut off by the capacity is not
    // reported separately.
    return static_cast<int32_t>(keep);
}
