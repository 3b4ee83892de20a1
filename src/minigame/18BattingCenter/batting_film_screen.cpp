#include "src/minigame/18BattingCenter/batting_film_screen.h"

#include <new>

#include "src/minigame/18BattingCenter/batting_film_player.h"

MGBattingFilmScreen* MGBattingFilmScreen::Create(int32_t clipIndex) {
    auto* screen = new (std::nothrow) MGBattingFilmScreen();
    if (screen == nullptr) return nullptr;
    // Without its clip (no film player, no texture for the frame copy) the screen shows nothing and each
    // pitch goes on as with a film that shows no picture.
    screen->clip = AcquireFilmClip(clipIndex);
    return screen;
}

MGBattingFilmScreen::~MGBattingFilmScreen() {
    if (running) StopFilmClip(clip);
    ReleaseFilmClip(clip);
}

bool MGBattingFilmScreen::IsFree() const { return !running || failed; }

bool MGBattingFilmScreen::Start() {
    if (!IsFree()) return false;
    if (clip != nullptr && !StartFilmClip(clip)) return false;
    running = true;
    failed = clip == nullptr;
    played = false;
    waited = 0;
    return true;
}

bool MGBattingFilmScreen::IsReadyAndPlaying() const { return running && (failed || IsFilmClipPlaying(clip)); }

bool MGBattingFilmScreen::ShowsFrame() const { return running && !failed && IsFilmClipPlaying(clip) && GetFilmFrame() > 0; }

int32_t MGBattingFilmScreen::Frame() const { return ShowsFrame() ? GetFilmFrame() : 0; }

int32_t MGBattingFilmScreen::ReleaseFrame() const { return clip != nullptr ? GetClipReleaseFrame(clip->clip) : 0; }

// A film given up counts as stopped at once.
bool MGBattingFilmScreen::IsStopped() const { return !running || failed; }

void MGBattingFilmScreen::Update() {
    if (!running || failed) return;
    if (IsFilmClipPlaying(clip)) {
        played = true;
        if (IsFilmAtEnd()) {
            StopFilmClip(clip);
            running = false;
        }
        return;
    }
    // It ended by itself or another user took the movie: this pitch's film is over.
    if (played || !OwnsMovie(clip)) {
        running = false;
        return;
    }
    if (++waited > kStartPatience) {
        StopFilmClip(clip);
        failed = true;
    }
}

int32_t MGBattingFilmScreen::Texture(float* rect) const { return GetFilmClipTexture(clip, rect); }
