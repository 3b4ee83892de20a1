// The seats of the oichokabu table: what every seat keeps and the turn operations the game flow calls on
// the current player; seat 0 is the human, seats 1 to 3 the CPU opponents.
#pragma once

#include <cstdint>

namespace mngHanafuda {
class CCard;
}

class CSIXAXISListener;
class CSpriteSelectWindow;

// Frames of a choice window's decision blink.
constexpr int32_t kOichokabuBlinkFrames = 60;
constexpr uint32_t kOichokabuTurnCardCue = 0x28B0016;
constexpr uint32_t kOichokabuCursorCue = 0x10001;
constexpr uint32_t kOichokabuDecideCue = 0x10003;
constexpr uint32_t kOichokabuCancelCue = 0x10000;

class COichokabuPlayerBase {
public:
    explicit COichokabuPlayerBase(int32_t seatNumber);
    virtual ~COichokabuPlayerBase() = default;
    COichokabuPlayerBase(const COichokabuPlayerBase&) = delete;
    COichokabuPlayerBase& operator=(const COichokabuPlayerBase&) = delete;

    virtual void StartTurn(int32_t announce);
    virtual void UpdateBoxChoice();
    virtual void TakeDealerFirstCard();
    virtual void UpdateBoxDraw();
    virtual bool WantsThirdCard() { return false; }
    virtual void DrawMarker() {}
    virtual void DrawDrawWindow() {}
    virtual const char* GetDisplayName() { return ""; }
    virtual void BeginSettlement();
    virtual void UpdateShowdown();
    virtual void UpdateShowdownAfterDraw();
    virtual void PlayGreeting() {}
    virtual void PlayDealerCall() {}
    virtual void PlayTurnVoice() {}
    virtual void PlayChallengeVoice() {}
    virtual void UpdateDealerDraw();
    virtual void DrawDealerDrawWindow() {}
    virtual void PlayHandVoice(int32_t kind) { (void)kind; }
    virtual uint32_t GetVoiceCue(int32_t index) {
        (void)index;
        return 0;
    }

    bool IsHuman() const { return seat == 0; }
    // The kind of the seat's hand (the dealer's three slots for the dealer); true for a special hand.
    bool EvaluateHand();
    void RevealCards();
    int32_t GetVisibleTotal() const;
    void ShowHandKind();
    void SetSettled(uint32_t hasWon);
    // The dealer settles one owner by the table's rule against its own cards, with the owner's total.
    // Returns whether the dealer won by a special hand over an ordinary one.
    bool SettleOwner(COichokabuPlayerBase* owner, int32_t ownerTotal);
    void DrawNamePlate();
    // Takes the box (a taken box is replaced by a random free one); refused when all four are taken.
    bool ChooseBox(int32_t wanted);
    void CancelBoxChoice();
    void DealDealerSecondCard();
    void PlayHouseBox();
    void ResetLook();
    void UpdateStampTimers();
    void DrawLookCard();
    bool IsVoiceSheetReady() const;

    int32_t seat = 0;
    int32_t dealer = 0;
    int32_t done = 0;
    int32_t timer = 0;
    int32_t box = -1;
    int32_t firstValue = 0;
    int32_t thirdValue = 0;
    int32_t secondValue = 0;
    uint32_t total = 0;
    uint32_t freeBoxTotal = 0;
    int32_t stake = 0;
    int32_t roundResult = 0;
    int32_t drawState = 0;
    mngHanafuda::CCard* lookCard = nullptr;
    int32_t thirdFaceDown = 0;
    int32_t namePlateObject = 0;
    uint32_t namePlateNode = 0;
    int32_t chosen = 0;
    int32_t betting = 0;
    uint32_t handKind = 0;
    uint32_t won = 0;
    uint32_t settlementTimer = 0;
    int32_t settled = 0;
    uint32_t drawRequest = 0;
    uint32_t challengeTarget = 0xFFFFFFFFu;
    int32_t cueSheet = 0;
    uint32_t cueBase = 0;
    uint32_t stampTimer = 0;
    uint32_t cueTimer = 0;
    int32_t handFinished = 0;

protected:
    // The next card from the deck into slot 1 or 2 of the seat's box; its value goes to the seat's total.
    mngHanafuda::CCard* DealToBox(int32_t slot, int32_t delay);
    // The next card face-up into a dealer slot.
    mngHanafuda::CCard* DealToDealer(int32_t slot);
    // Box-draw states 2 to 4, shared by the human and the CPU seats.
    void DrawThirdCard(int32_t delay, int32_t wait);
    void TurnThirdCard(int32_t wait);
    void FinishBoxDraw();
    // The seat's badge turns to its won or lost picture.
    void ShowStamp();
    // The seat's voice sheet, held for the seat's life (released exactly as often as it was acquired).
    void AcquireVoiceSheet();
    void ReleaseVoiceSheet();
    bool voiceSheetHeld = false;
};

// Seat 0.
class COichokabuPlayerHodan final : public COichokabuPlayerBase {
public:
    COichokabuPlayerHodan();
    ~COichokabuPlayerHodan() override;
    void StartTurn(int32_t announce) override;
    void UpdateBoxChoice() override;
    void UpdateBoxDraw() override;
    void DrawMarker() override;
    void DrawDrawWindow() override;
    const char* GetDisplayName() override;
    void BeginSettlement() override;
    void UpdateShowdown() override;
    void UpdateShowdownAfterDraw() override;
    void PlayGreeting() override;
    void UpdateDealerDraw() override;
    void DrawDealerDrawWindow() override;
    void PlayHandVoice(int32_t kind) override;
    uint32_t GetVoiceCue(int32_t index) override { return cueBase | uint32_t(index); }

