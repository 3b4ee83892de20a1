// The film player of the pitching machine's screen. Minimal for now (batting film clips): no film plays;
// the play state is held here so the machine's sequence can be driven.
#pragma once

#include <cstdint>

class MGBattingFilmScreen {
public:
    bool IsFree() const { return !playing; }
    // Starts the pitch clip; false when no film can start.
    bool Start() {
        if (!startable) return false;
        playing = true;
        frame = 0;
        return true;
    }
    bool IsReadyAndPlaying() const { return playing && ready; }
    bool ShowsFrame() const { return playing && showsFrame; }
    int32_t Frame() const { return frame; }
    bool IsStopped() const { return !playing; }
    // The clip runs on the game's step and stops at its end.
    void Update(float step) {
        if (!playing) return;
        frame += static_cast<int32_t>(step * 2.0f);
        if (frame >= length) playing = false;
    }

    bool startable = true;
    bool playing = false;
    bool ready = true;
    bool showsFrame = true;
    int32_t frame = 0;
    int32_t releaseFrame = 45;
    int32_t length = 90;
};
