/*
 * Runs a timed choice between three pictures as a state machine. The quiz goes through the free
 * functions at the end, which look up the live action and forward to it: it loads pictures, sets
 * labels, calls Start, then polls for the end and reads the cursor. PostUpdate builds the layout
 * once, waits for the pictures, plays the opening, lets Choose handle pad and clock, and plays the
 * closing. LoadPictures must have run, or the waiting state never ends. Draw reads its positions
 * from layout nodes on each call.
 */
#include "src/action/action_tenkei_select.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_revelation.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/caption_lookup.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace tenkei_select {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr uint32_t kCueMove = 0x10001, kCueConfirm = 0x10003;
constexpr int32_t kSoundCategory = 18;  // the menus' cues
constexpr uint32_t kPriority = 0xA000;
constexpr float kCaptionPriority = 45056.0f;
constexpr int32_t kCaptionSheet = 177;
constexpr int32_t kPictureHeapCategory = 10;
constexpr const char* kPicturePrefix = "data/2d/cse/tenkei/2d_cf_tenkei_";
// Layout objects and anchor nodes of object 0.
constexpr int32_t kBase = 0, kGauge = 1, kFrameTemplate = 2, kCursor = 3;
constexpr uint32_t kFrameAnchor = 31, kCaptionAnchor = 34, kCursorAnchor = 37;
constexpr uint32_t kPictureNode = 0x20000, kPictureSizeNode = 0x20002;

CActionTenkeiSelect* Live() { return dynamic_cast<CActionTenkeiSelect*>(GetActionById(kTenkeiSelectActionId)); }

void PlaceAt(CSEObj* object, const float position[2]) {
    object->SetTransform(position[0], position[1], 1.0f, 1.0f);
    object->ApplyTransform();
}

}  // namespace tenkei_select

CActionTenkeiSelect::CActionTenkeiSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    vqd::heap_push_category(heapCategory, 0);
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, tenkei_select::kListenerRow);
    layout = new CCSEObjAll("pjs_tenkei", 0);
    vqd::heap_pop_category();
    for (char*& label : optionLabel) {
        // A buffer that could not be allocated stays null, which SetOptionLabel and Draw both
        // check for.
        label = static_cast<char*>(vqd::heap_alloc_any_thread(kTenkeiSelectLabelBytes));
        if (label != nullptr) label[0] = '\0';
    }
}

CActionTenkeiSelect::~CActionTenkeiSelect() {
    for (int32_t i = 0; i < kTenkeiSelectOptions; ++i) {
        vqd::heap_free_any_thread(optionLabel[i]);
        delete optionFrame[i];
    }
    for (CFileTexture*& p : optionPicture) {
        delete p;
        p = nullptr;
    }
    // Detached before it is deleted, so that the device manager does not keep a pointer to a freed
    // listener.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    delete layout;
}

void CActionTenkeiSelect::CreateDrawNode() { new CDrawBase(this, nullptr, tenkei_select::kUiPassMask, 1); }

// Returns to idle at once, without going through requestedState. Labels, option frames and the
// built flag stay, so the next question does not build the layout again.
void CActionTenkeiSelect::Reset() {
    state = kTenkeiSelectIdle;
    requestedState = kTenkeiSelectNoRequest;
    cursor = 0;
    duration = elapsed = 0.0f;
    // Has to be cleared along with the pictures: empty picture slots count as loaded, and this
    // flag is what keeps ArePicturesLoaded false until the next LoadPictures.
    picturesRequested = false;
    for (CFileTexture*& p : optionPicture) {
        delete p;
        p = nullptr;
    }
}

void CActionTenkeiSelect::LoadPictures(const char* name) {
    picturesRequested = true;
    vqd::heap_push_category(tenkei_select::kPictureHeapCategory, 0);
    for (int32_t i = 0; i < kTenkeiSelectOptions; ++i) {
        // The name is followed by one digit for the time variant and one for the option: name
        // "abc", variant 1 and option 2 give a path ending in "2d_cf_tenkei_abc12.dds".
        char path[260];
        // A name that would overrun the loaders' path limit loads nothing rather than a cut path.
        const int n = std::snprintf(path, sizeof path, "%s%s%1d%1d.dds", tenkei_select::kPicturePrefix,
                                    name != nullptr ? name : "", GetRevelationTimeVariant(), i);
        // A picture this replaces goes first; a path too long leaves the option without a picture.
        delete optionPicture[i];
        optionPicture[i] = nullptr;
        // snprintf returns the length the full text needs, so 260 or more means the path was cut.
        if (n < 0 || size_t(n) >= sizeof path) continue;
        optionPicture[i] = new CFileTexture(path, uint32_t(tenkei_select::kPictureHeapCategory), 7, true, 0, 0, 0, false);
    }
    vqd::heap_pop_category();
}

