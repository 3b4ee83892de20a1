// What the street scene chips (scatter, tout, barker and broker) ask of the world beyond the body's motions
// (which they take from ReactBody): the camera view, the running conversation, the placement record's own
// motion and masks, the bump resistance, hiding, ambient voices, the look solvers and the walkers nearby.
// One object answers for every chip; tests install their own.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity.h"

class AIChip;
class Human;
struct AIChipHandle;

class StreetChipBody {
public:
    virtual ~StreetChipBody() = default;
    // The human's position, as a sphere of radius 1.0, lies in the current camera's view.
    virtual bool InView(Human* human);
    // The action manager's talk object holds a current message player.
    virtual bool ConversationRunning();
    // The running conversation's kind (talk mode).
    virtual int32_t ConversationKind();
    // The conversation-data action exists and runs no talk (the search rule of the tout and barker).
    virtual bool MaySearch();
    // The motion the placement record names (its self-relative name at +24) when the motion set holds it;
    // 0 when none.
    virtual int32_t PlacedMotion(Human* human);
    // A 32-bit word of the placement payload (the kinds masks at +52); 0 when the payload is shorter.
    virtual uint32_t PlacementWord(Human* human, uint32_t offset);
    // The human's copy of the placement's bump resistance byte (the scatter chips write it, never the data).
    virtual void SetBumpResistance(Human* human, int32_t value);
    virtual void Hide(Human* human);
    virtual bool Hidden(Entity* entity);
    virtual void PlayAmbientVoice(Human* human, int32_t category);
    // The human's kind bit (tested against the placement's kinds mask) and its character record's flags.
    virtual uint32_t KindBit(Human* human);
    virtual uint32_t CharacterFlags(Human* human);
    // The motion speed factor of the human's walk.
    virtual float SpeedFactor(Human* human);
    // The second look solver: yaw limits, release; and the look solver's reset.
    virtual void SetLookYawLimits(Human* human, float low, float high);
    virtual void ReleaseLook(Human* human);
    // The wanderers within the radius of a point: all of them, or those whose root chip is a wandering chip.
    virtual void WalkersNear(const EntityVec4& centre, float radius, bool wanderingOnly, std::vector<Human*>* out);
    // The player fighter (null when none) and whether the stalker manager (action 290) exists and idles.
    virtual Human* PlayerFighter();
    // The registry's entity of an id (null when none).
    virtual Entity* FindEntity(uint32_t id);
    virtual bool StalkerManagerIdle();
};

StreetChipBody& GetStreetChipBody();
// Installs a body (null brings the default back).
void SetStreetChipBody(StreetChipBody* body);

// Shared steps of the street chips: play an action-set entry (the command id, -1 when the set lacks it);
// whether a queued motion command is over and the motion has played out; the engaged bit.
int32_t StreetPlayEntry(Human* owner, int32_t entry);
bool StreetMotionDone(Human* owner, int32_t command);
void StreetSetEngaged(Entity* entity, bool on);
// Pushes a turn toward the entity (style 0) in front of the chip; abandons a child when it still runs.
void StreetPushTurnTo(AIChip* self, Entity* target);
void StreetAbandon(AIChipHandle* handle);
