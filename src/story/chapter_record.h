// The chapter record of the scenario globals that the battle lessons read: its kind and value name the
// lesson a battle teaches. Minimal for now: the story screens (subsystem 33) have no code; the record is a
// pair that the story code (or a test) sets.
#pragma once

#include <cstdint>

struct ChapterRecordStandIn {
    int32_t kind = 0;
    int32_t value = 0;
};
inline ChapterRecordStandIn g_ChapterRecord;

inline int32_t GetChapterRecordKind() { return g_ChapterRecord.kind; }
inline int32_t GetChapterRecordValue() { return g_ChapterRecord.value; }
