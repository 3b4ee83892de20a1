/*
 * Shows the result screen by driving numbered objects of one layout, mostly with a sound cue
 * alongside. IsReady has to be polled until it returns true, since it finishes the setup once the
 * layout has loaded. BeginScoring and EndScoring bracket the counting of points: the first brings
 * in the needed-points displays and withdraws the reach indicators, the second takes the needed
 * displays and reach announcements away. Byte flags remember what is on screen, so that entry and
 * exit animations are not started twice.
 */
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"

#include <cstdlib>

#include "src/cse/layout.h"

namespace mng_quelbo {

namespace {

// These pairs are indexed by contestant. Methods that take a contestant mask it with 1, which
// keeps the index inside the table.
constexpr int32_t kCounterObject[2] = {14, 15};
constexpr int32_t kNeededObject[2] = {18, 19};
constexpr int32_t kAnnounceObject[2] = {20, 21};
constexpr int32_t kIndicatorObject[2] = {22, 23};
// The score counters' digits: ones, tens, hundreds, each an animation and its two pattern nodes.
constexpr int32_t kCounterDigitAnim[3] = {8, 9, 10};
constexpr uint32_t kCounterDigitNodes[3][2] = {{8, 14}, {9, 15}, {10, 16}};

}  // namespace

CQuizResult2D::CQuizResult2D() { Layout = new CCSEObjAll(kProject, 0); }

CQuizResult2D::~CQuizResult2D() {
    // The copy was built from the layout's slot, so it goes before the layout.
    delete NoAnswerCopy;
    delete Layout;
}

CSEObj* CQuizResult2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

// Does its setup once: the first call that finds the layout loaded places the objects and builds
// the copy, and later calls return at the Ready test.
bool CQuizResult2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    DesignMove(Obj(0), 512.0f, 384.0f);
    DesignMove(Obj(1), 512.0f, 384.0f);
    SetLayoutPriority(Layout, 0x9000);
    // These objects get their own priority after the layout-wide one has been set, so the order of
    // the two matters.
    for (int32_t i = 9; i <= 13; ++i)
        if (CSEObj* o = Obj(i)) o->m_priority = 0xA000;
    // A second instance of object 4, the one ShowNoAnswer plays, so that the small version can
    // have its own place and scale without disturbing the large one.
    NoAnswerCopy = new CSEObj(Layout->GetSlot(), 4, 0);
    NoAnswerCopy->m_priority = 0x8000;
    return true;
}

void CQuizResult2D::ShowObj(int32_t i) { ShowAnim(Obj(i), 0); }

void CQuizResult2D::ShowCorrect() {
    ShowObj(0);
    PlayQuelboCue(858, 3);
    PlayQuelboCue(858, 5);
}

void CQuizResult2D::ShowWrong() {
    ShowObj(1);
    PlayQuelboCue(858, 6);
    PlayQuelboCue(858, 7);
}

void CQuizResult2D::ShowNoAnswer() {
    ShowObj(4);
    PlayQuelboCue(858, 40);
}

void CQuizResult2D::ShowNoAnswerSmall(float x, float y) {
    // The copy does not exist until IsReady has succeeded; before that the call does nothing.
    if (NoAnswerCopy == nullptr) return;
    ReleaseAndShow(NoAnswerCopy);
    NoAnswerCopy->SetTransform(x, y, 0.5f, 0.5f);
    NoAnswerCopy->ApplyTransform();
    NoAnswerCopy->SetAnim(0, 0);
}

void CQuizResult2D::ShowTimeOver(float x, float y) {
    DesignMove(Obj(5), x, y);
    ShowObj(5);
    PlayQuelboCue(858, 19);
    PlayQuelboCue(862, 36);
}

void CQuizResult2D::ShowPlayerBanner(float x, float y) {
    DesignMove(Obj(2), x, y);
    ShowObj(2);
}

void CQuizResult2D::ShowOpponentBanner(float x, float y) {
    DesignMove(Obj(3), x, y);
    ShowObj(3);
}

