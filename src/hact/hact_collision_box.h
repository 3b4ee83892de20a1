// The boxes a heat action needs free: the space its actors and camera use, placed at the heat action's
// origin and tested against the stage collision (clear of walls, on flat ground). A colliding box is
// pushed out of the walls and turned through sixteen headings to find a clear placement.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {
struct box_contact;
}

// One box record of the event file: 8 floats, position (x, y, z) relative to the origin, half-extents
// (x, y, z), two unread floats.
struct HActBoxRecord {
    float position[3];
    float size[3];
    float unused[2];
};
static_assert(sizeof(HActBoxRecord) == 32);

// The box records of a loaded (prepared) event file: the header after the file's preamble holds at +28 the
// offset of the records relative to that field and at +32 their count. Checks that the header and every record lie inside the file; on bad data reports it
// and answers false with no records.
bool ReadHActBoxRecords(const uint8_t* file, size_t size, const HActBoxRecord** records, uint32_t* count);

// One oriented box with its collision tests.
class CHActCollisionBox {
public:
    // Upper corners 2, 3, 6, 7 are faces 0 to 3 (corner bits: 0 = +x, 1 = +y, 2 = +z).
    static int32_t FaceToCorner(int32_t face);
    static int32_t CornerToFace(int32_t corner);  // -1 for a lower corner

    CHActCollisionBox() { ResetBox(); }
    virtual ~CHActCollisionBox() = default;

    void PlaceBox(const float base[4][4], const float position[4], const float size[4], const float offset[4],
                  int32_t heading);
    void ResetBox();
    // Whether a contact (normal, point with the plane constant in w) stands for a wall.
    bool CountsContact(const ct::box_contact& contact) const;
    void AddContact(const ct::box_contact& contact);
    // Returns how many of the contacts counted (a counted contact may flag no upper corner).
    int32_t CollectContacts(uint32_t filter);
    int32_t TestClear();
    int32_t TestFlat() const;

    // Whether the segment a -> b meets no stage collision (filter 19).
    static bool PathIsFree(const float a[4], const float b[4]);
    // A vector of length 10 toward heading n x 8192; zero for n = 0.
    static void HeadingVector(int32_t n, float out[4]);

    // The upper corner in the world.
    void CornerPosition(int32_t corner, float out[4]) const;
    int32_t GetFaceHit(int32_t face) const { return face >= 0 && face < 4 ? m_faceHits[face] : 0; }
    void SetFaceHit(int32_t face, int32_t value) {
        if (face >= 0 && face < 4) m_faceHits[face] = value;
    }
    void ClearFaceHits() { m_faceHits[0] = m_faceHits[1] = m_faceHits[2] = m_faceHits[3] = 0; }

    float m_matrix[4][4];
    float m_position[4];
    float m_size[4];
    float m_pushOut[4];
    ct::orbox m_frame;  // centre (radius in w), half-extents, unit rotation
    int32_t m_heading;
    int32_t m_hit;
    float m_depth;
    int32_t m_faceHits[4];
    float m_groundHeight;
};

// The boxes of one heat action at its origin, with the clear and flat results of the last evaluation.
class CHActCollisionBoxSet {
public:
    // Builds and places the boxes of the records at the origin (sizes times the scale's x, y, z).
    CHActCollisionBoxSet(const float origin[4][4], const HActBoxRecord* records, uint32_t count,
                         const float scale[4]);
    // The same from a loaded event file; bad box data gives a set without boxes.
    CHActCollisionBoxSet(const float origin[4][4], const uint8_t* eventFile, size_t eventFileSize,
                         const float scale[4]);
    virtual ~CHActCollisionBoxSet();
    CHActCollisionBoxSet(const CHActCollisionBoxSet&) = delete;
    CHActCollisionBoxSet& operator=(const CHActCollisionBoxSet&) = delete;

    void Evaluate();
    // The box's matrix, position and heading offset (false for an index out of range).
    bool GetBoxPlacement(int32_t i, float matrix[4][4], float position[4], int32_t* heading) const;
    int32_t GetShallowestBox() const;
    const ct::orbox* GetBoxFrame(int32_t i) const;
    bool IsBoxClear(int32_t i) const;
    bool IsBoxFlat(int32_t i) const;
    uint32_t GetClearCount() const { return m_clearCount; }
    uint32_t GetFlatCount() const { return m_flatCount; }
    uint32_t GetBoxCount() const { return m_boxCount; }
    const CHActCollisionBox* GetBox(int32_t i) const {
        return i >= 0 && uint32_t(i) < m_boxCount ? &m_boxes[i] : nullptr;
    }

private:
    void Build(const HActBoxRecord* records, uint32_t count);
    void PlaceFromOrigin(uint32_t i);

    float m_origin[4][4];
    float m_scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const HActBoxRecord* m_records = nullptr;
    uint32_t m_boxCount = 0;
    CHActCollisionBox* m_boxes = nullptr;
    int32_t* m_clear = nullptr;
    uint32_t m_clearCount = 0;
    int32_t* m_flat = nullptr;
    uint32_t m_flatCount = 0;
};
