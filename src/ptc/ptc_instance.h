// One particle effect instance of the particle manager: its effect id, its matrix, visibility, fade factor
// and restarts. Holders keep weak references, which read null once the manager releases the instance.
// Minimal for now: the instance records what it is told; nothing is simulated or drawn.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/otl/trackable.h"

class CPtcInstance : public otl::trackable<CPtcInstance> {
public:
    CPtcInstance(uint32_t effectId, const void* owner) : m_effectId(effectId), m_owner(owner) {}
    void SetMatrix(const float matrix[16]) {
        std::memcpy(m_matrix, matrix, sizeof m_matrix);
        ++m_matrixSets;
    }
    void SetVisible(int32_t on) { m_visible = on != 0 ? 1 : 0; }
    void SetFactor(float factor) { m_factor = factor; }
    void Restart() { ++m_restarts; }
    // The instance colour (first three components; the fourth as given).
    void SetColour(const float colour[4]) { std::memcpy(m_colour, colour, sizeof m_colour); }
    float m_colour[4] = {1, 1, 1, 1};

    uint32_t m_effectId;
    const void* m_owner;
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_visible = 1;
    float m_factor = 1.0f;
    int32_t m_restarts = 0;
    int32_t m_matrixSets = 0;
    int32_t m_startParam = 0;

    // What timeline elements ask of an instance they spawned. Minimal for now (waits on the particle
    // subsystem): the scale, the factor with its flag and the kind data last given are kept; an instance
    // stops emitting or finishes only when its holder is told so (tests set the two flags).
    void SetScale(float x, float y, float z) {
        m_scale[0] = x;
        m_scale[1] = y;
        m_scale[2] = z;
    }
    void SetFactor(float factor, int32_t flag) {
        m_factor = factor;
        m_factorFlag = flag;
    }
    bool HasStoppedEmitting() const { return m_stoppedEmitting; }
    // Stops emitting; the live particles die out. Minimal for now (particles): only the flag is set.
    void StopEmitting() { m_stoppedEmitting = true; }
    // State bits 4-11 hold the pauses and hides a holder can lift.
    void ClearStateBits(uint32_t mask) { m_stateBits &= ~mask; }
    uint32_t m_stateBits = 0;
    bool IsFinished() const { return m_finished; }
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t m_factorFlag = 0;
    float m_age = 0.0f;             // the age it was spawned at (emitter clocks start at 100 x age)
    uint32_t m_kindFlags = 0;       // the kind flags it took its options from
    int32_t m_kindUpdates = 0;      // times it took the kind data again
    const CPtcInstance* m_attachedTo = nullptr;
    bool m_stoppedEmitting = false;
    bool m_finished = false;
};

using PtcLink = otl::weak_ref<CPtcInstance>;
