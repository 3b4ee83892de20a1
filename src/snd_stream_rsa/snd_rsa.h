// A stream sample analyser: collects 16-bit samples of a stream into ring buffers and measures their peak.
// It also holds two channels of 64 band values that it only clears. Nothing in the game feeds it yet.
#pragma once

#include <cstdint>

struct SampleRing {
    uint32_t read = 0;
    uint32_t write = 0;
    int16_t* base = nullptr;
    uint32_t capacity = 0;

    // Copies a block in at the write position, wrapping at the end; a block larger than the ring is dropped
    // whole. Unread samples are overwritten.
    void Write(const int16_t* samples, int32_t count);
};

constexpr uint32_t kRsaRingSamples = 3200;
constexpr int32_t kRsaPeakSamples = 800;
constexpr int32_t kRsaBands = 64;

class CSndRSA {
public:
    CSndRSA();
    virtual ~CSndRSA();
    CSndRSA(const CSndRSA&) = delete;
    CSndRSA& operator=(const CSndRSA&) = delete;

    void Enable() { m_enabled = 1; }
    void Disable() { m_enabled = 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    // Writes the samples into ring 0 while enabled and the flag is 0.
    void Feed(int32_t flag, const int16_t* samples, int32_t count);
    // Measures ring 0 while enabled; otherwise clears every band and both peaks.
    void Update();
    // Takes 800 samples from ring i (0 once it runs empty) and keeps the largest magnitude, 0-32768.
    int32_t MeasurePeak(int32_t ring);
    int32_t GetPeak(int32_t ring) const;
    float GetBand(int32_t channel, int32_t band) const;
    const SampleRing* Ring(int32_t ring) const { return ring == 0 || ring == 1 ? m_ring[ring] : nullptr; }

private:
    SampleRing* m_ring[2] = {nullptr, nullptr};
    float m_bands[2][kRsaBands] = {};
    int32_t m_enabled = 0;
    int32_t m_peak[2] = {0, 0};
};
