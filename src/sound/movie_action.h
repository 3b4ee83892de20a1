// The movie action (id 61): plays one movie file. Minimal for now: no movie player; the action keeps its
// state word, its file name and whether it was paused.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kMovieActionId = 61;
constexpr int32_t kMovieStatePlaying = 3;

class CActionMovie final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Pauses or resumes the movie player when there is one.
    void SetPaused(bool paused) { m_paused = paused; }
    int32_t GetState() const { return m_state; }
    const char* GetFileName() const { return m_fileName; }

    int32_t m_state = 0;
    const char* m_fileName = "";
    bool m_paused = false;
};
