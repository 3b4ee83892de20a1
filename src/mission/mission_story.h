// Names the story missions build: the chapter jingle's stream path and the event movie's file name.
#pragma once

#include <cstddef>
#include <cstdint>

// "data/sound/stream/<music>", or the shared chapter jingle when the chapter names no music.
void FormatChapterJinglePath(char* out, size_t size, const char* music);
// The event movie's name; the Japanese intro movie is swapped for the English one in language 3.
void FormatEventMovieName(char* out, size_t size, const char* movie, uint32_t language);
