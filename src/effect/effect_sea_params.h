// The sea's parameter block (62 words: a version, then 61 floats), its data file, the version upgrade, the
// per-stage visibility boxes, and the program-wide lists the timelines change the sea through: the data
// overrides, the frame plays that drive the sea clock from a cut-scene, and the sea-top alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_event_sea_frame.h"
#include "src/effect/effect_event_player.h"
#include "src/effect/effect_startup_data.h"
#include "src/otl/link.h"

constexpr int32_t kSeaParamsVersion = 11;
constexpr uint32_t kSeaParamsWords = 62;
constexpr uint32_t kSeaParamsBytes = 248;
constexpr uint32_t kSeaPathChars = 260;
constexpr const char* kSeaDataFolder = "data/effect/sea/";

// Word 0 is the signed version; word i (1..61) is W(i).
struct SeaParams {
    int32_t version;
    float w[kSeaParamsWords - 1];

    float W(int32_t word) const { return w[word - 1]; }
    void Set(int32_t word, float value) { w[word - 1] = value; }
};
static_assert(sizeof(SeaParams) == kSeaParamsBytes);

// The built-in default block (the shooting-gallery preset starts from it).
const SeaParams& GetDefaultSeaParams();
// Gives a block of version v the defaults of every word added after v; the version becomes 11. A version
// outside 1..11 only gets version 11.
void UpgradeSeaParams(SeaParams* params);
// The sea data file: one block of big-endian words. False (the block untouched) when fewer than 248 bytes
// are given; longer data is read up to the block.
bool ReadSeaParams(SeaParams* out, const void* data, size_t size);

// The data-file path of a stage: "data/effect/sea/" + lower-cased stage-id name + time of day for the sea
// stages 5, 34, 74 and 10, "invalid" for stage id -1, empty for every other stage.
void BuildSeaPath(char (&out)[kSeaPathChars], int32_t stageId, int32_t timeOfDay);

// ---- per-stage visibility boxes
// The boxes are the sea boundary segments of the start-up data (a segment's start is a box's centre with its
// bounding radius in w, its direction the half extents), grouped by the stage's areas.
using SeaBox = SeaBoundarySegment;
using SeaBoxGroup = SeaBoundarySet;
using SeaAreaList = SeaBoundaryAreas;
struct SeaBoxTableEntry {
    int32_t stageId;
    const SeaAreaList* lists[2];  // without, and while, a frame play runs; null: always visible
};

// The entry of the stage, or null.
const SeaBoxTableEntry* FindSeaBoxTableEntry(int32_t stageId);
// Stretches every box of the entry's groups from its own bottom (or the rest surface, whichever is lower) up
// to the crest; a group shared by both lists is resized once per call.
void UpdateSeaBoxes(const SeaBoxTableEntry* entry, const SeaParams& block, float crest);
// Whether the sea may be seen in the current area with the given view (four rows of four floats).
bool IsSeaVisible(const SeaBoxTableEntry* entry, int32_t areaId, bool framePlay, const float (*view)[4]);

// ---- timeline overrides of the block
struct SeaDataOverride {
    otl::link<SeaDataOverride> link{this};
    SeaParams params;
};
// The override in force (the newest), or null.
const SeaDataOverride* CurrentSeaDataOverride();
void PushSeaDataOverride(SeaDataOverride* node);

// ---- frame plays: a cut-scene drives the sea clock (the newest source of the frame stack)
// The current frame source, or null.
const EffectSeaFrameBase* CurrentSeaFramePlay();
bool IsSeaFramePlayActive();

// ---- sea-top alpha: a running sea-top player's float, else 1
float GetSeaTopAlpha();
void LinkSeaTopAlpha(EffectOverrideNode* node);
void UnlinkSeaTopAlpha(EffectOverrideNode* node);

// ---- timeline players
// Type 1044: the element's block (a type id, then 248 bytes in the machine's order) overrides the sea
// while it runs; a block of version 0 is refused.
class EffectSeaDataOverriderEventPlayer : public EffectEventPlayer {
public:
    ~EffectSeaDataOverriderEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;

    SeaDataOverride* override_ = nullptr;
};
// Type 1045: while it runs, the sea clock is (time - start) x rate + offset; offset and rate follow the
// element's type id.
class EffectSeaFramePlayEventPlayer : public EffectEventPlayer {
public:
    ~EffectSeaFramePlayEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;
    void Update(const EffectEventParams& params) override;

    EffectSeaFramePlay* play = nullptr;
};
