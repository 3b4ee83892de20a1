// Coin lockers (part type "CoinLocker"): a bank of up to 50 lockers in rows of ten drawn from two locker
// models, each with a door that swings open and shut, a number plate, a key in the lock and a frame that the
// coin-locker key hunt lights as its cursor or makes blink. The record's mesh id 504 is bank 1, any other
// bank 0; the key hunt reaches the lockers through the bank table by (bank, locker index).
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

constexpr int32_t kLockerBanks = 2;
constexpr uint32_t kLockerMaxCount = 50;
constexpr uint32_t kLockerModelBFrom = 40;
constexpr uint16_t kLockerBank1MeshId = 504;
constexpr int32_t kLockerDoorOpenAngle = 20480;
constexpr uint32_t kLockerMaxCommonParts = 256;
constexpr uint32_t kLockerRenderFlagModelB = 0x10;
constexpr uint32_t kLockerDoorOpenCue = 0x30012;
constexpr uint32_t kLockerDoorCloseCue = 0x30011;

// The names of a stage mesh's parts, by which the locker models sort their parts. A mesh that can name its
// parts implements this beside IStagePartMesh; a mesh that cannot has only common parts.
class IStagePartNames {
public:
    virtual ~IStagePartNames() = default;
    // Part i's name ("" or null when it has none).
    virtual const char* PartName(uint32_t part) const = 0;
};

// One of the two models of a bank: the mesh and its parts sorted by role (-1: none).
class LockerModel {
public:
    virtual ~LockerModel() = default;
    // Keeps the mesh and sorts its parts by their names.
    void Setup(IStagePartMesh* mesh);

    IStagePartMesh* m_mesh = nullptr;
    int32_t m_common[kLockerMaxCommonParts];
    uint32_t m_commonCount = 0;
    int32_t m_tens[6] = {-1, -1, -1, -1, -1, -1};
    int32_t m_ones[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_door = -1;
    int32_t m_key = -1;
    int32_t m_frame[2] = {-1, -1};
};

// One locker.
class CLockerMesh {
public:
    CLockerMesh();
    virtual ~CLockerMesh() = default;

    float m_doorTransform[4][4];
    float m_bodyTransform[4][4];
    float m_position[4] = {};
    float m_rotation[4] = {0, 0, 0, 1};
    LockerModel* m_model = nullptr;
    uint32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    uint32_t m_opened = 0;
    uint32_t m_doorSettled = 0;
    uint32_t m_doorOpen = 0;
    int32_t m_doorAngle = 0;
    int32_t m_row = 0;
    int32_t m_column = 0;
    uint32_t m_blink = 0;
    uint32_t m_selected = 0;
    uint32_t m_keyShown = 0;
    uint32_t m_blinkPhase = 0;
};

class CStagePartsLockerGeometry : public CStagePartsGeometry {
public:
    CStagePartsLockerGeometry(IStagePartMesh* mesh, const StagePartRecord* record, int32_t bank);
    ~CStagePartsLockerGeometry() override;
    CStagePartsLockerGeometry(const CStagePartsLockerGeometry&) = delete;
    CStagePartsLockerGeometry& operator=(const CStagePartsLockerGeometry&) = delete;

    // The bank box against the view volume and the occluders.
    int32_t IsVisible(int32_t cameraIndex) override;
    // Swings the doors that have not settled and advances the blink phases.
    void Update() override;
    void DrawLuminance() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;

    CLockerMesh* Locker(int32_t index);

    float m_bankCentre[4] = {};
    float m_bankHalfAxes[3][4] = {};
    int32_t m_bank = 0;
    CLockerMesh* m_lockers = nullptr;
    uint32_t m_lockerCount = 0;
    LockerModel m_modelA;
    LockerModel m_modelB;
    float m_viewDepth = 0.0f;

private:
    void DrawLockers(int32_t pass);
};

class CStagePartsLocker : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    virtual void CreateRenderNodes(IStagePartMesh* mesh);
    virtual void CreateGeometry(IStagePartMesh* mesh, StagePartRecord* record);

    StagePartRecord* m_record = nullptr;
};

// The geometry of a bank (0 or 1), or null.
CStagePartsLockerGeometry* LockerBank(int32_t bank);

// The key hunt's operations; a bank that does not exist or an index outside its lockers changes nothing
// (and answers 0).
void LockerClearSelection(int32_t bank);
void LockerSelect(int32_t bank, int32_t index);
void LockerSetBlink(int32_t bank, int32_t index);
void LockerClearBlink(int32_t bank, int32_t index);
void LockerShowKey(int32_t bank, int32_t index);
void LockerHideKey(int32_t bank, int32_t index);
// 1 when the door starts to open (it was not open), else 0.
int32_t LockerOpenDoor(int32_t bank, int32_t index);
// 1 when the door starts to close (it was open), else 0.
int32_t LockerCloseDoor(int32_t bank, int32_t index);
void LockerPlayDoorSound(int32_t open);
// The locker's position plus (0.15, 0, 0) turned by its rotation; zeros when there is no such locker.
void LockerGetKeyPoint(int32_t bank, int32_t index, float out[4]);
