// The roulette 2-D objects: the screens of the two layout projects of the table, built on the scene's layout
// holders.
#pragma once

#include <cstdint>

namespace mng_roulette {

// Minimal for now: only the layouts' readiness; the screens, the digit bar, the bet frame and the number
// history come with the roulette 2-D objects.
class CRouletteCSEManager {
public:
    CRouletteCSEManager() = default;
    virtual ~CRouletteCSEManager() = default;
    CRouletteCSEManager(const CRouletteCSEManager&) = delete;
    CRouletteCSEManager& operator=(const CRouletteCSEManager&) = delete;

    // Both of the scene's layout holders are ready, layout 0 asked first.
    bool AreLayoutsReady() const;
    // Minimal for now: no history objects yet.
    void CreateHistory() { ++historyCreated; }
    // Minimal for now: the per-frame work and the texts of the screens.
    void Update() {}
    void DrawTexts() { ++textsDrawn; }

    int32_t historyCreated = 0;
    int32_t textsDrawn = 0;
};

}  // namespace mng_roulette
