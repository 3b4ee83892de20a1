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

// First action to run: the screen-effect manager's update (not while the game is stopped) and draw.
class CActScreenEffectUpDateTop final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;  // one node in pass 22
};

// Runs after the ordinary actions, only in frames that draw: the effect's end step and the late step.
class CActScreenEffectUpDateEnd final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override;
    void LateUpdate() override;
};
