// CActEffectEventPlay (action 53): plays the event effects of effect-file row 15 (".mep" timelines of effect
// elements such as the thunder flashes, the gambling and mahjong flashes, skill and item effects and the
// side-game blackouts). Column n has its own slot: a caller prepares it (Play), fires it (Trigger), asks
// whether it still plays and releases it. The action loads the file on demand, builds the column's elements
// only while they play, advances them with its own frame step and frees the file once no slot needs it.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/hact/hact_effect_list.h"

constexpr int32_t kEffectEventPlayActionId = 53;
constexpr int32_t kEffectEventColumns = 33;
constexpr int32_t kEffectEventAlwaysColumn = 31;  // "test_effect": started once the always-loaded archive is gone
constexpr int32_t kEffectEventLargeColumn = 32;   // "versus_boss": the large list
constexpr int32_t kEffectEventHeartColumns[2] = {25, 26};
constexpr int32_t kEffectEventHeartArchive = 9;
constexpr uint32_t kEffectEventDrawPassMask = 0x1000;

// Slot flags.
constexpr uint32_t kEffectEventActive = 0x1;
constexpr uint32_t kEffectEventStarted = 0x2;   // file loaded, end time measured
constexpr uint32_t kEffectEventPlaying = 0x4;
constexpr uint32_t kEffectEventAutoRelease = 0x8;
constexpr uint32_t kEffectEventPaused = 0x10;
constexpr uint32_t kEffectEventStopping = 0x20;     // a stop was asked: the play ends at the next update
constexpr uint32_t kEffectEventReleaseDone = 0x40;  // released once it no longer plays

struct EffectEventSlot;
using EffectEventSmallList = TVEffectList<EffectEventSlot, 16>;
using EffectEventLargeList = TVEffectList<EffectEventSlot, 256>;

struct EffectEventSlot {
    int32_t column = -1;
    int32_t useCount = 0;
    EffectEventSmallList* smallList = nullptr;
    EffectEventLargeList* largeList = nullptr;
    uint32_t flags = 0;
    float elapsed = 0.0f;
    float endTime = 0.0f;
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The per-element hook: the slot's transform becomes the current matrix of the calling thread.
    void PlaceElement(EffectListEntry& entry);
    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

class CActEffectEventPlay final : public CActionBase {
public:
    CActEffectEventPlay(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActEffectEventPlay() override;

    void PostUpdate() override;
    void Draw() override {}
    uint32_t Query(uint32_t* /*out*/) override { return 1; }
    void CreateDrawNode() override;

    void Play(int32_t n, bool autoRelease);
    void Trigger(int32_t n);
    void Cancel(int32_t n);
    void Release(int32_t n);
    bool IsActive(int32_t n) const;
    bool IsStarted(int32_t n) const;
    bool IsPlaying(int32_t n) const;
    float GetElapsed(int32_t n) const;
    void Pause(int32_t n);
    void Resume(int32_t n);
    void SetTransform(int32_t n, const float* matrix);

    // Stop requests and deferred release (the thunder's events): Stop asks an active slot to end its play at
    // the next update and IsStopping answers while that request stands (until the slot plays again or is
    // released); CheckFinished releases the slot once it no longer plays (at once when it does not).
    void Stop(int32_t n);
    bool IsStopping(int32_t n) const;
    // Withdraws a stop request and lets the slot's elements go; a slot still playing builds them again.
    void CancelStop(int32_t n);
    void CheckFinished(int32_t n);

    const EffectEventSlot* Slot(int32_t n) const { return Valid(n) ? &m_slots[n] : nullptr; }
    int32_t PendingRelease(int32_t n) const { return Valid(n) ? m_pendingRelease[n] : -1; }

private:
    static bool Valid(int32_t n) { return n >= 0 && n < kEffectEventColumns; }
    void StartSlot(int32_t n, bool autoRelease);
    void TryBegin(int32_t n);
    void UpdateSlot(int32_t n);
    // Drops one use when more than one is held (false: the slot stays in use); otherwise frees the slot.
    bool ResetSlot(int32_t n);
    void BuildLists(int32_t n);
    static void DeleteLists(EffectEventSlot& slot);
    void RunPendingRelease(int32_t n);

    EffectEventSlot m_slots[kEffectEventColumns];
    int32_t m_pendingRelease[kEffectEventColumns];
};

// The live effect-event action (action 53), or null.
CActEffectEventPlay* GetEffectEventPlay();
