// The table's 2-D display: seat plates, the round indicator, the dora strips, the waits panel, the result
// panel, menus, the standings and the player's money board. The table flow, the manual and the result screens
// ask it for one drawing each frame; the layouts' own drawing is the layout player's.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;
class CRenderTexture;
class CSpriteCursor;
class CHumanDraw;

constexpr int32_t kMjHandStripTiles = 20;
// Table points are drawn as points, never with the money sign.
constexpr int32_t kMjPointsAmountKind = 2;

namespace mng_mahjong {
class CMj2D {
public:
    static constexpr int32_t kLayouts = 3;
    static constexpr int32_t kMainObjects = 30;
    static constexpr int32_t kHandSlots = 14;
    static constexpr const char* kLayoutNames[kLayouts] = {"pjs_mg_mahjong01", "pjs_mg_mahjong02", "pjs_mg_mahjong04"};

    CMj2D() = default;
    virtual ~CMj2D();
    CMj2D(const CMj2D&) = delete;
    CMj2D& operator=(const CMj2D&) = delete;
    // Starts loading the three layouts (once).
    void Refresh();
    // Completes the set-up as the layouts come in: true once all three are built and dressed.
    bool IsReady();
    bool LayoutsBuilt() const { return setUp; }
    void Step() { ++steps; }
    // The frame's 2-D pass: the reset, then the prompts, plates and boards the prompt word asks for.
    void Draw2D();
    // Hides the main objects (all but 24) and the extra instances; nothing is shown until asked again.
    void ResetFrame();
    // The main-layout object, shown this frame (null when missing).
    CSEObj* ShowObject(int32_t index);
    CSEObj* MainObject(int32_t index) const;
    CSEObj* LayoutObject(int32_t layout, int32_t index) const;
    bool ObjectShown(int32_t index) const { return index >= 0 && index < kMainObjects && shown[index]; }
    // The button prompts, plates and boards chosen by the prompt word.
    void DrawPrompts();
    // The round name (round modulo 16) and the three counters (each modulo 100).
    void DrawRoundIndicator(int32_t round, int32_t a, int32_t b, int32_t c);
    // A seat's nameplate with its wind badge and its points (nothing for an empty seat or hidden points).
    void DrawSeatPlate(int32_t points, int32_t seat);
    // A menu of 1-5 entries (the quit option counted) with the cursor on the selected one.
    void DrawMenu(const char* const* texts, int32_t count, int32_t selected, bool withQuit);
    // A question centred on the screen in a window of its width, then the yes / no menu (0 yes, 1 no).
    void DrawDialog(const char* text, int32_t selected);
    float dialogWidth = 0.0f;
    // The rule page: four rows of a label and an on / off switch, the cursor frame on the selected row.
    void DrawRulePage(int32_t selected, const uint8_t* rules);
    // The scroll gauge of a result longer than the panel: the track between nodes 0x101 and 0x102 of object
    // 17 and the thumb over the nine lines shown from `value` (nothing for nine lines or fewer).
    void DrawGauge(int32_t value, int32_t max);
    struct Gauge {
        bool drawn = false;
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, thumbTop = 0.0f, thumbBottom = 0.0f;
    };
    Gauge lastGauge;
    // The first-place frame (object 24), shown when the player won the match; frame resets leave it.
    void ShowWinnerFrame();
    bool winnerFrameShown = false;
    // A seat's concealed tiles then its melds as a row of tile images at half size, centred on (x, y); a
    // meld tile laid sideways is turned as it lies on the table.
    void DrawHandStrip(int32_t seat, float x, float y);
    // The winner's row under the result panel.
    void DrawHandOfSeat(int32_t seat);
    struct StripTile {
        int32_t tile;
        float x, y;
        int32_t angle;
    };
    StripTile handStrip[kMjHandStripTiles] = {};
    int32_t handStripCount = 0;
    // The width of a text in half-width units (a full-width character counts two).
    static int32_t TextUnits(const char* text);
    CCSEObjAll* layouts[kLayouts] = {};
    bool layoutReady[kLayouts] = {};
    bool setUp = false;
    bool shown[kMainObjects] = {};
    CSEObj* slotBadges[4] = {};
    CSEObj* seatBadges[4] = {};
    CSEObj* handSlots[kHandSlots] = {};
    // The rule page's cursor frame drawn last: its row and width.
    int32_t ruleCursorRow = -1;
    float ruleCursorWidth = 0.0f;
    // The menu drawn last: the cursor's node.
    uint32_t menuCursorNode = 0;
    // The frame's tile-model drawing (the 3-D half of the HUD): while the player declares riichi, the kinds the
    // hand without the cursor tile waits on, in the waits popup.
    void Draw3D();
    // The waits popup at (1023, 46): one 44-pixel row per four kinds; the tiles drawn into the waits texture
    // four a row, each with its unseen copies as the frame of main object 16; the texture shown at half size.
    void DrawWaits();
    struct WaitsPanel {
        bool drawn = false;
        float height = 0.0f;
        int32_t tiles = 0;
    };
    WaitsPanel lastWaits;
    // The stage's overlay texture "s_sak_mahjong_always" over the whole screen (blend 1), when the stage is
    // present and loaded and has it.
    void DrawOverlay();
    int32_t overlayDraws = 0;
    // The portrait of a character of the opponent table, centred at (x, y) at `scale` of its 128 pixels;
    // nothing before the portraits are drawn or for a character outside the table.
    void ShowPortrait(int32_t character, float x, float y, float scale, uint16_t depth);
    // The 52 opponents' portraits: each frame until done the models are stepped while they load; once every
    // one is in, each is drawn once into its own texture and `portraitsReady` is set.
    void DrawPortraits();
    bool portraitsReady = false;
    // The render textures the tile models are drawn into (format 0x8110ED57): the dora and ura-dora strips
    // 512 x 128, the waits 512 x 512, the hand strip 2048 x 128; and the 52 portraits, 128 x 128 each.
    static constexpr uint32_t kTextureFormat = 0x8110ED57u;
    static constexpr int32_t kPortraits = 52;
    CRenderTexture* doraTexture = nullptr;
    CRenderTexture* uraDoraTexture = nullptr;
    CRenderTexture* waitsTexture = nullptr;
    CRenderTexture* handTexture = nullptr;
    CRenderTexture* portraits[kPortraits] = {};
    CHumanDraw* portraitModels[kPortraits] = {};
    // The rule screen's selection frame.
    CSpriteCursor* cursor = nullptr;
    // The player's money with its counting animation: one step every fourth frame, 5,000 / 1,000 / 100 or the
    // rest by the size of the gap; the board lingers 120 frames after the count (always shown with force).
    void DrawMoneyBoard(bool force);
    // The money board starts from the money the player holds now (outside the ranking mission).
    void StartMoneyBoard();
    // The caption and the amount, right-aligned at the board's place; the amount's size as fitted.
    void PrintMoneyBoard();
    int32_t moneyTextSize = 24;
    float moneyBoardWidth = 0.0f;
    // The announcement object a banner shows (0 ron, 1 self-draw, 2 pon, 3 chi, 4 kan, 5 riichi) at a seat.
    void Announce(int32_t object, int32_t seat) {
        announceObject = object;
        announceSeat = seat;
    }
    // The change of a seat's points beside its plate: "+%s" in green for a gain, "-%s" in red for a loss, the
    // amount in the large-number form; nothing for no change.
    void DrawScoreChange(int32_t delta, int32_t seat);
    // The result panel's lines: row 0-8 of the nine shown.
    void DrawYakuName(int32_t row, const char* text);
    void DrawYakuLine(int32_t row, int32_t han);
    void DrawYakuNameSliding(const char* text, int32_t row, float t);
    // A short message near a seat's screen slot: it comes in from the slot's far point over 15 frames.
    void DrawSeatMessage(const char* text, int32_t slot, int32_t frame);
    // The standings at the end of a match: the four seats in place order, the player's row marked, each with
    // its points.
    void DrawStandings();
    // The ranking board: `count` places from `first` (0-based) of the ladder, the player's row marked, the
    // arrows where more places lie, the defence streak while the player holds the top and the best streak.
    void DrawRanking(int32_t first, int32_t count);
    // One row of a board: place and unit in the row's colour, the name, the score, the highlight frame.
    void PrintBoardRow(CSEObj* board, int32_t row, int32_t place, int32_t colour, const char* name, const char* score,
                       int32_t character);
    // A layout node's evaluated centre; false when the object has no such node.
    static bool NodeCentre(CSEObj* o, uint32_t node, float& x, float& y);
    // The kinds the seat waits on with their unseen copies; whether there is any.
    bool ComputeWaits(int32_t seat);
    // The height of the waits panel: one 44-pixel row per four kinds.
    int32_t WaitsPanelHeight() const;
    // The result's totals: han, fu (or the limit's name instead), points; and the hide-window prompt.
    void DrawTotals(int32_t han, int32_t fu, int32_t points, const char* text);
    void DrawHidePrompt();
    // Prints a text at a node of an object (size, alignment and colour kept from the node when not given).
    void PrintAtNode(CSEObj* object, uint32_t node, const char* text, int32_t size, int32_t align, uint32_t colour);
    struct Totals {
        bool shown = false;
        int32_t han = 0, fu = 0, points = 0;
        const char* text = nullptr;
    };
    Totals lastTotals;
    bool hidePromptShown = false;
    // The dora indicators (the even dead-wall slots shown so far), or with labelOnly only the label; the
    // ura-dora indicators under them, only with the ura-dora rule.
    void DrawDoraStrip(bool labelOnly);
    void DrawUraDoraStrip(bool labelOnly);
    // The strip's tiles at half size, ending left of its label (`labelChars` characters wide).
    void DrawStripTiles(uint32_t labelNode, const int32_t* tiles, int32_t count, int32_t labelChars);
    int32_t doraStrip[5] = {}, doraStripCount = 0, uraStrip[5] = {}, uraStripCount = 0;
    bool doraLabel = false, uraLabel = false;
    // How many ura-dora indicators the result reveals: none without the ura-dora rule, as many as the dora
    // indicators with the kan-ura rule, else one.
    static int32_t UraDoraShown();
    // The layout nodes of a menu of `count` entries (1-5); the number of nodes written.
    static int32_t MenuNodes(int32_t count, uint32_t (&out)[5]);

