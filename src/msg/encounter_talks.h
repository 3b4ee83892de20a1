// The street-encounter leaders' talks as the talk database holds them: whether each talk is enabled, and the
// model name and height byte that its talk record refers to. Minimal for now (the leaders' talk records: the
// random-encounter action does not yet reach the conversation database's entries of its leaders); the last
// state of each talk id is kept here for the talk code (or a test) to read.
#pragma once

#include <cstdint>
#include <cstring>

struct EncounterTalkEntry {
    int32_t talkId = 0;  // 0: an unused entry
    bool enabled = false;
    char model[64] = {};
    uint8_t height = 255;
};

constexpr int32_t kEncounterTalkEntries = 256;
inline EncounterTalkEntry g_EncounterTalkEntries[kEncounterTalkEntries];

// The entry of a talk id; with `create`, a free entry is taken for a new id (null when all are in use).
inline EncounterTalkEntry* FindEncounterTalk(int32_t talkId, bool create = false) {
    if (talkId == 0) return nullptr;
    EncounterTalkEntry* unused = nullptr;
    for (EncounterTalkEntry& e : g_EncounterTalkEntries) {
        if (e.talkId == talkId) return &e;
        if (e.talkId == 0 && unused == nullptr) unused = &e;
    }
    if (!create || unused == nullptr) return nullptr;
    *unused = EncounterTalkEntry{};
    unused->talkId = talkId;
    return unused;
}

inline void EnableEncounterTalk(int32_t talkId, bool enabled) {
    if (EncounterTalkEntry* e = FindEncounterTalk(talkId, enabled)) e->enabled = enabled;
}

// Points the talk's record at a model name (copied, cut to fit) and a height byte.
inline void PointEncounterTalkAt(int32_t talkId, const char* model, uint8_t height) {
    EncounterTalkEntry* e = FindEncounterTalk(talkId, true);
    if (e == nullptr) return;
    std::strncpy(e->model, model != nullptr ? model : "", sizeof e->model - 1);
    e->model[sizeof e->model - 1] = '\0';
    e->height = height;
}

inline void ClearEncounterTalks() {
    for (EncounterTalkEntry& e : g_EncounterTalkEntries) e = EncounterTalkEntry{};
}
