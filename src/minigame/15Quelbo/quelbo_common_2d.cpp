/*
 * Drives the shared quiz overlay by stamping values into layout objects and starting their
 * animations. Nothing works until IsReady has seen the layout load and built the timing widget;
 * until then Update does nothing. Gauge, points and banner calls act at once and keep small open
 * flags, so repeated opens and closes are harmless. The timing widget runs over several frames
 * instead: a begin call starts random digits, presses slide panels in, Finish switches to the
 * comparison, and Update advances steps first and panels second.
 */
#include "src/minigame/15Quelbo/quelbo_common_2d.h"

#include <cmath>
#include <cstdlib>

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/wanderer/random15.h"

namespace mng_quelbo {

namespace {

constexpr float kSlotOffset[CSecond2DBase::kSlots][2] = {{0, -8},    {-108, -8}, {-44, -8}, {0, 0},    {48, -8},
                                                         {112, -8}, {184, 5},   {-109, -8}, {42, -8}};
// An entry of -1 leaves that slot null. The plain display has no sign or second frame, and the
// difference display has no first frame and no tens of seconds.
constexpr int32_t kSecondObjects[CSecond2DBase::kSlots] = {14, 10, 10, 11, 10, 10, 12, -1, -1};
constexpr int32_t kDiffObjects[CSecond2DBase::kSlots] = {-1, -1, 19, 20, 19, 19, 21, 22, 18};
constexpr int32_t kGaugeObjects[3] = {3, 4, 5};

// Without an application object this answers false, so callers take the one-player path.
bool QuizIsTwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }

}  // namespace

// ---- time displays

CSecond2DBase::~CSecond2DBase() {
    // The slots own their objects, which Fill creates with new. The timing widget's Markers and
    // Anchor belong to the layout instead and are not deleted here.
    for (CSEObj*& o : Slots) {
        delete o;
        o = nullptr;
    }
}

// Runs once, from a derived constructor, because it stores new pointers without deleting earlier
// ones.
void CSecond2DBase::Fill(int32_t layoutSlot, const int32_t (&objects)[kSlots]) {
    for (int32_t i = 0; i < kSlots; ++i) {
        if (objects[i] < 0) continue;
        Slots[i] = new CSEObj(layoutSlot, objects[i], 0);
        DesignPlace(Slots[i], 0.0f, 0.0f);
        Slots[i]->m_priority = 0x9000;
    }
}

// Hides at once, without the closing animation that Close plays. Alpha goes back to 1 because
// SetPressTime may have dimmed the panel to 0.25.
void CSecond2DBase::Reset() {
    SetAlpha(1.0f);
    for (CSEObj* o : Slots) HoldAndHide(o);
    IsOpen = 0;
}

void CSecond2DBase::SetAlpha(float alpha) {
    for (CSEObj* o : Slots)
        if (o != nullptr) o->SetAlpha(alpha);
}

void CSecond2DBase::Open() {
    if (IsOpen != 0) return;
    IsOpen = 1;
    // Slot 0 is left out because it marks the winner, and ShowWinner alone brings it up.
    for (int32_t i = 1; i <= 7; ++i) ShowAnim(Slots[i], 0, 24);
    ShowAnim(Slots[8], 0, 2);
}

void CSecond2DBase::Close() {
    if (IsOpen == 0) return;
    IsOpen = 0;
    for (int32_t i = 1; i < kSlots; ++i)
        if (Slots[i] != nullptr) Slots[i]->SetAnim(1, 0);
}

void CSecond2DBase::ShowTime(int32_t v) {
    const int32_t m = std::abs(v);
    // Hundredths are split into four digits and drawn with animation 10 plus the digit. For v =
    // -1234 the digits 1, 2, 3, 4 select 11, 12, 13, 14, and the sign slot gets 37. Ten thousands
    // and above are dropped.
    const int32_t digits[4][2] = {{1, m / 1000 % 10}, {2, m / 100 % 10}, {4, m / 10 % 10}, {5, m % 10}};
    for (const auto& d : digits) StampFrame(Slots[d[0]], 10 + d[1], 0.0f);
    StampFrame(Slots[7], v < 0 ? 37 : 36, 0.0f);
}

void CSecond2DBase::ShowWinner() {
    if (IsOpen == 0 || Slots[0] == nullptr) return;
    ReleaseAndShow(Slots[0]);
    Slots[0]->SetAnim(27, 0);
}

void CSecond2DBase::PlaceAt(float x, float y) {
    for (int32_t i = 0; i < kSlots; ++i) DesignMove(Slots[i], x + kSlotOffset[i][0], y + kSlotOffset[i][1]);
}

CSecond2D::CSecond2D(int32_t layoutSlot) { Fill(layoutSlot, kSecondObjects); }

