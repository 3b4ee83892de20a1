/*
 * Each Update refreshes the list and layout, then passes a row of gates (layout built, picture
 * loaded, no close pending, view settled, no message up, input on) before a key reaches ListKeys
 * or CommonKeys. The keys move the cursor and scroll or raise requests such as m_requestedView.
 * The shown view is not changed here, so after a request the keys rest until m_shownView has been
 * made to follow. The target picture lives from the decide that opens a detail view until the
 * board goes back to the list, opens another or is destroyed.
 */
#include "src/activity/hitman.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_hitman.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/msg_play.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace hitman_board {

constexpr uint32_t kPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kUp = 0x10000000u, kDown = 0x20000000u, kLeft = 0x40000000u, kRight = 0x80000000u;
constexpr uint32_t kCancelCue = 0x10000, kMoveCue = 0x10002, kDecideCue = 0x10003;
constexpr float kPopupWidth = 600.0f, kPopupHeight = 100.0f, kPopupX = 640.0f, kPopupY = 360.0f;
constexpr uint32_t kPopupOrder = 0x9000;
constexpr uint32_t kBoardModeBits = 0x1FD7EF, kDroppedModeBit = 0x10;

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

}  // namespace hitman_board

CActionHitman::CActionHitman(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace hitman_board;
    // The board keeps stepping in the world-freezing modes a popup or a menu screen holds (the game mode bit
    // 0x10 excepted), not only in the field modes every action runs in.
    SetModeMask((GetModeMask() & ~kDroppedModeBit) | kBoardModeBits);
    // The talk under the pause menu runs on while the board is up.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->SetSuspended(0);
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, kListenerRow);
    m_list = new HitmanTargetList();
    m_list->Init();
    m_popup = new CSprPopupWindow(0, 1);
    m_popup->SetPosition(kPopupX, kPopupY, kPopupOrder);
    m_popup->SetSize(kPopupWidth, kPopupHeight);
    m_layout = new CCSEObjAll(kHitmanLayoutName, 0);
}

CActionHitman::~CActionHitman() {
    for (auto& row : m_rowObjects)
        for (CSEObj*& o : row) {
            delete o;
            o = nullptr;
        }
    delete m_layout;
    delete m_popup;
    DeletePicture();
    if (m_list != nullptr) m_list->Free();
    delete m_list;
    // Detached before it is deleted, so that the input manager is not left with a pointer to a
    // freed listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->SetSuspended(1);
}

void CActionHitman::CreateDrawNode() { new CDrawBase(this, nullptr, hitman_board::kPassMask, 1); }

int32_t CActionHitman::GetClearedCount() const {
    int32_t n = 0;
    const uint32_t count = m_list != nullptr ? m_list->GetCount() : 0;
    for (uint32_t i = 0; i < count; ++i)
        if (m_list->IsFinished(i) != 0) ++n;
    return n;
}

void CActionHitman::DeletePicture() {
    delete m_picture;
    m_picture = nullptr;
}

void CActionHitman::OpenPicture() {
    char path[128];
    // A name too long for the buffer is cut to fit with its terminator. Selected() has to be a
    // valid index here; CommonKeys tests it against the count before it calls.
    std::snprintf(path, sizeof(path), kHitmanPicturePath, m_list->GetPicture(uint32_t(Selected())));
    // A loader from an earlier decide is let go first, so none is left behind.
    DeletePicture();
    m_picture = new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, kHitmanPictureFlags, true, 0, 0, 0, false);
}

void CActionHitman::Update() {
    using namespace hitman_board;
    m_list->mode = m_listKind;
    if (m_layout == nullptr) return;
    m_layout->Setup(1);
    if (!m_layout->IsBuilt()) return;
    const int32_t count = int32_t(m_list->GetCount());
    // Rows in use on the page: 4 entries give 4, 9 entries give 6 with up to 3 steps of scroll.
    m_pageSize = count < kHitmanPageRows ? count : kHitmanPageRows;
    // While a detail view stays open, nothing goes on until its picture has loaded. A request for
    // the list (0) passes, because CommonKeys has deleted the picture by then and the wait would
    // not end.
    if ((m_shownView == 1 || m_shownView == 2) && m_requestedView != 0 &&
        (m_picture == nullptr || !m_picture->IsLoaded()))
        return;
    if (m_closeRequested != 0) return;
    if (m_viewChanged != 0) {
        // Opening a view from the list switches the keys off; the key handling at the end stays
        // off until m_inputOn is set again.
        m_viewChanged = 0;
        m_inputOn = 0;
    }
    if (m_requestedView != m_shownView) return;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_pointerMode.load() != 0)
        mouse->UpdateClickCommand();
    const bool decide = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    const bool cancel = pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    // Mode 1 is left by cancel alone and closes the board. Mode 2 is dismissed by either button,
    // and the board closes with it when the list has no entries to go back to.
    if (m_messageMode == 1) {
        if (cancel) {
            Cue(kCancelCue);
            m_closeRequested = 1;
        }
        return;
    }
    if (m_messageMode == 2) {
        if (decide || cancel) {
            m_messageMode = 0;
            if (count == 0) {
                Cue(kCancelCue);
                m_closeRequested = 1;
            }
        }
        return;
    }
    if (m_inputOn == 0) return;
    const uint32_t pressed = pad != nullptr ? pad->pressed & (pad->reader != nullptr ? pad->reader->buttons : ~0u) : 0;
    if (m_shownView == 0) ListKeys(pad, pressed);
    else CommonKeys(pad, pressed);
}

