/*
 * Plays the introduction of a match round and builds the score and outcome pieces that go with it.
 * IsReady is polled until the layouts are in; it then creates the extra object copies, and Update
 * does nothing before that. The setters supply the round, outcomes, scores and target, after which
 * Start queues the first of ten steps. Each Update runs the step machine and then pins cards and
 * outcome marks to the nodes of the rail, object 5. The introduction drives its own CTennaiVs2D,
 * which holds the frame, banner, panel and score pairs.
 */
#include "src/minigame/15Quelbo/quelbo_tennai_vs_round_2d.h"

#include <cmath>
#include <cstdlib>

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"

namespace mng_quelbo {

namespace {

constexpr uint16_t kTennaiPriority = 0x9000;
// Nodes of object 8 where the score pairs of rounds 0, 1 and 2 are placed.
constexpr uint32_t kTennaiRoundNodes[3] = {0x0000, 0x0100, 0x0200};
// The card rail's nodes of rounds 0, 1, 2.
constexpr uint32_t kTennaiCardNodes[3] = {0x0200, 0x0100, 0x0000};

// Ties a quiz kind to its card object and to the cue that announces it. A kind without a row gets
// card -1 and cue 0.
struct TennaiKindRow {
    int32_t kind;
    int32_t card;
    uint32_t cue;
};
constexpr TennaiKindRow kTennaiKinds[] = {{0, 0, 0}, {1, 1, 6}, {6, 8, 8}, {7, 2, 5}, {9, 3, 9}, {11, 9, 39}};
// The result pair's candidates: copy of object 6 or 10 and the frame.
constexpr int32_t kTennaiPairCandidate[5] = {0, 0, 0, 1, 1};
// Read column by column with the table above: index 1 is object 6 at frame 1, index 3 is object 10
// at frame 0.
constexpr int32_t kTennaiPairFrame[5] = {0, 1, 2, 0, 2};

// Makes a further object from the layout's slot at the design origin. The caller owns it and has
// to delete it.
CSEObj* TennaiCopy(int32_t slot, int32_t index) {
    auto* o = new CSEObj(slot, index, 0);
    DesignPlace(o, 0.0f, 0.0f);
    o->m_priority = kTennaiPriority;
    return o;
}

// Zeroes out, hands it to the object and evaluates, so the position is read only after Evaluate. A
// null object returns false and leaves out untouched.
bool TennaiNode(CSEPlayState* object, uint32_t node, float out[2]) {
    if (object == nullptr) return false;
    out[0] = out[1] = 0.0f;
    object->AttachNodePosition(node, out, 1);
    object->Evaluate();
    return true;
}

// Rounds down to whole frames: at 60 frames a second, 0.6666667 seconds gives 40.
int32_t TennaiFrames(float seconds) { return int32_t(std::floor(QuelboFrameRate() * seconds)); }

bool TennaiTwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }

uint32_t TennaiKindCue(int32_t kind) {
    for (const TennaiKindRow& r : kTennaiKinds)
        if (r.kind == kind) return r.cue;
    return 0;
}

}  // namespace

int32_t TennaiBannerFrame(int32_t round, int32_t w0, int32_t w1, bool twoPlayer) {
    if (twoPlayer || round == 0) return 0;
    // Both having won must be tested first, or the single tests below would catch it. In round 2,
    // wins of 1 and 1 give 1, 2 and 0 give 3, 0 and 2 give 2. In round 1, a win of contestant 0
    // gives 1 and no win at all gives 0.
    if (w0 > 0 && w1 > 0) return 1;
    if (w0 > 0) return round == 1 ? 1 : 3;
    if (w1 > 0) return 2;
    return round == 1 ? 0 : 1;
}

// Card 0 is a real card, that of kind 0, so callers test for a negative result and not for zero.
int32_t TennaiKindCard(int32_t kind) {
    for (const TennaiKindRow& r : kTennaiKinds)
        if (r.kind == kind) return r.card;
    return -1;
}

// ---- the shared part

TennaiResultPair::TennaiResultPair(int32_t slot) {
    Candidates[0] = TennaiCopy(slot, 6);
    Candidates[1] = TennaiCopy(slot, 10);
    // A default choice, so that Show and Hide have an object even if Choose was not called.
    Chosen = Candidates[0];
}

TennaiResultPair::~TennaiResultPair() {
    // Chosen is only an alias of one of the two candidates and is not deleted itself.
    for (CSEObj* c : Candidates) delete c;
}

