#include "src/entity/geom_rigid_mesh.h"

#include <algorithm>
#include <cmath>

#include "port/graphics_settings.h"
#include "src/effect/cutscene_switches.h"
#include "src/scene/culling.h"

namespace {

// Rows 0-2 are the rotated axes of a unit quaternion.
void QuaternionRows(const EntityVec4& q, float rows[3][3]) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    rows[0][0] = 1 - 2 * (y * y + z * z);
    rows[0][1] = 2 * (x * y + z * w);
    rows[0][2] = 2 * (x * z - y * w);
    rows[1][0] = 2 * (x * y - z * w);
    rows[1][1] = 1 - 2 * (x * x + z * z);
    rows[1][2] = 2 * (y * z + x * w);
    rows[2][0] = 2 * (x * z + y * w);
    rows[2][1] = 2 * (y * z - x * w);
    rows[2][2] = 1 - 2 * (x * x + y * y);
}

// The level-of-detail scales the graphics settings give each geometry quality.
float LodScale(int32_t quality) {
    static const float kScales[4] = {0.5f, 1.0f, 4.0f, 8.0f};
    return kScales[std::clamp(quality, 0, 3)];
}

int32_t GeometryQuality() { return Brix::get_graphics_settings()->get_geometry_quality(false); }
int32_t ShadowQuality() { return Brix::get_graphics_settings()->get_shadow_quality(false); }

}  // namespace

int32_t IsOrientedBoxVisible(float* depth, const EntityVec4& centre, const EntityVec4& halfExtents,
                             const EntityVec4& rotation) {
    float rows[3][3];
    QuaternionRows(rotation, rows);
    const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    float axes[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) axes[i][j] = rows[i][j] * h[i];
        axes[i][3] = 0;
    }
    if (CCullingFOV::IsBoxVisible(depth, &centre.x, axes) == 0) return 0;
    return OcclusionTestBox(&centre.x) != 0 ? 1 : 0;
}

void BoxWorldBounds(OrientedBox* out, const OrientedBox& box) {
    float rows[3][3];
    QuaternionRows(box.rotation, rows);
    const float h[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    float world[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) world[j] += std::fabs(rows[i][j]) * h[i];
    out->halfExtents = EntityVec4{world[0], world[1], world[2], 0};
    out->centre = box.centre;
    out->centre.w = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    out->rotation = box.rotation;
}

geomRigidMesh::geomRigidMesh(vqd::cgs_model* model, int32_t castsShadow, int32_t perMeshShadowBounds,
                             int32_t withCloth)
    : m_model(model), m_nearModel(model), m_farModel(model), m_castsShadow(uint8_t(castsShadow != 0)) {
    if (perMeshShadowBounds != 0) m_options |= kMeshOptShadowPerMesh;
    if (withCloth != 0) m_options |= kMeshOptCloth;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_world[r][c] = r == c ? 1.0f : 0.0f;
    m_worldBox = m_localBox;
}

geomRigidMesh::~geomRigidMesh() = default;

float geomRigidMesh::SetBox(const OrientedBox& localBox, uint32_t attribute) {
    m_localBox = localBox;
    m_modelAttribute = attribute;
    m_worldBox = localBox;
    m_worldBox.rotation = EntityVec4{0, 0, 0, 1};
    return 1.0f;
}

void geomRigidMesh::UpdateTransform() {
    float rows[3][3];
    QuaternionRows(m_rotation, rows);
    EntityVec4 centre;
    GetCenter(&centre);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m_world[r][c] = rows[r][c];
        m_world[r][3] = 0;
    }
    m_world[3][0] = centre.x;
    m_world[3][1] = centre.y;
    m_world[3][2] = centre.z;
    m_world[3][3] = 1;
    const EntityVec4& c = m_localBox.centre;
    m_worldBox.centre = EntityVec4{c.x * m_world[0][0] + c.y * m_world[1][0] + c.z * m_world[2][0] + m_world[3][0],
                                   c.x * m_world[0][1] + c.y * m_world[1][1] + c.z * m_world[2][1] + m_world[3][1],
                                   c.x * m_world[0][2] + c.y * m_world[1][2] + c.z * m_world[2][2] + m_world[3][2], c.w};
    m_worldBox.halfExtents = m_localBox.halfExtents;
    const float n = std::sqrt(m_rotation.x * m_rotation.x + m_rotation.y * m_rotation.y +
                              m_rotation.z * m_rotation.z + m_rotation.w * m_rotation.w);
    m_worldBox.rotation = n > 0 ? EntityVec4{m_rotation.x / n, m_rotation.y / n, m_rotation.z / n, m_rotation.w / n}
                                : EntityVec4{0, 0, 0, 1};
}

