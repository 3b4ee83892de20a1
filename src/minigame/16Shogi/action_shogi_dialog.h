// Rule pages, menus and confirmations during the match.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

class CCSEObjAll;
class CSIXAXISListener;
class CSprPopupWindow;

namespace mng_shogi {

class CActionShogiTaikyoku;

// Minimal for now: the dialog's windows, banners and rule pages are not built yet. It keeps the state the
// match installs and ends it the way the state does: a question takes the item under its cursor when decide
// is pressed (cancel answers "no" where a question allows it), a banner ends after 41 frames, the rule pages
// close on decide or cancel; each then hands control back to the match.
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
    void Update() override;
    void Install(State s, int32_t cursorValue, int32_t windowCursorValue);
    bool InRulePictures() const { return state == kRulePages; }

    CCSEObjAll* layout = nullptr;
    CCSEObjAll* layout1 = nullptr;
    CSprPopupWindow* popup = nullptr;
    CSIXAXISListener* listener = nullptr;
    CActionShogiTaikyoku* match = nullptr;
    int32_t inPromotionQuestion = 0;
    State state = kIdle;
    int32_t cursor = 0;
    int32_t windowCursor = 0;
    int32_t frameCounter = 0;
};

}  // namespace mng_shogi