CSecondDiff2D::CSecondDiff2D(int32_t layoutSlot) { Fill(layoutSlot, kDiffObjects); }

CSecondMove2D::CSecondMove2D(int32_t layoutSlot, float startX, float endX, float y)
    : CSecond2D(layoutSlot), StartX(startX), EndX(endX), Y(y) {}

void CSecondMove2D::ResetMove() {
    Time = 0;
    Progress = 0.0f;
    Active = Moving = 0;
    CloseCountdown = -1;
    Reset();
}

void CSecondMove2D::Update() {
    if (Moving != 0) {
        // Frame time is in seconds, so the slide lasts about a sixth of a second. Clamping at 1
        // makes the panel stop exactly at EndX.
        Progress += QuelboFrameTime() * 6.0f;
        if (Progress >= 1.0f) {
            Progress = 1.0f;
            Moving = 0;
        }
        PlaceAt(StartX + (EndX - StartX) * Progress, Y);
    }
    // The count drops to -1 after closing, so Close fires once. A delay of 3 closes on the fourth
    // update, and a negative value means no closing is pending.
    if (CloseCountdown >= 0) {
        if (CloseCountdown == 0) Close();
        --CloseCountdown;
    }
}

// ---- the press-timing widget

CQuizCommon2D::CPressTiming::CPressTiming(CCSEObjAll* layout)
    : Panels{CSecondMove2D(layout->GetSlot(), -138.0f, 262.0f, 682.0f),
             CSecondMove2D(layout->GetSlot(), 1086.0f, 686.0f, 682.0f)},
      Diff(layout->GetSlot()) {
    // The step machine calls member functions on this owner, so it has to be set before the first
    // Go.
    Steps.owner = this;
    Diff.PlaceAt(474.0f, 600.0f);
    for (int32_t i = 0; i < 2; ++i) {
        Markers[i] = layout->GetObj(23 + i);
        if (Markers[i] != nullptr) Markers[i]->m_priority = 0x9000;
    }
    Anchor = layout->GetObj(25);
}

void CQuizCommon2D::CPressTiming::HideDiff() {
    Diff.SetAlpha(1.0f);
    for (CSEObj* o : Diff.Slots) HoldAndHide(o);
    Diff.IsOpen = 0;
}

// Converts frames to whole hundredths, rounding down: 100 frames at 1/60 second give 166. The
// other panel's Active flag decides who pressed first, so the panels must be reset between
// questions. The close delay is taken when contestant 1 presses first or contestant 0 presses
// second; otherwise the countdown is switched off.
void CQuizCommon2D::CPressTiming::SetPressTime(int32_t contestant, float frames, int32_t closeDelay) {
    const int32_t c = contestant & 1;
    CSecondMove2D& panel = Panels[c];
    CSecondMove2D& other = Panels[1 - c];
    const int32_t t = int32_t(std::floor(frames * QuelboFrameTime() * 100.0f));
    const bool first = other.Active == 0;
    panel.Active = panel.Moving = 1;
    panel.Progress = 0.0f;
    if (first) {
        panel.Time = t;
    } else {
        // The later press always reads slower, even within the same hundredth.
        panel.Time = t + 1;
        panel.SetAlpha(0.25f);
    }
    // Only a lone press of contestant 1 closes its panel after the delay.
    panel.CloseCountdown = (c == 1) == first ? closeDelay : -1;
    panel.Open();
}

void CQuizCommon2D::CPressTiming::Begin() {
    Panels[0].ResetMove();
    Panels[1].ResetMove();
    HideDiff();
    Running = 1;
    Steps.Go(&CPressTiming::StepShuffle);
}

// Differs from Begin in leaving the difference display as it stands.
void CQuizCommon2D::CPressTiming::BeginWithoutDiff() {
    Running = 1;
    Panels[0].ResetMove();
    Panels[1].ResetMove();
    Steps.Go(&CPressTiming::StepShuffle);
}

void CQuizCommon2D::CPressTiming::Reset() {
    Panels[0].ResetMove();
    Panels[1].ResetMove();
    HideDiff();
    Running = 0;
}

void CQuizCommon2D::CPressTiming::Finish() {
    // The flag lets only the first call after a begin start the comparison, so a repeated call
    // cannot restart it.
    if (Running == 0) return;
    Running = 0;
    Steps.Go(&CPressTiming::StepCompare);
}

void CQuizCommon2D::CPressTiming::CloseAll() {
    Panels[0].Close();
    Panels[1].Close();
    Diff.Close();
    Steps.Stop();
}

// Shows random four-digit values while the real time waits in Time, so the result stays hidden
// until StepCompare. Each active panel takes one draw per run from the shared generator, which
// shifts the sequence for its other users.
void CQuizCommon2D::CPressTiming::StepShuffle() {
    for (CSecondMove2D& p : Panels)
        if (p.Active != 0) p.ShowTime(SharedRandom15() % 10000);
}

