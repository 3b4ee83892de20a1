// The phone action (id 173): among much else it holds the table of street assignments of the fourth
// protagonist and the talk points that give their spots. The table image, the talk-point positions, the
// message player's running state and the busy word are set by whoever loads them: the phone reads no file
// of its own.
#pragma once

#include <cstdint>
#include <map>

#include "src/action/action_base.h"
#include "src/cse/cse_reload_base.h"

constexpr int32_t kCellularActionId = 173;  // its place in the action-type table (37 is the conversation data)

class CActionCellular final : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;
    // The encounter table image (a row count, a self-relative offset to the rows, the rows and their texts);
    // null when none is loaded.
    const uint8_t* GetEncountTable(uint32_t* size) const {
        if (size != nullptr) *size = m_encountTableSize;
        return m_encountTable;
    }
    // The position of a talk point by its key; false when the point does not exist.
    bool FindTalkPoint(uint32_t key, float* position) const {
        const auto it = m_talkPoints.find(key);
        if (it == m_talkPoints.end()) return false;
        for (int i = 0; i < 4; ++i) position[i] = it->second.xyzw[i];
        return true;
    }
    bool IsMessagePlayerRunning() const { return m_messagePlayerRunning; }
    // The phone is idle: no call is being played and nothing keeps it busy.
    bool IsIdle() const { return !m_messagePlayerRunning && m_busy == 0; }
    // Stops the phone's sound when one plays and forgets it. The phone itself starts no sound (the ring of
    // a call is the call player's, which stops it), so there is never one to stop; the call is counted.
    void StopSound() { ++m_soundStops; }
    int32_t m_soundStops = 0;
    int32_t GetBusyWord() const { return m_busy; }
    // The phone icon's animations (0 the icon appears, 2 it rings, 3 it is answered). The phone keeps no
    // layout of its own for the icon, so a play is counted for the screen that shows it, and nothing is
    // counted while the icon is suppressed.
    void PlayAnim0() { PlayAnim(0); }
    void PlayAnim2() { PlayAnim(2); }
    void PlayAnim3() { PlayAnim(3); }
    void PlayAnim(int32_t n) {
        if (m_iconSuppressed == 0 && n >= 0 && n < 4) ++m_animPlays[n];
    }
    int32_t m_iconSuppressed = 0;
    int32_t m_animPlays[4] = {};

    struct Point {
        float xyzw[4];
    };
    const uint8_t* m_encountTable = nullptr;
    uint32_t m_encountTableSize = 0;
    std::map<uint32_t, Point> m_talkPoints;
    bool m_messagePlayerRunning = false;
    int32_t m_busy = 0;
};
