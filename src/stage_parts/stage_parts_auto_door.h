// Automatic doors (part type "AutoDoor"): a pair of sliding leaves in a wall that open when somebody comes
// near and close again after a while. Each copy picks the leaf and wall pieces out of the door mesh by node
// name, slides the two leaves apart along the door's local Z axis and runs a small open/close state machine
// from presence tests against the player, the members of the listed interests and, in some mission phases,
// passers-by.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

class CActionWandererManager;
struct HumanList;

enum AutoDoorState : int32_t {
    kAutoDoorInitial = 0,  // not yet updated with a player present; closed
    kAutoDoorClosed = 1,
    kAutoDoorOpening = 2,
    kAutoDoorOpen = 3,     // the hold counter runs down
    kAutoDoorClosing = 4,
};

constexpr float kAutoDoorSpeed = 0.015f;       // leaf travel per frame
constexpr int32_t kAutoDoorHoldFrames = 120;   // an open door waits this long after the last presence
constexpr int32_t kAutoDoorPasserFrames = 240; // passers-by may open the door this long after free roam
constexpr float kAutoDoorReach = 2.0f;         // half size of the presence box
constexpr float kAutoDoorPasserRadius = 3.0f;
constexpr float kAutoDoorPlayerRange = 25.0f;
constexpr char kAutoDoorRightLeaf[] = "n_door_r";
constexpr char kAutoDoorLeftLeaf[] = "n_door_l";
constexpr char kAutoDoorWall[] = "n_wall";

// The door's material groups per draw operation, drawn per listed part (the hotel doors draw theirs alike).
// The two luminance draws take their first group without material change under shadow values (0, 0) and
// their second with only the texture state under (1, 0).
inline constexpr StagePartMaterialGroup kAutoDoorOpaqueGroups[] = {{0x11, 0, 0}};
inline constexpr StagePartMaterialGroup kAutoDoorSortGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x88, 1, 2}};
inline constexpr StagePartMaterialGroup kAutoDoorGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}};
inline constexpr StagePartMaterialGroup kAutoDoorLuminanceGroups[] = {{0x01, 0, 0}, {0x10, 0, 0}};
inline constexpr StagePartMaterialGroup kAutoDoorSortLuminanceGroups[] = {{0x02, 1, 0}, {0x20, 1, 0}};

class CStagePartsAutoDoorModel : public CStagePartsSimpleDrawModel {
public:
    CStagePartsAutoDoorModel() = default;
    ~CStagePartsAutoDoorModel() override;
    CStagePartsAutoDoorModel(const CStagePartsAutoDoorModel&) = delete;
    CStagePartsAutoDoorModel& operator=(const CStagePartsAutoDoorModel&) = delete;

    void DrawSort() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawLuminance() override;
    void DrawGlare() override;
    // One step of the state machine, then the presence tests of the mission phase.
    void Update() override;
    // Placement, then the draw list and full opening from the door's nodes and the node palette.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Node matrices with the leaves slid apart by the opening, then the rotated visibility test.
    void ClipSetup() override;

    // The presence test of one point (within 2.0 of the door on every axis of its frame), and the state
    // change it calls for.
    void TestPresence(const float point[4]);
    // The state change of a positive presence test.
    void Trigger();

    float (*m_nodeMatrices)[4][4] = nullptr;
    uint32_t* m_drawList = nullptr;  // part numbers drawn, in order; one slot per mesh object
    uint32_t m_drawCapacity = 0;
    uint32_t m_drawCount = 0;
    float m_fullOpening = 0.0f;
    float m_opening = 0.0f;
    float m_speed = kAutoDoorSpeed;
    int32_t m_rightLeaf = -1;  // node indices, -1 when the mesh lacks them
    int32_t m_leftLeaf = -1;
    int32_t m_state = kAutoDoorInitial;
    int32_t m_holdCounter = 0;
    int32_t m_passerWatch = 0;

private:
    void DrawEntries(const StagePartMaterialGroup* groups, uint32_t count, bool luminance);
    void AppendPart(uint32_t part);
    IStagePartNodeMesh* m_nodes = nullptr;
};

// Appends to the wanderer manager's near list every human of the 4-unit grid cells around the centre that
// stands within the radius (three dimensions) and whose wanderer mode is 3 or 5; returns that list (null
// without a manager). HumanList::Empty unlinks it again.
HumanList* CollectWanderersNear(CActionWandererManager* wanderers, const float centre[4], float radius);
