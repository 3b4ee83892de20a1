/*
 * Draws a rigid model and decides, for each camera, whether it and its shadow show.
 * UpdateTransform turns position and rotation into a world matrix, a world box and node matrices,
 * and these feed every later step. IsVisible for camera 0 then tests the box, picks the near or
 * far model and settles lights, opacity and shadow casting; the answers stay in the object for the
 * other cameras and the draw passes. The passes check those stored answers and reach the renderer
 * through DrawModel. So the order is transform, camera 0, other cameras, draw.
 */
#include "src/entity/geom_rigid_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "port/graphics_settings.h"
#include "src/effect/cutscene_switches.h"
#include "src/cloth_stage.h"
#include "src/entity/model_meshes.h"
#include "src/mission/mission_flags.h"
#include "src/scene/culling.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/scene_frame.h"

namespace {

// Rows 0-2 are the rotated axes of a unit quaternion.
void QuaternionRows(const EntityVec4& q, float rows[3][3]) {
    const float quat[4] = {q.x, q.y, q.z, q.w};
    float m[4][4];
    vqd::MatrixFromQuat(m, quat);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rows[r][c] = m[r][c];
}

// The level-of-detail scales the graphics settings give each geometry quality.
float LodScale(int32_t quality) {
    // A larger scale moves a distance limit farther out. For geometry settings 0 to 3, IsVisible
    // looks up just 0.5 and 1.0, because 2 and 3 skip its distance tests; the shadow limit uses
    // the whole table.
    static const float kScales[4] = {0.5f, 1.0f, 4.0f, 8.0f};
    return kScales[std::clamp(quality, 0, 3)];
}

int32_t GeometryQuality() { return Brix::get_graphics_settings()->get_geometry_quality(false); }
int32_t ShadowQuality() { return Brix::get_graphics_settings()->get_shadow_quality(false); }

// Row-layout product: a point moved by a, then by b.
void MatMul(float out[4][4], const float a[4][4], const float b[4][4]) {
    // The product is built in a temporary because out may be one of the inputs: the node walk in
    // UpdateTransform multiplies a stack entry into itself, and writing directly would overwrite
    // terms still to be read.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}

// A rotation and translation in row layout.
void RigidMatrix(float out[4][4], const EntityVec4& rotation, const float* translation) {
    float rows[3][3];
    QuaternionRows(rotation, rows);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r][c] = rows[r][c];
        out[r][3] = 0;
    }
    // The translation sits in the fourth row, so points are row vectors multiplied from the left.
    // The palette matrices read in AddShadowCasters are laid out the other way round.
    out[3][0] = translation[0];
    out[3][1] = translation[1];
    out[3][2] = translation[2];
    out[3][3] = 1;
}

// Material blend bits of the four translucent groups and the blend state each draws with.
struct BlendGroup {
    uint32_t bits;
    int32_t blendState;
};
// DrawSorted12 draws the groups in table order, so moving an entry changes what is blended over
// what.
constexpr BlendGroup kTranslucentGroups[4] = {{0x11, 1}, {0x22, 2}, {0x44, 3}, {0x08, 4}};

// Hands an oriented box to the frame's shadow casters (kind 1).
void AddCaster(const OrientedBox& box) {
    // The row order is centre, half extents, rotation. The w of the centre goes along too and
    // holds the bounding radius for boxes that come from the model header.
    const float bounds[3][4] = {{box.centre.x, box.centre.y, box.centre.z, box.centre.w},
                                {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z, box.halfExtents.w},
                                {box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w}};
    CShadowMap::AddCasterBoundsOriented(bounds, 1);
}


// The unit quaternion of the rotation in a transposed palette matrix (rows 0-2 hold the rotation's
// rows); identity when the matrix carries no rotation.
EntityVec4 RigidMeshPaletteRotation(const float* m) {
    // Rows made unit length first, so a scaled node still gives a rotation.
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        const float* row = m + 4 * i;
        const float n = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        for (int j = 0; j < 3; ++j) r[i][j] = n > 0 ? row[j] / n : 0.0f;
    }
    float x, y, z, w;
    const float trace = r[0][0] + r[1][1] + r[2][2];
    // Each branch solves first for a component that is large enough to divide by, which keeps s
    // well away from zero. The identity has trace 3, so s is 4 and w is 1. A half turn about x has
    // trace -1 and falls to the next branch, where s is again 4, x is 1 and w is 0.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        w = 0.25f * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25f * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25f * s;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        const float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        if (!(s > 0)) return EntityVec4{0, 0, 0, 1};
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25f * s;
    }
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 0 ? EntityVec4{x / n, y / n, z / n, w / n} : EntityVec4{0, 0, 0, 1};
}