    // Display switches the table tasks turn on and off (0x4 the seats' points).
    uint32_t flags = 0;
    // The player's hand as the HUD marks it: bit 31 - i for the cursor tile and the tiles of the chosen option.
    uint32_t highlightBits = 0;
    int32_t announceObject = -1, announceSeat = -1;
    // Panels drawn this frame: the round info and the seats' points.
    int32_t roundInfoDraws = 0, pointsDraws = 0;
    int32_t steps = 0, draws2D = 0, draws3D = 0, moneyBoards = 0, lastForce = -1;
    // The money board.
    int32_t moneyShown = 0, moneyStepCount = 0, moneyLinger = 0;
    bool moneyBoardShown = false;
    struct Wait {
        int32_t tile, unseen;
    };
    Wait waits[34] = {};
    int32_t waitCount = 0;
    bool hasWaits = false;
    // The score changes drawn this frame, by seat (text empty: none), and their colours.
    char scoreChangeText[4][24] = {};
    uint32_t scoreChangeColour[4] = {};
    // The result panel's rows drawn this frame: name, han (0 none) and the slide fraction (1 settled).
    const char* yakuName[9] = {};
    int32_t yakuHan[9] = {};
    float yakuSlide[9] = {};
    void ClearYakuRows() {
        for (int32_t r = 0; r < 9; ++r) {
            yakuName[r] = nullptr;
            yakuHan[r] = 0;
            yakuSlide[r] = 0.0f;
        }
    }
    // The seat message drawn last: its window's centre, alpha and width.
    struct SeatMessage {
        const char* text = nullptr;
        int32_t slot = -1;
        float x = 0.0f, y = 0.0f, alpha = 0.0f, width = 0.0f;
    };
    SeatMessage lastSeatMessage;
    // The ranking board drawn last.
    struct RankingRow {
        int32_t place = 0;  // 1-based
        int32_t character = -1;
        int32_t colour = 0;  // 14 the player on top, 15 the player elsewhere, 1 the others
        int32_t trend = 0;
        char placeText[24] = {};
    };
    struct RankingBoard {
        RankingRow rows[30];
        int32_t rowCount = 0;
        bool upArrow = false, downArrow = false;
        bool streakShown = false, streakBadge = false;  // the streak text, or from 100 the badge alone
        char streakText[48] = {};
        char bestText[48] = {};
    };
    RankingBoard lastRanking;
    struct StandingRow {
        int32_t place = 0, seat = -1, character = -1, colour = 0;
        char pointsText[24] = {};
    };
    StandingRow lastStandings[4];
    int32_t standingRows = 0;
    void ClearScoreChanges() {
        for (int32_t s = 0; s < 4; ++s) {
            scoreChangeText[s][0] = '\0';
            scoreChangeColour[s] = 0;
        }
    }
};
}  // namespace mng_mahjong
