// The prize roulette's 2-D overlay: the five prize labels over the spinning wheel, shown and hidden by the
// game and drawn from its 3-D pass while the roulette is up.
#pragma once

#include <cstdint>

#include "src/cse/layout.h"

namespace MGDarts {

// The text nodes of the labels, in the order they are printed (top prize first).
constexpr uint32_t kRouletteLabelNodes[5] = {0x26, 0x27, 0x28, 0x29, 0x2A};
// The items whose names label the other four prizes.
constexpr uint16_t kRouletteLabelItems[4] = {80, 4, 12, 463};
constexpr float kRouletteLabelPriority = 32768.0f;
constexpr int32_t kRouletteLabelSize = 28;
constexpr int32_t kRouletteLabelAlign = 18;

class MGDartsCseRoulette final : public CCSEObjAll {
public:
    MGDartsCseRoulette() : CCSEObjAll("pjs_mg_darts_gohoubi", 0) {}
    ~MGDartsCseRoulette() override = default;
    void Update();
    void Show();
    void Hide();
    // Prints the labels at their nodes; nothing before the layout is built or while it is hidden.
    void DrawLabels();
    bool IsReady() const { return m_ready != 0; }
    bool IsSettled() const { return m_ready != 0 || HasFailed(); }
    bool IsShown() const;

private:
    int32_t m_ready = 0;
};

}  // namespace MGDarts
