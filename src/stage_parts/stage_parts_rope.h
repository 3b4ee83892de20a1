// Arena ring ropes (part type "Rope"): the eight sides of an octagonal ring, each drawn as three parallel
// ropes and each a one-degree spring that fighters deflect sideways at a contact point: a push while a
// fighter bounces off, a kick when a damage reaction starts near them, and a lean while a fighter is held
// against them. The ropes exist only while the ring's scenario flag is set.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

constexpr int32_t kRopeSides = 8;
constexpr float kRopeTopHeight = 2.4f;
constexpr float kRopeGap = 0.4f;             // the middle and bottom ropes hang this much lower each
constexpr int32_t kRopeRingFlag = 1232;      // scenario flag id that shows the ring
constexpr float kRopeReach = 0.55f;          // push and kick
constexpr float kRopeLeanReach = 0.95f;
constexpr int32_t kRopeLeanFirst = 15;       // lean frames that act, counted from 1
constexpr int32_t kRopeLeanLast = 30;
constexpr float kRopeRadius = 0.02f;
constexpr char kRopeTextureName[] = "tougi_rope_always";
constexpr uint32_t kRopeColour = 0xffa0a0a0u;
constexpr uint32_t kRopeColour2 = 0x00ffffffu;
constexpr int32_t kRopeStripVertices = 6 * 5 * 2;

struct RopeSide {
    float a[4] = {};
    float b[4] = {};
    float normal[4] = {};
    int32_t angle = 0;
    float contact = 0.5f;
    float deflection = 0.0f;
    float velocity = 0.0f;
};

// One vertex of the rope tube strip.
struct RopeVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    uint32_t colour2;
    float uv[2];
};

class CStagePartsRopeGeometry : public CStagePartsGeometry {
public:
    CStagePartsRopeGeometry();
    ~CStagePartsRopeGeometry() override;
    CStagePartsRopeGeometry(const CStagePartsRopeGeometry&) = delete;
    CStagePartsRopeGeometry& operator=(const CStagePartsRopeGeometry&) = delete;

    int32_t IsVisible(int32_t) override;
    // The ring flag, the springs, the lean counter's reset and the rope texture.
    void Update() override;
    // The three ropes of every side as tube strips.
    void DrawOpaque() override;

    // The five polyline points of a side (x, y, z, parameter) and the 60 strip vertices of one rope.
    void SidePolyline(int32_t side, float out[5][4]) const;
    static void BuildTube(const float points[5][4], int32_t angle, RopeVertex out[kRopeStripVertices]);

    float m_colourScale[4] = {1, 1, 1, 1};
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_lightCount = 0;
    uint16_t m_leanCounter = 0;
    uint16_t m_leanPrevious = 0;
    RopeSide m_sides[kRopeSides];
};

class CStagePartsRope : public CStageParts {
public:
    // The record is not read: the ring is fixed.
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    CStagePartsRopeGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsRopeGeometry* m_geometry = nullptr;
};

// The ring the fighter operations act on (the first rope geometry made), whether its ropes are active, the
// rope texture and the point of the last lean.
struct RopeRingState {
    CStagePartsRopeGeometry* ring = nullptr;
    int32_t active = 0;
    int32_t texture = 0;
    float lastLean[4] = {};
};
RopeRingState& RopeRing();

// The fighters' operations, with the fighter's position; nothing while no ring exists or its ropes are off.
void RopePush(const float position[4], int32_t strong);
void RopeKick(const float position[4]);
void RopeLean(const float position[4]);
