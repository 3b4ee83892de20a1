/*
 * Runs a sweeping FIR over 16-bit samples in place. SetType, Enable, RampTo and Release only leave
 * request words; Process turns them into state at its start, then for each sample steps the
 * channel's ramp, stores the sample in that channel's ring and sums the taps against it. The ramp
 * drives SetCutoff, which blends two neighbouring table sets into the idle one of two tap buffers.
 * Type, cutoff, taps and the active flag are shared by both channels; history and ramp progress
 * are kept per channel.
 */
#include "src/snd_stream_port_adx2/snd_filter_fir.h"

#include <cmath>

namespace {
namespace fir_table {

struct TapTable {
    float scratch[kFirTaps];
    float sets[2][kFirTableSets][kFirTaps];  // lowpass, highpass
    float response[kFirTaps];
    float spare[kFirTaps];

    TapTable() : scratch{}, sets{}, response{}, spare{} {
        for (int32_t type = 0; type < 2; ++type)
            for (int32_t i = 0; i < kFirTableSets; ++i) Build(type, i);
    }

    // The frequency-sampling design of one set: a brick-wall response, transformed back and mirrored
    // around tap 31.
    void Build(int32_t type, int32_t i) {
        for (int32_t k = 0; k < kFirTaps; ++k) {
            // For i = 2 the pass bins are 0, 1, 62 and 63. From i = 32 the two ranges cover all 64
            // bins, so those lowpass sets pass everything.
            const bool pass = k < i || k >= kFirTaps - i;
            response[k] = (pass != (type == kFirHighpass)) ? 1.0f : 1e-10f;
        }
        for (int32_t m = 0; m < 32; ++m) {
            double sum = 0.0;
            for (int32_t k = 0; k < kFirTaps; ++k)
                sum += double(response[k]) * std::cos(2.0 * 3.14159265358979323846 * k * m / kFirTaps);
            const float h = static_cast<float>(sum / kFirTaps);
            scratch[31 + m] = h;
            scratch[31 - m] = h;
        }
        scratch[63] = 0.0f;
        for (int32_t k = 0; k < kFirTaps; ++k) sets[type][i][k] = scratch[k];
    }
};

// Filled during static initialization, so a filter has to be constructed after that to get real
// taps.
const TapTable s_tapTable;

}  // namespace fir_table
}  // namespace

const float* GetFirTapSet(int32_t type, int32_t index) {
    if (type < 0 || type > 1 || index < 0 || index >= kFirTableSets) return nullptr;
    return fir_table::s_tapTable.sets[type][index];
}

CSndFilterFIR::CSndFilterFIR() {
    // The member default already equals kFirMaxCutoff, so without -1 SetCutoff would return early
    // and leave the taps at zero.
    m_cutoff = -1;
    SetCutoff(kFirMaxCutoff);
    // blocksLeft -1 means no ramp; 0 would make StepRamp finish one at the first sample.
    for (Ramp& r : m_ramp) r = Ramp{kFirMaxCutoff, kFirMaxCutoff, 0, -1, 0, 0};
}

void CSndFilterFIR::SetCutoff(int32_t cutoff) {
    if (cutoff == m_cutoff) return;
    int32_t d = cutoff / kFirSetStepHz;
    if (d < 0) d = 0;
    if (d > kFirTableSets - 1) d = kFirTableSets - 1;
    const int32_t next = d + 1 < kFirTableSets ? d + 1 : d;
    const float* a = GetFirTapSet(m_type, d);
    const float* b = GetFirTapSet(m_type, next);
    // For 1000 Hz, d is 1 and f is 250 / 750, so the taps lie a third of the way from set 1 to set
    // 2.
    const float f = static_cast<float>(cutoff - kFirSetStepHz * d) / static_cast<float>(kFirSetStepHz);
    // The new taps go to the buffer not in use, which then becomes the active one.
    m_bufferSelect ^= 1;
    float* taps = m_taps[m_bufferSelect];
    for (int32_t k = 0; k < kFirTaps; ++k) taps[k] = a[k] + (b[k] - a[k]) * f;
    m_activeTaps = taps;
    m_cutoff = cutoff;
    m_cutoffCopy = cutoff;
}

void CSndFilterFIR::SetType(int32_t type) {
    if (type == kFirLowpass) m_typeRequest = 1;
    else if (type == kFirHighpass) m_typeRequest = 2;
}

