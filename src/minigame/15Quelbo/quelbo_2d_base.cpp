/*
 * Maps the quiz's design canvas onto the screen and moves, shows and animates 2-D play states and
 * the font cursor through that mapping. With the present constants the canvas sits centred in 1280
 * x 720: x runs from 238 to 1042 and y from 58.5 to 661.5. A screen polls its layout until the
 * objects exist and are placed, then works on single objects with the helpers, which do nothing
 * for null. A pose is stamped by borrowing an object: animation and time are saved, another frame
 * is updated, and both go back. The font is shared, so position and size are set before each draw.
 */
#include "src/minigame/15Quelbo/quelbo_2d_base.h"

#include <cmath>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"

namespace mng_quelbo {

// A rate of zero or less is treated like a missing manager, so callers can divide by the result.
float QuelboFrameRate() {
    return g_pActionManager != nullptr && g_pActionManager->m_framesPerSecondF > 0.0f
               ? g_pActionManager->m_framesPerSecondF
               : 60.0f;
}

float QuelboFrameTime() {
    return g_pActionManager != nullptr && g_pActionManager->m_frameLength > 0.0f ? g_pActionManager->m_frameLength
                                                                                  : 1.0f / 60.0f;
}

void PlayQuelboCue(uint32_t sheet, uint32_t cue) { CQuelboSoundLayer::Get().PlayCue(QuelboCue(sheet, cue)); }

void ReleaseAndShow(CSEPlayState* state) {
    if (state == nullptr) return;
    // Only the hold bit is cleared; the state's other flags stay as they were.
    state->m_flags &= ~kCseHeld;
    state->SetHidden(0);
}

void HoldAndHide(CSEPlayState* state) {
    if (state == nullptr) return;
    state->m_flags |= kCseHeld;
    state->SetHidden(1);
}

void ShowAnim(CSEPlayState* state, int32_t anim, int32_t next, uint32_t nextFlags) {
    if (state == nullptr) return;
    ReleaseAndShow(state);
    state->SetAnim(anim, 0);
    // The follow-up is queued after SetAnim, the same order in which StampFrame puts a queue back.
    if (next >= 0) state->SetNextAnim(next, nextFlags);
}

void DesignPlace(CSEPlayState* object, float x, float y) {
    if (object == nullptr) return;
    // The canvas centre (512, 384) becomes 512 * 201/256 + 238 = 640 and 384 * 201/256 + 58.5 =
    // 360.
    object->SetPosition(DesignToScreenX(x), DesignToScreenY(y));
    object->SetScale(kDesignScale, kDesignScale, 0);
}

void DesignMove(CSEPlayState* object, float x, float y) {
    if (object != nullptr) object->SetPosition(DesignToScreenX(x), DesignToScreenY(y));
}

void DesignScale(CSEPlayState* object, float sx, float sy) {
    // The factors are relative to the design size: 1.0 gives the same scale that DesignPlace sets.
    if (object != nullptr) object->SetScale(sx * kDesignScale, sy * kDesignScale, 0);
}

void DesignPlaceLayout(CCSEObjAll* layout) {
    if (layout == nullptr) return;
    for (int32_t i = 0; i < layout->GetObjCount(); ++i) DesignPlace(layout->GetObj(i), 0.0f, 0.0f);
}

CSEPlayState* DesignRestart(CCSEObjAll* layout, int32_t index, uint16_t priority, float x, float y) {
    CSEObj* object = layout != nullptr ? layout->GetObj(index) : nullptr;
    // The result is null when there is no layout or no such object, so a caller tests it before
    // use.
    if (object == nullptr) return nullptr;
    object->Restart(0);
    DesignPlace(object, x, y);
    object->m_priority = priority;
    ReleaseAndShow(object);
    return object;
}

void SetLayoutPriority(CCSEObjAll* layout, uint16_t priority) {
    if (layout == nullptr) return;
    for (int32_t i = 0; i < layout->GetObjCount(); ++i) layout->GetObj(i)->m_priority = priority;
}

void SetLayoutSortOrder(CCSEObjAll* layout, int32_t order) {
    if (layout == nullptr) return;
    for (int32_t i = 0; i < layout->GetObjCount(); ++i) layout->GetObj(i)->m_order = order;
}

bool CQuelbo2DBase::HasLayoutObjects(CCSEObjAll* layout, int32_t need, const char* what) {
    // A null layout counts as zero objects and takes the same report-and-wait path as a short one.
    const int32_t have = layout != nullptr ? layout->GetObjCount() : 0;
    if (have >= need) return true;
    if (ShortLayoutReported == 0) {
        ShortLayoutReported = 1;
        vqd::debug_print("quiz: the layout of %s has %d objects of the %d it needs; the match waits\n", what, have,
                         need);
    }
    return false;
}

bool PollLayoutReady(CCSEObjAll* layout) {
    if (layout == nullptr) return false;
    // Placing only on the call that returns 1 keeps later polls from throwing away positions a
    // screen has set since.
    if (layout->Setup(0) == 1) DesignPlaceLayout(layout);
    return layout->IsBuilt();
}

namespace {

// Runs the play state's update once. The update puts a shown state on the frame's draw list; an object that
// is shown only for a stamp or a pose is kept off it, so that it stays undrawn while it is hidden.
void UpdateOffTheDrawList(CSEPlayState* object, bool drawn) {
    if (drawn) {
        object->Update();
        return;
    }
    const int32_t toTexture = object->IsDrawnToTexture() ? 1 : 0;
    object->SetDrawnToTexture(1);  // a state drawn into a texture is never put on the frame's list
    object->Update();
    // The flag goes back to its earlier value, so a state that really is drawn into a texture
    // stays so.
    object->SetDrawnToTexture(toTexture);
}

}  // namespace

int32_t CurrentAnimId(const CSEPlayState* state) {
    if (state == nullptr || state->m_record == nullptr) return -1;
    // The state holds an index into its record while SetAnim takes an id; this translation lets a
    // saved animation be passed back to SetAnim.
    return state->m_record->GetAnimId(state->m_animIndex);
}

void StampFrame(CSEPlayState* object, int32_t anim, float frame) {
    if (object == nullptr) return;
    // An inactive object counts as not visible too, so it ends up held and hidden after the stamp.
    const bool visible = object->m_active && !object->IsHidden();
    const int32_t savedAnim = CurrentAnimId(object);
    const float savedTime = object->m_time;
    const int32_t queued =
        object->m_nextAnim >= 0 && object->m_record != nullptr ? object->m_record->GetAnimId(object->m_nextAnim) : -1;
    const uint32_t queuedOptions = object->m_nextOptions;
    ReleaseAndShow(object);
    object->SetAnim(anim, 0);
    // A negative frame keeps whatever time SetAnim has left.
    if (frame >= 0.0f) object->m_time = frame;
    UpdateOffTheDrawList(object, visible);
    // The animation goes back before its time, because the time belongs to that animation; the
    // queued follow-up comes last, after the SetAnim calls that change what plays.
    if (savedAnim >= 0) object->SetAnim(savedAnim, 0);
    object->m_time = savedTime;
    if (queued >= 0) object->SetNextAnim(queued, queuedOptions);
    if (!visible) HoldAndHide(object);
}

// Does the first half of StampFrame and leaves the pose in place until the destructor runs. The
// queued follow-up is not saved, unlike in StampFrame.
CQuelbo2DBase::CReflect::CReflect(CSEObj* object, int32_t anim, float frame) : Object(object) {
    if (object == nullptr) return;
    WasVisible = object->m_active && !object->IsHidden();
    SavedAnim = CurrentAnimId(object);
    SavedTime = object->m_time;
    ReleaseAndShow(object);
    object->SetAnim(anim, 0);
    if (frame >= 0.0f) object->m_time = frame;
    UpdateOffTheDrawList(object, WasVisible);
}

CQuelbo2DBase::CReflect::~CReflect() {
    if (Object == nullptr) return;
    if (SavedAnim >= 0) Object->SetAnim(SavedAnim, 0);
    Object->m_time = SavedTime;
    // An object that was visible needs nothing more here, since the constructor already left it
    // shown.
    if (!WasVisible) HoldAndHide(Object);
}

void FontSetDesignPosition(float x, float y, int32_t align) {
    if (g_pFont == nullptr) return;
    g_pFont->m_x = int32_t(std::floor(DesignToScreenX(x)));
    g_pFont->m_y = int32_t(std::floor(DesignToScreenY(y)));
    g_pFont->m_align = align;
}

void FontSetNodePosition(CSEPlayState* object, uint32_t node, int32_t align) {
    if (g_pFont == nullptr || object == nullptr) return;
    float p[2] = {0.0f, 0.0f};
    // Evaluate has to run before p is read, as the values set above are only zeros. The node's
    // position is used without the design mapping.
    object->AttachNodePosition(node, p, 1);
    object->Evaluate();
    g_pFont->m_x = int32_t(std::floor(p[0]));
    g_pFont->m_y = int32_t(std::floor(p[1]));
    g_pFont->m_align = align;
}

void FontSetDesignSize(float size) {
    if (g_pFont == nullptr) return;
    const float s = size * kDesignScale;
    // For a size of 32, s is 25.125: the glyph size becomes 23, the pitch 21 and its half 10, and
    // the line pitch 26.
    g_pFont->SetSize(int32_t(std::floor(s * 0.9375f)));
    // The pitch is the step of a double-byte character; the font keeps it as half of that, the step of a
    // half-width character (odd pitches round down to whole half steps, as the font's own sizes do).
    g_pFont->m_halfAdvance = int32_t(std::floor(s * 0.875f)) / 2;
    g_pFont->m_linePitch = int32_t(std::floor(s * 1.0625f));
}

void FontDrawFitted(float width, const char* text) {
    if (g_pFont == nullptr || text == nullptr) return;
    const float w = width * kDesignScale;
    const float textWidth = g_pFont->GetTextWidth(text);
    if (textWidth > w && textWidth > 0.0f) {
        // Only text that is too wide is squeezed, and only sideways: a limit of 157 for a text of
        // 314 gives 0.5. Shorter text keeps its width.
        g_pFont->m_scaleX = w / textWidth;
        g_pFont->m_scaleY = 1.0f;
    }
    g_pFont->DrawText(text);
    // The font is shared, so a squeeze left in place would also narrow the next text drawn.
    g_pFont->m_scaleX = g_pFont->m_scaleY = 1.0f;
}

}  // namespace mng_quelbo