void CActionTenkeiSelect::Start(float frames) {
    // May come before the layout is built: PostUpdate takes the state over first and simply stays
    // in it until it can go on.
    requestedState = kTenkeiSelectWaiting;
    // NaN needs its own test because every comparison with it is false. The minimum of 1 frame
    // also keeps the division in UpdateTimerGauge valid.
    duration = std::isnan(frames) || frames < 1.0f ? 1.0f : frames;
    elapsed = 0.0f;
    cursor = 0;
}

void CActionTenkeiSelect::SetOptionLabel(uint32_t n, const char* text) {
    if (text == nullptr || n >= uint32_t(kTenkeiSelectOptions) || optionLabel[n] == nullptr) return;
    // The longest label is 511 characters. Without a terminator in the first 512 bytes strnlen
    // returns 512, and the old label is kept whole instead of being cut. The copy of length + 1
    // takes the terminator along.
    const size_t length = strnlen(text, kTenkeiSelectLabelBytes);
    if (length >= kTenkeiSelectLabelBytes) return;
    std::memcpy(optionLabel[n], text, length + 1);
}

bool CActionTenkeiSelect::ArePicturesLoaded() const {
    // A picture that failed (its load ended without a picture, or its path could not be made) counts as
    // loaded and is drawn absent: the quiz waiting on the select must not wait for ever.
    if (!picturesRequested) return false;
    for (const CFileTexture* p : optionPicture)
        if (p != nullptr && !p->IsLoaded()) return false;
    return true;
}

bool CActionTenkeiSelect::HasPicture(int32_t n) const {
    const CFileTexture* p = OptionPicture(n);
    return p != nullptr && p->IsLoaded() && p->result != 0 && p->texture >= 0;
}

float CActionTenkeiSelect::RemainingTime() const { return std::nearbyint(duration - elapsed); }

// Releases the four layout objects and gives each option its own copy of object 2, placed at nodes
// 31, 32 and 33 of object 0. The copies from an earlier build are deleted first.
void CActionTenkeiSelect::BuildOptions() {
    using namespace tenkei_select;
    for (int32_t i = kBase; i <= kCursor; ++i)
        if (CSEObj* o = layout->GetObj(i)) {
            o->SetHidden(0);
            o->Stop();
        }
    CSEObj* base = layout->GetObj(kBase);
    for (int32_t i = 0; i < kTenkeiSelectOptions; ++i) {
        float position[2] = {0.0f, 0.0f};
        if (base != nullptr) {
            base->AttachNodePosition(kFrameAnchor + uint32_t(i), position, 1);
            base->Evaluate();
        }
        delete optionFrame[i];
        optionFrame[i] = new CSEObj(layout->GetSlot(), kFrameTemplate, 0);
        optionFrame[i]->SetHidden(0);
        PlaceAt(optionFrame[i], position);
    }
    // The template itself is hidden because the three copies stand in for it on screen.
    if (CSEObj* templ = layout->GetObj(kFrameTemplate)) {
        templ->SetManualUpdate(1);
        templ->SetHidden(1);
    }
}

// Plays one animation on all parts together. The cursor differs: for the closing animation 2 it
// plays its own number 6, and for others it is shown again and goes on to animation 1 afterwards.
void CActionTenkeiSelect::PlayAll(int32_t anim, uint32_t flags) {
    using namespace tenkei_select;
    if (!Built()) return;
    // Stops before object 3, the cursor, which is handled on its own below.
    for (int32_t i = kBase; i <= kFrameTemplate; ++i)
        if (CSEObj* o = layout->GetObj(i)) o->SetAnim(anim, flags);
    if (CSEObj* c = layout->GetObj(kCursor)) {
        if (anim == 2) {
            c->SetAnim(6, flags);
        } else {
            c->SetHidden(0);
            c->SetAnim(anim, flags);
            c->SetNextAnim(1, flags);
            c->m_priority = kPriority;
        }
    }
    for (CSEObj* frame : optionFrame)
        if (frame != nullptr) frame->SetAnim(anim, flags);
}

