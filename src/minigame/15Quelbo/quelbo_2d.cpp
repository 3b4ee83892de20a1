/*
 * Builds and drives the quiz's 2-D screens, from the fade and the finger to the panels and name
 * plates. The root creates its parts in the constructor, then IsReady must be polled until every
 * part has loaded; only then are the name plates made and the per-frame Update and Draw reach more
 * than the fade. The simple screens follow the same pattern, each setting its layout's priority on
 * the poll that first finds it built. Opening and closing a screen mostly means starting an
 * animation on one of its layout's objects.
 */
#include "src/minigame/15Quelbo/quelbo_2d.h"

#include <cmath>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_name_plate_2d.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/render_target/render_target.h"

namespace mng_quelbo {

namespace {

constexpr int32_t kCseQuizHeapCategory = 5;
constexpr float kFingerSize = 64.0f;

// Expects alpha within 0 to 1, which the callers' clamping ensures; 0.5 gives 127 and 1.0 gives
// 255.
uint8_t AlphaByte(float alpha) { return uint8_t(std::floor(alpha * 255.0f)); }

}  // namespace

// ---- fade and finger

void FadeOverlay::FadeIn(float seconds) { Speed = -1.0f / (seconds * QuelboFrameRate()); }
// Speed is the alpha change per Step, not per second: at 60 frames a second, a 2 second fade moves
// by 1/120 each time. The fade starts from the present Alpha, so one begun halfway takes half the
// time.
void FadeOverlay::FadeOut(float seconds) { Speed = 1.0f / (seconds * QuelboFrameRate()); }

// The sign of Speed gives the direction. Reaching either end clamps Alpha and zeroes Speed, so the
// overlay then holds its state until another fade is started.
void FadeOverlay::Step() {
    if (Speed > 0.0f) {
        Alpha += Speed;
        if (Alpha >= 1.0f) {
            Alpha = 1.0f;
            Speed = 0.0f;
        }
    } else if (Speed < 0.0f) {
        Alpha += Speed;
        if (Alpha <= 0.0f) {
            Alpha = 0.0f;
            Speed = 0.0f;
        }
    }
}

FingerPointer::FingerPointer() {
    // Under the stage heap with the picture's texture flags 7; the texture is made as soon as it loads.
    Picture = new CFileTexture(kFingerPicture, vqd::eHEAP_CATEGORY_STAGE, 7, true, 0, 0, 0, false);
}

FingerPointer::~FingerPointer() { delete Picture; }

bool FingerPointer::IsLoaded() {
    // A failed load never counts as loaded: the root then keeps waiting, as it does for a missing layout.
    if (Loaded == 0 && Picture != nullptr && Picture->IsLoaded() && Picture->result == 1)
        Loaded = 1;
    return Loaded != 0;
}

// The target moves along with the position; otherwise the next Update would glide the finger back
// towards the old target.
void FingerPointer::JumpTo(float x, float y) {
    X = TargetX = x;
    Y = TargetY = y;
}

void FingerPointer::MoveTo(float x, float y) {
    TargetX = x;
    TargetY = y;
}

void FingerPointer::Update() {
    const float dt = QuelboFrameTime();
    // Each frame covers a share of the remaining distance, so the finger slows as it arrives. At
    // 60 frames a second the share is 15/60, and a gap of 100 shrinks to 75 and then 56.25.
    X += (TargetX - X) * dt * 15.0f;
    Y += (TargetY - Y) * dt * 15.0f;
    // A full fade takes a fifth of a second either way, and the clamp below keeps the value fit
    // for the byte conversion in Draw.
    Alpha += (Shown != 0 ? 5.0f : -5.0f) * dt;
    Alpha = Alpha < 0.0f ? 0.0f : (Alpha > 1.0f ? 1.0f : Alpha);
}

bool FingerPointer::Draw() {
    // Loaded is set only by IsLoaded, so nothing is drawn until that has been polled successfully.
    if (Loaded == 0 || Alpha <= 0.0f || Picture == nullptr) return false;
    CSprite sprite;
    sprite.SetUvMode(0);
    sprite.SetPosition(X, Y, 0x6000);
    sprite.SetSize(kFingerSize, kFingerSize);
    sprite.SetAlpha(AlphaByte(Alpha));
    sprite.SetTextureHandle(Picture->texture);
    sprite.Draw();
    return true;
}

// ---- the simple screens

CSimple2D::CSimple2D(const char* project, int32_t priority) : Priority(priority) {
    Layout = new CCSEObjAll(project, 0);
}

CSimple2D::~CSimple2D() { delete Layout; }

CSEObj* CSimple2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CSimple2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    // Runs once, since the early return above ends later calls. A negative priority leaves the
    // layout's own values.
    if (Priority >= 0) SetLayoutPriority(Layout, uint16_t(Priority));
    return true;
}

