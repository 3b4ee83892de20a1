// The 2-D toolkit's one text renderer, reached through g_pFont. Callers set its draw state directly, then
// print at the current position: each glyph becomes a quad of the frame's 2-D batch at the text's priority,
// taken from the glyph pages of a face (src/cse/font_format.h). Texts are UTF-8 (game texts) or Shift-JIS
// (developer tools; a text that does not read as UTF-8 is taken as Shift-JIS); both draw from the same face.
// Markup inside a text (src/cse/font_markup.h) switches colours and draws button and sign glyphs.
//
// Faces: page set 0 is the main face of the current face variant ("data/font/face<variant>.fnt"), page set 1
// the alternative face of the mobile, cabaret or darts screens ("data/font/face_mobile.fnt" and so on; the
// mobile set also has 50 symbol pages of its own). Files load asynchronously and their pages become
// textures in UpdatePages at frame start; until a set's file has loaded, and when it cannot be read, the set
// draws with the built-in face.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/cse/font_format.h"

class CFileBase;

// Alignment flags: horizontal 1 left, 2 centred on x, 4 ending at x; vertical 8 top, 16 centred on y, 32
// ending at y.
constexpr int32_t kFontAlignLeft = 1;
constexpr int32_t kFontAlignCentreX = 2;
constexpr int32_t kFontAlignRight = 4;
constexpr int32_t kFontAlignTop = 8;
constexpr int32_t kFontAlignCentreY = 16;
constexpr int32_t kFontAlignBottom = 32;
// Style bits.
constexpr int32_t kFontStyleShadow = 1;
constexpr int32_t kFontStyleEdge = 2;
// Alternative page-set kinds.
constexpr int32_t kFontAltNone = 0;
constexpr int32_t kFontAltMobile = 1;
constexpr int32_t kFontAltCabaret = 2;
constexpr int32_t kFontAltDarts = 3;
constexpr int32_t kFontMobileSymbolPages = 50;
// The option byte of the system data that chooses the face variant.
constexpr int32_t kFontVariantOption = 8;

// The fields every print uses.
struct CFontDrawState {
    int32_t m_x = 0;  // layout units (1280 x 720)
    int32_t m_y = 0;
    float m_z = 0.0f;  // the text's 2-D priority (the 16-bit sort space as a float; smaller is in front)
    float m_position3 = 0.0f;
    int32_t m_align = 0;
    uint32_t m_colour = 0xFFFFFFFFu;  // ARGB
    int32_t m_alpha = 255;            // -1: the colour word's alpha; else its low byte
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    int32_t m_flip = 0;   // bit 0 mirrors the glyphs horizontally, bit 1 vertically
    int32_t m_style = 0;  // kFontStyleShadow, kFontStyleEdge
    uint32_t m_edgeColour = 0xFF000000u;  // the drop shadow's and the edge's colour
    int32_t m_face = 0;                   // 4: glyphs at 20/32 of the size
    int32_t m_altFace = 0;
    int32_t m_fontKind = 0;  // this or m_pageSet at 1 draws from page set 1
    int32_t m_pageSet = 0;
    int32_t m_option = 0;
    int32_t m_crop = 0;
    float m_cropRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left, top, right, bottom of each glyph
    int32_t m_fixedLayout = 1;  // 0: positions go through the display mapping along the switched axes
    int32_t m_fixedX = 1, m_fixedY = 1;
    int32_t m_gradient = 0;
    uint32_t m_gradientColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // TL, TR, BL, BR
    int32_t m_italic = 0;
    float m_fade = 1.0f;  // the last character's share of its alpha while m_fadeLast is set
    int32_t m_fadeLast = 0;
    uint8_t m_fadeField[8] = {};
    int32_t m_continueAtPen = 0;  // the pen also moves along the last line
    int32_t m_size = 24;
    int32_t m_halfAdvance = 12;
    int32_t m_linePitch = 24;
    int32_t m_glyphSize = 24;
    int32_t m_proportional = 0;
    bool operator==(const CFontDrawState&) const = default;
};

class CFont : public CFontDrawState {
public:
    static constexpr int32_t kTextCapacity = 1024;
    static constexpr int32_t kDebugTextCapacity = 512;
    static constexpr int32_t kDebugLineLimit = 256;
    static constexpr int32_t kWrapCapacity = 512;

    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // White, alpha 255, priority 0, size 24, scale 1, no flip, style, face, crop or gradient, opaque black
    // shadow, fixed layout, proportional advance as the language gives. Position and alignment stay.
    void ResetDrawState();
    // Anchors the font's text position to the screen (render target 2) with a 7.5 % margin: a positive x
    // counts from the left edge (left-aligned), any other from the right edge (right-aligned); a positive y
    // from the top edge (top-aligned), any other from the bottom edge. Margins are whole pixels.
    static void SetScreenAnchor(CFont* font, int32_t x, int32_t y);
    // Size, half-width advance (size / 2), line pitch (size) and glyph size (size, or size x 20 / 32 while
    // the face number is 4); returns the previous size.
    int32_t SetSize(int32_t size);
    // Proportional advance: the value when the language is 3, else 0.
    void SetProportional(int32_t value);

