// One seat of the tintiro table: its character kind, its bet as staked and as shown, its roll and its panel label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CCSEObjAll;
class CSEObj;

class CTintiroEntity {
public:
    // A chip transfer takes this long, in seconds at 60 frames a second.
    static constexpr float kTransferSeconds = 0.9f;
    // Labels of the seat's panel during the banker draw and the round.
    static constexpr uint32_t kPanelBanker = 1;
    static constexpr uint32_t kPanelPlayer = 2;

    CTintiroEntity();
    virtual ~CTintiroEntity();

    // Holdings never pass this, on the table or in the save data.
    static constexpr int32_t kHoldingsMax = 99999999;
    int32_t seatId = 0;
    int32_t talkId = 0;  // the seat's speaker id for talks
    int32_t kind = 0;
    char name[260] = "無名";
    bool isBanker = false;
    bool isThrowing = false;
    bool isDone = false;
    int32_t holdings = 0;
    float bet = 0.0f;
    float shownBet = 0.0f;
    int32_t colour = 0;
    int32_t rollCode = 0;
    uint32_t label = 0;
    uint32_t panelLabel = 0;
    bool panelsOut = false;

    // One frame of moving the shown bet by d towards bet + d; 1 once it has arrived.
    int32_t MoveShownBet(float d);
    // Before the table starts (and when the item window opens): the bound panel's box, roll icon and throw
    // indicator play from their first frame again and the label is hidden.
    virtual void IdleUpdate();
    // Every frame of the table: the panel is bound once, its parts move and are placed, the throw indicator
    // shows while the seat throws.
    virtual void TableUpdate();
    // The panel's objects on the table's layout "pjs_mg_chinchiro" for this seat (-1 for no seat).
    int32_t BoxObject() const { return seatId >= 0 && seatId <= 3 ? 10 - 3 * seatId : -1; }
    int32_t RollIconObject() const { return seatId >= 0 && seatId <= 3 ? 11 - 3 * seatId : -1; }
    // The panel's texts on the layout: name, shown bet and holdings, the throw under way (n = 1-3) and what a
    // throw that scored nothing was. Nothing while the seat's box is not on the layout.
    void DrawTexts(CCSEObjAll* layout, int32_t n) const;
    // The text of the shown bet and the holdings.
    void FormatBetText(char* out, size_t size) const;
    // The settled bet goes back to the seat's holdings: the stake with a win, what is left of it after a loss.
    void ApplySettlement();
    // Back to an empty seat: nobody named, 10,000 held.
    void Reset();
    // An opponent's seat at the visit's set-up: empty, 10,000 held, its panel on the layout. The table then
    // seats the opponent (Fill).
    void SetupOpponent(CCSEObjAll* tableLayout);
    // The seat's name, cut to fit; an absent or empty text leaves the name as it is.
    void SetName(const char* text);
    // The roll code and the faces the roll icon's three dice show for it (frames 0-5 for faces 1-6); a die
    // not shown for the code is hidden.
    void SetRollCode(int32_t code);
    int32_t iconFaces[3] = {2, 3, 4};
    bool iconShown[3] = {};
    // The banker's or a player's label for the round; a result's label waits for the round's outcome.
    void SetPanelLabel(uint32_t l) {
        panelLabel = l;
        label = 0;
    }
    void HidePanelLabel() {
        panelLabel = 0;
        label = 0;
    }
    // The label object's frame for what the panel shows now: 0 banker, 1 player, 2 won, 3 lost, 4 even; -1
    // hidden.
    int32_t LabelFrame() const;
    // The label object (an instance of the layout's object 12), made on the first table frame.
    std::unique_ptr<CSEObj> labelObject;
    int32_t shownLabelFrame = -1;
    // The panel's three parts move 470 units away from the table, on the seat's side, while a result shows.
    void SlideResultPanelIn() { SlidePanel(); }
    void SlidePanel();
    // The panel's parts are back at rest at once.
    void ResetPanel();
    static constexpr float kSlideDistance = 470.0f;
    // The panel's box, roll icon and throw indicator: their layout objects and rest, current and target
    // positions.
    struct PanelPart {
        int32_t object = -1;
        float rest[2] = {};
        float current[2] = {};
        float target[2] = {};
    };
    PanelPart panelParts[3];
    // The roll icon's dice are rolling: started once each round until the seat has thrown.
    bool rollIconRolling = false;
    bool panelBound = false;
    bool panelMoving = false;
    // The table's layout the panel is drawn on.
    CCSEObjAll* layout = nullptr;
    // Binds the panel to the layout's objects of the seat and places them at rest; false without the box.
    bool BindPanel();
    // One frame of the panel's parts moving to their targets (0.3 of the way), placed on the layout.
    void UpdatePanelParts();
};

// The player's seat (seat id 0): the current protagonist and the points it holds.
class CTintiroHodan final : public CTintiroEntity {
public:
    // The player's money is the den's points, counter 2 of the save data.
    static constexpr int32_t kCounterKind = 2;
    // The player's seat at the visit's set-up: empty, holding the points of counter 2, its panel on the layout.
    void SetupPlayer(CCSEObjAll* tableLayout);
    // Takes the current protagonist (its talk id, kind and name) and its points held (counter 2).
    void SetProtagonist();
    // One frame of the player's bet at the payout rate, typed into the stake window; 1 once the bet is made.
    int32_t UpdateBet(float payoutRate);
    // The stake window has been opened for the bet under way.
    bool stakeOpened = false;
    // The largest bet the stake window takes at a payout rate.
    static int32_t LargestBet(float payoutRate);
};

// How an opponent stakes: when it goes all in, what share of its holdings it bets and the least it bets.
enum class TintiroBetStyle : int32_t { kPlain, kBold, kCareful, kTimid, kSteady };

// Who can sit at the table as an opponent.
struct TintiroOpponentRow {
    int32_t talkId;
    int32_t kind;
    TintiroBetStyle style;
};
extern const TintiroOpponentRow kTintiroOpponents[10];

// A CPU opponent's seat (seat ids 1-3).
class CTintiroEnemy final : public CTintiroEntity {
public:
    static constexpr int32_t kStartHoldings = 10000;
    // The row of the opponent table seated here (0 is never drawn: its style is the plain one).
    int32_t row = 0;
    // The opponent's bet for the round from its holdings and style; the player being banker makes it bolder.
    void ChooseBet(bool playerIsBanker);
    // Takes the seat for the opponent of a row of the opponent table (its talk id, kind and name), holding
    // what the table gives it.
    void Fill(int32_t opponentRow, int32_t startHoldings);
    // The name of a row of the opponent table from the string table; null while it gives no text.
    static const char* RowName(int32_t opponentRow);
    // How the opponent of that name stakes: the rows are asked in the order 5, 8, 1, 3, 7, 6, 9, 2, 4 and the
    // first whose name it is gives the style; any other name stakes plainly.
    static TintiroBetStyle StyleOfName(const char* seatName);
};
