// What the encounter chips (gang loitering, the mode watcher, the approach and the battle start) ask of the
// game around them: the random-encounter member modes, the camera, the protagonist's meter, the screen point
// of a member, the conversation, the fighters' stance and battle mode, motion names and lengths. Each entry
// that is left null answers with the quiet default written beside it; the defaults reach the real services
// where they offer the call. Tests install their own answers.
#pragma once

#include <cstdint>

class AIChip;
class Entity;
class Human;
class Fighter;

// The chase chips' distance measure, set up to feed the chase gauge.
AIChip* MakeChaseDistanceMeasureChip();

struct EncounterHooks {
    // Random-encounter member records (action 139). `encounterExists` false: no action (mode -1, no change).
    bool (*encounterExists)() = nullptr;
    int32_t (*getMemberMode)(uint32_t entityId) = nullptr;
    void (*setMemberMode)(uint32_t entityId, int32_t mode) = nullptr;

    // The current protagonist's meter as a ratio 0-1 (default: the protagonist record).
    float (*meterRatio)() = nullptr;
    // The owner is in view and its key bone projects to screen pixels x, y (from the viewport's corner) with
    // the depth; false when it is out of view (default: the current thread's camera; false without a render
    // context).
    bool (*projectKeyBone)(Human* human, float* x, float* y, float* depth) = nullptr;
    // The size of the viewport the projection answers in (default: the current render context's screen span,
    // 2880 x 1620 without one).
    void (*viewportSize)(float* width, float* height) = nullptr;

    // Conversations: the kind of the running talk; the human is a member of the talk that starts (default:
    // the conversation action's talk; kind 0 and not a member without one).
    int32_t (*talkKind)() = nullptr;
    bool (*isTalkMember)(uint32_t entityId) = nullptr;
    // Asks the conversation data for a talk (default: the conversation-data action's request).
    void (*requestTalk)(uint32_t speaker, int32_t variant, int32_t number, uint32_t partner, int32_t flag) = nullptr;
    // Raises a named scenario counter (default: the scenario state).
    void (*addNamedCounter)(int32_t entry, int32_t n) = nullptr;

    // Fighters: the own action-set index (default: the fighter's motion's set), the battle mode (default:
    // the fighter leaves scripted control for neutral), the stance reset (default: entry 220 of the
    // fighter's set), the scripted motion of the battle set-up (default: the fighter's scripted state).
    int32_t (*fighterActionSet)(Fighter* fighter) = nullptr;
    void (*setBattleMode)(Fighter* fighter, int32_t mode) = nullptr;
    void (*resetStance)(Fighter* fighter) = nullptr;
    void (*setScriptedMotion)(Fighter* fighter, int32_t control, int32_t motion) = nullptr;
    // Overrides an action-set entry of the human's motion with a motion (default: the human motion).
    void (*setActionSetOverride)(Human* human, int32_t entry, int32_t motion) = nullptr;

    // Motions by name and their lengths in frames (default: not found, length 0).
    int32_t (*findMotionByName)(const char* name) = nullptr;
    float (*motionLength)(int32_t motion) = nullptr;

    // The arms-dispose action's humans that keep lying objects alive (default: its tracked entities).
    void (*addKeepAliveHuman)(Human* human) = nullptr;
    void (*removeKeepAliveHuman)(Human* human) = nullptr;

    // The chase distance measure (kind 124) made and set up (default: the chase chips' own).
    AIChip* (*createChaseDistanceMeasure)() = MakeChaseDistanceMeasureChip;
};
EncounterHooks& GetEncounterHooks();

// The answers with their defaults.
bool EncounterExists();
int32_t EncounterGetMemberMode(uint32_t entityId);
void EncounterSetMemberMode(uint32_t entityId, int32_t mode);
// The mode of camera 1, the same word the approach reads: its kind (0 without a camera).
int32_t EncounterCameraMode();
int32_t EncounterCameraKind(int32_t slot);
float EncounterMeterRatio();
bool EncounterProjectKeyBone(Human* human, float* x, float* y, float* depth);
void EncounterViewportSize(float* width, float* height);
int32_t EncounterTalkKind();
bool EncounterIsTalkMember(uint32_t entityId);
void EncounterRequestTalk(uint32_t speaker, int32_t variant, int32_t number, uint32_t partner, int32_t flag);
void EncounterAddNamedCounter(int32_t entry, int32_t n);
int32_t EncounterFighterActionSet(Fighter* fighter);
void EncounterSetBattleMode(Fighter* fighter, int32_t mode);
void EncounterResetStance(Fighter* fighter);
void EncounterSetScriptedMotion(Fighter* fighter, int32_t control, int32_t motion);
void EncounterSetActionSetOverride(Human* human, int32_t entry, int32_t motion);
int32_t EncounterFindMotionByName(const char* name);
float EncounterMotionLength(int32_t motion);
void EncounterAddKeepAliveHuman(Human* human);
void EncounterRemoveKeepAliveHuman(Human* human);
bool EncounterIsKeepAliveHuman(const Human* human);

// The talk-start callbacks of the conversation data: registration puts a body at the head, a talk start
// calls them from the oldest to the newest. The wanderer manager calls EncounterNotifyTalkStart in the
// frame after the conversation action started a talk.
using EncounterTalkCallback = void (*)(void* context);
void EncounterAddTalkCallback(EncounterTalkCallback callback, void* context);
// Removes the first body bound to the context with that callback; false when there is none.
bool EncounterRemoveTalkCallback(EncounterTalkCallback callback, void* context);
void EncounterNotifyTalkStart();
uint32_t EncounterTalkCallbackCount();
