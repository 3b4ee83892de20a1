/*
 * Shows whose turn it is; ShowTurn remembers the object it picked in ShownObject, so that HideTurn
 * dismisses the same one.
 */
#include "src/minigame/15Quelbo/quelbo_text_indication_2d.h"

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_app.h"

namespace mng_quelbo {

CTextIndication2D::CTextIndication2D() { Layout = new CCSEObjAll(kTextIndicationProject, 0); }

CTextIndication2D::~CTextIndication2D() { delete Layout; }

bool CTextIndication2D::IsReady() {
    if (IsReadyFlag != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    SetLayoutPriority(Layout, 0x9000);
    IsReadyFlag = 1;
    Ready = 1;
    return true;
}

void CTextIndication2D::ShowTurn(int32_t contestant) {
    const bool two = g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0;
    const int32_t c = contestant & 1;
    // Objects 0 and 1 serve the one-player game, 2 and 3 the two-player game: contestant 1 with
    // two players gives 3.
    ShownObject = Layout != nullptr ? Layout->GetObj(two ? 2 + c : c) : nullptr;
    if (!two) PlayQuelboCue(862, c == 0 ? 17 : 18);
    ShowAnim(ShownObject, 0, 2);
}

void CTextIndication2D::HideTurn() {
    // Makes a second call, or one without a turn shown, do nothing.
    if (ShownObject == nullptr) return;
    ShownObject->SetAnim(1, 0);
    ShownObject = nullptr;
}

}  // namespace mng_quelbo
