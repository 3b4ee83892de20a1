/*
 * Finds out whether the boxes a heat action needs fit into the scene around it. Box records are
 * located in the event file, and the set builds one box per record and places it from a common
 * origin. Evaluate then lets each box push and turn itself out of walls and probes the ground
 * under the pose it ended in. Placing a box wipes its contact results, so contacts are collected
 * after each placement. The set keeps a pointer to the records and reads them again in Evaluate,
 * so the event data must outlive that use.
 */
#include "src/hact/hact_collision_box.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/collision/box_contact_query.h"
#include "engine/collision/collision_matrix.h"
#include "engine/collision/shape_math.h"
#include "engine/system/debug_output.h"
#include "src/hact/hact_play_data.h"
#include "src/util/collision_query.h"

namespace {
namespace hact_collision_box {

constexpr uint32_t kWallFilter = 19;
constexpr uint32_t kGroundMask = 0xFFFF;
constexpr int32_t kContactCapacity = 64;
constexpr int32_t kPasses = 8;
// Sixteen headings in steps of 4096 cover 65536 units, one full turn of a 16-bit angle.
constexpr int32_t kHeadings = 16;
constexpr int32_t kTemp = 12;  // the "TEMP" heap category
constexpr float kFlatTolerance = 0.05f;
constexpr float kProbeDrop = 100.0f;
// All four have bit 1 set, which CornerPosition reads as the upper side in y.
constexpr int32_t kUpperCorners[4] = {2, 3, 6, 7};

void CopyMatrix(float out[4][4], const float in[4][4]) { std::memcpy(out, in, 16 * sizeof(float)); }

void Identity(float out[4][4]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0][0] = out[1][1] = out[2][2] = out[3][3] = 1.0f;
}

// Normalises the result so that the box frame gets a pure rotation; a zero length gives the
// identity instead of a division by zero.
ct::vec4 UnitQuatOfRows(const float m[4][4]) {
    const ct::vec4 rows[3] = {{m[0][0], m[0][1], m[0][2], 0.0f},
                              {m[1][0], m[1][1], m[1][2], 0.0f},
                              {m[2][0], m[2][1], m[2][2], 0.0f}};
    ct::vec4 q = QuatFromMatrix(rows);
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0.0f) {
        q.x /= len, q.y /= len, q.z /= len, q.w /= len;
    } else {
        q = ct::vec4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    return q;
}

// Copies the bytes, so the address need not be aligned.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace hact_collision_box
}  // namespace

// Finds the box records inside an event file without copying them: the pointer handed back points
// into the file's own memory. The outputs are emptied first, so a failure leaves null and 0. A
// count of 0 is a success with no records.
bool ReadHActBoxRecords(const uint8_t* file, size_t size, const HActBoxRecord** records, uint32_t* count) {
    *records = nullptr;
    *count = 0;
    // The header follows the file's preamble; its box offset is relative to its own field.
    constexpr size_t kOffsetField = kHActTevHeaderOffset + kTevWordBoxes * 4;
    constexpr size_t kCountField = kHActTevHeaderOffset + kTevWordBoxCount * 4;
    if (file == nullptr || size < kHActTevHeaderOffset + kHActTevHeaderBytes) {
        vqd::debug_print("hact boxes: event file too short for its header (%u bytes)\n", uint32_t(size));
        return false;
    }
    const int32_t offset = hact_collision_box::ReadI32(file + kOffsetField);
    const uint32_t n = uint32_t(hact_collision_box::ReadI32(file + kCountField));
    if (n == 0) return true;
    // Worked out in 64 bits so that a negative offset or a huge count cannot wrap round and pass
    // the range test. The alignment test uses the real address, because the records are read in
    // place as floats.
    const int64_t start = int64_t(kOffsetField) + int64_t(offset);
    if (offset == 0 || start < 0 || ((reinterpret_cast<uintptr_t>(file) + uint64_t(start)) & 3) != 0 ||
        uint64_t(start) + uint64_t(n) * sizeof(HActBoxRecord) > uint64_t(size)) {
        vqd::debug_print("hact boxes: %u box records at offset %d lie outside the %u-byte event file\n", n,
                         offset, uint32_t(size));
        return false;
    }
    *records = reinterpret_cast<const HActBoxRecord*>(file + start);
    *count = n;
    return true;
}

