/*
 * Animates the panel, the answer rows and the marker, prints the answers and places the shared
 * finger. IsReady must succeed once before Open does anything, because it builds the row objects,
 * and without a question there are no rows. Open, Reopen, Decide and SetChoiceState set States
 * together with the matching animations. SetCursor only records a row or hides the finger; Draw
 * turns States into text colours and places the finger when Cursor and DrawnCursor differ.
 */
#include "src/minigame/15Quelbo/quelbo_yontaku_2d.h"

#include <cmath>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"

namespace mng_quelbo {

namespace {

constexpr int32_t kYontakuTextNode = 17;
constexpr float kYontakuRowPitch = 72.0f;
constexpr float kYontakuTextWidth = 550.0f;
constexpr float kYontakuFingerDx = 120.0f;

FingerPointer* YontakuFinger() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Finger : nullptr; }

void HideYontakuFinger() {
    if (FingerPointer* f = YontakuFinger()) f->Hide();
}

}  // namespace

CYontaku2D::CYontaku2D() { Layout = new CCSEObjAll(kYontakuProject, 0); }

CYontaku2D::~CYontaku2D() {
    // The rows were built on the layout's slot, so they are deleted before the layout itself.
    for (CSEObj*& row : Rows) {
        delete row;
        row = nullptr;
    }
    delete Layout;
}

CSEObj* CYontaku2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CYontaku2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    // Object 2 is the pattern for the rows. The layout's own instance is put out of sight and four
    // separate objects are made from the same index, so that each row can animate by itself.
    HoldAndHide(Obj(2));
    for (CSEObj*& row : Rows) row = new CSEObj(Layout->GetSlot(), 2, 0);
    return true;
}

// The top byte carries the fade: 0xC0 gives the computer's rows an alpha of 192 out of 255, and
// 0x80 gives a ruled-out row 128.
uint32_t CYontaku2D::StateColour(int32_t state) {
    switch (state) {
    case kChoiceHuman: return 0xFFFFFFFFu;
    case kChoiceCpu: return 0xC0FFFFFFu;
    case kChoiceRuledOut: return 0x80FFFFFFu;
    case kChoiceCpuChosen: return 0xC000FFFFu;
    case kChoiceHumanChosen: return 0xFF00FFFFu;
    default: return 0xFFFFFFFFu;
    }
}

// Zero without a question, which is what lets Draw read Question->Answers without a test of its
// own. Six answers give 4.
int32_t CYontaku2D::RowCount() const {
    const int32_t n = Question != nullptr ? Question->AnswerCount : 0;
    return n < 0 ? 0 : (n > kYontakuRows ? kYontakuRows : n);
}

void CYontaku2D::SetMarker(int32_t opponent) {
    CSEObj* marker = Obj(3);
    if (opponent != 0) {
        // The mode is recorded even if the marker object is missing, because Decide depends on it.
        // MarkerShown keeps a repeated call from restarting the entry animation.
        OpponentMode = 1;
        if (MarkerShown == 0 && marker != nullptr) {
            MarkerShown = 1;
            marker->Restart(0);
            DesignPlace(marker, 0.0f, 0.0f);
            marker->m_order = 1;
            ShowAnim(marker, 0, 2);
        }
    } else {
        OpponentMode = 0;
        if (MarkerShown != 0) {
            MarkerShown = 0;
            if (marker != nullptr) marker->SetAnim(1, 0);
        }
    }
}

void CYontaku2D::Open(int32_t opponent) {
    if (IsOpen != 0 || Ready == 0) return;
    IsOpen = 1;
    const int32_t n = RowCount();
    SetMarker(opponent);
    const int32_t anim = opponent != 0 ? 4 : 3;
    const int32_t state = opponent != 0 ? kChoiceCpu : kChoiceHuman;
    if (CSEObj* panel = Obj(0)) {
        panel->Restart(0);
        DesignPlace(panel, 0.0f, 0.0f);
        ShowAnim(panel, 0, 2);
    }
    for (int32_t i = 0; i < n; ++i) {
        CSEObj* row = Rows[i];
        if (row == nullptr) continue;
        row->Restart(0);
        DesignPlace(row, 0.0f, kYontakuRowPitch * float(i));
        ShowAnim(row, anim);
        row->Update();
        row->SetAnim(0, 0);
        row->SetNextAnim(anim, 0);
        States[i] = state;
    }
    Cursor = -1;
}

