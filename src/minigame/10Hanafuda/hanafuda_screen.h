// The koi-koi screens: the two layouts and their items, the select window of every menu, the background
// picture and the settings that become a match's parameters.
#pragma once

#include <cstdint>

#include "src/cse/sprite_window.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

namespace mngHanafuda {

class CCard;

constexpr int32_t kScreenItems = 15;
constexpr float kDealerFrameWidth = 95.0f;
constexpr float kDealerFrameHeight = 140.0f;
constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
constexpr int32_t kMonthTextBytes = 16;

// The frame the dealer screens last put on a dealer card (no texture and no card when none was drawn).
struct DealerFrameDraw {
    uint32_t texture = kNoTexture;
    const CCard* card = nullptr;
    float width = 0.0f;
    float height = 0.0f;
};
constexpr int32_t kWindowBlinkFrames = 30;
constexpr int32_t kCombinationLines = 9;  // the panel's text nodes hold nine lines
constexpr int32_t kCombinationTextBytes = 128;
constexpr int32_t kBannerFrames = 180;
constexpr int32_t kKoiKoiAnswerShownAt = 60;  // the CPU's answer shows after this many frames
// Items of the first layout.
enum : int32_t {
    kItemName0 = 0,
    kItemName1 = 1,
    kItemDealer0 = 2,
    kItemDealer1 = 3,
    kItemMonth = 4,
    kItemSettingsFull = 5,
    kItemSettingsFullValues = 6,
    kItemSettingsBasic = 7,
    kItemSettingsBasicValues = 8,
    kItemMessage = 9,
    kItemDoubleLamp = 10,
    kItemSakeLamp = 11,
    kItemPointsHeld = 12,
    kItemResult = 13,
    kItemDealerBanner = 14,
};
// The game's shown-items mask holds item n of the first layout at bit 31 - n.
constexpr uint32_t ShownBit(int32_t item) { return 1u << (31 - item); }

// The numeral of a month 0-11 (string table 137), "" outside.
const char* MonthNumeral(int32_t month);

// The up/down list rule of every koi-koi menu: the mouse points an entry, held directions repeat at 30/2
// and stop at either end until pressed anew. Returns true when the cursor moved (cue 0x10001 played).
bool StepListCursor(CSIXAXISListener* listener, int32_t* cursor, int32_t count, int32_t* wrapStop,
                    const int32_t hitTest[5]);

constexpr const char* kHanafudaLayoutNames[2] = {"pjs_mg_hanafuda01", "pjs_mg_hanafuda02"};
constexpr int32_t kResultLimit = 99999999;

class CHanafudaScreen {
public:
    CHanafudaScreen();
    ~CHanafudaScreen();
    CHanafudaScreen(const CHanafudaScreen&) = delete;
    CHanafudaScreen& operator=(const CHanafudaScreen&) = delete;

    void Release();
    void LoadLayouts();
    void BindItems();
    bool AreItemsBound() const { return layout1Bound != 0 && layout2Bound != 0; }
    void SetUpItems();

    void ShowItem(int32_t layout, int32_t item);
    void HideItem(int32_t layout, int32_t item);
    void ShowItems(uint32_t mask);
    void HideItems(uint32_t mask);
    bool IsItemShown(int32_t layout, int32_t item) const;

    void UpdateTitleMenu();
    void UpdateSettings();
    void StartWindowBlink() { window.StartBlink(kWindowBlinkFrames); }
    bool IsWindowBlinking() const { return window.IsBlinking(); }

