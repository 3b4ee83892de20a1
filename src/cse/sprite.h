// Screen sprites (textured quads on the 1280 x 720 layout page), the action-button prompt command, framed
// scroll-bar boxes, the wiped texture quad and the UI colours. A sprite's Draw queues its quad in the frame's
// 2-D batch at its 16-bit priority (smaller values in front); DrawDirect draws it at once.
#pragma once

#include <cstdint>
#include <vector>

class CSpriteManager;

// UV-mode anchor bits: 0-1 horizontal (0 left edge, 1 centre, 2 right edge at x), 2-3 vertical (0 top,
// 4 centre, 8 bottom at y); the higher bits are kept.
constexpr int32_t kSpriteUvCentred = 85;
// Display-area adjustment bits that leave the quad where it is (not mapped onto the 16:9 picture).
constexpr uint32_t kSpriteAdjustRaw = 0x20;
constexpr uint32_t kSpriteAdjustTwoPoints = 0x40;

// The built-in pad glyphs of the sprite button codes: the cell (column, row) of each in the pad-glyph grid of
// the common layout texture (8 columns by 4 rows), shown when the input device gives no glyph for a code.
constexpr int32_t kPadGlyphColumns = 8;
constexpr int32_t kPadGlyphRows = 4;
struct PadGlyphCell {
    int32_t number;
    int32_t column, row;
};
constexpr PadGlyphCell kPadGlyphCells[] = {
    {0, 0, 0},  {1, 1, 0},  {2, 2, 0},  {3, 3, 0},  {4, 4, 0},  {5, 5, 0},  {6, 6, 0},
    {7, 7, 0},  {8, 0, 1},  {9, 1, 1},  {10, 2, 1}, {11, 3, 1}, {15, 4, 1}, {16, 0, 2},
    {17, 1, 2}, {18, 2, 2}, {19, 3, 2}, {20, 4, 2}, {21, 5, 2}, {22, 6, 2}, {23, 7, 2},
};
// The built-in cell of a number (null when the table has none).
const PadGlyphCell* FindPadGlyphCell(int32_t number);

class CSprite {
public:
    explicit CSprite(CSpriteManager* manager = nullptr);
    virtual ~CSprite();

    // Position (0, 0), priority 0xFFFF, size 16 x 16, scale 1, white colour and corners, no texture, UV
    // mode 85, full texture rectangle, display adjustment on.
    virtual void Reset();
    virtual void SetPosition(float x, float y, uint32_t priority);
    virtual void SetSize(float width, float height);
    virtual void SetCornerColor(uint32_t argb, uint32_t cornerMask);
    // Queues the quad in the frame's 2-D batch at its priority.
    virtual void Draw();
    // Sets the sprite's blend mode and draws at once; flag 1 scales it down on displays smaller than
    // 1280 x 720.
    virtual void DrawDirect(int32_t flag = 0);

    void SetScale(float x, float y) {
        m_scaleX = x;
        m_scaleY = y;
    }
    void SetUvMode(int32_t mode) { m_uvMode = mode; }
    void SetUv(float left, float top, float right, float bottom);
    // The rectangle (left, top, right, bottom) CSEPlayState::GetSprite wrote.
    void SetUvFrom(const float* rect) { SetUv(rect[0], rect[1], rect[2], rect[3]); }
    void SetColor(uint32_t argb) { SetCornerColor(argb, 15); }
    void SetColor4(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
        SetColor(uint32_t{alpha} << 24 | uint32_t{red} << 16 | uint32_t{green} << 8 | blue);
    }
    void SetAlpha(uint8_t alpha);
    // A sprite-manager texture id (0 when the manager has none).
    void SetTexture(uint32_t id, int32_t second = 0);
    // A raw texture handle, used instead of a sprite-manager texture; -1 none.
    void SetTextureHandle(int32_t handle) { m_texture = handle; }
    // The button-prompt glyph `number` of the current input device at the sprite's height: its texture and
    // rectangle, the width following the glyph's shape, and the glyph-shown flag. Without such a glyph the
    // flag is cleared and the sprite keeps its own picture.
    // The button-prompt glyph of the current input device; when the device has none for the number, the
    // fixed pad glyph of the built-in table (a cell of the common layout texture) is shown instead.
    void SetGlyph(int32_t number);
    // The colour texture of a render target by its index.
    void SetRenderTexture(int32_t target);
    // Display-area adjustment: (1, 0, 0) switches it off.
    void SetScreenAdjust(int32_t off, int32_t x, int32_t y = 0) {
        m_adjustOff = off;
        m_adjustX = x;
        m_adjustY = y;
    }
    void SetAdjustBits(uint32_t bits) { m_adjustBits |= bits; }
    // Kept in bits 16 and up of the quad's flags (its rotation in 16-bit angle units).
    void SetDrawOption(int32_t value) { m_drawOption = value; }
    void SetBlendMode(int32_t mode) { m_blend = mode; }

