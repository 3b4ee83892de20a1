// Traffic signals (part types "SignalC" and "SignalH"): copies of a signal mesh that light one node per lamp
// to show the phase of the district's signal cycle, which the signal manager runs. The car signal has red,
// blue and yellow lamps; the pedestrian signal red and blue, blinking blue while its phase is 1.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

struct StagePartMaterialGroup;

// The lamp nodes in lamp order, lit then dark: red, blue, yellow.
constexpr const char* kSignalLampNodeNames[6] = {"R_act", "R_d", "B_act", "B_d", "Y_act", "Y_d"};
constexpr int32_t kSignalLampLit = 0;
constexpr int32_t kSignalLampDark = 1;
constexpr int32_t kSignalBlinkPeriod = 13;  // frames: 6 dark, then 7 lit
constexpr int32_t kSignalBlinkDarkFrames = 6;

class CStagePartsSignalModel : public CStagePartsSimpleDrawModel {
public:
    // Placement and lamp nodes; every lamp dark, three lamps.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Lamps from the car signal's phase.
    void Update() override;
    void DrawSort() override { DrawLampsPlain(); }
    void DrawSortLuminance() override { DrawLampsPlain(); }
    void DrawOpaque() override { DrawLampsPlain(); }
    // Groups 0x1 and 0x10 as a shadow-receiving draw.
    void DrawLuminance() override;
    void DrawGlare() override;

    // Lamps of a phase word; a value outside 0-3 changes nothing. The car signal's table.
    void ApplyCarPhase(int32_t phase);

    int32_t m_lampCount = 3;
    // The part number each lamp node draws, -1 when the mesh has no such node (that lamp then stays unlit).
    int32_t m_lampParts[6] = {-1, -1, -1, -1, -1, -1};
    int32_t m_lampStates[3] = {kSignalLampDark, kSignalLampDark, kSignalLampDark};
    int32_t m_blinkCounter = 0;

protected:
    void DrawLamps(const StagePartMaterialGroup* groups, uint32_t count, int32_t shadowReceiving);
    void DrawLampsPlain();
};

class CStagePartsSignalHumanModel : public CStagePartsSignalModel {
public:
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // Lamps from the pedestrian signal's phase.
    void Update() override;
    // The pedestrian table: phase 1 blinks blue with the blink counter.
    void ApplyPedestrianPhase(int32_t phase);
};

// Signal parts of both kinds share one live count; the signal manager lives while any of them does.
// Raising the count and creating the manager when the mesh is there; lowering it and destroying the
// manager (looked up by id, so one the car part already destroyed is not destroyed again) at 0.
void StagePartsSignalPartCreated(bool meshFound);
void StagePartsSignalPartDestroyed();
// Live signal parts of both kinds.
int32_t StagePartsSignalPartCount();

template <class TModel>
class CStagePartsSignalBase : public CStagePartsBase<TModel> {
public:
    ~CStagePartsSignalBase() override {
        if (m_counted) StagePartsSignalPartDestroyed();
    }
    int32_t CreateGeometry(uint16_t id, StagePartRecord* record) override {
        IStagePartMesh* mesh = FindStagePartMesh(id);
        // Counted once, mesh or not; a part never set up lowers nobody's count.
        if (!m_counted) StagePartsSignalPartCreated(mesh != nullptr);
        m_counted = true;
        if (mesh == nullptr) return 0;
        this->m_foundMesh = mesh;
        this->m_attributes = mesh->AttributeWord();
        this->m_geometry = new typename CStagePartsBase<TModel>::Geometry(mesh, record);
        return 1;
    }

private:
    bool m_counted = false;
};

class CStagePartsSignal : public CStagePartsSignalBase<CStagePartsSignalModel> {};
class CStagePartsSignalH : public CStagePartsSignalBase<CStagePartsSignalHumanModel> {};

// The phase words of the signal manager (action 169): car and pedestrian signal; -1 without the manager.
int32_t StagePartsCarSignalPhase();
int32_t StagePartsPedestrianSignalPhase();
