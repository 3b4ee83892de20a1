/*
 * Runs a four-row costume menu for one protagonist. Setup reads the stored choice from the save
 * section, places the cursor on its row and attaches a pad listener; Update then turns presses
 * into cursor moves or the end of the window. Only confirming writes a choice back. Closing merely
 * sets flags, and the listener stays attached until Cleanup or the destructor releases it.
 */
#include "src/action/action_costume_change.h"

#include "port/button_assignment.h"
#include "src/costume_table.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace costume_window {

constexpr uint32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kCueCancel = 0x10000, kCueCursor = 0x10002, kCueDecide = 0x10003;
constexpr int32_t kProtagonists = 4;

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }
uint8_t* CostumeSection() { return g_pSaveData != nullptr ? g_pSaveData->Section(kCostumeChoiceSection) : nullptr; }

}  // namespace costume_window
}  // namespace

CActionCostumeChange::~CActionCostumeChange() { COwnedSIXAXISListener::Release(&m_listener); }

uint8_t CActionCostumeChange::ChoiceOfRow(int32_t row) {
    return row <= 0 || row >= kCostumesPerPerson ? kCostumeDefault : uint8_t(row);
}

int32_t CActionCostumeChange::RowOfChoice(uint8_t choice) { return choice < kCostumesPerPerson ? int32_t(choice) : 0; }

void CActionCostumeChange::Setup(int32_t /*mode*/) {
    const int32_t protagonist = GetCurrentProtagonist();
    // An index outside 0 to 3 falls back to protagonist 0, so no choice is read or stored for a
    // person out of range.
    m_person = protagonist >= 0 && protagonist < costume_window::kProtagonists ? protagonist : 0;
    m_cursor = RowOfChoice(GetCostumeChoice(costume_window::CostumeSection(), m_person));
    m_open = 1;
    m_closed = 0;
    m_quietFrame = 1;
    COwnedSIXAXISListener::Attach(&m_listener, 0, costume_window::kListenerRow);
}

void CActionCostumeChange::Cleanup() {
    m_closed = 0;
    COwnedSIXAXISListener::Release(&m_listener);
}

// m_closed stays set until Cleanup or the next Setup, so the owner can still poll IsClosed after
// the window has ended.
void CActionCostumeChange::Finish() {
    m_open = 0;
    m_closed = 1;
}

void CActionCostumeChange::Update() {
    if (m_open == 0) return;
    // The press that chose the window in the home menu is not a choice in it.
    if (m_quietFrame != 0) {
        m_quietFrame = 0;
        return;
    }
    if (ListenerButton(m_listener, ConfirmButtonIndex) != 0) {
        costume_window::PlayCue(costume_window::kCueDecide);
        // A different choice raises the costume changed flag for the mission layer.
        SetCostumeChoice(costume_window::CostumeSection(), m_person, ChoiceOfRow(m_cursor));
        Finish();
        return;
    }
    if (ListenerButton(m_listener, CancelButtonIndex) != 0) {
        costume_window::PlayCue(costume_window::kCueCancel);
        Finish();
        return;
    }
    const uint32_t moves = ListenerPressed(m_listener, kPadMenuUp | kPadMenuDown);
    if (moves == 0) return;
    const int32_t step = (moves & kPadMenuUp) != 0 ? -1 : 1;
    // Adding the row count first keeps the left side of the modulo from going negative: up from
    // row 0 gives (0 - 1 + 4) % 4 = 3, the last row.
    m_cursor = (m_cursor + step + kCostumesPerPerson) % kCostumesPerPerson;
    costume_window::PlayCue(costume_window::kCueCursor);
}
