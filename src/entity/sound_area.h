// Sound areas around the player: murmur ranges (which crowd-murmur set plays), stream ranges (the two
// background streams' volumes) and sound spheres (a positional cue while the player is inside).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/ilist.h"

// An upright box turned about the vertical axis, with the inverse of its box matrix.
class CSndRangeBase : public Entity {
public:
    CSndRangeBase(const EntityVec4& centre, const EntityVec4& halfExtents, int32_t heading);
    virtual void OnExtra() {}

    // Inside when the point, taken into box space, lies within -1 .. 1 on x, y and z (bounds included).
    bool ContainsPoint(const EntityVec4& point) const;
    const EntityVec4& CentreAndRadius() const { return m_centre; }

    uint8_t m_current = 0;
    otl::ilist_node<CSndRangeBase> m_listLink;

protected:
    EntityVec4 m_centre;       // w: radius = length of the half extents
    EntityVec4 m_halfExtents;
    int16_t m_heading;
    float m_inverse[4][4];     // row-major, applied to column vectors
};

class CSndGayaRange : public CSndRangeBase {
public:
    CSndGayaRange(const EntityVec4& centre, const EntityVec4& halfExtents, int32_t heading, int32_t setIndex,
                  uint32_t secondValue, uint32_t flags)
        : CSndRangeBase(centre, halfExtents, heading), m_setIndex(setIndex), m_secondValue(secondValue), m_flags(flags) {}
    int32_t m_setIndex;
    uint32_t m_secondValue;
    uint32_t m_flags;
};

class CSndStreamRange : public CSndRangeBase {
public:
    CSndStreamRange(const EntityVec4& centre, const EntityVec4& halfExtents, int32_t heading, int32_t first,
                    int32_t second)
        : CSndRangeBase(centre, halfExtents, heading), m_firstVolume(first), m_secondVolume(second) {}
    int32_t m_firstVolume;
    int32_t m_secondVolume;
};

class SoundSphereEntity : public Entity {
public:
    SoundSphereEntity() = default;
};
