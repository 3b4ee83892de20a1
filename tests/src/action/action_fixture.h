// A manager per test and a scriptable action for the action framework's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"

// Events the probe actions record, in order ("U5" = Update of the action with id 5).
inline std::vector<std::string>& ActionLog() {
    static std::vector<std::string> log;
    return log;
}

class ProbeAction : public CActionBase {
public:
    ProbeAction(int32_t id, int32_t priority, int32_t parentId = kActionNoParent, int32_t category = 2)
        : CActionBase(id, priority, category, parentId) {}
    ~ProbeAction() override {
        Log("D");
        if (onDestroy) onDestroy();
    }
    int32_t GetKind() override { return kind; }
    void OnFirstFrame() override {
        Log("F");
        if (onFirstFrame) onFirstFrame();
    }
    void Update() override {
        Log("U");
        if (onUpdate) onUpdate();
    }
    void OnPauseUpdate(uint32_t) override { Log("P"); }
    void PostUpdate() override {
        Log("Q");
        if (onPostUpdate) onPostUpdate();
    }
    void LateUpdate() override {
        Log("L");
        if (onLateUpdate) onLateUpdate();
    }

    void Log(const char* what) { ActionLog().push_back(what + std::to_string(m_id)); }

    int32_t kind = kPauseNoOpinion;
    std::function<void()> onFirstFrame;
    std::function<void()> onUpdate;
    std::function<void()> onPostUpdate;
    std::function<void()> onLateUpdate;
    std::function<void()> onDestroy;
};

class ActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ActionLog().clear();
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        ActionLog().clear();
        // The screen fade is game-wide: a fade left running would hold the next test's fades and judges.
        ScreenFadeReset();
    }
    CActionManager* manager = nullptr;
};