void CQuizCommon2D::CPressTiming::StepCompare() {
    const bool a0 = Panels[0].Active != 0, a1 = Panels[1].Active != 0;
    // With no press yet the step stays current and tries again on the next update.
    if (!a0 && !a1) return;
    // A lone press wins outright, with no difference, markers or cue.
    if (a0 != a1) {
        CSecondMove2D& p = Panels[a0 ? 0 : 1];
        p.ShowTime(p.Time);
        p.ShowWinner();
        Steps.Stop();
        return;
    }
    float p0[2] = {}, p1[2] = {};
    // The positions are read after Evaluate, so both nodes have to be attached before it. Without
    // an anchor they stay at zero.
    if (Anchor != nullptr) {
        Anchor->AttachNodePosition(0x0000, p0, 1);
        Anchor->AttachNodePosition(0x0100, p1, 1);
        Anchor->Evaluate();
    }
    Panels[0].ShowTime(Panels[0].Time);
    Panels[1].ShowTime(Panels[1].Time);
    // The comparison is strict, so equal times would go to panel 1. The extra hundredth given to
    // the second press keeps two presses in the same hundredth apart.
    const bool zeroFaster = Panels[0].Time < Panels[1].Time;
    Panels[zeroFaster ? 0 : 1].ShowWinner();
    const float* fast = zeroFaster ? p0 : p1;
    const float* slow = zeroFaster ? p1 : p0;
    if (Markers[0] != nullptr) Markers[0]->SetPosition(fast[0], fast[1]);
    if (Markers[1] != nullptr) Markers[1]->SetPosition(slow[0], slow[1]);
    // Variant 4 is heard only when contestant 1 wins in a one-player game.
    PlayQuelboCue(605, zeroFaster || QuizIsTwoPlayer() ? 3 : 4);
    for (CSEObj* m : Markers) ShowAnim(m, 27);
    Diff.Open();
    // The difference is signed: 166 against 190 gives -24, drawn as 0.24 with the negative sign
    // frame.
    Diff.ShowTime(Panels[0].Time - Panels[1].Time);
    Steps.Go(&CPressTiming::StepCloseDiff, int32_t(std::floor(QuelboFrameRate() * 1.3f)));
}

void CQuizCommon2D::CPressTiming::StepCloseDiff() {
    Diff.Close();
    Steps.Stop();
}

void CQuizCommon2D::CPressTiming::Update() {
    Steps.Run();
    Panels[0].Update();
    Panels[1].Update();
}

// ---- the common screen

CQuizCommon2D::CQuizCommon2D() { Layout = new CCSEObjAll(kProject, 0); }

CQuizCommon2D::~CQuizCommon2D() {
    // Timing goes first because it holds pointers to objects that belong to Layout.
    delete Timing;
    delete Layout;
}

// Meant to be called until it returns true. The widget is built only then, since its constructor
// reads the layout's slot and objects.
bool CQuizCommon2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    Timing = new CPressTiming(Layout);
    return true;
}

CSEObj* CQuizCommon2D::GetObj(int32_t index) const { return Layout != nullptr ? Layout->GetObj(index) : nullptr; }

void CQuizCommon2D::OpenFrame(int32_t open) {
    for (int32_t i = 0; i < 3; ++i) ShowAnim(GetObj(i), open != 0 ? 0 : 1);
}

void CQuizCommon2D::OpenGauge() {
    if (GaugeOpen != 0) return;
    GaugeOpen = 1;
    ShowAnim(GetObj(5), 0, 5);
    ShowAnim(GetObj(3), 0, 2);
    ShowAnim(GetObj(4), 0, 2);
}

void CQuizCommon2D::ShutGauge() {
    if (GaugeOpen == 0) return;
    for (int32_t i : kGaugeObjects)
        if (CSEObj* o = GetObj(i)) o->SetAnim(1, 0);
    GaugeOpen = 0;
}

void CQuizCommon2D::SetGauge(float a, float b) {
    if (GaugeOpen == 0) return;
    StampFrame(GetObj(3), 3, b * 100.0f);
    // Object 4 is stamped twice: first a flag for a value under a quarter, then the level itself.
    // For a = 0.2 that is frame 1 of animation 4 and frame 20 of animation 3.
    StampFrame(GetObj(4), 4, a < 0.25f ? 1.0f : 0.0f);
    StampFrame(GetObj(4), 3, a * 100.0f);
}