void CYontaku2D::Reopen(int32_t opponent) {
    SetMarker(opponent);
    const int32_t anim = opponent != 0 ? 4 : 3;
    const int32_t state = opponent != 0 ? kChoiceCpu : kChoiceHuman;
    for (int32_t i = 0; i < RowCount(); ++i) {
        // Ruled-out rows keep their state and animation, so an eliminated answer stays eliminated
        // when the choice is offered again.
        if (States[i] == kChoiceRuledOut || Rows[i] == nullptr) continue;
        ShowAnim(Rows[i], anim);
        Rows[i]->Update();
        States[i] = state;
    }
    Cursor = -1;
    HideYontakuFinger();
}

void CYontaku2D::Close() {
    if (IsOpen == 0) return;
    if (MarkerShown != 0) {
        MarkerShown = 0;
        if (CSEObj* marker = Obj(3)) marker->SetAnim(1, 0);
    }
    // From here on Draw prints no answers, while the panel and rows are still set to play
    // animation 1.
    IsOpen = 0;
    if (CSEObj* panel = Obj(0)) panel->SetAnim(1, 0);
    for (int32_t i = 0; i < RowCount(); ++i)
        if (Rows[i] != nullptr) Rows[i]->SetAnim(1, 0);
    HideYontakuFinger();
}

void CYontaku2D::SetCursor(int32_t row) {
    // The old row goes into DrawnCursor so that Draw can tell a move from a first appearance: from
    // 1 to 3 it calls MoveTo, from -1 to 3 Show and JumpTo. Setting the same row twice leaves both
    // equal and the finger alone.
    DrawnCursor = Cursor;
    Cursor = row;
    if (row < 0) HideYontakuFinger();
}

void CYontaku2D::Decide(int32_t row) {
    HideYontakuFinger();
    if (row < 0 || row >= kYontakuRows || Rows[row] == nullptr) return;
    if (OpponentMode != 0) {
        Rows[row]->SetAnim(6, 0);
        States[row] = kChoiceCpuChosen;
    } else {
        Rows[row]->SetAnim(7, 0);
        Rows[row]->SetNextAnim(8, 0);
        States[row] = kChoiceHumanChosen;
    }
}

void CYontaku2D::SetChoiceState(int32_t row, int32_t state) {
    if (row < 0 || row >= kYontakuRows || state < 0 || state > kChoiceHumanChosen) return;
    States[row] = state;
    static constexpr int32_t kStateAnims[5] = {3, 4, 5, 6, 8};
    if (Rows[row] != nullptr) Rows[row]->SetAnim(kStateAnims[state], 0);
}

void CYontaku2D::Draw() {
    if (IsOpen == 0 || Ready == 0 || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_z = float(0xB000);
    FontSetDesignSize(30.0f);
    for (int32_t i = 0; i < RowCount(); ++i) {
        CSEObj* row = Rows[i];
        if (row == nullptr) continue;
        float p[2] = {0.0f, 0.0f};
        row->AttachNodePosition(kYontakuTextNode, p, 1);
        // p is attached before Evaluate and read after it. Flooring keeps the rounding the same on
        // both sides of zero: -0.5 becomes -1, where a plain cast would give 0.
        row->Evaluate();
        g_pFont->m_x = int32_t(std::floor(p[0]));
        g_pFont->m_y = int32_t(std::floor(p[1]));
        g_pFont->m_align = kAlignCentre;
        const uint32_t colour = StateColour(States[i]);
        g_pFont->m_colour = colour;
        g_pFont->m_alpha = -1;
        g_pFont->m_style = 1;
        FontDrawFitted(kYontakuTextWidth, Question->Answers[i].GetText());
        if (i == Cursor && Cursor != DrawnCursor) {
            if (FingerPointer* finger = YontakuFinger()) {
                if (DrawnCursor >= 0) {
                    finger->MoveTo(p[0] + kYontakuFingerDx, p[1]);
                } else {
                    finger->Show();
                    finger->JumpTo(p[0] + kYontakuFingerDx, p[1]);
                }
            }
            DrawnCursor = Cursor;
        }
    }
}

}  // namespace mng_quelbo
