// The table's 2-D screen: the stake limits, the human's panel, the hands' and the dealer's totals, the dealer's
// up card, the 21 and bust popups over the human's cards, the result banners, the win/lose panel and, in the
// duel, the course banner, the title and the score tallies. Three layouts play them; the table raises and drops
// one request bit per display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

class CCSEObjAll;
class CSEObj;

namespace mng_blackjack {

class CDealer;
class CSeatRing;

// Request bits the table raises and drops.
constexpr uint32_t kHudCourse = 0x1;
constexpr uint32_t kHudBetting = 0x10;
constexpr uint32_t kHudDealing = 0x20;
constexpr uint32_t kHudTotalsFrame = 0x40;
constexpr uint32_t kHudTotals = 0x80;
constexpr uint32_t kHudUpCard = 0x100;
constexpr uint32_t kHudBanner = 0x200;
constexpr uint32_t kHudSplitBanner = 0x400;
constexpr uint32_t kHudPlayerBlackjack = 0x2000;
constexpr uint32_t kHudPopup21 = 0x10000;
constexpr uint32_t kHudPopupBust = 0x20000;
constexpr uint32_t kHudSplitAces = 0x40000;
constexpr uint32_t kHudWinLosePanel = 0x80000;
constexpr uint32_t kHudDuelScore = 0x100000;
constexpr uint32_t kHudAllRequests = 0x1FFFFF;  // the 21 request bits

constexpr int32_t kHudObjectCount = 41;
constexpr int32_t kHudLayoutAObjects = 17;
constexpr int32_t kHudLayoutBObjects = 4;
constexpr int32_t kHudLayoutCObjects = 10;
constexpr int32_t kHudFirstB = 17;
constexpr int32_t kHudFirstC = 21;
constexpr int32_t kHudPopup21Object = 31;
constexpr int32_t kHudPopupBustObject = 33;
constexpr int32_t kHudFirstTally = 35;
constexpr uint32_t kHudTallies = 6;
constexpr uint32_t kHudPopupSlots = 2;
constexpr uint32_t kHudPopupFrames = 40;

extern const char* const kHudLayoutNames[3];

// An amount of the win/lose panel as it is printed: the number ("%d", or digit groups for the western
// language) put as "value" into the message template of the string table (or shown alone without one).
void FormatHudAmount(char* out, size_t size, int32_t value);

class CBJTableHud {
public:
    CBJTableHud() = default;
    ~CBJTableHud() { ReleaseLayouts(); }
    CBJTableHud(const CBJTableHud&) = delete;
    CBJTableHud& operator=(const CBJTableHud&) = delete;

    int32_t CreateLayouts();
    void ReleaseLayouts();
    void SetSeats(CSeatRing* s) { seats = s; }
    void SetDealer(CDealer* d) { dealer = d; }
    // Binds the layouts' objects as they finish loading; 1 once all three are ready (a layout whose project
    // cannot be read counts as ready with no objects, so the table never waits for it).
    int32_t IsReady();
    void Raise(uint32_t bit);
    void Drop(uint32_t bit);
    uint32_t IsShown(uint32_t bit) const { return shownWord & bit; }
    void ShowResult(uint32_t kind);
    void SetSplitResult(uint32_t value, int32_t hand);
    void ShowCourse(int32_t course, uint32_t bit);
    void SetScore(uint32_t kind, uint32_t count) {
        scoreKind = kind;
        scoreCount = count;
    }
    void DropTurnDisplays() { Drop(0x409C0); }
    void DropPlayerPanel() { Drop(kHudDealing); }
    void DropScoreTallies() { Drop(kHudDuelScore); }
    void StartDuelTitle();
    int32_t DuelTitleDone();
    void HideAll();
    void ShowAll();
    uint32_t AllHidden() const { return allHidden; }
    void SaveAndDropAll();
    void RestoreAll();
    void Update();
    void Draw();

    CCSEObjAll* layoutA = nullptr;
    CCSEObjAll* layoutB = nullptr;
    CCSEObjAll* layoutC = nullptr;
    CSEObj* objects[kHudObjectCount] = {};
    CSeatRing* seats = nullptr;
    CDealer* dealer = nullptr;
    BJVec4 popupPositions[kHudPopupSlots] = {};
    uint32_t raiseWord = 0;
    uint32_t dropWord = 0;
    uint32_t shownWord = 0;
    uint32_t savedWord = 0;
    uint32_t readyA = 0, readyB = 0, readyC = 0;
    uint32_t courseNode = 0;
    uint32_t resultKind = 0;
    uint32_t splitResults[2] = {};
    uint32_t popupsUp = 0;
    uint32_t popupCount = 0;
    uint32_t timer = 0;
    uint32_t timerEnd = 0;
    uint32_t nextScoreTally = 0;
    uint32_t scoreCount = 0;
    uint32_t allHidden = 0;
    uint32_t scoreKind = 0;
    // The 2-D passes that drew the screen.
    uint32_t draws = 0;

private:
    void HoldLayoutA(bool hidden);
    void Bind();
    void PlacePopup(uint32_t bit);
    void PlaceAt(CSEObj* o, const BJVec4& stage);
    void StartBanner(CSEObj* o);
    void NextTally();
    void DrawPanels();
};

}  // namespace mng_blackjack
