// The static collision of a reactive object fixed in place: oriented boxes and quadrangles in the collision
// world, with invisible side walls raising a low object to the least obstacle height so that characters
// still walk against it.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

// One volume of a fixed object: the volume in world space (centre with the bounding radius in w, half
// extents, rotation), the raised part above it, and the handles of its primitives (-1 empty): 0-3 the side
// quads (or 0 the one box), 4 the top quad, 5-8 the wall quads, 9 the walls' top quad.
struct StaticCollisionPart {
    ct::orbox box{};
    ct::orbox wall_box{};
    int32_t handles[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

constexpr uint32_t kStaticBoxClass = 1015;
constexpr uint32_t kStaticBoxAltClass = 979;
constexpr uint32_t kStaticWallClass = 275;
constexpr uint32_t kStaticTopClass = 36;
constexpr uint32_t kStaticSideFlags = 0x4002;
constexpr uint32_t kStaticTopFlags = 0x4001;
constexpr uint32_t kStaticAboveMask = 64;  // what the upward casts from a low object's top stop on

// An edge of a quad: its start, unit direction and length (in the direction's w).
struct QuadEdge {
    ct::vec4 start;
    ct::vec4 direction;
};
QuadEdge GetQuadEdge(const ct::vec4 corners[4], uint32_t edge);
// Corner n (0-7) of a box: bit 0 x, bit 1 y, bit 2 z, a set bit the plus side.
ct::vec4 StaticBoxCorner(const ct::orbox& box, int32_t n);
// Registers the four side quads of a box around face `up` (sharing edges closed when all four are
// usable) into the part's handles from `*count` on; the last handle registered, or -1.
int32_t AddBoxSideQuads(StaticCollisionPart* part, const ct::orbox& box, int32_t up, uint32_t cls, uint32_t* count);
// Builds a part from a local box (centre, half extents) placed by a rotation and translation: walls
// when the box is lower than the least obstacle height, else one oriented box.
StaticCollisionPart* BuildStaticCollisionPart(StaticCollisionPart* part, const ct::vec4& centre, const ct::vec4& half,
                                              const float rotation[4], const ct::vec4& translation,
                                              int32_t useAltClass, int32_t allowTall);
// Removes every primitive of a part.
void RemoveStaticCollisionPart(StaticCollisionPart* part);

// The one prop kind (16-byte key) that gets no static collision when a chase on the city district lays it
// out in its group 104. A setting of the data set: empty (all zeros) matches no kind.
inline uint8_t g_ChaseExemptPropKindKey[16] = {};
