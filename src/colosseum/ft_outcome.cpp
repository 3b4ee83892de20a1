// The settlement of the week's special item on the disciple's card: the match prize and records, the
// graduation prize, and the turn outcome's value changes with their caps, arrows and gauge levels.
#include <algorithm>

#include "src/action/action_manager.h"
#include "src/colosseum/fighter_training.h"
#include "src/colosseum/ft_coach.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/cse/cse_services.h"
#include "src/cse/layout.h"
#include "src/menu/item_get_window.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace ft_outcome {

constexpr int32_t kFoSoundCategory = 18;
constexpr int32_t kFoMoneyItem = 489;
constexpr int32_t kFoMoneyCounter = 7;
// SetWord on the win and loss totals passes through this limit in ApplyTurnOutcome, so both stop
// at 99999.
constexpr int32_t kFoWinsCap = 99999;
constexpr int32_t kFoMoraleMax = 99, kFoConditionMax = 119;
// A drop in condition may not carry it below this value; FtConditionFloor enforces it before the
// change is applied.
constexpr int32_t kFoConditionFloor = 20;
constexpr int32_t kFoSkillDeltaCap = 10000;
// Outcome rows beside the match rows 0-29.
constexpr int32_t kFoRowFirstBoutLost = 30, kFoRowOutAfterOne = 31, kFoRowOutAfterTwo = 32;
// Row numbers must agree with the rows of the outcome table. Self training uses 37 to 39 and the
// meeting 40 to 44, so the last constants are only the first row of their group.
constexpr int32_t kFoRowTeaching = 33, kFoRowRest = 34, kFoRowSparringWon = 35, kFoRowSparringLost = 36;
constexpr int32_t kFoRowSelfTraining = 37, kFoRowMeeting = 40;
constexpr int32_t kFoNoMatchRow = 13, kFoTournamentRow = 15;
// Story flags of the match and tournament results.
constexpr int32_t kFoMatchFought = 1052, kFoMatchWon = 1053, kFoTournamentEntered = 1154;
constexpr int32_t kFoBout1 = 1155, kFoBout2 = 1156, kFoBout3 = 1157;
constexpr int32_t kFoMeetingOverride = 1468, kFoNoChange = 1275, kFoFinalSide = 1356;
constexpr uint32_t kFoGoodCue = 0x91E0019, kFoBadCue = 0x91E001A, kFoConfirmCue = 0x10003;
constexpr uint32_t kFoAnimFlags = 0x104;
// Arrow nodes of the ability panel per value: small up, big up, small down, big down.
constexpr uint32_t kFoArrows[3][4] = {{0x10003, 0x1000C, 0x10015, 0x1001E},
                                      {0x10009, 0x10012, 0x1001B, 0x10024},
                                      {0x10006, 0x1000F, 0x10018, 0x10021}};
// The order A, B, C is shared by this table, the cap table, the arrow rows and the first entries
// of m_previous and m_target, because ApplyStatDelta uses one index for all of them. Reordering
// one means reordering the rest.
constexpr int32_t kFoStatWord[3] = {kFdStatA, kFdStatB, kFdStatC};
constexpr int32_t kFoStatCapWord[3] = {kFdStatACap, kFdStatBCap, kFdStatCCap};
// One node per 20 points: morale 0 to 99 divided by 20 gives index 0 to 4, so five entries cover
// the whole range.
constexpr uint32_t kFoMoraleLevels[5] = {0x50029, 0x50021, 0x50019, 0x50011, 0x50001};
// Condition runs to 119, so the same division by 20 gives 0 to 5 and needs six entries.
constexpr uint32_t kFoConditionLevels[6] = {0x60001, 0x60025, 0x6001E, 0x60017, 0x60010, 0x60009};

bool FoFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void FoCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kFoSoundCategory); }
// Takes a 64-bit value so that callers can add a change to a stored number without overflowing
// before the limits are applied.
int32_t FoClamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace ft_outcome
}  // namespace

using namespace ft_outcome;