// The view-volume test of a box; without a view volume every box is in view, just in front of the eye.
bool RigidMeshBoxInView(float* depth, const float* centre, const float (*axes)[4]) {
    if (g_pCullingFOV == nullptr) {
        if (depth != nullptr) *depth = -1.0f;
        return true;
    }
    return g_pCullingFOV->IsBoxVisible(depth, centre, axes) != 0;
}
}  // namespace

int32_t IsBoxInViewFrustum(float* depth, const EntityVec4& centre, const EntityVec4& halfExtents,
                           const float (&matrix)[4][4]) {
    // The rows of the matrix are the box axes. Scaling each by its half extent gives the three
    // centre-to-face vectors that both tests take, with w at 0 because they are directions, not
    // points.
    const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    float axes[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) axes[i][j] = matrix[i][j] * h[i];
        axes[i][3] = 0;
    }
    // The view-volume test comes first because it also supplies the depth; a box it rejects never
    // reaches the occlusion test.
    if (!RigidMeshBoxInView(depth, &centre.x, axes)) return 0;
    return OcclusionTestBox(&centre.x, axes) != 0 ? 1 : 0;
}

// Works as IsBoxInViewFrustum does, but takes the axes from a quaternion.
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
    if (!RigidMeshBoxInView(depth, &centre.x, axes)) return 0;
    return OcclusionTestBox(&centre.x, axes) != 0 ? 1 : 0;
}

// Finds the world-aligned box around a turned box: each world half extent is the sum of the
// absolute shares of the three scaled axes. Half extents (2, 1, 1) turned 45 degrees about z
// become about (2.12, 2.12, 1), and centre.w becomes their length, about 3.16. The rotation is
// only copied through; the new extents already lie along the world axes and must not be turned
// again.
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

// Near, far and current model all start as the same model. A null model is allowed and leaves the
// object without node matrices, which the later methods check for.
geomRigidMesh::geomRigidMesh(vqd::cgs_model* model, int32_t castsShadow, int32_t perMeshShadowBounds,
                             int32_t withCloth)
    : m_model(model), m_nearModel(model), m_farModel(model), m_castsShadow(uint8_t(castsShadow != 0)) {
    if (perMeshShadowBounds != 0) m_options |= kMeshOptShadowPerMesh;
    if (withCloth != 0) m_options |= kMeshOptCloth;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_world[r][c] = r == c ? 1.0f : 0.0f;
    if (model != nullptr) {
        const uint32_t meshes = ModelMeshCount(model);
        // Collects the attribute bits of all meshes into one word, so a question about the whole
        // model needs no loop.
        for (uint32_t i = 0; i < meshes; ++i) m_meshFlagUnion |= ModelMeshAttribute(model, i);
        m_nodeCount = model->node_count;
        if (m_nodeCount != 0) {
            // The array is zeroed and sized by this model's node count. m_ownMatrices remembers
            // the allocation for the destructor, so the other two pointers can be aimed elsewhere
            // without losing it.
            m_nodeMatrices = new float[m_nodeCount][16]();
            m_currentMatrices = m_nodeMatrices;
            m_ownMatrices = m_nodeMatrices;
        }
        // The header's bounds: sphere (centre, radius), box half extents, and a fourth vector whose first
        // word is the model's attribute.
        m_localBox.centre = EntityVec4{model->bounds[0][0], model->bounds[0][1], model->bounds[0][2],
                                       model->bounds[0][3]};
        m_localBox.halfExtents = EntityVec4{model->bounds[1][0], model->bounds[1][1], model->bounds[1][2], 0};
        // The attribute is an integer stored in a float slot, so its bits are copied; a numeric
        // conversion would change them.
        std::memcpy(&m_modelAttribute, &model->bounds[2][0], sizeof m_modelAttribute);
    }
    m_worldBox = m_localBox;
    m_worldBox.rotation = EntityVec4{0, 0, 0, 1};
    // Comes last because the cloth is handed this object, whose model, matrices and boxes are
    // filled in by now.
    if (withCloth != 0) m_cloth = CreateStageCloth(this);
}