    // Formats (1,024 bytes) and draws at the current position in draw mode 2; the pen moves past the text.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same in draw mode 1.
    void PrintfMode1(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text as it stands, at the current position.
    void DrawText(const char* text);
    // A subtitle centred near the bottom of the screen, the draw state left as it was.
    void DrawCaption(const char* text, int32_t alpha, int32_t size, int32_t linePitch, int32_t flags);
    void DrawText(const char* text, int32_t alpha, int32_t size, int32_t linePitch, int32_t flags) {
        DrawCaption(text, alpha, size, linePitch, flags);
    }
    // Formats (512 bytes) and queues a debug line with a copy of the draw state; past 256 lines, or while
    // printing is suppressed, nothing. DrawDebugLines draws this frame's lines, ClearDebugLines drops them.
    void DebugPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void DrawDebugLines();
    void ClearDebugLines() { m_debugLines.clear(); }
    int32_t DebugLineCount() const { return static_cast<int32_t>(m_debugLines.size()); }
    // A queued debug line's text and the draw state it was queued with; null past the count.
    const char* DebugLineText(int32_t i) const {
        return i >= 0 && i < DebugLineCount() ? m_debugLines[static_cast<size_t>(i)].text : nullptr;
    }
    const CFontDrawState* DebugLineState(int32_t i) const {
        return i >= 0 && i < DebugLineCount() ? &m_debugLines[static_cast<size_t>(i)].state : nullptr;
    }

    // The widest line of a text at the current size and scale, tags and button glyphs measured.
    float GetTextWidth(const char* text, int32_t = 0, int32_t = 0, const void* = nullptr);
    // The widest of the widths for the input device kinds 1, 4, 5, 6 and 3; the active kind is restored.
    float GetTextWidthAnyDevice(const char* text, int32_t = 0, int32_t = 0, int32_t = 0);
    // Lines times the size.
    int32_t GetTextHeight(const char* text, int32_t = 0) const;
    // Breaks a text into lines no wider than `width` (1,920-wide units) at the current size, at spaces where
    // it can and inside a word that is wider than a line; `separator` goes where a line was broken. The
    // output (at most capacity - 1 bytes, cut at a character) is always terminated; returns its length.
    int32_t WordWrap(char* out, const char* text, int32_t width, const char* separator = "\n",
                     int32_t capacity = kWrapCapacity);
    // True when the face has no glyph for some character of the text (CR and LF skipped, tags not counted).
    bool HasMissingGlyph(const char* text);

    // Frame start: pages whose files have arrived become textures; a set whose file failed falls back to the
    // built-in face.
    void UpdatePages();
    // -1: the variant the font option chooses. Loads the main face of another variant.
    void UpdateFaceVariant(int32_t variant);
    int32_t GetFaceVariant() const { return m_variant; }
    // The alternative page set: kind 1 mobile (with its 50 symbol pages), 2 cabaret, 3 darts, 0 none.
    void LoadAltPages(int32_t kind);
    void UseAltPages(int32_t kind) { LoadAltPages(kind); }
    void ReleaseAltPages();
    int32_t GetAltKind() const { return m_altKind; }
    // 1 when every page the set needs has its texture (or has finished failing).
    int32_t IsPageSetLoaded(int32_t set) const;
    // Whether the set draws from a face read from a file (else the built-in face).
    bool HasFileFace(int32_t set) const;

    // No print draws while set.
    int32_t m_suppress = 0;

    // What the prints did, for the screens that report on them: the last text (as formatted), where and how
    // it was drawn, the number of prints and the start of the last eight (print n at n % 8).
    struct PrintRecord {
        char text[32];
        int32_t x, y;
        uint32_t colour;
        int32_t mode;
        int32_t option;  // the option word the text was drawn with
        int32_t align;   // the anchor it was placed by
        int32_t size;
        int32_t alpha;   // the alpha word (-1: the colour's own)
    };
    char m_lastText[kTextCapacity] = {};
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    int32_t m_lastMode = 0;
    float m_lastScaleX = 1.0f;
    int32_t m_prints = 0;
    PrintRecord m_recent[8] = {};
    int32_t m_pageUpdates = 0;     // frames whose pages were taken
    int32_t m_debugLinesDrawn = 0;  // debug lines drawn in all

    struct PageSet;
    // The face a wrap or a measure reads now (the loaded file face of the active page set, else the
    // built-in one): a kept wrap is stale once this changes.
    const void* MeasuringFace();

private:
    struct DebugLine {
        CFontDrawState state;
        char text[kDebugTextCapacity];
    };
    void Print(int32_t mode, const char* format, va_list args);
    void Draw(int32_t mode, const char* text);
    // Lays a text out with the current draw state: measures it, and emits its quads when draw is set;
    // returns the widest line and the line count.
    void Layout(const char* text, bool draw, float* widest, int32_t* lines, float* lastLine);
    void StartSet(int32_t set, const char* path, int32_t symbolPages);
    void ReleaseSet(int32_t set);
    PageSet* ActiveSet();

    std::unique_ptr<PageSet> m_sets[2];
    std::vector<DebugLine> m_debugLines;
    int32_t m_variant = -1;
    int32_t m_altKind = 0;
    std::vector<uint8_t> m_builtin;  // the built-in face file while it is unpacked
    CFontFace m_builtinFace;
    std::vector<int32_t> m_builtinTextures;
    int32_t m_builtinTexturesMade = -1;  // -1 until the first frame has made them
};

// The one font; null until the 2-D toolkit's first load creates it.
inline CFont* g_pFont = nullptr;
