// The karaoke visit's choice screens on the window layout: the main menu window (six options in two rows)
// and the song list with its preview stream, best scores and the choice of singing style. Both read one frame
// of menu input, gathered from their listener and the mouse, so that a scripted frame drives them the same way.
#pragma once

#include <cstdint>

#include "src/minigame/06Karaoke/karaoke_cse.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"

class CSEObj;
class CSIXAXISListener;
class CFileTexture;

namespace mng_karaoke {

// One frame of menu input: directions pressed or repeating (30-frame delay, every 2 frames), the confirm and
// cancel buttons of the current mapping, the wheel, and the mouse when it is in use.
struct KaraokeMenuInput {
    bool up = false, down = false, left = false, right = false;
    bool confirm = false, cancel = false;
    bool wheelForward = false, wheelBack = false;
    bool mouseInUse = false, mouseLeft = false, mouseRight = false;
    int32_t mouseX = 0, mouseY = 0;
};
KaraokeMenuInput ReadKaraokeMenuInput(CSIXAXISListener* listener);
// The screens' listener on input slot 0 at row 7, and its release.
CSIXAXISListener* KaraokeAttachListener();
void KaraokeDetachListener(CSIXAXISListener*& listener);

// The cues of the choice screens.
constexpr uint32_t kKaraokeMoveCue = 0x1db001a;
constexpr uint32_t kKaraokeDecideCue = 0x1db001b;
constexpr uint32_t kKaraokeCancelCue = 0x10000;

// ---- main menu window

enum eKaraokeWindowChoice : int32_t {
    eKaraokeChooseSing = 0,
    eKaraokeChooseRanking = 1,
    eKaraokeChooseRequestRanking = 2,
    eKaraokeChooseFlashback = 3,
    eKaraokeChooseTalk = 4,
    eKaraokeChooseLeave = 5,
};

// At least one of the 23 performances has its flashback bit set in the stored mask.
bool KaraokeAnyFlashback(uint32_t mask);

class KaraokeCSEWindow : public KaraokeCSEBase {
public:
    static constexpr int32_t kObjects = 9;
    KaraokeCSEWindow(int32_t layout, int32_t context);
    ~KaraokeCSEWindow() override;
    void Hide() override;
    void Show() override;
    void Update();
    void Step(const KaraokeMenuInput& in);
    void Draw();
    bool IsAvailable(int32_t option) const;

    // 0 objects 0, 1-6 the options, 7 the descriptions, 8 the name plate and help (object 72).
    CSEObj* objects[kObjects] = {};
    CSIXAXISListener* listener = nullptr;
    int32_t state = 0;
    int32_t choice = 0;
    int32_t context = 0;
    int32_t anyFlashback = 0;

private:
    void Rest(int32_t option);
    void Select(int32_t option);
    void MoveTo(int32_t option);
};

// ---- song select

constexpr int32_t kKaraokeListRows = 5;
constexpr int32_t kKaraokeNoSong = 11;

// The songs a visit context lists (in listing order) and how many; again: the partner asked for another
// song; duetSpecial: the game's duet-special flag; storyFlag: the scenario flag of the screen's entry.
int32_t KaraokeSongList(int32_t context, bool again, bool duetSpecial, bool storyFlag, int32_t songSixBest,
                        int32_t list[kKaraokeSongCount]);

// The nodes a score shows in a digit figure: the tier (0 900 and above, 1 800-899, 2 below) and, per place
// (thousands, hundreds, tens, ones), -1 hidden or the frame it is frozen at; a never-sung song shows only the
// ones place, at frame 10 (a dash), in the last tier.
struct KaraokeScoreFigure {
    int32_t tier;
    int32_t frames[4];
};
KaraokeScoreFigure KaraokeScoreDigits(int32_t score, bool sung);

class KaraokeCSEMusicSelect : public KaraokeCSEBase {
public:
    static constexpr int32_t kBaseObjects = 17;
    KaraokeCSEMusicSelect(int32_t layout, int32_t context, int32_t again);
    ~KaraokeCSEMusicSelect() override;
    void Hide() override;
    void Show() override;
    void Update();
    void Step(const KaraokeMenuInput& in);
    void Draw();
    int32_t GetChosenSong() const;
    void SetDecisionHidden(int32_t hidden);
    // The game's pause flag, told every frame: while it is set the list lets go of the pad (nothing pressed in
    // the pause menu moves the cursor or chooses a song) and takes it again when it clears.
    void SetPauseFlag(int32_t flag);
    // Objects 0, 8, 10-21 and 23-25 by their layout object number (null for one the screen does not make).
    CSEObj* Base(int32_t object) const;

    CSEObj* base[kBaseObjects] = {};
    CSEObj* rows[kKaraokeListRows] = {};
    CSEObj* tiles[kKaraokeSongCount] = {};
    CSEObj* decision = nullptr;
    int32_t cursor = 0;
    int32_t top = 0;
    float rowAnchor[kKaraokeListRows][2] = {};
    float tileAnchor[kKaraokeSongCount][2] = {};
    int32_t state = 0;
    CSIXAXISListener* listener = nullptr;
    CFileTexture* smallTex[kKaraokeSongCount] = {};
    CFileTexture* largeTex[kKaraokeSongCount] = {};
    int32_t layout = -1;
    int32_t again = 0;
    int32_t preview = -1;
    int32_t context = 0;
    int32_t count = 0;
    int32_t list[kKaraokeSongCount] = {};
    int32_t style = 0;
    int32_t cancelled = 0;
    bool paused = false;
    // The row artwork places and the large artwork's (x, y).
    float rowArt[kKaraokeListRows][2] = {};
    float bigArt[2] = {};

private:
    void ChooseSong(const KaraokeMenuInput& in);
    void ChooseStyle(const KaraokeMenuInput& in);
    void MoveCursor(int32_t to);
    void StartPreview();
    void StyleButtons(int32_t first, int32_t second);
    bool SoloSong() const;
    int32_t Entry(int32_t row) const { return top + row; }
    void ShowFigure(CSEObj* obj, int32_t score, bool sung, const int32_t* firstNodes, int32_t placeOffset,
                    int32_t nodesPerTier);
};

}  // namespace mng_karaoke
