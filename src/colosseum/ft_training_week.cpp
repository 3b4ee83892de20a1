// The training week: loads the disciple's four tables, then walks the four regular slots of the saved
// schedule, rolling for skipped training and injuries and handing each slot's deltas to the status window.
#include <algorithm>
#include <cstdio>

#include "src/colosseum/arena.h"
#include "src/colosseum/fighter_training.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/action/action_movie.h"
#include "src/cse/cse_services.h"
#include "src/cse/layout.h"
#include "src/cse/training_icons.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "engine/system/debug_output.h"
#include "src/wanderer/random15.h"

namespace {
// Also the lower edge of condition band 1, because bands are condition / 20: a disciple below this
// value is in band 0 and counts as injured.
constexpr int32_t kTwHealthy = 20;
constexpr int32_t kTwFinalStage = 49;
constexpr uint32_t kTwTableMode = 2;

// Gives the row of the injury table for the HP left, in whole percent rounded down. 45 of 200 HP
// is 22.5, cut to 22, which is band 4. Above 40 percent the result is -1, which RollInjury takes
// as no risk; a maximum of zero or less gives band 0.
int32_t TwHpBand(int32_t hp, int32_t hpMax) {
    if (hpMax <= 0) return 0;
    const int32_t p = int32_t(float(hp) / float(hpMax) * 100.0f);
    if (p <= 0) return 0;
    if (p <= 5) return 1;
    if (p <= 10) return 2;
    if (p <= 20) return 3;
    if (p <= 40) return 4;
    return -1;
}
int32_t TwWord(int32_t w) { return GetFarmSaveBlock().GetWord(farm_block::kCurrent, w); }
}  // namespace

CActionFT_ScheduleExecWindow::CActionFT_ScheduleExecWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x400000, 0x400000) {
    // Not in the broadcast list: shown and taking input from its creation.
    m_hidden = 0;
    m_inactive = 0;
    FarmSaveBlock block = GetFarmSaveBlock();
    m_disciple = block.ResolveDisciple(farm_block::kCurrent);
    // Condition 57 gives band 2 and 100 gives band 5. Morale has one band fewer, so a morale of
    // 100 is clamped from 5 to 4. Both bands are fixed here and index the tables for the whole
    // week, even when condition changes on the way.
    m_conditionBand = std::clamp(TwWord(kFdCondition) / 20, 0, 5);
    m_moraleBand = std::clamp(TwWord(kFdMorale) / 20, 0, 4);
    // The training file name takes the condition band as its level. Band 0 borrows level 1 and is
    // marked as injured instead.
    m_tableLevel = m_conditionBand == 0 ? 1 : m_conditionBand;
    m_injured = m_conditionBand == 0 ? 1 : 0;
    // Copied again from the schedule window at layout binding; the saved week stands in until then.
    for (int32_t i = 0; i < 4; ++i) m_slots[i] = FtSanitizeSlot(block.GetRegularSlot(i));
    m_special = FtSanitizeSpecial(block.GetSpecialScheduleKind());
}

CActionFT_ScheduleExecWindow::~CActionFT_ScheduleExecWindow() {
    DestroyViews();
    // Movie() returns null when the action is no longer registered, so a movie already taken down
    // elsewhere is not destroyed twice.
    if (CActionMovie* movie = Movie()) {
        movie->Release();
        movie->DestroyNow();
    }
    m_movie = nullptr;
    delete m_training;
    delete m_sabori;
    delete m_selfTraining;
    delete m_hurt;
    // A week that never ran counts no turn.
    if (m_disciple < 0 || m_loadFailed != 0) return;
    FarmSaveBlock block = GetFarmSaveBlock();
    // The tournament mark is written before the stage 40 test below, so a tournament held in this
    // very week already counts there.
    if (block.GetSpecialScheduleKind() == kFarmSpecialTournament) block.SetPerDiscipleWord(m_disciple, 1);
    if (GetWeekStage(block.GetWord(m_disciple, kFdTurnsUsed)) == 40 && block.GetPerDiscipleWord(m_disciple) == 0)
        CScenarioState::SetNamedFlag(1355, 1);
    // The turn is added when the window goes away, not in FinishWeek, so the stage tests before
    // this line still see the week that was played. The count stops at 999.
    block.SetWord(m_disciple, kFdTurnsUsed, std::min(block.GetWord(m_disciple, kFdTurnsUsed) + 1, 999));
    CScenarioState::AddNamedCounter(45 + m_disciple, 1);
}

// Null when the parent is of another type or has no such child; callers test the result, and the
// week runs on without the status window.
CActionFT_HumanWindow* CActionFT_ScheduleExecWindow::Human() const {
    auto* main = dynamic_cast<CActionFighterTrainingMain*>(GetParent());
    return main != nullptr ? main->Child<CActionFT_HumanWindow>(295) : nullptr;
}

