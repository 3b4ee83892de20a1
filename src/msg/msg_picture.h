// The message picture screen (id 137). Minimal for now: only the mode that the letterbox decision reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionMsgPicture : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The screen's mode; mode 6 shows the picture in 16:9.
    int32_t GetState() const { return m_state; }
    int32_t m_state = 0;
};
