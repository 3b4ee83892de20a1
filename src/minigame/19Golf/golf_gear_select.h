// The golf gear screen (action 236): one club set out of four and one ball out of two; the rental set and
// ball always, the others when owned. The choice with the protagonist gives the distance, spin and lie levels,
// shown as gauges and, on confirmation, saved in the golf block with the item ids of the chosen gear.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

constexpr int32_t kGolfGearSelectActionId = 236;
constexpr const char* kGolfGearSelectLayout = "pjs_mg_golf_gear_select";
constexpr int32_t kGolfGearChosenFlag = 940;

// Distance, spin and lie.
struct GolfGearStats {
    int8_t stat[3];
};
extern const GolfGearStats kGolfProtagonistBase[4];
extern const GolfGearStats kGolfClubSetMod[4];
extern const GolfGearStats kGolfBallMod[2];
constexpr uint16_t kGolfClubSetItems[4] = {0, 1045, 1046, 1047};
constexpr uint16_t kGolfBallItems[2] = {0, 1048};

// 4 - stat kept within 0..4: the better the stat, the lower (better) the level.
int32_t GolfStatToLevel(int32_t stat);
// The gauge's target for a level: 100 for level 0 down to 20 for level 4.
float GolfGaugeTarget(int32_t level);
// One frame of a gauge toward its target: steps of 3.0, snapping once within the step and its dead band.
float GolfStepGauge(float value, float target);

class CActionGolfGearSelect final : public CActionBase {
public:
    static constexpr uint32_t kInputDelay = 20;

    CActionGolfGearSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionGolfGearSelect() override;
    CActionGolfGearSelect(const CActionGolfGearSelect&) = delete;
    CActionGolfGearSelect& operator=(const CActionGolfGearSelect&) = delete;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // The level of stat k (0 distance, 1 spin, 2 lie) of the current choice.
    int32_t Level(int32_t k) const { return GolfStatToLevel(m_stat[k]); }

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_closing = 0;
    uint32_t m_inputDelay = 0;
    int32_t m_row = 0;
    int32_t m_protagonist = 0;
    int32_t m_setCount = 1;
    int32_t m_set = 0;
    int32_t m_setAvailable[4] = {};
    int32_t m_ballCount = 1;
    int32_t m_ball = 0;
    int32_t m_ballAvailable[2] = {};
    float m_gauge[3] = {};
    float m_gaugeTarget[3] = {};
    int8_t m_stat[3] = {};
    GolfGearStats m_base[4] = {};
    GolfGearStats m_setMod[4] = {};
    GolfGearStats m_ballMod[2] = {};
    CCSEObjAll* m_layout = nullptr;
    CSEObj* m_gradeIcons[3] = {};
    CSEObj* m_gaugeBars[3] = {};
    CSEObj* m_leftArrows[2] = {};
    CSEObj* m_rightArrows[2] = {};

private:
    void SetupLayout();
    void RefreshLayout();
    void ComputeStats();
    void FocusRow(int32_t row);
    void Close(bool confirmed);
    void HandleMouse();
    void HandlePad();
    // Moves the focused row's choice: +1 right, -1 left; wrap when pressed, stop at the ends when held.
    void MoveChoice(int32_t direction, bool wrap);
    int32_t* RowChoice() { return m_row == 0 ? &m_set : &m_ball; }
    const int32_t* RowAvailable() const { return m_row == 0 ? m_setAvailable : m_ballAvailable; }
    int32_t RowEntries() const { return m_row == 0 ? 4 : 2; }
    int32_t RowCount() const { return m_row == 0 ? m_setCount : m_ballCount; }
};