// A fresh press wraps round at the ends, a held key stops there. With 9 entries and 6 rows, up on
// the first entry sets cursor 5 and scroll 3, which selects entry 8; down from there finds scroll
// 3 equal to 9 - 6 and goes back to entry 0. Decide, cancel and the sideways keys are looked at
// when neither up nor down is pressed or repeating.
void CActionHitman::ListKeys(const PadButtonState* pad, uint32_t pressed) {
    using namespace hitman_board;
    const int32_t count = int32_t(m_list->GetCount());
    const auto repeat = [pad](uint32_t mask) { return pad != nullptr && pad->GetRepeat(mask, 30, 2) != 0; };
    const bool lastRow = m_pageSize > 0 && m_cursor == m_pageSize - 1;
    if ((pressed & kUp) != 0) {
        Cue(kMoveCue);
        if (m_cursor > 0) {
            --m_cursor;
        } else if (m_scroll > 0) {
            --m_scroll;
        } else {
            if (m_pageSize > 0) m_cursor = m_pageSize - 1;
            if (count > m_pageSize) m_scroll = count - m_pageSize;
        }
    } else if (repeat(kUp)) {
        if (m_cursor > 0) {
            Cue(kMoveCue);
            --m_cursor;
        } else if (m_scroll > 0) {
            Cue(kMoveCue);
            --m_scroll;
        }
    } else if ((pressed & kDown) != 0) {
        Cue(kMoveCue);
        if (m_pageSize > 0 && !lastRow) {
            ++m_cursor;
        } else if (m_scroll == count - m_pageSize) {
            m_cursor = 0;
            m_scroll = 0;
        } else {
            ++m_scroll;
        }
    } else if (repeat(kDown)) {
        if (m_pageSize > 0 && !lastRow) {
            Cue(kMoveCue);
            ++m_cursor;
        } else if (m_scroll < count - m_pageSize) {
            Cue(kMoveCue);
            ++m_scroll;
        }
    } else {
        CommonKeys(pad, pressed);
    }
}

void CActionHitman::CommonKeys(const PadButtonState* pad, uint32_t pressed) {
    using namespace hitman_board;
    const bool decide = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    const bool cancel = pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    const int32_t count = int32_t(m_list->GetCount());
    if (decide) {
        if (m_shownView == 0) {
            // An empty list has nothing to open.
            if (count == 0 || Selected() >= count) return;
            Cue(kDecideCue);
            m_requestedView = 2;
            m_viewChanged = 1;
            OpenPicture();
        } else if (m_list->IsUnderWay(uint32_t(Selected())) == 0 && m_list->IsFinished(uint32_t(Selected())) == 0) {
            // Reached for a target neither under way nor finished; for the others decide does
            // nothing and gives no cue.
            Cue(kDecideCue);
            m_accepted = 1;
            m_inputOn = 1;
        }
    } else if ((pressed & kRight) != 0 && m_shownView == 2) {
        // Views 1 and 2 share the picture, so it is kept, and m_viewChanged is not raised, which
        // leaves the keys on once the views agree.
        Cue(kMoveCue);
        m_requestedView = 1;
    } else if ((pressed & kLeft) != 0 && m_shownView == 1) {
        Cue(kMoveCue);
        m_requestedView = 2;
    } else if (cancel) {
        Cue(kCancelCue);
        // Cancel closes the board from the list, and from a detail view too for kind 1, or for
        // kind 0 with a finished entry. Otherwise a detail view steps back to the list.
        if (m_listKind == 1 || (m_listKind == 0 && GetClearedCount() != 0) || m_shownView == 0) {
            m_closeRequested = 1;
        } else {
            m_requestedView = 0;
            DeletePicture();
        }
    }
}