bool CActionFT_ScheduleExecWindow::ScriptedStart() const {
    const auto* main = dynamic_cast<const CActionFighterTrainingMain*>(GetParent());
    return main != nullptr && main->m_scriptedStart != 0;
}

int32_t CActionFT_ScheduleExecWindow::CurrentMenu() const { return m_slot >= 0 && m_slot < 4 ? m_slots[m_slot] : kFtSlotEmpty; }

// Phase 0 waits for the tables, phase 1 plays the slots, and phase 2 fades the movie picture and
// then closes.
void CActionFT_ScheduleExecWindow::Update() {
    PlacePointers();
    if (m_phase == 0) {
        LoadParams();
    } else if (m_phase == 1) {
        StepSlots(ReadFtInput(m_listener).decide);
    } else if (m_done == 0) {
        // Takes 16 off per frame and ends on exactly 0. From 255, fifteen frames lead to 15 and
        // the sixteenth sets 0, starts the closing animations and sets m_done, so they start once.
        if (m_alpha >= 17) {
            m_alpha -= 16;
        } else {
            m_alpha = 0;
            PlayCloseAnimations();
            if (CActionFT_HumanWindow* human = Human()) human->PlayOut();
            m_done = 1;
        }
    }
}

void CActionFT_ScheduleExecWindow::LoadParams() {
    // The four tables are created on the first call. A disciple without a file code skips this and
    // drops through to the failure branch below.
    if (m_training == nullptr && m_loadFailed == 0) {
        const char* code = GetDiscipleFileCode(m_disciple);
        if (code == nullptr) {
            m_loadFailed = 1;
        } else {
            char path[256];
            std::snprintf(path, sizeof path, kIkuseiTrainingFormat, m_disciple + 1, code, m_tableLevel);
            m_training = new CFileIkuseiTrainingParam(path, 2, kTwTableMode);
            std::snprintf(path, sizeof path, kIkuseiSaboriFormat, m_disciple + 1, code);
            m_sabori = new CFileIkuseiSaboriParam(path, 2, kTwTableMode);
            std::snprintf(path, sizeof path, kIkuseiSelfTrainingFormat, m_disciple + 1, code);
            m_selfTraining = new CFileIkuseiSelfTrainingParam(path, 2, kTwTableMode);
            m_hurt = new CFileIkuseiHurtParam(kIkuseiHurtPath, 2, kTwTableMode);
            // Their state is looked at from the next frame on.
            return;
        }
    }
    const CFileTougijyoTable* tables[4] = {m_training, m_sabori, m_selfTraining, m_hurt};
    bool all = m_loadFailed == 0;
    for (const CFileTougijyoTable* t : tables) {
        // A table that is loaded but not ready has failed; one that is not loaded yet is still on
        // its way and just keeps the week waiting.
        if (t != nullptr && t->IsLoaded() && !t->IsReady()) m_loadFailed = 1;
        all = all && t != nullptr && t->IsReady();
    }
    if (m_loadFailed != 0) {
        // A table that will never arrive ends the week at once instead of waiting for ever; nothing changes.
        vqd::debug_print("fighter training: a training table failed to load; the week is not run\n");
        m_phase = 2;
        // Slot 4 is past the last regular slot, so CurrentMenu reports an empty slot while phase 2
        // fades out.
        m_slot = 4;
        return;
    }
    if (!all) return;
    m_phase = 1;
    m_slot = 0;
    // The skip is rolled first because both the movie name and the table row depend on m_skipped.
    // The injury comes last, so it does not change the result of the slot in which it happens.
    RollSabori();
    PlaySlotMovie(CurrentMenu());
    ApplySlotResult();
    RollInjury();
}

void CActionFT_ScheduleExecWindow::RollSabori() {
    m_skipped = 0;
    const int32_t m = CurrentMenu();
    // An unhealthy disciple, the two recovery menus and a scripted start are not rolled for;
    // m_skipped was cleared above, so such slots run as planned.
    if (TwWord(kFdCondition) < kTwHealthy || m == kFtMenuCondition || m == kFtMenuBreak || ScriptedStart()) return;
    const int32_t chance = IkuseiCellInt(m_sabori, uint32_t(m_moraleBand), uint32_t(m_conditionBand));
    // The cell is a percentage: 30 skips on remainders 0 to 29, and 0 or less does not skip.
    if (Random15() % 100 < chance) m_skipped = 1;
}

