// The answer-order screen: the column of cards in their true order, the gap buttons between them, the info
// panel with the card to place, each contestant's chosen gap and the right, wrong and bonus marks.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"
#include "src/minigame/15Quelbo/quelbo_tatou_2d.h"

// Forward declarations are enough here because the header just stores pointers to these two types;
// code that calls into them needs their full definition.
class CCSEObjAll;
class CSEObj;

namespace mng_quelbo {

constexpr int32_t kJunbanCardSlots = 8;
constexpr int32_t kJunbanGapButtons = 5;
constexpr const char* kJunbanProject = "q2_quiz_junbaninfla2";

// A widget of the screen: one layout object that glides to where it is sent.
class CJunbanInfla2DButton : public CQuelbo2DBase {
public:
    CJunbanInfla2DButton(int32_t slot, int32_t object);
    ~CJunbanInfla2DButton() override;
    // Copying is off because Object is a raw pointer, and a copy would leave two widgets holding
    // the same layout object.
    CJunbanInfla2DButton(const CJunbanInfla2DButton&) = delete;
    CJunbanInfla2DButton& operator=(const CJunbanInfla2DButton&) = delete;
    virtual void Open() {}
    virtual void Close() {}
    virtual void Draw() {}
    virtual void OnArrive() {}
    void MoveTo(float x, float y, float duration = 10.0f);
    void StepGlide();

    CStepMachine<CJunbanInfla2DButton> Machine;
    CSEObj* Object = nullptr;
    // A plain pointer, not a buffer: a string stored here has to stay alive for as long as the
    // widget may draw it.
    const char* Text = nullptr;
    float StartX = 0.0f, StartY = 0.0f, EndX = 0.0f, EndY = 0.0f;
    float Duration = 0.0f, Elapsed = 0.0f;
    int32_t Shown = 0;
};

class CJunbanInfla2DCard : public CJunbanInfla2DButton {
public:
    // Cards pass the fixed object number 5 to the base, so the slot is the one thing that varies
    // between them.
    explicit CJunbanInfla2DCard(int32_t slot) : CJunbanInfla2DButton(slot, 5) {}
    void Open() override;
    void Close() override;
    void Draw() override;
};

class CJunbanInfla2DIcon : public CJunbanInfla2DButton {
public:
    // Unlike a card or a gap button, an icon gets its object number from the caller, so two icons
    // can be built on different layout objects.
    CJunbanInfla2DIcon(int32_t slot, int32_t object, const char* text);
    void Open() override;
    void Close() override;
    void Draw() override;
    // Both node numbers start at -1 so that node 0 can be told apart from "not set".
    int32_t TextNode = -1;
    int32_t AlphaNode = -1;
};

class CJunbanInfla2DSelButton : public CJunbanInfla2DButton {
public:
    explicit CJunbanInfla2DSelButton(int32_t slot) : CJunbanInfla2DButton(slot, 2) {}
    void Open() override;
    void Close() override;
    void Draw() override;
    // The sole override of the arrival hook among the three button types; cards and icons inherit
    // the empty base version, so arriving has no extra effect on them.
    void OnArrive() override;
    int32_t Selected = 0;
    uint8_t TextHidden = 0;
    int32_t HideTextOnArrival = 0;
};

class CJunbanInfla2DInfo : public CQuelbo2DBase {
public:
    CJunbanInfla2DInfo(CSEObj* panel, int32_t slot);
    ~CJunbanInfla2DInfo() override;
    CJunbanInfla2DInfo(const CJunbanInfla2DInfo&) = delete;
    CJunbanInfla2DInfo& operator=(const CJunbanInfla2DInfo&) = delete;
    void Draw();
    CSEObj* Panel = nullptr;
    CSEObj* TextBox = nullptr;
    const char* Text = nullptr;
};

class CJunbanInfla2D : public CQuelbo2DBase {
public:
    CJunbanInfla2D();
    ~CJunbanInfla2D() override;
    CJunbanInfla2D(const CJunbanInfla2D&) = delete;
    CJunbanInfla2D& operator=(const CJunbanInfla2D&) = delete;

    bool IsReady() override;
    void SetCardText(int32_t card, const char* text);
    void ShowCard(int32_t card);
    void SetInfoText(const char* text);
    // Cards has 8 entries, so a count above kJunbanCardSlots would have no widget to go with it.
    void LayoutCards(int32_t n);
    void LayoutGaps(const char* text);
    void OpenBoard();
    void OpenQuestionPanel();
    void DealCards();
    void OpenInfo();
    void CloseInfo();
    void OpenGaps();
    void PointAt(FingerSetter setter, int32_t gap);
    void Decide();
    void ShowOpponentChoosing();
    void HideOpponentChoosing();
    void CloseQuestionPanel();
    void ShowChoices(int32_t c0, int32_t c1);
    void CloseOtherGaps(int32_t c0);
    void PlaceIcon(int32_t contestant, int32_t noAnswer);
    void ShowRight(int32_t contestant, int32_t gap);
    void ShowWrong(int32_t contestant, int32_t gap);
    void ShowBonus(int32_t contestant);
    void CloseIcon(int32_t contestant);
    void CloseCards();
    void CloseBoard();
    void CloseChoices(int32_t c0, int32_t c1);
    void ClearCards();
    void Update();
    void Draw();

    void StepDeal();
    CSEObj* Obj(int32_t i) const;
    // The screen point of a node of the anchors (object 12).
    void Anchor(uint32_t node, float out[2]) const;

    CStepMachine<CJunbanInfla2D> Machine;
    int32_t IsReadyFlag = 0;
    CCSEObjAll* Layout = nullptr;
    // The three mark arrays have the same shape so that ShowMark can take any one of them. The
    // contestant is the index, so it has to be 0 or 1.
    CSEObj* BonusMarks[2] = {};
    CSEObj* RightMarks[2] = {};
    CSEObj* WrongMarks[2] = {};
    CJunbanInfla2DCard* Cards[kJunbanCardSlots] = {};
    CJunbanInfla2DSelButton* Gaps[kJunbanGapButtons] = {};
    // Kept apart from Gaps, so a loop over the five gap buttons does not reach this one.
    CJunbanInfla2DSelButton* OpponentChoice = nullptr;
    CJunbanInfla2DIcon* YouIcon = nullptr;
    CJunbanInfla2DIcon* OpponentIcon = nullptr;
    CJunbanInfla2DInfo* Info = nullptr;
    // The count is separate from the array size: it starts at 3 while Cards has 8 entries, so code
    // that walks the cards has to respect this number and not just kJunbanCardSlots.
    int32_t CardCount = 3;
    int32_t Dealt = 0;
    int32_t Cursor = 0;

private:
    // The const covers the pointers in the array and not the objects behind them: a mark can be
    // animated here but not swapped for another.
    void ShowMark(CSEObj* const* marks, int32_t contestant, int32_t gap, int32_t anim);
};

}  // namespace mng_quelbo
