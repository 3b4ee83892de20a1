// The two small actions of survival tag: the help screen (226), the rule picture over a dark backdrop until
// the cancel button, and the protagonist action (218) that opens it on the help button.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CSIXAXISListener;

class CActionSurvivalTagHelp final : public CActionBase {
public:
    CActionSurvivalTagHelp(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalTagHelp() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    int32_t active = 0;
    int32_t opaque = 0;
};

class CActionSurvivalTagHodan final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;
    static int32_t CanOpenHelp();
    // The alert word the hunters' chips raise on this action.
    int32_t alertWord = 0;
};

namespace survival_tag {
constexpr uint32_t kHelpButton = 0x8;
constexpr uint32_t kHelpBackdropOpaque = 0xFF000000u;
constexpr uint32_t kHelpBackdropDim = 0xC0000000u;
// The pad listener of the running game, null without one.
CSIXAXISListener* GameListener();
}  // namespace survival_tag
