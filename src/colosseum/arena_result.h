// The screen after an arena tournament or the title match (action 134): it records the outcome in the arena
// record, lists the opponents met, the record and the battle evaluation rows, turns the evaluation into fame
// points with a rolling gauge, and after a won tournament hands out the money, points and counter prizes
// through the item-get window. Destroying it ends the arena match.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CFileTougijyo;
class CFileTougijyoTag;
class CFileTougijyoTournament;
class CSIXAXISListener;

constexpr int32_t kTougijyoResultActionId = 134;
constexpr int32_t kResultRowsMax = 6;
constexpr float kResultRollStep = 0.008333334f;

struct TougijyoResultRow {
    int32_t kind = 0;  // 0 outcome, 1 heat actions, 2 perfect wins, 3 wins at the limit, 4 crushing, 5 complete defeat
    int32_t points = 0;
    int32_t count = 0;
};

class CActionTougijyoResult final : public CActionBase {
public:
    CActionTougijyoResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTougijyoResult() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // One frame of the state machine with the frame's confirm press.
    void Step(bool confirm);
    // Records the outcome and builds the rows (once everything has loaded).
    void SettleOutcome();
    // The fame change of the rows revealed so far: the start level's multiplier times their total / 10.
    int32_t ComputeDelta() const;
    // Adds a delta to the record's fame points, never below the start level's floor, within 0-300000.
    void ApplyFameDelta(int32_t d);
    // The gauge value 0-100 of the displayed points.
    float GaugePercent() const;
    // The prizes of a won tournament at the fame level of the target points.
    int32_t MoneyPrize() const;
    int32_t PointsPrize() const;
    int32_t CounterPrize() const;
    // The focus change of the application: pauses (true) or resumes the gauge-roll sound.
    void PauseRollSound(bool pause);

    bool TournamentWon() const;
    bool TagTournament() const;

    CCSEObjAll* layout = nullptr;
    CSEObj* objects[6] = {};
    CSIXAXISListener* listener = nullptr;
    CFileTougijyoTournament* tournaments = nullptr;
    CFileTougijyo* fighters = nullptr;
    CFileTougijyoTag* tags = nullptr;
    CFileTexture* faces = nullptr;

    int32_t state = 0;
    int32_t revealFrames = 0;
    int32_t rowsRevealed = 0;
    int32_t layoutReady = 0;
    int32_t firstPrize = 0;
    uint32_t moneyColumn = 10, pointsColumn = 12, counterColumn = 14;
    TougijyoResultRow rows[kResultRowsMax];
    int32_t rowCount = 0;
    int32_t outcome = 0;
    bool firstRoundWon = false, semiFinalWon = false, finalWon = false, titleWon = false;
    int32_t startLevel = 0, displayedLevel = 0;
    uint32_t displayedPoints = 0, startPoints = 0, targetPoints = 0;
    int32_t delta = 0;
    float progress = 0.0f;
    uint32_t rollSound = 0xFFFFFFFFu;
    int32_t rollPaused = 0;
    int32_t levelUpFlag = 0, levelUpFrames = 0;
    int32_t matches = 0, wins = 0, losses = 0;
    float gaugePosition[2] = {};
    float levelPointerPosition[2] = {};

private:
    bool FilesReady() const;
    // State 0: the layout, then the four files; then the outcome is settled and the rows start.
    void Setup();
    void SetupLayout();
    // The screen of states 1-4 (opponents, record, evaluation, fame) and the gauge fill.
    void DrawResult();
    void UpdateGaugePercent();
    bool FacesDrawable() const;
    // One face of the atlas at a node of the main panel, 60 wide, showing the band bandTop-bandBottom of its cell.
    void DrawFace(int32_t id, uint32_t node, float height, float bandTop, float bandBottom) const;
    void RevealRows();
    void RollFame();
    void WaitConfirm(bool confirm);
    void UpdateGauge();
    void GivePrize(uint16_t item, int32_t amount, int32_t slot);
    bool ItemWindowReady() const;
    void CloseItemWindow();
    uint32_t RewardCell(uint32_t column) const;
    void PlayCue(uint32_t cue);
};
