/*
 * Plays one film at a time through a single movie action and shares its picture among
 * reference-counted clips. A clip is a table row naming a film, a part of its picture and the
 * frame where the clip ends. The record at the front of the list is the one that can own the
 * movie, and both Acquire and Start put records there. CopyFrame keeps the current picture in the
 * front record's own texture, so that Texture has something to hand out once the movie has moved
 * on. The free functions reach the player through g_Batting and fall back to a plain answer
 * without one.
 */
#include "src/minigame/18BattingCenter/batting_film_player.h"

#include <algorithm>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_tables.h"

namespace {

// Rows 0 and 1 are the left and right halves of film 0, rows 2 and 3 those of film 1; rows 4 and 5
// take a whole picture. Rows 1 and 3 have no size, so their records get no texture of their own.
constexpr MGBattingClipRow kClipRows[kBattingClipCount] = {
    {0, {0.0f, 0.0f, 0.5f, 1.0f}, 128, 256, 224, 184}, {0, {0.5f, 0.0f, 1.0f, 1.0f}, 0, 0, 110, 0},
    {1, {0.0f, 0.0f, 0.5f, 1.0f}, 128, 256, 224, 184}, {1, {0.5f, 0.0f, 1.0f, 1.0f}, 0, 0, 110, 0},
    {2, {0.0f, 0.0f, 1.0f, 1.0f}, 256, 256, 60, 30},   {3, {0.0f, 0.0f, 1.0f, 1.0f}, 256, 256, 90, 62},
};
// Indexed by the film number that opens each clip row, so the order here and the rows must change
// together.
constexpr const char* kFilmNames[4] = {"pitch_moto", "pitch_moto_wide", "pitching_60fl", "pitching_90fl"};
// Returned for an unknown clip number, so that a lookup reads frames of 0 instead of running off
// the table.
constexpr MGBattingClipRow kNoClipRow = {kBattingNoFilm, {0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0};

}  // namespace

const MGBattingClipRow& BattingClipRow(int32_t clip) {
    return clip >= 0 && clip < kBattingClipCount ? kClipRows[clip] : kNoClipRow;
}

const char* BattingFilmName(int32_t film) { return film >= 0 && film < 4 ? kFilmNames[film] : nullptr; }

MGBattingFilmPlayer::MGBattingFilmPlayer() { g_Batting.filmPlayer = this; }

MGBattingFilmPlayer::~MGBattingFilmPlayer() {
    if (CActionMovie* movie = Movie()) movie->DestroyNow();
    // The users still holding clips keep their records; only the list lets go of them.
    clips.clear();
    // Another player may have registered itself since, and its pointer must survive.
    if (g_Batting.filmPlayer == this) g_Batting.filmPlayer = nullptr;
}

// Looks the action up by id on every call instead of keeping a pointer; null when there is no
// manager, no such action or one of another type.
CActionMovie* MGBattingFilmPlayer::Movie() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId));
}

// A clip already listed is shared by raising its count, and the order stays as it was. A new
// record goes to the front, so the clip that was there loses the movie even before Start is
// called.
MGBattingFilmClip* MGBattingFilmPlayer::Acquire(int32_t clip) {
    if (clip < 0 || clip >= kBattingClipCount) return nullptr;
    for (MGBattingFilmClip* r : clips) {
        if (r->clip != clip) continue;
        ++r->refCount;
        return r;
    }
    vqd::heap_push_category(9, 0);
    auto* record = new (std::nothrow) MGBattingFilmClip();
    const MGBattingClipRow& row = kClipRows[clip];
    if (record != nullptr && row.width > 0) {
        record->texture = vqd::gs_create_render_texture(static_cast<uint32_t>(row.width), static_cast<uint32_t>(row.height),
                                                        nullptr, kBattingFilmTextureFormat, 1, "batting_film");
        if (record->texture < 0) {
            delete record;
            record = nullptr;
        }
    }
    // Popped ahead of the failure return, so the heap category is restored on both paths.
    vqd::heap_pop_category();
    if (record == nullptr) return nullptr;
    record->clip = clip;
    clips.insert(clips.begin(), record);
    return record;
}

// The last reference frees the texture and the record. When the front record goes, the next one
// moves up; the movie itself is not stopped.
void MGBattingFilmPlayer::Release(MGBattingFilmClip* record) {
    if (record == nullptr) return;
    if (record->refCount > 1) {
        --record->refCount;
        return;
    }
    if (record->texture >= 0) vqd::gs_release_texture(record->texture);
    std::erase(clips, record);
    delete record;
}

