// The arena's spectators (action 129): human draws placed from the stage's crowd records, mirrored through
// the arena's centre, grouped into chunks that share one of forty pre-built crowd motions and a heading
// octant, so that hundreds of spectators cost forty pose evaluations a frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/fighter/model_body_class.h"

#include "src/action/action_base.h"

class CFileCrowdASync;
class CHumanDraw;
class cgs_motion_ctrl;

constexpr int32_t kCrowdManagerActionId = 129;
constexpr uint32_t kCrowdMotionCount = 40;
constexpr int32_t kArenaStageKind = 102;
constexpr int32_t kBodyKindMale = 41;
constexpr int32_t kBodyKindFemale = 51;
constexpr int32_t kBodyKindNone = 88;
constexpr uint32_t kCrowdModes = 6;
constexpr int32_t kCrowdHiddenLevel = 5;

// One of the forty shared spectator animations.
class CCrowdMotion {
public:
    CCrowdMotion(int32_t mode, float phase);
    virtual ::cgs_motion_ctrl* GetController() const { return nullptr; }
    virtual ~CCrowdMotion();
    virtual int32_t GetBodyKind() const { return kBodyKindNone; }
    virtual void PickNextClip() {}
    // A seated motion (mode 0) stays seated; clips, times and weights restart.
    virtual void Reset(int32_t newMode);
    // The frame's step: fades, layers, advance by d frames, clip change at the end, pose into bones.
    void Advance(float d);

    float* bones = nullptr;  // owned: one 4 x 4 matrix per bone of the body kind's skeleton
    uint32_t boneCount = 0;
    int32_t mode = 0;
    int32_t clip = 0;
    int32_t prevClip = 0;
    float clipTime = 0.0f;
    float prevClipTime = 0.0f;
    float weight = 1.0f;
    float prevWeight = 0.0f;
    uint8_t started = 0;
    float phase = 0.0f;

protected:
    // Picks from the sex's list for the mode, advancing the sex's counter for the mode.
    void PickFrom(int32_t sex);
};

class CCrowdMotionMale final : public CCrowdMotion {
public:
    CCrowdMotionMale(int32_t mode, float phase) : CCrowdMotion(mode, phase) { PickNextClip(); }
    ::cgs_motion_ctrl* GetController() const override;
    int32_t GetBodyKind() const override { return kBodyKindMale; }
    void PickNextClip() override { PickFrom(0); }
    void Reset(int32_t newMode) override {
        CCrowdMotion::Reset(newMode);
        PickNextClip();
    }
};

class CCrowdMotionFemale final : public CCrowdMotion {
public:
    CCrowdMotionFemale(int32_t mode, float phase) : CCrowdMotion(mode, phase) { PickNextClip(); }
    ::cgs_motion_ctrl* GetController() const override;
    int32_t GetBodyKind() const override { return kBodyKindFemale; }
    void PickNextClip() override { PickFrom(1); }
    void Reset(int32_t newMode) override {
        CCrowdMotion::Reset(newMode);
        PickNextClip();
    }
};

class CCrowdChunk;

// One spectator: a human draw at a fixed place that plays its chunk's shared motion.
class CCrowd {
public:
    CCrowd(const char* modelName, float* const* boneBuffer, const float* position, int32_t heading);
    virtual ~CCrowd();

    CCrowd* next = nullptr;
    CCrowd* prev = nullptr;
    CCrowdChunk* owner = nullptr;
    int32_t faceFixed = 1;
    float position[4] = {};
    int32_t heading = 0;
    float matrix[16] = {};
    float* const* bones = nullptr;
    CHumanDraw* draw = nullptr;  // owned
    int32_t drawLevel = kCrowdHiddenLevel;
};

class CCrowdChunk {
public:
    CCrowdChunk(float* const* boneBuffer, int32_t heading) : bones(boneBuffer), heading(heading) {}
    virtual ~CCrowdChunk();
    void Append(CCrowd* c);