// Reads one table row into the delta struct. The cell list fixes which column feeds which field:
// column 0 is hp, 1 hpMax, 2 to 4 the three stats, 5 condition and 6 morale. A negative row reads
// nothing and returns the struct as constructed.
FtOutcomeDeltas FtReadOutcomeRow(const CFileIkuseiTrainingParam* table, int32_t row) {
    FtOutcomeDeltas d;
    if (row < 0) return d;
    int32_t* cells[7] = {&d.hp, &d.hpMax, &d.statA, &d.statB, &d.statC, &d.condition, &d.morale};
    for (uint32_t c = 0; c < 7; ++c) *cells[c] = IkuseiCellInt(table, c, uint32_t(row));
    return d;
}

// The bonus is a fifth of the prize, rounded to the nearest 10000. For 130000 the fifth is 26000,
// which rounds to 30000 and pays 160000. Below 25000 the fifth rounds down to nothing and the
// prize stays as it was.
uint32_t FtMatchPrize(uint32_t prize, bool entertainer) {
    if (!entertainer) return prize;
    const uint64_t bonus = (uint64_t(prize) / 5 + 5000) / 10000 * 10000;
    // The sum is formed in 64 bits and held at the largest 32-bit value, so a huge prize cannot
    // wrap round to a small one.
    return uint32_t(std::min<uint64_t>(uint64_t(prize) + bonus, 0xFFFFFFFFu));
}

// Fewer turns pay more, and each limit belongs to the better band: 15 turns pay 2000000, 16 pay
// 1500000, and anything over 50 pays 300000.
uint32_t FtGraduationPrize(int32_t turns) {
    return turns <= 15 ? 2000000u : turns <= 20 ? 1500000u : turns <= 30 ? 1000000u : turns <= 40 ? 800000u
         : turns <= 50 ? 500000u : 300000u;
}

// Turns a one-based count into a zero-based index for the match kind lookups; 0 and 1 both give 0.
int32_t FtTurnIndex(int32_t turnsUsed) { return turnsUsed > 0 ? turnsUsed - 1 : 0; }

// Changes the table's deltas in place according to the equipped skills. The effects add up when
// several are equipped: a loss with skills 5 and 8 changes condition by -100 and +40, so -60.
// Nothing is limited to the condition floor here; the caller does that afterwards.
void FtApplySkillModifiers(FtOutcomeDeltas& x, const FarmSaveBlock& block, int32_t d, bool fought, bool lost, bool special) {
    if (block.HasEquippedSkill(d, 5) && lost) {
        // Half of the hp change is added on top, so a change of -30 becomes -45.
        x.hp += x.hp / 2;
        x.condition -= 100;
    }
    if (block.HasEquippedSkill(d, 7) && fought) {
        for (int32_t* v : {&x.hpMax, &x.statA, &x.statB, &x.statC}) {
            // Dividing by -10 takes a tenth off: 50 becomes 45. The division truncates, so a gain
            // under 10 is unchanged, and the lower limit of 0 turns a negative change into none.
            // The other branch adds a quarter, so 10 becomes 12.
            if (special) *v = FoClamp(int64_t(*v) + *v / -10, 0, kFoSkillDeltaCap);
            else *v += *v / 4;
        }
        if (special) x.condition -= 10;
    }
    if (block.HasEquippedSkill(d, 8) && lost) x.condition += 40;
}

// Shortens a drop so that condition stops at 20: from 50, a change of -40 would reach 10, so -30
// is returned. Rises and zero pass through unchanged.
int32_t FtConditionFloor(int32_t delta, int32_t condition) {
    return delta < 0 && int64_t(condition) + delta < kFoConditionFloor ? kFoConditionFloor - condition : delta;
}

// ------------------------------------------------------------------------------------------- the prize step

void CActionFT_PersonalInfo::OpenMoneyPopup(uint32_t prize) {
    // Keeps the full unsigned prize; the calls below take signed numbers and get it limited to
    // INT32_MAX.
    m_lastPrize = prize;
    // The window is created under a fixed id, by which StepPrize finds it again to wait for it and
    // close it. If it cannot be created, the money is still credited below.
    if (auto* window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, this)))
        window->Open(kFoMoneyItem, int32_t(std::min<uint32_t>(prize, INT32_MAX)), 0, 0);
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kFoMoneyCounter, int32_t(std::min<uint32_t>(prize, INT32_MAX)), 0, 0, 4);
    GetFarmSaveBlock().AddPrizeMoney(farm_block::kCurrent, int32_t(std::min<uint32_t>(prize, INT32_MAX)));
}

