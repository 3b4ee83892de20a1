// The blood manager (action 46) of the character effects: blood decals made from a description at a matrix
// and kept by handle, and the program-wide test that turns blood off. Minimal for now (waits on the character
// effects subsystem): the manager records the blood it is asked to make and move in 32 slots; nothing is
// drawn.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/action/action_base.h"
#include "src/mission/scenario_state.h"

constexpr int32_t kActionIdBloodManager = 46;
constexpr uint32_t kBloodDescriptionBytes = 64;

class CActBloodManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    static constexpr int32_t kSlots = 32;

    struct Blood {
        bool used = false;
        uint8_t description[kBloodDescriptionBytes] = {};
        float matrix[16] = {};
        int32_t moves = 0;
    };

    // True when the handle is negative or names an empty slot.
    bool IsHandleFree(int32_t handle) const { return handle < 0 || handle >= kSlots || !m_blood[handle].used; }
    // Makes a blood from its description at the matrix; its handle, or -1 when every slot is taken.
    int32_t Create(const void* description, const float* matrix) {
        for (int32_t i = 0; i < kSlots; ++i) {
            if (m_blood[i].used) continue;
            m_blood[i] = Blood{};
            m_blood[i].used = true;
            if (description != nullptr) std::memcpy(m_blood[i].description, description, kBloodDescriptionBytes);
            if (matrix != nullptr) std::memcpy(m_blood[i].matrix, matrix, sizeof m_blood[i].matrix);
            ++m_creates;
            return i;
        }
        return -1;
    }
    void Move(int32_t handle, const float* matrix) {
        if (IsHandleFree(handle) || matrix == nullptr) return;
        std::memcpy(m_blood[handle].matrix, matrix, sizeof m_blood[handle].matrix);
        ++m_blood[handle].moves;
    }
    // Ends a blood (its slot becomes free).
    void Free(int32_t handle) {
        if (!IsHandleFree(handle)) m_blood[handle].used = false;
    }
    const Blood& At(int32_t handle) const { return m_blood[handle]; }

    Blood m_blood[kSlots];
    int32_t m_creates = 0;
};

// The scenario named flags that turn blood off while any of them is set. Which flags they are is content
// of the scenario data; -1 ends the list (empty until the game's configuration fills it).
inline int32_t g_BloodDisablingFlags[16] = {-1};

// True while any of the blood-disabling named flags is set.
inline bool IsBloodDisabled() {
    for (int32_t flag : g_BloodDisablingFlags) {
        if (flag < 0) break;
        if (CScenarioState::TestNamedFlag(flag, 1) != 0) return true;
    }
    return false;
}
