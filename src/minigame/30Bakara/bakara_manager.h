// The root of one visit to the baccarat table: it owns the coup sequence, the table's objects, the two hands,
// the seats and the bettors, steps them in a fixed order every frame and keeps the table lit.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/bakara_unify.h"

struct PadButtonState;

namespace mng_bakara {

class CBakaraSeqMng;
class CBakaraResourceMng;
class CSqueeze;

constexpr int32_t kBakaraActionId = 277;
constexpr int32_t kChipsCounter = 1;
constexpr int32_t kCurrentProtagonist = 4;
constexpr int32_t kMinimumStake = 1000;
constexpr int32_t kMaximumStake = 10000;
constexpr int32_t kVisitsCap = 999;
constexpr int32_t kPayoutCap = 99999999;
// A payout goes to the chips counter without a notice and counts as chips won (the chips-won counter, the
// protagonist's chip-income tally).
constexpr uint32_t kPayoutCounterFlags = 0x90000000u;
// The game data's baccarat record: after its version word, the payout total (the chips won) and the visit
// counter (the play count). The completion rows read the same bytes.
constexpr uint32_t kBaccaratRecordAt = 79524;
constexpr uint32_t kBaccaratPayoutTotalAt = kBaccaratRecordAt + 4;
constexpr uint32_t kBaccaratVisitsAt = kBaccaratRecordAt + 8;
// Named story flags of the table's chip goals: two conditions, and the met and missed flags.
constexpr int32_t kGoalFlagA = 1377;
constexpr int32_t kGoalFlagB = 1378;
constexpr int32_t kGoalMetFlag = 1393;
constexpr int32_t kGoalMissedFlag = 1394;
constexpr int32_t kGoalGainA = 1000;
constexpr int32_t kGoalGainB = 1500;
// Buttons of the manager's shortcuts and the score sheet's scroll.
constexpr uint32_t kRulesButton = 0x4;
constexpr uint32_t kItemButton = 0x8;
constexpr uint32_t kScrollUpButton = 0x40;
constexpr uint32_t kScrollDownButton = 0x80;
constexpr int32_t kSheetRows = 10;
// Rig modes of a coup's deal.
constexpr int32_t kRigPlayerNine = 0;
constexpr int32_t kRigBankerNine = 1;
constexpr int32_t kRigNone = 3;
constexpr int32_t kItemBankerNine = 538;
constexpr int32_t kItemPlayerNine = 539;

// The table's record counters of the game data.
int32_t BaccaratVisits();
int32_t BaccaratPayoutTotal();

// A winning stake's return: the stake plus stake times the side's rate in single precision, truncated;
// 0 for a lost bet.
int32_t Winnings(int32_t side, int32_t stake, int32_t lost);
// The place mark the camera looks at for a hand's card n (0, 1, anything later).
int32_t PlayerPlaceMark(int32_t n);
// (0, cos 10°, sin 10°): where the camera looks down at a card from.
BkVec4 BakaraCardViewOffset();
int32_t BankerPlaceMark(int32_t n);

class CBakaraManager final : public CUnify<CBakaraManager> {
public:
    CBakaraManager() = default;
    ~CBakaraManager() override;
    CBakaraManager(const CBakaraManager&) = delete;
    CBakaraManager& operator=(const CBakaraManager&) = delete;

    int32_t Initialize();
    void Update() override;
    void Draw(int32_t pass);
    void Release();
    void CheckStoryWinnings();

    // ---- table operations the sequence calls
    void NewCoup();
    void ChooseCpuBetKinds();
    void PlaceCpuBets();
    void ChooseCpuRemarks();
    // Seats from first up to (not including) end; the protagonist's and empty seats are skipped.
    void ShowCpuPanels(int32_t firstSeat, int32_t endSeat);
    void HideCpuPanels(int32_t firstSeat = 0, int32_t endSeat = kSeatCount);
    // The CPU seats whose HUD panels show: bits 0-10.
    int32_t CpuPanelsShown() const;
    void SettleCoup();
    int32_t GetPayout(const CCustomer* customer) const;
    void HideHands();
    // How the squeezed card stands for its side: 0 undecided, 1 ahead, 2 behind (or level for the Banker),
    // 3 level or no outlook.
    int32_t GetPlayerOutlook() const;
    int32_t GetBankerOutlook() const;
    // The rank of a card that brings the hand's shown total to the target; 13 when it would take a card
    // worth nothing and none is left in the shoe.
    int32_t GetRankForTotal(const CPlayerBase* hand, int32_t target) const;
    void CameraToBetView();
    void CameraToTableView();
    void CameraToPlayerPlace(int32_t card);
    void CameraToBankerPlace(int32_t card);
    // Opens the item-giving window on the talk host; false when there is none.
    bool OpenItemWindow();
    static void SetItemWindowTexts();
    // Whether the item window has closed, and the item it gave (0 for none).
    bool IsItemWindowClosed() const;
    int32_t GetChosenItem() const;
    CCustomerCPU* Cpu(int32_t i) const { return i >= 0 && i < cpuCount ? &cpuCustomers[i] : nullptr; }

    uint32_t savedPingPong = 2;
    CPlayer* playerSide = nullptr;
    CBanker* bankerSide = nullptr;
    CBakaraSeqMng* sequence = nullptr;
    CBakaraResourceMng* resources = nullptr;
    CSqueeze* squeeze = nullptr;
    CPlayTable* playTable = nullptr;
    CCustomerPlayer* playerCustomer = nullptr;
    CCustomerCPU* cpuCustomers = nullptr;
    int32_t result = kSideNone;
    int32_t lightId = 0;
    int32_t cpuCount = 0;
    int32_t sheetScroll = 0;
    float sheetScrollSpeed = 1.0f;
    int32_t rigMode = kRigNone;
    int32_t itemPromptFrames = 0;
    int32_t itemResultsBefore = 0;  // the talk host's item results before the item window opened
    int32_t initialized = 0;

private:
    template <typename F>
    void ForEachCpuSeat(int32_t first, int32_t end, F&& f);
    void ScrollSheet(const ::PadButtonState* pad);
    void LightTable();
};

}  // namespace mng_bakara
