// Effect-event players: one timed effect that a timeline switches on and off (an aura, a body look, an
// after-image, a shock wave, a flash, ground particles, or a temporary override of a weather or water
// effect). The owning element says each frame whether the timeline time is inside its window (SetActive)
// and passes the time (Tick); the base turns those two calls into Begin, End and Update with a small state
// machine: idle, armed (inside the window, not begun yet), running.
#pragma once

#include <cfloat>
#include <cstdint>

class CHumanDraw;
class Human;
struct EffectCmnData;

constexpr int32_t kEffectEventIdle = 0;
constexpr int32_t kEffectEventArmed = 1;
constexpr int32_t kEffectEventRunning = 2;

// What Begin and Update receive, built by the owning element for every tick.
struct EffectEventParams {
    float time = 0.0f;
    uint8_t fighterSlot = 32;  // below 32 a fighter slot; 32 none
    Human* human = nullptr;
    CHumanDraw* humanDraw = nullptr;
    const void* ownerModel = nullptr;
    const float* ownerPose = nullptr;
    int32_t ownerNodeCount = 0;
    const EffectCmnData* element = nullptr;  // the element's window and data
    const float* secondTransform = nullptr;  // optional: three rows of four floats
};

class EffectEventPlayer {
public:
    virtual ~EffectEventPlayer() = default;
    // Starts the effect; false leaves the player armed, and it is asked again on the next new time.
    virtual bool Begin(const EffectEventParams& /*params*/) { return true; }
    virtual void End() {}
    virtual void Update(const EffectEventParams& /*params*/) {}

    // Entering the window arms an idle player; leaving it ends an armed or running one.
    void SetActive(bool active);
    // A new time begins an armed player (and updates it in the same tick once it began) or updates a running
    // one; the same time again does nothing.
    void Tick(const EffectEventParams& params);

    int32_t state = kEffectEventIdle;
    float lastTime = -FLT_MAX;
};

// One node of a manager's list of active overrides; the manager applies the override at the front. A list is
// a head node whose next is the first override.
struct EffectOverrideNode {
    const void* payload = nullptr;
    EffectOverrideNode* prev = nullptr;
    EffectOverrideNode* next = nullptr;
    bool IsLinked() const { return prev != nullptr; }
    // Puts the node first after the head (nothing when it is linked already).
    void LinkFront(EffectOverrideNode* head);
    // Takes the node out; a node that is not linked is left alone.
    void Unlink();
};
// The override in force: the payload of the first node, or null when the list is empty.
inline const void* EffectOverrideFront(const EffectOverrideNode& head) {
    return head.next != nullptr ? head.next->payload : nullptr;
}

// A player that overrides a weather or water effect while it runs: it embeds its override record and its
// list node (whose payload points at the record); End and destruction take the node out of the list.
class EffectOverrideEventPlayer : public EffectEventPlayer {
public:
    static constexpr uint32_t kRecordBytes = 64;
    EffectOverrideEventPlayer() { node.payload = record; }
    ~EffectOverrideEventPlayer() override { node.Unlink(); }
    void End() override { node.Unlink(); }

    uint8_t record[kRecordBytes] = {};
    EffectOverrideNode node;

protected:
    // Copies the element's kind parameters (after the type id) into the record and links the node first.
    bool BeginOverride(const EffectEventParams& params, EffectOverrideNode* head);
};

// The sea-top override: Begin links the node first in the sea-top list and always succeeds.
class EffectSeaTopEventPlayer : public EffectOverrideEventPlayer {
public:
    bool Begin(const EffectEventParams& params) override;
};

// The event player of an element type id (allocated under the current heap category, idle), or null for a
// type without one.
EffectEventPlayer* CreateEffectEventPlayer(int32_t type);
