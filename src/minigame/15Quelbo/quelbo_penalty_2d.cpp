/*
 * Draws the lock-out state and decides none of it: contestants, slots and seconds come in from the
 * caller. The constructor only creates the layout; IsReady has to be polled until it returns true,
 * because the panels and counters are built there. OpenStrikes then opens both panels, whose step
 * machines reveal the strike slots one after another while Update runs, and CloseStrikes takes
 * frames, strikes and counters down again. Shown flags guard those three, so a repeated call does
 * not restart an animation.
 */
#include "src/minigame/15Quelbo/quelbo_penalty_2d.h"

#include <cmath>

#include "src/cse/layout.h"

namespace mng_quelbo {

namespace {

// The screen point of a node of an object as it stands now.
void PenaltyNodePoint(CSEObj* object, uint32_t node, float out[2]) {
    // Zeroed first, so a null object gives the point (0, 0) and the caller never reads an unset
    // value.
    out[0] = out[1] = 0.0f;
    if (object == nullptr) return;
    object->AttachNodePosition(node, out, 1);
    object->Evaluate();
}

// Rounds down to whole frames: at 60 frames per second 1/6 s gives 10 and 1/3 s gives 20.
int32_t PenaltyFrames(float seconds) { return int32_t(std::floor(QuelboFrameRate() * seconds)); }

}  // namespace

CPenalty2D::CPanel::CPanel(CCSEObjAll* layout, int32_t contestant) {
    Steps.owner = this;
    const int32_t slot = layout->GetSlot();
    float p[2];
    PenaltyNodePoint(layout->GetObj(8), contestant == 0 ? 0x0000u : 0x0100u, p);
    Frame = new CSEObj(slot, 7, 0);
    DesignPlace(Frame, 0.0f, 0.0f);
    Frame->SetPosition(p[0], p[1]);
    Frame->m_priority = 0xFFFF;
    Frame->m_order = 10;
    for (int32_t s = 0; s < 2; ++s) {
        // The node index sits above the low byte: contestant 1 takes indices 2 and 3, which are
        // 0x0200 and 0x0300.
        PenaltyNodePoint(layout->GetObj(6), uint32_t((contestant * 2 + s) << 8), p);
        Slots[s].Slot = new CSEObj(slot, 4, 0);
        Slots[s].Cross = new CSEObj(slot, 5, 0);
        for (CSEObj* o : {Slots[s].Slot, Slots[s].Cross}) {
            DesignPlace(o, 0.0f, 0.0f);
            o->SetPosition(p[0], p[1]);
        }
    }
}

CPenalty2D::CPanel::~CPanel() {
    for (SStrikeSlot& s : Slots) {
        delete s.Slot;
        delete s.Cross;
    }
    delete Frame;
}

void CPenalty2D::CPanel::Open() {
    IsOpen = 1;
    Steps.Go(&CPanel::StepSlot, PenaltyFrames(1.0f / 6.0f));
}

// Reveals the first slot not yet shown and books itself again, so the slots appear one by one; the
// call that finds both shown stops the machine.
void CPenalty2D::CPanel::StepSlot() {
    for (SStrikeSlot& s : Slots) {
        if (s.Shown != 0) continue;
        s.Shown = 1;
        ShowAnim(s.Slot, 0, 2);
        HoldAndHide(s.Cross);
        s.Countdown = 5;
        Steps.Go(&CPanel::StepSlot, PenaltyFrames(1.0f / 3.0f));
        return;
    }
    Steps.Stop();
}

void CPenalty2D::CPanel::Close() {
    if (IsOpen == 0) return;
    if (FrameShown != 0) {
        FrameShown = 0;
        Frame->SetAnim(1, 0);
    }
    for (SStrikeSlot& s : Slots) {
        // The screen lives for the round: the next question's panel opens with no strikes.
        const uint8_t struck = s.Struck;
        // Cleared even for a slot that was not revealed yet; the saved value still tells whether
        // the cross or the empty slot has to be closed.
        s.Struck = 0;
        if (s.Shown == 0) continue;
        (struck != 0 ? s.Cross : s.Slot)->SetAnim(1, 0);
        s.Shown = 0;
    }
    // Drops a reveal that is still waiting, so it cannot carry over into the next opening.
    Steps.Clear();
    IsOpen = 0;
}

void CPenalty2D::CPanel::Update() {
    // Runs before the countdowns, so a slot revealed here loses its first count in this same
    // update: from 5, the cue sounds four updates later.
    Steps.Run();
    for (SStrikeSlot& s : Slots) {
        if (s.Shown == 0 || s.Countdown <= 0) continue;
        if (--s.Countdown == 0) PlayQuelboCue(605, 9);
    }
}

CPenalty2D::CPenalty2D(int32_t twoPlayer) : TwoPlayer(twoPlayer != 0 ? 1 : 0) {
    Layout = new CCSEObjAll(kPenaltyProject, 0);
}

CPenalty2D::~CPenalty2D() {
    // The copy and the panels' objects were made from the layout's slot, so they go before the
    // layout. Counters only points at objects and owns none.
    delete CounterCopy;
    delete Panels[0];
    delete Panels[1];
    delete Layout;
}

CSEObj* CPenalty2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

// Builds everything once, on the first poll that finds the layout ready; later calls return at
// once.
bool CPenalty2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    SetLayoutPriority(Layout, 0xFFFF);
    SetLayoutSortOrder(Layout, 12);
    for (int32_t c = 0; c < 2; ++c) Panels[c] = new CPanel(Layout, c);
    // Has to follow SetLayoutSortOrder, which gives the whole layout 12.
    if (CSEObj* o = Obj(3)) o->m_order = 11;
    // With two players both counters come from object 3: contestant 0 gets a copy moved 800 design
    // units to the left, contestant 1 the original. Otherwise contestant 0 uses object 1.
    if (TwoPlayer != 0) {
        CounterCopy = new CSEObj(Layout->GetSlot(), 3, 0);
        DesignPlace(CounterCopy, -800.0f, 0.0f);
        CounterCopy->m_priority = 0xFFFF;
        CounterCopy->m_order = 12;
        Counters[0] = CounterCopy;
    } else {
        Counters[0] = Obj(1);
    }
    Counters[1] = Obj(3);
    return true;
}

