// A frame-time meter for development views, drawn as 2-D rectangles: an outline, a tick at every frame
// period, and one bar each for the current and the peak frame time. Nothing in the game creates one.
#pragma once

#include <cstdint>

struct PerformMeterRect {
    float x, y, w, h;
    uint32_t colour;
};

class CPerformMeter {
public:
    static constexpr int32_t kPeakHoldSamples = 60;
    static constexpr int32_t kPeriods = 4;  // frame periods across the meter's width
    static constexpr int32_t kRectCount = 4 + (kPeriods - 1) + 2;
    static constexpr uint32_t kOutlineColour = 0xFFFFFFFFu;
    static constexpr uint32_t kTickColour = 0xFF808080u;
    static constexpr uint32_t kCurrentColour = 0xFF40FF40u;
    static constexpr uint32_t kPeakColour = 0xFFFF4040u;

    CPerformMeter(float x, float y, float width, float height, float framePeriod = 1.0f / 60.0f);
    // Takes one frame time in seconds. The peak stays for 60 samples after the one that set it.
    void Sample(float seconds);
    float GetCurrent() const { return m_current; }
    float GetPeak() const { return m_peak; }
    // The outline (4), the ticks (3), then the current and the peak bar; bars stop at the meter's end.
    int32_t BuildRects(PerformMeterRect* out, int32_t capacity) const;
    void Draw() const;

private:
    float m_x, m_y, m_width, m_height, m_period;
    float m_current = 0.0f;
    float m_peak = 0.0f;
    int32_t m_peakAge = 0;
};
