/*
 * Precomputes, in the constructor, the matrix that takes a world point into a box's own space, so
 * ContainsPoint needs only three rows and a bounds check on each.
 */
#include "src/entity/sound_area.h"

#include <cmath>

#include "engine/base/angle.h"

CSndRangeBase::CSndRangeBase(const EntityVec4& centre, const EntityVec4& halfExtents, int32_t heading)
    : m_listLink(this), m_centre(centre), m_halfExtents(halfExtents), m_heading(int16_t(heading)) {
    m_position = centre;
    m_angle = heading;
    const EntityVec4& h = halfExtents;
    m_centre.w = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    // inverse(translate(c) x rotate_y(a) x scale(h)) = scale(1/h) x rotate_y(-a) x translate(-c)
    const float s = vqd::angle16_sin(heading & 0xFFFF), c = vqd::angle16_cos(heading & 0xFFFF);
    // Dividing by the half extents puts the faces at -1 and 1: with h.x = 4 and no turn, a point 2
    // along x from the centre maps to 0.5.
    const float ix = 1.0f / h.x, iy = 1.0f / h.y, iz = 1.0f / h.z;
    const float rows[3][3] = {{c * ix, 0, -s * ix}, {0, iy, 0}, {s * iz, 0, c * iz}};
    for (int r = 0; r < 3; ++r) {
        m_inverse[r][0] = rows[r][0];
        m_inverse[r][1] = rows[r][1];
        m_inverse[r][2] = rows[r][2];
        m_inverse[r][3] = -(rows[r][0] * centre.x + rows[r][1] * centre.y + rows[r][2] * centre.z);
    }
    m_inverse[3][0] = m_inverse[3][1] = m_inverse[3][2] = 0;
    m_inverse[3][3] = 1;
}

bool CSndRangeBase::ContainsPoint(const EntityVec4& p) const {
    for (int r = 0; r < 3; ++r) {
        const float v = m_inverse[r][0] * p.x + m_inverse[r][1] * p.y + m_inverse[r][2] * p.z + m_inverse[r][3];
        // Phrased as a negated range so that a NaN counts as outside.
        if (!(v >= -1.0f && v <= 1.0f)) return false;
    }
    return true;
}