void CPenalty2D::ShowPanel(int32_t on) {
    CSEObj* panel = Obj(0);
    if (panel == nullptr) return;
    panel->m_priority = 0xC000;
    panel->m_order = 1;
    if (on != 0)
        ShowAnim(panel, 0, 2, 0x100);
    else
        panel->SetAnim(1, 0x10);
}

void CPenalty2D::ShowNotice() {
    if (CSEObj* notice = Obj(9)) {
        notice->m_priority = 0x9000;
        notice->m_order = 1;
        ReleaseAndShow(notice);
        notice->SetAnim(8, 0x10);
    }
    PlayQuelboCue(862, 33);
}

void CPenalty2D::OpenStrikes() {
    if (IsOpen != 0 || Ready == 0) return;
    IsOpen = 1;
    for (CPanel* p : Panels)
        if (p != nullptr && p->IsOpen == 0) p->Open();
}

void CPenalty2D::CloseStrikes() {
    if (IsOpen == 0) return;
    for (CPanel* p : Panels)
        if (p != nullptr) p->Close();
    for (int32_t c = 0; c < 2; ++c)
        if (CounterShown[c] != 0) {
            CounterShown[c] = 0;
            if (Counters[c] != nullptr) Counters[c]->SetAnim(1, 0);
        }
    IsOpen = 0;
}

void CPenalty2D::ShowFrame(int32_t contestant, int32_t on) {
    CPanel* p = Panels[contestant & 1];
    if (IsOpen == 0 || p == nullptr || p->IsOpen == 0) return;
    if (on != 0) {
        if (p->FrameShown != 0) return;
        p->FrameShown = 1;
        ShowAnim(p->Frame, 0, 2, 0x100);
    } else if (p->FrameShown != 0) {
        p->FrameShown = 0;
        p->Frame->SetAnim(1, 0);
    }
}

void CPenalty2D::SetStrike(int32_t contestant, int32_t slot, int32_t on) {
    CPanel* p = Panels[contestant & 1];
    if (IsOpen == 0 || p == nullptr || p->IsOpen == 0 || slot < 0 || slot >= 2) return;
    SStrikeSlot& s = p->Slots[slot];
    const uint8_t struck = on != 0 ? 1 : 0;
    // An unchanged mark returns here, before any animation is touched.
    if (s.Struck == struck) return;
    s.Struck = struck;
    if (struck != 0) {
        s.Slot->SetAnim(5, 0);
        ShowAnim(s.Cross, 0, 2);
    } else {
        s.Slot->SetAnim(0, 0);
        s.Slot->SetNextAnim(2, 0);
        s.Cross->SetAnim(1, 0);
    }
}

void CPenalty2D::ShowCounter(int32_t contestant) {
    const int32_t c = contestant & 1;
    if (CounterShown[c] != 0) return;
    CounterShown[c] = 1;
    ShowAnim(Counters[c], 0, 2, 0x100);
}

void CPenalty2D::HideCounter(int32_t contestant) {
    const int32_t c = contestant & 1;
    if (CounterShown[c] == 0) return;
    CounterShown[c] = 0;
    if (Counters[c] != nullptr) Counters[c]->SetAnim(1, 0);
}

void CPenalty2D::SetCounter(int32_t contestant, int32_t seconds) {
    CSEObj* counter = Counters[contestant & 1];
    if (counter == nullptr) return;
    const int32_t s = seconds < 0 ? 0 : seconds;
    // Stamp 4 takes the tens and stamp 3 the ones: 47 gives 4 and 7. Negative seconds count as 0,
    // and from 100 on the tens stay at 9.
    StampFrame(counter, 4, float(s >= 100 ? 9 : s / 10 % 10));
    StampFrame(counter, 3, float(s % 10));
}

void CPenalty2D::Update() {
    if (Ready == 0) return;
    for (CPanel* p : Panels)
        if (p != nullptr && p->IsOpen != 0) p->Update();
}

}  // namespace mng_quelbo
