/*
 * Drives the answer board: slots with texts, the selection panel with its decide button, and a
 * countdown made of two digit objects. IsReady must succeed first, because it creates the slot and
 * digit objects once the layout has loaded. Enter, leave and mark methods compare stored flags or
 * states before they start an animation, so repeated calls do not restart it. The countdown runs
 * on its own step machine, advanced by UpdateSteps, and IsCounting tells when it is over.
 */
#include "src/minigame/15Quelbo/quelbo_tatou_2d.h"

#include <cmath>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"

namespace mng_quelbo {

namespace tatou_screen_local {

// Indexed by slot state: 0 plain, 1 selected, 2 found, 3 wrong, 4 locked. The top byte is the
// alpha, which DrawSlotText multiplies with the animated one.
constexpr uint32_t kTatouColours[5] = {0xFFFFFFFFu, 0xFF00FFFFu, 0xC000FFFFu, 0x80FFFFFFu, 0xC0FFFFFFu};

void TatouShow(CSEPlayState* o) { ShowAnim(o, 0); }

}  // namespace tatou_screen_local

using namespace tatou_screen_local;

FingerPointer* QuelboFinger() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Finger : nullptr; }

void DrawSlotText(const TatouAnswerSlot& slot, uint32_t alphaNode, uint32_t positionNode, const uint32_t* colours,
                  int32_t colourCount) {
    if (slot.Text == nullptr || slot.Object == nullptr || g_pFont == nullptr) return;
    CSENodeState state{};
    slot.Object->AttachNodeState(alphaNode, &state, 1);
    // Evaluate fills the attached local, so alpha can be read only after it. A fully transparent
    // slot draws no text.
    slot.Object->Evaluate();
    if (state.alpha == 0) return;
    float p[2] = {slot.X, slot.Y};
    slot.Object->AttachNodePosition(positionNode, p, 1);
    slot.Object->Evaluate();
    CFont* font = g_pFont;
    font->ResetDrawState();
    FontSetDesignSize(32.0f);
    font->m_x = int32_t(std::floor(p[0]));
    font->m_y = int32_t(std::floor(p[1]));
    font->m_align = kAlignCentre;
    font->m_z = 45056.0f;
    // A state outside the caller's colour table falls back to the first colour instead of reading
    // past the table.
    const int32_t s = slot.State < 0 || slot.State >= colourCount ? 0 : slot.State;
    const uint32_t colour = colours[s];
    // The two alphas are multiplied on a 0 to 255 scale: colour alpha 0xC0 (192) with node alpha
    // 128 gives 96.
    const uint32_t alpha = uint32_t(std::floor(float(colour >> 24) / 255.0f * float(state.alpha)));
    font->m_colour = (colour & 0x00FFFFFFu) | (alpha << 24);
    font->m_alpha = int32_t(alpha);
    font->m_style = kFontStyleShadow;
    FontDrawFitted(230.0f, slot.Text);
}

CTatou2D::CTatou2D() {
    Machine.owner = this;
    Layout = new CCSEObjAll(kTatouProject, 0);
}

// Slot and digit objects were created from the layout's slot and go before it. Decide.Object comes
// from the layout itself, so it is not deleted here.
CTatou2D::~CTatou2D() {
    delete Digits[0];
    delete Digits[1];
    for (TatouAnswerSlot& s : Slots) delete s.Object;
    delete Layout;
}

