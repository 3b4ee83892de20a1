/*
 * Turns frame times into a small bar meter. Samples update the current and held peak values,
 * BuildRects converts them to coloured rectangles, and Draw sends each rectangle out as a sprite.
 */
#include "src/app/perform_meter.h"

#include "src/cse/sprite.h"

CPerformMeter::CPerformMeter(float x, float y, float width, float height, float framePeriod)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_period(framePeriod) {}

void CPerformMeter::Sample(float seconds) {
    m_current = seconds;
    ++m_peakAge;
    // An equal sample also restarts the hold. After 60 lower samples the age is 60 and the peak
    // stays; the 61st replaces it, even with a smaller value.
    if (seconds >= m_peak || m_peakAge > kPeakHoldSamples) {
        m_peak = seconds;
        m_peakAge = 0;
    }
}

int32_t CPerformMeter::BuildRects(PerformMeterRect* out, int32_t capacity) const {
    PerformMeterRect rects[kRectCount];
    int32_t n = 0;
    rects[n++] = {m_x, m_y, m_width, 1.0f, kOutlineColour};
    rects[n++] = {m_x, m_y + m_height - 1.0f, m_width, 1.0f, kOutlineColour};
    rects[n++] = {m_x, m_y, 1.0f, m_height, kOutlineColour};
    rects[n++] = {m_x + m_width - 1.0f, m_y, 1.0f, m_height, kOutlineColour};
    // Starts at 1 because the outline already marks both ends: a width of 200 gets ticks at 50,
    // 100 and 150.
    for (int32_t k = 1; k < kPeriods; ++k)
        rects[n++] = {m_x + m_width * static_cast<float>(k) / kPeriods, m_y, 1.0f, m_height, kTickColour};
    const float span = m_period * kPeriods;
    auto barWidth = [&](float seconds) {
        // With a period of 1/60 s the span is about 66.7 ms, so a 33.3 ms frame fills half the
        // width. A zero period gives empty bars.
        const float fraction = span > 0.0f ? seconds / span : 0.0f;
        return m_width * (fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction));
    };
    const float half = m_height * 0.5f;
    rects[n++] = {m_x, m_y, barWidth(m_current), half, kCurrentColour};
    rects[n++] = {m_x, m_y + half, barWidth(m_peak), half, kPeakColour};
    // A small capacity drops the last rectangles first, which are the bars.
    const int32_t count = n < capacity ? n : capacity;
    for (int32_t i = 0; out != nullptr && i < count; ++i) out[i] = rects[i];
    return count;
}

void CPerformMeter::Draw() const {
    PerformMeterRect rects[kRectCount];
    const int32_t n = BuildRects(rects, kRectCount);
    for (int32_t i = 0; i < n; ++i) {
        CSprite sprite;
        sprite.SetPosition(rects[i].x, rects[i].y, 0);
        sprite.SetSize(rects[i].w, rects[i].h);
        sprite.SetColor(rects[i].colour);
        sprite.Draw();
    }
}