void CActionFT_ScheduleExecWindow::ApplySlotResult() {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t m = CurrentMenu();
    const bool menu = m >= 0 && m <= 8;
    int32_t row = 0;
    // Injury outranks skipping, and skipping outranks the menu with its facility level. A slot
    // that holds no menu falls back to row 0.
    if (m_injured != 0) row = kIkuseiInjuredRow;
    else if (m_skipped != 0) row = kIkuseiSkippedRow;
    else if (menu) row = IkuseiTrainingRow(m, block.GetFacilityLevel(m));
    // Counts only training that was really done, in a byte that stops at 255 instead of wrapping
    // to 0.
    if (m_injured == 0 && m_skipped == 0 && menu && m_disciple >= 0) {
        const int32_t at = int32_t(farm_block::kMenuCountAt) + m;
        block.SetByte(m_disciple, at, std::min(block.GetByte(m_disciple, at) + 1, 255));
    }
    int32_t d[7];
    for (int32_t c = 0; c < 7; ++c) d[c] = IkuseiCellInt(m_training, uint32_t(c), uint32_t(row));
    // The seven columns are HP, maximum HP, the three stats, condition and morale. For the
    // condition limit, a loss of 5 at condition 25 passes because 20 is still healthy, while a
    // loss of 8 is replaced by 0.
    if (CActionFT_HumanWindow* human = Human()) {
        human->ResetArrows();
        human->ChangeHpMax(d[1]);
        human->ChangeHp(d[0]);
        human->ChangeStatA(d[2]);
        human->ChangeStatB(d[3]);
        human->ChangeStatC(d[4]);
        // A loss that would take the disciple below the healthy condition is dropped.
        human->ChangeCondition(d[5] < 0 && int64_t(TwWord(kFdCondition)) + d[5] < kTwHealthy ? 0 : d[5]);
        human->ChangeMorale(d[6]);
    }
    PlayCue(m_skipped != 0 || m_injured != 0 ? 0x91E001Au : 0x91E0019u);
    // Condition is read again after the deltas were handed over. The first time an injured
    // disciple is healthy again, the badge appears and the saved slots are emptied; m_slots and
    // m_injured stay as they are, so the running week continues on the injured row.
    if (m_injured != 0 && m_healedShown == 0 && TwWord(kFdCondition) >= kTwHealthy) {
        m_healedShown = 1;
        if (m_healedBadge != nullptr) m_healedBadge->Restart(0);
        for (int32_t i = 0; i < 4; ++i) block.SetRegularSlot(i, kFtSlotEmpty);
    }
}

void CActionFT_ScheduleExecWindow::RollInjury() {
    const int32_t m = CurrentMenu();
    // No roll for an unhealthy disciple, recovery menus, skipped slots, scripted starts or the
    // final stage. Since an injury sets condition to 10 or less, the first test also stops a
    // second injury until the disciple has recovered.
    if (TwWord(kFdCondition) < kTwHealthy || m == kFtMenuCondition || m == kFtMenuBreak || m_skipped != 0 || ScriptedStart() ||
        GetWeekStage(TwWord(kFdTurnsUsed)) == kTwFinalStage)
        return;
    const int32_t band = TwHpBand(TwWord(kFdHp), TwWord(kFdHpMax));
    if (band < 0) return;
    const int32_t chance = IkuseiCellInt(m_hurt, uint32_t(m_conditionBand), uint32_t(band));
    if (chance <= 0 || Random15() % 100 >= chance) return;
    m_injured = 1;
    m_injuryShown = 1;
    if (m_injuryBadge != nullptr) m_injuryBadge->Restart(0);
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t r2 = Random15() % 100;
    // Remainders 0-19 give condition 0, 20-49 give 5 and 50-99 give 10. All three are below
    // kTwHealthy, and the flag set below tells them apart.
    const int32_t condition = r2 < 20 ? 0 : r2 < 50 ? 5 : 10;
    if (m_disciple >= 0) block.SetWord(m_disciple, kFdCondition, condition);
    CScenarioState::SetNamedFlag(r2 < 20 ? 1269 : r2 < 50 ? 1270 : 1271, 1);
    if (CActionFT_HumanWindow* human = Human()) human->PulseCondition();
    // Road work fills two slots, so the rest starts after its second one: in slot 1 it starts at
    // slot 3, while other training there would start it at slot 2.
    for (int32_t i = m_slot + (m == kFtMenuRoadWork ? 2 : 1); i < 4; ++i) {
        m_slots[i] = kFtMenuBreak;
        block.SetRegularSlot(i, kFtMenuBreak);
        ReplaceIcon(i, kTrainingIconRegular, kFtMenuBreak);
    }
    m_special = kFarmSpecialRest;
    block.SetSpecialScheduleKind(kFarmSpecialRest);
    ReplaceIcon(4, kTrainingIconSpecial, kFarmSpecialRest);
}

