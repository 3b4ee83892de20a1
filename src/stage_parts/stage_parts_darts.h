// The darts board stage part: the "DartsM" (bull) and "DartsP" (segments) records both make a
// CStagePartsDarts, and together they build one CStagePartsDartsGeometry, the board whose 82 lights the darts
// minigame drives through the free operations below. Only one board exists at a time (the current board).
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_darts_lights.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

class CStagePartsDarts : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
};

class CStagePartsDartsGeometry : public CStagePartsGeometry {
public:
    // A board whose light state is reset (layer 0 = all off), with no light set up yet.
    CStagePartsDartsGeometry();
    ~CStagePartsDartsGeometry() override;
    CStagePartsDartsGeometry(const CStagePartsDartsGeometry&) = delete;
    CStagePartsDartsGeometry& operator=(const CStagePartsDartsGeometry&) = delete;

    // Every second call once both record kinds are set up: the program step, the layers, every light's fade.
    void Update() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;
    // Every light into the luminance map; no render node calls it.
    virtual void DrawLightsLuminance();

    // Both bull lights from the record's point 0 (objects 0 and 1 of the bull mesh).
    void SetupBulls(IStagePartMesh* mesh, const StagePartRecord* record);
    // The four ring lights of every point of the record (at most 20).
    void SetupSegments(IStagePartMesh* mesh, const StagePartRecord* record);

    DartsBoardLights m_lights;
    uint32_t m_segmentsPerRing = 0;
    int32_t m_bullsReady = 0;
    int32_t m_segmentsReady = 0;
    DartsLightState m_state;
    int32_t m_frameToggle = 0;

private:
    template <typename F>
    void ForEachDrawnLight(F&& draw);
};

// The current board, or null.
CStagePartsDartsGeometry* DartsBoardCurrent();

// Operations on the current board; each does nothing without one.
void DartsBoardReset();
void DartsBoardLoadProgramText(const char* text);
void DartsBoardLoadProgramList(const char* const* steps, int32_t count);
void DartsBoardLoadBuiltInProgram(int32_t n);
void DartsBoardSetLayer(int32_t n, const char* command);
void DartsBoardSetLayerFromGroup(const char* text);
void DartsBoardSetLoop(int32_t flag);

// Queries and direct setters on a given board (null: 0 or nothing).
int32_t DartsBoardIsLayerSet(const CStagePartsDartsGeometry* board, int32_t n);
int32_t DartsBoardIsReady(const CStagePartsDartsGeometry* board);
int32_t DartsBoardGetLoop(const CStagePartsDartsGeometry* board);
void DartsBoardClearLayer(CStagePartsDartsGeometry* board, int32_t n);
// Ring light (ring 0-3, slot 0-19), or bull light `slot` (0-1) with ring 4, set to a colour as one entry would.
void DartsBoardSetRingLight(CStagePartsDartsGeometry* board, int32_t ring, int32_t slot, const float colour[4]);
// Applies the three layers once, without a program step.
void DartsBoardApplyLayersOnce(CStagePartsDartsGeometry* board);