// Runs the prize as small steps kept in m_prizeStep. Step 0 settles the result and may open the
// money window, step 1 waits for the player, steps 2 and 3 each let one call pass, and the next
// call shows the status layout and applies the turn's changes. A result without a prize jumps from
// 0 to 2.
void CActionFT_PersonalInfo::StepPrize() {
    // A summary with no tournament to settle goes straight to the fanfare: no prize is paid and
    // ApplyTurnOutcome is not called.
    if (m_summary != 0 && m_tournamentSettle == 0) {
        m_state = kFanfare;
        ShowStatusLayout();
        HideDeltaArrows();
        return;
    }
    FarmSaveBlock block = GetFarmSaveBlock();
    switch (m_prizeStep) {
        case 0: {
            int32_t k = block.GetSpecialScheduleKind();
            // The flag is only read here. ApplyTurnOutcome, several calls later, reads it again
            // and clears it, so clearing it here would make that step choose a different kind of
            // week.
            if (FoFlag(kFoMeetingOverride)) k = kFarmSpecialMeeting;
            const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
            const int32_t n = FtTurnIndex(block.GetWord(d, kFdTurnsUsed));
            m_matchRow = kFoNoMatchRow;
            if (k >= kFarmSpecialMatchA && k <= kFarmSpecialMatchC) {
                // Kind A depends on the turn alone, kind B also on the losses so far, and kind C
                // also on the three stats.
                const int32_t kind = k == kFarmSpecialMatchA ? GetMatchKindA(n)
                                   : k == kFarmSpecialMatchB ? GetMatchKindB(n, block.GetWord(d, kFdLosses))
                                                             : GetMatchKindC(n, block.GetWord(d, kFdStatA), block.GetWord(d, kFdStatB),
                                                                             block.GetWord(d, kFdStatC));
                // Match kinds start at 13, so kind 13 is row 0. The same row then picks the prize,
                // the opponent's record and later the outcome row.
                m_matchRow = kind - 13;
                uint32_t prize = m_tournament != nullptr ? m_tournament->GetPrize(uint32_t(m_matchRow)) : 0;
                if (FoFlag(kFoMatchWon)) {
                    // The bonus goes in before the popup opens, so the window, the save counter
                    // and the prize money all get the same amount.
                    prize = FtMatchPrize(prize, block.HasEquippedSkill(farm_block::kCurrent, 6));
                    OpenMoneyPopup(prize);
                    m_prizeStep = 1;
                    block.RecordWin(farm_block::kCurrent, m_matchRow);
                    m_conquered = 0;
                    // Counts the opponent rows, out of 15, that hold at least one win. It runs
                    // after RecordWin so that it reads the records as they stand once this match
                    // is entered.
                    for (int32_t row = 0; row < 15; ++row) m_conquered += block.GetWord(d, kFdOpponentWins0 + row) != 0 ? 1 : 0;
                } else {
                    m_prizeStep = 2;
                    block.RecordLoss(farm_block::kCurrent, m_matchRow);
                }
                return;
            }
            if (k == kFarmSpecialTournament) m_matchRow = kFoTournamentRow;
            // A week without a match or a tournament settlement has no prize, so the step that
            // waits for the window is skipped.
            if (m_tournamentSettle == 0) {
                m_prizeStep = 2;
                return;
            }
            // Uses the turn count itself and not the zero-based index, since the bands of
            // FtGraduationPrize are written in turns.
            OpenMoneyPopup(FtGraduationPrize(block.GetWord(d, kFdTurnsUsed)));
            m_prizeStep = 1;
            return;
        }
        case 1: {
            auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            // Without the window there is nothing to wait for.
            if (window != nullptr && !(m_confirm && window->IsLayoutReady())) return;
            if (window != nullptr) window->Close();
            FoCue(kFoConfirmCue);
            m_prizeStep = 2;
            return;
        }
        case 2:
        // Two calls go by here, 2 to 3 and 3 to 4, before the default branch takes over.
        case 3: ++m_prizeStep; return;
        default:
            // The status layout is brought up before ApplyTurnOutcome, which sets the arrows and
            // change marks.
            m_state = kFanfare;
            ShowStatusLayout();
            if (m_tournamentSettle != 0) HideDeltaArrows();
            ApplyTurnOutcome();
            return;
    }
}