void CSndFilterFIR::Enable() { m_enableRequest = 1; }

void CSndFilterFIR::RampTo(int32_t cutoff, int32_t blocks) {
    if (m_releaseRequest != 0 || m_stopping != 0 || cutoff == m_cutoff) return;
    m_requestedTarget = cutoff < 1 ? 1 : cutoff > kFirMaxCutoff ? kFirMaxCutoff : cutoff;
    m_requestedBlocks = blocks;
    m_rampRequest = 1;
}

void CSndFilterFIR::Release(int32_t blocks) {
    if (m_active == 0) return;
    // The ramp must be requested before m_releaseRequest is set, because RampTo refuses once a
    // release is pending.
    if (m_releaseRequest == 0 && m_stopping == 0) {
        if (m_type == kFirLowpass && m_cutoff < kFirMaxCutoff) RampTo(kFirMaxCutoff, blocks);
        else if (m_type == kFirHighpass && m_cutoff > 0) RampTo(1, blocks);
    }
    m_releaseRequest = 1;
}

void CSndFilterFIR::TurnOff() {
    m_active = 0;
    m_stopping = 0;
}

void CSndFilterFIR::StepRamp(int32_t channel) {
    Ramp& r = m_ramp[channel];
    if (r.blocksLeft > 0) {
        if (r.counter % kFirRampUpdateSamples == 0) {
            const float progress = static_cast<float>(r.counter) / static_cast<float>(r.length);
            // From 23999 to 1 over 10 blocks, span is 23998 and length 8000; at counter 4000 the
            // cutoff is 23999 - 11999 = 12000.
            SetCutoff(r.start - static_cast<int32_t>(std::floor(progress * static_cast<float>(r.span))));
        }
        ++r.counter;
        if (r.counter % kFirBlockSamples == 0) --r.blocksLeft;
    } else if (r.blocksLeft == 0) {
        SetCutoff(r.target);
        r.blocksLeft = -1;
        // RampTo never asks for less than 1, so a released highpass is turned off by the
        // m_stopping branch one sample later.
        if ((m_type == kFirLowpass && r.target >= kFirMaxCutoff) || (m_type == kFirHighpass && r.target == 0)) TurnOff();
    } else if (m_stopping != 0) {
        TurnOff();
    }
}

void CSndFilterFIR::Process(int32_t channel, int16_t* samples, int32_t count) {
    if (channel < 0 || channel > 1 || samples == nullptr || count <= 0) return;
    if (m_enableRequest != 0) m_active = 1;
    if (m_releaseRequest != 0) m_stopping = 1;
    // The type is settled before the ramp below, which takes its start from the m_cutoff set here.
    if (m_typeRequest == 1) {
        m_type = kFirLowpass;
        m_cutoff = kFirMaxCutoff;
    } else if (m_typeRequest == 2) {
        m_type = kFirHighpass;
        m_cutoff = 0;
    }
    if (m_rampRequest != 0) {
        // Both channels are armed by whichever is processed first, since the requests are cleared
        // right after.
        for (Ramp& r : m_ramp) {
            r.blocksLeft = m_requestedBlocks;
            r.target = m_requestedTarget;
            r.counter = 0;
            r.length = m_requestedBlocks * kFirBlockSamples;
            r.start = m_cutoff;
            r.span = m_requestedBlocks != 0 ? r.start - r.target : 0;
        }
    }
    m_rampRequest = m_enableRequest = m_releaseRequest = m_typeRequest = 0;

    float* history = m_history[channel];
    int32_t& pos = m_historyPos[channel];
    for (int32_t i = 0; i < count && m_active != 0; ++i) {
        StepRamp(channel);
        if (m_active == 0) break;  // the rest passes unchanged
        history[pos] = static_cast<float>(samples[i]);
        float y = 0.0f;
        // pos holds the newest sample and higher offsets older ones. The wrap by mask needs
        // kFirTaps to be a power of two; the centre tap 31 delays the output by 31 samples.
        for (int32_t k = 0; k < kFirTaps - 1; ++k) y += m_activeTaps[k] * history[(pos + k) & (kFirTaps - 1)];
        pos = (pos - 1) & (kFirTaps - 1);
        if (y > 32767.0f) y = 32767.0f;
        if (y < -32767.0f) y = -32767.0f;
        samples[i] = static_cast<int16_t>(y);
    }
}
