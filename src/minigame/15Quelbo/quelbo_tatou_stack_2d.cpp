/*
 * Runs a two-sided quiz screen: answer slots and a decide button to pick with, then a column of
 * cards for each side that is turned over row by row and scored. IsReady builds the objects once
 * the layout has loaded, and the calls that reach into Results or the cards rely on that.
 * SetBidCount stores how many cards a side stacks; StackCardsIn, RevealRow and the collapse steps
 * then work from that number. Reveals, verdicts and bonuses only start step machines, and
 * UpdateSteps has to be called repeatedly to move them on. DrawTexts adds the texts over the slots
 * and the revealed cards.
 */
#include "src/minigame/15Quelbo/quelbo_tatou_stack_2d.h"

#include <cmath>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/wanderer/random15.h"

namespace mng_quelbo {

namespace stack_screen_local {

constexpr uint32_t kStackSlotColours[2] = {0xFFFFFFFFu, 0xFF00FFFFu};
// Entry L is the node for level L, at 3 * L + 2, so level 4 uses node 14.
constexpr uint32_t kGaugeNodes[11] = {2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32};
// Counted in calls of StepFall, one for each UpdateSteps.
constexpr int32_t kFallFrames = 120;

// The caller owns the copy and has to delete it.
CSEObj* StackCopy(int32_t slot, int32_t index, uint16_t priority) {
    CSEObj* o = new CSEObj(slot, index, 0);
    DesignPlace(o, 0.0f, 0.0f);
    o->m_priority = priority;
    return o;
}
// With a null object, out keeps what the caller put in it, so callers fill in a default position
// first.
void StackNode(CSEPlayState* o, uint32_t node, float out[2]) {
    if (o == nullptr) return;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
}
void StackShowQueue(CSEPlayState* o, int32_t next, uint32_t flags = 0) { ShowAnim(o, 0, next, flags); }

}  // namespace stack_screen_local

using namespace stack_screen_local;

CTatouStack2DAnswer::CTatouStack2DAnswer(int32_t slot) {
    CorrectOverlay = StackCopy(slot, 8, 0xB000);
    WrongOverlay = StackCopy(slot, 9, 0xB000);
    Card = StackCopy(slot, 7, kCseDefaultPriority);
    DesignScale(Card, 0.8f, 0.8f);
}

CTatouStack2DAnswer::~CTatouStack2DAnswer() {
    delete CorrectOverlay;
    delete WrongOverlay;
    delete Card;
}

// The steps are member functions run on owner, so both machines need it before the first Go.
CTatouStack2DResult::CTatouStack2DResult(int32_t slot) {
    MarkMachine.owner = this;
    MoveMachine.owner = this;
    WinMark = StackCopy(slot, 12, kCseDefaultPriority);
    Gauge = StackCopy(slot, 15, 0xA000);
    Bonus = StackCopy(slot, 16, kCseDefaultPriority);
    Score = StackCopy(slot, 17, 0xA000);
}

CTatouStack2DResult::~CTatouStack2DResult() {
    delete WinMark;
    delete Gauge;
    delete Bonus;
    delete Score;
}

// Gives time 0 to the node of the chosen level and time 1 to the other ten. Levels outside 0 to 10
// are clamped: 12 becomes 10, which picks node 32.
void CTatouStack2DResult::SetLevel(int32_t level) {
    Level = level < 0 ? 0 : (level > 10 ? 10 : level);
    for (int32_t i = 0; i < 11; ++i) Gauge->SetNodeTime(kGaugeNodes[i], i == Level ? 0.0f : 1.0f);
}

// The tens digit is stamped only when there is one and is capped at 9: a value of 5 stamps just
// the units on node 14, and 123 would stamp tens 9 and units 3.
void CTatouStack2DResult::StepBonusShow() {
    ShowAnim(Bonus, 0, 2);
    DesignScale(Bonus, 0.8f, 0.8f);
    if (BonusValue / 10 > 0) StampFrame(Bonus, 15, float(BonusValue / 10 < 9 ? BonusValue / 10 : 9));
    StampFrame(Bonus, 14, float(BonusValue % 10));
    MarkMachine.Go(&CTatouStack2DResult::StepBonusEnd, 60);
}

// Done stays set until EnterAnswers clears it for the next round.
void CTatouStack2DResult::StepBonusEnd() {
    Bonus->SetAnim(1, 0);
    Done = 1;
    MarkMachine.Stop();
}

// Slides the gauge and the score together, in a straight line, to a point 13 above the win mark.
// The target is read again on each step, so it follows the mark.
void CTatouStack2DResult::StepMove() {
    if (MoveCounter == MoveLength) {
        MoveMachine.Stop();
        return;
    }
    // Dividing by MoveLength - 1 makes the last step land exactly on the target: with a length of
    // 31, counter 15 gives 0.5 and counter 30 gives 1. The end is found by exact float comparison,
    // so MoveLength must be a whole number, and greater than 1 for this division.
    float t = MoveCounter / (MoveLength - 1.0f);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float tx = WinMark->m_x, ty = WinMark->m_y - 13.0f;
    const float x = MoveStartX + (tx - MoveStartX) * t, y = MoveStartY + (ty - MoveStartY) * t;
    Gauge->SetPosition(x, y);
    Score->SetPosition(x, y);
    MoveCounter += 1.0f;
    if (MoveCounter == MoveLength) MoveMachine.Stop();
}

CTatouStack2D::CTatouStack2D() {
    SideMachines[0].owner = SideMachines[1].owner = this;
    Layout = new CCSEObjAll(kTatouStackProject, 0);
}

// The copies made in IsReady are deleted here one by one. Decide.Object is not, because it is
// object 3 of the layout and goes with it.
CTatouStack2D::~CTatouStack2D() {
    for (int32_t k = 0; k < 2; ++k) {
        delete Results[k];
        for (CTatouStack2DAnswer* c : Cards[k]) delete c;
        delete BidCounters[k];
    }
    for (TatouAnswerSlot& s : Slots) delete s.Object;
    delete Layout;
}

CSEObj* CTatouStack2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

void CTatouStack2D::StackBottom(int32_t side, float out[2]) const { StackNode(Obj(11), side == 0 ? 0x0000u : 0x0100u, out); }

// Meant to be polled: it returns false until the layout has loaded, builds everything in that same
// call, and from then on returns true at once. The early return also keeps the copies from being
// allocated twice.
bool CTatouStack2D::IsReady() {
    if (IsReadyFlag != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    const int32_t slot = Layout->GetSlot();
    Decide.Object = Obj(3);
    for (TatouAnswerSlot& s : Slots) {
        s.Object = StackCopy(slot, 1, kCseDefaultPriority);
        s.Object->m_order = 1;
    }
    for (int32_t k = 0; k < 2; ++k) {
        BidCounters[k] = StackCopy(slot, 6, kCseDefaultPriority);
        float p[2] = {};
        StackNode(Obj(11), k == 0 ? 0x0200u : 0x0300u, p);
        BidCounters[k]->SetPosition(p[0], p[1]);
        for (int32_t r = 0; r < kStackRows; ++r) Cards[k][r] = new CTatouStack2DAnswer(slot);
        Results[k] = new CTatouStack2DResult(slot);
        float bonus[2] = {}, mark[2] = {};
        StackNode(Obj(18), k == 0 ? 0x0200u : 0x0300u, bonus);
        StackNode(Obj(18), k == 0 ? 0x0000u : 0x0100u, mark);
        Results[k]->Bonus->SetPosition(bonus[0], bonus[1]);
        Results[k]->WinMark->SetPosition(mark[0], mark[1]);
    }
    // Both calls skip entries that are still null, so they have to come after the loop that
    // creates the cards and results.
    PlaceResults();
    PlaceCards();
    if (CSEObj* o = Obj(13)) o->m_priority = 0xA000;
    IsReadyFlag = 1;
    Ready = 1;
    return true;
}

// Sets the gauge and score 20 above the foot of their stack, 40 to the right for side 0 and 40 to
// the left for side 1. RevealRow and StepMove shift both objects, and a call here puts them back
// at the starting height.
void CTatouStack2D::PlaceResults() {
    for (int32_t k = 0; k < 2; ++k) {
        if (Results[k] == nullptr) continue;
        float bottom[2] = {};
        StackBottom(k, bottom);
        const float gx = bottom[0] + 40.0f - 80.0f * float(k), gy = bottom[1] - 20.0f;
        Results[k]->Gauge->SetPosition(gx, gy);
        Results[k]->Score->SetPosition(gx, gy);
    }
}

// Row 0 lies at the foot and each further row 32 higher, so with the foot at y 400 row 3 is at
// 304. The overlays sit 80 to the right on side 0 and 80 to the left on side 1. This also brings
// back cards that StepFall has moved away.
void CTatouStack2D::PlaceCards() {
    for (int32_t k = 0; k < 2; ++k) {
        float bottom[2] = {};
        StackBottom(k, bottom);
        for (int32_t r = 0; r < kStackRows; ++r) {
            CTatouStack2DAnswer* c = Cards[k][r];
            if (c == nullptr) continue;
            const float x = bottom[0], y = bottom[1] - 32.0f * float(r);
            c->Card->SetPosition(x, y);
            const float ox = x + 80.0f - 160.0f * float(k);
            c->CorrectOverlay->SetPosition(ox, y);
            c->WrongOverlay->SetPosition(ox, y);
        }
    }
}

// Must come before EnterAnswers, which shows only the first AnswerCount slots. Slot i takes its
// place from node 0x0100 * i of object 4, so slot 3 uses 0x0300; the decide button uses 0x0A00,
// the next one after ten slots.
void CTatouStack2D::SetAnswerCount(int32_t n) {
    AnswerCount = n < 0 ? 0 : (n > kTatouSlots ? kTatouSlots : n);
    CSEObj* templ = Obj(4);
    for (int32_t i = 0; i < AnswerCount; ++i) {
        TatouAnswerSlot& s = Slots[i];
        // Starting from the present position leaves the slot where it is when the template object
        // is missing.
        float p[2] = {s.X, s.Y};
        StackNode(templ, uint32_t(0x0100 * i), p);
        s.X = p[0];
        s.Y = p[1];
        if (s.Object != nullptr) s.Object->SetPosition(s.X, s.Y);
    }
    float d[2] = {};
    StackNode(templ, 0x0A00u, d);
    if (Decide.Object != nullptr) Decide.Object->SetPosition(d[0], d[1]);
}

// Only the pointer is kept, so the text must stay alive until it is replaced or cleared; DrawTexts
// reads it on each call.
void CTatouStack2D::SetAnswerText(int32_t slot, const char* text) {
    if (slot >= 0 && slot < kTatouSlots) Slots[slot].Text = text;
}

void CTatouStack2D::ClearAnswerTexts() {
    for (TatouAnswerSlot& s : Slots) s.Text = nullptr;
}

// A second call does nothing until LeaveAll has cleared Shown.
void CTatouStack2D::EnterAnswers() {
    if (Shown != 0) return;
    Shown = 1;
    if (FingerPointer* f = QuelboFinger()) f->Show();
    for (CTatouStack2DResult* r : Results)
        if (r != nullptr) r->Done = 0;
    for (int32_t i = 0; i < AnswerCount; ++i) {
        TatouAnswerSlot& s = Slots[i];
        if (s.Shown != 0 || s.Object == nullptr) continue;
        s.Shown = 1;
        s.State = 0;
        StampFrame(s.Object, 3, 0.0f);
        ShowAnim(s.Object, 0, 3, 0x100);
    }
    Decide.State = 0;
    Decide.Shown = 1;
    ShowAnim(Decide.Object, 0);
    StackShowQueue(Obj(2), 2);
    StackShowQueue(Obj(0), 2, 0x100);
}

void CTatouStack2D::LeaveAll() {
    if (Shown == 0) return;
    for (CTatouStack2DResult* r : Results)
        if (r != nullptr) {
            r->Gauge->SetAnim(12, 0);
            r->Score->SetAnim(12, 0);
        }
    if (FingerPointer* f = QuelboFinger()) f->Hide();
    // Goes through all slots, not just AnswerCount of them, so slots shown under an earlier,
    // larger count leave too. Shown is set only on slots that have an object, hence no null check.
    for (TatouAnswerSlot& s : Slots)
        if (s.Shown != 0) {
            s.Object->SetAnim(1, 0);
            s.Shown = 0;
        }
    if (Decide.Shown != 0 && Decide.Object != nullptr) {
        Decide.Object->SetAnim(1, 0);
        Decide.Shown = 0;
    }
    for (int32_t i : {2, 0})
        if (CSEObj* o = Obj(i)) o->SetAnim(1, 0);
    Shown = 0;
}

// Only an open slot can be picked; a repeated call changes nothing and plays no sound.
void CTatouStack2D::SelectSlot(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots || Slots[slot].State != 0) return;
    Slots[slot].State = 1;
    if (CSEObj* o = Slots[slot].Object) {
        o->SetAnim(4, 0);
        o->SetNextAnim(5, 0x100);
    }
    PlayQuelboCue(858, 10);
}

// Only a picked slot goes back to open; the other states are left as they are.
void CTatouStack2D::DeselectSlot(int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots || Slots[slot].State != 1) return;
    Slots[slot].State = 0;
    if (CSEObj* o = Slots[slot].Object) o->SetAnim(6, 0);
}

