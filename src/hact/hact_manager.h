// The heat-action manager (id 112). Minimal for now: no heat action states.
#pragma once

#include "src/action/action_manager.h"
#include "src/entity/entity_management_method.h"

class CActionHActManager : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void ApplyStateRequest() {}
    int32_t GetPlayingArchiveNo() const { return -1; }
    bool IsPlaying() const { return m_playing; }

    // The hook at the end of a pre-battle cut-in. Minimal for now: counted.
    void OnCutInEnd() { ++m_cutInEnds; }
    int32_t m_cutInEnds = 0;
    // The manager's state (3 while a heat action plays), the play object's per-frame camera step and the
    // per-camera hook of the view. Minimal for now: the state tests set and counted calls.
    int32_t m_state = 0;
    void RunCameraStep() { ++m_cameraSteps; }
    void OnCameraView(const void* /*record*/, const float* /*view*/) { ++m_cameraViews; }
    int32_t m_cameraSteps = 0;
    int32_t m_cameraViews = 0;
    bool m_playing = false;  // set by tests until heat actions exist
    int32_t m_targetSlot = -1;  // the fighter slot of the current heat action's target
    // A heat action asked for by name at a position, and the manager's flag word. Minimal for now: the last
    // request is recorded.
    void RequestByName(const char* name, const float* /*position*/) {
        ++m_namedRequests;
        m_lastRequestName = name;
    }
    int32_t m_namedRequests = 0;
    const char* m_lastRequestName = nullptr;
    uint32_t m_flags = 0;
};

// Whether a heat action is playing: the heat-action manager (id 112) exists and plays one.
inline bool IsHActActive() {
    auto* manager = dynamic_cast<CActionHActManager*>(GetActionById(112));
    return manager != nullptr && manager->IsPlaying();
}
