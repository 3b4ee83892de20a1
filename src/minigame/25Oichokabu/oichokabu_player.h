// The seats of the oichokabu table: what every seat keeps and the turn operations the game flow calls on
// the current player; seat 0 is the human, seats 1 to 3 the CPU opponents.
#pragma once

#include <cstdint>

namespace mngHanafuda {
class CCard;
}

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
};

// Seat 0.
class COichokabuPlayerHodan final : public COichokabuPlayerBase {
public:
    COichokabuPlayerHodan();
    void StartTurn(int32_t announce) override;
    void UpdateBoxChoice() override;
    uint32_t GetVoiceCue(int32_t index) override { return cueBase | uint32_t(index); }
};

// Seats 1 to 3: the three levels and the nine named opponents.
class COichokabuPlayerEnemyBase : public COichokabuPlayerBase {
public:
    COichokabuPlayerEnemyBase(int32_t seatNumber, int32_t sheet, uint32_t base);
    void UpdateBoxChoice() override;
    virtual void ChooseBoxAndBet();
};

class COichokabuPlayerEnemyLevel1 : public COichokabuPlayerEnemyBase {
public:
    using COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase;
};
class COichokabuPlayerEnemyLevel2 : public COichokabuPlayerEnemyBase {
public:
    using COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase;
};
class COichokabuPlayerEnemyLevel3 : public COichokabuPlayerEnemyBase {
public:
    using COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase;
};

#define OICHOKABU_OPPONENT(Name, Level, Seat, Sheet, Base) \
    class Name final : public Level {                      \
    public:                                                \
        Name() : Level(Seat, Sheet, Base) {}               \
    };
OICHOKABU_OPPONENT(COichokabuPlayerEnemyBessik, COichokabuPlayerEnemyLevel1, 1, 658, 0x2920000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyIspen, COichokabuPlayerEnemyLevel1, 2, 657, 0x2910000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyElvast, COichokabuPlayerEnemyLevel1, 3, 652, 0x28C0000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyJuvrel, COichokabuPlayerEnemyLevel2, 1, 654, 0x28E0000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyKestrum, COichokabuPlayerEnemyLevel2, 2, 653, 0x28D0000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyDorvan, COichokabuPlayerEnemyLevel2, 3, 660, 0x2940000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyFanric, COichokabuPlayerEnemyLevel3, 1, 655, 0x28F0000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyGilmet, COichokabuPlayerEnemyLevel3, 2, 652, 0x28C0000u)
OICHOKABU_OPPONENT(COichokabuPlayerEnemyHurdal, COichokabuPlayerEnemyLevel3, 3, 656, 0x2900000u)
#undef OICHOKABU_OPPONENT
