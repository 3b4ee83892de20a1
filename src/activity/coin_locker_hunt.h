// The coin-locker key hunt: at a bank of 50 lockers the view switches to a fixed camera on the bank, the
// player moves a cursor over the doors, opens the door of a locker whose key he holds, takes the item inside
// (or sends it to the item box when the bag is full, or returns it to the locker), and finally gets his
// camera and HUD back. The street bank (action id 84) and the underground arcade bank (85) differ only in
// their constants.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CSIXAXISListener;
class CFileCoinLocker;
class CCameraCoinLocker;

constexpr int32_t kCoinLockerHazuroActionId = 84;
constexpr int32_t kCoinLockerPellunActionId = 85;
// The id that lets the bank be chosen from where the player stands.
constexpr int32_t kCoinLockerAnyBankId = 315;
constexpr int32_t kCoinLockerDoorsPerBank = 50;
constexpr int32_t kCoinLockerColumns = 10, kCoinLockerRows = 5;
constexpr const char* kCoinLockerTablePath = "data/scenario%s/coinlocker.bin";
constexpr const char* kCoinLockerCameraName = "CCameraCoinLocker";
constexpr int32_t kCoinLockerAchievement = 15;
constexpr int32_t kCoinLockerAchievementLockers = 5;
constexpr int32_t kCoinLockerCompletionId = 796;

// The hunt's states.
enum CoinLockerState : int32_t {
    kLockerEnter = 2,
    kLockerReady = 3,
    kLockerChoose = 4,
    kLockerOpen = 6,
    kLockerBack = 7,
    kLockerTake = 8,
    kLockerOffer = 9,
    kLockerAnswer = 10,
    kLockerSent = 11,
    kLockerReturned = 12,
    kLockerLeave = 13,
    kLockerEnd = 14,
};

class CActionCoinLockerBase : public CActionBase {
public:
    CActionCoinLockerBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionCoinLockerBase() override;

    virtual int32_t GetIndexBase() const = 0;
    virtual bool HasStage() const;
    virtual void GetViewEye(float out[4]) const = 0;
    virtual void GetViewTarget(float out[4]) const = 0;
    virtual int32_t GetViewHeading() const = 0;
    virtual float GetViewFov() const = 0;
    virtual void SetZoomPoint(const float point[4]);
    virtual int32_t GetDistrict() const = 0;
    virtual void CountEmptied() = 0;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    int32_t LocalDoor() const { return m_column + 10 * m_row; }
    int32_t Locker() const { return GetIndexBase() + LocalDoor(); }
    CFileCoinLocker* GetTable() const { return m_table; }
    // The text the state shows under the talk window (the empty text when none).
    const char* StateText() const;

    int32_t m_state = 0;
    int32_t m_nextState = kLockerEnter;
    int32_t m_column = 0, m_row = 0;
    int32_t m_timer = 0;
    int32_t m_item = 1179;
    int32_t m_wait = 0;
    int32_t m_freeBoxSlots = 0;
    int32_t m_cameraId = -1;
    int32_t m_zoomPosition = 0, m_zoomStep = 0;
    int32_t m_entryBlend = 0;
    float m_entryStep = 0.0f;
    float m_zoomEye[4] = {}, m_zoomTarget[4] = {};
    int32_t m_zoomActive = 0;
    float m_startEye[4] = {};
    float m_startTarget[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float m_startFov = 0.0f;
    int32_t m_showOpened = 0;
    int32_t m_doorStarted = 0;
    // The item box had no room for the taken item (it went back into the locker).
    bool m_boxFull = false;

private:
    void RunState();
    void Choose();
    void Take();
    void RefreshDoors();
    void FocusDoor();
    void FinishTake();
    void CloseDoorOfLocker();
    void OpenTalkWindow();
    void CloseTalkWindow(int32_t command);
    void BlendCamera();
    // Gives back what the hunt holds from the game (the talk block, the hidden HUD, the stopped street walkers,
    // the bank's look and the suspended parent), each once: by the end state, or by the destructor of a hunt
    // ended before it left. The bank's doors close with their cue only when the hunt leaves on its own.
    void GiveBackHold(bool leaving);
    CActionBase* HeldParent() const;
    bool OpenedBit(int32_t locker) const;
    void SetOpenedBit(int32_t locker, bool on);

    CSIXAXISListener* m_listener = nullptr;
    CFileCoinLocker* m_table = nullptr;
    // Raised by the entry state: the talk block, the HUD hide count, the walkers and the bank's cursor.
    bool m_holdsGame = false;
    // The bank it holds, kept for the destructor (the bank classes are gone by then).
    int32_t m_heldDistrict = 0, m_heldIndexBase = 0;
    // The parent suspended by the constructor, found again by its id slot and serial (a destroyed hunt is
    // already unlinked from it).
    CActionBase* m_suspendedParent = nullptr;
    int32_t m_parentSlot = -1;
    uint32_t m_parentSerial = 0;
};

class CActionCoinLockerHazuro final : public CActionCoinLockerBase {
public:
    using CActionCoinLockerBase::CActionCoinLockerBase;
    int32_t GetIndexBase() const override { return 0; }
    void GetViewEye(float out[4]) const override;
    void GetViewTarget(float out[4]) const override;
    int32_t GetViewHeading() const override { return -16333; }
    float GetViewFov() const override { return 55.0f; }
    int32_t GetDistrict() const override { return 0; }
    void CountEmptied() override;
};

class CActionCoinLockerPellun final : public CActionCoinLockerBase {
public:
    using CActionCoinLockerBase::CActionCoinLockerBase;
    int32_t GetIndexBase() const override { return 50; }
    void GetViewEye(float out[4]) const override;
    void GetViewTarget(float out[4]) const override;
    int32_t GetViewHeading() const override { return -17345; }
    float GetViewFov() const override { return 36.48f; }
    int32_t GetDistrict() const override { return 1; }
    void CountEmptied() override;
};

// Creates a hunt under the action the parent index names in the id table: 84 or 85 as given, or for 315 the
// street bank unless the player stands more than 0.1 below the reference height of the stage's area.
CActionBase* CreateCoinLockerHunt(int32_t id, int32_t parentIndex);
// The bank id 315 resolves to.
int32_t ChooseCoinLockerBank(int32_t id);