    CSIXAXISListener* listener = nullptr;
    uint32_t cursor = 0;
    uint32_t drawCursor = 0;
    int32_t drawWindowShown = 0;
    int32_t showdownRunning = 0;
    CSpriteSelectWindow* window = nullptr;
    uint32_t dealerDrawCursor = 0;
    int32_t markerHidden = 0;
    int32_t markerAlpha = 255;
    int32_t markerAlphaStep = 8;
    int32_t markerSteady = 0;
    int32_t heldLeftStop = 0;
    int32_t leftWrapAllowed = 0;
    int32_t heldRightStop = 0;
    int32_t rightWrapAllowed = 0;
    int32_t drawDeciding = 0;
    int32_t dealerDrawDeciding = 0;
    int32_t blink = 0;  // frames left of the open window's decision blink
    int32_t mouseInner = -1;  // the grid item last under the mouse
    int32_t mouseOuter = -1;

private:
    // Moves the cursor one box left (-1) or right (+1) among the boxes `allowed` accepts, by the wrap rule.
    template <typename Allowed>
    void MoveCursor(uint32_t pressedLeft, uint32_t pressedRight, Allowed allowed);
    bool IsUnsettledOtherOwner(int32_t boxIndex) const;
};

// Seats 1 to 3: the three levels and the nine named opponents.
class COichokabuPlayerEnemyBase : public COichokabuPlayerBase {
public:
    COichokabuPlayerEnemyBase(int32_t seatNumber, int32_t sheet, uint32_t base);
    ~COichokabuPlayerEnemyBase() override;
    void UpdateBoxChoice() override;
    void UpdateBoxDraw() override;
    void DrawMarker() override;
    void UpdateShowdown() override;
    void UpdateShowdownAfterDraw() override { UpdateShowdown(); }
    void PlayGreeting() override;
    void PlayDealerCall() override;
    void PlayTurnVoice() override;
    void PlayChallengeVoice() override;
    void UpdateDealerDraw() override { done = 1; }
    virtual void ChooseBoxAndBet() = 0;
    virtual void ChooseChallenge();

    // The value of box j's face-up first card when it is free, -1 when taken.
    int32_t FreeBoxValue(int32_t j) const;

    int32_t voiceHandle = -1;
    int32_t voiceWait = 0;

protected:
    // A free box by `Next` & 3 draws; -1 when none is free.
    int32_t RandomFreeBox() const;
    // A box from the free ones at `Next` modulo their count, drawn again while it shows `avoid` (or `avoid2`),
    // at most 61 draws in all.
    int32_t PickFree(int32_t avoid, int32_t avoid2) const;
    void TakeBoxWithStake(int32_t boxIndex, int32_t stakeValue);
    // Targets the seat with the settlement timer of its kind, with or without the balloon.
    void Target(COichokabuPlayerBase* s, bool balloon);
};

// Levels 1 and 2 stand for the rest of the turn once they refused a card.
class COichokabuPlayerEnemyLevel1 : public COichokabuPlayerEnemyBase {
public:
    using COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase;
    void StartTurn(int32_t announce) override;
    bool WantsThirdCard() override;
    void ChooseBoxAndBet() override;
    int32_t standLatch = 0;
};
class COichokabuPlayerEnemyLevel2 : public COichokabuPlayerEnemyBase {
public:
    using COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase;
    void StartTurn(int32_t announce) override;
    bool WantsThirdCard() override;
    void ChooseBoxAndBet() override;
    int32_t standLatch = 0;
};
class COichokabuPlayerEnemyLevel3 : public COichokabuPlayerEnemyBase {
public:
    using COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase;
    void StartTurn(int32_t announce) override;
    bool WantsThirdCard() override;
    void ChooseBoxAndBet() override;
    void ChooseChallenge() override;
    int32_t dealerDrawDecision = 0;
};

// The display name of an opponent: its entry of the character name table.
const char* OichokabuOpponentName(int32_t entry);

#define OICHOKABU_OPPONENT(Name, Level, Seat, Sheet, Base, Entry)               \
    class Name final : public Level {                                           \
    public:                                                                     \
        Name() : Level(Seat, Sheet, Base) {}                                    \
        const char* GetDisplayName() override { return OichokabuOpponentName(Entry); } \
    };
OICHOKABU_OPPONENT(COichokabuPlayerEnemyBessik, COichokabuPlayerEnemyLevel1, 1, 658, 0x2920000u, 5)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyIspen, COichokabuPlayerEnemyLevel1, 2, 657, 0x2910000u, 6)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyElvast, COichokabuPlayerEnemyLevel1, 3, 652, 0x28C0000u, 7)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyJuvrel, COichokabuPlayerEnemyLevel2, 1, 654, 0x28E0000u, 8)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyKestrum, COichokabuPlayerEnemyLevel2, 2, 653, 0x28D0000u, 9)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyDorvan, COichokabuPlayerEnemyLevel2, 3, 660, 0x2940000u, 10)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyFanric, COichokabuPlayerEnemyLevel3, 1, 655, 0x28F0000u, 11)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyGilmet, COichokabuPlayerEnemyLevel3, 2, 652, 0x28C0000u, 12)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyHurdal, COichokabuPlayerEnemyLevel3, 3, 656, 0x2900000u, 13)
#undef OICHOKABU_OPPONENT
