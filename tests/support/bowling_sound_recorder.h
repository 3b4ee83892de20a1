// A cue layer for the bowling sound manager that records what it is asked to play, stop, load and release,
// keeps a reference count per sheet and lets a test end a sound as its cue would end by itself; and a
// sound manager built on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "src/minigame/07Bowling/bowling_sound.h"

namespace zelk_test {

class BowlingCueRecorder : public mng_bowling::CBowlingCueLayer {
public:
    int32_t Play(uint32_t cueId, uint32_t* handle) override {
        const uint32_t h = ++serial;
        live[h] = cueId;
        cuesPlayed.push_back(cueId);
        for (int32_t n = 0; n < mng_bowling::kBowlingSeCount; ++n)
            if (mng_bowling::CBowlingSoundManager::EffectCue(n) == cueId) {
                played.push_back(n);
                break;
            }
        if (handle != nullptr) *handle = h;
        return int32_t(h);
    }
    int32_t GetStatus(uint32_t handle) override { return live.count(handle) != 0 ? 2 : 0; }
    void Stop(uint32_t handle) override {
        const auto it = live.find(handle);
        if (it == live.end()) return;
        cuesStopped.push_back(it->second);
        for (int32_t n = 0; n < mng_bowling::kBowlingSeCount; ++n)
            if (mng_bowling::CBowlingSoundManager::EffectCue(n) == it->second) {
                stopped.push_back(n);
                break;
            }
        live.erase(it);
    }
    void LoadSheet(uint32_t sheet) override { ++sheets[sheet]; }
    void ReleaseSheet(uint32_t sheet) override { --sheets[sheet]; }

    // Ends every playing sound of effect n.
    void FinishSe(int32_t n) {
        const uint32_t cue = mng_bowling::CBowlingSoundManager::EffectCue(n);
        std::erase_if(live, [cue](const auto& entry) { return entry.second == cue; });
    }
    int32_t References(uint32_t sheet) const {
        const auto it = sheets.find(sheet);
        return it == sheets.end() ? 0 : it->second;
    }

    std::vector<int32_t> played;   // effect indexes
    std::vector<int32_t> stopped;  // effect indexes
    std::vector<uint32_t> cuesPlayed;
    std::vector<uint32_t> cuesStopped;
    std::map<uint32_t, uint32_t> live;  // handle -> cue id
    std::map<uint32_t, int32_t> sheets;
    uint32_t serial = 0;
};

// A bowling sound manager over a recorder; it takes the manager's slot while it lives.
struct BowlingSound : BowlingCueRecorder {
    mng_bowling::CBowlingSoundManager manager{this};
};

}  // namespace zelk_test
