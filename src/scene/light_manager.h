// The light manager (action 125): the point lights and directional lights of the character bank (0)
// and the stage bank (1), picked per position and uploaded into the calling thread's render state.
// Minimal for now: there are no lights; picks and uploads are counted so that callers can be tested.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kLightManagerActionId = 125;

class CActLightManager : public CActionBase {
public:
    using CActionBase::CActionBase;

    // Picks the best point lights of the bank for a position; returns a selection handle.
    uint32_t FindLightsAt(int32_t bank, const float* /*position*/, uint32_t* /*state*/) {
        ++m_finds;
        m_lastFindBank = bank;
        return m_selection;
    }
    // The direction of a directional light; (0, 0, 1, 1) for an index of 2 or more.
    void GetDirLightDir(float* out, int32_t bank, int32_t index) const {
        const float* d = index >= 2 ? kNoDirection : m_dirLight[bank != 0 ? 1 : 0];
        for (int i = 0; i < 4; ++i) out[i] = d[i];
    }
    void BindStageDirLight() { ++m_stageDirBinds; }
    void BindCharaDirLight() { ++m_charaDirBinds; }
    void BindStageLightsForModel(const float* /*position*/, uint32_t selection, int32_t /*count*/) {
        ++m_stageLightBinds;
        m_lastBoundSelection = selection;
    }
    void BindCharaLightsForModel(const float* /*position*/, uint32_t selection, int32_t /*count*/) {
        ++m_charaLightBinds;
        m_lastBoundSelection = selection;
    }

    static constexpr float kNoDirection[4] = {0, 0, 1, 1};
    float m_dirLight[2][4] = {{0, -1, 0, 0}, {0, -1, 0, 0}};
    uint32_t m_selection = 0;
    uint32_t m_finds = 0;
    int32_t m_lastFindBank = -1;
    uint32_t m_stageDirBinds = 0;
    uint32_t m_charaDirBinds = 0;
    uint32_t m_stageLightBinds = 0;
    uint32_t m_charaLightBinds = 0;
    uint32_t m_lastBoundSelection = 0;
};

// The light manager while it exists.
inline CActLightManager* GetLightManager() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActLightManager*>(g_pActionManager->GetById(kLightManagerActionId));
}
