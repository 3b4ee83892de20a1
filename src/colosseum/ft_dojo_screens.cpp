#include "src/colosseum/ft_dojo_screens.h"

#include <algorithm>

#include "src/colosseum/fighter_training_main.h"
#include "src/cse/cse_services.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"

namespace {
constexpr uint32_t kFdsRight = 0x80000000u;
constexpr uint32_t kFdsLeft = 0x40000000u;
constexpr int32_t kFdsStartButton = 5;
constexpr int32_t kFdsSpecialSlot = 4;
constexpr int32_t kFdsHealthyCondition = 20;
constexpr int32_t kFdsFinalStage = 49;

bool FdsScripted(const CActionBase* window) {
    const auto* main = window != nullptr ? dynamic_cast<const CActionFighterTrainingMain*>(window->GetParent()) : nullptr;
    return main != nullptr && main->m_scriptedStart != 0;
}
}  // namespace

int32_t FtSanitizeSlot(int32_t value) {
    return (value >= 0 && value <= 8) || value == kFtSlotContinuation ? value : kFtSlotEmpty;
}
int32_t FtSanitizeSpecial(int32_t value) { return value >= 0 && value <= 8 ? value : kFtSlotEmpty; }

// --- the disciple's status ---------------------------------------------------------------------------------

void CActionFT_HumanWindow::ResetArrows() { m_changed = 0; }

void CActionFT_HumanWindow::ChangeWord(int32_t word, int32_t lo, int32_t hi, int32_t d, int32_t gauge) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t disciple = block.ResolveDisciple(farm_block::kCurrent);
    if (disciple < 0) return;
    const int64_t v = std::clamp<int64_t>(int64_t(block.GetWord(disciple, word)) + d, lo, std::max(lo, hi));
    block.SetWord(disciple, word, int32_t(v));
    if (d != 0) m_changed |= 1u << gauge;
}

void CActionFT_HumanWindow::ChangeHpMax(int32_t d) {
    FarmSaveBlock block = GetFarmSaveBlock();
    ChangeWord(kFdHpMax, 1, block.GetWord(farm_block::kCurrent, kFdHpMaxCap), d, 1);
}
void CActionFT_HumanWindow::ChangeHp(int32_t d) {
    ChangeWord(kFdHp, 0, GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdHpMax), d, 0);
}
void CActionFT_HumanWindow::ChangeStatA(int32_t d) { ChangeWord(kFdStatA, 0, GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdStatACap), d, 2); }
void CActionFT_HumanWindow::ChangeStatB(int32_t d) { ChangeWord(kFdStatB, 0, GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdStatBCap), d, 3); }
void CActionFT_HumanWindow::ChangeStatC(int32_t d) { ChangeWord(kFdStatC, 0, GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdStatCCap), d, 4); }

void CActionFT_HumanWindow::ChangeCondition(int32_t d) {
    const int32_t now = GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdCondition);
    if (d < 0 && int64_t(now) + d < kFdsHealthyCondition) d = 0;
    ChangeWord(kFdCondition, 0, 119, d, 5);
    if (GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdCondition) >= kFdsHealthyCondition)
        for (int32_t flag : {1269, 1270, 1271}) CScenarioState::SetNamedFlag(flag, 0);
}
void CActionFT_HumanWindow::ChangeMorale(int32_t d) { ChangeWord(kFdMorale, 0, 99, d, 6); }

// --- the weekly schedule -------------------------------------------------------------------------------------

CActionFT_Schedule::CActionFT_Schedule(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x3C400000, 0x10000000) {
    LoadSchedule();
}

void CActionFT_Schedule::LoadSchedule() {
    FarmSaveBlock block = GetFarmSaveBlock();
    for (int32_t i = 0; i < 4; ++i) m_slots[i] = FtSanitizeSlot(block.GetRegularSlot(i));
    // Restore the road-work pairing a damaged save may have broken: a continuation only follows road work and
    // road work never stands last.
    for (int32_t i = 0; i < 4; ++i) {
        if (m_slots[i] == kFtSlotContinuation && (i == 0 || m_slots[i - 1] != kFtMenuRoadWork)) m_slots[i] = kFtSlotEmpty;
        if (m_slots[i] == kFtMenuRoadWork && (i == 3 || m_slots[i + 1] != kFtSlotContinuation)) m_slots[i] = kFtSlotEmpty;
    }
    m_special = FtSanitizeSpecial(block.GetSpecialScheduleKind());
    RebuildSlotIcons(-1);
}

void CActionFT_Schedule::StoreSchedule() const {
    FarmSaveBlock block = GetFarmSaveBlock();
    for (int32_t i = 0; i < 4; ++i) block.SetRegularSlot(i, m_slots[i]);
    block.SetSpecialScheduleKind(m_special);
}