void CTatouStack2D::OpenDecideButton() {
    if (Decide.State != 0) return;
    Decide.State = 1;
    if (Decide.Object != nullptr) {
        Decide.Object->SetAnim(7, 0);
        Decide.Object->SetNextAnim(3, 0x100);
    }
}

// Works only from the open state. Once pressed, the button can be neither opened nor closed until
// EnterAnswers sets its state back to 0.
void CTatouStack2D::PressDecideButton() {
    if (Decide.State != 1) return;
    Decide.State = 2;
    if (Decide.Object != nullptr) Decide.Object->SetAnim(4, 0);
    PlayQuelboCue(858, 11);
}

void CTatouStack2D::CloseDecideButton() {
    if (Decide.State != 1) return;
    Decide.State = 0;
    if (CSEObj* o = Decide.Object) {
        o->SetAnim(0, 0);
        const int32_t end = o->m_record != nullptr && o->m_animIndex >= 0 ? o->m_record->GetAnimEnd(o->m_animIndex) : 0;
        // Jumps to the last frame of the entry animation, so the button appears closed at once
        // instead of entering again. With an end of 30 the time becomes 29; without a record it
        // becomes 0.
        o->m_time = float(end > 0 ? end - 1 : 0);
    }
}

// The slot is remembered even when there is no finger to move. The target is offset from the
// slot's position by 70 to the right and 15 up.
void CTatouStack2D::PointAt(FingerSetter setter, int32_t slot) {
    if (slot < 0 || slot >= kTatouSlots) return;
    PointedSlot = slot;
    FingerPointer* f = QuelboFinger();
    if (f != nullptr && setter != nullptr) (f->*setter)(Slots[slot].X + 70.0f, Slots[slot].Y - 15.0f);
}

