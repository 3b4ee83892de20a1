// Thunder weather (action 54): a thunder kind stands for three events of the effect-event action, whose
// particles come with one archive per kind. The action asks for the kind's archive, starts the three events
// once it is there, and stops each running event after a random 5 to 20 seconds so that flashes and rolls
// come irregularly. The timers stand still during heat actions and while both the camera's eye and its
// look-at point are under cover (stage ranges of kind 8).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kThunderActionId = 54;
constexpr int32_t kThunderKinds = 3;
constexpr int32_t kThunderEventsPerKind = 3;
constexpr int32_t kThunderEventCount = kThunderKinds * kThunderEventsPerKind;  // events 0-8 of the event action
constexpr int32_t kThunderArchiveColumns[2] = {3, 4};                          // kinds 0 and 1; kind 2 has none
constexpr uint32_t kThunderDrawPassMask = 0x40000;

class CActThunder final : public CActionBase {
public:
    CActThunder(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Releases each started event once it has finished.
    ~CActThunder() override;

    void PostUpdate() override;
    void Draw() override {}
    uint32_t Query(uint32_t* /*out*/) override { return 1; }
    void CreateDrawNode() override;

    // Asks for the thunder of kind 0-2 (kind 2 has no archive and starts nothing); the same kind again does
    // nothing.
    void Request(int32_t kind);
    // Releases the events of other kinds once finished and starts the kind's three.
    void StartKind(int32_t kind);
    // A new random 300-1200 frames for one timer.
    void ResetTimer(int32_t index);

    int32_t requestedKind = -1;
    int32_t filePending = 0;
    int32_t events[kThunderEventsPerKind] = {-1, -1, -1};
    float timers[kThunderEventsPerKind] = {};
    int32_t currentKind = -1;

private:
    // The kind's archive has arrived: loaded, or already handed on and released by the effect-file table
    // in the frame it finished.
    static bool IsArchiveReady(int32_t kind);
};

// The live thunder action, or null.
CActThunder* GetThunder();