CSEObj* CTatou2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CTatou2D::IsReady() {
    // The setup below must run once, as a second pass would create the slot and digit objects
    // again and lose the first ones.
    if (IsReadyFlag != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    IsReadyFlag = 1;
    Ready = 1;
    Decide.Object = Obj(4);
    const int32_t slot = Layout->GetSlot();
    for (TatouAnswerSlot& s : Slots) {
        s.Object = new CSEObj(slot, 3, 0);
        DesignPlace(s.Object, 0.0f, 0.0f);
        s.Object->m_order = 1;
    }
    if (CSEObj* o = Obj(5)) o->m_priority = 0xA000;
    if (CSEObj* o = Obj(12)) o->m_priority = 0xB000;
    for (int32_t i : {11, 13})
        if (CSEObj* o = Obj(i)) o->m_priority = 0x9000;
    if (CSEObj* o = Obj(11)) o->m_order = 1;
    for (CSEObj*& d : Digits) {
        d = new CSEObj(slot, 10, 0);
        DesignPlace(d, 0.0f, 0.0f);
        d->m_priority = 0xA000;
        d->m_order = 1;
    }
    return true;
}

void CTatou2D::SetAnswerCount(int32_t n) {
    AnswerCount = n < 0 ? 0 : (n > kTatouSlots ? kTatouSlots : n);
    // Up to eight answers use one template object and more use the other. Its position nodes count
    // from 1, so slot 0 takes node 1. Without a template the slots keep their former positions.
    CSEObj* templ = Obj(AnswerCount <= 8 ? 7 : 6);
    for (int32_t i = 0; i < AnswerCount; ++i) {
        TatouAnswerSlot& s = Slots[i];
        float p[2] = {s.X, s.Y};
        if (templ != nullptr) {
            templ->AttachNodePosition(uint32_t(i + 1), p, 1);
            templ->Evaluate();
        }
        s.X = p[0];
        s.Y = p[1];
        if (s.Object != nullptr) s.Object->SetPosition(s.X, s.Y);
    }
}

void CTatou2D::SetAnswerText(int32_t slot, const char* text) {
    // Only the pointer is kept, so the text must outlive its display or be cleared with
    // ClearAnswerTexts.
    if (slot >= 0 && slot < kTatouSlots) Slots[slot].Text = text;
}

void CTatou2D::ClearAnswerTexts() {
    for (TatouAnswerSlot& s : Slots) s.Text = nullptr;
}

void CTatou2D::EnterAnswers() {
    if (AnswersShown != 0) return;
    AnswersShown = 1;
    for (int32_t i = 0; i < AnswerCount; ++i) {
        TatouAnswerSlot& s = Slots[i];
        if (s.Shown != 0 || s.Object == nullptr) continue;
        s.Shown = 1;
        // Drops the mark left from the previous question, so the slot can be selected again.
        s.State = 0;
        StampFrame(s.Object, 13, 0.0f);
        ShowAnim(s.Object, 0, 13, 0x100);
    }
    ShowAnim(Obj(0), 0, 2, 0x100);
}

// Takes down the panel, the counter and the opponent's turn sign along with the answers, but does
// nothing at all if the answers are not shown.
void CTatou2D::LeaveAll() {
    if (AnswersShown == 0) return;
    if (FingerPointer* f = QuelboFinger()) f->Hide();
    // Goes through all slots and not just AnswerCount, which may have been lowered since they
    // entered. Shown is set only on slots with an object, so no null test is needed.
    for (TatouAnswerSlot& s : Slots)
        if (s.Shown != 0) {
            s.Object->SetAnim(1, 0);
            s.Shown = 0;
        }
    if (CSEObj* o = Obj(0)) o->SetAnim(1, 0);
    LeavePanel();
    if (CounterShown != 0) {
        if (CSEObj* o = Obj(8)) o->SetAnim(1, 0x10);
        if (FrontDigit() != nullptr) FrontDigit()->SetAnim(1, 0x10);
        CounterShown = 0;
    }
    if (OpponentTurnShown != 0) {
        if (CSEObj* o = Obj(5)) o->SetAnim(1, 0);
        OpponentTurnShown = 0;
    }
    AnswersShown = 0;
}

void CTatou2D::EnterPanel() {
    if (PanelShown != 0) return;
    PanelShown = 1;
    ShowAnim(Obj(1), 0, 2);
    // Animations 3 to 6 show 0 to 3 selections left, the same numbering as in SetSelectionsLeft.
    ShowAnim(Obj(2), 0, 3 + SelectionsLeft, 0x100);
    if (Decide.Object != nullptr) {
        StampFrame(Decide.Object, 19, 0.0f);
        ShowAnim(Decide.Object, 0, 19);
    }
    // Every opening starts with a closed decide button, even if it was left in the pressed state.
    Decide.State = 0;
    Decide.Shown = 1;
    if (FingerPointer* f = QuelboFinger()) f->Show();
}

void CTatou2D::LeavePanel() {
    if (PanelShown == 0) return;
    for (int32_t i : {1, 2})
        if (CSEObj* o = Obj(i)) o->SetAnim(1, 0);
    if (Decide.Shown != 0) {
        if (Decide.Object != nullptr) Decide.Object->SetAnim(1, 0);
        Decide.Shown = 0;
    }
    if (FingerPointer* f = QuelboFinger()) f->Hide();
    PanelShown = 0;
}

void CTatou2D::SetSelectionsLeft(int32_t n) {
    SelectionsLeft = n < 0 ? 0 : (n > 3 ? 3 : n);
    CSEObj* o = Obj(2);
    // Stamped even while the panel is hidden; the animation itself changes only on a visible
    // panel.
    StampFrame(o, 3 + SelectionsLeft, 0.0f);
    if (PanelShown != 0 && o != nullptr) o->SetAnim(3 + SelectionsLeft, SelectionsLeft != 0 ? 0x100 : 0);
}

void CTatou2D::SelectSlot(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots) return;
    TatouAnswerSlot& s = Slots[slot];
    // A plain or a locked slot can be selected; selected, found and wrong ones are left as they
    // are.
    if (s.State != 0 && s.State != 4) return;
    s.State = 1;
    if (s.Object != nullptr) {
        s.Object->SetAnim(17, 0);
        s.Object->SetNextAnim(18, 0x100);
    }
    PlayQuelboCue(858, 10);
}