// An index outside 0 to 4 keeps the earlier choice. Choose before Show: Hide acts on Chosen alone,
// so switching while shown would leave the other candidate on screen.
void TennaiResultPair::Choose(int32_t index) {
    if (index < 0 || index > 4) return;
    Chosen = Candidates[kTennaiPairCandidate[index]];
    StampFrame(Chosen, 9, float(kTennaiPairFrame[index]));
}

void TennaiResultPair::Show(bool last) {
    if (Shown != 0) return;
    Shown = 1;
    ShowAnim(Chosen, 0);
    // Marks of rounds further back appear settled; only the newest plays its entrance.
    if (!last && Chosen != nullptr) Chosen->m_time = 30.0f;
}

void TennaiResultPair::Hide() {
    if (Shown == 0) return;
    if (Chosen != nullptr) Chosen->SetAnim(1, 0);
    Shown = 0;
}

TennaiScorePair::TennaiScorePair(int32_t slot) : Frame(TennaiCopy(slot, 4)), Numbers(TennaiCopy(slot, 5)) {}

TennaiScorePair::~TennaiScorePair() {
    delete Frame;
    delete Numbers;
}

CTennaiVs2D::CTennaiVs2D() { Layout = new CCSEObjAll(kProject, 0); }

CTennaiVs2D::~CTennaiVs2D() {
    // The pairs were made from the layout's slot, so they go before the layout does.
    for (TennaiScorePair* p : Pairs) delete p;
    delete Layout;
}

CSEObj* CTennaiVs2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CTennaiVs2D::IsReady() {
    // Polled repeatedly; this return keeps the pairs from being allocated a second time.
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    if (!HasLayoutObjects(Layout, 11, "the round score screen")) return false;  // objects 0-10 are the screen's
    Ready = 1;
    SetLayoutPriority(Layout, kTennaiPriority);
    for (int32_t r = 0; r < 3; ++r) {
        Pairs[r] = new TennaiScorePair(Layout->GetSlot());
        float p[2];
        if (TennaiNode(Obj(8), kTennaiRoundNodes[r], p)) {
            Pairs[r]->Frame->SetPosition(p[0], p[1]);
            Pairs[r]->Numbers->SetPosition(p[0], p[1]);
        }
    }
    return true;
}

void CTennaiVs2D::ShowFrame() { ShowAnim(Obj(0), 0); }
void CTennaiVs2D::HideFrame() {
    if (CSEObj* o = Obj(0)) o->SetAnim(1, 0);
}
void CTennaiVs2D::ShowBanner(int32_t frame) {
    StampFrame(Obj(1), 2, float(frame));
    ShowAnim(Obj(1), 0);
}
void CTennaiVs2D::HideBanner() {
    if (CSEObj* o = Obj(1)) o->SetAnim(1, 0);
}
void CTennaiVs2D::ShowPanel() { ShowAnim(Obj(3), 0); }
void CTennaiVs2D::HidePanel() {
    if (CSEObj* o = Obj(3)) o->SetAnim(1, 0);
}

void CTennaiVs2D::ShowRoundScores(int32_t round) {
    // The Shown test keeps a repeated call from restarting the entrance.
    if (round < 0 || round > 2 || Pairs[round] == nullptr || Pairs[round]->Shown != 0) return;
    Pairs[round]->Shown = 1;
    ShowAnim(Pairs[round]->Frame, 0);
    ShowAnim(Pairs[round]->Numbers, 0);
}

void CTennaiVs2D::HideRoundScores(int32_t round) {
    if (round < 0 || round > 2 || Pairs[round] == nullptr || Pairs[round]->Shown == 0) return;
    Pairs[round]->Frame->SetAnim(1, 0);
    Pairs[round]->Numbers->SetAnim(1, 0);
    Pairs[round]->Shown = 0;
}

// Contestant 0 uses numbers 3 to 5 and the other contestant 6 to 8, ones first. For contestant 0,
// -25 stamps frame 15 on 3 and frame 12 on 4, then stops. Only the last three digits of a larger
// value are shown.
void CTennaiVs2D::SetRoundScore(int32_t round, int32_t contestant, int32_t value) {
    if (round < 0 || round > 2 || Pairs[round] == nullptr) return;
    const int32_t first = contestant == 0 ? 3 : 6;
    // Widening to 64 bits first keeps the absolute value of the smallest int32_t from overflowing.
    uint32_t rest = uint32_t(std::llabs(int64_t(value)));
    // Ones, tens, hundreds; a negative value shows its digits in their second set of frames.
    for (int32_t d = 0; d < 3; ++d) {
        const int32_t digit = int32_t(rest % 10);
        StampFrame(Pairs[round]->Numbers, first + d, float(value < 0 ? digit + 10 : digit));
        rest /= 10;
        // Tested after the first stamp, so a score of 0 still shows one digit.
        if (rest == 0) break;
    }
}

