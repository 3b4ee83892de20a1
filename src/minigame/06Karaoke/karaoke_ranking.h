// The karaoke record boards on the window layout: the ten best performances (who sang, which song, the
// score), and the songs by how often they were sung. Both show seven rows, share a place between equal
// values, scroll with a three-piece scroll bar and close on any confirm or cancel.
#pragma once

#include <cstdint>

#include "src/minigame/06Karaoke/karaoke_cse.h"

class CSEObj;
class CSIXAXISListener;
class CFileTexture;

namespace mng_karaoke {

struct KaraokeMenuInput;

constexpr int32_t kKaraokeBoardRows = 7;
constexpr int32_t kKaraokeBoardMaxTop = 3;
constexpr int32_t kKaraokeRankingEntries = 10;

// rank(0) = 0; an entry equal to the one before shares its place, else its place is its index.
void KaraokeSharedRanks(const int32_t* values, int32_t count, int32_t* ranks);

// The scroll bar of both boards: its three pieces' textures and where they stand for a position.
class KaraokeScrollBar {
public:
    KaraokeScrollBar();
    ~KaraokeScrollBar();
    KaraokeScrollBar(const KaraokeScrollBar&) = delete;
    KaraokeScrollBar& operator=(const KaraokeScrollBar&) = delete;
    bool Finished() const;
    bool Ready() const;
    // The track's corners (x0, y0) and (x1, y1) and the number of positions; draws the three pieces.
    void Draw(CSEObj* track, int32_t position, int32_t positions);
    CFileTexture* pieces[3] = {};
};

class KaraokeBoardBase : public KaraokeCSEBase {
public:
    int32_t top = 0;
    int32_t state = 4;
    int32_t counter = 0;
    int32_t fromMenu = 0;
    CSIXAXISListener* listener = nullptr;
    KaraokeScrollBar scrollBar;
    // While the game's pause menu is open the board lets go of the pad, so that nothing pressed in the menu
    // scrolls or closes it; it takes the pad again when the pause ends.
    void Pause();
    void Resume();
    bool pausedByGame = false;

protected:
    void AttachListener();
    void DetachListener();
    // Up and down within 0-3 (a move plays its cue); true when an up or down input came this frame.
    bool Scroll(const KaraokeMenuInput& in);
    // A confirm or cancel button, or a left or right click.
    static bool CloseInput(const KaraokeMenuInput& in);
};

class KaraokeCSERanking : public KaraokeBoardBase {
public:
    static constexpr int32_t kObjects = 17;
    struct Entry {
        int32_t context = 0, song = -1, score = 0, highlight = 0;
    };
    KaraokeCSERanking(int32_t layout, int32_t fromMenu);
    ~KaraokeCSERanking() override;
    void Hide() override;
    void Show() override;
    void SetRow(int32_t i, int32_t context, int32_t song, int32_t score, int32_t highlight);
    void Update();
    void Step(const KaraokeMenuInput& in);
    void Draw();

    CSEObj* objects[kObjects] = {};
    CSEObj* newRecord = nullptr;
    int32_t layout = -1;
    Entry entries[kKaraokeRankingEntries];
};

class KaraokeCSERequestRanking : public KaraokeBoardBase {
public:
    static constexpr int32_t kObjects = 15;
    struct Entry {
        int32_t song = 0, count = 0;
    };
    KaraokeCSERequestRanking(int32_t layout, int32_t fromMenu);
    ~KaraokeCSERequestRanking() override;
    void Hide() override;
    void Show() override;
    void SetSongCount(int32_t song, int32_t count);
    void Update();
    void Step(const KaraokeMenuInput& in);
    void Draw();

    CSEObj* objects[kObjects] = {};
    Entry entries[11];
};

}  // namespace mng_karaoke
