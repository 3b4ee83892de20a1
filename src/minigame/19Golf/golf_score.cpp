#include "src/minigame/19Golf/golf_score.h"

#include <cstring>

#include "src/minigame/19Golf/golf_manager.h"
#include "port/button_assignment.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_golf {

void CGolfScore::SetPlayerName(const char* name) {
    if (name == nullptr) name = "";
    const size_t n = strnlen(name, kGolfPlayerNameBytes - 1);
    std::memcpy(m_playerName, name, n);
    m_playerName[n] = '\0';
}

int32_t CGolfScore::GetScoreTotal() const {
    int32_t total = 0;
    for (int32_t hole = 1; hole < 10; ++hole)
        if ((m_holesRecorded >> hole & 1u) != 0) total += m_holeA[hole];
    return total;
}

void CGolfScore::RecordHole(int32_t hole, int32_t score, int32_t mode) {
    if (hole < 1 || hole > 9) return;
    m_holeA[hole] = score;
    m_holesRecorded |= 1u << hole;
    m_recordMode = mode;
}

void CGolfScore::RecordMatchHole(int32_t hole, int32_t player, int32_t opponent) {
    if (hole < 1 || hole > 9) return;
    m_holeA[hole] = player;
    m_holeB[hole] = opponent;
    m_holesRecorded |= 1u << hole;
}

void CGolfScore::Update() {
    if (m_manager == nullptr) return;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const bool confirm = pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
    ++m_frames;
    switch (m_updateCard) {
    case kGolfCardCompetitionFinal:
    case kGolfCardDoublesFinal:
    case kGolfCardVersusFinal:
    case kGolfCardTwoPlayerFinal:
        if (m_frames == 30) {
            if (m_updateCard == kGolfCardCompetitionFinal || m_updateCard == kGolfCardDoublesFinal)
                m_manager->ReportPlacingOutcome();
            else
                m_manager->ReportHeadToHeadOutcome();
        }
        if (m_frames > 30 && confirm) m_manager->QuitRound();
        break;
    case kGolfCardResult:
        if (m_frames > 30 && confirm) m_manager->QuitRound();
        break;
    default:
        if (confirm) {
            m_frames = 0;
            m_manager->ToggleScoreCard();
        }
        break;
    }
}

}  // namespace mng_golf
