/*
 * Turns the match prepared in fighter training into global arena state. The set-up waits in public
 * members, which a derived class can fill before it calls StartMatch; that method writes it to the
 * arena variables, the named scenario flags and the live training block, then kills the action.
 * Small converters clamp or map the disciple's values on the way. The constructor starts the arena
 * table's load and raises ArenaModeFlag, and the destructor gives back the listener and the table.
 * StartMatch does not wait for that table: it skips the motion sets when the load has not
 * finished.
 */
#include "src/colosseum/fighter_training_base.h"
#include "src/colosseum/ft_coach.h"

#include <cstdio>
#include <cstring>

#include "engine/base/text_encoding.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/fighter_training.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/file/file_tougijyo.h"
#include "src/input_device_manager.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/sixaxis_listener.h"

namespace {
namespace fighter_training_base {

constexpr uint32_t kFtbListenerSlot = 0, kFtbListenerRow = 7;
constexpr uint32_t kFtbArenaTableMode = 2;
constexpr int32_t kFtbDiscipleFlagFirst = 880;
constexpr int32_t kFtbMoraleFlagFirst = 1402, kFtbMoraleFlagLast = 1406;
constexpr int32_t kFtbSpecialMoveFlagFirst = 1205, kFtbSpecialMoveFlags = 10;
constexpr int32_t kFtbCaptionGroup = 17;
constexpr uint32_t kFtbMotionSetColumn = 15, kFtbMotionSetRow = 0;
constexpr int32_t kFtbSlotWords = 10;

}  // namespace fighter_training_base
}  // namespace

using namespace fighter_training_base;

// 9 stays 9, while 10, the default of the skill and special-move members, becomes kFarmEmptySlot.
int32_t FtArenaSlotWord(int32_t value) { return value >= 0 && value < kFtbSlotWords ? value : kFarmEmptySlot; }

uint16_t FtArenaVitality(int32_t value) {
    // Clamping comes before halving, so the result stays within 2-500: 3 is raised to 4 and gives
    // 2, 999 gives 499, 5000 gives 500.
    const int32_t v = value < 4 ? 4 : value > 1000 ? 1000 : value;
    return uint16_t(v / 2);
}

int32_t FtMoraleFlag(int32_t morale) {
    // Integer division makes levels twenty points wide: 65 / 20 is 3, which selects flag 1403.
    switch (morale / 20) {
        case 0: return 1406;
        case 1: return 1405;
        case 3: return 1403;
        case 4: return 1402;
        default: return 1404;
    }
}

void SetArenaOpponentCharacter(int32_t /*unused*/, const char* caption, int32_t slot, int32_t /*side*/) {
    if (slot < 0 || slot >= kArenaRounds) return;
    // Kind 0 is also the fallback: a null, empty or unknown caption stores 0, just as a match on
    // the table's first entry does.
    int32_t found = 0;
    if (caption != nullptr && caption[0] != '\0') {
        const FighterKindEntry* table = GetFighterKindTable();
        for (uint32_t k = 0; k < GetFighterKindCount(); ++k) {
            const char* text = FindStrTbl4Text(kFtbCaptionGroup, table[k].displayName, 0);
            if (text != nullptr && std::strcmp(text, caption) == 0) {
                found = int32_t(k);
                break;
            }
        }
    }
    ArenaOpponentKinds[0][slot] = uint8_t(found);
}

CActionFighterTrainingBase::CActionFighterTrainingBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(kFtbListenerSlot, m_listener, kFtbListenerRow);
    m_arenaTable = new CFileTougijyo(kFtArenaTablePath, 2, kFtbArenaTableMode);
    ArenaModeFlag = 1;
}

CActionFighterTrainingBase::~CActionFighterTrainingBase() {
    // The manager was handed this pointer, so it is detached before the object is deleted.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
    // A load still under way is cancelled before its file object goes.
    if (m_arenaTable != nullptr && !m_arenaTable->IsLoaded()) m_arenaTable->CancelLoad();
    delete m_arenaTable;
    m_arenaTable = nullptr;
}

void CActionFighterTrainingBase::Update() {
    if (m_tableLoaded == 0 && m_arenaTable != nullptr && m_arenaTable->IsLoaded() && m_arenaTable->result == 1) m_tableLoaded = 1;
}