void CActionFT_ScheduleExecWindow::StepSlots(bool decide) {
    // A press counts only after more than five frames and once the movie plays or was given up, so
    // one press cannot run through several slots.
    if (decide && m_frames > 5 && m_slot < 4 && m_moviePlaying != 0) {
        if (CActionFT_HumanWindow* human = Human()) human->SnapValues();
        SetTrainingMenuIconLook(m_icons[m_slot], kTrainingIconDone);
        // The badge must be chosen before RollSabori overwrites m_skipped for the next slot.
        if (CSEObj* badge = m_skipped != 0 ? m_skipBadges[m_slot] : m_doneBadges[m_slot]) badge->Restart(0);
        if (m_slots[m_slot] == kFtMenuRoadWork) m_twoSlot[m_slot] = 1;
        m_slot += 1;
        // Steps over the second half of road work, which has no result of its own: from road work
        // in slot 0 the week goes on at slot 2.
        if (m_slot < 4 && m_slots[m_slot] == kFtSlotContinuation) m_slot += 1;
        ShowPointerOn(m_slot);
        m_frames = 0;
        if (m_slot > 3) {
            FinishWeek();
        } else {
            RollSabori();
            ApplySlotResult();
            RollInjury();
            PlaySlotMovie(CurrentMenu());
        }
        PlayCue(0x10003u);
    }
    m_frames += 1;
    WatchMovie();
    PlayTrainingVoice();
}

void CActionFT_ScheduleExecWindow::FinishWeek() {
    // Clears the whole group first, so a flag from an earlier week does not stand beside the new
    // one.
    for (int32_t f = 1219; f <= 1223; ++f) CScenarioState::SetNamedFlag(f, 0);
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t v = m_special;
    const int32_t turns = TwWord(kFdTurnsUsed);
    if (v == kFarmSpecialSparring) {
        CScenarioState::SetNamedFlag(1219, 1);
        CScenarioState::SetNamedFlag(1459, 1);
        // ---- the sparring match takes the disciple's battle values from its record
        SyncTrainingRecords();
        if (m_disciple >= 0) ComputeTrainedFighterStats(m_disciple, false);
        ArenaModeFlag = 0;
    } else if (v >= 1 && v <= 4) {
        // Special values 1 to 4 that are not sparring map to flags 1220 to 1223; 3 sets 1222.
        CScenarioState::SetNamedFlag(1219 + v, 1);
        ArenaModeFlag = 0;
    } else if (v >= kFarmSpecialMatchA && v <= kFarmSpecialMatchC) {
        int32_t kind = 0;
        if (v == kFarmSpecialMatchA) kind = GetMatchKindA(turns);
        else if (v == kFarmSpecialMatchB) kind = GetMatchKindB(turns, TwWord(kFdLosses));
        else kind = GetMatchKindC(turns, TwWord(kFdStatA), TwWord(kFdStatB), TwWord(kFdStatC));
        CScenarioState::SetNamedFlag(1294 + kind, 1);
    } else if (v == kFarmSpecialTournament) {
        CScenarioState::SetNamedFlag(1323, 1);
        if (GetWeekStage(turns) == kTwFinalStage) CScenarioState::SetNamedFlag(1356, 1);
    }
    m_phase = 2;
    if (v == kFarmSpecialSelfTraining) ApplySelfTrainingOutcome();
    // A disciple who ends the week unhealthy gets a full rest schedule in the save, including
    // slots that had already been played.
    if (m_injured != 0 && TwWord(kFdCondition) < kTwHealthy) {
        for (int32_t i = 0; i < 4; ++i) block.SetRegularSlot(i, kFtMenuBreak);
        block.SetSpecialScheduleKind(kFarmSpecialRest);
    }
    // A special value outside 0-8 names no counter.
    if (m_injured == 0 && v >= 0 && v <= 8 && m_disciple >= 0) {
        const int32_t at = int32_t(farm_block::kSpecialCountAt) + v;
        block.SetByte(m_disciple, at, std::min(block.GetByte(m_disciple, at) + 1, 255));
    }
}

void CActionFT_ScheduleExecWindow::ApplySelfTrainingOutcome() {
    const int32_t w1 = std::max(0, IkuseiCellInt(m_selfTraining, uint32_t(m_moraleBand), 0));
    const int32_t w2 = std::max(0, IkuseiCellInt(m_selfTraining, uint32_t(m_moraleBand), 1));
    const int32_t w3 = std::max(0, IkuseiCellInt(m_selfTraining, uint32_t(m_moraleBand), 2));
    for (int32_t f : {1272, 1273, 1274}) CScenarioState::SetNamedFlag(f, 0);
    // Added in 64 bits so that three large cells cannot overflow. Weights of 50, 30 and 20 make
    // 100: r from 0 to 49 sets 1272, 50 to 79 sets 1273 and 80 to 99 sets 1274.
    const int64_t sum = int64_t(w1) + w2 + w3;
    // No weights for this band: no outcome.
    if (sum <= 0) return;
    const int64_t r = Random15() % sum;
    CScenarioState::SetNamedFlag(r < w1 ? 1272 : r < int64_t(w1) + w2 ? 1273 : 1274, 1);
}