TennaiResultPair* CTennaiVs2D::MakeResultPair() const {
    return Ready != 0 ? new TennaiResultPair(Layout->GetSlot()) : nullptr;
}

// ---- the round introduction

CQuizTennaiVsRound2D::CQuizTennaiVsRound2D(const int32_t kinds[3]) {
    // Without a list every kind is -1, which has no card and no cue.
    for (int32_t r = 0; r < 3; ++r) Kinds[r] = kinds != nullptr ? kinds[r] : -1;
    // Rounds of the same kind would share one layout object, which can stand in only one place.
    // Kinds 1, 6, 1 therefore need copies, while 1, 6, 7 can use the layout's own objects.
    CopiesNeeded = Kinds[0] == Kinds[1] || Kinds[0] == Kinds[2] || Kinds[1] == Kinds[2] ? 1 : 0;
    Steps.owner = this;
    Layout = new CCSEObjAll(kProject, 0);
    Versus = new CTennaiVs2D;
    Background = new CBackground2D;
}

CQuizTennaiVsRound2D::~CQuizTennaiVsRound2D() {
    // KindObjects is not deleted here: its entries point either to these copies or to objects of
    // the layout.
    for (CSEObj* c : KindCopies) delete c;
    for (CSEObj* c : HiddenCards) delete c;
    for (TennaiResultPair* p : ResultPairs) delete p;
    delete Background;
    delete Versus;
    delete Layout;
}

CSEObj* CQuizTennaiVsRound2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CQuizTennaiVsRound2D::IsReady() {
    if (Ready != 0) return true;
    // Both are polled before either result is tested, so one that is still loading does not hold
    // up the polling of the other.
    const bool versus = Versus->IsReady(), background = Background->IsReady();
    if (!versus || !background || !PollLayoutReady(Layout)) return false;
    if (!HasLayoutObjects(Layout, 10, "the round screen")) return false;  // objects 0-9 are the screen's
    Ready = 1;
    SetLayoutPriority(Layout, kTennaiPriority);
    SetLayoutSortOrder(Layout, 8);
    // Index i means round i + 1 for the hidden cards, as round 0 is never still to come, and round
    // i for the outcome marks, as round 2 is never already played here.
    for (int32_t i = 0; i < 2; ++i) {
        HiddenCards[i] = TennaiCopy(Layout->GetSlot(), 4);
        HiddenCards[i]->m_order = 2 + i;
        // MakeResultPair gives null until Versus is ready, which the test above has ensured.
        ResultPairs[i] = Versus->MakeResultPair();
        for (CSEObj* c : ResultPairs[i]->Candidates) {
            c->m_priority = kTennaiPriority;
            c->m_order = i + 4;
        }
    }
    for (int32_t j = 0; j < 3; ++j) {
        const int32_t card = TennaiKindCard(Kinds[j]);
        // A kind without a card borrows card 0, so each round still has an object to show.
        const int32_t index = card >= 0 ? card : 0;
        if (CopiesNeeded != 0) {
            KindCopies[j] = TennaiCopy(Layout->GetSlot(), index);
            KindCopies[j]->m_order = j + 4;
            KindObjects[j] = KindCopies[j];
        } else {
            KindObjects[j] = Obj(index);
        }
    }
    return true;
}

// Clamps to 0 to 2, because Round later indexes the per-round arrays. It also queues the round's
// animation on object 6, 8 for round 0 up to 10 for round 2, which Step7Close brings up.
void CQuizTennaiVsRound2D::SetRound(int32_t round) {
    Round = round < 0 ? 0 : (round > 2 ? 2 : round);
    if (CSEObj* o = Obj(6)) {
        o->SetAnim(8 + Round, 0);
        o->SetNextAnim(11, 0);
    }
}

// Step4Reveal reads 0 and 1 as a win of that contestant; another value, such as the initial 3,
// counts as neither.
void CQuizTennaiVsRound2D::SetRoundOutcome(int32_t round, int32_t outcome) {
    if (round >= 0 && round < 3) Outcomes[round] = outcome;
}

void CQuizTennaiVsRound2D::SetRoundScore(int32_t round, int32_t contestant, int32_t value) {
    if (round < 0 || round > 2) return;
    Scores[contestant & 1][round] = value;
    Versus->SetRoundScore(round, contestant, value);
}