// ----------------------------------------------------------------------------------------- the turn outcome

void CActionFT_PersonalInfo::ApplyTurnOutcome() {
    // With this flag set the panel shows large down arrows and falling marks with the bad cue, but
    // the save block is left untouched and no outcome row is read.
    if (FoFlag(kFoNoChange)) {
        HideDeltaArrows();
        // Index 3 is the large down arrow of each stat; passing 0 to SetNodeHidden makes it
        // visible.
        if (m_abilityPanel != nullptr)
            for (const auto& arrows : kFoArrows) m_abilityPanel->SetNodeHidden(arrows[3], 0);
        for (CSEObj* o : {m_moraleChange, m_conditionChange})
            if (o != nullptr) {
                o->Restart(0);
                o->SetAnim(0, kFoAnimFlags);
            }
        m_lastCue = kFoBadCue;
        FoCue(kFoBadCue);
        return;
    }
    FarmSaveBlock block = GetFarmSaveBlock();
    int32_t k = block.GetSpecialScheduleKind();
    if (FoFlag(kFoMeetingOverride)) {
        // The override is good for one outcome, so it is cleared as soon as it has been taken up.
        CScenarioState::SetNamedFlag(kFoMeetingOverride, 0);
        k = kFarmSpecialMeeting;
    }
    int32_t row = 0;
    bool good = true;
    switch (k) {
        case kFarmSpecialSparring:
            // One of these five flags is enough for a success, which is also counted in the save
            // block. Flag 1459 is cleared whether or not the sparring succeeded.
            if (FoFlag(1345) || FoFlag(1347) || FoFlag(1349) || FoFlag(1351) || FoFlag(1353)) {
                block.AddSparringSuccess(farm_block::kCurrent);
                row = kFoRowSparringWon;
            } else {
                row = kFoRowSparringLost;
            }
            CScenarioState::SetNamedFlag(1459, 0);
            break;
        case kFarmSpecialSelfTraining:
            // Flag 1272 is tested first and gives row 37, flag 1273 gives 38, and neither gives
            // 39. Only row 39 plays the bad cue.
            row = FoFlag(1272) ? kFoRowSelfTraining : FoFlag(1273) ? kFoRowSelfTraining + 1 : kFoRowSelfTraining + 2;
            good = row != kFoRowSelfTraining + 2;
            break;
        case kFarmSpecialTeaching:
            // GiveLesson raises this flag when a move already begun is taught again; it is put
            // back here. The row is the same either way.
            CScenarioState::SetNamedFlag(1306, 0);
            row = kFoRowTeaching;
            break;
        case kFarmSpecialMeeting: {
            constexpr int32_t kFlags[4] = {1604, 1339, 1340, 1341};
            row = kFoRowMeeting + 4;
            // The first flag set in list order wins: 1604 gives row 40, 1339 gives 41, 1340 gives
            // 42, 1341 gives 43, and none gives 44. Rows 43 and 44 count as bad.
            for (int32_t i = 0; i < 4; ++i)
                if (FoFlag(kFlags[i])) {
                    row = kFoRowMeeting + i;
                    break;
                }
            good = row < kFoRowMeeting + 3;
            for (int32_t f : {1604, 1339, 1340, 1341, 1605}) CScenarioState::SetNamedFlag(f, 0);
            break;
        }
        case kFarmSpecialRest: row = kFoRowRest; break;
        case kFarmSpecialMatchA:
        case kFarmSpecialMatchB:
        case kFarmSpecialMatchC:
            // Wins use rows 0 to 14 and defeats the same opponent's row 15 further on, so row 4
            // becomes 19 after a defeat. A match row outside that range leaves row 0.
            if (m_matchRow >= 0 && m_matchRow <= 14) row = FoFlag(kFoMatchWon) ? m_matchRow : m_matchRow + 15;
            break;
        case kFarmSpecialTournament: {
            const bool b1 = FoFlag(kFoBout1), b2 = FoFlag(kFoBout2), b3 = FoFlag(kFoBout3);
            const int32_t d = m_disciple;
            if (b1 && b2 && b3) {
                // The champion's three wins take the records' cap like every other win.
                block.SetWord(d, kFdWins, FoClamp(int64_t(block.GetWord(d, kFdWins)) + 3, 0, kFoWinsCap));
                // A champion's turn ends here with the medal: no loss is added, no outcome row is
                // applied and no cue is played by this method.
                m_champion = 1;
                ShowMedal();
                return;
            }
            row = kFoRowFirstBoutLost;
            if (b1) {
                // A win in the first bout only adds 1 and leads to row 31; wins in the first two
                // add 2 and lead to row 32. Without a first win the row stays 30.
                block.SetWord(d, kFdWins, FoClamp(int64_t(block.GetWord(d, kFdWins)) + (b2 ? 2 : 1), 0, kFoWinsCap));
                row = b2 ? kFoRowOutAfterTwo : kFoRowOutAfterOne;
            }
            // However many bouts were won, going out of the tournament adds a single loss.
            block.SetWord(d, kFdLosses, FoClamp(int64_t(block.GetWord(d, kFdLosses)) + 1, 0, kFoWinsCap));
            if (!b3 && FoFlag(kFoFinalSide)) {
                CScenarioState::SetNamedFlag(kFoFinalSide, 0);
                // The flag was already tested at the top, so this outcome is still applied in
                // full; the next call of this method is the one that takes the early return.
                CScenarioState::SetNamedFlag(kFoNoChange, 1);
                const int32_t current = block.ResolveDisciple(farm_block::kCurrent);
                if (current >= 0) block.SetPerDiscipleWord(current, 0);
            }
            break;
        }
        default: row = 0; break;
    }
    FtOutcomeDeltas x = FtReadOutcomeRow(m_outcome, row);
    const bool fought = FoFlag(kFoMatchFought) || FoFlag(kFoTournamentEntered);
    // Neither a won match nor a won third bout may be on record, and there must have been a fight
    // at all, so a week of training is never treated as a defeat.
    const bool lost = fought && !FoFlag(kFoMatchWon) && !FoFlag(kFoBout3);
    FtApplySkillModifiers(x, block, farm_block::kCurrent, fought, lost, SpecialCommandUsed != 0);
    // This must follow the skills, whose -100 can exceed what is left. With condition 90 and a
    // change of -100, the change becomes -70 and condition stops at 20.
    x.condition = FtConditionFloor(x.condition, block.GetWord(farm_block::kCurrent, kFdCondition));
    // Old arrows are cleared first, because the stat methods below only reveal the ones they need.
    HideDeltaArrows();
    // The week's values are the current disciple's, worked out from its table and skills; a card that shows
    // another disciple changes no values, since either record would then take the other disciple's numbers.
    const bool shownIsCurrent = m_disciple < 0 || m_disciple >= farm_block::kDisciples ||
                                m_disciple == block.ResolveDisciple(farm_block::kCurrent);
    if (shownIsCurrent) {
        // The maximum must come before hp: ApplyHpDelta limits hp to the target maximum, so the
        // reverse order would cut a gain at the old one.
        ApplyHpMaxDelta(x.hpMax);
        ApplyHpDelta(x.hp);
        ApplyStatADelta(x.statA);
        ApplyStatBDelta(x.statB);
        ApplyStatCDelta(x.statC);
        ApplyConditionDelta(x.condition);
        ApplyMoraleDelta(x.morale);
    }
    m_lastCue = good ? kFoGoodCue : kFoBadCue;
    FoCue(m_lastCue);
}

