/*
 * Collects 16-bit samples in heap-allocated rings and reports the largest magnitude of each batch
 * taken out. Feed appends to ring 0 and Update drains it through MeasurePeak; once disabled, the
 * next Update zeroes the results instead. The positions are plain indices without a lock, so calls
 * on one object must not overlap.
 */
#include "src/snd_stream_rsa/snd_rsa.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/heap.h"

namespace {
namespace snd_rsa {

constexpr const char* kSourceName = "src/snd_stream_rsa";
constexpr int kBufferLine = 53;

// Gives null when the buffer cannot be allocated, so code that uses m_ring has to test for null.
SampleRing* NewRing() {
    auto* ring = new SampleRing();
    ring->base = static_cast<int16_t*>(vqd::heap_alloc_tagged(kRsaRingSamples * sizeof(int16_t), kSourceName, kBufferLine));
    if (ring->base == nullptr) {
        delete ring;
        return nullptr;
    }
    ring->capacity = kRsaRingSamples;
    return ring;
}

}  // namespace snd_rsa
}  // namespace

void SampleRing::Write(const int16_t* samples, int32_t count) {
    if (samples == nullptr || base == nullptr || count <= 0 || static_cast<uint32_t>(count) > capacity) return;
    const uint32_t n = static_cast<uint32_t>(count);
    const uint32_t room = capacity - write;
    // Strictly less, so the write position stays below capacity and remains a valid index.
    if (n < room) {
        std::memcpy(base + write, samples, n * sizeof(int16_t));
        write += n;
        return;
    }
    // The block reaches the end: the rest goes to the base (a block that ends exactly there leaves the write
    // position at the base).
    std::memcpy(base + write, samples, room * sizeof(int16_t));
    // With capacity 3200, write at 3000 and 500 samples, 200 fill the end, 300 land at the base
    // and write becomes 300.
    std::memcpy(base, samples + room, (n - room) * sizeof(int16_t));
    write = n - room;
}

CSndRSA::CSndRSA() {
    m_ring[0] = snd_rsa::NewRing();
    m_ring[1] = snd_rsa::NewRing();
}

CSndRSA::~CSndRSA() {
    for (SampleRing*& ring : m_ring) {
        if (ring != nullptr) vqd::heap_free(ring->base);
        delete ring;
        ring = nullptr;
    }
}

void CSndRSA::Feed(int32_t flag, const int16_t* samples, int32_t count) {
    if (m_enabled != 0 && flag == 0 && m_ring[0] != nullptr) m_ring[0]->Write(samples, count);
}

void CSndRSA::Update() {
    if (m_enabled != 0) {
        MeasurePeak(0);
        return;
    }
    std::memset(m_bands, 0, sizeof m_bands);
    m_peak[0] = m_peak[1] = 0;
}

int32_t CSndRSA::MeasurePeak(int32_t index) {
    if (index != 0 && index != 1) return 0;
    SampleRing* ring = m_ring[index];
    int32_t peak = 0;
    if (ring != nullptr && ring->capacity != 0) {
        for (int32_t i = 0; i < kRsaPeakSamples; ++i) {
            int32_t sample = 0;
            // Equal positions mean an empty ring; the remaining passes then compare zeros, which
            // cannot raise the peak.
            if (ring->read != ring->write) {
                sample = ring->base[ring->read];
                ring->read = ring->read + 1 >= ring->capacity ? 0 : ring->read + 1;
            }
            // The sample is widened to 32 bits first, so -32768 gives 32768 and does not overflow.
            peak = std::max(peak, std::abs(sample));
        }
    }
    m_peak[index] = peak;
    return peak;
}

int32_t CSndRSA::GetPeak(int32_t ring) const { return ring == 0 || ring == 1 ? m_peak[ring] : 0; }

float CSndRSA::GetBand(int32_t channel, int32_t band) const {
    if (channel < 0 || channel > 1 || band < 0 || band >= kRsaBands) return 0.0f;
    return m_bands[channel][band];
}
