// Wanderer: the passer-by entity. A human that the wanderer manager creates, hides, reuses and deletes,
// that walks under AI chips held by its wanderer translator, and whose per-frame update keeps it on the
// ground and steps its motion module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/human.h"

class AIChip;
class Fighter;

// Walker flags (the human's m_statusWord) that the manager and the chips use.
constexpr uint32_t kWalkerExcluded = 0x80;
constexpr uint32_t kWalkerStopRequest = 0x20;  // asks a walking human to stop
constexpr uint32_t kWalkerPairFollower = 0x40;
constexpr uint32_t kWalkerEventWalker = 0x100;
constexpr uint32_t kWalkerPairLeader = 0x200;
constexpr uint32_t kWalkerNoLookAtPlayer = 0x8000;
constexpr uint32_t kWalkerFadingOut = 0x10000;
constexpr uint32_t kWalkerWantsUmbrella = 0x400000;
constexpr uint32_t kWalkerCarriesFirst = 0x800000;
constexpr uint32_t kWalkerCarriesSecond = 0x1000000;
constexpr uint32_t kWalkerSeated = 0x4000000;
constexpr uint32_t kWalkerHeldByChip = 0x20000000;  // another chip holds the human
constexpr uint32_t kWalkerTurning = 0x80000;        // the human is turning on the spot
constexpr uint32_t kWalkerNoSeat = 0x40000000;
// The same bit: a walker that is drawn as a plain human, not as a crowd member (no far fade, and its
// draw is built with the plain flag).
constexpr uint32_t kWalkerNotCrowd = kWalkerNoSeat;

// Placement flags (copied from the placement record).
constexpr uint32_t kPlacementFootsteps = 0x200;
constexpr uint32_t kPlacementSeated = 0x4000;
constexpr uint32_t kPlacementKeepFeet = 0x10000;
constexpr uint32_t kPlacementBit23 = 0x800000;  // copied into the human's one-byte copy
constexpr uint32_t kPlacementFloating = 0x20000000;
constexpr uint32_t kPlacementCollisionBody = 0x40000000;
constexpr uint32_t kPlacementShadowOff = 0x80000000;

// Entity flags of wanderers.
constexpr uint32_t kEntityFlagWanderer = 1u << 25;
constexpr uint32_t kEntityFlagPinned = 0x80000000u;  // never recycled, never sent back as out of sight
constexpr uint32_t kEntityFlagRecycleAlways = 0x8000000u;

constexpr float kWandererFallLimit = -100.0f;

struct WalkerProximityPass;
class Wanderer : public Human {
public:
    // A bare wanderer (no model): for owners that build and link it themselves.
    Wanderer();
    // Constructs the human at the position (not dropped onto the ground) with the model, makes itself the
    // current chip owner, stores the translator command index and marks itself a wanderer.
    Wanderer(const EntityVec4& position, const char* modelName, int32_t commandIndex, uint8_t kindByte,
             uint16_t variation, int32_t value);
    // Leaves the spatial tree when live; deletes its translator.
    ~Wanderer() override;

    // The set-up after registration: the human's set-up, a wanderer translator, and the motion restarted on
    // the action set's standing motion (key 95).
    void OnSetup() override;
    // A wanderer moves through the passers-by's cheap motion (when the motion services are installed).
    Motion::HumanMotion* CreateMotion() override;
    // The players are told whether the passer-by is seen: its first culling node's answer (1 without one),
    // so that the effects of a culled passer-by cost nothing.
    int32_t BindToSkeleton(HumanEffectList* list, float frame) override;
    // 1 for a placed wanderer with placement flag 0x200.
    int32_t UsesFootstepCues() const;
    // Feet are tracked for the footstep cues only.
    int32_t UsesFootTracking() override { return UsesFootstepCues(); }
    // A placed wanderer with footsteps sounds the footstep cue of the ground its foot meets.
    void OnFootFrame(int32_t foot, const Motion::FootRecord& record) override;
    // Chips read a passer-by where they stored it, not where its motion's collision stands.
    void GetCollisionPoint(float out[4]) const override;
    // Silent while a screen fade runs; otherwise the cue plays at the root position in the wanderers' sound
    // category, without an emitter record.
    int32_t PlaySound(uint32_t cue) override;
    // The per-frame draw preparation; an asleep wanderer (life list 0, 2, 4 or 6) first asks to be skipped
    // in the next visibility pass.
    void PrepareDraw() override;
    // The crowd's visibility: fades out with distance, and drops its cloth and ground flag while its draw is
    // not ready, unless the walker is flagged to be drawn as a plain human.
    void UpdateVisibility(CCameraBase* camera, uint32_t requestBits) override;
    // The per-frame update of a live wanderer (after its chip step).
    void StepFrame();
    ModuleLookup m_motionModuleLookup;  // the "MotionModule" lookup of each frame's step

    // ---- proximity and reactions
    // One frame of the walker's proximity step: pushes overlapping walkers apart, reacts to close world
    // objects and fighters, and plans how to pass the human it would meet first (rain: 1 in rain). A pass
    // over many walkers hands in the world objects in flight and the active fighters it asked once
    // (nothing in a step changes either); without them the step asks the proximity body itself.
    void ProximityStep(int32_t rain, const WalkerProximityPass* pass = nullptr);
    // Records a new earliest predicted meeting with the other human in the avoidance record: 1, else 0.
    int32_t PredictCollision(const EntityVec4& ownVelocity, Human* other);
    // Fill the avoidance record with a pass point beside a moving or a standing partner: 1, else 0.
    static int32_t PlanPassMoving(float t, Wanderer* walker, const EntityVec4& ownVelocity, Human* other,
                                  const EntityVec4& otherVelocity);
    static int32_t PlanPassStanding(float t, Wanderer* walker, const EntityVec4& ownVelocity, Human* other,
                                    const EntityVec4& otherPosition);
    // The other is a spawned walker crossing this walker's way at a steep angle.
    bool IsCrossingWalker(Human* other) const;
    // A fighter that touched the walker: the brush it feels and the walker's collide reaction.
    static void StartBumpReaction(Fighter* fighter, Wanderer* walker);
    // Installs a reaction chip: the root's first child when there is a root, else the root itself.
    void SetReactionChip(AIChip* chip);

    // The link of the manager's all-wanderers list (owner = this wanderer).
    HumanListLink m_allLink;
    // The motion's move vector was cleared by the fall check (tests).
    uint32_t m_fallResets = 0;
};

// Record readers: the n-th word and float of a payload's parameter array (its self-relative offset in the
// payload's tenth word); false when the array or the entry lies outside the payload.
bool ReadPlacementParameterWord(const uint8_t* payload, size_t size, uint32_t n, uint32_t* out);
bool ReadPlacementParameterFloat(const uint8_t* payload, size_t size, uint32_t n, float* out);
// A zero-terminated text at the self-relative offset stored at `field` of a payload, wholly inside it; null
// for offset 0 or a text that leaves the payload.
const char* ReadPlacementText(const uint8_t* payload, size_t size, size_t field);
// The collision offset of a placement payload: four signed bytes times 0.02 from the first optional word
// (byte 76 on) when bit 0 of the option mask (byte 43) is set; else zero.
void ReadPlacementCollisionOffset(const uint8_t* payload, size_t size, float out[4]);
