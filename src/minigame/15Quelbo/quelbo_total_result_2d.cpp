/*
 * Reveals the three round outcomes one by one and then shows the match's win, loss or draw marks.
 * IsReady builds one mark object per round, and Start opens the background and name plates and
 * queues the first of three steps. Update runs the current step and then keeps the marks on the
 * nodes of the frame, object 0. The closing marks belong to the shared QuizResult screen, not to
 * this class.
 */
#include "src/minigame/15Quelbo/quelbo_total_result_2d.h"

#include <cmath>

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_tennai_vs_round_2d.h"

namespace mng_quelbo {

namespace {
constexpr uint32_t kTotalMarkNodes[3] = {7, 14, 21};
int32_t TotalFrames(float seconds) { return int32_t(std::floor(QuelboFrameRate() * seconds)); }
}  // namespace

CTotalResult2D::CTotalResult2D() {
    Steps.owner = this;
    Layout = new CCSEObjAll(kProject, 0);
    Versus = new CTennaiVs2D;
    Background = new CBackground2D;
}

CTotalResult2D::~CTotalResult2D() {
    for (CSEObj* m : Marks) delete m;
    delete Background;
    delete Versus;
    delete Layout;
}

CSEObj* CTotalResult2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CTotalResult2D::IsReady() {
    if (Ready != 0) return true;
    // Both are polled each time, so neither waits for the other to finish loading.
    const bool versus = Versus->IsReady(), background = Background->IsReady();
    if (!versus || !background || !PollLayoutReady(Layout)) return false;
    // the frame and the round mark's template
    if (!HasLayoutObjects(Layout, 2, "the total-result screen")) return false;
    Ready = 1;
    SetLayoutPriority(Layout, 0x9000);
    for (CSEObj*& m : Marks) {
        m = new CSEObj(Layout->GetSlot(), 1, 0);
        DesignPlace(m, 0.0f, 0.0f);
        m->m_priority = 0x9000;
        m->m_order = 1;
    }
    // Outcomes set before the marks existed were only stored, so they are stamped now.
    for (int32_t r = 0; r < 3; ++r) SetRoundOutcome(r, Outcomes[r]);
    return true;
}

void CTotalResult2D::SetRoundOutcome(int32_t round, int32_t outcome) {
    if (round < 0 || round > 2) return;
    Outcomes[round] = outcome;
    // Outcome 1, for example, stamps number 4. A value outside 0 to 3 is stored but leaves the
    // mark's picture as it was.
    if (Marks[round] != nullptr && outcome >= 0 && outcome <= 3) StampFrame(Marks[round], 3 + outcome, 0.0f);
}

void CTotalResult2D::Start() {
    if (Started) return;
    Started = true;
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->QuizResult != nullptr) g_pQuelbo2D->QuizResult->ShowTotalHeadline();
    Background->Open(0, 1);
    Steps.Go(&CTotalResult2D::Step1Open);
    if (g_pQuelbo2D != nullptr) {
        g_pQuelbo2D->OpenNamePlates();
        g_pQuelbo2D->PlaceNamePlates(-7.0f, -61.0f);
    }
}

void CTotalResult2D::Update() {
    if (Ready == 0) return;
    Steps.Run();
    CSEObj* frame = Obj(0);
    for (int32_t r = 0; r < 3; ++r) {
        float p[2] = {0.0f, 0.0f};
        // Without the frame or a mark there is nothing to pin, and the mark keeps its place.
        if (frame == nullptr || Marks[r] == nullptr) continue;
        frame->AttachNodePosition(kTotalMarkNodes[r], p, 1);
        frame->Evaluate();
        Marks[r]->SetPosition(p[0], p[1]);
    }
}

void CTotalResult2D::Step1Open() {
    ShowAnim(Obj(0), 0, 2);
    RevealCounter = 0;
    Steps.Go(&CTotalResult2D::Step2Reveal, TotalFrames(0.6666667f));
}

// Runs four times: the first three passes each bring in one mark, a third of a second apart, and
// the fourth moves all of them to animation 2 together.
void CTotalResult2D::Step2Reveal() {
    if (RevealCounter > 2) {
        for (CSEObj* m : Marks)
            if (m != nullptr) m->SetAnim(2, 0x100);
        Steps.Go(&CTotalResult2D::Step3Marks);
        return;
    }
    if (CSEObj* m = Marks[RevealCounter]) {
        ReleaseAndShow(m);
        m->SetAnim(0, 0);
    }
    ++RevealCounter;
    Steps.Go(&CTotalResult2D::Step2Reveal, TotalFrames(0.33333334f));
}

void CTotalResult2D::Step3Marks() {
    // Read only now, when the marks are due; without the app the match counts as a draw.
    Winner = g_pQuelboApp != nullptr ? g_pQuelboApp->FinalWinner : 2;
    CQuizResult2D* marks = g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr;
    // Stops before the early return below, so this step runs once even when there is no screen for
    // the marks.
    Steps.Stop();
    if (marks == nullptr) return;
    // Contestant 0's mark goes to x 0 and contestant 1's to x 512, whichever of them won; a draw
    // has a single mark in between.
    if (Winner == 0) {
        marks->ShowWinMark(0.0f, 0.0f);
        marks->ShowLossMark(512.0f, 0.0f);
    } else if (Winner == 1) {
        marks->ShowLossMark(0.0f, 0.0f);
        marks->ShowWinMark(512.0f, 0.0f);
    } else {
        marks->ShowDrawMark(256.0f, 0.0f);
    }
}

}  // namespace mng_quelbo