void CQuizResult2D::ShowVersusBanner(int32_t contestant, float x, float y) {
    // The two contestants have separate banner objects, unlike ShowTieBroken, where one object has
    // an animation for each.
    const int32_t o = contestant == 0 ? 26 : 27;
    DesignMove(Obj(o), x, y);
    ShowObj(o);
}

void CQuizResult2D::ShowLevel() {
    ShowObj(7);
    PlayQuelboCue(858, 48);
    PlayQuelboCue(862, 19);
}

void CQuizResult2D::ShowOvertake() {
    ShowObj(6);
    PlayQuelboCue(858, 25);
    PlayQuelboCue(862, 20);
}

void CQuizResult2D::ShowTieBroken(int32_t contestant) {
    ShowAnim(Obj(17), contestant == 0 ? 19 : 20);
    PlayQuelboCue(858, 28);
    PlayQuelboCue(862, 21);
}

void CQuizResult2D::ShowRoundMark() { ShowObj(8); }

// Frame 0 of animation 3 is stamped before the object is placed and shown, and animation 3 then
// follows the entry animation 1.
void CQuizResult2D::ShowMark(int32_t object, float x, float y) {
    CSEObj* o = Obj(object);
    if (o == nullptr) return;
    StampFrame(o, 3, 0.0f);
    DesignPlace(o, x, y);
    ShowAnim(o, 1, 3, 0x100);
}

// Brings both counters in from a restarted state, ready for SetScore.
void CQuizResult2D::EnterScoreCounters() {
    for (int32_t i : kCounterObject) {
        CSEObj* o = Obj(i);
        if (o == nullptr) continue;
        o->Restart(0);
        ReleaseAndShow(o);
        DesignPlace(o, 0.0f, 0.0f);
        o->m_priority = 0xB000;
        for (int32_t anim : {4, 11, 8}) {
            o->SetAnim(anim, 0);
            // Update runs after each SetAnim so that an animation is applied before the next one
            // takes its place.
            o->Update();
        }
        o->SetAnim(1, 0);
        // The entry animation passes into 4, the same one EndScoring returns the counters to.
        o->SetNextAnim(4, 0);
    }
}

// Writes the digits from the ones upwards and stops after the highest one: 47 sets the ones to 7
// and the tens to 4 and leaves the hundreds out, while 0 still writes its single digit. The sign
// is carried by the choice of animation 13 or 11, so the digits use the absolute value. There are
// places for three digits.
void CQuizResult2D::SetScore(int32_t contestant, int32_t value) {
    CSEObj* o = Obj(kCounterObject[contestant & 1]);
    if (o == nullptr) return;
    o->SetAnim(value < 0 ? 13 : 11, 0);
    o->Update();
    int32_t m = std::abs(value);
    for (int32_t d = 0; d < 3; ++d) {
        o->SetAnim(kCounterDigitAnim[d], 0);
        for (uint32_t node : kCounterDigitNodes[d]) o->SetNodePattern(node, float(m % 10));
        // Each digit has its own animation, so it is applied before the loop selects the next one.
        o->Update();
        m /= 10;
        if (m == 0) break;
    }
}

// Opens the scoring display. Clearing ReachShown along with the exit animation lets
// ShowReachIndicator bring an indicator back after the count.
void CQuizResult2D::BeginScoring() {
    for (int32_t i = 0; i < 2; ++i) {
        ShowAnim(Obj(kCounterObject[i]), 6, 5);
        if (ReachShown[i] != 0) {
            if (CSEObj* o = Obj(kIndicatorObject[i])) o->SetAnim(2, 0);
            ReachShown[i] = 0;
        }
    }
    // The flag covers both needed-points objects, so they come in together and are not restarted
    // if already shown.
    if (NeededShown == 0) {
        NeededShown = 1;
        for (int32_t i : kNeededObject) ShowAnim(Obj(i), 1, 3);
    }
    PlayQuelboCue(858, 39);
}

