// The item model window and the smaller item windows.
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_model_window.h"
#include "src/menu/item_small_windows.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "port/button_assignment.h"

namespace {
namespace item_windows {

constexpr uint32_t kListenerRow = 7;
constexpr int32_t kCueCategory = 0;

struct CarvingModel {
    int32_t number;
    const char* name;
};
const CarvingModel kCarvingModels[] = {
    {985, "o_hs_woodcarving_success_adv"}, {986, "o_hs_woodcarving_adv_b"}, {987, "o_hs_woodcarving_adv_c"},
    {988, "o_hs_woodcarving_adv_a"},       {989, "o_hs_bearcarvedwood"},
};
// The item ids the completion page views: by fish kind 0-17 and by crane prize 0-22.
const int32_t kFishViewItems[CActionItemModelWindow::kFishKinds] = {243, 242, 234, 244, 245, 246, 247, 248, 249,
                                                                    250, 251, 252, 253, 241, 256, 254, 255, 257};
const int32_t kCraneViewItems[CActionItemModelWindow::kCranePrizes] = {
    300, 301, 302, 303, 304, 529, 524, 523, 525, 527, 528, 526, 309, 310, 312, 311, 305, 306, 308, 307, 531, 532, 530};

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kCueCategory); }

}  // namespace item_windows
}  // namespace

// ---- item model window

CActionItemModelWindow::CActionItemModelWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionBase(id, priority, heap, parent) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, item_windows::kListenerRow);
    m_layout.Create(kLayoutName, 1);
}

void CActionItemModelWindow::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

void CActionItemModelWindow::Draw() {
    if (m_state != kShown || m_itemId == 0) return;
    m_layout.Print(kFrameObject, CseNodeId(0, 0, kNameNode), GetItemName(uint16_t(m_itemId)));
}

CActionItemModelWindow::~CActionItemModelWindow() { COwnedSIXAXISListener::Release(&m_listener); }

const char* CActionItemModelWindow::CarvingModelName(int32_t model) {
    for (const item_windows::CarvingModel& m : item_windows::kCarvingModels)
        if (m.number == model) return m.name;
    return nullptr;
}

int32_t CActionItemModelWindow::FishKindOfItem(int32_t itemId) {
    for (int32_t k = 0; k < kFishKinds; ++k)
        if (item_windows::kFishViewItems[k] == itemId) return k;
    return -1;
}

bool CActionItemModelWindow::IsCranePrizeItem(int32_t itemId) {
    for (int32_t id : item_windows::kCraneViewItems)
        if (id == itemId) return true;
    return false;
}

bool CActionItemModelWindow::KnowsItem(int32_t itemId) { return FishKindOfItem(itemId) >= 0 || IsCranePrizeItem(itemId); }

bool CActionItemModelWindow::SetModel(int32_t model, int32_t /*value*/, int32_t /*flag*/) {
    const char* name = CarvingModelName(model);
    if (name == nullptr) return false;
    m_model = model;
    m_modelName = name;
    m_fishKind = -1;
    m_state = kLoading;
    return true;
}

bool CActionItemModelWindow::ShowFish(int32_t kind, int32_t /*value*/, int32_t flag) {
    if (kind < 0 || kind >= kFishKinds) return false;
    m_fishKind = kind;
    m_itemId = item_windows::kFishViewItems[kind];
    m_modelName = GetItemModelName(uint32_t(m_itemId));
    m_requestedCatch = flag != 0 ? 1 : 0;
    m_state = kLoading;
    return true;
}

bool CActionItemModelWindow::ShowItem(int32_t itemId) {
    const int32_t kind = FishKindOfItem(itemId);
    if (kind >= 0) return ShowFish(kind, 1, 0);
    if (!IsCranePrizeItem(itemId)) return false;
    m_itemId = itemId;
    m_fishKind = -1;
    m_modelName = GetItemModelName(uint32_t(itemId));
    m_state = kLoading;
    return true;
}

void CActionItemModelWindow::Close() {
    if (m_state == kClosing) return;
    m_state = kClosing;
    m_animation = kCloseAnimation;
    m_animationFlags = kCloseAnimationFlags;
    m_closeFrames = kClosingFrames;
    if (CSEObj* frame = m_layout.Obj(kFrameObject)) frame->SetAnim(kCloseAnimation, kCloseAnimationFlags);
}

