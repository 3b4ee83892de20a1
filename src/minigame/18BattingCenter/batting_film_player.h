// The one movie of the batting centre shared by its users through reference-counted clips. Minimal for now
// (batting film clips): no film plays; the clip that was started last owns the movie, whose frame and play
// state are held here so that the users' waits can be driven.
#pragma once

#include <cstdint>

struct MGBattingFilmClip {
    uint32_t refCount = 1;
    int32_t clip = 0;
};

struct MGBattingFilmStandIn {
    MGBattingFilmClip* head = nullptr;
    bool playing = false;
    int32_t frame = 0;
};
inline MGBattingFilmStandIn g_BattingFilm;

inline int32_t GetClipEndFrame(const MGBattingFilmClip* record) {
    static const int32_t kEnd[6] = {224, 110, 224, 110, 60, 90};
    return record != nullptr && record->clip >= 0 && record->clip < 6 ? kEnd[record->clip] : 0;
}
inline MGBattingFilmClip* AcquireFilmClip(int32_t clip) { return new MGBattingFilmClip{1, clip}; }
inline void ReleaseFilmClip(MGBattingFilmClip* record) {
    if (record == nullptr || --record->refCount > 0) return;
    if (g_BattingFilm.head == record) g_BattingFilm = {};
    delete record;
}
inline bool StartFilmClip(MGBattingFilmClip* record) {
    g_BattingFilm = {record, true, 0};
    return true;
}
inline bool OwnsMovie(const MGBattingFilmClip* record) { return record != nullptr && g_BattingFilm.head == record; }
inline bool IsFilmClipPlaying(const MGBattingFilmClip* record) { return OwnsMovie(record) && g_BattingFilm.playing; }
inline void StopFilmClip(const MGBattingFilmClip* record) {
    if (OwnsMovie(record)) g_BattingFilm.playing = false;
}
inline int32_t GetFilmFrame() { return g_BattingFilm.frame; }