// Closes what the scoring opened, including announcements raised in between by ShowReachAnnounce.
// The indicators are left alone, because they stay up between questions.
void CQuizResult2D::EndScoring() {
    for (int32_t i = 0; i < 2; ++i) {
        if (CSEObj* o = Obj(kCounterObject[i])) {
            o->SetAnim(7, 0);
            o->SetNextAnim(4, 0);
        }
        if (ReachAnnounced[i] != 0) {
            if (CSEObj* o = Obj(kAnnounceObject[i])) o->SetAnim(2, 0);
            ReachAnnounced[i] = 0;
        }
    }
    if (NeededShown != 0) {
        for (int32_t i : kNeededObject)
            if (CSEObj* o = Obj(i)) o->SetAnim(2, 0);
        NeededShown = 0;
    }
    PlayQuelboCue(858, 50);
}

// Takes the counters off together with any indicators beside them.
void CQuizResult2D::LeaveScoreCounters() {
    for (int32_t i = 0; i < 2; ++i) {
        if (CSEObj* o = Obj(kCounterObject[i])) o->SetAnim(2, 0);
        if (ReachShown[i] != 0) {
            if (CSEObj* o = Obj(kIndicatorObject[i])) o->SetAnim(2, 0);
            ReachShown[i] = 0;
        }
    }
}

// Digits are frame numbers here: 35 stamps frame 5 on animation 8 and frame 3 on animation 9, then
// stops.
void CQuizResult2D::SetNeeded(int32_t contestant, int32_t value) {
    CSEObj* o = Obj(kNeededObject[contestant & 1]);
    int32_t m = value < 0 ? -value : value;
    for (int32_t anim = 8; anim <= 10; ++anim) {
        StampFrame(o, anim, float(m % 10));
        m /= 10;
        if (m == 0) break;
    }
}

// Acts only when the wanted state differs from the flag. Animation 1 followed by 3 brings the
// object in and 2 takes it out; repeating a call with the same state leaves the running animation
// alone.
void CQuizResult2D::Toggle(uint8_t& flag, int32_t object, int32_t on, uint32_t followFlags) {
    CSEObj* o = Obj(object);
    if (on != 0 && flag == 0) {
        flag = 1;
        ShowAnim(o, 1, 3, followFlags);
    } else if (on == 0 && flag != 0) {
        if (o != nullptr) o->SetAnim(2, 0);
        flag = 0;
    }
}

void CQuizResult2D::ShowReachAnnounce(int32_t contestant, int32_t on) {
    Toggle(ReachAnnounced[contestant & 1], kAnnounceObject[contestant & 1], on, 0);
}

void CQuizResult2D::ShowReachIndicator(int32_t contestant, int32_t on) {
    Toggle(ReachShown[contestant & 1], kIndicatorObject[contestant & 1], on, 0x100);
}

void CQuizResult2D::ShowNeeded(int32_t on) {
    // One flag serves two objects, and the first Toggle changes it. The second works on a copy of
    // the earlier value; given the flag itself, it would see the state as already reached and
    // leave its object as it was.
    const uint8_t before = NeededShown;
    Toggle(NeededShown, kNeededObject[0], on, 0);
    uint8_t second = before;
    Toggle(second, kNeededObject[1], on, 0);
}

// Takes the last two digits from the value: 80 stamps frame 0 on animation 16 and frame 8 on
// animation 17.
void CQuizResult2D::SetTarget(int32_t value) {
    CSEObj* o = Obj(16);
    int32_t m = value < 0 ? -value : value;
    for (int32_t anim = 16; anim <= 17; ++anim) {
        StampFrame(o, anim, float(m % 10));
        m /= 10;
        if (m == 0) break;
    }
    StampFrame(o, 18, 1.0f);
}

void CQuizResult2D::ShowTarget(int32_t on) { Toggle(TargetShown, 16, on, 0x100); }

void CQuizResult2D::HideAll() {
    // Before IsReady has succeeded, the layout's objects may not be there to walk through.
    if (Ready == 0 || Layout == nullptr) return;
    for (int32_t i = 0; i < Layout->GetObjCount(); ++i) HoldAndHide(Layout->GetObj(i));
}

}  // namespace mng_quelbo