// ---- box

int32_t CHActCollisionBox::FaceToCorner(int32_t face) {
    // Face 2 is corner 6, and CornerToFace(6) gives 2 again; numbers outside the table give -1
    // both ways.
    return face >= 0 && face < 4 ? hact_collision_box::kUpperCorners[face] : -1;
}

int32_t CHActCollisionBox::CornerToFace(int32_t corner) {
    for (int32_t f = 0; f < 4; ++f)
        if (hact_collision_box::kUpperCorners[f] == corner) return f;
    return -1;
}

void CHActCollisionBox::ResetBox() {
    hact_collision_box::Identity(m_matrix);
    std::memset(m_position, 0, sizeof m_position);
    std::memset(m_size, 0, sizeof m_size);
    std::memset(m_pushOut, 0, sizeof m_pushOut);
    m_frame = ct::orbox{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    m_heading = 0;
    m_hit = 0;
    m_depth = 0.0f;
    ClearFaceHits();
    m_groundHeight = 0.0f;
}

// Places the box from a base matrix. m_matrix keeps just the base plus offset, while the local
// position and the heading go into m_frame alone, so a caller can place the box again from
// m_matrix without adding them twice.
void CHActCollisionBox::PlaceBox(const float base[4][4], const float position[4], const float size[4],
                                 const float offset[4], int32_t heading) {
    hact_collision_box::CopyMatrix(m_matrix, base);
    for (int c = 0; c < 3; ++c) m_matrix[3][c] += offset[c];
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_size, size, sizeof m_size);
    m_heading = heading;
    // Taken from the base without the offset or the box's own height; TestFlat measures the ground
    // against it.
    m_groundHeight = base[3][1];

    float placed[4][4];
    hact_collision_box::CopyMatrix(placed, m_matrix);
    // Carries the local position along the base's axes. Only row 3 is written while rows 0 to 2
    // are read, so the loop can work in place.
    for (int c = 0; c < 4; ++c)
        placed[3][c] += position[0] * placed[0][c] + position[1] * placed[1][c] + position[2] * placed[2][c];
    vqd::MatrixRotateY16(placed, placed, heading);

    // The sizes are half extents, and the radius of the sphere around the box travels in the
    // centre's fourth component: half extents 3, 4 and 12 give 13.
    const float radius = std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    m_frame.centre = ct::vec4{placed[3][0], placed[3][1], placed[3][2], radius};
    m_frame.half = ct::vec4{size[0], size[1], size[2], 0.0f};
    m_frame.rotation = hact_collision_box::UnitQuatOfRows(placed);
    m_hit = 0;
    m_depth = 0.0f;
    ClearFaceHits();
    std::memset(m_pushOut, 0, sizeof m_pushOut);
}

// Bits 0, 1 and 2 of the number choose the positive side in x, y and z. Corner 6, binary 110, is
// at -x, +y, +z before the box's rotation.
void CHActCollisionBox::CornerPosition(int32_t corner, float out[4]) const {
    const ct::vec4 local{(corner & 1) ? m_frame.half.x : -m_frame.half.x,
                         (corner & 2) ? m_frame.half.y : -m_frame.half.y,
                         (corner & 4) ? m_frame.half.z : -m_frame.half.z, 0.0f};
    const ct::vec4 w = ct::rotate(ct::rotation_from_quat(m_frame.rotation), local);
    out[0] = m_frame.centre.x + w.x;
    out[1] = m_frame.centre.y + w.y;
    out[2] = m_frame.centre.z + w.z;
    out[3] = 1.0f;
}

