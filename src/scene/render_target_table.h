// The render-target table's services that the port layer uses: the bars flag, the 16:9 picture's edges,
// drawing the scene picture beside the bars and resizing the render targets to the display.
#pragma once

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

// Draws the scene picture bound to pixel slot 0 into the rectangle (x, y, w, h) left by the bars, with the
// texture coordinates (u0, v0, u1, v1): side 1 takes the bar size off the left and right, side 2 off the
// top and bottom, side 0 (no bars) draws over the whole rectangle. Nothing is drawn when the bars leave
// no room.
void RenderTargetsDrawPicture(const float* rect, const float* uv, float bar, int32_t side);