void CActionFT_PersonalInfo::ApplyHpMaxDelta(int32_t a) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t cap = std::max(1, block.GetWord(farm_block::kCurrent, kFdHpMaxCap));
    // The old targets are kept as the previous values before the new ones are worked out.
    m_previous[kHpMax] = m_target[kHpMax];
    m_previous[kHpMax2] = m_target[kHpMax2];
    // Both bars stop where the record does (at least 1), so the display and the save agree.
    m_target[kHpMax] = FoClamp(int64_t(m_target[kHpMax]) + a, 1, cap);
    m_target[kHpMax2] = FoClamp(int64_t(m_target[kHpMax2]) + a, 1, cap);
    // The save gets the limited value and not the raw sum: with 480, a cap of 500 and +30, both
    // the bar and the record hold 500.
    block.SetHpMax(farm_block::kCurrent, m_target[kHpMax]);
    m_t1 = m_t2 = 0.0f;
}

void CActionFT_PersonalInfo::ApplyHpDelta(int32_t a) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t cap = block.GetWord(farm_block::kCurrent, kFdHpMaxCap);
    m_previous[kHp] = m_target[kHp];
    // Hp is held to the target maximum first and then to the range from 0 to the cap. With 90 of
    // 100, a change of +30 gives 100.
    const int64_t hp = std::min<int64_t>(m_target[kHpMax], int64_t(m_target[kHp]) + a);
    m_target[kHp] = FoClamp(hp, 0, std::max(0, cap));
    block.SetWord(farm_block::kCurrent, kFdHp, m_target[kHp]);
    m_t1 = 0.0f;
}

