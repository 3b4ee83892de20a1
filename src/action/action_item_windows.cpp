// The smaller item windows: the darts card and the icon moves.
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/item_inventory.h"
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

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kCueCategory); }

}  // namespace item_windows
}  // namespace

// ---- darts card window

void CActionItemDartsWindow::SetMode(int32_t mode) {
    m_mode = mode;
    if (mode != 1) return;
    m_layoutName = kLayoutName;
    m_layout.Create(kLayoutName, 1);
}

void CActionItemDartsWindow::Close() {
    // A second call returns here, so the countdown is not restarted and the leave animation is not
    // set again.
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
        // The counter drops before the test, so a start value of 3 gives Kill on the third Update
        // that finds m_closing set; the return keeps buttons from being read meanwhile.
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
    // Rewinding the frame and the done flag lets the same object run a new move after an earlier
    // one has ended.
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
    // This kind carries a path in place of an icon number, hence -1. A null path is stored as an
    // empty string, and a long one is cut to fit m_path with its terminator.
    Start(kPathToSlot, -1, from, to, priority, size);
    std::snprintf(m_path, sizeof m_path, "%s", path != nullptr ? path : "");
}
void CActionItemIconMove::StartIntoBag(int32_t icon, Point from, Point to, int32_t priority, Point size) {
    Start(kIntoBag, icon, from, to, priority, size);
}

CActionItemIconMove::Point CActionItemIconMove::Position() const {
    // Eased in and out: t' = t²(3 − 2t).
    const float t = float(m_frame) / float(kMoveFrames);
    // At t = 0.25, e = 0.0625 x 2.5 = 0.15625, so a move from x = 100 to x = 200 stands at
    // 115.625; at t = 0.5 it is exactly halfway.
    const float e = t * t * (3.0f - 2.0f * t);
    return Point{m_from.x + (m_to.x - m_from.x) * e, m_from.y + (m_to.y - m_from.y) * e};
}

void CActionItemIconMove::Update() {
    if (m_done) return;
    if (++m_frame >= kMoveFrames) {
        // Holding the frame at kMoveFrames keeps t at 1, where e is also 1, so a finished move
        // stays at its target.
        m_frame = kMoveFrames;
        m_done = true;
    }
}

// ---- item expansion

void CActionItemExpansion::Close() {
    if (m_closing) return;
    // The cue comes after the m_closing test, so repeated calls do not play it again.
    item_windows::Cue(kItemCueCancel);
    m_closing = true;
    m_closeFrames = kClosingFrames;
}

void CActionItemExpansion::Update() {
    // The short-circuit leaves m_closeFrames untouched until Close has set it.
    if (m_closing && --m_closeFrames <= 0) Kill();
}
