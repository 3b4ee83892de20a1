#include "src/minigame/16Shogi/action_shogi_dialog.h"

#include "port/button_assignment.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_shogi {

namespace {
constexpr int32_t kDialogBannerFrames = 41;
constexpr int32_t kDialogDecideFrames = 16;
}  // namespace

void CActionShogiDialog::Install(State s, int32_t cursorValue, int32_t windowCursorValue) {
    state = s;
    cursor = cursorValue;
    windowCursor = windowCursorValue;
    frameCounter = 0;
    inPromotionQuestion = s == kPromotionQuestion ? 1 : 0;
}

// Minimal for now: see the class.
void CActionShogiDialog::Update() {
    if (state == kIdle || match == nullptr) return;
    ++frameCounter;
    const bool decide = frameCounter >= kDialogDecideFrames && ListenerButton(listener, ConfirmButtonIndex) != 0;
    const bool cancel = frameCounter >= kDialogDecideFrames && ListenerButton(listener, CancelButtonIndex) != 0;
    const State s = state;
    auto finish = [this] {
        state = kIdle;
        inPromotionQuestion = 0;
        frameCounter = 0;
    };
    switch (s) {
        case kTakeBackQuestion:
            if (decide && cursor == 0) Install(kTakeBackBanner, cursor, windowCursor);
            else if (decide || cancel) finish(), match->ResumeTurn();
            break;
        case kPromotionQuestion:
            if (!decide) break;
            match->controller.move.promote = cursor == 0 ? 1 : 0;
            if (cursor == 0) match->veil = 1;
            finish();
            match->ResumeTurn();
            break;
        case kMateOffer:
            if (!decide) break;
            if (cursor == 0) Install(kTakeBackBanner, cursor, windowCursor);
            else finish(), match->OnResign();
            break;
        case kRulePages:
            if (decide || cancel) finish(), match->ResumeTurn();
            break;
        default:
            if (frameCounter < kDialogBannerFrames) break;
            finish();
            if (s == kCheckBanner) match->ResumeTurn();
            else if (s == kTakeBackBanner) {
                match->StartTakeBack();
                if (match->movesLimited != 0) match->movesLeft = match->movesLeft == 0 ? 1 : match->movesLeft + 2;
            } else {
                match->StartEnding();
            }
            break;
    }
}

}  // namespace mng_shogi