void CBackground2D::Open(int32_t index, int32_t screenFit) {
    if (Shown != 0) return;
    Shown = 1;
    // The choice is remembered so that Close animates the same object that was opened.
    ShownObject = index != 0 ? 1 : 0;
    CSEObj* o = Obj(ShownObject);
    if (o == nullptr) return;
    o->SetScreenFit(screenFit);
    ShowAnim(o, 0, 1);
}

void CBackground2D::Close() {
    if (Shown == 0) return;
    if (CSEObj* o = Obj(ShownObject)) o->SetAnim(2, 0);
}

void CConfident2D::Show(int32_t index) { ShowAnim(Obj(index != 0 ? 1 : 0), 0); }

void CHayaoshi2D::Open() {
    // A repeated Open neither restarts the animation nor plays the cue again until Close has
    // cleared the flag.
    if (Shown != 0) return;
    Shown = 1;
    ShowAnim(Obj(0), 0, 2);
    PlayQuelboCue(605, 10);
}

void CHayaoshi2D::Close() {
    if (Shown == 0) return;
    Shown = 0;
    if (CSEObj* o = Obj(0)) o->SetAnim(1, 0);
}

void COperationGuide2D::Open(int32_t hint) {
    OpenObject = Obj(hint);
    ShowAnim(OpenObject, 0, 2, 0x100);
}

void COperationGuide2D::Close() {
    // Close forgets the object below, so a second call does nothing.
    if (OpenObject == nullptr) return;
    OpenObject->SetAnim(1, 0);
    OpenObject = nullptr;
}

// ---- the root screen

CQuelbo2D::CQuelbo2D() {
    CseCountHintNoop(3072);
    CseReservePlayList(512);
    CseSetHeapCategory(kCseQuizHeapCategory);
    // Covers the allocations made up to the matching pop; the finger's texture names its own
    // category instead.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    Fade = new FadeOverlay;
    FrameLayout = new CCSEObjAll(kFrameProject, 0);
    SecondChanceLayout = new CCSEObjAll(kSecondChanceProject, 0);
    NamePlateLayout = new CCSEObjAll(kNamePlateProject, 0);
    FightLayout = new CCSEObjAll(kFightProject, 0);
    Finger = new FingerPointer;
    Common = new CQuizCommon2D;
    Timer = new CMainTimer2D;
    Guide = new COperationGuide2D;
    QuizResult = new CQuizResult2D;
    Confident = new CConfident2D;
    Result = new CResult2D;
    vqd::heap_pop_category();
}

CQuelbo2D::~CQuelbo2D() {
    // The plates were built on NamePlateLayout, so they go before it. The rest is deleted in
    // reverse order of creation.
    delete NamePlates[0];
    delete NamePlates[1];
    delete Result;
    delete Confident;
    delete QuizResult;
    delete Guide;
    delete Timer;
    delete Common;
    delete Finger;
    delete FightLayout;
    delete NamePlateLayout;
    delete SecondChanceLayout;
    delete FrameLayout;
    delete Fade;
    CseResetHeapCategory();
    CseReservePlayList(256);
    CseNoop();
}

// Parts are checked in order and the first unfinished one ends the poll, so this must be called
// repeatedly. Once Ready is set, Update and Draw use the parts without null checks.
bool CQuelbo2D::IsReady() {
    if (Ready != 0) return true;
    if (FrameLayout == nullptr) return false;
    FrameLayout->Setup(1);
    if (!FrameLayout->IsBuilt()) return false;
    for (CCSEObjAll* layout : {SecondChanceLayout, NamePlateLayout, FightLayout})
        if (!PollLayoutReady(layout)) return false;
    if (Finger == nullptr || !Finger->IsLoaded()) return false;
    if (Common == nullptr || !Common->IsReady()) return false;
    if (Timer == nullptr || !Timer->IsReady()) return false;
    if (Guide == nullptr || !Guide->IsReady()) return false;
    if (QuizResult == nullptr || !QuizResult->IsReady()) return false;
    if (Confident == nullptr || !Confident->IsReady()) return false;
    if (Result == nullptr || !Result->IsReady()) return false;
    Ready = 1;
    if (CSEObj* frame = FrameLayout->GetObj(0)) frame->m_priority = 0x4000;
    NamePlates[0] = new CNamePlateB2D(NamePlateLayout, 0);
    NamePlates[1] = new CNamePlateB2D(NamePlateLayout, 1);
    // The anchor is an object of Common, which the checks above have already found ready.
    PlaceNamePlates(0.0f, 0.0f);
    return true;
}