// Stamps up to three digits, ones first, and drops the sign: 120 puts 0 on number 12, 2 on 13 and
// 1 on 14.
void CQuizTennaiVsRound2D::SetTarget(int32_t points) {
    Target = points;
    uint32_t rest = uint32_t(std::llabs(int64_t(points)));
    for (int32_t d = 0; d < 3; ++d) {
        StampFrame(Obj(7), 12 + d, float(rest % 10));
        rest /= 10;
        if (rest == 0) break;
    }
}

void CQuizTennaiVsRound2D::Start() {
    if (Started != 0) return;
    Started = 1;
    // Round starts at -1 and is used as an index by the steps, so it must be valid before the
    // first one runs.
    if (Round < 0) Round = 0;
    // The cards' pictures follow the venue the quiz drew.
    if (g_pQuelboApp != nullptr) PictureVariant = g_pQuelboApp->StageArea & 1;
    Background->Open(1, 0);
    Steps.Go(&CQuizTennaiVsRound2D::Step1Open);
}

void CQuizTennaiVsRound2D::Update() {
    if (Ready == 0) return;
    Steps.Run();
    float p[2];
    // The nodes are read again on each update so that everything pinned to them follows the rail's
    // animation. At j = 1 the card, the hidden card and the outcome mark of round 1 all get the
    // same point.
    for (int32_t j = 0; j < 3; ++j) {
        if (!TennaiNode(Obj(5), kTennaiCardNodes[j], p)) break;
        if (KindObjects[j] != nullptr) KindObjects[j]->SetPosition(p[0], p[1]);
        if (j >= 1 && HiddenCards[j - 1] != nullptr) HiddenCards[j - 1]->SetPosition(p[0], p[1]);
        if (j <= 1 && ResultPairs[j] != nullptr)
            for (CSEObj* c : ResultPairs[j]->Candidates) c->SetPosition(p[0], p[1]);
        if (KindObjects[j] != nullptr) KindObjects[j]->SetNodePattern(12, float(PictureVariant));
    }
}

void CQuizTennaiVsRound2D::Step1Open() {
    Versus->ShowFrame();
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->OpenNamePlates();
    SlideX = -170.0f;
    SlideY = -61.0f;
    SlideTarget = -7.0f;
    // Covers the 163 units from -170 to -7 in a third of a second: at 60 frames a second, 20 steps
    // of 8.15.
    SlideSpeed = 163.0f / (QuelboFrameRate() * 0.33333334f);
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->PlaceNamePlates(SlideX, SlideY);
    const int32_t w0 = g_pQuelboApp != nullptr ? g_pQuelboApp->Wins[0] : 0;
    const int32_t w1 = g_pQuelboApp != nullptr ? g_pQuelboApp->Wins[1] : 0;
    BannerFrame = TennaiBannerFrame(Round, w0, w1, TennaiTwoPlayer());
    Steps.Go(&CQuizTennaiVsRound2D::Step2Slide);
}

void CQuizTennaiVsRound2D::Step2Slide() {
    SlideX += SlideSpeed;
    // The clamp comes before the plates are placed, so the last frame lands exactly on the target.
    if (SlideX > SlideTarget) {
        SlideX = SlideTarget;
        Steps.Go(&CQuizTennaiVsRound2D::Step3Banner);
    }
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->PlaceNamePlates(SlideX, -61.0f);
}

void CQuizTennaiVsRound2D::Step3Banner() {
    // Frame 0 comes up first whatever BannerFrame holds; Step6Banner shows the chosen one later.
    Versus->ShowBanner(0);
    if (Round == 0) PlayQuelboCue(862, 16);
    Versus->ShowPanel();
    RevealStep = 0;
    Steps.Go(&CQuizTennaiVsRound2D::Step4Reveal);
}