void CTatouStack2D::ShowBidCounter(int32_t side) {
    CSEObj* o = BidCounters[side & 1];
    StackShowQueue(o, 2);
    StampFrame(o, 10, 0.0f);
}

// The counter shows n as given, while the stored count is clamped to 0 to kStackRows because it is
// used as a bound when indexing Cards.
void CTatouStack2D::SetBidCount(int32_t side, int32_t n) {
    StampFrame(BidCounters[side & 1], 10, float(n));
    StackedCount[side & 1] = n < 0 ? 0 : (n > kStackRows ? kStackRows : n);
}

void CTatouStack2D::LeaveBidCounter(int32_t side) {
    CSEObj* o = BidCounters[side & 1];
    if (o == nullptr) return;
    o->SetAnim(1, 0);
    // Stamped again after the animation change, so the counter leaves with the clamped count on
    // it.
    StampFrame(o, 10, float(StackedCount[side & 1]));
}

void CTatouStack2D::ShowOpponentBid() {
    if (CSEObj* o = Obj(10)) o->SetAnim(1, 0);
    StackShowQueue(BidCounters[1], 2);
}

void CTatouStack2D::EnterStacks() {
    PlaceCards();
    StackShowQueue(Obj(5), 2);
    StackShowQueue(Obj(10), 2, 0x100);
}

