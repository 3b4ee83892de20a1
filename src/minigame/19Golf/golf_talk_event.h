// The partner's talk event during a round: the spots on the course where the partner speaks.
// Minimal for now: the event exists and knows its manager; it arms no talk.
#pragma once

#include "src/minigame/19Golf/golf_base.h"

class CSIXAXISListener;

namespace mng_golf {

class CGolfManager;

class CGolfTalkEvent final : public CGolfBase {
public:
    explicit CGolfTalkEvent(CSIXAXISListener* listener) : m_listener(listener) {}
    ~CGolfTalkEvent() override = default;

    CGolfManager* m_manager = nullptr;
    CSIXAXISListener* m_listener = nullptr;
};

}  // namespace mng_golf
