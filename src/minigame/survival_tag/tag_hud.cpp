/*
 * Builds, polls and tears down what the game puts on screen and into the world.
 * CResourceManager::Initialize starts the loads, and IsReady must then be polled until it gives 1,
 * because that polling also starts the ambient effect and binds the HUD objects once their layouts
 * are built. After that the HUD is driven by switching its objects between enter, hurry and leave
 * animations, and the animation id and time are themselves the record of what is visible. Release
 * undoes everything and is also run by the destructors.
 */
#include "src/minigame/survival_tag/tag_hud.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/cse/csb_format.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/effect/effect_event_play.h"
#include "src/file/file_mail.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/language_index.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/sixaxis_listener.h"

namespace survival_tag {

namespace {
namespace tag_hud {

constexpr const char kHelpPicturePath[] = "data/2d/picture/2d_zq_mgs_onigokko.dds";
constexpr const char kMailPathFormat[] = "data/scenario%s/mail.bin";
constexpr const char kPicturePathFormat[] = "data/2d/cse/mail/%s.dds";
constexpr const char kBonusModel[] = "ZIZER4000";
constexpr int32_t kArmsDisposeActionId = 159;
constexpr uint32_t kPathBytes = 260;
constexpr uint32_t kCounterNodes[2] = {6, 5};  // units, tens
constexpr uint32_t kTimerNodes[6] = {7, 8, 9, 10, 11, 12};
constexpr uint32_t kGaugeNode = 13;
constexpr uint32_t kPictureNode = 0x1000D;
constexpr float kBonusPositions[kBonusItems][3] = {
    {-103.296f, 0.004f, -24.690f}, {3.368f, 0.010f, 65.461f},  {112.907f, 0.0f, 75.704f},  {30.125f, 0.700f, 13.234f},
    {39.529f, -8.989f, 176.472f},  {-7.824f, 2.999f, -174.083f}, {160.304f, 0.100f, -6.559f},
};

// The heap category is popped straight after the allocation so that it does not leak into the
// caller's allocations. The result can be null, and the picture is usable only once IsLoaded says
// so.
CFileTexture* NewPicture(const char* path) {
    vqd::heap_push_category(2, 0);
    auto* t = new (std::nothrow) CFileTexture(path, 10, 7, true, 0, 0, 0, false);
    vqd::heap_pop_category();
    return t;
}

// The pattern frame is the digit itself: frame 7 shows a 7.
void FixPattern(CSEObj* obj, uint32_t node, int32_t frame) {
    if (obj != nullptr) obj->SetNodePattern(node, float(frame));
}

// The last frame of the object's current animation.
float LastFrame(const CSEObj* o) {
    return o != nullptr && o->m_record != nullptr ? float(o->m_record->GetAnimEnd(o->m_animIndex)) : 0.0f;
}

CActEffectEventPlay* EffectEvents() { return dynamic_cast<CActEffectEventPlay*>(GetActionById(kEffectEventPlayActionId)); }

}  // namespace tag_hud
}  // namespace

// Counts 60 frames to the second and treats negative input as 0. For example, 5430 frames are 1
// minute, 30 seconds and 30 frames over, which become 50 hundredths, so the digits are 0 1 3 0 5
// 0. The largest remainder, 59 frames, gives 98, so the hundredths never carry. Minutes wrap at
// 100.
void TimerDigits(int32_t frames, int32_t digits[6]) {
    if (frames < 0) frames = 0;
    const int32_t minutes = frames / 3600;
    const int32_t seconds = (frames / 60) % 60;
    const int32_t hundredths = int32_t(float(frames % 60) / 60.0f * 100.0f);
    const int32_t parts[3] = {minutes, seconds, hundredths};
    for (int32_t i = 0; i < 3; ++i) {
        digits[2 * i] = (parts[i] / 10) % 10;
        digits[2 * i + 1] = parts[i] % 10;
    }
}

// ---- HUD

int32_t CHud::Create() {
    hudLayout = new (std::nothrow) CCSEObjAll("pjs_onigokko", 0);
    timerLayout = new (std::nothrow) CCSEObjAll("pjs_timer", 0);
    // A failure returns 0 and leaves whatever was already created in its field, where Release
    // deletes it.
    if (hudLayout == nullptr || timerLayout == nullptr) return 0;
    vqd::heap_push_category(2, 0);
    sprite = new (std::nothrow) CSprite();
    vqd::heap_pop_category();
    if (sprite == nullptr) return 0;
    ranking = new (std::nothrow) ::CNetRankingBoard();
    if (ranking != nullptr) ranking->Create();
    return 1;
}

// Meant to be called repeatedly: each layout is set up until it reports itself built, then bound
// once. The two bound flags are separate because the layouts may finish at different times.
void CHud::Setup() {
    if (hudLayout != nullptr && hudBound == 0) {
        hudLayout->Setup(0);
        if (hudLayout->IsBuilt()) {
            hudBound = 1;
            // Only the three objects the HUD drives are bound.
            for (int32_t i = 0; i < kHudElements; ++i) {
                CSEObj* o = hudLayout->GetObj(i);
                elements[i] = o;
                if (o == nullptr) continue;
                // Held at the end of the leave animation: bound, but not on screen until it enters.
                o->SetAnim(kAnimLeave, 0);
                // LastFrame reads the animation that is current, so the leave animation has to be
                // selected first. Parking the time at the end makes IsShown answer 0 although the
                // object is not flagged hidden.
                o->m_time = tag_hud::LastFrame(o);
                o->Stop();
                o->SetHidden(0);
            }
            if (elements[0] != nullptr) elements[0]->SetTextureOverride(-1);
        }
    }
    if (timerLayout != nullptr && timerBound == 0) {
        timerLayout->Setup(0);
        if (timerLayout->IsBuilt()) {
            timerBound = 1;
            if (CSEObj* t = timerLayout->GetObj(0)) {
                t->SetTextureOverride(-1);
                // The timer rests in the leave animation because ShowTimer starts it only from
                // there.
                t->SetAnim(kAnimLeave, 0);
                t->Stop();
            }
        }
    }
}

// Polling this is what drives Setup. The ranking board is asked to bind only after both layouts
// are bound.
int32_t CHud::IsReady() {
    Setup();
    return hudBound != 0 && timerBound != 0 && ranking != nullptr && ranking->Bind() ? 1 : 0;
}

// Null until the layout is built and again after Release, so timer calls made outside that span do
// nothing.
CSEObj* CHud::TimerObject() const {
    return timerLayout != nullptr && timerLayout->IsBuilt() ? timerLayout->GetObj(0) : nullptr;
}

int32_t CHud::IsHidden(int32_t i, int32_t mode) const {
    const CSEObj* o = Element(i);
    if (o == nullptr) return 0;
    if (mode == 0) return o->m_animId == kAnimLeave ? 1 : 0;
    return o->m_time <= tag_hud::LastFrame(o) - 1.0f ? 1 : 0;
}

// An element counts as shown while it enters, stays or hurries, and also while its leave animation
// still runs. With a last frame of 20, a leaving element at time 12 is shown (12 <= 19), and at
// time 20 it is not.
int32_t CHud::IsShown(int32_t i) const {
    const CSEObj* o = Element(i);
    if (o == nullptr) return 0;
    if (o->m_animId >= kAnimEnter && o->m_animId <= kAnimHurry) return 1;
    return IsHidden(i, 0) != 0 && IsHidden(i, 1) != 0 ? 1 : 0;
}

void CHud::Show(int32_t i) {
    if (CSEObj* o = Element(i)) {
        // Undoes the hidden flag set by Hide with a non-zero mode; without this the enter
        // animation would play unseen.
        o->SetHidden(0);
        o->SetAnim(kAnimEnter, 0);
    }
}

// Mode 0 plays the leave animation, and only for a shown element, so one already gone does not
// reappear to leave again. Any other mode stops and hides the element at once.
void CHud::Hide(int32_t i, int32_t mode) {
    CSEObj* o = Element(i);
    if (o == nullptr) return;
    if (mode == 0) {
        if (IsShown(i)) o->SetAnim(kAnimLeave, 0);
    } else {
        o->Stop();
        o->SetHidden(1);
    }
}

void CHud::SetTimer(int32_t frames) {
    CSEObj* t = TimerObject();
    if (t == nullptr) return;
    int32_t digits[6];
    TimerDigits(frames, digits);
    for (int32_t i = 0; i < 6; ++i) tag_hud::FixPattern(t, tag_hud::kTimerNodes[i], digits[i]);
}

// Starts the entrance only from the leave animation, so calling this on every frame does not
// restart it.
void CHud::ShowTimer() {
    CSEObj* t = TimerObject();
    if (t == nullptr || t->m_animId != kAnimLeave) return;
    t->SetHidden(0);
    t->SetAnim(kAnimEnter, 0);
}

// The test against the current animation keeps repeated calls from setting the hurry animation
// back to its first frame.
void CHud::HurryTimer() {
    CSEObj* t = TimerObject();
    if (t != nullptr && t->m_animId != kAnimHurry) t->SetAnim(kAnimHurry, 0);
}

void CHud::HideTimer() {
    CSEObj* t = TimerObject();
    if (t != nullptr && t->m_animId >= kAnimEnter && t->m_animId <= kAnimHurry) t->SetAnim(kAnimLeave, 0);
}

// Splits the count over two digit nodes, units first: 12 puts frame 2 on node 6 and frame 1 on
// node 5. Two nodes cover 0 to 99, enough for the 15 hunter slots.
void CHud::SetHunterCount(int32_t n) {
    CSEObj* o = Element(kElementHunters);
    tag_hud::FixPattern(o, tag_hud::kCounterNodes[0], n % 10);
    tag_hud::FixPattern(o, tag_hud::kCounterNodes[1], n / 10);
}

// The fill is a node time from 0 to 100, so 3 of 4 gives 75. A goal of 0 is refused because the
// division would have no usable result.
void CHud::SetGauge(uint32_t value, uint32_t goal) {
    CSEObj* o = Element(kElementGauge);
    if (o == nullptr || goal == 0) return;
    o->SetNodeTime(tag_hud::kGaugeNode, float(value) / float(goal) * 100.0f);
}

// The length limit counts the whole format string, terminator included, so names of up to 236
// characters pass and the finished path fits its 260 bytes.
int32_t CHud::LoadOrderPicture(const char* name) {
    // A missing or over-long name loads nothing.
    if (name == nullptr || std::strlen(name) > tag_hud::kPathBytes - sizeof tag_hud::kPicturePathFormat) return 0;
    if (orderPicture != nullptr) {
        // A picture still loading is not deleted. The call gives 0 and keeps it, so the caller has
        // to ask again later.
        if (!orderPicture->IsLoaded()) return 0;
        delete orderPicture;
        orderPicture = nullptr;
    }
    char path[tag_hud::kPathBytes] = {};
    std::snprintf(path, sizeof path, tag_hud::kPicturePathFormat, name);
    orderPicture = tag_hud::NewPicture(path);
    return 1;
}

void CHud::DrawPicture() {
    CSEObj* panel = Element(kElementPicture);
    if (!IsShown(kElementPicture) || panel == nullptr || orderPicture == nullptr || !orderPicture->IsLoaded() ||
        sprite == nullptr)
        return;
    float position[2] = {0.0f, 0.0f};
    CSENodeState state{};
    panel->AttachNodePosition(tag_hud::kPictureNode, position, 1);
    panel->AttachNodeState(tag_hud::kPictureNode, &state, 1);
    // Evaluate fills the position and state attached above, so the sprite may take its values only
    // after this call.
    panel->Evaluate();
    sprite->Reset();
    sprite->SetPosition(position[0], position[1], 0x7000);
    // The node's colour bytes are alpha, red, green, blue.
    sprite->SetColor4(state.alpha, state.red, state.green, state.blue);
    sprite->SetSize(196.0f, 256.0f);
    sprite->SetTextureHandle(orderPicture->texture);
    sprite->Draw();
}

void CHud::HideForHelp() {
    // IsShown gives 0 for an unbound element, which is why the pointer needs no test here. The
    // picture and gauge elements are left alone.
    if (IsShown(kElementHunters)) elements[kElementHunters]->SetAnim(kAnimLeave, 0);
    HideTimer();
}

void CHud::Release() {
    delete hudLayout;
    hudLayout = nullptr;
    delete timerLayout;
    timerLayout = nullptr;
    delete orderPicture;
    orderPicture = nullptr;
    delete sprite;
    sprite = nullptr;
    delete ranking;
    ranking = nullptr;
    // The elements were obtained from the HUD layout and are not deleted on their own; once it is
    // gone they must not be used. Clearing the bound flags lets Setup bind again after another
    // Create.
    for (CSEObj*& e : elements) e = nullptr;
    hudBound = timerBound = 0;
}

// ---- resources

int32_t CResourceManager::Initialize() {
    hud = new (std::nothrow) CHud();
    if (hud == nullptr || hud->Create() == 0) return 0;
    helpPicture = tag_hud::NewPicture(tag_hud::kHelpPicturePath);
    if (helpPicture == nullptr) return 0;
    createListener();
    char path[tag_hud::kPathBytes] = {};
    std::snprintf(path, sizeof path, tag_hud::kMailPathFormat, GetLanguageSuffix());
    vqd::heap_push_category(2, 0);
    mailFile = new CFileMail(path, 2);
    vqd::heap_pop_category();
    // The bonus items are optional: without the arms action their slots stay null and
    // initialization still succeeds.
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(tag_hud::kArmsDisposeActionId))) {
        uint8_t key[16];
        MakeUpperNameKey16(tag_hud::kBonusModel, key);
        const float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int32_t i = 0; i < kBonusItems; ++i) {
            const float* p = tag_hud::kBonusPositions[i];
            uint32_t id = 0xFFFFFFFFu;
            bonusItems[i] = arms->SpawnObjectAt(key, EntityVec4{p[0], p[1], p[2], 1.0f}, rotation, 0, 1, 1, &id);
        }
    }
    return 1;
}

