// Actor shape description records for tests.
#include "tests/support/actor_shape_desc_writer.h"

#include <cmath>
#include <cstring>

namespace zelk_test {

// Grows the record with zeros when the field would end past it, so fields can be written in any
// order. The copy works at any offset, aligned or not, and uses the host's byte order.
void put_u32(DescBytes& d, uint32_t offset, uint32_t v) {
    if (d.size() < offset + 4) d.resize(offset + 4, 0);
    std::memcpy(d.data() + offset, &v, 4);
}

// Stores the float's bit pattern, not its value as an integer: 1.0f goes in as 0x3F800000.
void put_f32(DescBytes& d, uint32_t offset, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(d, offset, bits);
}

namespace {
namespace desc_writer {

// Fills the 28 bytes that the single shapes share and leaves the rest zero. The length is that of
// the whole record, so callers must include any data that follows the fixed fields.
DescBytes header(uint32_t length, uint32_t kind, const DescMaterial& m) {
    DescBytes d(length, 0);
    put_u32(d, 0, length);
    put_u32(d, 4, kind);
    put_f32(d, 8, m.density);
    put_f32(d, 12, m.restitution);
    put_f32(d, 16, m.friction);
    put_f32(d, 20, m.mass);
    put_u32(d, 24, uint32_t(m.node));
    return d;
}

void put_vec3(DescBytes& d, uint32_t offset, const Vec3& v) {
    for (int i = 0; i < 3; ++i) put_f32(d, offset + 4 * i, v[i]);
}

void put_quat(DescBytes& d, uint32_t offset, const Quat& q) {
    for (int i = 0; i < 4; ++i) put_f32(d, offset + 4 * i, q[i]);
}

// Cylinder and capsule share this layout and differ only in kind. Bytes 52 to 63 stay zero,
// between the half height and the rotation at 64.
DescBytes axial(uint32_t kind, const Vec3& centre, float radius, float half_height, const Quat& rotation,
                const DescMaterial& m) {
    DescBytes d = header(80, kind, m);
    put_vec3(d, 32, centre);
    put_f32(d, 44, radius);
    put_f32(d, 48, half_height);
    put_quat(d, 64, rotation);
    return d;
}

}  // namespace desc_writer
}  // namespace

DescBytes desc_sphere(const Vec3& centre, float radius, const DescMaterial& m) {
    DescBytes d = desc_writer::header(48, 0, m);
    desc_writer::put_vec3(d, 32, centre);
    put_f32(d, 44, radius);
    return d;
}

// The half extents fill bytes 44 to 55; the rotation stays at 64, as in the axial shapes.
DescBytes desc_box(const Vec3& centre, const Vec3& half, const Quat& rotation, const DescMaterial& m) {
    DescBytes d = desc_writer::header(80, 1, m);
    desc_writer::put_vec3(d, 32, centre);
    desc_writer::put_vec3(d, 44, half);
    desc_writer::put_quat(d, 64, rotation);
    return d;
}

DescBytes desc_cylinder(const Vec3& centre, float radius, float half_height, const Quat& rotation,
                        const DescMaterial& m) {
    return desc_writer::axial(2, centre, radius, half_height, rotation, m);
}

DescBytes desc_capsule(const Vec3& centre, float radius, float half_height, const Quat& rotation,
                       const DescMaterial& m) {
    return desc_writer::axial(3, centre, radius, half_height, rotation, m);
}

// The fixed part takes 112 bytes, followed by 12 bytes for each vertex and then 4 for each face.
DescBytes desc_convex(const Vec3& position, const std::vector<Vec3>& vertices,
                      const std::vector<std::array<uint8_t, 4>>& faces, float bounding_radius, const Quat& rotation,
                      const DescMaterial& m) {
    const uint32_t vbytes = uint32_t(vertices.size() * 12), fbytes = uint32_t(faces.size() * 4);
    DescBytes d = desc_writer::header(112 + vbytes + fbytes, 4, m);
    desc_writer::put_vec3(d, 32, position);
    desc_writer::put_quat(d, 48, rotation);
    put_f32(d, 76, bounding_radius);
    put_u32(d, 96, uint32_t(vertices.size()));
    // Offsets count from the field that holds them, not from the start of the record: this one is
    // at 100 and the vertices at 112, so it holds 12. An empty list stores 0.
    put_u32(d, 100, vertices.empty() ? 0u : 112u - 100u);
    put_u32(d, 104, uint32_t(faces.size()));
    // With 8 vertices this is 112 + 96 - 108 = 100, which leads from 108 to the faces at 208.
    put_u32(d, 108, faces.empty() ? 0u : 112u + vbytes - 108u);
    for (size_t i = 0; i < vertices.size(); ++i) desc_writer::put_vec3(d, uint32_t(112 + 12 * i), vertices[i]);
    for (size_t i = 0; i < faces.size(); ++i) std::memcpy(d.data() + 112 + vbytes + 4 * i, faces[i].data(), 4);
    return d;
}

DescBytes desc_cube_mesh(const Vec3& position, float h, const DescMaterial& m) {
    std::vector<Vec3> v;
    // Bits 0, 1 and 2 of the index pick the sign of x, y and z, so corner 5 is (h, -h, h). The
    // face table relies on this numbering.
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    // Outward faces, counter-clockwise seen from outside.
    const std::vector<std::array<uint8_t, 4>> f = {
        {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    // A corner lies h times the square root of 3 from the centre, which gives the bounding radius.
    return desc_convex(position, v, f, h * std::sqrt(3.0f), {0, 0, 0, 1}, m);
}

// Appends whole records after a 16-byte head, so two spheres give 16 + 48 + 48 = 112 bytes. A
// count of 0 or more is written as given, even if it differs from the number of records; a
// negative one stands for the real number.
DescBytes desc_complex(const std::vector<DescBytes>& subs, int64_t count) {
    DescBytes d(16, 0);
    for (const DescBytes& s : subs) d.insert(d.end(), s.begin(), s.end());
    put_u32(d, 0, uint32_t(d.size()));
    put_u32(d, 4, 0x7FFFFFFFu);
    put_u32(d, 8, count >= 0 ? uint32_t(count) : uint32_t(subs.size()));
    return d;
}

// Works on its own copy, so the caller's record keeps its kind. The length and the other fields
// stay those of the old kind.
DescBytes desc_with_kind(DescBytes d, uint32_t kind) {
    put_u32(d, 4, kind);
    return d;
}

}  // namespace zelk_test
