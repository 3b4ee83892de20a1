// The page names of the darts machine's LED pack in page order, for the pack writer.
#pragma once

#include <string>
#include <vector>

#include "src/minigame/04Darts/darts_led.h"

inline std::vector<std::string> DartsLedPageNames() {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= MGDarts::kLedPageCount; ++i) names.emplace_back(MGDarts::LedPageName(i));
    return names;
}