void CQuelbo2D::Update() {
    // The fade steps before the Ready test so that it also runs while the screens are loading.
    if (Fade != nullptr) Fade->Step();
    if (Ready == 0) return;
    Common->Update(0);
    Finger->Update();
    Timer->Update();
    Result->Update();
    for (CNamePlateB2D* plate : NamePlates) plate->Update();
}

void CQuelbo2D::Draw() {
    ++Draws;
    SpritesDrawn = 0;
    if (Fade != nullptr && Fade->Alpha > 0.0f) {
        CSprite sprite;
        sprite.SetUvMode(0);
        sprite.SetPosition(0.0f, 0.0f, 0x5000);
        // The 2-D screen's own target: a window of another size is still covered edge to edge.
        sprite.SetSize(CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2));
        sprite.SetColor(Fade->Colour);
        sprite.SetAlpha(AlphaByte(Fade->Alpha));
        sprite.Draw();
        ++SpritesDrawn;
    }
    if (Ready == 0) return;
    if (Finger->Draw()) ++SpritesDrawn;
    Result->Draw();
    for (CNamePlateB2D* plate : NamePlates) plate->Draw();
}

void CQuelbo2D::ShowSecondChance(int32_t contestant) {
    // Contestant 0 uses object 1 and any other contestant object 0.
    DesignRestart(SecondChanceLayout, contestant == 0 ? 1 : 0, 0x9000, 0.0f, 0.0f);
    // With no running match the quiz counts as one-player. Cue 2 plays only for contestant 1 in
    // that mode; with two players both contestants get cue 1.
    const bool onePlayer = g_pQuelboApp == nullptr || g_pQuelboApp->TwoPlayer == 0;
    PlayQuelboCue(605, onePlayer && contestant == 1 ? 2 : 1);
    PlayQuelboCue(862, 1);
}

void CQuelbo2D::ShowFight() {
    DesignRestart(FightLayout, 0, 0x9000, 0.0f, 0.0f);
    PlayQuelboCue(858, 20);
}

void CQuelbo2D::OpenNamePlates() {
    for (CNamePlateB2D* plate : NamePlates)
        if (plate != nullptr) plate->Open();
}

void CQuelbo2D::CloseNamePlates() {
    for (CNamePlateB2D* plate : NamePlates)
        if (plate != nullptr) plate->Close();
}

void CQuelbo2D::SetNamePlateArea(int32_t plate, const char* text) {
    // The mask keeps the index within the two plates. Before the root is ready the plates are null
    // and the text is dropped, so set it afterwards.
    if (CNamePlateB2D* p = NamePlates[plate & 1]) p->SetArea(text);
}

void CQuelbo2D::SetNamePlateVenue(int32_t plate, const char* text) {
    if (CNamePlateB2D* p = NamePlates[plate & 1]) p->SetVenue(text);
}

void CQuelbo2D::SetNamePlateRank(int32_t plate, int32_t value) {
    if (CNamePlateB2D* p = NamePlates[plate & 1]) p->SetRank(value);
}

void CQuelbo2D::PlaceNamePlates(float dx, float dy) {
    CSEObj* anchor = Common != nullptr ? Common->GetObj(16) : nullptr;
    if (anchor == nullptr) return;
    // The anchor is placed first because both plates take their position from it.
    DesignPlace(anchor, 0.0f, 0.0f);
    // Plate 1 stands on the right: its horizontal offset is mirrored.
    if (NamePlates[0] != nullptr) NamePlates[0]->SetPosition(0x0000, anchor, dx, dy);
    if (NamePlates[1] != nullptr) NamePlates[1]->SetPosition(0x0100, anchor, -dx, dy);
}

}  // namespace mng_quelbo
