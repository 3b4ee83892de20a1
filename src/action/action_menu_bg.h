// The menu background (id 86): the resident "pjs_bg_menu" layout shown behind the menu screens; its close
// plays the closing animation of object 0 to its end.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kMenuBgActionId = 86;
constexpr int32_t kMenuBgCloseAnim = 2;

class CActionMenuBg final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Shows the layout once it has built.
    void Update() override;
    void PlayClose();
    bool m_shown = false;
};
