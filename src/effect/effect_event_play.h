// The effect-event player (action 53): effect events started by number, asked to stop and handed back.
// Minimal for now: a record of the events started, stopping and handed back; no effect is drawn.
#pragma once

#include <cstdint>

constexpr int32_t kEffectEventPlayActionId = 53;

class CActEffectEventPlay {
public:
    static constexpr int32_t kEvents = 64;
    void Play(int32_t n, int32_t /*automatic*/) {
        if (!Valid(n)) return;
        m_started[n] = true;
        m_stopping[n] = false;
        ++m_plays;
    }
    bool IsStarted(int32_t n) const { return Valid(n) && m_started[n]; }
    bool IsStopping(int32_t n) const { return Valid(n) && m_stopping[n]; }
    void Stop(int32_t n) {
        if (Valid(n) && m_started[n]) m_stopping[n] = true;
        ++m_stops;
    }
    // Hands the event back: it is no longer started.
    void CheckFinished(int32_t n) {
        if (Valid(n)) m_started[n] = m_stopping[n] = false;
        ++m_finishes;
    }

    int32_t m_plays = 0;
    int32_t m_stops = 0;
    int32_t m_finishes = 0;

private:
    static bool Valid(int32_t n) { return n >= 0 && n < kEvents; }
    bool m_started[kEvents] = {};
    bool m_stopping[kEvents] = {};
};

// The live effect-event player, or null.
inline CActEffectEventPlay* g_pEffectEventPlay = nullptr;
inline CActEffectEventPlay* GetEffectEventPlay() { return g_pEffectEventPlay; }
