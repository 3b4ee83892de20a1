// The poker table's 2-D screens: seat panels with names and chip counts, the action menu with its help line,
// action labels over the seats, the pot piles, street indicators, end-of-street banners and the winners'
// hand-rank labels. Two layout projects; the flow sets show and hide requests, the per-frame update plays
// the matching animations and the text draw writes the numbers and names.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

namespace mng_poker {
class CPKTable;
}

// Slots of the layout objects the screens address.
constexpr int32_t kPokerScreenSlots = 71;
constexpr int32_t kPokerSlotLayoutA = 19;      // layout A object n is slot 19 + n
constexpr int32_t kPokerSlotRankLabel = 41;    // 41 to 43: the CPU seats' hand-rank labels (slot 40 + seat)
constexpr int32_t kPokerSlotActionLabel = 44;  // + seat
constexpr int32_t kPokerSlotFoldLabel = 48;    // + seat
constexpr int32_t kPokerSlotPotLarge = 52;     // + street - 1: class 2
constexpr int32_t kPokerSlotPotMiddle = 56;    // class 1
constexpr int32_t kPokerSlotPotSmall = 60;     // class 0
constexpr int32_t kPokerSlotHelpLine = 64;     // + menu selection
constexpr int32_t kPokerSlotSeatPanel = 67;    // + seat
constexpr int32_t kPokerBannerFrames = 60;
constexpr int32_t kPokerWinnerFrames = 140;

class PokerScreen {
public:
    PokerScreen();
    ~PokerScreen();
    PokerScreen(const PokerScreen&) = delete;
    PokerScreen& operator=(const PokerScreen&) = delete;

    // 1 once both layout projects are asked for; 0 when either could not be.
    int32_t CreateLayouts();
    void SetTable(mng_poker::CPKTable* t) { table = t; }
    // Polled until both layouts are bound. A layout whose project cannot be read counts as bound with no
    // objects: its requests are then answered with nothing drawn, so the table never waits for it.
    void BindObjects();
    int32_t IsBound() const { return boundA != 0 && boundB != 0 ? 1 : 0; }
    void RequestShow(uint32_t bits, int32_t second = 0);
    void RequestHide(uint32_t bits, int32_t second = 0);
    uint32_t IsShown(uint32_t bits) const { return shown & bits; }
    // Show request 0x400 of the pot pile of a size class (1 up to 500, 2 above 1,500, else 0).
    void RequestPotShow(int32_t sizeClass);
    void RequestMenu(int32_t selection, uint32_t bits);
    void RequestHideActionLabels() { RequestHide(0x10 | 0x20); }
    void PlaySeatChange(int32_t seat, int32_t leaving);
    void HideActedLabels();
    void HideFoldLabels();
    void ShowStreetIndicator();
    void HideAllVisible();
    void ShowRemembered();
    int32_t FrameCountReached();
    void Update();
    void DrawTexts();
    void Release();

    // The hand-rank object of layout B for a rank 0-9 (19 for anything else).
    static int32_t RankObject(int32_t rank);
    CSEObj* Slot(int32_t n) const { return n >= 0 && n < kPokerScreenSlots ? slots[n] : nullptr; }

    CCSEObjAll* layoutB = nullptr;
    CCSEObjAll* layoutA = nullptr;
    CSEObj* slots[kPokerScreenSlots] = {};
    int32_t message = 0;
    mng_poker::CPKTable* table = nullptr;
    uint32_t showA = 0, hideA = 0, shown = 0;
    uint32_t spare = 0;
    int32_t menuSelection = 0, previousSelection = 0;
    uint32_t showB = 0, hideB = 0;
    int32_t menuMode = -1;
    int32_t boundB = 0, boundA = 0;
    int32_t frameCounter = 0, counting = 0;
    struct Timer {
        int32_t limit = 0, count = 0;
        uint32_t bits = 0;
        int32_t running = 0;
    } timer;
    int32_t potSizeClass = 0;
    CSEObj* rememberedBuffer[kPokerScreenSlots] = {};
    CSEObj** remembered = rememberedBuffer;
    int32_t rememberedCount = 0;
    int32_t textDraws = 0;

private:
    CSEObj* A(int32_t n) const { return slots[kPokerSlotLayoutA + n]; }
    CSEObj* B(int32_t n) const { return slots[n]; }
    void BindLayoutB();
    void BindLayoutA();
    void PlaceButtons();
    void ShowMenu();
    void HideMenu();
    void SelectMenu();
    void MenuChosen();
    void ShowActionLabel();
    void ShowWinnerLabels();
    void StartTimer(uint32_t bits);
    bool HumanMayEndHand() const;
    const char* MessageText(int32_t index) const;
    bool Run(uint32_t& requests, uint32_t bit);
};
