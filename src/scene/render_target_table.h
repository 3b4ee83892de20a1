// The render-target table's services that the port layer uses: the bars flag, the 16:9 picture's edges,
// drawing the scene picture beside the bars and resizing the render targets to the display.
#pragma once

#include <algorithm>
#include <cstdint>

#include "port/display_info_request.h"
#include "port/graphics_settings.h"

// The render-target table object.
struct RenderTargetTable {
    uint32_t width = 0, height = 0;  // size of the render targets after the last resize
    uint32_t resizes = 0;            // resizes carried out
};
inline RenderTargetTable g_RenderTargetTable;

// While set, the letterbox is wanted at once.
inline uint8_t RenderTargetsBarsFlag = 0;

// The top and bottom edge of the 16:9 picture in display pixels.
inline float RenderTargetPictureEdges[2] = {0.0f, 0.0f};

// Without the defer flag: resizes the render targets to the display size, at least 800 x 600, times the
// applied render scale, rebuilding the game's render-target table when it exists. With it: queues
// display-mode request 1 instead.
void RenderTargetsResize(RenderTargetTable* table, int32_t defer);

// The last picture drawn: its rectangle (x, y, w, h), texture coordinates, the bar size and the side the
// bars are on (0 none, 1 left and right, 2 above and below).
struct RenderTargetsPictureRecord {
    float rect[4];
    float uv[4];
    float bar;
    int32_t side;
    uint32_t draws;
};
inline RenderTargetsPictureRecord RenderTargetsLastPicture = {};

// Draws the scene picture into the rectangle left by the bars, or over the whole rectangle without them.
inline void RenderTargetsDrawPicture(const float* rect, const float* uv, float bar, int32_t side) {
    RenderTargetsPictureRecord& r = RenderTargetsLastPicture;
    std::copy(rect, rect + 4, r.rect);
    std::copy(uv, uv + 4, r.uv);
    r.bar = bar;
    r.side = side;
    ++r.draws;
}
