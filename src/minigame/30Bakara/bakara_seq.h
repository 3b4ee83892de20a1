// The coup sequence of the baccarat table: a state machine stepped once a frame by the manager, from the
// seating of the customers to the fade-out, with the squeeze, the item window and the rule pictures pushed
// over a running coup and resumed where they left it.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_unify.h"

namespace CardGame {
class CCard;
}

namespace mng_bakara {

class CBakaraManager;
class CPlayerBase;
class CBKCard;

enum : int32_t {
    kSeqIdle = 0,
    kSeqSeatCustomers = 1,
    kSeqWaitLoad = 2,
    kSeqGreeting = 3,
    kSeqChooseSide = 4,
    kSeqPlaceBet = 5,
    kSeqDealFirstCards = 6,
    kSeqPlayerSecondCard = 7,
    kSeqBankerSecondCard = 8,
    kSeqCheckNaturals = 9,
    kSeqPlayerThirdCard = 10,
    kSeqBankerThirdCard = 11,
    kSeqSettle = 12,
    kSeqContinueMenu = 13,
    kSeqLeave = 14,
    kSeqSqueeze = 15,
    kSeqUseItem = 16,
    kSeqRules = 17,
    kSeqStates = 18,
};

constexpr int32_t kReshuffleAt = 174;
constexpr int32_t kSeatShuffleSwaps = 100;
constexpr int32_t kLeaveFrames = 120;
constexpr int32_t kChooseSideWait = 120;
constexpr int32_t kSideTurnAngle = 2730;
constexpr float kSideTargetRadius = 0.01f;
constexpr int32_t kSqueezeLine = 33;
// The named story flag the first visit sets (and the pause manager's first-visit flags), and the one the
// continue menu sets.
constexpr int32_t kFirstVisitFlag = 1553;
constexpr uint32_t kFirstVisitPauseFlags = 6;
constexpr int32_t kContinueMenuFlag = 962;
constexpr const char* kStakeHeldLabel = "所持チップ";
constexpr const char* kStakeBetLabel = "賭けチップ";

// Swaps two distinct elements of list, drawn from the game's generator, 100 times; a list of at most one
// element is left alone (no two distinct indices exist).
void SwapShuffle(int32_t* list, int32_t n);

class CBakaraSeqMng final : public CUnifyType<CBakaraManager> {
public:
    struct StepRecord {
        int32_t state = 0;
        int32_t next = 0;
        int32_t entered = 1;
        int32_t finished = 0;
        int32_t firstPass = 1;
        int32_t squeezed = 0;
        int32_t timer = 0;
        int32_t value = -1;
    };
    class CSeqData {
    public:
        virtual ~CSeqData() = default;
        StepRecord current;
        StepRecord saved;
    };
    using Op = void (CBakaraSeqMng::*)();

    explicit CBakaraSeqMng(CBakaraManager* owner);
    virtual ~CBakaraSeqMng() = default;

    void Restart();
    void Step();
    bool CanInterrupt() const;
    void Interrupt(int32_t n);
    int32_t State() const { return data.current.state; }
    int32_t Next() const { return data.current.next; }
    const StepRecord& Current() const { return data.current; }
    StepRecord& Current() { return data.current; }
    const StepRecord& Saved() const { return data.saved; }

    void Goto(int32_t n);
    void PushGoto(int32_t n);
    void Resume();

    void DealToPlayer(int32_t count);
    void DealToBanker(int32_t count);
    void OpenPlayerCard(int32_t card, int32_t mark);
    void OpenBankerCard(int32_t card, int32_t mark);
    void BringPlayerCardToSqueeze(int32_t card, bool keepPlace);
    void BringBankerCardToSqueeze(int32_t card, bool keepPlace);

    float squeezePointer = 0.0f;

private:
    void EnterNothing() {}
    void UpdateNothing() {}
    void UpdateSeatCustomers();
    void UpdateWaitLoad();
    void EnterGreeting();
    void UpdateGreeting();
    void EnterChooseSide();
    void UpdateChooseSide();
    void EnterPlaceBet();
    void UpdatePlaceBet();
    void EnterDealFirstCards();
    void UpdateDealFirstCards();
    void EnterPlayerSecondCard() { EnterSecondCard(2); }
    void UpdatePlayerSecondCard() { UpdateSecondCard(2); }
    void EnterBankerSecondCard() { EnterSecondCard(1); }
    void UpdateBankerSecondCard() { UpdateSecondCard(1); }
    void EnterSecondCard(int32_t side);
    void UpdateSecondCard(int32_t side);
    void EnterCheckNaturals();
    void UpdateCheckNaturals();
    void EnterPlayerThirdCard();
    void UpdatePlayerThirdCard() { UpdateThirdCard(2); }
    void EnterBankerThirdCard();
    void UpdateBankerThirdCard() { UpdateThirdCard(1); }
    void UpdateThirdCard(int32_t side);
    void EnterSettle();
    void UpdateSettle();
    void EnterContinueMenu();
    void UpdateContinueMenu();
    void EnterLeave();
    void UpdateLeave();
    void EnterSqueeze();
    void UpdateSqueeze();
    void EnterUseItem();
    void UpdateUseItem();
    void EnterRules();
    void UpdateRules();

    void Deal(int32_t side);
    void OpenCard(int32_t side, int32_t card, int32_t mark);
    void BringToSqueeze(int32_t side, int32_t card, bool keepPlace);
    CPlayerBase* Hand(int32_t side) const;
    bool Backs(int32_t side) const;
    bool TableReady() const;
    bool CameraBusy() const;
    bool Confirmed() const;
    bool Cancelled() const;
    void Say(int32_t line);
    bool Talking() const;
    void EndTalk();
    void PlaySe(int32_t n);
    void FollowCard(const CBKCard* card);
    void AnnounceBanker();

    CBakaraManager* owner;
    CSeqData data;
    Op enter[kSeqStates];
    Op update[kSeqStates];
};

}  // namespace mng_bakara
