// Rule pages, menus and confirmations during the match: the take-back and promotion questions, the take-back
// offer after a mate, the banners of check, checkmate, resignation, time-up and take-back, and the rule pages.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

class CCSEObjAll;
class CSIXAXISListener;
class CSprPopupWindow;
class CSpriteSelectWindow;

namespace mng_shogi {

class CActionShogiTaikyoku;

constexpr int32_t kDialogBannerFrames = 41;
constexpr int32_t kDialogDecideFrames = 16;
constexpr int32_t kDialogPagesCloseFrames = 10;

// The match installs a state; each state hands control back to the match when it ends and leaves the dialog
// idle.
class CActionShogiDialog : public CActionShogiBase {
public:
    enum State {
        kIdle,
        kTakeBackQuestion,
        kPromotionQuestion,
        kMateOffer,
        kCheckBanner,
        kCheckmateBanner,
        kResignBanner,
        kTimeUpBanner,
        kTakeBackBanner,
        kRulePages,
    };
    using Step = void (CActionShogiDialog::*)();

    CActionShogiDialog();
    ~CActionShogiDialog() override;
    CActionShogiDialog(const CActionShogiDialog&) = delete;
    CActionShogiDialog& operator=(const CActionShogiDialog&) = delete;
    void Update() override;
    void Draw() override;
    void Install(State s, int32_t cursorValue, int32_t windowCursorValue);
    bool InRulePictures() const { return state == kRulePages; }

    // The states' steps (update / draw); idle is both steps of the idle state.
    void StepIdle() {}
    void StepTakeBackQuestion();
    void DrawTakeBackQuestion();
    void StepPromotionQuestion();
    void DrawPromotionQuestion();
    void StepMateOffer();
    void DrawMateOffer();
    void StepBanner();
    void DrawBanner();
    void StepRulesOpen();
    void StepRulePages();

    Step updateStep = &CActionShogiDialog::StepIdle;
    Step drawStep = &CActionShogiDialog::StepIdle;

    CCSEObjAll* layout = nullptr;  // the match's second layout: objects 0-5 are the banners
    CCSEObjAll* layout1 = nullptr;
    CSpriteSelectWindow* window = nullptr;
    CSprPopupWindow* popup = nullptr;
    CSIXAXISListener* listener = nullptr;
    CActionShogiTaikyoku* match = nullptr;
    int32_t inPromotionQuestion = 0;
    State state = kIdle;
    int32_t cursor = 0;  // 0 the first item (yes), 1 the second
    int32_t windowCursor = 0;
    int32_t frameCounter = 0;

private:
    // One frame of a question's input; answers whether decide (or, where allowed, cancel) was taken.
    void QuestionInput(bool* decided, bool* cancelled, bool cancelAllowed);
    void MoveCursor(int32_t to);
    void Finish();
    void DrawQuestion(const char* first, const char* second, const char* text);
    int32_t BannerObject() const;
    uint32_t SheetCue(bool sheetB, uint32_t cue) const;
};

}  // namespace mng_shogi