    // The quad's corners after anchor and scale: left, top, right, bottom.
    void GetRect(float* out) const;

    float m_x = 0.0f, m_y = 0.0f;
    uint16_t m_priority = 0xFFFF;
    float m_width = 16.0f, m_height = 16.0f;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    uint32_t m_colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // TL, TR, BL, BR
    int32_t m_texture = -1;
    float m_uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    int32_t m_uvMode = kSpriteUvCentred;
    int32_t m_blend = 1;
    int32_t m_drawOption = 0;
    int32_t m_adjustOff = 0, m_adjustX = 0, m_adjustY = 0;
    uint32_t m_adjustBits = 0;
    bool m_glyphShown = false;

private:
    CSpriteManager* m_manager;
    bool Adjusted() const { return m_adjustOff == 0 && (m_adjustBits & (kSpriteAdjustRaw | kSpriteAdjustTwoPoints)) == 0; }
};

// The action-button prompt command: words set one by one, then handed to the prompt handler (the
// action-button prompt, action 67), which shows the prompt for the frame.
class CSpriteCommand {
public:
    static constexpr int32_t kWords = 8;
    CSpriteCommand() = default;
    ~CSpriteCommand() = default;
    void SetParam(int32_t word, int32_t value) {
        if (word >= 0 && word < kWords) m_words[word] = value;
    }
    void Submit();
    const int32_t* Words() const { return m_words; }

private:
    int32_t m_words[kWords] = {};
};
// The commands submitted since the frame's 2-D layers were drawn, oldest first; the prompt handler reads
// them and the foreground 2-D layer empties the list.
struct SpriteCommandRecord {
    int32_t words[CSpriteCommand::kWords];
};
const std::vector<SpriteCommandRecord>& GetSubmittedSpriteCommands();
void ClearSubmittedSpriteCommands();
// The action-button prompt's handler of the frame's commands. It is called once every 2-D draw of the frame
// has run (the end of the layer-0 layout draw), so that a command submitted by an update or by a draw earlier
// in the pass is shown in that frame.
using SpriteCommandHandler = void (*)(const std::vector<SpriteCommandRecord>& commands);
void SetSpriteCommandHandler(SpriteCommandHandler handler);
SpriteCommandHandler GetSpriteCommandHandler();
// Hands the frame's commands to the handler (when there is one) and empties them.
void HandSubmittedSpriteCommands();

// A framed scroll-bar box between two corners for `total` rows with `visible` shown from `first`: a frame
// of four edge pieces, the track and a thumb of at least 32 pixels; six quads.
void DrawSpriteBox(float x1, float y1, float x2, float y2, uint32_t priority, int32_t first, int32_t visible,
                   int32_t total, float alpha = 1.0f, int32_t pieces = 6);
// The six sprite pieces a scroll-bar box is drawn from: sprite-manager texture ids, in the order of the box's
// parts (the track, the thumb, then the frame's top, bottom, left and right edges).
struct SpriteBoxPieces {
    uint32_t ids[6];
};
// The same box with each part drawn from its piece's texture (white at the alpha); a piece whose texture the
// sprite manager does not hold (yet) is drawn as the plain part.
void DrawSpriteBox(float x1, float y1, float x2, float y2, uint32_t priority, int32_t first, int32_t visible,
                   int32_t total, float alpha, const SpriteBoxPieces& pieces);
// A filled scroll bar: the fill colour over the box, its thumb in the border colour.
void DrawSpriteBoxFilled(float x, float y, uint32_t priority, float width, float height, int32_t first,
                         int32_t count, int32_t total, int32_t flag, uint32_t fill, uint32_t border);
constexpr float kSpriteBoxMinThumb = 32.0f;
// A texture as one quad at (x, y), its own size times the scales, blend mode 3; the colour, wipe fraction
// and last value go to the quad's shader (its colour and texture rectangle here: the wipe reveals the left
// part of the texture).
void DrawWipedTexture(float x, float y, float scaleX, float scaleY, int32_t handle, uint32_t colour, float wipe,
                      float last);

// ARGB colour n of the fixed 34-entry UI palette; animated colours (n >= 1000) come from "pjs_color_anm".
uint32_t GetUiColor(int32_t n);
constexpr int32_t kUiPaletteSize = 34;
constexpr int32_t kAnimatedUiColorBase = 1000;
uint32_t GetAnimatedUiColor(int32_t n);
void RestartUiColorAnim(int32_t n);
// Per-frame step of the sprite-colour layout.
void SpriteColorUpdate();
// Per channel of two RGBA8 words, a + (b - a) t rounded and clamped.
uint32_t LerpColor(uint32_t a, uint32_t b, float t);
