// Hotel room doors (part type "HotelDoor"): one copy per room of a floor, each with a room-number plate, a
// leaf and a lamp. Three story flags per room (open, heat action started, lamp lit) decide how it shows: an
// open room turns its leaf and moves the leaf's collision with it, a room in a heat action has its leaf follow
// the heat action's animated door element, and the lamp is lit or dark.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

class CFileKelthColi;
struct StagePartMaterialGroup;

constexpr int32_t kHotelDoorOpenAngle = 4096;  // 22.5 degrees in 16-bit angle units
constexpr char kHotelDoorCollisionFileName[] = "hotel_door_col_scn101_sct.sct";
constexpr char kHotelDoorLeafNode[] = "hotel_door_prg100";
constexpr char kHotelDoorLampOnNode[] = "door_light_on";
constexpr char kHotelDoorLampOffNode[] = "door_light_off";
constexpr char kHotelDoorPlateFormat[] = "plate_%d0%d";  // floor, room
// The rooms' story flags by name (floor, room), code-page-932 text: "open", "heat action started", "lamp lit".
constexpr char kHotelDoorOpenFlagFormat[] = "STGOPT_\x83\x89\x83u\x83z%d0%d\x8D\x86\x8E\xBA\x81Q\x8A" "J\x95\xFA";
constexpr char kHotelDoorHeatFlagFormat[] = "STGOPT_\x83\x89\x83u\x83z%d0%d\x8D\x86\x8E\xBA\x81QHACT\x8A" "J\x8E" "n";
constexpr char kHotelDoorLampFlagFormat[] = "STGOPT_\x83\x89\x83u\x83z%d0%d\x8D\x86\x8E\xBA\x81Q\x93_\x93\x94";

class CStagePartsHotelDoorModel : public CStagePartsSimpleDrawModel {
public:
    struct Flag {
        int32_t group = 0;
        int32_t bit = 0;
    };

    CStagePartsHotelDoorModel() = default;
    // Removes the leaf's collision instance when the door holds one.
    ~CStagePartsHotelDoorModel() override;
    CStagePartsHotelDoorModel(const CStagePartsHotelDoorModel&) = delete;
    CStagePartsHotelDoorModel& operator=(const CStagePartsHotelDoorModel&) = delete;

    void DrawSort() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawLuminance() override;
    void DrawGlare() override;
    // Follows the open flag (rebuilding the collision on each edge) and reads the lamp, heat-action and
    // leaf-hiding state and the door element's rotation for this frame's pass 1.
    void Update() override;
    // Room, part numbers, enlarged bounds, collision file, flags and the collision of the open state.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Visibility, then the world matrix and the leaf's matrix.
    void ClipSetup() override;

    // Puts the leaf's collision where the leaf is: a fresh instance of the collision file's set at the
    // door, turned by the open angle when open.
    void RebuildCollision(uint8_t open);

    // A door may hold a collision file of another block of the area than its own. Before such a file goes,
    // every door that holds it removes its instance and lets go of it (the door then has no collision).
    static void ForgetCollisionFile(const CFileKelthColi* file);

    float m_leafMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int32_t m_platePart = -1;  // part numbers, -1 when the mesh lacks the node (that piece is not drawn)
    int32_t m_leafPart = -1;
    int32_t m_lampOnPart = -1;
    int32_t m_lampOffPart = -1;
    uint32_t m_collisionInstance = 0;
    Flag m_openFlag;
    Flag m_heatFlag;
    Flag m_lampFlag;
    CFileKelthColi* m_collisionFile = nullptr;
    uint8_t m_open = 0;
    uint8_t m_hasInstance = 0;
    uint8_t m_roomIndex = 0;
    uint8_t m_leafHidden = 0;
    uint16_t m_lampDark = 0;
    uint8_t m_heatMode = 0;
    int32_t m_openAngle = 0;
    float m_heatRotation[4] = {0, 0, 0, 1};  // the door element's rotation read for this frame

private:
    void ReadFrameState();
    void DrawPieces(const StagePartMaterialGroup* groups, uint32_t count, bool luminance);
    void ReleaseInstance();
    void HoldFile(CFileKelthColi* file);
    void DropFile();

    // The doors holding a collision file, linked so that a file's release finds them.
    CStagePartsHotelDoorModel* m_nextHolder = nullptr;
    CStagePartsHotelDoorModel* m_prevHolder = nullptr;
    static inline CStagePartsHotelDoorModel* s_holders = nullptr;
};

using CStagePartsHotelDoor = CStagePartsBase<CStagePartsHotelDoorModel>;