// Starting clip 1 while film 0 is loaded for clip 0 only restarts it, since both rows name film 0;
// clip 4 releases it and plays film 2. False means there was no record or no movie action.
bool MGBattingFilmPlayer::Start(MGBattingFilmClip* record) {
    if (record == nullptr) return false;
    CActionMovie* movie = Movie();
    if (movie == nullptr && g_pActionManager != nullptr)
        movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
    if (movie == nullptr) return false;
    std::erase(clips, record);
    clips.insert(clips.begin(), record);
    const int32_t film = kClipRows[record->clip].film;
    // A stopped movie holds no player: it is played again rather than restarted.
    if (film == currentFilm && movie->GetPlayer() != nullptr) {
        movie->Restart();
    } else {
        movie->Release();
        movie->Play(BattingFilmName(film), 1, 0);
        currentFilm = film;
    }
    return true;
}

// The end frame still belongs to the clip: with an end of 60, frame 60 is owned and frame 61 is
// not. An end of 0 sets no limit.
bool MGBattingFilmPlayer::OwnsMovie(const MGBattingFilmClip* record) const {
    const CActionMovie* movie = Movie();
    if (record == nullptr || movie == nullptr || clips.empty() || clips.front() != record) return false;
    const MGBattingClipRow& row = kClipRows[record->clip];
    if (row.film != currentFilm) return false;
    return row.endFrame <= 0 || movie->GetCurrentFrame() <= row.endFrame;
}

// Judges the front clip. Without an end frame, or with an empty list, this is true as soon as the
// movie plays.
bool MGBattingFilmPlayer::IsAtEnd() const {
    const CActionMovie* movie = Movie();
    if (movie == nullptr || movie->m_state != kMovieStatePlaying) return false;
    const int32_t end = clips.empty() ? 0 : kClipRows[clips.front()->clip].endFrame;
    return end <= 0 || movie->GetCurrentFrame() >= end;
}

// The owner gets the live movie texture with its row's part of the picture. Others get their
// copied frame with the full rectangle, because CopyFrame has already cut that part out.
int32_t MGBattingFilmPlayer::Texture(const MGBattingFilmClip* record, float* rect) const {
    const CActionMovie* movie = Movie();
    if (OwnsMovie(record) && movie->GetPlayer() != nullptr && movie->GetCurrentFrame() > 0) {
        std::copy_n(kClipRows[record->clip].rect, 4, rect);
        return movie->GetMovieTexture();
    }
    rect[0] = rect[1] = 0.0f;
    rect[2] = rect[3] = 1.0f;
    return record != nullptr && record->hasFrame != 0 ? record->texture : kBattingNoFilmTexture;
}

// A movie still preparing is left alone, so this has to be called again until it is ready.
void MGBattingFilmPlayer::StartPrepared() {
    CActionMovie* movie = Movie();
    if (movie != nullptr && !clips.empty() && movie->m_state == kMovieStatePreparing && movie->IsReady() != 0) movie->Start();
}

void MGBattingFilmPlayer::CopyFrame() {
    StartPrepared();
    CActionMovie* movie = Movie();
    if (movie == nullptr) return;
    if (movie->m_state != kMovieStatePlaying || movie->GetCurrentFrame() <= 0 || clips.empty()) return;
    MGBattingFilmClip* head = clips.front();
    if (head->texture < 0) return;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr || c->cursor == nullptr) return;
    // Remembered before the copy binds its own target, so that the caller's target can be put back
    // afterwards.
    const uint64_t bound = c->bound_target_key;
    const MGBattingClipRow& row = kClipRows[head->clip];
    vqd::gs_bind_render_target(head->texture, 0);
    const float w = static_cast<float>(row.width), h = static_cast<float>(row.height);
    const vqd::gs_sprite_corner corners[4] = {{0.0f, 0.0f, 0xFFFFFFFFu}, {0.0f, h, 0xFFFFFFFFu}, {w, h, 0xFFFFFFFFu},
                                              {w, 0.0f, 0xFFFFFFFFu}};
    vqd::gs_sprite_desc d{};
    d.texture = static_cast<uint32_t>(movie->GetMovieTexture());
    d.width = w;
    d.height = h;
    // For clip 0 this stretches u 0 to 0.5 of the movie over the whole texture.
    std::copy_n(row.rect, 4, d.uv);
    vqd::gs_draw_quad_immediate(&d, corners, 0.0f, vqd::kSpriteFourCorners);
    // A context that had bound nothing yet gets the display's target, as at the start of a frame.
    if (bound == ~uint64_t{0}) vqd::gs_bind_render_target(0, 0);
    else vqd::gs_bind_render_target(static_cast<int32_t>(bound >> 32), static_cast<int32_t>(static_cast<uint32_t>(bound)));
    // From here on Texture may hand out the copy; before the first one it answers with
    // kBattingNoFilmTexture.
    head->hasFrame = 1;
}

