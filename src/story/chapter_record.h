// The chapter record of the scenario globals: hand-over record 2, which the challenge box fills for a running
// ultimate challenge. Its kind is the record's group byte (255 while no challenge runs) and its value the
// challenge's index (0 while none runs): the battle lessons, the chase missions and the story weapon read them.
#pragma once

#include <cstdint>

#include "src/action/action_ultimate.h"

inline int32_t GetChapterRecordKind() { return GetUltimateChallengeGroup(); }
inline int32_t GetChapterRecordValue() { return GetUltimateChallengeIndex(); }
