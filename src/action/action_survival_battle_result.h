// The result panels of the survival modes. CActionSurvivalResult runs the presentation: a title and rows
// that count up one after the other with sounds, a confirm press after the last row that hands the result
// over, a wait for the money board, and the closing animation after which the panel ends itself. A subclass
// supplies the rows, the layout nodes, the row texts and what is done with the result.
// CActionSurvivalBattleResult (action 222) is the survival battle's: money, points, factors and the prize.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;
class CSEObj;
class CSEPlayState;
class CSIXAXISListener;

constexpr int32_t kSurvivalBattleResultActionId = 222;
constexpr char kSurvivalResultLayout[] = "pjs_dlc_result";
constexpr float kSurvivalResultRowFrames = 30.0f;
constexpr uint32_t kSurvivalResultCountCue = 0x10023;
constexpr uint32_t kSurvivalResultRowCue = 0x10024;

// Values are kept in double: money and point totals pass 2^24 and must count up and pay exactly.
struct SurvivalResultRow {
    double value;
    float countFrames;  // 0 to 30
};

class CActionSurvivalResult : public CActionCseReloadBase {
public:
    enum State : int32_t { kRows = 1, kPayment = 2, kClosing = 3 };

    CActionSurvivalResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalResult() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;

    // Before each counting frame of the current row: 1 counts it; 0 after moving currentRow on ends the frame.
    virtual int32_t AdvanceStep() { return 1; }
    // Once, on confirm after the last row.
    virtual void ApplyResult() {}
    // At the end of every Draw: the row labels and values.
    virtual void BuildTexts() {}
    virtual CSEObj* GetLayout() const = 0;
    virtual CSEPlayState* GetLayoutNode() const = 0;
    virtual uint32_t GetRowLabel(int32_t index) const = 0;
    virtual uint32_t GetRowValue(int32_t row) const = 0;
    virtual uint32_t GetRowPart(int32_t row) const = 0;
    virtual int32_t GetRowCount() const = 0;
    virtual uint32_t GetTitleNode() const = 0;

    // ---- readable state
    CCSEObjAll* GetLayoutProject() const { return layout; }
    const SurvivalResultRow* GetRows() const { return rows; }
    uint8_t GetCurrentRow() const { return currentRow; }
    int32_t GetState() const { return state; }
    uint32_t GetCountSound() const { return countSound; }

protected:
    // The displayed value of a row: its count-up share of the final value.
    double Shown(int32_t row) const;
    // The font placed at a text node of the panel, in front of the panel.
    bool PlaceFont(uint32_t node) const;

    CSIXAXISListener* padListener = nullptr;
    CCSEObjAll* layout = nullptr;
    SurvivalResultRow* rows = nullptr;
    uint8_t currentRow = 0;
    int32_t state = 0;
    uint32_t countSound = 0xFFFFFFFFu;
};

class CActionSurvivalBattleResult final : public CActionSurvivalResult {
public:
    static constexpr int32_t kRowCount = 8;

    CActionSurvivalBattleResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalBattleResult() override = default;

    int32_t AdvanceStep() override;
    void ApplyResult() override;
    void BuildTexts() override;
    CSEObj* GetLayout() const override;
    CSEPlayState* GetLayoutNode() const override;
    uint32_t GetRowLabel(int32_t index) const override;
    uint32_t GetRowValue(int32_t row) const override;
    uint32_t GetRowPart(int32_t row) const override;
    int32_t GetRowCount() const override { return kRowCount; }
    uint32_t GetTitleNode() const override { return 0x1001D; }

    int32_t GetPenalty() const { return penalty; }

private:
    int32_t penalty = 0;
};