int32_t geomRigidMesh::IsVisible(int32_t cameraIndex) {
    if (cameraIndex != 0) return cameraIndex == 2 ? m_shadowVisible : m_visible;

    float depth = 0;
    if (m_externalVisible != nullptr) {
        m_visible = *m_externalVisible;
        depth = m_externalDepth != nullptr ? *m_externalDepth : 0.0f;
    } else {
        m_visible = uint8_t(IsOrientedBoxVisible(&depth, m_worldBox.centre, m_worldBox.halfExtents,
                                                 m_worldBox.rotation));
    }
    m_lastDepth = depth;

    // Level of detail: high qualities (or full detail during cut-scenes) draw the near model uncut.
    const int32_t quality = GeometryQuality();
    bool culledByDistance = false;
    if (quality == 2 || quality == 3 || (quality != 0 && CutsceneFullDetailSwitch != 0)) {
        m_model = m_nearModel;
    } else {
        const float scale = LodScale(quality);
        if (scale * m_cullDistance >= depth) {
            m_visible = 0;
            culledByDistance = true;
        } else if (scale * m_farDistance >= depth) {
            m_model = m_farModel;
        } else {
            m_model = m_nearModel;
        }
    }
    if ((m_options & kMeshOptHideOneFrame) != 0 || m_hidden != 0) m_visible = 0;

    if (m_visible != 0) {
        m_tooFar = uint8_t(depth < kRigidMeshTooFarDepth);
        if (m_options & kMeshOptFixedOpacity) {
            m_opacity = m_maxOpacity;
        } else {
            float t = std::clamp((-depth - m_fadeStart) * m_fadeScale, 0.0f, 1.0f);
            if (t < 0.1f) t = 0.0f;
            m_opacity = std::min(m_nearOpacity + (1.0f - m_nearOpacity) * t, m_maxOpacity);
        }
    }

    // Shadow casting.
    const float shadowScale = LodScale(ShadowQuality());
    const float shadowLimit = shadowScale * m_shadowDistance;
    const float* cam = CullingCameraPosition();
    const float dx = cam[0] - m_position.x, dy = cam[1] - m_position.y, dz = cam[2] - m_position.z;
    bool shadow = m_castsShadow != 0 && CutsceneStageShadowOffSwitch == 0 && !culledByDistance &&
                  !(shadowLimit >= depth) && (dx * dx + dy * dy + dz * dz) < shadowLimit * shadowLimit;
    if (shadow) {
        if (m_externalShadow != nullptr) {
            shadow = *m_externalShadow != 0;
        } else {
            float shadowDepth = 0;
            EntityVec4 c = m_worldBox.centre;
            c.x += m_shadowBoxOffset.x;
            c.y += m_shadowBoxOffset.y;
            c.z += m_shadowBoxOffset.z;
            shadow = IsOrientedBoxVisible(&shadowDepth, c, m_worldBox.halfExtents, m_worldBox.rotation) != 0;
        }
        OrientedBox bounds;
        BoxWorldBounds(&bounds, m_worldBox);
        const float top = bounds.centre.y + bounds.halfExtents.y;
        if (cam[1] < top && (m_options & kMeshOptShadowAboveCamera) == 0) shadow = false;
        if ((m_options & kMeshOptHideOneFrame) != 0 || m_hidden != 0) shadow = false;
    }
    m_shadowVisible = uint8_t(shadow);

    m_options &= ~kMeshOptHideOneFrame;
    return m_visible;
}

int32_t geomRigidMesh::DrawShadowA() { return m_shadowKind == 4 && !m_tooFar && m_opacity >= 1.0f ? 1 : 0; }
int32_t geomRigidMesh::DrawShadowB() { return m_shadowKind == 8 && !m_tooFar && m_opacity >= 1.0f ? 1 : 0; }

int32_t geomRigidMesh::DrawOpaque4() {
    return !m_tooFar && (m_options & kMeshOptNoPass4And5) == 0 && m_opacity >= 1.0f ? 1 : 0;
}

int32_t geomRigidMesh::DrawSorted5() {
    return !m_tooFar && (m_options & (kMeshOptNoPass5 | kMeshOptNoPass4And5)) == 0 && m_opacity >= 1.0f ? 1 : 0;
}

int32_t geomRigidMesh::DrawOpaque10() { return m_opacity >= 1.0f ? 1 : 0; }

// The translucent version: nothing at opacity 0, scaled alphas below 1, unscaled at 1.
int32_t geomRigidMesh::DrawSorted12() { return m_opacity > 0.0f ? 1 : 0; }

int32_t geomRigidMesh::DrawOpaque13() { return !m_tooFar && m_opacity >= 1.0f ? 1 : 0; }
