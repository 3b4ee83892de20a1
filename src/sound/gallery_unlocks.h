// The movie gallery records into the system data's gallery words the unlock bits of the scenario groups of
// kind 4 that the current play-through reached; a slot write asks for it first. Minimal for now (sound and
// movie): the gallery has no code yet, so the words stay as they are; the calls are counted.
#pragma once

#include <cstdint>

inline int32_t g_GalleryUnlockRecords = 0;
inline void RecordGalleryUnlocks() { ++g_GalleryUnlockRecords; }