bool CHActCollisionBox::CountsContact(const ct::box_contact& contact) const {
    const ct::vec4& n = contact.normal;
    // The limit is about 11.7 degrees from level; steeper ground is treated like a wall.
    if (n.y > vqd::angle16_cos(2128)) return false;  // a floor
    if (-n.y > 0.8f) return false;                    // a ceiling
    const float dx = contact.point.x - m_matrix[3][0], dy = contact.point.y - m_matrix[3][1],
                dz = contact.point.z - m_matrix[3][2];
    // Measured from the origin of m_matrix, not from the box centre. For a wall at x = 1 facing +x
    // and an origin at x = 3 the result is -2, so it counts; a wall at x = 5 gives 2 and is
    // ignored.
    return dx * n.x + dy * n.y + dz * n.z <= 0.0f;  // a surface behind the box does not push it
}

// Treats the contact as a plane with its distance in point.w and measures how far each upper
// corner lies behind it. The face hits are cleared first and describe the last contact added,
// while m_depth and m_pushOut keep the deepest corner since PlaceBox.
void CHActCollisionBox::AddContact(const ct::box_contact& contact) {
    ClearFaceHits();
    const ct::vec4& n = contact.normal;
    const float w = contact.point.w;
    for (int32_t face = 0; face < 4; ++face) {
        float corner[4];
        CornerPosition(FaceToCorner(face), corner);
        const float d = corner[0] * n.x + corner[1] * n.y + corner[2] * n.z;
        if (!(d < w)) continue;
        m_faceHits[face] = 1;
        m_hit = 1;
        const float x = std::fabs(w - d);
        if (x > m_depth) {
            m_depth = x;
            // The extra 0.01 carries the corner just past the plane: w = 2.0 and d = 1.7 give a
            // depth of 0.3 and a push of 0.31. The y part stays 0, so the box is not lifted or
            // sunk.
            const float k = x + 0.01f;
            m_pushOut[0] = n.x * k;
            m_pushOut[1] = 0.0f;
            m_pushOut[2] = n.z * k;
            m_pushOut[3] = n.w * k;
        }
    }
}

// Returns how many contacts passed CountsContact, out of at most 64. A counted contact may leave
// m_depth at 0, when all upper corners lie in front of its plane, so the count and not the depth
// tells whether the box is clear.
int32_t CHActCollisionBox::CollectContacts(uint32_t filter) {
    ct::box_contact contacts[hact_collision_box::kContactCapacity];
    const int32_t n = BoxOverlapQuery(m_frame, filter, contacts, hact_collision_box::kContactCapacity);
    int32_t counted = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!CountsContact(contacts[i])) continue;
        AddContact(contacts[i]);
        ++counted;
    }
    return counted;
}

bool CHActCollisionBox::PathIsFree(const float a[4], const float b[4]) {
    ct::segment seg;
    MakeLineSegment(&seg, Brix::vec4{a[0], a[1], a[2], 1.0f}, Brix::vec4{b[0], b[1], b[2], 1.0f});
    return !ct::segment_hit_any(seg, hact_collision_box::kWallFilter);
}

// Gives a vector of length 10 for eight directions in steps of 8192: 2 points along +x and 8 along
// +z. Number 0 stands for no direction and gives the zero vector.
void CHActCollisionBox::HeadingVector(int32_t n, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (n == 0) return;
    const int32_t angle = n * 8192;
    out[0] = vqd::angle16_sin(angle) * 10.0f;
    out[2] = vqd::angle16_cos(angle) * 10.0f;
}

