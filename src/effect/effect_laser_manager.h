// The laser effect manager: lasers drawn from a start to an end point for a while.
// Minimal for now: the character effects have no code for lasers yet; requests are kept in a small fixed log
// that tests read (the oldest request gives way once it is full).
#pragma once

#include <cstdint>

struct LaserRequest {
    float duration = 0.0f;
    float strength = 0.0f;
    float start[4] = {};
    float end[4] = {};
    float up[4] = {};
};

class EffectTovrekLaserMngr {
public:
    static constexpr int32_t kLogCapacity = 128;
    static void AddLaser(const LaserRequest& request) {
        Log& log = GetLog();
        if (log.count == kLogCapacity) {
            for (int32_t i = 1; i < kLogCapacity; ++i) log.entries[i - 1] = log.entries[i];
            --log.count;
        }
        log.entries[log.count++] = request;
    }
    static int32_t RequestCount() { return GetLog().count; }
    static const LaserRequest& Request(int32_t i) { return GetLog().entries[i < 0 ? 0 : (i >= kLogCapacity ? kLogCapacity - 1 : i)]; }
    static void ClearRequests() { GetLog().count = 0; }

private:
    struct Log {
        LaserRequest entries[kLogCapacity];
        int32_t count = 0;
    };
    static Log& GetLog() {
        static Log log;
        return log;
    }
};
