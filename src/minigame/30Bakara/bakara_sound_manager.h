// The baccarat table's sounds: the casino ambience and the table's numbered effects.
// Minimal for now: effects are only listed; the ambience is a real stream.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_bakara {

constexpr const char* kBakaraAmbience = "data/sound/stream/amb_casino.aix";

class CBakaraSoundManager {
public:
    CBakaraSoundManager();
    ~CBakaraSoundManager();
    void StartAmbience();
    void StopAmbience(int32_t frames);
    // The ambience plays, or it can never play (it could not start, or it stopped on an error): either
    // way the table need not wait for it.
    bool IsLoaded() const;
    void PlaySe(int32_t n) { effects.push_back(n); }
    bool IsJinglePlaying(int32_t) const { return false; }
    int32_t ambience = -1;
    int32_t ambienceStarted = 0;
    std::vector<int32_t> effects;
};

}  // namespace mng_bakara