// Animation 4 is followed by 1, and the decided state waits for the cursor to be on 1 again before
// it starts the closing.
void CActionTenkeiSelect::PlayConfirm() {
    if (!Built()) return;
    if (CSEObj* c = layout->GetObj(tenkei_select::kCursor)) {
        c->SetAnim(4, 0);
        c->SetNextAnim(1, 0);
    }
}

void CActionTenkeiSelect::MoveCursor(int32_t n) {
    using namespace tenkei_select;
    if (!Built()) return;
    CSEObj* base = layout->GetObj(kBase);
    CSEObj* c = layout->GetObj(kCursor);
    if (base == nullptr || c == nullptr) return;
    float position[2] = {0.0f, 0.0f};
    // Option 2 reads node 39. Evaluate has to run between the attach and the use of the position.
    base->AttachNodePosition(kCursorAnchor + uint32_t(n), position, 1);
    base->Evaluate();
    PlaceAt(c, position);
}

bool CActionTenkeiSelect::IsOnAnim1(int32_t object) const {
    if (!Built()) return false;
    const CSEObj* o = layout->GetObj(object);
    return o != nullptr && o->m_animId == 1;
}

void CActionTenkeiSelect::UpdateTimerGauge() {
    if (!Built()) return;
    CSEObj* gauge = layout->GetObj(tenkei_select::kGauge);
    if (gauge == nullptr) return;
    // Animation 1 is selected first, since the end time read below belongs to the animation the
    // gauge is on.
    if (gauge->m_animId != 1) gauge->SetAnim(1, 0);
    const float end = gauge->m_record != nullptr ? float(gauge->m_record->GetAnimEnd(gauge->m_animIndex)) : 0.0f;
    // The gauge does not run by itself; its time is set from the clock. With 45 of 90 frames
    // elapsed and an animation end of 60 it stands at 30.
    gauge->m_time = duration > 0.0f ? elapsed / duration * end : 0.0f;
}

void CActionTenkeiSelect::Choose() {
    using namespace tenkei_select;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        // One input is taken per frame: up goes before down, and down before confirm.
        if (pad->GetRepeat(kPadMenuUp, 30, 2) != 0) {
            snd_cue::Play(kCueMove, nullptr, 0, kSoundCategory);
            // Adding 2 modulo 3 is one step back without going negative: option 0 goes to 2,
            // option 2 to 1.
            cursor = (cursor + 2) % kTenkeiSelectOptions;
            MoveCursor(cursor);
        } else if (pad->GetRepeat(kPadMenuDown, 30, 2) != 0) {
            snd_cue::Play(kCueMove, nullptr, 0, kSoundCategory);
            cursor = (cursor + 1) % kTenkeiSelectOptions;
            MoveCursor(cursor);
        } else if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) {
            snd_cue::Play(kCueConfirm, nullptr, 0, kSoundCategory);
            PlayConfirm();
            requestedState = kTenkeiSelectDecided;
        }
    }
    // The clock also advances in the frame of a confirm. It stops afterwards because Choose no
    // longer runs.
    if (RemainingTime() > 0.0f) {
        UpdateTimerGauge();
        // A game speed of 0 or a missing manager counts as one step, so the clock does not stand
        // still for that reason.
        const uint32_t steps = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 0 ? g_pActionManager->m_gameSpeed : 1;
        elapsed += float(steps) * GetTimeFactor();
    } else {
        snd_cue::Play(kCueConfirm, nullptr, 0, kSoundCategory);
        // Running out of time decides for the option under the cursor, without the cursor's
        // confirm animation.
        requestedState = kTenkeiSelectDecided;
    }
}

void CActionTenkeiSelect::PostUpdate() {
    // The states below only write requestedState, so a new state first runs on the next
    // PostUpdate.
    if (requestedState != kTenkeiSelectNoRequest) {
        state = requestedState;
        requestedState = kTenkeiSelectNoRequest;
    }
    if (!Built()) {
        if (layout != nullptr && layout->Setup(0) == 1) {
            BuildOptions();
            built |= 0x80000000u;
        }
        return;
    }
    switch (state) {
        case kTenkeiSelectWaiting:
            if (ArePicturesLoaded()) {
                PlayAll(0, 0);
                cursor = 0;
                MoveCursor(0);
                requestedState = kTenkeiSelectOpening;
            }
            break;
        case kTenkeiSelectOpening:
            // Input and clock start only when object 0 has reached animation 1, so the opening
            // costs the player no time.
            if (IsOnAnim1(tenkei_select::kBase)) requestedState = kTenkeiSelectChoosing;
            break;
        case kTenkeiSelectChoosing: Choose(); break;
        case kTenkeiSelectDecided:
            // Keeps the gauge at the time where the clock stopped while the cursor's confirm
            // animation runs.
            UpdateTimerGauge();
            if (IsOnAnim1(tenkei_select::kCursor)) {
                PlayAll(2, 0x10);
                requestedState = kTenkeiSelectFinished;
            }
            break;
        default: break;
    }
}

