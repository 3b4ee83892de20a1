// How the story, guide, stalker and tag chips start their children: a parallel child queue (with or
// without a handle) and a chip pushed in front of the running one.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

// Queues a chip as a parallel child of the chip being stepped; with a handle the handle names it and reads
// 0 until the child ends. False (the chip is gone) when the chip is null or the pending list is full.
inline bool StoryStartChild(AIChip* chip, AIChipHandle* handle = nullptr) {
    if (chip == nullptr) return false;
    if (handle != nullptr) {
        chip->m_handle = handle;
        handle->chip = chip;
        handle->result = kAIChipBegun;
    }
    if (AIChipRunner::AddPendingChild(chip)) return true;
    if (handle != nullptr) {
        handle->chip = nullptr;
        handle->result = kAIChipFailed;
    }
    return false;
}

// A handle's child has ended (or never started because it could not be made).
inline bool StoryChildEnded(const AIChipHandle& handle) { return handle.chip == nullptr && handle.result > kAIChipDelayed; }
// A handle's child is running.
inline bool StoryChildRunning(const AIChipHandle& handle) { return handle.chip != nullptr; }

// Pushes a chip in front of the running chip `self`, which keeps its children running (no-suspend bit).
inline bool StoryPushChip(AIChip* self, AIChip* chip) {
    if (chip == nullptr) return false;
    self->m_flags |= kAIChipNoSuspend;
    return AIChipRunner::AddPendingPush(chip);
}

class Human;
AIChip* CreateDispMapItemChild(uint32_t icon, int32_t headingSource);

// The owner's motion and the conversation as the chip body (react_body.h) reports them: the conversation is
// active, the current motion id, a motion id or an action-set entry queued, the playing motion may be left.
int32_t StoryBodyTalkActive();
int32_t StoryBodyCurrentMotion(Human* human);
void StoryBodyPlayMotion(Human* human, int32_t motion);
void StoryBodyPlayEntry(Human* human, int32_t entry);
// The human motion's speed scale (the pace of its locomotion).
void StoryBodySetMotionSpeed(Human* human, float speed);
int32_t StoryBodyMotionEnded(Human* human);
// The action manager's frame-step value (base ticks per update; 1 without an action manager).
int32_t StoryBodyFrameStep();

// What these chips need of the conversation, the motion and the action manager; tests replace entries to
// watch them. An unset frame step counts as 1.
struct StoryChipHooks {
    int32_t (*talkActive)() = StoryBodyTalkActive;
    void (*setMotionSpeed)(Human* human, float speed) = StoryBodySetMotionSpeed;
    int32_t (*frameStep)() = StoryBodyFrameStep;
    // Queues a motion by its id.
    void (*playMotion)(Human* human, int32_t motion) = StoryBodyPlayMotion;
    // Queues the motion of an action-set entry (nothing when the set lacks it).
    void (*playEntry)(Human* human, int32_t entry) = StoryBodyPlayEntry;
    int32_t (*currentMotion)(Human* human) = StoryBodyCurrentMotion;
    // A motion the human plays may be left (its end bits are set).
    int32_t (*motionEnded)(Human* human) = StoryBodyMotionEnded;
    // Makes a map-icon child (icon, heading source); null leaves the human without an icon.
    AIChip* (*createMapIcon)(uint32_t icon, int32_t headingSource) = CreateDispMapItemChild;
};
StoryChipHooks& GetStoryChipHooks();

inline int32_t StoryTalkActive() {
    StoryChipHooks& h = GetStoryChipHooks();
    return h.talkActive != nullptr ? h.talkActive() : 0;
}
inline void StorySetMotionSpeed(Human* human, float speed) {
    StoryChipHooks& h = GetStoryChipHooks();
    if (h.setMotionSpeed != nullptr) h.setMotionSpeed(human, speed);
}
inline int32_t StoryFrameStep() {
    StoryChipHooks& h = GetStoryChipHooks();
    return h.frameStep != nullptr ? h.frameStep() : 1;
}
inline void StoryPlayMotion(Human* human, int32_t motion) {
    StoryChipHooks& h = GetStoryChipHooks();
    if (h.playMotion != nullptr) h.playMotion(human, motion);
}
inline void StoryPlayEntry(Human* human, int32_t entry) {
    StoryChipHooks& h = GetStoryChipHooks();
    if (h.playEntry != nullptr) h.playEntry(human, entry);
}
inline int32_t StoryCurrentMotion(Human* human) {
    StoryChipHooks& h = GetStoryChipHooks();
    return h.currentMotion != nullptr ? h.currentMotion(human) : 0;
}
inline int32_t StoryMotionEnded(Human* human) {
    StoryChipHooks& h = GetStoryChipHooks();
    return h.motionEnded != nullptr ? h.motionEnded(human) : 1;
}
