// The picture-select screen (action 99): the options of a picture choice as a grid of pictures with their
// texts, the one under the choice's cursor marked. The picture choice window creates it, fills it, waits for
// it to be ready, starts it, passes its cursor and first row on every update, shows and hides it, and
// destroys it with itself.
// Minimal for now: the screen keeps what it is handed and is ready at once; it loads and draws nothing yet.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kPictureSelectActionId = 99;
constexpr int32_t kPictureSelectEntries = 32;

class CActionPicSel final : public CActionBase {
public:
    using CActionBase::CActionBase;

    // The texts and picture paths of `count` options (at most 32), in a grid of `columns`. The texts stay the
    // caller's: they must outlive the screen.
    void SetEntries(int32_t count, const char* const* texts, const char* const* pictures, int32_t columns) {
        m_count = count < 0 ? 0 : count > kPictureSelectEntries ? kPictureSelectEntries : count;
        for (int32_t i = 0; i < m_count; ++i) {
            m_texts[i] = texts != nullptr ? texts[i] : nullptr;
            m_pictures[i] = pictures != nullptr ? pictures[i] : nullptr;
        }
        m_columns = columns;
    }
    bool IsReady() const { return true; }
    void Start() {
        m_started = 1;
        m_shown = 1;
    }
    bool IsStarted() const { return m_started != 0; }
    void SetShown(int32_t shown) { m_shown = shown != 0 ? 1 : 0; }
    void SetCursor(int32_t cursor, int32_t firstRow) {
        m_cursor = cursor;
        m_firstRow = firstRow;
    }

    int32_t m_count = 0;
    const char* m_texts[kPictureSelectEntries] = {};
    const char* m_pictures[kPictureSelectEntries] = {};
    int32_t m_columns = 0;
    int32_t m_started = 0;
    int32_t m_shown = 0;
    int32_t m_cursor = -1;
    int32_t m_firstRow = 0;
};