void CTatouStack2D::LeaveStackPanel() {
    if (CSEObj* o = Obj(5)) o->SetAnim(1, 0);
}

// Fills in a card without showing it; StackCardsIn does that. The text pointer is kept, not
// copied.
void CTatouStack2D::SetCard(int32_t side, int32_t row, const char* text, int32_t correct) {
    if (row < 0 || row >= kStackRows || Cards[side & 1][row] == nullptr) return;
    Cards[side & 1][row]->Text = text;
    Cards[side & 1][row]->Correct = correct;
}

// Cards that were never listed may keep an old text, but DrawTexts skips them.
void CTatouStack2D::ResetCards() {
    for (auto& side : Cards)
        for (CTatouStack2DAnswer* c : side)
            if (c != nullptr && c->Listed != 0) {
                // A row left listed would count in the next question's verdict as a wrong card.
                c->Text = nullptr;
                c->Correct = c->Revealed = c->Listed = 0;
            }
}

// Needs SetBidCount first, since StackedCount decides how many cards come in. Listed marks a card
// as part of this question for IsRowRevealed, IsClean, DrawTexts and ResetCards.
void CTatouStack2D::StackCardsIn(int32_t side) {
    for (int32_t r = 0; r < StackedCount[side & 1]; ++r) {
        CTatouStack2DAnswer* c = Cards[side & 1][r];
        if (c == nullptr) continue;
        c->Listed = 1;
        StackShowQueue(c->Card, 2);
        DesignScale(c->Card, 0.8f, 0.8f);
    }
}

