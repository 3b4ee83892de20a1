// The pitching machine's screen as a user of the batting film player: it holds the course's pitch clip,
// starts it for each pitch and tells the machine how far the film has come. A film that does not come up
// (no file, no movie action) is given up after a short wait, so the machine lets the ball go as it does
// for a film that shows no picture instead of holding the game for ever.
#pragma once

#include <cstdint>

struct MGBattingFilmClip;

class MGBattingFilmScreen {
public:
    // Rendered frames a started film may take to come up before it is given up for this pitch.
    static constexpr int32_t kStartPatience = 60;

    // Null only when the screen itself cannot be allocated.
    static MGBattingFilmScreen* Create(int32_t clip);
    ~MGBattingFilmScreen();
    MGBattingFilmScreen(const MGBattingFilmScreen&) = delete;
    MGBattingFilmScreen& operator=(const MGBattingFilmScreen&) = delete;

    // No film of this screen is running.
    bool IsFree() const;
    bool Start();
    bool IsReadyAndPlaying() const;
    bool ShowsFrame() const;
    int32_t Frame() const;
    int32_t ReleaseFrame() const;
    bool IsStopped() const;
    bool HasFailed() const { return failed; }
    // Once a frame: stops the film at the clip's end and gives up a film that does not come up.
    void Update();
    // The film's current picture for the screen mesh, and its rectangle; kBattingNoFilmTexture for none.
    int32_t Texture(float* rect) const;

    MGBattingFilmClip* clip = nullptr;  // null when the clip could not be had
    bool running = false;
    bool failed = false;  // the film did not come up: the pitch goes on without it
    bool played = false;
    int32_t waited = 0;

private:
    MGBattingFilmScreen() = default;
};
