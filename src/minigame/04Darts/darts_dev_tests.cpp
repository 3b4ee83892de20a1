#include "src/minigame/04Darts/darts_dev_tests.h"

#include "port/button_assignment.h"
#include "src/minigame/04Darts/darts_camera.h"
#include "src/minigame/04Darts/darts_hact.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_movie.h"
#include "src/sixaxis_slot.h"

namespace MGDarts {

namespace {

uint32_t DevPressed(const DartsManager* owner, uint32_t mask) {
    return owner != nullptr ? ListenerPressed(owner->m_listener, mask) : 0;
}

// Up and down over a list of n entries, wrapping both ways.
int32_t MoveCursor(const DartsManager* owner, int32_t cursor, int32_t n) {
    if (DevPressed(owner, kDevPadUp) != 0) cursor = cursor <= 0 ? n - 1 : cursor - 1;
    if (DevPressed(owner, kDevPadDown) != 0) cursor = cursor >= n - 1 ? 0 : cursor + 1;
    return cursor;
}

bool DevConfirm(const DartsManager* owner) { return DevPressed(owner, 1u << (ConfirmButtonIndex & 31)) != 0; }
bool DevCancel(const DartsManager* owner) { return DevPressed(owner, 1u << (CancelButtonIndex & 31)) != 0; }

}  // namespace

HactTestSequence::~HactTestSequence() { delete m_hact; }

void HactTestSequence::Update() {
    if (m_hact != nullptr) {
        m_hact->Update();
        if (m_hact->IsFinished() != 0) {
            delete m_hact;
            m_hact = nullptr;
        }
        return;
    }
    m_cursor = MoveCursor(m_owner, m_cursor, kDartsHactRows);
    if (DevConfirm(m_owner)) {
        m_hact = new HactSequence(m_owner, m_cursor);
    } else if (DevCancel(m_owner)) {
        m_finished = 1;
    }
}

MovieTestSequence::MovieTestSequence(DartsManager* owner) : m_owner(owner) {
    if (m_owner != nullptr) m_owner->SetCameraMode(kCameraMovieTest);
}

void MovieTestSequence::Update() {
    m_cursor = uint8_t(MoveCursor(m_owner, m_cursor, DartsAwardMoviePlayer::GetCount()));
    if (DevPressed(m_owner, kDevPadSwitch) != 0) m_frameMode ^= 1;
    if (DevConfirm(m_owner)) {
        // Frame mode 0 plays on the darts machine's screen, 1 full-screen.
        if (m_owner != nullptr) m_owner->m_moviePlayer.Play(m_cursor, m_frameMode == 0 ? 1 : 0, 0);
    } else if (DevCancel(m_owner)) {
        if (m_owner != nullptr) m_owner->m_moviePlayer.Stop();
        m_finished = 1;
    }
}

}  // namespace MGDarts
