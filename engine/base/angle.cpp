#include "engine/base/angle.h"

#include <cfloat>
#include <cmath>

namespace vqd {
namespace {

alignas(64) float g_sincos_storage[kAngleTableSize][2];
alignas(64) float g_tan_storage[kAngleTableSize + 1];
alignas(64) uint16_t g_atan_storage[kAngleTableSize];

// Builds the tables in extended precision, so that each entry is the nearest float to the true value.
// Runs before every ordinary static initialiser: code that runs at load time may already turn.
struct angle_tables_builder {
    angle_tables_builder() {
        const long double step = 3.14159265358979323846264338327950288L / 32768.0L;  // 2 pi / 65536
        for (uint32_t i = 0; i < kAngleTableSize; ++i) {
            const long double a = step * (long double)i;
            g_sincos_storage[i][0] = float(sinl(a));
            g_sincos_storage[i][1] = float(cosl(a));
            g_tan_storage[i] = float(tanl(a));
        }
        g_tan_storage[kAngleTableSize] = FLT_MAX;
        const long double to_angle = 32768.0L / 3.14159265358979323846264338327950288L;
        for (uint32_t i = 0; i < kAngleTableSize; ++i) {
            const float slope_angle = float(atanl((long double)i / 16384.0L));
            g_atan_storage[i] = uint16_t(std::floor(float((long double)slope_angle * to_angle)));
        }
    }
};

__attribute__((init_priority(101))) angle_tables_builder g_angle_tables_builder;

// Table entry floor(scaled) for a slope scaled by 16384, kept inside the table for any input.
inline int32_t atan_entry(double scaled) {
    if (!(scaled >= 0.0)) return g_atan_storage[0];
    if (scaled >= double(kAngleTableSize - 1)) return g_atan_storage[kAngleTableSize - 1];
    return g_atan_storage[int32_t(scaled)];
}

}  // namespace

const float (*const sincos_table16)[2] = g_sincos_storage;
const float* const tan_table = g_tan_storage;

int32_t math_atan_angle16(float x) {
    if (x == 0.0f) return 0;
    const double q = std::fabs(double(x));
    int32_t v;
    if (q < 1.0) {
        v = atan_entry(q * 16384.0);
    } else if (q <= 1.00006103515625) {
        v = 0x2000;
    } else {
        v = 0x4000 - atan_entry(16384.0 / q);
    }
    return x < 0.0f ? -v : v;
}

int32_t math_atan2_angle16(float y, float x) {
    if (y == 0.0f) return x < 0.0f ? 0x8000 : 0;
    if (x == 0.0f) return y < 0.0f ? -0x4000 : 0x4000;
    const double ay = std::fabs(double(y));
    const double ax = std::fabs(double(x));
    const double diff = ax - ay;
    int32_t angle;
    if (diff > DBL_MIN) {
        const int32_t v = atan_entry(ay / ax * 16384.0);
        angle = x < 0.0f ? 0x8000 - v : v;
    } else if (diff < -DBL_MIN) {
        const int32_t v = atan_entry(ax / ay * 16384.0);
        angle = x < 0.0f ? 0x4000 + v : 0x4000 - v;
    } else {
        angle = x < 0.0f ? 0x6000 : 0x2000;
    }
    return y < 0.0f ? -angle : angle;
}

}  // namespace vqd