// Returns a slot in any other state to plain, so it also clears found, wrong and locked marks.
void CTatou2D::DeselectSlot(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots || Slots[slot].State == 0) return;
    Slots[slot].State = 0;
    if (Slots[slot].Object != nullptr) Slots[slot].Object->SetAnim(13, 0x100);
}

void CTatou2D::MarkSlotFound(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots || Slots[slot].State == 2) return;
    Slots[slot].State = 2;
    if (Slots[slot].Object != nullptr) Slots[slot].Object->SetAnim(16, 0);
}

void CTatou2D::MarkSlotWrong(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots || Slots[slot].State == 3) return;
    Slots[slot].State = 3;
    if (Slots[slot].Object != nullptr) Slots[slot].Object->SetAnim(15, 0);
}

void CTatou2D::MarkSlotLocked(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots || Slots[slot].State == 4) return;
    Slots[slot].State = 4;
    if (Slots[slot].Object != nullptr) Slots[slot].Object->SetAnim(14, 0);
}

// The button goes from 0 (closed) to 1 (open) to 2 (pressed). Closing works only from 1, so a
// pressed button keeps its look until the panel is entered again.
void CTatou2D::OpenDecideButton() {
    if (Decide.State != 0) return;
    Decide.State = 1;
    if (Decide.Object != nullptr) {
        Decide.Object->SetAnim(20, 0);
        Decide.Object->SetNextAnim(13, 0);
    }
}

void CTatou2D::PressDecideButton() {
    if (Decide.State != 1) return;
    Decide.State = 2;
    if (Decide.Object != nullptr) Decide.Object->SetAnim(17, 0);
    PlayQuelboCue(858, 11);
}

void CTatou2D::CloseDecideButton() {
    if (Decide.State != 1) return;
    Decide.State = 0;
    if (Decide.Object != nullptr) Decide.Object->SetAnim(19, 0);
}

void CTatou2D::ShowOpponentTurn(bool on) {
    if (on && OpponentTurnShown == 0) {
        ShowAnim(Obj(5), 0, 2, 0x100);
        OpponentTurnShown = 1;
    } else if (!on && OpponentTurnShown != 0) {
        if (CSEObj* o = Obj(5)) o->SetAnim(1, 0);
        OpponentTurnShown = 0;
    }
}

void CTatou2D::PointAt(FingerSetter setter, int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots) return;
    // Remembered even when there is no finger to move.
    PointedSlot = slot;
    FingerPointer* f = QuelboFinger();
    if (f != nullptr && setter != nullptr) (f->*setter)(Slots[slot].X + 70.0f, Slots[slot].Y - 15.0f);
}

void CTatou2D::EnterCounter() {
    if (CounterShown != 0) return;
    CounterShown = 1;
    ShowAnim(Obj(8), 0, 2);
    // Above nine the front digit carries the stamped picture of the large count.
    ShowAnim(FrontDigit(), 0, 2);
}

void CTatou2D::LeaveCounter() {
    if (CounterShown == 0) return;
    if (CSEObj* o = Obj(8)) o->SetAnim(1, 0x10);
    if (FrontDigit() != nullptr) FrontDigit()->SetAnim(1, 0x10);
    if (OverNine != 0)
        if (CSEObj* o = Obj(10)) o->SetAnim(1, 0x10);
    if (CSEObj* o = Obj(12)) {
        ReleaseAndShow(o);
        o->SetAnim(24, 0x10);
    }
    CounterShown = 0;
}

void CTatou2D::SetDigit(CSEObj* digit, int32_t n) {
    if (digit == nullptr) return;
    // Pictures 3 to 12 stand for the digits 0 to 9; any other number gets picture 22 and sets
    // OverNine. That flag is shared by both digits and decides how CountDown and LeaveCounter
    // behave.
    if (n >= 0 && n <= 9) {
        OverNine = 0;
        // The stamp carries the picture; a hidden counter stays hidden until it enters.
        StampFrame(digit, 3 + n, 0.0f);
        if (CounterShown != 0) ShowAnim(digit, 0);
        return;
    }
    OverNine = 1;
    StampFrame(digit, 22, 0.0f);
}

