// The stage rain curtains: each record of the stage's rain data becomes a group that, while its box is in
// view and near enough, emits drops from the horizontal segments of its polylines whose hanging curtain (the
// segment and the same segment 2 m lower) can touch the view. Plain groups share the manager's 128-drop
// buffer, drawn in the effect pass; sorted groups own a 32-drop buffer and a draw node of the sorted pass.
// The manager is an effect updater of the post-update; it lives while it has groups.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"
#include "src/effect/rain_line.h"
#include "src/scene/draw_node.h"

namespace stage {
class StageRainView;
}

constexpr int32_t kStageRainLineDrawGroup = 9;    // run in scene pass 18
constexpr uint32_t kStageRainSortPassMask = 0x1002;  // passes 1 (sort depth) and 12 (draw)
constexpr int32_t kStageRainDepthPass = 1;
constexpr float kStageRainCurtainDrop = 2.0f;
constexpr float kStageRainBirthSpeed = -0.0016666667f;

// One record of the stage rain data as the groups read it; the anchors stay in the loader's data.
struct StageRainRecord {
    float centre[4];
    float halfExtents[4];
    float position[4];
    float rotation[4];  // quaternion
    float scale[4];
    uint32_t anchorCount;
    uint32_t flags;                   // bit 0: a sorted group
    const uint32_t* anchors;          // anchorCount × (x, y, z, w) words in machine order
};

struct StageRainAnchorState {
    uint32_t top;
    uint32_t bottom;
    float anchor[4];  // x, y, z, w; w = 0 starts a segment to the next anchor
};

struct StageRainEmitter {
    float rate;         // the segment's horizontal length in metres
    float accumulator;  // fraction of a drop carried between updates
    uint32_t start;     // index of the segment's first anchor state; the next state ends it
};

struct StageRainLineFrame {
    float rate;
    float dt;
    float emission;
    float distanceLimit;
    const StageRainLineParams* params;
    float viewProjection[16];
    float view[16];
};

class EffectStageRainLineGroup {
public:
    EffectStageRainLineGroup();
    virtual ~EffectStageRainLineGroup();
    EffectStageRainLineGroup(const EffectStageRainLineGroup&) = delete;
    EffectStageRainLineGroup& operator=(const EffectStageRainLineGroup&) = delete;

    virtual void Update(const StageRainLineFrame& frame);
    bool BuildEmitters();
    void Reset();
    // The smallest z of the box corners through the record's world matrix, then `matrix`.
    float GetBoxMinZ(const float* matrix) const;

    int32_t id = -1;
    uint32_t ready = 0;
    uint32_t anchorCount = 0;
    uint32_t emitterCount = 0;
    uint32_t phase = 0;
    StageRainEmitter* emitters = nullptr;
    StageRainAnchorState* anchorStates = nullptr;
    EffectStageRainLinePtclMngr* target = nullptr;
    StageRainRecord record{};
    EffectListLink<EffectStageRainLineGroup> link{this};
};

class EffectStageRainLineGroupSort final : public EffectStageRainLineGroup {
public:
    class DrawLocal final : public CDrawBase {
    public:
        DrawLocal(CActionBase* owner, EffectStageRainLineGroupSort* g)
            : CDrawBase(owner, nullptr, kStageRainSortPassMask, 1), group(g) {}
        ~DrawLocal() override = default;
        void Draw() override;
        EffectStageRainLineGroupSort* group;
    };

    EffectStageRainLineGroupSort();
    ~EffectStageRainLineGroupSort() override;
    void Update(const StageRainLineFrame& frame) override;
    // Pass 1: records the box's nearest view depth as the node's sort depth; any other pass draws the buffer.
    void DrawSorted();

    DrawLocal* drawNode = nullptr;
    EffectStageRainLinePtclMngrBuff<32> buffer;
};

class EffectStageRainLineMngr final : public Singleton<EffectStageRainLineMngr>, public EffectUpdater {
public:
    EffectStageRainLineMngr();
    ~EffectStageRainLineMngr() override;

    // Made under the effect heap and registered in the post-update list; null when it cannot be made.
    static EffectStageRainLineMngr* Create();

    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    EffectStageRainLineGroup* FirstGroup() const { return groups.next_owner(); }
    uint32_t GroupCount() const;

    EffectList<EffectStageRainLineGroup> groups;
    EffectStageRainLinePtclMngrBuff<128> sharedBuffer;
    UpdaterLink drawLink{this};
};

// The frame every group of one update reads: the rate and emission, the distance limit and the camera's
// matrices (identity without a current camera). False without a current camera.
bool MakeStageRainLineFrame(StageRainLineFrame& frame, const StageRainLineParams& params, float dt);
// Emits the segment's drops of this update into the buffer (a refused spawn loses that drop).
void EmitStageRainDrops(StageRainEmitter& emitter, const StageRainAnchorState* states, float emission,
                        EffectStageRainLinePtclMngr& buffer, const StageRainLineParams& params);
// The record's world matrix: translation, then its 3x3 part rotated by the quaternion and scaled per row.
void GetStageRainRecordMatrix(float out[16], const StageRainRecord& record);
// The clip code of a point against a view-projection (16 behind the eye, 32 beyond the distance limit, and
// 1/2/4/8 for the x/y sides).
uint32_t StageRainClipCode(const float* point, const float* viewProjection, float distanceLimit);
// A group for the record (sorted when its flag bit 0 is set), or null when it cannot be made.
EffectStageRainLineGroup* CreateStageRainLineGroup(const StageRainRecord& record, int32_t id);

// The stage's rain curtains: every record of the data becomes a group of that id (once per id). 0 only when
// the manager cannot be made. A record whose anchors run outside the data's anchors is skipped.
int32_t CreateStageRainLines(int32_t id, const stage::StageRainView* data);
// Deletes every group of that id.
void DestroyStageRainLines(int32_t id);
