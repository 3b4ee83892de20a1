// CCCC: the conversation-data action (id 37). It holds the placement-active flag, which missions set
// when they start, and the current area's placement set. Minimal for now: the two fields only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_base.h"
#include "src/msg/scenario_state.h"

class PlacementSet;

constexpr int32_t kCCCCActionId = 37;

// Takes its blocks from the game heap itself, tagged with its source, under a second push of "MSG".
class CCCC final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The frame step: the story timers advance here.
    void Update() override { CScenarioState::UpdateTimers(1.0f); }
    static void* operator new(size_t size) { return Allocate(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    uint8_t m_placementActive = 0;
    // The talk data's set-up state as the missions wait on it: 6 or 7 once set up, 8 after a full reset.
    // Minimal for now (messages): the state its owner (or a test) stores; a full reset writes 8.
    int32_t m_dataState = 7;
    PlacementSet* m_placementSet = nullptr;  // not owned while minimal
    // A conversation is loaded; the three talk-state words ((first and second) or third non-zero: a scene
    // conversation). Minimal for now: set by whoever drives a talk.
    uint8_t m_conversationLoaded = 0;
    uint32_t m_talkState[3] = {};
    // The wanderer conversation's state word (-1 none, 3 talking) and the entity id of the talk partner.
    // Minimal for now: set by whoever drives a talk.
    int32_t m_conversationState = -1;
    uint32_t m_partnerId = 0;
    // Non-zero while the conversation data is busy; interests neither spawn nor recruit then. Minimal for now:
    // set by whoever drives it.
    int32_t m_busyWord = 0;
    // The street-population test: the first area flag is set, or the area data is present while the area state
    // is 2. Minimal for now: the area fields are not loaded yet, so every area may be populated.
    bool AllowsStreetPopulation() const { return true; }
    // Non-zero while the talk player is busy (the conversation data is in use).
    int32_t IsBusy() const { return m_busyWord != 0 ? 1 : 0; }
    // The first-person look target a mission sets: the entity to aim at, a zoom request (non-zero: zoom in
    // and aim) and the answer the first-person camera writes (1 once the target is centred). Minimal for
    // now: set by the mission that asks for the aim.
    uint32_t m_lookTargetId = 0;
    int32_t m_lookZoomRequest = 0;
    int32_t m_lookOnTarget = 0;

    // The message player of the current conversation (null when none); writing 1 to its wait signal lets
    // a script that waits for it go on. Minimal for now: tests set the player.
    struct MessagePlayer {
        int32_t waitSignal = 0;
    };
    MessagePlayer* m_messagePlayer = nullptr;
    // Starts a talk (or keeps it pending). Minimal for now: the requests are kept, the last one in full.
    struct TalkRequest {
        uint32_t speaker;
        int32_t variant;
        int32_t number;
        uint32_t partner;
        int32_t flag;
    };
    // Non-zero when the talk started; 0 when it was refused or kept pending (bit n of m_refusedTables
    // refuses talk table n).
    int32_t RequestTalk(uint32_t speaker, int32_t variant, int32_t number, uint32_t partner, int32_t flag) {
        m_lastTalk = TalkRequest{speaker, variant, number, partner, flag};
        ++m_talkRequests;
        return number >= 0 && number < 32 && (m_refusedTables >> number & 1u) != 0 ? 0 : 1;
    }
    // Clears the pending request before a new one.
    void ResetRequest() { ++m_requestResets; }
    uint32_t m_refusedTables = 0;
    int32_t m_requestResets = 0;
    TalkRequest m_lastTalk = {};
    int32_t m_talkRequests = 0;

    // Holds the wanderer conversations while a screen covers the game (the save window): raised by 1,
    // lowered by 0, paused while positive. Minimal for now: the count only; nothing reads it yet.
    void SetPaused(int32_t on) {
        if (on != 0) ++m_pauseCount;
        else if (m_pauseCount > 0) --m_pauseCount;
    }
    bool IsPaused() const { return m_pauseCount > 0; }
    int32_t m_pauseCount = 0;

private:
    static void* Allocate(size_t size) noexcept {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
        void* block = vqd::heap_alloc_tagged_alt(size, "src/msg/ccc", __LINE__);
        vqd::heap_pop_category();
        return block;
    }
};
