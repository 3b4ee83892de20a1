// The press-button notice action (id 72) as other subsystems post to it: a request (kind, value, button)
// appended to its list, and the clearing of its ten display slots. Minimal for now: the notice action does
// not show anything yet; requests and clears are recorded so that the callers can be checked.
#pragma once

#include <cstdint>
#include <vector>

struct PressNoticeRequest {
    int32_t kind;
    float value;
    int32_t button;
};
struct PressNoticeStandIn {
    std::vector<PressNoticeRequest> requests;
    int32_t clears = 0;
    void Reset() {
        requests.clear();
        clears = 0;
    }
};
inline PressNoticeStandIn g_PressNoticeStandIn;

// Appends a request to the press-button notice action.
inline void AddPressRequest(int32_t kind, float value, int32_t button) {
    g_PressNoticeStandIn.requests.push_back(PressNoticeRequest{kind, value, button});
}
// Clears the ten display slots of the notice action and stops their layouts.
inline void ClearPressSlots() { ++g_PressNoticeStandIn.clears; }
