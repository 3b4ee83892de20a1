// Rule pages, menus and confirmations during the match.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

class CCSEObjAll;
class CSprPopupWindow;

namespace mng_shogi {

// Minimal for now: the dialog is not built yet; it holds its layout, its window and whether it asks about a
// promotion.
class CActionShogiDialog : public CActionShogiBase {
public:
    CCSEObjAll* layout = nullptr;
    CSprPopupWindow* popup = nullptr;
    int32_t inPromotionQuestion = 0;
};

}  // namespace mng_shogi