// Tries to free the box from walls in up to eight passes. Each pass tests the box where it stands,
// moves it by the push-out and, if the way there is free, turns it through the sixteen headings.
// It returns 1 at the first pose without contacts and leaves the box there; otherwise it returns 0
// with the box in the shallowest pose found.
int32_t CHActCollisionBox::TestClear() {
    namespace hcb = hact_collision_box;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float position[4], size[4], start[4][4], best[4][4];
    // Local copies, because each PlaceBox call below overwrites the members.
    std::memcpy(position, m_position, sizeof position);
    std::memcpy(size, m_size, sizeof size);
    hcb::CopyMatrix(start, m_matrix);
    float bestDepth = FLT_MAX;
    int32_t bestHeading = 0;
    bool remembered = false;

    for (int32_t pass = 0; pass < hcb::kPasses; ++pass) {
        float current[4][4];
        hcb::CopyMatrix(current, m_matrix);
        PlaceBox(current, position, size, zero, 0);
        if (CollectContacts(hcb::kWallFilter) == 0) return 1;

        float pushed[4][4];
        hcb::CopyMatrix(pushed, current);
        for (int c = 0; c < 3; ++c) pushed[3][c] += m_pushOut[c];
        // The way is tested 0.2 above the origin's height, so that a push cannot carry the box
        // through a wall to its other side.
        const float from[4] = {current[3][0], current[3][1] + 0.2f, current[3][2], 1.0f};
        const float to[4] = {pushed[3][0], pushed[3][1] + 0.2f, pushed[3][2], 1.0f};
        if (!PathIsFree(from, to)) continue;

        float headingDepth = FLT_MAX;
        int32_t heading = 0;
        for (int32_t h = 0; h < hcb::kHeadings; ++h) {
            PlaceBox(pushed, position, size, zero, h * 4096);
            if (CollectContacts(hcb::kWallFilter) == 0) return 1;
            // The strict comparison keeps the first of several equally deep headings.
            if (m_depth < headingDepth) {
                headingDepth = m_depth;
                heading = h * 4096;
            }
        }
        // Leaves m_matrix at the pushed place, from which the next pass starts, again at heading
        // 0.
        PlaceBox(pushed, position, size, zero, heading);
        if (headingDepth < bestDepth) {
            bestDepth = headingDepth;
            bestHeading = heading;
            hcb::CopyMatrix(best, pushed);
            remembered = true;
        }
    }
    if (remembered) {
        PlaceBox(best, position, size, zero, bestHeading);
    } else {
        PlaceBox(start, position, size, zero, 0);
    }
    // PlaceBox has just cleared the depth and face hits, so they are gathered again for the final
    // pose; GetShallowestBox compares these depths.
    CollectContacts(hcb::kWallFilter);
    return 0;
}

// Probes straight down from points along the four edges and two diagonals of the box's upper side,
// 6 * 8 = 48 in all. The first ground height more than 0.05 away from m_groundHeight ends the test
// with 0.
int32_t CHActCollisionBox::TestFlat() const {
    static constexpr int32_t kPairs[6][2] = {{2, 3}, {2, 6}, {2, 7}, {3, 6}, {3, 7}, {6, 7}};
    for (const auto& pair : kPairs) {
        float a[4], b[4];
        CornerPosition(pair[0], a);
        CornerPosition(pair[1], b);
        for (int32_t k = 0; k < 8; ++k) {
            const float t = float(k) / 8.0f;
            const Brix::vec4 from{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, 1.0f};
            const Brix::vec4 to{from.x, from.y - hact_collision_box::kProbeDrop, from.z, 1.0f};
            // A miss answers the lower end, so missing ground never counts as flat.
            const Brix::vec4 p = CheckLineCollision(nullptr, from, to, hact_collision_box::kGroundMask, nullptr);
            if (std::fabs(p.y - m_groundHeight) > hact_collision_box::kFlatTolerance) return 0;
        }
    }
    return 1;
}

// ---- set

CHActCollisionBoxSet::CHActCollisionBoxSet(const float origin[4][4], const HActBoxRecord* records, uint32_t count,
                                           const float scale[4]) {
    hact_collision_box::Identity(m_origin);
    if (scale != nullptr) std::memcpy(m_scale, scale, sizeof m_scale);
    // Scale and origin must be in place before Build, which uses both to place the boxes.
    hact_collision_box::CopyMatrix(m_origin, origin);
    Build(records, records != nullptr ? count : 0);
}

