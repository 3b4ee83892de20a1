// The pause menu's completion pages: the list pages that show what is done of an area of the game, and the
// selection page that leads to them. What they share is how they close and how they print the counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/pause/pause_base.h"

class CPauseComplete : public CPauseBase {
public:
    int32_t IsFinished() override { return m_closing; }
    int32_t GetState() override { return m_closing; }

    // "done/total" as "%03d/%03d", in colour 20 when everything is done.
    static void FormatCounts(char* out, size_t size, uint32_t done, uint32_t total);
    // The name or text shown for an entry: "？？？？？" while it is not open, or for one that is missing.
    static const char* ShownText(const char* text, bool open);

protected:
    int32_t m_closing = 0;
};
