// Survival tag: the manager action (212) and the game's manager, with its eight-state sequence, the play and
// order timers, the freeze rule, the mail start and end, the order schedule and the bonus item.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/07Bowling/bowling_unify.h"

class CActionTimer;
class reactive_object;

namespace survival_tag {

class CResourceManager;
class CMailManager;
class COrderManager;
class CHunterManager;
class CSurvivalTagManager;

constexpr int32_t kTagActionId = 212;
constexpr int32_t kPlayTimerActionId = 192;
constexpr int32_t kOrderTimerActionId = 193;
constexpr int32_t kProtagonistActionId = 218;
constexpr int32_t kHelpActionId = 226;
constexpr uint32_t kOrderFrames = 10800;
constexpr uint32_t kRoundOrders = 37;
constexpr uint32_t kShortGameOrders = 10;

using mng_bowling::CUnify;
using mng_bowling::CUnifyType;

class CSurvivalTagSeqMng : public CUnifyType<CSurvivalTagManager> {
public:
    // A state record: current (8 none), requested next (0 none), enter pending, changed.
    struct Record {
        int32_t current = 8;
        int32_t next = 0;
        int32_t spare0 = 0;
        int32_t enterPending = 1;
        int32_t spare1 = 0;
        int32_t changed = 1;
        int32_t spare2 = 0;
    };
    class CSeqData : public CUnifyType<CSurvivalTagManager> {
    public:
        explicit CSeqData(CSurvivalTagManager* manager = nullptr) : CUnifyType<CSurvivalTagManager>(manager) {}
        virtual ~CSeqData() = default;
        void Push() {
            saved = current;
            current = Record{};
        }
        void Pop() {
            current = saved;
            saved = Record{};
        }
        Record current;
        Record saved;
    };
    using Handler = void (*)(CSurvivalTagSeqMng*);

    explicit CSurvivalTagSeqMng(CSurvivalTagManager* manager);
    virtual ~CSurvivalTagSeqMng() = default;
    void Request(int32_t state, int32_t reset);
    void ApplyNext();
    // A handler's change of state: takes effect on the next frame.
    void Change(int32_t state) { Request(state, 1); }
    void Update();
    void UpdatePlay();
    int32_t State() const { return data.current.current; }

    CSeqData data;
    Handler handlers[16] = {};
};

class CSurvivalTagManager : public CUnify<CSurvivalTagManager> {
public:
    CSurvivalTagManager();
    ~CSurvivalTagManager() override;
    CSurvivalTagManager(const CSurvivalTagManager&) = delete;
    CSurvivalTagManager& operator=(const CSurvivalTagManager&) = delete;

    // 1 when every part was made; 0 leaves the game idle (never ready, no update).
    int32_t Initialize();
    void Finalize();
    void Update() override;
    void Draw();
    int32_t IsReady() const;

    uint32_t GetClearedOrderTotal() const { return rounds * kRoundOrders + clearedInRound; }
    uint32_t GetSavedTime() const { return savedTime != nullptr ? *savedTime : 0; }
    int32_t IsFailed() const;
    int32_t IsFinished() const;
    int32_t IsChaseSucceeded() const;
    int32_t IsPlayable() const;
    void OnTouchObject(const reactive_object* object);
    // The bonus reached by a model-name key (the 16-byte form reactive objects keep).
    void OnTouchModelKey(const uint8_t key[16]);

    void CheckOrder();
    void ScheduleMails();
    int32_t IsRoundComplete() const;
    void StartNextRound();
    void LeaveFirstPersonCamera();
    void StartOrderTimer(int32_t minutes, int32_t seconds);
    void AddSavedTime();
    int32_t IsPlayTimeReached(uint32_t frames) const;
    void UpdateBonus();

    static CActionTimer* PlayTimer();
    static CActionTimer* OrderTimer();

    int32_t variant = 2;
    int32_t hurry = 0;
    int32_t firstHelpPending = 1;
    uint32_t clearedInRound = 0;
    uint32_t rounds = 0;
    CResourceManager* resources = nullptr;
    CMailManager* mail = nullptr;
    COrderManager* orders = nullptr;
    CHunterManager* hunters = nullptr;
    uint32_t* savedTime = nullptr;
    CSurvivalTagSeqMng* sequence = nullptr;
    int32_t bonusActive = 0;
    uint32_t bonusFrames = 0;
    int32_t initialized = 0;

private:
    void StartMail();
    void EndMail();
    void ApplyFreeze();
};

}  // namespace survival_tag

class CActionSurvivalTagManager final : public CActionBase {
public:
    CActionSurvivalTagManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalTagManager() override;
    void OnFirstFrame() override {}
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    survival_tag::CSurvivalTagManager* GetManager() const { return m_manager; }
    int32_t IsReady() const { return m_manager != nullptr ? m_manager->IsReady() : 0; }
    // What the mission reads to choose its end once the player is caught: the game's variant (1 the long
    // game, whose end moves the story on; 0 the short game, which goes to the prize screen; 2 before setup).
    int32_t GetResult() const { return m_manager != nullptr ? m_manager->variant : 2; }

private:
    survival_tag::CSurvivalTagManager* m_manager = nullptr;
};