void CActionTenkeiSelect::Draw() {
    using namespace tenkei_select;
    // Not tied to the state: drawing goes on from the moment the pictures are loaded until Reset
    // clears the request.
    if (layout == nullptr || !Built() || !layout->IsBuilt() || !ArePicturesLoaded()) return;
    CSEObj* base = layout->GetObj(kBase);
    for (int32_t i = 0; i < kTenkeiSelectOptions; ++i) {
        if (CSEObj* frame = optionFrame[i]) {
            float position[2] = {0.0f, 0.0f}, size[2] = {0.0f, 0.0f};
            CSENodeState node{};
            // Position, size and colour are read from the frame's nodes at each draw, so the
            // picture follows the frame's animation and its fading.
            frame->AttachNodePosition(kPictureNode, position, 1);
            frame->Evaluate();
            frame->AttachNodeState(kPictureNode, &node, 1);
            frame->Evaluate();
            frame->AttachNodeSize(kPictureSizeNode, size, 1);
            frame->Evaluate();
            CSprite sprite;
            sprite.Reset();
            sprite.SetPosition(position[0], position[1], kPriority);
            sprite.SetSize(size[0], size[1]);
            sprite.SetColor4(node.alpha, node.red, node.green, node.blue);
            if (HasPicture(i)) {
                sprite.SetTextureHandle(optionPicture[i]->texture);
                sprite.Draw();
            }
        }
        if (base != nullptr && g_pFont != nullptr) {
            base->SetupFontFromNode(kCaptionAnchor + uint32_t(i), 0);
            g_pFont->m_z = kCaptionPriority;
            // The label is the key for the text lookup. The "%s" keeps percent signs in the found
            // text from being read as format codes.
            g_pFont->Printf("%s", FindStrTbl4Text(kCaptionSheet, optionLabel[i] != nullptr ? optionLabel[i] : "", 0));
        }
    }
}

// ---- what the quiz asks

void RevelationSelectReset() {
    if (CActionTenkeiSelect* s = tenkei_select::Live()) s->Reset();
}
void RevelationSelectLoadPictures(const char* name) {
    if (CActionTenkeiSelect* s = tenkei_select::Live()) s->LoadPictures(name);
}
void RevelationSelectStart(float frames) {
    if (CActionTenkeiSelect* s = tenkei_select::Live()) s->Start(frames);
}
void RevelationSelectSetOptionLabel(uint32_t n, const char* text) {
    if (CActionTenkeiSelect* s = tenkei_select::Live()) s->SetOptionLabel(n, text);
}
int32_t RevelationSelectIsFinished() {
    const CActionTenkeiSelect* s = tenkei_select::Live();
    // This state is requested as the closing starts, so the answer can be 1 while the closing
    // still plays.
    return s != nullptr && s->state == kTenkeiSelectFinished ? 1 : 0;
}
int32_t RevelationSelectIsOver() {
    const CActionTenkeiSelect* s = tenkei_select::Live();
    if (s == nullptr) return 1;
    // Goes by the clock, not by the state. After an early confirm the elapsed time stands still,
    // so the answer stays 0 until Reset sets both times to zero.
    if (s->RemainingTime() > 0.0f) return 0;
    const CCSEObjAll* layout = s->Layout();
    if (layout == nullptr || !layout->IsBuilt()) return 1;
    const CSEObj* base = layout->GetObj(tenkei_select::kBase);
    return base == nullptr || !base->IsPlaying() ? 1 : 0;
}
int32_t RevelationSelectGetChoice() {
    const CActionTenkeiSelect* s = tenkei_select::Live();
    // Can be read at any moment; before a decision it is just the option the cursor is on.
    return s != nullptr ? s->cursor : 0;
}