void CActionItemModelWindow::Update() {
    switch (m_state) {
        case kLoading:
            if (m_layout.Step()) m_state = kShown;
            break;
        case kShown: {
            if (ListenerButton(m_listener, ConfirmButtonIndex) != 0 || ListenerButton(m_listener, CancelButtonIndex) != 0) {
                m_lastCue = kItemCueCancel;
                item_windows::Cue(kItemCueCancel);
                Close();
                break;
            }
            const uint32_t held = ListenerPressed(m_listener, kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight);
            if ((held & kPadMenuLeft) != 0) m_yaw = (m_yaw - kTurnStep) & 0xFFFF;
            if ((held & kPadMenuRight) != 0) m_yaw = (m_yaw + kTurnStep) & 0xFFFF;
            if ((held & kPadMenuUp) != 0) m_pitch = (m_pitch - kTurnStep) & 0xFFFF;
            if ((held & kPadMenuDown) != 0) m_pitch = (m_pitch + kTurnStep) & 0xFFFF;
            break;
        }
        case kClosing: {
            // Gone once the closing time has run and the closing animation has played; an animation that
            // never ends (a looping one in the data) holds it ten closing times at most.
            CSEObj* frame = m_layout.Obj(kFrameObject);
            --m_closeFrames;
            const bool played = frame == nullptr || frame->IsFinished();
            if ((m_closeFrames <= 0 && played) || m_closeFrames <= -kClosingFrames * 10) Kill();
            break;
        }
        default: m_layout.Step(); break;
    }
}

// ---- darts card window

void CActionItemDartsWindow::SetMode(int32_t mode) {
    m_mode = mode;
    if (mode != 1) return;
    m_layoutName = kLayoutName;
    m_layout.Create(kLayoutName, 1);
}

void CActionItemDartsWindow::Close() {
    if (m_closing) return;
    m_closing = true;
    m_closeFrames = kClosingFrames;
    if (CSEObj* card = m_layout.Obj(kCardObject)) card->SetAnim(kLeaveAnim, kCseAnimStopAtEnd);
}

CActionItemDartsWindow::CActionItemDartsWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionBase(id, priority, heap, parent) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, item_windows::kListenerRow);
}

CActionItemDartsWindow::~CActionItemDartsWindow() { COwnedSIXAXISListener::Release(&m_listener); }

void CActionItemDartsWindow::Update() {
    m_layout.Step();
    if (m_closing) {
        if (--m_closeFrames <= 0) Kill();
        return;
    }
    // The card takes its confirm once it is on screen (or its layout could not be read).
    if (m_mode == 1 && m_layout.IsReady() &&
        (ListenerButton(m_listener, ConfirmButtonIndex) != 0 || ListenerButton(m_listener, CancelButtonIndex) != 0)) {
        item_windows::Cue(kItemCueDecide);
        Close();
    }
}

// ---- icon move

void CActionItemIconMove::Start(int32_t kind, int32_t icon, Point from, Point to, int32_t priority, Point size) {
    m_kind = kind;
    m_icon = icon;
    m_from = from;
    m_to = to;
    m_priority = priority;
    m_size = size;
    m_frame = 0;
    m_done = false;
}

void CActionItemIconMove::StartCross(int32_t icon, Point from, Point to, int32_t priority, Point size) {
    Start(kCross, icon, from, to, priority, size);
}
void CActionItemIconMove::StartToSlot(int32_t icon, Point from, Point to, int32_t priority, Point size) {
    Start(kToSlot, icon, from, to, priority, size);
}
void CActionItemIconMove::StartPathToSlot(const char* path, Point from, Point to, int32_t priority, Point size) {
    Start(kPathToSlot, -1, from, to, priority, size);
    std::snprintf(m_path, sizeof m_path, "%s", path != nullptr ? path : "");
}
void CActionItemIconMove::StartIntoBag(int32_t icon, Point from, Point to, int32_t priority, Point size) {
    Start(kIntoBag, icon, from, to, priority, size);
}

CActionItemIconMove::Point CActionItemIconMove::Position() const {
    // Eased in and out: t' = t²(3 − 2t).
    const float t = float(m_frame) / float(kMoveFrames);
    const float e = t * t * (3.0f - 2.0f * t);
    return Point{m_from.x + (m_to.x - m_from.x) * e, m_from.y + (m_to.y - m_from.y) * e};
}

void CActionItemIconMove::Update() {
    if (m_done) return;
    if (++m_frame >= kMoveFrames) {
        m_frame = kMoveFrames;
        m_done = true;
    }
}

// ---- item expansion

void CActionItemExpansion::Close() {
    if (m_closing) return;
    item_windows::Cue(kItemCueCancel);
    m_closing = true;
    m_closeFrames = kClosingFrames;
}

void CActionItemExpansion::Update() {
    if (m_closing && --m_closeFrames <= 0) Kill();
}