void CActionFighterTrainingBase::CopyName(char (&out)[kFtNameBytes], const char* text) {
    std::snprintf(out, sizeof out, "%s", text != nullptr ? text : "");
}

void CActionFighterTrainingBase::StartMatch() {
    // The five flags are cleared before one is set, so a disciple from an earlier match cannot
    // stay marked; an index outside 0-4 leaves them all at 0.
    for (int32_t i = 0; i < farm_block::kDisciples; ++i) CScenarioState::SetNamedFlag(kFtbDiscipleFlagFirst + i, 0);
    if (m_discipleIndex >= 0 && m_discipleIndex < farm_block::kDisciples) CScenarioState::SetNamedFlag(kFtbDiscipleFlagFirst + m_discipleIndex, 1);
    SetArenaTournamentKind(m_matchKind);
    SetArenaOpponents(m_opponentIds);
    // ---- a new match: the coach has not used the special command yet
    SpecialCommandUsed = 0;
    for (int32_t n = kFtbMoraleFlagFirst; n <= kFtbMoraleFlagLast; ++n) CScenarioState::SetNamedFlag(n, 0);
    CScenarioState::SetNamedFlag(FtMoraleFlag(m_morale), 1);

    TrainingStats& live = GetFighterTrainingState().live;
    live.a = uint8_t(m_statA);
    live.b = uint8_t(m_statB);
    live.c = uint8_t(m_statC);
    live.condition = uint8_t(m_condition);
    live.second = uint8_t(m_morale);
    // The stat caps of the disciple; a disciple outside 0-4 reads no record (caps 0).
    const FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = m_discipleIndex >= 0 && m_discipleIndex < farm_block::kDisciples ? m_discipleIndex : -1;
    ArenaTrainedThresholds[0] = uint8_t(d >= 0 ? block.GetWord(d, kFdStatACap) : 0);
    ArenaTrainedThresholds[1] = uint8_t(d >= 0 ? block.GetWord(d, kFdStatBCap) : 0);
    ArenaOpponentParams[0][3] = uint8_t(d >= 0 ? block.GetWord(d, kFdStatCCap) : 0);
    for (int32_t i = 0; i < 3; ++i) ArenaTrainedBlock.traits[i] = FtArenaSlotWord(m_skills[i]);
    ArenaDiscipleSpecialMove = FtArenaSlotWord(m_specialMove);
    for (int32_t i = 0; i < kFtbSpecialMoveFlags; ++i) CScenarioState::SetNamedFlag(kFtbSpecialMoveFlagFirst + i, 0);
    if (m_specialMove >= 0 && m_specialMove < kFtbSpecialMoveFlags) CScenarioState::SetNamedFlag(kFtbSpecialMoveFlagFirst + m_specialMove, 1);

    const bool tableReady = m_arenaTable != nullptr && m_arenaTable->IsLoaded();
    for (int32_t i = 0; i < kArenaRounds; ++i) {
        char sjis[256] = {};
        // The key is a public buffer that anyone may have filled, so its end is forced before the
        // conversion reads it as a string.
        m_opponentKeys[i][kFtNameBytes - 1] = '\0';
        vqd::utf8_to_sjis(sjis, int(sizeof sjis), m_opponentKeys[i]);
        sjis[sizeof sjis - 1] = '\0';
        // The converted key is looked up as a caption, and that caption is then matched against
        // the fighter kinds' own captions to find the kind.
        SetArenaOpponentCharacter(0, FindStrTbl4Text(kFtbCaptionGroup, sjis, 0), i, 0);
        if (tableReady) SetArenaOpponentMotionSet(m_arenaTable->GetCell(kFtbMotionSetColumn, kFtbMotionSetRow), i, 0);
        m_opponentNames[i][kFtNameBytes - 1] = '\0';
        std::snprintf(ArenaOpponentNames[i], kArenaOpponentNameBytes, "%s", m_opponentNames[i]);
    }
    live.hp = FtArenaVitality(m_hp);
    live.maxHp = FtArenaVitality(m_hpMax);
    if (g_pActionManager != nullptr) g_pActionManager->m_stageWord = 0;
    Kill();
}
