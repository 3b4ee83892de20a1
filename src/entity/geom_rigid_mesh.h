// geomRigidMesh: the rigid-model geometry of reactive objects and umbrellas: an oriented box, per-camera
// visibility with distance culling and two levels of detail, a fade near the camera, shadow-caster
// selection, and the draw routines the mesh renderers call in each scene pass.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/geometry.h"

namespace vqd {
struct cgs_model;
}
class CClothObjStage;

constexpr float kRigidMeshNever = -3.4028235e38f;
constexpr float kRigidMeshTooFarDepth = -70.0f;

// Option bits.
constexpr uint32_t kMeshOptShadowPerMesh = 1u << 0;
constexpr uint32_t kMeshOptTimeOffset = 1u << 1;
constexpr uint32_t kMeshOptCloth = 1u << 2;
constexpr uint32_t kMeshOptHideOneFrame = 1u << 3;
constexpr uint32_t kMeshOptFixedOpacity = 1u << 4;
constexpr uint32_t kMeshOptShadowAboveCamera = 1u << 5;
constexpr uint32_t kMeshOptNoPass5 = 1u << 6;
constexpr uint32_t kMeshOptNoPass4And5 = 1u << 7;

// An oriented box: centre (w: length of the half extents), half extents, rotation quaternion.
struct OrientedBox {
    EntityVec4 centre;
    EntityVec4 halfExtents;
    EntityVec4 rotation{0, 0, 0, 1};
};

// Tests an oriented box against the view volume and the occluders; writes the view depth.
int32_t IsOrientedBoxVisible(float* depth, const EntityVec4& centre, const EntityVec4& halfExtents,
                             const EntityVec4& rotation);
// The same for a box whose axes are the first three rows of a 4 x 4 matrix (row layout).
int32_t IsBoxInViewFrustum(float* depth, const EntityVec4& centre, const EntityVec4& halfExtents,
                           const float (&matrix)[4][4]);
// World half extents of a box record (|R| times the half extents); the centre's w gets their length.
void BoxWorldBounds(OrientedBox* out, const OrientedBox& box);

class geomRigidMesh : public geometry {
public:
    // The model is the near and the far model at first; its box, attribute and node count are read from it.
    geomRigidMesh(vqd::cgs_model* model, int32_t castsShadow, int32_t perMeshShadowBounds, int32_t withCloth);
    ~geomRigidMesh() override;
    geomRigidMesh(const geomRigidMesh&) = delete;
    geomRigidMesh& operator=(const geomRigidMesh&) = delete;

    int32_t IsVisible(int32_t cameraIndex) override;

    float SetBox(const OrientedBox& localBox, uint32_t attribute);
    // One value per node of the near model, copied; applied to the near model while it draws.
    void SetOverrideTable(const uint32_t* values);
    // Rebuilds the world matrix, the world box and every node matrix of the current model.
    void UpdateTransform();
    void CalcNodeMatrices();

    // The pass draw routines; each answers whether it drew.
    int32_t DrawShadowA();
    int32_t DrawShadowB();
    int32_t DrawOpaque4();
    int32_t DrawSorted5();
    int32_t DrawOpaque10();
    int32_t DrawSorted12();
    int32_t DrawOpaque13();

    const float (&WorldMatrix() const)[4][4] { return m_world; }
    const OrientedBox& WorldBox() const { return m_worldBox; }
    void SetRotation(const EntityVec4& q) { m_rotation = q; }
    // The node matrices (row layout, 16 floats each, one per node of the construction model), or null.
    const float (*NodeMatrices() const)[16] { return m_nodeMatrices; }
    const float (*CurrentMatrices() const)[16] { return m_currentMatrices; }
    uint32_t NodeMatrixCount() const { return m_nodeCount; }
    // The node matrices for a writer that drives bones (the stage cloth), which then calls OnBonesChanged.
    float (*MutableNodeMatrices())[16] { return m_nodeMatrices; }
    void OnBonesChanged() { CalcNodeMatrices(); }
    // The stage cloth the mesh's model carries (banner or golf flag), or null.
    CClothObjStage* StageCloth() const { return m_cloth; }
    const uint32_t* OverrideTable() const { return m_overrideTable; }

