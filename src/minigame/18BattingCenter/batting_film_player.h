// The one movie of the batting centre, shared by its users (the pitching machine's screen and the target
// wall's hit replay) through reference-counted clips of a constant clip table. The clip started last owns
// the movie; a clip with a render texture keeps a copy of the movie's frame so that it can still be drawn
// once the movie has moved on.
#pragma once

#include <cstdint>
#include <vector>

class CActionMovie;

constexpr int32_t kBattingClipCount = 6;
constexpr int32_t kBattingNoFilm = 5;
// The value GetFilmClipTexture answers when there is nothing to draw.
constexpr int32_t kBattingNoFilmTexture = 1;
constexpr uint32_t kBattingFilmTextureFormat = 0x8110ED57u;
// The clamping address mode of the film pictures.
constexpr int32_t kBattingFilmClamp = 0;

struct MGBattingClipRow {
    int32_t film;
    float rect[4];  // left, top, right, bottom in texture coordinates
    int32_t width, height;  // of the clip's own frame copy; 0 for none
    int32_t endFrame, releaseFrame;
};
const MGBattingClipRow& BattingClipRow(int32_t clip);
// The movie name of a film (0-3), null outside.
const char* BattingFilmName(int32_t film);

struct MGBattingFilmClip {
    uint32_t refCount = 1;
    int32_t clip = 0;
    int32_t texture = -1;  // the frame copy, -1 when the row has none
    uint32_t hasFrame = 0;
};

class MGBattingFilmPlayer {
public:
    MGBattingFilmPlayer();
    ~MGBattingFilmPlayer();
    MGBattingFilmPlayer(const MGBattingFilmPlayer&) = delete;
    MGBattingFilmPlayer& operator=(const MGBattingFilmPlayer&) = delete;

    MGBattingFilmClip* Acquire(int32_t clip);
    void Release(MGBattingFilmClip* record);
    bool Start(MGBattingFilmClip* record);
    bool OwnsMovie(const MGBattingFilmClip* record) const;
    bool IsAtEnd() const;
    int32_t Texture(const MGBattingFilmClip* record, float* rect) const;
    void StartPrepared();
    void CopyFrame();
    // The movie action while it lives (it can be destroyed by others, so it is looked up each time).
    static CActionMovie* Movie();

    int32_t currentFilm = kBattingNoFilm;
    std::vector<MGBattingFilmClip*> clips;  // most recently started first
};

// The users' operations, on the player of the globals (a user without a player gets nothing).
MGBattingFilmClip* AcquireFilmClip(int32_t clip);
void ReleaseFilmClip(MGBattingFilmClip* record);
bool StartFilmClip(MGBattingFilmClip* record);
bool OwnsMovie(const MGBattingFilmClip* record);
bool IsFilmClipPlaying(const MGBattingFilmClip* record);
bool IsFilmClipReleased(const MGBattingFilmClip* record);
bool IsFilmClipActive(const MGBattingFilmClip* record);
void StopFilmClip(const MGBattingFilmClip* record);
bool IsFilmAtEnd();
int32_t GetFilmFrame();
int32_t GetClipEndFrame(const MGBattingFilmClip* record);
int32_t GetClipReleaseFrame(int32_t clip);
// The texture to draw the clip with and its rectangle in it.
int32_t GetFilmClipTexture(const MGBattingFilmClip* record, float* rect);
// The movie action waits for its user to start a prepared movie: the board does it once a frame.
void StartPreparedFilm();
// Once a frame, in the board's 2-D pass: a prepared movie is started, and the head clip's copy takes the
// movie's frame.
void CopyFilmFrame();
// The clips the pitching machine plays for a course: the pitch, and the pitch's second half.
int32_t GetPitchClipA(int32_t course);
int32_t GetPitchClipB(int32_t course);