void GaugeTimeDigits(float frames, int32_t digits[4]) {
    // The rate is cut to a whole number and used as a divisor, so it must be at least 1. At 60
    // frames per second, 90 frames give 1 second and 30 * 100 / 60 = 50 hundredths, so the digits
    // are 0, 1, 5, 0.
    const int32_t rate = int32_t(QuelboFrameRate());
    const float whole = std::ceil(frames);
    int32_t s = int32_t(whole) / rate;
    const float fraction = frames - std::floor(frames);
    int32_t h = int32_t(std::ceil((fraction + float(int32_t(whole) % rate)) * 100.0f / float(rate)));
    // The parts are clamped separately, so 6030 frames at that rate read 99.50 rather than 99.99.
    s = s < 0 ? 0 : (s > 99 ? 99 : s);
    h = h < 0 ? 0 : (h > 99 ? 99 : h);
    digits[0] = s / 10;
    digits[1] = s % 10;
    digits[2] = h / 10;
    digits[3] = h % 10;
}

void CQuizCommon2D::SetGaugeTime(float frames) {
    if (GaugeOpen == 0) return;
    int32_t d[4];
    GaugeTimeDigits(frames, d);
    CSEObj* o = GetObj(5);
    StampFrame(o, 9, float(d[0]));
    StampFrame(o, 8, float(d[1]));
    StampFrame(o, 7, float(d[2]));
    StampFrame(o, 6, float(d[3]));
}

void CQuizCommon2D::ShowQuestionNumber(int32_t n) {
    CSEObj* o = GetObj(9);
    if (n < 0)
        StampFrame(o, 23, 0.0f);
    else
        StampFrame(o, 22, float(n));
    ShowAnim(o, 0);
    PlayQuelboCue(858, 0);
}

void CQuizCommon2D::BringPointsIn() {
    CSEObj* o = GetObj(17);
    // Restarts the object only when it is hidden, so points already on screen do not jump back.
    if (o == nullptr || !o->IsHidden()) return;
    o->Restart(0);
    ReleaseAndShow(o);
    DesignPlace(o, 0.0f, 0.0f);
}

void CQuizCommon2D::ShowPoints(int32_t points) {
    CSEObj* o = GetObj(17);
    if (o == nullptr) return;
    BringPointsIn();
    o->SetAnim(points < 0 ? 29 : 31, 0);
    o->Update();
    int32_t m = std::abs(points);
    // Stamps digits from the ones upward, updating after each so the pose is applied before the
    // next animation is chosen. For 250 the animations 33, 34, 35 get 0, 5, 2. Zero still stamps
    // one digit, and anything above the hundreds is not drawn.
    for (int32_t anim = 33; anim <= 35; ++anim) {
        o->SetAnim(anim, 0);
        o->m_time = float(m % 10);
        o->Update();
        m /= 10;
        if (m == 0) break;
    }
    o->SetAnim(0, 0);
    o->SetNextAnim(2, 0);
    PointsShown = 1;
}

// Stamps no digits, so the number drawn is whatever ShowPoints last left on the object. The
// animation depends on both contestant and sign: 29 or 31 for contestant 0, 30 or 32 otherwise.
void CQuizCommon2D::PlayPointsAward(int32_t contestant, int32_t points) {
    CSEObj* o = GetObj(17);
    if (o == nullptr) return;
    BringPointsIn();
    const int32_t anim = contestant == 0 ? (points >= 0 ? 29 : 31) : (points >= 0 ? 30 : 32);
    o->SetAnim(anim, 0);
    PointsShown = 1;
}

void CQuizCommon2D::ClosePoints() {
    if (PointsShown == 0) return;
    CSEObj* o = GetObj(17);
    if (o != nullptr && !o->IsHidden()) o->SetAnim(1, 0);
    PointsShown = 0;
}

// Removes the points immediately, where ClosePoints plays the closing animation.
void CQuizCommon2D::HidePoints() {
    if (PointsShown == 0) return;
    HoldAndHide(GetObj(17));
    PointsShown = 0;
}

void CQuizCommon2D::ShowWinnerBanner(int32_t who, int32_t kind) {
    CSEObj* o = nullptr;
    // A value of 2 uses a banner of its own and is the only case that plays a cue here. Other
    // values are reduced to their lowest bit to pick object 26 or 27.
    if (who == 2) {
        o = GetObj(13);
        PlayQuelboCue(862, kind == 0 ? 2 : 3);
    } else {
        o = GetObj(26 + (who & 1));
    }
    if (o == nullptr) return;
    StampFrame(o, kind == 0 ? 25 : 26, 0.0f);
    ShowAnim(o, 0, 2, 0x100);
    // Remembered so that CloseWinnerBanner can close it without being told which one was shown.
    Banner = o;
}

void CQuizCommon2D::CloseWinnerBanner() {
    if (Banner == nullptr) return;
    Banner->SetAnim(1, 0);
    Banner = nullptr;
}

void CQuizCommon2D::Update(int32_t) {
    if (Ready == 0 || Timing == nullptr) return;
    Timing->Update();
}

}  // namespace mng_quelbo
