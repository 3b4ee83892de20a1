// Screen sprites, the action-button guide, scroll-bar boxes and the per-frame steps of the 2-D layouts.
// Minimal for now: nothing is drawn; drawn sprites, guide entries and boxes are kept in the frame's 2-D
// record, which tests read and clear.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

inline void SpriteColorUpdate() {}
inline void UpdateCommonTextures() {}
inline uint32_t GetUiColor(int32_t /*n*/) { return 0xFF000000u; }

struct SpriteDrawRecord {
    float x, y, width, height;
    uint32_t order;
    int32_t texture;
    int32_t uvMode;
    uint32_t colour;  // ARGB
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t blend = -1;          // -1: the sprite's default
    uint32_t adjust = 0;         // display-area adjustment bits
    int32_t adjustOff = 0;       // display-area adjustment switched off
    bool direct = false;         // drawn at once, not queued
};
struct SpriteBoxRecord {
    float left, top, right, bottom;
    uint32_t order;
    int32_t position, visible, total;
};
// What the 2-D system was asked to draw (main thread only).
struct Frame2dRecord {
    std::vector<SpriteDrawRecord> sprites;
    std::vector<SpriteBoxRecord> boxes;
    std::vector<std::pair<int32_t, int32_t>> guide;  // (button, text) pairs of submitted button guides
    void Clear() {
        sprites.clear();
        boxes.clear();
        guide.clear();
    }
};
inline Frame2dRecord g_Frame2dRecord;

class CSprite {
public:
    void Reset() { *this = CSprite{}; }
    void SetScreenAdjust(int32_t, int32_t) {}
    void SetUvMode(int32_t mode) { m_draw.uvMode = mode; }
    void SetPosition(float x, float y, uint32_t order) {
        m_draw.x = x;
        m_draw.y = y;
        m_draw.order = order;
    }
    void SetSize(float width, float height) {
        m_draw.width = width;
        m_draw.height = height;
    }
    void SetTextureHandle(int32_t handle) { m_draw.texture = handle; }
    void SetColor(uint32_t argb) { m_draw.colour = argb; }
    void SetColor4(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
        m_draw.colour = uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    }
    void Draw() { g_Frame2dRecord.sprites.push_back(m_draw); }
    // Display-area adjustment switched off (and its x, y), or the adjustment bits.
    void SetScreenAdjust(int32_t off, int32_t, int32_t) { m_draw.adjustOff = off; }
    void SetAdjustBits(uint32_t bits) { m_draw.adjust |= bits; }
    void SetScale(float x, float y) {
        m_draw.scaleX = x;
        m_draw.scaleY = y;
    }
    void SetAlpha(uint8_t alpha) { m_draw.colour = (m_draw.colour & 0x00FFFFFFu) | uint32_t(alpha) << 24; }
    void SetBlendMode(int32_t mode) { m_draw.blend = mode; }
    // Drawn at once instead of at its priority (the record marks it).
    void DrawDirect(int32_t) {
        SpriteDrawRecord r = m_draw;
        r.direct = true;
        g_Frame2dRecord.sprites.push_back(r);
    }

private:
    SpriteDrawRecord m_draw{0, 0, 0, 0, 0, -1, 0, 0xFFFFFFFFu};
};

// The action-button guide: pairs (button, text id) set word by word, then submitted.
class CSpriteCommand {
public:
    static constexpr int32_t kPairs = 8;
    void SetParam(int32_t word, int32_t value) {
        if (word >= 0 && word < 2 * kPairs) m_words[word] = value;
        if (word >= 0 && word < 2 * kPairs && word / 2 + 1 > m_count) m_count = word / 2 + 1;
    }
    void Submit() {
        for (int32_t i = 0; i < m_count; ++i) g_Frame2dRecord.guide.emplace_back(m_words[2 * i], m_words[2 * i + 1]);
        m_count = 0;
    }

private:
    int32_t m_words[2 * kPairs] = {};
    int32_t m_count = 0;
};

// A framed scroll-bar box whose thumb shows `visible` of `total` from `position`.
inline void DrawSpriteBox(float left, float top, float right, float bottom, uint32_t order, int32_t position,
                          int32_t visible, int32_t total) {
    g_Frame2dRecord.boxes.push_back(SpriteBoxRecord{left, top, right, bottom, order, position, visible, total});
}