    CCrowdChunk* next = nullptr;
    CCrowdChunk* prev = nullptr;
    void* owner = nullptr;
    float* const* bones;
    int32_t heading;
    CCrowd* first = nullptr;
    CCrowd* last = nullptr;
    uint32_t count = 0;
};

// The heading octant that groups spectators: ((heading + 4096) >> 13) of the 16-bit angle.
inline int32_t CrowdHeadingOctant(int32_t heading) { return int32_t(((uint32_t(heading) + 4096u) & 0xFFFFu) >> 13); }

class CActionCrowdManager final : public CActionBase {
public:
    CActionCrowdManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionCrowdManager() override;

    // Places two spectators for a crowd record: at its position and mirrored through the arena's centre.
    // The placed pair goes to placed[0..1] when asked for (null where a spectator could not be placed).
    void AddSpectators(const char* modelName, const char* motionSetName, const float* position, int32_t heading,
                       CCrowd** placed = nullptr);
    static void SetExcitement(int32_t level);
    // A crowd the conversation data places (a kind-15 record of its placement file): the two spectators of a
    // crowd record (at the block's place and heading, and mirrored through the arena's centre), drawn with
    // the others and kept in the list of placement-bound crowds. Returns the first; null when neither could
    // be made or the list has no room for both.
    CCrowd* RegisterPlacementCrowd(const char* modelName, const char* motionSetName, const float* position, int32_t heading);
    // Deletes every placement-bound crowd; run before a new placement file is taken in.
    void DropPlacementCrowds();
    uint32_t PlacementCrowdCount() const { return placementCrowdCount; }
    static constexpr uint32_t kPlacementCrowds = 256;
    // The scene-data loader's entry for a crowd record payload (record type 15): read and placed on the
    // crowd manager when it exists; false for a bad record or without the manager.
    static bool AddCrowdRecord(const uint8_t* payload, size_t size);
    void PostUpdate() override;
    // The frame's visibility and level of detail of every spectator: hidden, unless its draw's sphere
    // (through its place and the shared root bone) lies in the main camera's view volume; a visible one
    // gets a level by its projected size and is prepared with its chunk's pose.
    void UpdateVisibility();
    // Draws the opaque and the sorted pass of every spectator that is not hidden.
    void Draw() override;
    uint32_t Query(uint32_t* out) override {
        if (out != nullptr) *out = 0;
        return 1;
    }
    void BuildMotions();
    // The bone buffer of the shared motion a spectator plays: by the model's sex, seated or not, and its place.
    float* const* PickMotionBones(const char* modelName, const char* motionSetName, const float* position);
    // One spectator, appended to the chunk of its motion and heading octant (a new chunk when none matches).
    CCrowd* PlaceCrowd(const char* modelName, float* const* boneBuffer, const float* position, int32_t heading);

    CCrowdChunk* firstChunk = nullptr;
    CCrowdChunk* lastChunk = nullptr;
    uint32_t chunkCount = 0;
    int32_t level = -1;
    int32_t levelRequest = -1;
    uint8_t motionsBuilt = 0;
    uint8_t ready = 0;
    // The draws drawn by the last Draw (opaque and sorted pass each).
    uint32_t drawnLastFrame = 0;
    // The placement-bound crowds (owned by their chunks, like every spectator).
    CCrowd* placementCrowds[kPlacementCrowds] = {};
    uint32_t placementCrowdCount = 0;

    // Module-wide: the forty motions, the two archive loaders and the clip-pick counters by sex and mode.
    static CCrowdMotion* s_motions[kCrowdMotionCount];
    static uint32_t s_motionCount;
    static CFileCrowdASync* s_maleLoader;
    static CFileCrowdASync* s_femaleLoader;
    static uint32_t s_pickCounters[2][kCrowdModes];
};

CActionCrowdManager* GetCrowdManager();
