// The cloth action (id 5): the single per-frame driver of all cloth. It keeps the per-character cloth sets
// and the stage cloth objects and, each frame, calculates the sets that hold bone cloth on the main thread
// while a background task updates the stage cloth and the sets of mesh cloth only. The task is joined at
// the end of the action manager's frame, before any scene pass draws or prepares cloth.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CClothHuman;
class CClothObjStage;

constexpr int32_t kClothActionId = 5;
constexpr uint32_t kClothSetListCapacity = 2048;
constexpr uint32_t kStageClothListCapacity = 256;
constexpr int32_t kClothTaskNone = int32_t(0x80004005u);
constexpr uint32_t kClothSkipMode = 19;

// A parameter holder with no data; the tuning lives in the set-up records and the object defaults.
class CClothParam {
public:
    virtual ~CClothParam() = default;
};

class CActionCloth : public CActionBase {
public:
    CActionCloth(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionCloth() override;

    void Update() override {}
    void Draw() override {}
    void CreateDrawNode() override;

    // The live cloth action (id 5), or null.
    static CActionCloth* Get();

    // Registration by the members; false (and reported) when the list is full.
    bool AddSet(CClothHuman* set);
    void RemoveSet(CClothHuman* set);
    bool AddStageCloth(CClothObjStage* object);
    void RemoveStageCloth(CClothObjStage* object);
    uint32_t SetCount() const { return m_setCount; }
    uint32_t StageClothCount() const { return m_stageCount; }
    CClothHuman* SetAt(uint32_t i) const { return i < m_setCount ? m_sets[i] : nullptr; }
    CClothObjStage* StageClothAt(uint32_t i) const { return i < m_stageCount ? m_stage[i] : nullptr; }

    // Starts the frame's cloth: the background part on a task thread (or inline), then the synchronous sets.
    void StartClothFrame();
    // The background part: stage cloth, then the sets of mesh cloth only (and empty sets).
    void RunClothTask();
    // Waits for a pending background part.
    void FinishClothFrame();
    void RequestWarmupAll(uint8_t flag);
    // Sets the reset word of every registered cloth set: its next calculation starts from rest.
    void SetResetAll(uint32_t value);
    int32_t TaskState() const { return m_taskState; }
    // Waits for a pending background part before a list or a set it walks changes (a human made or deleted
    // in a late update); nothing from inside the background part itself.
    void JoinBeforeChange();

private:
    CClothHuman* m_sets[kClothSetListCapacity] = {};
    uint32_t m_setCount = 0;
    CClothObjStage* m_stage[kStageClothListCapacity] = {};
    uint32_t m_stageCount = 0;
    CClothParam* m_param = nullptr;
    int32_t m_taskState = kClothTaskNone;
};