    void DrawTitleMenu();
    void DrawOverlayMenu(int32_t cursor);
    void DrawRetryWindow(int32_t step, int32_t cursor);
    void DrawBackground();
    // The settings panel (the full one while the advanced level is open, else the basic one); read-only in
    // the overlay.
    void DrawSettings(int32_t readOnly);
    void DrawSettingsBasic(int32_t readOnly);
    void DrawPointsHeld();
    void DrawMessage(const char* text);
    // The dealer choice: the frame on the card under the cursor and the question to the player.
    void DrawDealerChoice(uint32_t frameTexture, const CCard* chosen, float framePosition[4]);
    // The dealer shown: the frame stays on the chosen card; once the cards lie still, both cards' months and
    // who deals.
    void DrawDealerShown(uint32_t frameTexture, CCard* const cards[2], int32_t chosen, int32_t dealer, bool cardsIdle,
                         float framePosition[4]);
    // Banner n of the second layout (1-14) with its backdrop; UpdateBanner is 1 once it has run out (at once
    // without a banner) and hides it.
    void StartBanner(int32_t n);
    int32_t UpdateBanner();
    // The koi-koi window: cursor 0 koi-koi, 1 stop; the human moves it, the CPU's answer is fed in.
    void ResetKoiKoiChoice();
    void UpdateKoiKoiChoice();
    void FeedKoiKoiChoice(int32_t decision);
    void DrawKoiKoiWindow();
    // Lists a player's combinations on the combination panel and returns their total, undoubled.
    int32_t DrawCombinations(uint32_t bits, uint64_t set, const char* name);

    // The button hint under the editable settings: decide and back.
    void DrawDecideBackHint();
    void DrawNames(const char* name0, const char* name1);
    void DrawMonth(int32_t round);
    void DrawScores(int32_t score0, int32_t score1);
    void DrawOptionLamps();
    // The match result, revealed line by line (1-5): the rounds, both names and scores, the verdict, the
    // stake and the total.
    void DrawMatchResult(int32_t lines, int32_t score0, int32_t score1, int32_t rounds, int32_t stake,
                         const char* name0, const char* name1);
    // Object `item` of layout 0 or 1, or null (not bound, or a layout that failed to load).
    CSEObj* Item(int32_t layout, int32_t item) const;
    // Prints a text into a text node of an item of the first layout, as a "%s" argument; colour 0 keeps the
    // node's own.
    void PrintInNode(int32_t item, uint32_t node, const char* text, uint32_t colour = 0);

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layouts[2] = {};
    CSEObj* items[2][kScreenItems] = {};
    uint32_t background = 0xFFFFFFFFu;
    int32_t layout1Bound = 0;
    int32_t layout2Bound = 0;
    int32_t layoutsLoaded = 0;
    int32_t titleCursor = 0;
    int32_t settingsRow = 0;
    int32_t difficulty = 0;
    int32_t stakeChoice = 0;
    int32_t doubleAtSeven = 0;
    int32_t sakeCombinations = 1;
    int32_t roundsChoice = 0;
    int32_t wrapStop = 0;
    int32_t valueWrapStop = 0;  // the same for the settings' left and right
    int32_t settingsPointed[2] = {-1, -1};  // the mouse's last setting and cell
    CSpriteSelectWindow window;
    uint32_t shown[2] = {};  // bit n: item n of that layout is showing
    int32_t backgroundDraws = 0;
    // What the last screens drew into the message window, the dealer frame and the month labels.
    const char* message = nullptr;
    DealerFrameDraw dealerFrame;
    int32_t banner = 0;
    int32_t bannerTimer = 0;
    int32_t koiKoiCursor = 0;
    int32_t koiKoiCount = 0;
    int32_t koiKoiWrapStop = 0;
    // What the combination panel shows: a name and a points text per line, and the line under the list.
    int32_t combinationLineCount = 0;
    char combinationNames[kCombinationLines][kCombinationTextBytes] = {};
    char combinationPoints[kCombinationLines][kCombinationTextBytes] = {};
    char combinationTotal[kCombinationTextBytes] = {};
    const char* combinationOwner = nullptr;
    char dealerMonths[2][kMonthTextBytes] = {};
    char resultLine5[kCombinationTextBytes] = {};  // the result's total line as last drawn

private:
    void DrawSettingsPanel(bool full, int32_t readOnly);
    void DrawChoiceList(float y, float height, const char* const* entries, int32_t count, int32_t cursor);
    void DrawDealerFrame(uint32_t frameTexture, const CCard* chosen, float framePosition[4]);
};

}  // namespace mngHanafuda
