// The effect-return text action (235): while it exists it writes one fixed text in the middle of the
// 1280 x 720 2-D space, every frame the 2-D pass runs.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kEffectReturnActionId = 235;
constexpr uint32_t kEffectReturnPassMask = 0x400000;  // the 2-D pass
constexpr int32_t kEffectReturnX = 640;
constexpr int32_t kEffectReturnY = 360;
constexpr int32_t kEffectReturnAlign = 9;  // alignment bits 0 and 3
constexpr int32_t kEffectReturnSize = 48;
// The text, in the font's Shift-JIS.
constexpr char kEffectReturnText[] = "\x82\xC4\x82\xB7\x82\xC6";

class CActionEffectReturn : public CActionBase {
public:
    using CActionBase::CActionBase;
    void CreateDrawNode() override;
    void Draw() override;
};
