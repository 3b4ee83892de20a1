// The tutorial (action 83). Minimal for now (story screens): its pages, the scenario counter it names and
// the master fights' outcome are what its owner (or a test) stores.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kTutorialActionId = 83;

class CActionTutorial final : public CActionBase {
public:
    using CActionBase::CActionBase;
    bool ArePagesFinished() const { return m_pagesFinished; }
    void ResetPages() {
        m_pagesFinished = false;
        ++m_pageResets;
    }
    // The story counter the lesson counts (-1 none).
    int32_t GetScenarioCounter() const { return m_scenarioCounter; }
    void OnMasterFightLost() { m_lost = true; }
    // A master's fight was won: one fight fewer remains (never below 0).
    void OnMasterFightWon() {
        if (m_remainingFights > 0) --m_remainingFights;
    }
    uint8_t m_remainingFights = 0;

    bool m_pagesFinished = false;
    int32_t m_pageResets = 0;
    int32_t m_scenarioCounter = -1;
    bool m_lost = false;
};