void CActionFT_Schedule::SetSlotMenu(int32_t menu) {
    m_lastSlotMenu = menu;
    const int32_t c = m_choice;
    if (c < 0 || c > 3 || FtSanitizeSlot(menu) != menu || menu == kFtSlotContinuation) return;
    if (menu == kFtMenuRoadWork) {
        if (c == 3) {
            m_choice = 2;
            if (m_slots[2] == kFtSlotContinuation) {
                m_slots[1] = kFtSlotEmpty;
                RebuildSlotIcons(1);
            }
            m_slots[2] = kFtMenuRoadWork;
        } else {
            m_slots[c] = kFtMenuRoadWork;
            if (c + 2 <= 3 && m_slots[c + 1] == kFtMenuRoadWork) {
                m_slots[c + 2] = kFtSlotEmpty;
                RebuildSlotIcons(c + 2);
            }
        }
        m_slots[m_choice + 1] = kFtSlotContinuation;
        RebuildSlotIcons(m_choice);
        RebuildSlotIcons(m_choice + 1);
        return;
    }
    if (m_slots[c] == kFtMenuRoadWork && c < 3) {
        m_slots[c + 1] = kFtSlotEmpty;
        RebuildSlotIcons(c + 1);
    }
    m_slots[c] = menu;
    RebuildSlotIcons(c);
}

void CActionFT_Schedule::SetSpecialMenu(int32_t item) {
    m_lastSpecialMenu = item;
    m_special = FtSanitizeSpecial(item);
    RebuildSlotIcons(kFdsSpecialSlot);
}

void CActionFT_Schedule::SetCursor(int32_t cursor) {
    m_choice = cursor == 3 && m_slots[3] == kFtSlotContinuation ? 2 : std::clamp(cursor, 0, kFdsStartButton);
}

bool CActionFT_Schedule::IsComplete() const {
    for (int32_t v : m_slots)
        if (v == kFtSlotEmpty) return false;
    return m_special != kFtSlotEmpty;
}

bool CActionFT_Schedule::CanStart() const {
    const int32_t turns = GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdTurnsUsed);
    return GetWeekStage(turns) != kFdsFinalStage || m_special == kFarmSpecialTournament;
}

bool CActionFT_Schedule::ScriptedStart() const { return FdsScripted(this); }

void CActionFT_Schedule::MoveRight() {
    m_choice += 1;
    if (m_choice <= 3 && m_slots[m_choice] == kFtSlotContinuation) m_choice += 1;
}
void CActionFT_Schedule::MoveLeft() {
    m_choice -= 1;
    if (m_choice >= 0 && m_choice <= 3 && m_slots[m_choice] == kFtSlotContinuation) m_choice -= 1;
}

void CActionFT_Schedule::Update() { Step(ReadFtInput(m_listener)); }

void CActionFT_Schedule::Step(const FtInput& in) {
    if (m_inactive != 0) return;
    m_choice = std::clamp(m_choice, 0, kFdsStartButton);
    if ((in.pressed & kFdsRight) != 0) {
        if (m_choice == kFdsStartButton) m_choice = 0;
        else MoveRight();
        m_messageHeld = 0;
    } else if ((in.repeat & kFdsRight) != 0 && m_choice < kFdsStartButton) {
        MoveRight();
        m_messageHeld = 0;
    } else if ((in.pressed & kFdsLeft) != 0) {
        if (m_choice == 0) m_choice = kFdsStartButton;
        else MoveLeft();
        m_messageHeld = 0;
    } else if ((in.repeat & kFdsLeft) != 0 && m_choice > 0) {
        MoveLeft();
        m_messageHeld = 0;
    }
    if (in.decide) {
        if (m_choice == kFdsStartButton) {
            if (IsComplete() && CanStart()) {
                m_decided = 1;
                StoreSchedule();
            }
        } else if (m_choice == kFdsSpecialSlot) {
            if (ScriptedStart()) {
                m_messageHeld = 1;
                m_helpType = 19;
            } else {
                m_decided = 1;
            }
        } else {
            m_decided = 1;
        }
    }
    if (in.cancel) m_cancelled = 1;
    // The help text of the position under the cursor.
    if (m_choice <= 3) {
        const int32_t v = m_slots[m_choice];
        const bool menu = v >= 0 && v <= 8;
        m_helpType = 24;
        m_helpArgs[0] = menu ? GetFarmSaveBlock().GetFacilityLevel(v) : 0;
        m_helpArgs[1] = menu ? v : 9;
    } else if (m_choice == kFdsSpecialSlot) {
        if (m_messageHeld == 0) {
            m_helpType = 25;
            m_helpArgs[0] = m_special == kFtSlotEmpty ? 9 : m_special;
            m_helpArgs[1] = -1;
        }
    } else {
        m_helpType = !IsComplete() ? 10 : CanStart() ? 9 : 17;
        m_helpArgs[0] = m_helpArgs[1] = 0;
    }
}
