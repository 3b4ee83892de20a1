// Electric fans (part type "ElectricFan"): copies of a fan mesh whose head swings from side to side, easing
// in and out and resting a second at each end, while the blades under the node "FanRoot" spin.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

class IStagePartNodeMesh;
struct StagePartMaterialGroup;

// Fixed motion of the fan model, in 16-bit angle units (0x10000 a turn) and frames.
constexpr int32_t kFanBladeStep = 0x3500;
constexpr int32_t kFanSwingLimit = 0x1500;
constexpr int32_t kFanSwingMaxSpeed = 52;
constexpr int32_t kFanRestFrames = 60;
constexpr char kFanBladeNodeName[] = "FanRoot";

class CStagePartsEleFanModel : public CStagePartsSimpleDrawModel {
public:
    CStagePartsEleFanModel() = default;
    ~CStagePartsEleFanModel() override;
    CStagePartsEleFanModel(const CStagePartsEleFanModel&) = delete;
    CStagePartsEleFanModel& operator=(const CStagePartsEleFanModel&) = delete;

    void DrawSort() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawLuminance() override;
    void DrawGlare() override;
    // Turns the blades and moves the swing one frame.
    void Update() override;
    // Placement, swing start, node palette, lights, doubled bounds and the blade node.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Node matrices of the swung head with the blades turned, then the visibility test.
    void ClipSetup() override;

    int32_t m_bladeAngle = 0;
    int32_t m_swingAngle = 0;
    int32_t m_swingSpeed = 0;
    int32_t m_swingDirection = 0;
    int32_t m_pauseCounter = 0;
    float (*m_palette)[4][4] = nullptr;  // one matrix per node of the mesh's model, 64-byte aligned
    int32_t m_bladeNode = -1;            // "FanRoot", -1 when the model has none (the blades then stand still)

private:
    // Draws the parts of every group whose bits the mesh has, each item with its node's palette matrix.
    void DrawGroupsWithNodes(const StagePartMaterialGroup* groups, uint32_t count);
    void DrawLuminanceWithNodes();
    IStagePartNodeMesh* m_nodes = nullptr;
};

class CStagePartsElectricFan : public CStagePartsBase<CStagePartsEleFanModel> {};
