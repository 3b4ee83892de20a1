// Builds actor shape description records (little-endian, 4-byte fields) for tests: the five leaf kinds,
// complex records of sub-records, and records with wrong lengths, counts and offsets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

struct DescMaterial {
    float density = 0.0f, restitution = 0.2f, friction = 0.5f, mass = 1.0f;
    int32_t node = -1;
};

using DescBytes = std::vector<uint8_t>;
using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;

DescBytes desc_sphere(const Vec3& centre, float radius, const DescMaterial& m = {});
DescBytes desc_box(const Vec3& centre, const Vec3& half, const Quat& rotation = {0, 0, 0, 1},
                   const DescMaterial& m = {});
DescBytes desc_cylinder(const Vec3& centre, float radius, float half_height, const Quat& rotation = {0, 0, 0, 1},
                        const DescMaterial& m = {});
DescBytes desc_capsule(const Vec3& centre, float radius, float half_height, const Quat& rotation = {0, 0, 0, 1},
                       const DescMaterial& m = {});
// A convex mesh: vertices and faces (255 fourth byte for a triangle) after the 112-byte fixed part.
DescBytes desc_convex(const Vec3& position, const std::vector<Vec3>& vertices,
                      const std::vector<std::array<uint8_t, 4>>& faces, float bounding_radius,
                      const Quat& rotation = {0, 0, 0, 1}, const DescMaterial& m = {});
// The unit cube (half extent h) as a convex mesh of six quads.
DescBytes desc_cube_mesh(const Vec3& position, float h, const DescMaterial& m = {});
// A complex record of sub-records back to back; `count` overrides the stored number when not negative.
DescBytes desc_complex(const std::vector<DescBytes>& subs, int64_t count = -1);
// Any record with its kind word replaced.
DescBytes desc_with_kind(DescBytes d, uint32_t kind);

void put_u32(DescBytes& d, uint32_t offset, uint32_t v);
void put_f32(DescBytes& d, uint32_t offset, float v);

}  // namespace zelk_test
