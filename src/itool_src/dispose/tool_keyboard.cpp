/*
 * Turns the polled key state into per-key edges and draws the outline of a dragged rectangle. The
 * edges come from comparing a poll with the held array left by the poll before, so the key code
 * needs one call per update. The rectangle keeps its two corners in whatever order the drag gave
 * them; the draw sorts them and converts pixels to drawing units.
 */
#include "src/itool_src/dispose/tool_keyboard.h"

#include <algorithm>
#include <cstring>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "platform/window/input.h"

ToolKeyboard::ToolKeyboard() {
    std::memset(pressed, 0, sizeof pressed);
    std::memset(held, 0, sizeof held);
    std::memset(released, 0, sizeof released);
}

void ToolKeyboard::Update() {
    uint8_t state[256] = {};
    plat::window::get_keyboard_state(state);
    for (int k = 0; k < 256; ++k) {
        // Only the high bit tells down; the low one is the key's toggle.
        const bool down = (state[k] & 0x80) != 0;
        // Both edges read held from the previous poll, so held is written last. Key states up,
        // down, down, up give pressed 0, 1, 0, 0 and released 0, 0, 0, 1.
        pressed[k] = down && held[k] == 0 && pressed[k] == 0 ? 1 : 0;
        released[k] = !down && held[k] == 1 && released[k] == 0 ? 1 : 0;
        held[k] = down ? 1 : 0;
    }
}

DragRect::DragRect() : startX(0), startY(0), endX(0), endY(0), active(0) {}

void DragRect::Begin(uint16_t x, uint16_t y) {
    startX = endX = x;
    startY = endY = y;
}

void DragRect::Update(uint16_t x, uint16_t y) {
    endX = x;
    endY = y;
}

void DragRect::Draw() const {
    if (active == 0) return;
    const uint16_t left = std::min(startX, endX), right = std::max(startX, endX);
    const uint16_t top = std::min(startY, endY), bottom = std::max(startY, endY);
    // The rectangle covers its edge pixels.
    const uint16_t width = uint16_t(right - left + 1), height = uint16_t(bottom - top + 1);
    // The corner is cut to a whole unit but the size is not. Pixels 101 to 200 give x0 = 80 (from
    // 80.8), width 100 and x1 = 160.
    const float x0 = float(int32_t(float(left) / kUnitsPerPixelX));
    const float y0 = float(int32_t(float(top) / kUnitsPerPixelY));
    const float x1 = x0 + float(width) / kUnitsPerPixelX;
    const float y1 = y0 + float(height) / kUnitsPerPixelY;

    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // Identity replaces the current matrix only when the push worked, and the pop runs on the same
    // condition, so the stack stays balanced.
    const bool pushed = stack != nullptr && stack->push();
    if (pushed) stack->load_identity();
    vqd::gs_set_blend_mode(kBlendMode);
    // Untextured immediate drawing: the renderer's plain debug-line texture and position-and-colour vertices.
    if (vqd::gs_immediate_detail::texture != DefaultTextures[0]) vqd::gs_set_texture(DefaultTextures[0]);
    if (auto* v = static_cast<Vertex*>(vqd::gs_begin_lines(8, sizeof(Vertex)))) {
        const Vertex corners[8] = {{x0, y0, 0, kColour}, {x0, y1, 0, kColour}, {x0, y1, 0, kColour},
                                   {x1, y1, 0, kColour}, {x1, y1, 0, kColour}, {x1, y0, 0, kColour},
                                   {x1, y0, 0, kColour}, {x0, y0, 0, kColour}};
        std::memcpy(v, corners, sizeof corners);
        vqd::gs_end_lines();
    }
    if (pushed) stack->pop();
}
