// Encounter safety ranges: oriented boxes placed where a street encounter may be staged; the message
// scripts find the range that holds, or lies nearest to, the people involved and move them into it.
// Search points are placed points with a group index.
#pragma once

#include <cstdint>

#include "src/action/listed_entity_managers.h"
#include "src/entity/entity.h"
#include "src/msg/search_point.h"

class SeamlessEncountSafetyRange : public Entity {
public:
    SeamlessEncountSafetyRange(const EntityVec4& centre, const EntityVec4& halfExtents, int32_t heading);

    // Whether the point lies on the inner side of all six faces (a point on a face counts as inside).
    bool Contains(const EntityVec4& point) const;
    // The nearest point of the four vertical side faces, measured with every y doubled; returns that
    // distance and writes the point (y halved back).
    float NearestSidePoint(EntityVec4* out, const EntityVec4& point) const;
    // The push that brings a point at least `margin` inside every face it is near or beyond.
    EntityVec4* PushInside(EntityVec4* out, const EntityVec4& point, float margin) const;

    const EntityVec4& Centre() const { return m_centre; }
    const EntityVec4& HalfExtents() const { return m_halfExtents; }
    const EntityVec4& Rotation() const { return m_rotation; }

private:
    EntityVec4 m_centre;       // w: length of the half extents
    EntityVec4 m_halfExtents;
    EntityVec4 m_rotation;     // quaternion of a turn about the vertical axis
};

class CActSeamlessEncountSafetyRangeManager final : public CListingEntityManager<256> {
public:
    using CListingEntityManager::CListingEntityManager;
    ~CActSeamlessEncountSafetyRangeManager() override;
    uint32_t GetEntityKind() override { return 43; }
    Entity* CreateEntity(PlacementRecord* record) override;

    virtual SeamlessEncountSafetyRange* CreateRange(const EntityVec4& centre, const EntityVec4& halfExtents);
    SeamlessEncountSafetyRange* FindRangeContaining(const EntityVec4& point);
    SeamlessEncountSafetyRange* FindNearestRange(EntityVec4* outPoint, const EntityVec4& point);
};