// Runs three times, one round per pass. With Round 1, pass 0 shows the played card with its
// outcome mark and scores, pass 1 the current card, and pass 2 the hidden card of round 2.
void CQuizTennaiVsRound2D::Step4Reveal() {
    const int32_t s = RevealStep;
    const bool two = TennaiTwoPlayer();
    CSEObj* revealed = nullptr;
    if (s < Round) {
        revealed = KindObjects[s];
        StampFrame(revealed, 3, 0.0f);
        if (revealed != nullptr) revealed->m_order = s + 1;
        const int32_t outcome = Outcomes[s];
        // The two-player game swaps animations 5 and 7 between the contestants; an outcome that is
        // neither 0 nor 1 plays 6.
        const int32_t anim = outcome == 0 ? (two ? 7 : 5) : (outcome == 1 ? (two ? 5 : 7) : 6);
        if (revealed != nullptr) revealed->SetAnim(anim, 0);
        if (s <= 1 && ResultPairs[s] != nullptr) {
            // Picks a row of the pair tables: outcome 1 gives 2 against the computer side and 4
            // with two players, and an undecided round gives 1 in both.
            ResultPairs[s]->Choose(outcome == 0 ? (two ? 3 : 0) : (outcome == 1 ? (two ? 4 : 2) : 1));
            ResultPairs[s]->Show(s == Round - 1);
        }
        Versus->ShowRoundScores(s);
    } else if (s == Round) {
        revealed = KindObjects[s];
        StampFrame(revealed, 3, 0.0f);
        if (revealed != nullptr) {
            // Sets the current card apart from the other cards, at 1 to 3, and from the outcome
            // marks, at 4 and 5.
            revealed->m_order = 7;
            revealed->SetAnim(0, 0);
            revealed->SetNextAnim(3, 0);
        }
    } else {
        revealed = s >= 1 ? HiddenCards[s - 1] : nullptr;
        if (revealed != nullptr) {
            revealed->m_order = s + 1;
            revealed->SetAnim(0, 0);
        }
    }
    ReleaseAndShow(revealed);
    RevealStep = s + 1;
    if (s < 2) Steps.Go(&CQuizTennaiVsRound2D::Step4Reveal, TennaiFrames(1.0f / 6.0f));
    else if (BannerFrame != 0) Steps.Go(&CQuizTennaiVsRound2D::Step5HideBanner, TennaiFrames(2.0f));
    else Steps.Go(&CQuizTennaiVsRound2D::Step6Banner, TennaiFrames(4.0f));
}

void CQuizTennaiVsRound2D::Step5HideBanner() {
    Versus->HideBanner();
    Steps.Go(&CQuizTennaiVsRound2D::Step6Banner, TennaiFrames(1.05f));
}

void CQuizTennaiVsRound2D::Step6Banner() {
    Versus->ShowBanner(BannerFrame);
    Steps.Go(&CQuizTennaiVsRound2D::Step7Close, TennaiFrames(2.0f));
}

void CQuizTennaiVsRound2D::Step7Close() {
    Versus->HideBanner();
    Versus->HideFrame();
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->CloseNamePlates();
    Versus->HidePanel();
    // Only two outcome marks exist, hence the second limit.
    for (int32_t s = 0; s < Round && s < 2; ++s)
        if (ResultPairs[s] != nullptr) ResultPairs[s]->Hide();
    // Rounds whose scores were never shown are ignored by HideRoundScores.
    for (int32_t r = 0; r < 3; ++r) Versus->HideRoundScores(r);
    if (CSEObj* o = Obj(5)) o->SetAnim(2, 0);
    if (Round >= 0 && KindObjects[Round] != nullptr) KindObjects[Round]->SetAnim(2, 0);
    // Object 6 needs no animation here, since SetRound has already queued it.
    ReleaseAndShow(Obj(6));
    if (CSEObj* o = Obj(7)) {
        ReleaseAndShow(o);
        o->SetAnim(0, 0);
        o->SetNextAnim(11, 0);
    }
    Steps.Go(&CQuizTennaiVsRound2D::Step8RoundCue, TennaiFrames(0.6666667f));
}

void CQuizTennaiVsRound2D::Step8RoundCue() {
    // Cues 13, 14 and 15 announce rounds 0, 1 and 2.
    PlayQuelboCue(862, uint32_t(13 + Round));
    Steps.Go(&CQuizTennaiVsRound2D::Step9KindCue, TennaiFrames(1.3333334f));
}

void CQuizTennaiVsRound2D::Step9KindCue() {
    // The card decides whether to speak, because cue 0 is both the cue of kind 0 and the answer
    // for an unknown kind.
    if (TennaiKindCard(Kinds[Round]) >= 0) PlayQuelboCue(862, TennaiKindCue(Kinds[Round]));
    Steps.Go(&CQuizTennaiVsRound2D::Step10Done, TennaiFrames(4.0f));
}

void CQuizTennaiVsRound2D::Step10Done() {
    // IsFinished reports this from now on. Update keeps placing the cards but has no further step
    // to run.
    Done = 1;
    Steps.Stop();
}

}  // namespace mng_quelbo