MGBattingFilmClip* AcquireFilmClip(int32_t clip) {
    return g_Batting.filmPlayer != nullptr ? g_Batting.filmPlayer->Acquire(clip) : nullptr;
}

void ReleaseFilmClip(MGBattingFilmClip* record) {
    if (record == nullptr) return;
    if (g_Batting.filmPlayer != nullptr) {
        g_Batting.filmPlayer->Release(record);
        return;
    }
    // The player has gone before its user: the record is freed with its last reference all the same.
    if (record->refCount > 1) {
        --record->refCount;
        return;
    }
    if (record->texture >= 0) vqd::gs_release_texture(record->texture);
    delete record;
}

bool StartFilmClip(MGBattingFilmClip* record) {
    return g_Batting.filmPlayer != nullptr && g_Batting.filmPlayer->Start(record);
}

bool OwnsMovie(const MGBattingFilmClip* record) {
    return g_Batting.filmPlayer != nullptr && g_Batting.filmPlayer->OwnsMovie(record);
}

// OwnsMovie is tested first because it is true only when the movie exists, which lets the second
// half use Movie() unchecked. The three functions below rely on the same order.
bool IsFilmClipPlaying(const MGBattingFilmClip* record) {
    return OwnsMovie(record) && MGBattingFilmPlayer::Movie()->m_state == kMovieStatePlaying;
}

bool IsFilmClipReleased(const MGBattingFilmClip* record) {
    return !OwnsMovie(record) || MGBattingFilmPlayer::Movie()->IsReleased() != 0;
}

// Like IsFilmClipReleased, this is also true for a clip that does not own the movie, while
// IsFilmClipPlaying is false then.
bool IsFilmClipActive(const MGBattingFilmClip* record) {
    return !OwnsMovie(record) || MGBattingFilmPlayer::Movie()->IsPlaying() != 0;
}

void StopFilmClip(const MGBattingFilmClip* record) {
    if (OwnsMovie(record)) MGBattingFilmPlayer::Movie()->Stop();
}

bool IsFilmAtEnd() { return g_Batting.filmPlayer != nullptr && g_Batting.filmPlayer->IsAtEnd(); }

// Reads the movie whichever clip owns it; 0 also stands for no movie.
int32_t GetFilmFrame() {
    const CActionMovie* movie = MGBattingFilmPlayer::Movie();
    return movie != nullptr ? movie->GetCurrentFrame() : 0;
}

int32_t GetClipEndFrame(const MGBattingFilmClip* record) {
    return record != nullptr ? BattingClipRow(record->clip).endFrame : 0;
}

int32_t GetClipReleaseFrame(int32_t clip) { return BattingClipRow(clip).releaseFrame; }

int32_t GetFilmClipTexture(const MGBattingFilmClip* record, float* rect) {
    if (g_Batting.filmPlayer != nullptr) return g_Batting.filmPlayer->Texture(record, rect);
    rect[0] = rect[1] = 0.0f;
    rect[2] = rect[3] = 1.0f;
    return record != nullptr && record->hasFrame != 0 ? record->texture : kBattingNoFilmTexture;
}

void StartPreparedFilm() {
    if (g_Batting.filmPlayer != nullptr) g_Batting.filmPlayer->StartPrepared();
}

void CopyFilmFrame() {
    if (g_Batting.filmPlayer != nullptr) g_Batting.filmPlayer->CopyFrame();
}

// The ranking course is tested before the group and gets clip 5, a whole picture; the others get
// the left half of film 0 or 1.
int32_t GetPitchClipA(int32_t course) {
    if (course == kBattingRanking) return 5;
    return CourseGroup(course) == 1 ? 0 : 2;
}

// Gives the right half that matches the left one from GetPitchClipA. The ranking course has no
// case of its own here and goes by its group.
int32_t GetPitchClipB(int32_t course) { return CourseGroup(course) == 1 ? 1 : 3; }
