// A 63-tap linear-phase FIR filter for 16-bit stream audio whose cutoff sweeps smoothly: a lowpass that
// closes to muffle, or a highpass that thins. Its taps are interpolated from a table of 64 lowpass and 64
// highpass tap sets built once at program start. Requests made between processing calls take effect at
// the start of the next one.
#pragma once

#include <cstdint>

constexpr int32_t kFirTaps = 64;          // 63 used, the last is zero
constexpr int32_t kFirTableSets = 64;
constexpr int32_t kFirSetStepHz = 750;    // set i has cutoff i x 750 Hz
constexpr int32_t kFirMaxCutoff = 23999;
constexpr int32_t kFirBlockSamples = 800;  // one 60-per-second frame of 48 kHz audio
constexpr int32_t kFirRampUpdateSamples = 25;

enum : int32_t { kFirLowpass = 0, kFirHighpass = 1 };

// Tap set i of a type (lowpass 0, highpass 1); null outside the table.
const float* GetFirTapSet(int32_t type, int32_t index);

class CSndFilterFIR {
public:
    CSndFilterFIR();
    virtual ~CSndFilterFIR() = default;

    // 0 lowpass (opening at 23999 Hz), 1 highpass (starting at 0 Hz); other values are ignored.
    void SetType(int32_t type);
    void Enable();
    void RampTo(int32_t cutoff, int32_t blocks);
    void Release(int32_t blocks);
    // Filters count samples of channel 0 or 1 in place.
    void Process(int32_t channel, int16_t* samples, int32_t count);

    int32_t GetCutoff() const { return m_cutoff; }
    int32_t GetType() const { return m_type; }
    bool IsActive() const { return m_active != 0; }
    bool IsStopping() const { return m_stopping != 0; }
    const float* GetActiveTaps() const { return m_activeTaps; }

private:
    struct Ramp {
        int32_t target;
        int32_t start;
        int32_t span;
        int32_t blocksLeft;
        int32_t counter;
        int32_t length;
    };
    void SetCutoff(int32_t cutoff);
    void StepRamp(int32_t channel);
    void TurnOff();

    int32_t m_cutoff = kFirMaxCutoff;
    int32_t m_cutoffCopy = kFirMaxCutoff;
    int32_t m_bufferSelect = 0;
    int32_t m_active = 0;
    int32_t m_stopping = 0;
    int32_t m_type = kFirLowpass;
    float m_history[2][kFirTaps] = {};
    float m_taps[2][kFirTaps] = {};
    const float* m_activeTaps = m_taps[0];
    Ramp m_ramp[2] = {};
    int32_t m_historyPos[2] = {};
    int32_t m_rampRequest = 0;
    int32_t m_requestedTarget = 0;
    int32_t m_requestedBlocks = 0;
    int32_t m_enableRequest = 0;
    int32_t m_releaseRequest = 0;
    int32_t m_typeRequest = 0;
};
