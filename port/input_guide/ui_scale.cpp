/*
 * Raises the display size to the minimum and divides it by the layout size to get the scales; the
 * snapping functions multiply by a scale, round to whole pixels and divide back. Positions use the
 * scale of their own axis, while lengths and glyph sizes use the one from GetUiScreenScale.
 */
#include "port/input_guide/ui_scale.h"

#include <algorithm>
#include <cmath>

#include "port/display_info_request.h"

namespace {
namespace ui_scale {

float Width() { return std::max(Brix::display_size.width, kUiMinimumWidth); }
float Height() { return std::max(Brix::display_size.height, kUiMinimumHeight); }

// Rounds in the default rounding mode: to the nearest, ties to even.
float SnapAt(float scale, float value) { return std::nearbyint(scale * value) / scale; }

}  // namespace ui_scale
}  // namespace

float GetUiScreenScale() {
    const float w = ui_scale::Width();
    const float h = ui_scale::Height();
    // Picks the smaller of the two scales: 1920 x 1200 gives 1.5 by the width, where the height
    // would give 1.67.
    return h / w > kUiLayoutHeight / kUiLayoutWidth ? w / kUiLayoutWidth : h / kUiLayoutHeight;
}

float GetUiScaleX() { return ui_scale::Width() / kUiLayoutWidth; }

float GetUiScaleY() { return ui_scale::Height() / kUiLayoutHeight; }

int32_t GlyphPixelSize(float size) {
    // Written as a negated comparison so that NaN gives -1 too.
    if (!(size >= 1.0f)) return -1;
    const double scaled = static_cast<double>(size * GetUiScreenScale()) + 0.499;
    // Sizes past any atlas are kept from overflowing the conversion.
    const int32_t pixels = scaled < double(INT32_MAX) ? static_cast<int32_t>(scaled) : INT32_MAX;
    return std::max(pixels, kGlyphPixelSizeMinimum);
}

float SnapUiLength(float length) { return ui_scale::SnapAt(GetUiScreenScale(), length); }

float SnapUiX(float x) { return ui_scale::SnapAt(GetUiScaleX(), x); }

float SnapUiY(float y) { return ui_scale::SnapAt(GetUiScaleY(), y); }

void SnapUiPoint(float* x, float* y) {
    *x = SnapUiX(*x);
    *y = SnapUiY(*y);
}

void SnapQuadToNativeSize(float x, float y, float width, float height, int32_t n, float ratio, float* outX,
                          float* outY, float* outWidth, float* outHeight) {
    *outX = x;
    *outY = y;
    *outWidth = width;
    *outHeight = height;
    if (n >= kSnapNativeSizeLimit) return;
    const float sy = GetUiScaleY();
    const double away = static_cast<double>(std::fabs(sy * height - static_cast<float>(n)));
    // At a vertical scale of 1.5 a height of 18 shows as 27 pixels; for n = 24 the distance 3 is
    // under 4.8, so the quad becomes 16 units high.
    if (!(static_cast<double>(n) * 0.2 > away)) return;
    *outX = SnapUiX(x);
    *outY = SnapUiY(y);
    *outWidth = static_cast<float>(n) * ratio / sy;
    *outHeight = static_cast<float>(n) / sy;
}
