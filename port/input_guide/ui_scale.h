// Layout units to display pixels: the 2-D interface is laid out for 1280 x 720 and scaled to the display.
// Every function reads the display size at each call; a display smaller than 800 x 600 counts as 800 x 600.
// Whole pixels are reached by rounding to the nearest, ties to the even neighbour.
#pragma once

#include <cstdint>

constexpr float kUiLayoutWidth = 1280.0f;
constexpr float kUiLayoutHeight = 720.0f;
constexpr float kUiMinimumWidth = 800.0f;
constexpr float kUiMinimumHeight = 600.0f;
// Smallest glyph pixel size that the atlases hold.
constexpr int32_t kGlyphPixelSizeMinimum = 24;
// A native size from this one on is never snapped.
constexpr int32_t kSnapNativeSizeLimit = 90;

// The scale that fits the 16:9 layout inside the display: the width decides on a display taller than 16:9,
// the height otherwise.
float GetUiScreenScale();
float GetUiScaleX();
float GetUiScaleY();
// -1 for a size below 1; else the size at the screen scale plus 0.499, truncated, and at least 24.
int32_t GlyphPixelSize(float size);
// The value on the display's pixel grid, back in layout units.
float SnapUiLength(float length);
float SnapUiX(float x);
float SnapUiY(float y);
void SnapUiPoint(float* x, float* y);
// Writes the quad unchanged, unless n is below 90 and the quad's displayed height lies within 20 % of n
// pixels: then it is placed on whole pixels and sized to n pixels high and n x ratio wide.
void SnapQuadToNativeSize(float x, float y, float width, float height, int32_t n, float ratio, float* outX,
                          float* outY, float* outWidth, float* outHeight);