void CResourceManager::createListener() {
    listener = new CSIXAXISListener("src/sixaxis_listener");
    CActInputDeviceManager::AttachListener(0, listener, 7);
    listener->SetPriority(4);
}

// The poll that starts the ambient effect answers 0, and later polls go on to the loads. A missing
// effect action, HUD or mail file does not hold readiness back, but a missing help picture does.
int32_t CResourceManager::IsReady() {
    if (CActEffectEventPlay* events = tag_hud::EffectEvents(); events != nullptr && !events->IsStarted(kAmbientEvent)) {
        events->Play(kAmbientEvent, false);
        return 0;
    }
    if (hud != nullptr && hud->IsReady() == 0) return 0;
    if (helpPicture == nullptr || !helpPicture->IsLoaded()) return 0;
    if (mailFile != nullptr && !mailFile->IsLoaded()) return 0;
    return 1;
}

int32_t CResourceManager::HelpTexture() const {
    return helpPicture != nullptr && helpPicture->IsLoaded() ? helpPicture->texture : -1;
}

// Acts on changes only: 0 to 1 selects the second music layer and 1 to 0 the first. Other
// transitions are recorded without touching the layers.
void CResourceManager::SetChaseMusic(int32_t value) {
    if (value == chaseMusic) return;
    previousChaseMusic = chaseMusic;
    chaseMusic = value;
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId));
    if (bgm == nullptr) return;
    if (previousChaseMusic == 0 && value == 1) bgm->SelectSecondLayerDefault();
    else if (previousChaseMusic == 1 && value == 0) bgm->SelectFirstLayerDefault();
}

