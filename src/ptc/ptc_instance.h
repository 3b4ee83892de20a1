// The particle instance as the manager's callers hold it: the real instance plus the request values its
// holders read back (the id they asked for, their owner, the matrix, factor and colour they last set).
#pragma once

#include <cstdint>
#include <cstring>

#include "src/otl/trackable.h"
#include "src/ptc/ptc_ins.h"

class CPtcInstance : public CPtcIns {
public:
    // Bodies resolved from the requested id (`resolvedId` is the id they were resolved to).
    CPtcInstance(uint32_t effectId, const void* owner, CPtcBody* const* bodies, int32_t bodyCount, int32_t resolvedId)
        : CPtcIns(bodies, bodyCount, resolvedId), m_effectId(effectId), m_owner(owner) {}

    void SetMatrix(const float matrix[16]) {
        std::memcpy(m_matrix, matrix, sizeof m_matrix);
        ++m_matrixSets;
        CPtcIns::SetMatrix(matrix);
    }
    void SetVisible(int32_t on) {
        m_visible = on != 0 ? 1 : 0;
        CPtcIns::SetVisible(on);
    }
    void SetFactor(float factor) {
        m_factor = factor;
        CPtcIns::SetFactor(factor, 1);
    }
    // Puts every body clock at a raw time: a body whose start delay has passed gets the local time after its
    // delay; the previous local times follow, so the first update sees no step.
    void StartAtRawTime(int32_t raw) {
        if (raw < 0) raw = 0;
        int32_t raws[kPtcInsBodies];
        for (int32_t& r : raws) r = raw;
        SetRawTimes(raws);
        for (int32_t i = 0; i < m_bodyCount; ++i) {
            if (raw >= m_startDelay[i]) m_localTime[i] = raw - m_startDelay[i];
            m_previousLocalTime[i] = m_localTime[i];
        }
    }
    // Restarts every body clock at 0 (start delays stay).
    void Restart() {
        ++m_restarts;
        int32_t zero[kPtcInsBodies] = {};
        SetRawTimes(zero);
        for (int32_t i = 0; i < kPtcInsBodies; ++i) m_localTime[i] = m_previousLocalTime[i] = 0;
    }
    // The instance colour (first three components; the fourth as given).
    void SetColour(const float colour[4]) {
        std::memcpy(m_colour, colour, sizeof m_colour);
        std::memcpy(m_insColour, colour, sizeof m_insColour);
    }
    float m_colour[4] = {1, 1, 1, 1};

    uint32_t m_effectId;
    const void* m_owner;
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_visible = 1;
    float m_factor = 1.0f;
    int32_t m_restarts = 0;
    int32_t m_matrixSets = 0;
    int32_t m_startParam = 0;

    void SetScale(float x, float y, float z) {
        m_scale[0] = x;
        m_scale[1] = y;
        m_scale[2] = z;
        CPtcIns::SetScale(x, y, z);
    }
    void SetFactor(float factor, int32_t flag) {
        m_factor = factor;
        m_factorFlag = flag;
        CPtcIns::SetFactor(factor, flag);
    }
    bool HasStoppedEmitting() const { return m_stoppedEmitting || IsStopping(); }
    // Stops emitting: looping emitters no longer keep the instance alive.
    void StopEmitting() {
        m_stoppedEmitting = true;
        Stop();
    }
    bool IsFinished() const { return m_finished || (m_insFlags & kPtcInsFinished) != 0; }
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t m_factorFlag = 0;
    float m_age = 0.0f;             // the age it was spawned at (emitter clocks start at 100 x age)
    uint32_t m_kindFlags = 0;       // the kind flags it took its options from
    int32_t m_kindUpdates = 0;      // times it took the kind data again
    const CPtcInstance* m_attachedTo = nullptr;
    // The render-context id of what the instance is attached to (0: nothing); a draw that shows the
    // instance's picture takes it as its render state.
    int32_t m_attachId = 0;
    int32_t GetAttachId() const { return m_attachId; }
    bool m_stoppedEmitting = false;
    bool m_finished = false;
};

using PtcLink = otl::weak_ref<CPtcInstance>;
