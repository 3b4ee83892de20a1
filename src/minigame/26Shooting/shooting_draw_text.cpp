/*
 * Turns a text into textured quads: each byte is looked up as a rectangle in a 16-column glyph
 * sheet and becomes four vertices of one quad batch. The lookup gives a rectangle for every byte,
 * so the draw can reserve exactly four vertices a byte before it reads the text.
 */
#include "src/minigame/26Shooting/shooting_draw_text.h"

#include <cstring>

#include "engine/gs/immediate_draw.h"

namespace MGShooting {

namespace {
struct ShootingGlyphVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
constexpr float kGlyphWidth = 0.0390625f;
constexpr float kGlyphLeft = 0.01171875f;
}  // namespace

void ShootingGlyphRect(uint8_t c, float* out) {
    auto cell = [out](int32_t i, float v0, float v1) {
        out[0] = kGlyphLeft + float(i) / 16.0f;
        out[1] = v0;
        out[2] = out[0] + kGlyphWidth;
        out[3] = v1;
    };
    // A row holds 16 cells, so each alphabet breaks after its 16th letter, p or P. For 'r' the
    // column is 1, which gives u from 0.07421875 to 0.11328125.
    if (c >= '0' && c <= '9') return cell(c - '0', 0.01953125f, 0.11328125f);
    if (c >= 'a' && c <= 'p') return cell(c - 'a', 0.140625f, 0.234375f);
    if (c >= 'q' && c <= 'z') return cell(c - 'q', 0.265625f, 0.359375f);
    if (c >= 'A' && c <= 'P') return cell(c - 'A', 0.390625f, 0.484375f);
    if (c >= 'Q' && c <= 'Z') return cell(c - 'Q', 0.515625f, 0.609375f);
    const float* r = nullptr;
    static const float kDot[4] = {0.63671875f, 0.015625f, 0.67578125f, 0.109375f};
    static const float kColon[4] = {0.69921875f, 0.015625f, 0.73828125f, 0.109375f};
    static const float kBlank[4] = {0.94921875f, 0.890625f, 0.98828125f, 0.984375f};
    r = c == '.' ? kDot : c == ':' ? kColon : kBlank;
    std::memcpy(out, r, 4 * sizeof(float));
}

int32_t MGShootingDrawText(const char* text, const float* position, uint32_t colour, float advance, float height) {
    if (text == nullptr || text[0] == '\0') return 1;
    const size_t n = std::strlen(text);
    auto* v = static_cast<ShootingGlyphVertex*>(vqd::gs_begin_quads(uint32_t(4 * n), sizeof(ShootingGlyphVertex)));
    if (v == nullptr) return 0;
    for (size_t k = 0; k < n; ++k) {
        float g[4];
        ShootingGlyphRect(uint8_t(text[k]), g);
        // With x at 100 and an advance of 10, byte 2 spans 120 to 130; a blank cell takes its quad
        // and its advance like any glyph.
        const float x0 = position[0] + float(k) * advance, x1 = x0 + advance;
        const float y0 = position[1], y1 = y0 + height, z = position[2];
        v[4 * k + 0] = {x0, y0, z, colour, g[0], g[1]};
        v[4 * k + 1] = {x1, y0, z, colour, g[2], g[1]};
        v[4 * k + 2] = {x1, y1, z, colour, g[2], g[3]};
        v[4 * k + 3] = {x0, y1, z, colour, g[0], g[3]};
    }
    vqd::gs_end_quads();
    return 1;
}

}  // namespace MGShooting