void CResourceManager::StopAmbientEffect() {
    CActEffectEventPlay* events = tag_hud::EffectEvents();
    if (events != nullptr && !events->IsStopping(kAmbientEvent)) events->Stop(kAmbientEvent);
}

// Counterpart of StopAmbientEffect: it takes back a stop that is still under way and does nothing
// otherwise.
void CResourceManager::ResumeAmbientEffect() {
    CActEffectEventPlay* events = tag_hud::EffectEvents();
    if (events != nullptr && events->IsStopping(kAmbientEvent)) events->CancelStop(kAmbientEvent);
}

void CResourceManager::Release() {
    delete hud;
    hud = nullptr;
    delete helpPicture;
    helpPicture = nullptr;
    if (listener != nullptr) {
        // Detach before deleting, or the input device manager would be left with a pointer to
        // freed memory.
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
        listener = nullptr;
    }
    if (CActEffectEventPlay* events = tag_hud::EffectEvents()) events->CheckFinished(kAmbientEvent);
    delete mailFile;
    mailFile = nullptr;
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(tag_hud::kArmsDisposeActionId));
    // The items are deleted through the arms action that spawned them. If that action is already
    // gone, the pointers are just dropped.
    for (reactive_object*& item : bonusItems) {
        if (item != nullptr && arms != nullptr) arms->DeleteEntity(item);
        item = nullptr;
    }
}

}  // namespace survival_tag