    vqd::cgs_model* m_model;
    vqd::cgs_model* m_nearModel;
    vqd::cgs_model* m_farModel;
    uint32_t m_meshFlagUnion = 0;
    uint32_t m_lightBank = 1;
    uint32_t m_shadowKind = 4;
    uint32_t m_lightSelection = 0;                // point lights found for the position (0-2)
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};    // their ids
    float m_opacity = 1.0f;
    uint32_t m_modelAttribute = 0;
    uint8_t m_visible = 0;
    uint8_t m_shadowVisible = 0;
    uint8_t m_tooFar = 0;
    uint8_t m_castsShadow;
    uint32_t m_options = 0;
    float m_timeOffset = 0;
    const uint8_t* m_externalVisible = nullptr;
    const float* m_externalDepth = nullptr;
    float m_farDistance = kRigidMeshNever;
    float m_cullDistance = kRigidMeshNever;
    float m_shadowDistance = kRigidMeshNever;
    const uint8_t* m_externalShadow = nullptr;
    float m_maxOpacity = 1.0f;
    float m_nearOpacity = 1.0f;
    float m_fadeScale = 1.25f;
    float m_fadeStart = 0.7f;
    EntityVec4 m_shadowBoxOffset;
    float m_lastDepth = 0;

    // An owner's palette of node world matrices (null: the mesh's own): UpdateTransform writes the node
    // matrices into it and the drawn matrices are made from it.
    void SetPalette(float (*palette)[16]) {
        m_nodeMatrices = palette != nullptr ? palette : m_ownMatrices;
        if (palette == nullptr) m_currentMatrices = m_ownMatrices;
    }
    const float (*Palette() const)[16] { return m_nodeMatrices; }
    // The world matrix set directly (owners whose palette holds world matrices use the identity).
    void SetWorldMatrix(const float (&m)[4][4]);
    // The bounding sphere of the world box (centre, radius in w), for owners that move the nodes apart.
    void SetWorldSphere(const EntityVec4& sphere) { m_worldBox.centre = sphere; }
    // A world-aligned world box (centre with the radius in w, half extents) for owners that pose the nodes.
    void SetWorldAlignedBox(const EntityVec4& centre, const EntityVec4& halfExtents) {
        m_worldBox.centre = centre;
        m_worldBox.halfExtents = halfExtents;
        m_worldBox.rotation = EntityVec4{0, 0, 0, 1};
    }
    const OrientedBox& LocalBox() const { return m_localBox; }
    // Texture ids, one per texture of the model, drawn in place of the model's own (copied; null clears).
    void SetTextureTable(const uint32_t* ids, uint32_t count) {
        m_textureTable.assign(ids, ids != nullptr ? ids + count : ids);
    }
    const std::vector<uint32_t>& TextureTable() const { return m_textureTable; }
    std::vector<uint32_t> m_textureTable;
    // The ground under the object (x, y, z, w = ground height) and the pending ground-ray ticket.
    EntityVec4 m_groundPoint;
    uint32_t m_groundRay = 0;

private:
    // Draw helpers shared by the pass routines.
    int32_t DrawModel(vqd::cgs_model* model, uint32_t blendBits, float alphaScale);
    void BindLights();
    int32_t IsShadowBoxVisible(const OrientedBox& worldBounds);
    void AddShadowCasters();

    float m_world[4][4];
    float (*m_nodeMatrices)[16] = nullptr;
    float (*m_currentMatrices)[16] = nullptr;
    float (*m_ownMatrices)[16] = nullptr;
    uint32_t m_nodeCount = 0;
    uint32_t* m_overrideTable = nullptr;
    CClothObjStage* m_cloth = nullptr;
    OrientedBox m_localBox;
    EntityVec4 m_rotation{0, 0, 0, 1};
    OrientedBox m_worldBox;
};