// Listed stays set, so IsClean can still judge the cards after they have left; ResetCards clears
// it.
void CTatouStack2D::StackCardsOut(int32_t side) {
    for (CTatouStack2DAnswer* c : Cards[side & 1])
        if (c != nullptr && c->Listed != 0) c->Card->SetAnim(1, 0x10);
}

// Meant to be called from row 0 upwards. A side is skipped when the row is beyond its count or
// when its card just below is wrong. With three cards right, wrong, right: row 0 sets level 1, row
// 1 sets level 0 and starts the collapse, and row 2 is passed over.
void CTatouStack2D::RevealRow(int32_t row) {
    if (row < 0 || row >= kStackRows) return;
    for (int32_t k = 0; k < 2; ++k) {
        if (row >= StackedCount[k]) continue;
        if (row > 0 && (Cards[k][row - 1] == nullptr || Cards[k][row - 1]->Correct == 0)) continue;
        CTatouStack2DAnswer* c = Cards[k][row];
        c->Revealed = 1;
        c->Card->SetAnim(7, 0);
        if (c->Correct != 0) {
            PlayQuelboCue(858, 3);
            StackShowQueue(c->CorrectOverlay, 1);
        } else {
            PlayQuelboCue(858, 6);
            DesignScale(c->Card, 1.0f, 0.8f);
            StackShowQueue(c->WrongOverlay, 1);
        }
        CTatouStack2DResult* res = Results[k];
        // Climbs by the card spacing used in PlaceCards. Row 0 needs no climb, as PlaceResults
        // already puts the gauge beside it.
        if (row > 0) {
            res->Gauge->SetPosition(res->Gauge->m_x, res->Gauge->m_y - 32.0f);
            res->Score->SetPosition(res->Score->m_x, res->Score->m_y - 32.0f);
        }
        if (c->Correct != 0) {
            res->SetLevel(row + 1);
        } else {
            // StopRow tells StepCollapseWait which card's overlay to wait for, so it is stored
            // before the machine starts.
            StopRow[k] = row;
            SideMachines[k].Go(k == 0 ? &CTatouStack2D::StepCollapseWait0 : &CTatouStack2D::StepCollapseWait1);
            res->SetLevel(0);
        }
    }
}

// Tells whether the card animations of one row for each side have finished. A row out of range,
// such as -1, or a card that is not listed counts as finished, so a side with nothing to turn over
// does not hold up the other.
bool CTatouStack2D::IsRowRevealed(int32_t row0, int32_t row1) const {
    const int32_t rows[2] = {row0, row1};
    for (int32_t k = 0; k < 2; ++k) {
        if (rows[k] < 0 || rows[k] >= kStackRows) continue;
        const CTatouStack2DAnswer* c = Cards[k][rows[k]];
        if (c == nullptr || c->Listed == 0) continue;
        if (!c->Card->IsFinished()) return false;
    }
    return true;
}

