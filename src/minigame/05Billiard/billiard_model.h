// The billiard table as the physics sees it: every bed face, cushion, rail top, pocket opening, pocket jaw
// and the ball trough under the table, built once from fixed coordinates (metres, table frame: x along the
// long side, z across, y up; bed at 0.74, cushion and rail tops at 0.79) and sorted into the lists that the
// ball step and the cue-clearance test walk. Two tables exist: the pocket table and the carom table.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_collision.h"

namespace mng_billiard {

// A list of shape pointers of fixed capacity; an append past the capacity is refused (false).
template <uint32_t N>
struct BilliardShapeList {
    CBilliardCollision::CShape* items[N] = {};
    uint64_t count = 0;
    static constexpr uint32_t kCapacity = N;
    bool Add(CBilliardCollision::CShape* s) {
        if (count >= N) return false;
        items[count++] = s;
        return true;
    }
    CBilliardCollision::CShape* const* begin() const { return items; }
    CBilliardCollision::CShape* const* end() const { return items + count; }
};

// Surface classes of the table's shapes.
constexpr uint8_t kPartBed = 0, kPartCushion = 1, kPartPocketOpening = 2, kPartPocketCylinder = 3,
                  kPartCatchSphere = 4, kPartPocketWall = 5, kPartFloor = 6, kPartPocketJaw = 7, kPartTrough = 8,
                  kPartRailTop = 9;

class CBilliardModel {
public:
    struct Pocket {
        BilliardShapeList<16> shapes;
        BilliardShapeList<14> spare;  // left empty
    };

    explicit CBilliardModel(int32_t tableKind);
    virtual ~CBilliardModel();
    CBilliardModel(const CBilliardModel&) = delete;
    CBilliardModel& operator=(const CBilliardModel&) = delete;

    int32_t tableType = 0;  // 0 pocket table, 1 carom table
    BilliardShapeList<256> shapes;  // owns every shape
    BilliardShapeList<32> rails;
    Pocket pockets[6];
    BilliardShapeList<16> dropShapes;
    BilliardShapeList<16> bedFaces;
    BilliardShapeList<8> cushions;
    BilliardShapeList<8> catchSpheres;
    BilliardShapeList<128> faces;  // cushion faces, pocket walls and jaws (the cue-clearance set)
    CBilliardCollision::CPlane* bedPlane = nullptr;
    CBilliardCollision::CPlane* floorPlane = nullptr;

    // The sorted pocket-region list of pocket i: its walls and jaws (the opening, cylinder and catch sphere
    // are in `pockets[i]` too but are answered by the drop and catch lists).
    const BilliardShapeList<16>& PocketRegion(int32_t i) const { return pockets[i].shapes; }

    struct RailRecord {
        float px, py, pz, qx, qz;
    };
    template <uint32_t N>
    CBilliardCollision::CQuadrangle* AddQuadrangle(BilliardShapeList<N>& list, BVec4 c0, BVec4 c1, BVec4 c2,
                                                   BVec4 c3, uint8_t part, float restitution, float friction,
                                                   float deceleration);
    template <uint32_t N>
    void AddRailPair(BilliardShapeList<N>& list, RailRecord r, uint8_t part, float restitution, float friction,
                     float deceleration);
    template <uint32_t N>
    void AddRailPairX(BilliardShapeList<N>& list, RailRecord r, uint8_t part, float restitution, float friction,
                      float deceleration);
    template <uint32_t N>
    void AddRailQuad(BilliardShapeList<N>& list, RailRecord r, uint8_t part, float restitution, float friction,
                     float deceleration);

private:
    template <class S>
    S* Own(S* s);
    template <uint32_t N>
    void AddRailRect(BilliardShapeList<N>& list, float y, float x0, float x1, float z0, float z1, uint8_t part,
                     float restitution, float friction, float deceleration);
    void Build();
};

}  // namespace mng_billiard
