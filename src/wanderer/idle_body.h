// ChipPoseBody: what the idle, turn, look, sensing and display chips ask of their owner's pose and of the
// conversation beside what ReactBody already answers: the look solver, the motion module's idle set-up,
// motion names and properties, reference, key-bone and bone positions, and the conversation's state and
// partner. The default body uses the motion system and the conversation data where they offer the call;
// tests install their own to watch and steer what the chips do.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class Human;

// The conversation state word of the conversation data: no conversation, and a talk running.
constexpr int32_t kConversationStateNone = -1;
constexpr int32_t kConversationStateTalking = 3;

class ChipPoseBody {
public:
    virtual ~ChipPoseBody() = default;

    // ---- look solver (head and eyes)
    virtual void AimLook(Human* human, const EntityVec4& point);
    virtual void ReleaseLook(Human* human);

    // ---- idle set-up on the motion module and the human motion
    virtual void SetIdleParameter(Human* human, float value);
    // Sets or clears one bit of the motion module's flag word.
    virtual void SetModuleFlag(Human* human, uint32_t bit, bool on);
    // Sets a flag of the human motion.
    virtual void SetHumanMotionFlag(Human* human, uint32_t flag);
    // The flag byte of a motion's property record (0 for an unknown motion).
    virtual uint32_t MotionPropertyFlags(int32_t motion);
    // The motion id the motion-set file gives for a name; 0 when there is none.
    virtual int32_t MotionIdByName(Human* human, const char* name);
    // Whether an action of the id is live.
    virtual bool ActionExists(int32_t id);

    // ---- positions
    // The point a look at the entity aims at.
    virtual EntityVec4 RefPosition(Entity* entity);
    // The world position of the human's key bone.
    virtual EntityVec4 KeyBonePosition(Entity* entity);
    // The world matrix of one bone of the human (rows; translation in 12..14); false when it cannot be had.
    virtual bool BoneMatrix(Human* human, int32_t bone, float out[16]);

    // ---- conversation
    virtual int32_t ConversationState();
    virtual uint32_t ConversationPartnerId();
    // A wanderer conversation is running (its message player exists).
    virtual bool ConversationRunning();
};

// The body every chip asks; SetChipPoseBody(nullptr) brings the default back.
ChipPoseBody& GetChipPoseBody();
void SetChipPoseBody(ChipPoseBody* body);