void CTatou2D::SetCounter(int32_t n) { SetDigit(FrontDigit(), n); }

// Counts by cross-fading two digits. From 5 to 3 it shows 5, flips to 4, fades, swaps, flips to 3,
// fades, swaps and stops. The first flip takes one off before the target is compared, so `to` has
// to be below `from`. A hidden counter just stores the numbers, and a count over nine plays a
// single animation without the steps.
void CTatou2D::CountDown(int32_t from, int32_t to) {
    Count = from;
    CountTarget = to;
    if (CounterShown == 0) return;
    if (OverNine != 0) {
        if (FrontDigit() != nullptr) FrontDigit()->SetAnim(23, 0);
        return;
    }
    Machine.Go(&CTatou2D::StepCountShow);
}

bool CTatou2D::IsCounting() const { return !Machine.IsIdle(); }

void CTatou2D::StepCountShow() {
    CSEObj* front = FrontDigit();
    SetDigit(front, Count);
    if (front != nullptr) {
        ReleaseAndShow(front);
        front->SetAnim(20, 0x10);
    }
    Machine.Go(&CTatou2D::StepCountFlip, int32_t(std::floor(QuelboFrameRate() * 0.5833333f)));
}

// Prepares the hidden digit with the next number at alpha 0. If more numbers follow it is held at
// a fixed time, and StepCountSwap releases it; the last number plays on to its resting animation.
void CTatou2D::StepCountFlip() {
    CSEObj* front = FrontDigit();
    CSEObj* other = Digits[OtherDigit & 1];
    if (front != nullptr) front->m_order = 2;
    if (other != nullptr) other->m_order = 1;
    --Count;
    SetDigit(other, Count);
    if (other != nullptr) {
        ReleaseAndShow(other);
        if (CountTarget < Count) {
            other->SetAnim(20, 0x10);
            other->m_time = 35.0f;
            other->m_flags |= kCseHeld;
        } else {
            other->SetAnim(0, 0);
            other->SetNextAnim(2, 0);
        }
        other->SetAlpha(0.0f);
    }
    Fade = 0.0f;
    PlayQuelboCue(609, 17);
    Machine.Go(&CTatou2D::StepCountFade);
}

void CTatou2D::StepCountFade() {
    // Adds three times the frame time, so with 1/60 per frame the fade takes about 20 frames. The
    // clamp keeps the alpha from passing 1.
    Fade += 3.0f * QuelboFrameTime();
    const bool done = Fade >= 1.0f;
    if (done) Fade = 1.0f;
    if (CSEObj* other = Digits[OtherDigit & 1]) other->SetAlpha(Fade);
    if (done) Machine.Go(&CTatou2D::StepCountSwap);
}

// Exchanges the indices, not the objects, so the digit just faded in becomes the front one.
// FrontDigit below therefore returns the digit that StepCountFlip held.
void CTatou2D::StepCountSwap() {
    const int16_t t = CurrentDigit;
    CurrentDigit = OtherDigit;
    OtherDigit = t;
    if (CountTarget < Count) {
        if (CSEObj* front = FrontDigit()) front->m_flags &= ~kCseHeld;
        Machine.Go(&CTatou2D::StepCountFlip);
        return;
    }
    // Clear empties the machine at once, so IsCounting is false from this frame on; Stop would
    // keep it busy until the next Run.
    Machine.Clear();
}

void CTatou2D::UpdateSteps() {
    if (IsReadyFlag != 0) Machine.Run();
}

void CTatou2D::DrawAnswerTexts() {
    if (IsReadyFlag == 0) return;
    // Slots without a text are skipped inside DrawSlotText, so unused ones need no test here.
    for (const TatouAnswerSlot& s : Slots) DrawSlotText(s, 1, 10, kTatouColours, 5);
}

void CTatou2D::ShowEndA() {
    if (CSEObj* o = Obj(13)) {
        // Released and shown first, so that the closing animation can play on an object that was
        // hidden or held.
        ReleaseAndShow(o);
        o->SetAnim(24, 0);
    }
}

void CTatou2D::ShowEndB() {
    if (CSEObj* o = Obj(11)) {
        ReleaseAndShow(o);
        o->SetAnim(24, 0);
    }
}

}  // namespace mng_quelbo