CHActCollisionBoxSet::CHActCollisionBoxSet(const float origin[4][4], const uint8_t* eventFile, size_t eventFileSize,
                                           const float scale[4]) {
    hact_collision_box::Identity(m_origin);
    if (scale != nullptr) std::memcpy(m_scale, scale, sizeof m_scale);
    hact_collision_box::CopyMatrix(m_origin, origin);
    const HActBoxRecord* records = nullptr;
    uint32_t count = 0;
    // The result needs no check: after a failure the records are null and the count is 0, so the
    // set simply has no boxes.
    ReadHActBoxRecords(eventFile, eventFileSize, &records, &count);
    Build(records, count);
}

CHActCollisionBoxSet::~CHActCollisionBoxSet() {
    delete[] m_boxes;
    delete[] m_clear;
    delete[] m_flat;
}

void CHActCollisionBoxSet::Build(const HActBoxRecord* records, uint32_t count) {
    m_records = records;
    if (count == 0) return;
    vqd::heap_push_category(hact_collision_box::kTemp, 0);
    m_boxes = new CHActCollisionBox[count];
    // The parentheses zero the arrays, so no box counts as clear or flat before the first
    // Evaluate.
    m_clear = new int32_t[count]();
    m_flat = new int32_t[count]();
    vqd::heap_pop_category();
    m_boxCount = count;
    for (uint32_t i = 0; i < count; ++i) PlaceFromOrigin(i);
}

void CHActCollisionBoxSet::PlaceFromOrigin(uint32_t i) {
    const HActBoxRecord& r = m_records[i];
    const float position[4] = {r.position[0], r.position[1], r.position[2], 0.0f};
    // The scale changes the size only; the record's position is used as it stands.
    const float size[4] = {r.size[0] * m_scale[0], r.size[1] * m_scale[1], r.size[2] * m_scale[2], 0.0f};
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_boxes[i].PlaceBox(m_origin, position, size, zero, 0);
}

void CHActCollisionBoxSet::Evaluate() {
    m_clearCount = 0;
    m_flatCount = 0;
    for (uint32_t i = 0; i < m_boxCount; ++i) {
        // TestClear leaves a box pushed and turned, so it is put back first; repeated evaluations
        // then start from the same pose and do not drift.
        PlaceFromOrigin(i);
        const int32_t clear = m_boxes[i].TestClear();
        const int32_t flat = m_boxes[i].TestFlat();
        m_clear[i] = 0;
        m_flat[i] = 0;
        if (clear != 0) {
            m_clear[i] = 1;
            ++m_clearCount;
            // Flatness of a colliding box is not recorded.
            if (flat != 0) {
                m_flat[i] = 1;
                ++m_flatCount;
            }
        }
    }
}

// Outputs passed as null are skipped. The matrix contains neither the position nor the heading, so
// a caller has to apply those two itself to get the box's pose.
bool CHActCollisionBoxSet::GetBoxPlacement(int32_t i, float matrix[4][4], float position[4], int32_t* heading) const {
    const CHActCollisionBox* box = GetBox(i);
    if (box == nullptr) return false;
    if (matrix != nullptr) hact_collision_box::CopyMatrix(matrix, box->m_matrix);
    if (position != nullptr) std::memcpy(position, box->m_position, 4 * sizeof(float));
    if (heading != nullptr) *heading = box->m_heading;
    return true;
}

// Returns -1 without boxes and the lowest index on a tie. A box that TestClear found free has
// depth 0, so it comes before those still in a wall.
int32_t CHActCollisionBoxSet::GetShallowestBox() const {
    int32_t best = -1;
    for (uint32_t i = 0; i < m_boxCount; ++i)
        if (best < 0 || m_boxes[i].m_depth < m_boxes[best].m_depth) best = int32_t(i);
    return best;
}

const ct::orbox* CHActCollisionBoxSet::GetBoxFrame(int32_t i) const {
    const CHActCollisionBox* box = GetBox(i);
    return box != nullptr ? &box->m_frame : nullptr;
}

// GetBox is asked first, so the flag array is not read for a number that has no box.
bool CHActCollisionBoxSet::IsBoxClear(int32_t i) const { return GetBox(i) != nullptr && m_clear[i] != 0; }
bool CHActCollisionBoxSet::IsBoxFlat(int32_t i) const { return GetBox(i) != nullptr && m_flat[i] != 0; }
