/*
 * Drives a one-object overlay that starts hidden once its layout is set up, and prints five text
 * labels at its nodes while it is visible.
 */
#include "src/minigame/04Darts/darts_cse_roulette.h"

#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/item_inventory.h"
#include "src/string_tbl/text_tables.h"

namespace MGDarts {

// Retries Setup on each call until it succeeds; while m_ready stays set, later calls return early,
// so the initial Hide cannot undo a Show.
void MGDartsCseRoulette::Update() {
    if (m_ready != 0 || Setup(1) == 0) return;
    m_ready = 1;
    Hide();
}

void MGDartsCseRoulette::Show() {
    if (CSEObj* obj = GetObj(0)) obj->SetHidden(0);
}

void MGDartsCseRoulette::Hide() {
    if (CSEObj* obj = GetObj(0)) obj->SetHidden(1);
}

bool MGDartsCseRoulette::IsShown() const {
    const CSEObj* obj = m_ready != 0 ? GetObj(0) : nullptr;
    return obj != nullptr && !obj->IsHidden();
}

void MGDartsCseRoulette::DrawLabels() {
    CSEObj* obj = m_ready != 0 ? GetObj(0) : nullptr;
    if (obj == nullptr || obj->IsHidden() || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_z = kRouletteLabelPriority;
    font.SetSize(kRouletteLabelSize);
    font.m_colour = GetUiColor(1);
    for (int32_t i = 0; i < 5; ++i) {
        float at[2] = {0.0f, 0.0f};
        obj->AttachNodePosition(kRouletteLabelNodes[i], at, 1);
        obj->Evaluate();
        font.m_x = int32_t(at[0]);
        font.m_y = int32_t(at[1]);
        font.m_align = kRouletteLabelAlign;
        // Label 0 is the fixed reward text and the rest are item names shifted by one, so i = 3
        // reads kRouletteLabelItems[2]; a null name prints as empty.
        const char* text = i == 0 ? DartsRewardText : GetItemName(kRouletteLabelItems[i - 1]);
        font.Printf("%s", text != nullptr ? text : "");
    }
}

}  // namespace MGDarts
