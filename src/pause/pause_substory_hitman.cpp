#include "src/pause/pause_substory_hitman.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/activity/hitman.h"
#include "src/file/file_hitman.h"

namespace {
namespace hitman_page {
// Message mode 2: a message that decide or cancel dismisses (the controller closes an empty board then).
constexpr int32_t kDismissableMessage = 2;
}  // namespace hitman_page
}  // namespace

CPauseSubstoryHitman::~CPauseSubstoryHitman() { Close(); }

CActionHitman* CPauseSubstoryHitman::GetController() const {
    // Looked up each time: the controller may go before the page.
    return m_open ? dynamic_cast<CActionHitman*>(GetActionById(kHitmanActionId)) : nullptr;
}

void CPauseSubstoryHitman::Open() {
    m_closed = 0;
    if (GetController() != nullptr) return;
    auto* board = dynamic_cast<CActionHitman*>(CreateAction(kHitmanActionId, nullptr));
    if (board == nullptr) {
        m_closed = 1;
        TellPauseRootPageClosed();
        return;
    }
    m_open = true;
    board->SetMode(m_listKind, m_modeValue);
    // An empty list can only be dismissed: the message says so and its dismissal closes the board.
    if (HitmanTargetList* list = board->GetList()) {
        list->mode = m_listKind;
        if (list->GetCount() == 0) board->m_messageMode = hitman_page::kDismissableMessage;
    }
}

void CPauseSubstoryHitman::Close() {
    if (CActionHitman* board = GetController()) board->DestroyNow();
    m_open = false;
}

void CPauseSubstoryHitman::Update() {
    CActionHitman* board = GetController();
    if (board == nullptr) return;
    if (board->m_closeRequested != 0) {
        Close();
        m_closed = 1;
        TellPauseRootPageClosed();
        return;
    }
    // The page switches to the view asked for and tells the controller, which then waits for input again.
    if (board->m_requestedView != board->m_shownView) {
        board->m_shownView = board->m_requestedView;
        board->m_viewChanged = 1;
        return;
    }
    if (board->m_viewChanged == 0) board->m_inputOn = 1;
}
