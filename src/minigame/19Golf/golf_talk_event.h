// The partner's talk event during a round: one short conversation of the partner, each kind at most once
// while the golf game runs.
// Minimal for now: the event keeps what it is started with and its done flags, but plays no talk yet.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_vec.h"

class CSIXAXISListener;

namespace mng_golf {

class CGolfManager;

class CGolfTalkEvent final : public CGolfBase {
public:
    static constexpr int32_t kKinds = 12;
    static constexpr int32_t kFinished = 7;

    explicit CGolfTalkEvent(CSIXAXISListener* listener) : m_listener(listener) {}
    ~CGolfTalkEvent() override = default;

    // The partner's character, the kind (0-11), the hole's wind to bring back afterwards and the named flag
    // to set while the screen is black (0: none).
    void Start(int32_t partner, int32_t kind, const GolfVec& wind, int32_t storyFlag) {
        m_partner = partner;
        m_kind = kind;
        m_wind = wind;
        m_storyFlag = storyFlag;
        m_state = 0;
    }
    void ClearRequest() { m_partner = m_kind = m_storyFlag = m_state = 0; }
    // 0 for a kind outside 0-11.
    int32_t IsDone(int32_t kind) const { return kind >= 0 && kind < kKinds ? m_done[kind] : 0; }
    // With no talk to play, a started event is over at once and counts as played, so that it is not
    // started again on every later putt.
    void Update() override {
        if (m_state == kFinished) return;
        if (m_kind >= 0 && m_kind < kKinds) m_done[m_kind] = 1;
        m_state = kFinished;
    }

    CGolfManager* m_manager = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    int32_t m_partner = 0;
    int32_t m_kind = 0;
    int32_t m_storyFlag = 0;
    int32_t m_state = 0;
    int32_t m_done[kKinds] = {};
    GolfVec m_wind{};
};

}  // namespace mng_golf