// Waits for the overlay of the stopping card to finish, then gives all stacked cards of the side,
// revealed or not, their starting speeds.
void CTatouStack2D::StepCollapseWait(int32_t side) {
    CTatouStack2DAnswer* stop = Cards[side][StopRow[side] < 0 ? 0 : StopRow[side] % kStackRows];
    CSEObj* overlay = stop->Correct != 0 ? stop->CorrectOverlay : stop->WrongOverlay;
    if (!overlay->IsFinished()) return;
    for (int32_t r = 0; r < StackedCount[side]; ++r) {
        CTatouStack2DAnswer* c = Cards[side][r];
        // Undoes the wider scale that RevealRow gave the wrong card.
        DesignScale(c->Card, 0.8f, 0.8f);
        const float random = float(SharedRandom15());
        // Maps a random number from 0 to 32767 onto a sideways speed from about +0.83 to -0.83 per
        // step, so a card drifts at most about 100 units over the 120 steps.
        c->VelocityX = (10.0f - 20.0f * random / 32767.0f) * 5.0f / 60.0f;
        c->VelocityY = -6.0f;
        c->FallX = c->Card->m_x;
        c->FallY = c->Card->m_y;
    }
    FallTime[side] = 0.0f;
    SideMachines[side].Go(side == 0 ? &CTatouStack2D::StepFall0 : &CTatouStack2D::StepFall1);
}

void CTatouStack2D::StepFall(int32_t side) {
    if (FallTime[side] >= float(kFallFrames)) {
        SideMachines[side].Go(side == 0 ? &CTatouStack2D::StepVanish0 : &CTatouStack2D::StepVanish1);
        return;
    }
    for (int32_t r = 0; r < StackedCount[side]; ++r) {
        CTatouStack2DAnswer* c = Cards[side][r];
        c->FallX += c->VelocityX;
        c->FallY += c->VelocityY;
        // The upward start of -6 is used up after 15 steps, about 48 units above the starting
        // place; from there the card drops faster and faster.
        c->VelocityY += 0.4f;
        c->Card->SetPosition(c->FallX, c->FallY);
    }
    FallTime[side] += 1.0f;
}

void CTatouStack2D::StepVanish(int32_t side) {
    for (int32_t r = 0; r < StackedCount[side]; ++r)
        if (Cards[side][r]->Listed != 0) Cards[side][r]->Card->SetAnim(1, 0x10);
    SideMachines[side].Stop();
}

void CTatouStack2D::BeginResults() {
    for (CTatouStack2DResult* r : Results) {
        StackShowQueue(r->Gauge, 2);
        r->SetLevel(0);
    }
}

// Verdict is 1 when side 0 leads, 0 when side 1 leads and 2 for a draw, and only a leading side
// gets the win mark. With a = 3 and b = 5 the verdict is 0 and Results[1] is marked.
void CTatouStack2D::ShowVerdict(int32_t a, int32_t b, int32_t total, int32_t rows) {
    Verdict = a == b ? 2 : (a > b ? 1 : 0);
    if (Verdict == 1 || Verdict == 0) {
        CSEObj* mark = Results[Verdict == 1 ? 0 : 1]->WinMark;
        ReleaseAndShow(mark);
        mark->SetAnim(12, 0x10);
    }
    if (CSEObj* v = Obj(13)) {
        StackShowQueue(v, 2);
        v->SetNodePattern(1, float(Verdict));
        v->SetNodePattern(2, float(Verdict));
    }
    const int32_t counts[2] = {a, b};
    for (int32_t k = 0; k < 2; ++k) {
        const bool clean = IsClean(k, counts[k], rows);
        CTatouStack2DResult* res = Results[k];
        // Both sides show the same total. It is stored because LeaveVerdict is not given it and
        // has to stamp it again.
        res->ShownValue = total;
        StackShowQueue(res->Score, 2);
        res->Score->m_priority = 0xA000;
        StampFrame(res->Score, clean ? 16 : 17, float(total));
        res->MoveCounter = 0.0f;
        // The slide starts from wherever the reveals have left the gauge, so the position is read
        // before the machine starts.
        res->MoveStartX = res->Gauge->m_x;
        res->MoveStartY = res->Gauge->m_y;
        res->Gauge->SetAnim(7, 0);
        res->MoveMachine.Go(&CTatouStack2DResult::StepMove);
    }
}

