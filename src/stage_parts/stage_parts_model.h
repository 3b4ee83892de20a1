// Stage-part models: one drawn copy of a part's stage mesh. CStagePartsBaseModel is the interface with empty
// defaults; CStagePartsSimpleDrawModel draws an unanimated mesh at the placement of one record point, with its
// two nearest stage lights and its own frustum test and view depth. The gimmicks' model classes derive from
// CStagePartsSimpleDrawModel.
#pragma once

#include <cstdint>

class IStagePartMesh;
class CStagePartsGeometry;
struct StagePartRecord;

class CStagePartsBaseModel {
public:
    virtual ~CStagePartsBaseModel() = default;
    virtual void DrawSort() {}
    virtual void DrawSortLuminance() {}
    virtual void DrawOpaque() {}
    virtual void DrawLuminance() {}
    virtual void DrawGlare() {}
    virtual void Update() {}
    virtual void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
        (void)mesh, (void)record, (void)index;
    }
    virtual void ClipSetup() {}
    virtual int32_t IsVisible() { return 1; }
    virtual void SetupGlare() {}
};

class CStagePartsSimpleDrawModel : public CStagePartsBaseModel {
public:
    CStagePartsSimpleDrawModel();
    ~CStagePartsSimpleDrawModel() override = default;

    void DrawSort() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawLuminance() override;
    void DrawGlare() override;
    void Update() override {}
    // Placement from point `index` of the record, the nearest stage lights, the mesh's bounds.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Matrix from the rotation and position, then the unrotated visibility test.
    void ClipSetup() override;
    int32_t IsVisible() override { return 1; }
    void SetupGlare() override {}

    virtual void DrawShadow() {}
    // Every draw item of the mesh's first part, with the model's lights; the material is the caller's.
    virtual void DrawFirstPartLit();
    // The same without lights.
    virtual void DrawFirstPart();
    virtual void SetBounds(IStagePartMesh* mesh);
    // Frustum test of the bounds at position + centre (unrotated centre), writing the depth, and the depth
    // copied into the sort geometry's draw nodes for every camera.
    virtual void UpdateVisibility();
    // The same with the bounding centre rotated by the rotation first.
    virtual void UpdateVisibilityRotated();

    // Binds the model's stage lights (see StagePartsBindLights).
    void BindLights();
    void SetSortGeometry(CStagePartsGeometry* g) { m_sortGeometry = g; }
    CStagePartsGeometry* GetSortGeometry() const { return m_sortGeometry; }

    float m_matrix[4][4];
    float m_position[4] = {};
    float m_boundsCentre[4] = {};
    float m_halfExtents[4] = {};
    float m_rotation[4] = {};
    IStagePartMesh* m_mesh = nullptr;
    int32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_visible = 0;
    float m_depth = 0.0f;

protected:
    // Draws every part whose material attribute has one of `bits`, applying its material first when asked.
    void DrawPartsWith(uint32_t bits, bool applyMaterial, bool textureOnly);
    void UpdateVisibilityAt(const float centre[4]);

    CStagePartsGeometry* m_sortGeometry = nullptr;
};
