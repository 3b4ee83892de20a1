/*
 * Small stand-alone helpers: 128-bit id tests, bit counts, yaw and elevation as 16-bit angles,
 * stepping of a value in a range, freeing of heap blocks, an in-place sort and a guard that pops a
 * memory category. They share no state of their own; only the block and category helpers reach
 * into the heap. Both yaw helpers measure from +z towards +x, and QuatFromTwoVectors expects unit
 * vectors.
 */
#include "src/util/math_helper.h"

#include <cmath>
#include <utility>

#include "engine/base/angle.h"
#include "engine/base/heap.h"

namespace Brix {

namespace {
constexpr float kStepEpsilon = 1.1920929e-7f;
}  // namespace

bool id128_equal(const id128& a, const id128& b) {
    return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
           a.words[3] == b.words[3];
}

bool id128_is_invalid(const id128& a) {
    return a.words[0] == 0xFFFFFFFFu && a.words[1] == 0xFFFFFFFFu && a.words[2] == 0xFFFFFFFFu &&
           a.words[3] == 0xFFFFFFFFu;
}

void id128_invalidate(id128* a) {
    for (uint32_t& w : a->words) w = 0xFFFFFFFFu;
}

uint32_t count_bits64(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    v = v + (v >> 8);
    v = v + (v >> 16);
    v = v + (v >> 32);
    // The byte sums are added without masks, so only the low bits count; a total of 64 needs seven
    // of them. For 0xFF the first three steps give 0xAA, 0x44 and 0x08.
    return static_cast<uint32_t>(v & 0x7F);
}

uint32_t count_leading_zeros64(uint64_t value) {
    uint32_t n = 0;
    for (uint64_t bit = 1ull << 63; bit != 0 && (value & bit) == 0; bit >>= 1) ++n;
    return n;
}

int32_t quat_yaw16(const vec4& q) {
    // The z axis turned by q: its x and z components.
    const float x = 2.0f * (q.x * q.z + q.w * q.y);
    // A quarter turn about y, (0, 0.707, 0, 0.707), gives x = 1 and z = 0.
    const float z = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return vqd::math_atan2_angle16(x, z);
}

int32_t step_index(int32_t value, int32_t min, int32_t max, bool up, bool down, bool wrap) {
    if (up && down) return value < min ? min : (value > max ? max : value);
    if (up) return value >= max ? (wrap ? min : value) : value + 1;
    if (down) return value <= min ? (wrap ? max : value) : value - 1;
    return value;
}

float step_value(float value, float min, float max, float step, bool up, bool down, bool wrap) {
    if (up && down) return value < min ? min : (value > max ? max : value);
    if (up) {
        // Wrapping takes a step of its own: with max 1 and step 0.25, 0.9 stops at 1 first and
        // only the next step up goes to min.
        if (std::fabs(value - max) < kStepEpsilon || value > max) return wrap ? min : value;
        const float next = value + step;
        return next > max ? max : next;
    }
    if (down) {
        if (std::fabs(value - min) < kStepEpsilon || value < min) return wrap ? max : value;
        const float next = value - step;
        return next < min ? min : next;
    }
    return value;
}

void free_block(void* block) {
    if (block != nullptr) vqd::heap_free(block);
}

// Clearing the caller's pointer makes a second call do nothing.
void free_block(void** block) {
    if (block == nullptr) return;
    free_block(*block);
    *block = nullptr;
}

char* lower_in_place(char* text) {
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return text;
}

}  // namespace Brix

int32_t CalcYawAngle16(const Brix::vec4& from, const Brix::vec4& to) {
    return vqd::math_atan2_angle16(to.x - from.x, to.z - from.z);
}

int32_t CalcElevationAngle16(const Brix::vec4& from, const Brix::vec4& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    // The horizontal distance is never negative, so the result stays within a quarter turn up or
    // down; offsets (3, 5, 4) give an eighth of a turn.
    return vqd::math_atan2_angle16(to.y - from.y, std::sqrt(dx * dx + dz * dz));
}

uint32_t CountBits(uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0Fu;
    v = v + (v >> 8);
    v = v + (v >> 16);
    return v & 0x3F;
}

uint32_t CountLeadingZeros(uint32_t value) {
    uint32_t n = 0;
    for (uint32_t bit = 0x80000000u; bit != 0 && (value & bit) == 0; bit >>= 1) ++n;
    return n;
}

Brix::vec4* QuatFromTwoVectors(Brix::vec4* out, const Brix::vec4& from, const Brix::vec4& to) {
    const float d = from.x * to.x + from.y * to.y + from.z * to.z;
    if (d > 0.99999f) {
        *out = Brix::vec4{0.0f, 0.0f, 0.0f, 1.0f};
        return out;
    }
    if (d < -0.99999f) {
        // A half turn about an axis at right angles to from: from x X first, then from x Y.
        float ax = 0.0f, ay = from.z, az = -from.y;
        float len = std::sqrt(ay * ay + az * az);
        // For from = (1, 0, 0) the cross product with X vanishes, and from x Y gives (0, 0, 1).
        if (len < 1e-6f) {
            ax = -from.z;
            ay = 0.0f;
            az = from.x;
            len = std::sqrt(ax * ax + az * az);
        }
        *out = Brix::vec4{ax / len, ay / len, az / len, 0.0f};
        return out;
    }
    float cx = from.y * to.z - from.z * to.y;
    float cy = from.z * to.x - from.x * to.z;
    float cz = from.x * to.y - from.y * to.x;
    const float len = std::sqrt(cx * cx + cy * cy + cz * cz);
    // Half-angle formulas turn the cosine d into the sine and cosine of half the angle. X onto Y
    // has d = 0 and gives (0, 0, 0.707, 0.707). For unit vectors the early returns above keep len
    // away from zero.
    const float s = std::sqrt((1.0f - d) * 0.5f) / len;
    *out = Brix::vec4{cx * s, cy * s, cz * s, std::sqrt((1.0f + d) * 0.5f)};
    return out;
}

void SortByKey(Brix::keyed_pair* pairs, int32_t count) {
    if (pairs == nullptr || count <= 1) return;
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        // Halved before they are added, so that two large keys cannot sum to infinity: the pivot stays
        // between the two end keys, which then stop both scans inside the range.
        const float pivot = pairs[lo].key * 0.5f + pairs[hi].key * 0.5f;
        int32_t i = lo, j = hi;
        while (i <= j) {
            while (pairs[i].key < pivot) ++i;
            while (pairs[j].key > pivot) --j;
            if (i <= j) {
                std::swap(pairs[i], pairs[j]);
                ++i;
                --j;
            }
        }
        // Recursion takes the left part and the loop goes on with the right. Keys 3, 1, 2 have
        // pivot 2.5, become 2, 1, 3, and split after the second.
        if (lo < j) SortByKey(pairs + lo, j - lo + 1);
        lo = i;
    }
}

MemoryCategoryScopeExit::MemoryCategoryScopeExit(uint32_t push_result) : m_pop(push_result != vqd::kHeapFail) {}

MemoryCategoryScopeExit::~MemoryCategoryScopeExit() {
    // Popping after a failed push would remove a category that someone else pushed.
    if (m_pop) vqd::heap_pop_category();
}