// True when the side scored and none of its listed cards in the first rows rows is wrong. A count
// of 0 is never clean, and unlisted cards are ignored. With right, right, wrong and a count of 2,
// rows = 2 gives true and rows = 3 gives false.
bool CTatouStack2D::IsClean(int32_t side, int32_t count, int32_t rows) const {
    if (count <= 0) return false;
    for (int32_t r = 0; r < rows && r < kStackRows; ++r)
        if (const CTatouStack2DAnswer* card = Cards[side & 1][r]; card != nullptr && card->Listed != 0 && card->Correct == 0)
            return false;
    return true;
}

// Works out the verdict and the clean test afresh, so it needs the same a, b and rows as
// ShowVerdict, and the cards must not have been reset in between.
void CTatouStack2D::LeaveVerdict(int32_t a, int32_t b, int32_t rows) {
    Verdict = a == b ? 2 : (a > b ? 1 : 0);
    if (CSEObj* v = Obj(13)) {
        v->SetAnim(1, 0);
        v->SetNodePattern(1, float(Verdict));
        v->SetNodePattern(2, float(Verdict));
    }
    const int32_t counts[2] = {a, b};
    for (int32_t k = 0; k < 2; ++k) {
        CTatouStack2DResult* r = Results[k];
        // The score leaves showing the picture its verdict gave it.
        r->Score->SetAnim(1, 0);
        StampFrame(r->Score, IsClean(k, counts[k], rows) ? 16 : 17, float(r->ShownValue));
        r->Gauge->SetAnim(1, 0);
    }
}

void CTatouStack2D::EndResults() {
    for (CTatouStack2DResult* r : Results) r->Gauge->SetAnim(1, 0);
}

// The bonus is fixed at 5. It appears once UpdateSteps runs the machine, and Done is set when it
// ends.
void CTatouStack2D::ShowBonus(int32_t side) {
    CTatouStack2DResult* r = Results[side & 1];
    r->BonusValue = 5;
    r->MarkMachine.Go(&CTatouStack2DResult::StepBonusShow);
}

void CTatouStack2D::UpdateSteps() {
    // Results is filled only by IsReady, so nothing may run before that.
    if (IsReadyFlag == 0) return;
    for (int32_t k = 0; k < 2; ++k) {
        Results[k]->MarkMachine.Run();
        Results[k]->MoveMachine.Run();
        // Holds the side whose machine is running, 0 or 1; it is 2 whenever neither is.
        CurrentSide = k;
        SideMachines[k].Run();
    }
    CurrentSide = 2;
}

void CTatouStack2D::DrawTexts() {
    if (IsReadyFlag == 0 || g_pFont == nullptr) return;
    for (const TatouAnswerSlot& s : Slots) DrawSlotText(s, 9, 9, kStackSlotColours, 2);
    for (auto& side : Cards)
        for (CTatouStack2DAnswer* c : side) {
            // A card's text stays hidden until RevealRow has turned the card over.
            if (c == nullptr || c->Listed == 0 || c->Text == nullptr || c->Revealed == 0) continue;
            // Reads the alpha of the card's node 1, so that the text fades together with its card.
            CSENodeState state{};
            c->Card->AttachNodeState(1, &state, 1);
            c->Card->Evaluate();
            CFont* font = g_pFont;
            font->ResetDrawState();
            FontSetDesignSize(32.0f);
            // Taken from the card's present position, rounded down to whole units, so the text
            // also follows a falling card.
            font->m_x = int32_t(std::floor(c->Card->m_x));
            font->m_y = int32_t(std::floor(c->Card->m_y));
            font->m_align = kAlignCentre;
            font->m_z = 45056.0f;
            // Alpha goes into the top byte over white: 128 gives 0x80FFFFFF.
            font->m_colour = 0x00FFFFFFu | (uint32_t(state.alpha) << 24);
            font->m_alpha = state.alpha;
            font->m_style = kFontStyleShadow;
            FontDrawFitted(153.6f, c->Text);
        }
}

}  // namespace mng_quelbo
