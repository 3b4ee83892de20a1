// The sound system's static records: the core flags and the serial counter shared by sound and sheet
// handles, the listener, the volume settings and the master fade. One of each per process, all zero
// before start-up.
#pragma once

#include <atomic>
#include <cstdint>

// The master volume setting (0.0-1.0): the options apply it; the window shell lowers it while the window
// is unfocused. 1.0 at start.
extern std::atomic<float> g_MasterVolumeFactor;

namespace snd_cue {

struct ListenerRecord {
    float position[4];
    float previousPosition[4];
    float front[4];
    float up[4];
};

struct VolumeSettings {
    float se;          // sound-effect volume
    float stream[2];   // the two stream volumes
    float factorA;     // 1.0; nothing changes it
    float factorB;     // 0.8 from start-up on
};

struct MasterFade {
    float current;
    float target;
    float step;
    int32_t framesLeft;
};

struct CoreRecord {
    uint8_t initialised;
    uint8_t slotsSuspended;
    uint32_t serial;  // only its low 8 bits are ever stored
    ListenerRecord listener;
    VolumeSettings volumes;
    MasterFade fade;
};

CoreRecord& Core();
// The low 8 bits of the serial counter; the counter then goes up by one.
uint32_t TakeSerial();

}  // namespace snd_cue
