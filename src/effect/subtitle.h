// One subtitle line of the movie player, drawn by the subtitle element's text drawer (centred at x 640, y
// 654, or 642 for a taller text). The last line and its alpha factor are kept for the movie's checks.
#pragma once

#include <cstdio>

#include "src/effect/effect_play_subtitles.h"

struct SubtitleLineRecord {
    char text[256] = {};
    float alpha = 0.0f;
    int lines = 0;
};
inline SubtitleLineRecord g_LastSubtitleLine;

inline void DrawSubtitleLine(const char* text, float alphaFactor) {
    std::snprintf(g_LastSubtitleLine.text, sizeof g_LastSubtitleLine.text, "%s", text != nullptr ? text : "");
    g_LastSubtitleLine.alpha = alphaFactor;
    ++g_LastSubtitleLine.lines;
    DrawSubtitleText(text, alphaFactor);
}
