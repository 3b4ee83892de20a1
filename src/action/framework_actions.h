// Small actions beside the action manager: placeholders that give an action id a class, and the two
// actions that bracket the screen-effect manager's work in the update order.
#pragma once

#include "src/action/action_base.h"

class CActionMission : public CActionBase {
public:
    using CActionBase::CActionBase;
    void CreateDrawNode() override {}
};

class CActionPachiInstall final : public CActionBase {
public:
    using CActionBase::CActionBase;
};

class CActAdStreamUpDate final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override {}
    void Draw() override {}
    void CreateDrawNode() override;  // one node in pass 20
};

// The sign-in step: it waits one update in state 7, then moves to state 8 and ends itself. It draws
// nothing; its node holds pass 10.
class CActNpSignIn final : public CActionBase {
public:
    static constexpr int32_t kWaiting = 7;
    static constexpr int32_t kDone = 8;
    using CActionBase::CActionBase;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;  // one node in pass 10
    int32_t m_signInState = kWaiting;
};

// First action to run: the screen-effect manager's update on frames that tick, and the 2-D pictures of
// pass 22.
class CActScreenEffectUpDateTop final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;  // one node in pass 22
};

// Runs after the ordinary actions, only on frames that are not paced out: the clip kind's late update in its
// update and every other kind's in its late update.
class CActScreenEffectUpDateEnd final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override;
    void LateUpdate() override;
};