// The cloth goes first, as it was created from this object. The matrices are freed through
// m_ownMatrices, since the working pointers may refer to memory owned by others. The models are
// not released here.
geomRigidMesh::~geomRigidMesh() {
    delete m_cloth;
    delete[] m_ownMatrices;
    delete[] m_overrideTable;
}

// Replaces the matrix alone: the world box and node matrices stay as they were, and the next
// UpdateTransform overwrites the matrix from position and rotation.
void geomRigidMesh::SetWorldMatrix(const float (&m)[4][4]) { std::memcpy(m_world, m, sizeof m_world); }

// Copies one value per node of the near model, so the caller's array must hold at least node_count
// entries and may be released afterwards. A null argument keeps the existing table, while a near
// model with no nodes drops it.
void geomRigidMesh::SetOverrideTable(const uint32_t* values) {
    if (m_nearModel == nullptr || values == nullptr) return;
    const uint32_t count = m_nearModel->node_count;
    delete[] m_overrideTable;
    // Cleared before the early return and the new allocation, so the destructor cannot free the
    // old table a second time.
    m_overrideTable = nullptr;
    if (count == 0) return;
    m_overrideTable = new uint32_t[count];
    std::memcpy(m_overrideTable, values, sizeof(uint32_t) * count);
}

// Replaces the box taken from the model header. The world box restarts as the untransformed local
// box and is only placed in the world by the next UpdateTransform.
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
    // The local centre is carried through the world matrix as a row vector, and its w, the radius,
    // is kept. A centre of (1, 0, 0) on an object at (10, 0, 0) given a half turn about y lands at
    // (9, 0, 0).
    m_worldBox.centre = EntityVec4{c.x * m_world[0][0] + c.y * m_world[1][0] + c.z * m_world[2][0] + m_world[3][0],
                                   c.x * m_world[0][1] + c.y * m_world[1][1] + c.z * m_world[2][1] + m_world[3][1],
                                   c.x * m_world[0][2] + c.y * m_world[1][2] + c.z * m_world[2][2] + m_world[3][2], c.w};
    m_worldBox.halfExtents = m_localBox.halfExtents;
    const float n = std::sqrt(m_rotation.x * m_rotation.x + m_rotation.y * m_rotation.y +
                              m_rotation.z * m_rotation.z + m_rotation.w * m_rotation.w);
    // The box needs a unit rotation because its axes are rebuilt from it; an all-zero quaternion
    // becomes the identity instead of dividing by zero.
    m_worldBox.rotation = n > 0 ? EntityVec4{m_rotation.x / n, m_rotation.y / n, m_rotation.z / n, m_rotation.w / n}
                                : EntityVec4{0, 0, 0, 1};

    // Node matrices of the current model, walked in node order on a matrix stack that starts with the
    // world matrix: a node's push bit duplicates the top first, the node's matrix (its local translation
    // and rotation on the top) is written out and becomes the top, and its pop bit drops the top after
    // it. The bits are the ones the pose walk reads (bones carry them, other nodes have none).
    const vqd::cgs_model* model = m_model;
    if (model != nullptr && m_nodeMatrices != nullptr && model->nodes != nullptr) {
        constexpr uint32_t kStackMatrices = 128;
        float stack[kStackMatrices][4][4];
        std::memcpy(stack[0], m_world, sizeof stack[0]);
        uint32_t top = 0;
        // Pushes the full stack turned away: their pops are dropped with them, so a too-deep branch
        // cannot pop the matrices of the nodes around it.
        uint32_t refused = 0;
        // The current model can differ from the one the array was sized for, so the walk stops at
        // the smaller count.
        const uint32_t count = std::min(model->node_count, m_nodeCount);
        for (uint32_t i = 0; i < count; ++i) {
            // Nodes past the bone count get no flags: they neither push nor pop, and their matrix
            // stays on top for the node after them.
            const uint8_t flags = model->bone_flags != nullptr && i < model->bone_count ? model->bone_flags[i] : 0;
            if (flags & 1) {
                if (top + 1 < kStackMatrices) {
                    std::memcpy(stack[top + 1], stack[top], sizeof stack[top]);
                    ++top;
                } else {
                    ++refused;
                }
            }
            const float(*v)[4] = model->nodes[i].vectors;
            float local[4][4];
            RigidMatrix(local, EntityVec4{v[1][0], v[1][1], v[1][2], v[1][3]}, v[0]);
            // Local times parent, written over the top. If node 0 has no flags and nodes 1 and 2
            // carry both bits, node 0 becomes the top, node 1 works on a copy and drops it, and
            // node 2 again starts from node 0.
            MatMul(stack[top], local, stack[top]);
            std::memcpy(m_nodeMatrices[i], stack[top], sizeof m_nodeMatrices[i]);
            if (flags & 2) {
                // A pop first pays off a refused push. At the bottom of the stack it is ignored,
                // so the index stays between 0 and 127 even when the bits do not balance.
                if (refused != 0)
                    --refused;
                else if (top != 0)
                    --top;
            }
        }
    }
    CalcNodeMatrices();
}

