// The four-choice panel of a quick-press question: the panel, up to four rows with the answer texts, the
// marker shown while the computer chooses, and the root's finger beside the row under the cursor. The
// sequence decides; the screen only animates and draws.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

namespace mng_quelbo {

class CQuizQuestion;

constexpr int32_t kYontakuRows = 4;
constexpr const char* kYontakuProject = "q2_quiz_4taku";

// Row states: selectable by a human or by the computer, ruled out, chosen by the computer or by a human.
enum EYontakuState : int32_t {
    kChoiceHuman = 0,
    kChoiceCpu = 1,
    kChoiceRuledOut = 2,
    kChoiceCpuChosen = 3,
    kChoiceHumanChosen = 4
};

class CYontaku2D : public CQuelbo2DBase {
public:
    CYontaku2D();
    ~CYontaku2D() override;
    CYontaku2D(const CYontaku2D&) = delete;
    CYontaku2D& operator=(const CYontaku2D&) = delete;

    bool IsReady() override;
    void SetQuestion(CQuizQuestion* question) { Question = question; }
    void Open(int32_t opponent);
    void Reopen(int32_t opponent);
    void Close();
    void SetCursor(int32_t row);
    void Decide(int32_t row);
    void SetChoiceState(int32_t row, int32_t state);
    void Draw();

    // The text colour word (ARGB) of a state.
    static uint32_t StateColour(int32_t state);
    // The rows in use: the question's answers, at most four.
    int32_t RowCount() const;

    CCSEObjAll* Layout = nullptr;
    CSEObj* Rows[kYontakuRows] = {};
    int32_t States[kYontakuRows] = {};
    CQuizQuestion* Question = nullptr;
    int32_t Cursor = -1;
    int32_t DrawnCursor = -1;
    uint8_t IsOpen = 0;
    uint8_t MarkerShown = 0;
    uint8_t OpponentMode = 0;

private:
    CSEObj* Obj(int32_t i) const;
    void SetMarker(int32_t opponent);
};

}  // namespace mng_quelbo
