// Story taxis (part type "Taxi"): up to six taxis at fixed spots of the district, each shown, casting a
// shadow and blocking movement with a collision box only while its scenario flag is set. All taxis share one
// left rear door, which the message scripts open and close.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

class IStagePartNodeMesh;
struct StagePartMaterialGroup;

constexpr int32_t kTaxiPlaces = 6;
constexpr int32_t kTaxiStageParking = 79;  // the car park: every taxi uses the last row, and it shows one
// The stages that show five taxis.
constexpr int32_t kTaxiStageHazuro = 0;
constexpr int32_t kTaxiStageRoof01 = 84;
constexpr int32_t kTaxiStageRoof01Auth = 85;
constexpr int32_t kTaxiStageRoof02 = 86;
constexpr int32_t kTaxiDoorOpenAngle = 8192;
constexpr int32_t kTaxiDoorCloseStep = 768;
constexpr uint32_t kTaxiDoorShutCue = 0x00030026;
constexpr uint32_t kTaxiDoorOpenCue = 0x00030027;
constexpr char kTaxiDoorNodeName[] = "open_door_l";
constexpr float kTaxiShadowDepthLimit = -40.0f;

// Door states.
constexpr int32_t kTaxiDoorOpening = 0;
constexpr int32_t kTaxiDoorClosing = 1;
constexpr int32_t kTaxiDoorOpen = 2;
constexpr int32_t kTaxiDoorClosed = 3;

// The fixed placements: position, rotation quaternion and the scenario flag id that shows the taxi.
struct TaxiPlace {
    float position[3];
    float rotation[4];
    int32_t flagId;
};
extern const TaxiPlace kTaxiPlaces_[kTaxiPlaces];

// The one door all taxis share: angle in 16-bit units (0 closed, 8192 open) and state.
struct TaxiDoorState {
    int32_t angle = 0;
    int32_t state = kTaxiDoorClosed;
};
TaxiDoorState& TaxiDoor();
// The script commands: open (only from closed, with its sound) and close (from opening or open).
void TaxiDoorOpen();
void TaxiDoorClose();
// One frame of the door's swing.
void TaxiDoorStep();

class CStagePartsTaxiModel : public CStagePartsSimpleDrawModel {
public:
    CStagePartsTaxiModel() = default;
    ~CStagePartsTaxiModel() override;
    CStagePartsTaxiModel(const CStagePartsTaxiModel&) = delete;
    CStagePartsTaxiModel& operator=(const CStagePartsTaxiModel&) = delete;

    // Placement from the fixed table row of the point's index (the record's placement is not used).
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Collision box while the flag is set, none while it is clear.
    void Update() override;
    // Node matrices with the door swung, then visibility and shadow casting while the flag is set.
    void ClipSetup() override;
    void DrawSort() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawLuminance() override;
    void DrawGlare() override;
    // The shadow-map depth draw.
    void DrawShadow() override;

    bool FlagSet() const;

    int32_t m_row = -1;  // the placement row, -1: no taxi
    int32_t m_flagId = -1;  // the scenario flag (by its id in the flag-id table) that shows the taxi
    int32_t m_castsShadow = 0;
    uint32_t m_box = 0xFFFFFFFFu;
    int32_t m_hasBox = 0;
    int32_t m_doorNode = -1;
    float (*m_palette)[4][4] = nullptr;

private:
    void DrawGroups(const StagePartMaterialGroup* groups, uint32_t count, int32_t shadowReceiving);
    IStagePartNodeMesh* m_nodes = nullptr;
};

class CStagePartsTaxiGeometry : public CStagePartsBaseGeometry<CStagePartsTaxiModel> {
public:
    using CStagePartsBaseGeometry<CStagePartsTaxiModel>::CStagePartsBaseGeometry;
    // The shared door's frame, then every taxi.
    void Update() override;
};

class CStagePartsTaxi : public CStagePartsBase<CStagePartsTaxiModel> {
public:
    int32_t CreateGeometry(uint16_t id, StagePartRecord* record) override;
};

// The current stage id of the stage action, -1 without one.
int32_t StagePartsCurrentStageId();
// How many taxis a stage shows: 5 on the story stages above, 1 on stage 79, none elsewhere.
int32_t TaxiCountForStage(int32_t stageId);