// UpdateTransform writes row-layout matrices to m_nodeMatrices, while drawing and the caster boxes
// read m_currentMatrices as a transposed palette. This step lies between them and has to follow
// any rewrite of the node matrices.
void geomRigidMesh::CalcNodeMatrices() {
    if (m_model == nullptr || m_nodeMatrices == nullptr) return;
    vqd::gs_model_calc_node_matrices(m_model, m_currentMatrices, m_nodeMatrices);
}

// Camera 0 does the real work and has side effects: it switches the model, registers shadow
// casters and uses up the one-frame hide. It should run once per frame, before any other camera
// asks. Camera 2 gets the shadow answer and the rest get the plain one.
int32_t geomRigidMesh::IsVisible(int32_t cameraIndex) {
    if (cameraIndex != 0) {
        // Other cameras reuse the main camera's answers.
        const int32_t answer = cameraIndex == 2 ? m_shadowVisible : m_visible;
        if (answer != 0) WriteDrawNodeDepth(cameraIndex, m_lastDepth);
        return answer;
    }

    float depth = 0;
    // Another owner can supply the answer through a pointer, which replaces the box test; without
    // a depth pointer the depth counts as 0.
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
    if (quality == 2 || quality == 3 || (quality != 0 && EntityDetailFlag != 0)) {
        m_model = m_nearModel;
    } else {
        const float scale = LodScale(quality);
        // Depth is negative in front of the eye, so the limits are too, and "at or beyond" reads
        // as greater or equal. With a cull distance of -200 and depth -150, quality 0 gives a
        // limit of -100 and culls; quality 1 keeps -200 and goes on to the far-model test.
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

    // Lights, the too-far flag and opacity are refreshed only while visible. An object out of view
    // that still casts a shadow keeps its last values, and the shadow passes read them.
    if (m_visible != 0) {
        if (CActLightManager* lights = GetLightManager())
            m_lightSelection = uint32_t(lights->FindLightsAt(int32_t(m_lightBank), &m_position.x, m_lightIds));
        m_tooFar = uint8_t(depth < kRigidMeshTooFarDepth);
        if (m_options & kMeshOptFixedOpacity) {
            m_opacity = m_maxOpacity;
        } else {
            // Opacity rises with distance from the near value. With fade start 1, scale 0.5 and
            // near opacity 0.2, depth -2 gives t = 0.5 and opacity 0.6. A t below 0.1 snaps to 0,
            // and the maximum opacity caps the result.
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
    // m_visible is not part of this test, because an object outside the view can still throw a
    // shadow into it. The limit applies to both depth and straight-line distance; squaring removes
    // its sign. A shadow distance of -50 at scale 4 gives -200, so depth -150 at distance 180
    // passes.
    bool shadow = m_castsShadow != 0 && StageShadowOffSwitch == 0 && !culledByDistance &&
                  !(shadowLimit >= depth) && (dx * dx + dy * dy + dz * dz) < shadowLimit * shadowLimit;
    OrientedBox bounds;
    BoxWorldBounds(&bounds, m_worldBox);
    if (shadow) {
        if (m_externalShadow != nullptr) {
            shadow = *m_externalShadow != 0;
        } else {
            shadow = IsShadowBoxVisible(bounds) != 0;
        }
        // Unless the option allows it, the shadow is dropped when the camera is below the top of
        // the bounds. With centre height 2 and half height 1 the top is 3: a camera at 2.5 loses
        // the shadow, one at 4 keeps it.
        const float top = bounds.centre.y + bounds.halfExtents.y;
        if (cam[1] < top && (m_options & kMeshOptShadowAboveCamera) == 0) shadow = false;
        if ((m_options & kMeshOptHideOneFrame) != 0 || m_hidden != 0) shadow = false;
    }
    m_shadowVisible = uint8_t(shadow);
    if (shadow) AddShadowCasters();

    // Cleared only after both the visibility and the shadow decision have read it, so one request
    // hides both for a single camera 0 call.
    m_options &= ~kMeshOptHideOneFrame;
    if (m_visible != 0) WriteDrawNodeDepth(0, depth);
    return m_visible;
}

int32_t geomRigidMesh::IsShadowBoxVisible(const OrientedBox& bounds) {
    // The world bounds moved by the shadow offset and stretched along the light: the box plus its copy
    // moved by the length of its half extents twice over in the light's direction.
    float dir[4] = {0, -1, 0, 0};
    // Straight down is the direction used when there is no light manager.
    if (CActLightManager* lights = GetLightManager()) lights->GetDirLightDir(int32_t(m_lightBank), 0, dir, nullptr);
    const float reach = bounds.centre.w;  // half of the sweep: the length of the half extents
    // Shifting the centre by one reach and growing the half extents by the same amount encloses
    // both ends of the sweep. With centre height 10, half extents (1, 2, 2), reach 3 and light
    // straight down, the box spans heights 8 to 12 and its copy 2 to 6; the result is centre 7,
    // half height 5, which spans 2 to 12.
    EntityVec4 centre{bounds.centre.x + m_shadowBoxOffset.x + dir[0] * reach,
                      bounds.centre.y + m_shadowBoxOffset.y + dir[1] * reach,
                      bounds.centre.z + m_shadowBoxOffset.z + dir[2] * reach, 0};
    EntityVec4 half{bounds.halfExtents.x + std::fabs(dir[0]) * reach, bounds.halfExtents.y + std::fabs(dir[1]) * reach,
                    bounds.halfExtents.z + std::fabs(dir[2]) * reach, 0};
    // Identity axes, because the bounds are already aligned to the world.
    static const float kAxes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float depth = 0;
    return IsBoxInViewFrustum(&depth, centre, half, kAxes);
}

void geomRigidMesh::AddShadowCasters() {
    if ((m_options & kMeshOptShadowPerMesh) != 0 && m_model != nullptr && m_currentMatrices != nullptr) {
        // Each mesh's own box, carried by its node's palette matrix (transposed: a point's x is row 0
        // times the point, the translation in the fourth column).
        bool any = false;
        const uint32_t meshes = ModelMeshBoxCount(m_model);
        for (uint32_t i = 0; i < meshes; ++i) {
            ModelMeshBox local;
            // A mesh without bounds, or one whose node lies outside the palette, is skipped so the
            // matrix lookup stays in range.
            if (!ModelMeshBounds(m_model, i, &local) || local.node >= m_nodeCount) continue;
            const float* m = m_currentMatrices[local.node];
            const float* c = local.centre;
            OrientedBox box;
            box.centre = EntityVec4{m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3],
                                    m[4] * c[0] + m[5] * c[1] + m[6] * c[2] + m[7],
                                    m[8] * c[0] + m[9] * c[1] + m[10] * c[2] + m[11], c[3]};
            box.halfExtents = EntityVec4{local.halfExtents[0], local.halfExtents[1], local.halfExtents[2], 0};
            box.rotation = RigidMeshPaletteRotation(m);
            AddCaster(box);
            any = true;
        }
        // If no mesh supplied a box, the whole object's world box is used instead, so a caster is
        // still registered.
        if (any) return;
    }
    AddCaster(m_worldBox);
}

// ---- drawing

void geomRigidMesh::BindLights() {
    if (!vqd::gs_lighting_enabled()) return;
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    // Bank 1 takes the stage lights and every other bank the character lights. The ids and
    // selection are those IsVisible stored for camera 0.
    if (m_lightBank == 1) {
        lights->BindStageDirLight();
        lights->BindStageLightsForModel(&m_position.x, m_lightIds, int32_t(m_lightSelection));
    } else {
        lights->BindCharaDirLight();
        lights->BindCharaLightsForModel(&m_position.x, m_lightIds, int32_t(m_lightSelection));
    }
}

int32_t geomRigidMesh::DrawModel(vqd::cgs_model* model, uint32_t blendBits, float alphaScale) {
    // Shader time offset and the near model's override table hold for this draw only.
    float shaderTime = 0;
    const bool offsetTime = (m_options & kMeshOptTimeOffset) != 0;
    if (offsetTime) {
        // Setting the scalar returns the previous value, so the 0 is only a way to read it. With a
        // time of 12 and an offset of 0.5 the model draws at 12.5, and 12 is put back afterwards.
        shaderTime = vqd::gs_set_shader_scalar(0);
        vqd::gs_set_shader_scalar(shaderTime + m_timeOffset);
    }
    RigidModelDraw request;
    request.model = model;
    request.palette = m_currentMatrices;
    request.paletteCount = m_nodeCount;
    // The override and texture tables belong to the near model and are matched by pointer, so a
    // separate far model draws without them.
    request.overrideTable = (m_overrideTable != nullptr && model == m_nearModel) ? m_overrideTable : nullptr;
    if (!m_textureTable.empty() && model == m_nearModel) {
        request.textureTable = m_textureTable.data();
        request.textureCount = uint32_t(m_textureTable.size());
    }
    request.blendBits = blendBits;
    request.alphaScale = alphaScale;
    DrawRigidModel(request);
    if (offsetTime) vqd::gs_set_shader_scalar(shaderTime);
    return 1;
}

// Handles shadow kind 4 and DrawShadowB kind 8, so an object draws in at most one of the two.
// Translucent objects are left out. The far model is used unless the mission flag asks for the one
// IsVisible picked.
int32_t geomRigidMesh::DrawShadowA() {
    if (m_shadowKind != 4 || m_tooFar || m_opacity < 1.0f) return 0;
    return DrawModel(IsMissionFlagBit29() != 0 ? m_model : m_farModel, 0, 1.0f);
}

int32_t geomRigidMesh::DrawShadowB() {
    if (m_shadowKind != 8 || m_tooFar || m_opacity < 1.0f) return 0;
    return DrawModel(IsMissionFlagBit29() != 0 ? m_model : m_farModel, 0, 1.0f);
}

int32_t geomRigidMesh::DrawOpaque4() {
    if (m_tooFar || (m_options & kMeshOptNoPass4And5) != 0 || m_opacity < 1.0f) return 0;
    return DrawModel(m_model, 0, 1.0f);
}

// Has the conditions of DrawOpaque4 plus one more option bit, so an object can stay out of this
// pass alone.
int32_t geomRigidMesh::DrawSorted5() {
    if (m_tooFar || (m_options & (kMeshOptNoPass5 | kMeshOptNoPass4And5)) != 0 || m_opacity < 1.0f) return 0;
    return DrawModel(m_model, 0, 1.0f);
}

int32_t geomRigidMesh::DrawOpaque10() {
    if (m_opacity < 1.0f) return 0;
    BindLights();
    // The detail flag is on exactly when DrawOpaque4 accepts the object, so the two conditions
    // must change together. The previous flag is restored for the next object.
    const uint8_t detail = vqd::gs_set_detail_flag(m_tooFar || (m_options & kMeshOptNoPass4And5) ? 0 : 1);
    DrawModel(m_model, 0, 1.0f);
    vqd::gs_set_detail_flag(detail);
    return 1;
}

// The translucent version: nothing at opacity 0; below 1 every mesh's alpha is scaled by the opacity.
int32_t geomRigidMesh::DrawSorted12() {
    if (m_opacity <= 0.0f) return 0;
    BindLights();
    // Repeats DrawSorted5's conditions except opacity, as this pass also draws faded objects.
    const bool plain = m_tooFar || (m_options & (kMeshOptNoPass5 | kMeshOptNoPass4And5)) != 0;
    const uint8_t detail = vqd::gs_set_detail_flag(plain ? 0 : 1);
    const float alpha = m_opacity < 1.0f ? m_opacity : 1.0f;
    const vqd::gs_model_draw_record& context = vqd::gs_thread_draw_record();
    // The record is a reference to live state that the loop changes, so both values are copied
    // first to be restored after the last group.
    const int32_t state = context.render_state, blend = context.blend_state;
    for (const BlendGroup& group : kTranslucentGroups) {
        vqd::gs_set_render_state(state, group.blendState);
        DrawModel(m_model, group.bits, alpha);
    }
    vqd::gs_set_render_state(state, blend);
    vqd::gs_set_detail_flag(detail);
    return 1;
}

// Unlike DrawOpaque10, this pass skips objects that are too far away and leaves the detail flag as
// it finds it.
int32_t geomRigidMesh::DrawOpaque13() {
    if (m_tooFar || m_opacity < 1.0f) return 0;
    BindLights();
    return DrawModel(m_model, 0, 1.0f);
}