// Shared by the three stats, with 'which' choosing the arrow row, cap word, stat word and bar. A
// change of +1 shows the small up arrow, +2 or more the large one, -1 the small down arrow and
// anything lower the large one; 0 shows none.
void CActionFT_PersonalInfo::ApplyStatDelta(int32_t which, int32_t a) {
    const uint32_t* arrows = kFoArrows[which];
    if (m_abilityPanel != nullptr && a != 0) m_abilityPanel->SetNodeHidden(a == 1 ? arrows[0] : a >= 2 ? arrows[1] : a == -1 ? arrows[2] : arrows[3], 0);
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t cap = std::max(0, block.GetWord(farm_block::kCurrent, kFoStatCapWord[which]));
    m_previous[which] = m_target[which];
    m_target[which] = FoClamp(int64_t(m_target[which]) + a, 0, cap);
    // A stat that ends at its cap has all four arrows hidden, including the one just shown, so
    // this has to come after the arrow choice.
    if (m_target[which] >= cap && m_abilityPanel != nullptr)
        for (int32_t i = 0; i < 4; ++i) m_abilityPanel->SetNodeHidden(arrows[i], 1);
    block.SetWord(farm_block::kCurrent, kFoStatWord[which], m_target[which]);
    m_t1 = 0.0f;
}

// Saves the new morale and touches the gauge only when it crosses a step of 20. From 38 to 43 the
// level goes from 1 to 2 and the gauge restarts; from 41 to 45 it stays at 2 and the method
// returns early.
void CActionFT_PersonalInfo::ApplyMoraleDelta(int32_t a) {
    if (m_moraleChange != nullptr && a != 0) {
        m_moraleChange->Restart(0);
        m_moraleChange->SetAnim(a > 0 ? 1 : 0, kFoAnimFlags);
    }
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t old = block.GetWord(farm_block::kCurrent, kFdMorale);
    const int32_t now = FoClamp(int64_t(old) + a, 0, kFoMoraleMax);
    block.SetMorale(farm_block::kCurrent, now);
    m_morale = now;
    if (old / 20 == now / 20) return;
    if (m_moraleGauge != nullptr) m_moraleGauge->Restart(0);
    // The old level is passed, not the new one; m_moraleRefresh then records that the level has
    // changed.
    ShowLevelNode(m_moraleGauge, kFoMoraleLevels, 5, old / 20);
    m_moraleRefresh = 1;
}

// Works like the morale change, but with six levels and a top of 119. A fall from 70 to 40 moves
// the level from 3 to 2. The limit here is 0; the floor of 20 has already been worked into the
// delta by ApplyTurnOutcome.
void CActionFT_PersonalInfo::ApplyConditionDelta(int32_t a) {
    if (m_conditionChange != nullptr && a != 0) {
        m_conditionChange->Restart(0);
        m_conditionChange->SetAnim(a > 0 ? 1 : 0, kFoAnimFlags);
    }
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t old = block.GetWord(farm_block::kCurrent, kFdCondition);
    const int32_t now = FoClamp(int64_t(old) + a, 0, kFoConditionMax);
    block.SetWord(farm_block::kCurrent, kFdCondition, now);
    m_condition = now;
    if (old / 20 == now / 20) return;
    if (m_conditionGauge != nullptr) m_conditionGauge->Restart(0);
    ShowLevelNode(m_conditionGauge, kFoConditionLevels, 6, old / 20);
    m_conditionRefresh = 1;
}
