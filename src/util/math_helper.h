// Small shared math routines: 16-bit angles between points, bit counting, the quaternion between two
// directions, a sort of (id, key) pairs, 16-byte identifiers, index and value stepping, and the scope
// exit that pops a heap category.
#pragma once

#include <cstdint>

namespace Brix {

// Four floats (x, y, z, w); a quaternion keeps w last.
struct vec4 {
    float x, y, z, w;
};

// A 32-bit id and a float key.
struct keyed_pair {
    uint32_t id;
    float key;
};
static_assert(sizeof(keyed_pair) == 8);

// Four 32-bit words; all four -1 is the invalid identifier.
struct id128 {
    uint32_t words[4];
};

bool id128_equal(const id128& a, const id128& b);
bool id128_is_invalid(const id128& a);
void id128_invalidate(id128* a);

uint32_t count_bits64(uint64_t value);
uint32_t count_leading_zeros64(uint64_t value);
// The yaw of the unit z axis turned by the quaternion, as a 16-bit angle.
int32_t quat_yaw16(const vec4& q);

// up alone: value + 1, at max wrap to min or stay; down alone: value - 1, at min wrap to max or stay;
// both: value clamped to min..max; neither: value.
int32_t step_index(int32_t value, int32_t min, int32_t max, bool up, bool down, bool wrap);
// The float form: bounds count as reached within 1.1920929e-7.
float step_value(float value, float min, float max, float step, bool up, bool down, bool wrap);

// Frees a block when not null; the second form also clears the pointer.
void free_block(void* block);
void free_block(void** block);
// Lower-cases ASCII letters of the text in place and returns it.
char* lower_in_place(char* text);

}  // namespace Brix

// The 16-bit angle of to - from about the vertical axis: atan2(dx, dz).
int32_t CalcYawAngle16(const Brix::vec4& from, const Brix::vec4& to);
// The 16-bit elevation of to - from: atan2(dy, horizontal length).
int32_t CalcElevationAngle16(const Brix::vec4& from, const Brix::vec4& to);
uint32_t CountBits(uint32_t value);
uint32_t CountLeadingZeros(uint32_t value);
// The rotation turning the unit vector from into the unit vector to (x, y, z used).
Brix::vec4* QuatFromTwoVectors(Brix::vec4* out, const Brix::vec4& from, const Brix::vec4& to);
// Ascending by key; equal keys keep no particular order.
void SortByKey(Brix::keyed_pair* pairs, int32_t count);

// Pops the heap category when the scope ends (pushed by the caller, which may leave early). Given the
// push's result, it pops whatever the push put on the stack (a bad pair puts the current pair on again), so
// a push a full stack refused never pops the caller's category.
class MemoryCategoryScopeExit {
public:
    MemoryCategoryScopeExit() = default;
    explicit MemoryCategoryScopeExit(uint32_t push_result);
    ~MemoryCategoryScopeExit();
    MemoryCategoryScopeExit(const MemoryCategoryScopeExit&) = delete;
    MemoryCategoryScopeExit& operator=(const MemoryCategoryScopeExit&) = delete;

private:
    bool m_pop = true;
};
