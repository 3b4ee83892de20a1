// The bowling sound manager: the game's numbered sound effects and voices. Minimal for now (bowling sound
// manager): it remembers which effects were started and stopped so that the callers can be checked.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_bowling {

class CBowlingSoundManager {
public:
    // The manager of the running game, or null.
    static CBowlingSoundManager* Get() { return Slot(); }
    static void Set(CBowlingSoundManager* manager) { Slot() = manager; }

    // Starts an effect unless the same effect still plays.
    void PlaySe(int32_t se) {
        if (IsSePlaying(se)) return;
        played.push_back(se);
        playing.push_back(se);
    }
    void StopSe(int32_t se) {
        stopped.push_back(se);
        std::erase(playing, se);
    }
    bool IsSePlaying(int32_t se) const {
        for (int32_t p : playing)
            if (p == se) return true;
        return false;
    }
    // A voice of a character's kind (kinds 1-7; 7 none).
    void PlayVoice(int32_t character, int32_t kind) { voices.push_back(character * 100 + kind); }
    // Ends an effect as its cue would end by itself.
    void FinishSe(int32_t se) { std::erase(playing, se); }

    std::vector<int32_t> played;
    std::vector<int32_t> stopped;
    std::vector<int32_t> playing;
    std::vector<int32_t> voices;  // character * 100 + kind

private:
    static CBowlingSoundManager*& Slot() {
        static CBowlingSoundManager* manager = nullptr;
        return manager;
    }
};

}  // namespace mng_bowling
