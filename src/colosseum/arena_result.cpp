/*
 * Runs the result screen after an arena tournament: it settles the win and loss records, reveals
 * the evaluation rows, rolls the fame points and hands a winner three prizes. Update reads the
 * confirm button and Step advances a state machine: 0 loads, 1 reveals, 2 rolls, 3 waits, 4 closes
 * the panel, and the later states give prizes and exit. The outcome flags, the rows and the start,
 * displayed and target points are the shared state, filled by SettleOutcome and RevealRows before
 * later states use them. Draw prints from those same fields in states 1 to 4. Records change when
 * loading completes, but fame is saved when the player confirms.
 */
#include "src/colosseum/arena_result.h"

#include <cstdio>

#include "engine/base/number_parse.h"
#include "engine/gs/texture_handle.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/msg/language_index.h"
#include "src/colosseum/arena_info.h"
#include "src/colosseum/arena_match.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/ft_status.h"
#include "src/cse/font.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/hud/money_board.h"
#include "src/input_device_manager.h"
#include "src/menu/item_get_window.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/pause/completion_counts.h"
#include "src/pause/completion_unlock.h"
#include "src/save_data/achievements.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace arena_result {

constexpr uint32_t kResultPassMask = 0x400000;
constexpr uint32_t kResultListenerRow = 7;
constexpr int32_t kResultSoundCategory = 18;
constexpr uint32_t kCueRow = 0x1002A, kCueRoll = 0x10023, kCueRollEnd = 0x10024, kCueDecide = 0x10003;
// Compared with >, so a row appears on every 31st step, and the same wait follows the last row
// before the roll.
constexpr int32_t kRevealPeriod = 30;
constexpr int32_t kLevelUpFrames = 61;
constexpr int32_t kCompletionCategory = 2;  // "tougijyo"
constexpr uint32_t kArenaChampionshipsAll = 25;
constexpr int32_t kArenaCompletionItem = 799;
constexpr int32_t kFameTrophy = 21;
// Evaluation points added to the first row for winning the tournament, indexed by kind. They are
// fame points before the multiplier, not the prize in the item window.
constexpr int32_t kKindPrize[13] = {5000, 5000, 3000, 2000, 3000, 2000, 1500, 1500, 1500, 1000, 1000, 1000, 1000};
constexpr int32_t kMoneyByLevel[10] = {0, 1000, 3000, 5000, 7000, 10000, 15000, 20000, 25000, 30000};
// Tenths, like the fame multipliers: at level 6 the factor 23 turns a base prize of 100 into 230.
constexpr int32_t kCounterByLevel[10] = {10, 12, 14, 16, 18, 20, 23, 26, 30, 40};

bool ResultFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
// Guards everything indexed by tournament kind: the prize table, the flag numbers and the rows of
// the tournament file.
bool RegularKind(int32_t kind) { return kind >= 0 && kind < kArenaRecordKinds; }
int32_t Clamp999(int32_t v) { return v < 0 ? 0 : (v > 999 ? 999 : v); }

// The built-in texts of the evaluation rows that count: heat actions, perfect wins, wins at the limit.
constexpr const char* kCountRowTexts[3] = {"ヒートアクション×%d", "パーフェクト勝利×%d", "限界状態での勝利×%d"};
// The printed form of kArenaFameMultipliers, level for level. Change both tables together, or the
// shown factor no longer matches the one ComputeDelta uses.
constexpr const char* kMultiplierTexts[10] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "2.0"};

// Points as the result prints them: "%s pt" with western digit grouping in language 3, else "%dpt".
void FormatPoints(char* out, size_t size, int32_t points) {
    if (GetLanguageIndex() == 3) {
        char number[16];
        FormatLargeNumberWestern(number, sizeof number, points, 7, false);  // a kind without a unit word
        std::snprintf(out, size, "%s pt", number);
    } else {
        std::snprintf(out, size, "%dpt", points);
    }
}

// The node's position as the panel evaluates it now, not a frame later when the layout's own pass delivers.
void ResultNodePositionNow(CSEObj* object, uint32_t node, float* out) {
    object->AttachNodePosition(node, out, 1);
    object->Evaluate();
}

// A colour of 0 keeps the node's own.
void PrintAtNode(CSEObj* object, uint32_t node, const char* text, uint32_t colour = 0) {
    if (object == nullptr || g_pFont == nullptr || text == nullptr) return;
    // This takes position and style from the node, so the colour override has to come after it.
    object->SetupFontFromNode(node, 0);
    // The colour is this text's alone: the next print must not inherit it, even from a node that is missing.
    const uint32_t own = g_pFont->m_colour;
    if (colour != 0) g_pFont->m_colour = colour;
    // Printed through "%s" because the text may itself hold a percent sign, as the win rate does.
    g_pFont->Printf("%s", text);
    g_pFont->m_colour = own;
}

// The texts that stand out: the championship and a penalty, the defeats, the points still needed.
constexpr uint32_t kChampionColour = 0xFF8080FFu, kPenaltyColour = 0xFF8080FFu, kDefeatColour = 0xFFFFBA00u,
                   kPointsNeededColour = 0xFFDDDD3Du;
// The faces of the opponents met: a singles face fills its square; a tag member shows the band of its cell
// from 3/8 to 7/8 of the height.
constexpr uint32_t kFacePriority = 0x9000;
// The tag band covers half a cell's height and is drawn at half the singles height, so both kinds
// of face keep the same vertical scale.
constexpr float kFaceSize = 60.0f, kTagFaceHeight = 30.0f, kTagBandTop = 3.0f / 8.0f, kTagBandBottom = 7.0f / 8.0f;
constexpr uint32_t kSingleFaceNode = 110, kTagFaceNode = 113;

}  // namespace arena_result
}  // namespace

// Starts the loads and takes over the input; nothing is settled here, because Setup waits for the
// layout and all four files. Arena talk is switched off for the life of the screen and the
// destructor switches it on again.
CActionTougijyoResult::CActionTougijyoResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    layout = new CCSEObjAll("pjs_mg_tougijyou_result", 0);
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, arena_result::kResultListenerRow);
    tournaments = new CFileTougijyoTournament("data/pause/tougijyo/tougijyo_t.bin", 2, 2);
    fighters = new CFileTougijyo("data/pause/tougijyo/tougijyo.bin", 2, 2);
    tags = new CFileTougijyoTag("data/pause/tougijyo/tougijyo_tag.bin", 2, 2);
    faces = new CFileTexture("data/pause/tougijyo/face.dds", 1, 7, true, 0, 0, 0, false);
    if (CCCC* c = GetMsgConversation()) c->arenaTalkEnable = 0;
    // The fame before this tournament. startPoints stays at it as the base of the roll and of the
    // loss limit, while displayedPoints moves.
    displayedPoints = startPoints = GetArenaFame();
}

CActionTougijyoResult::~CActionTougijyoResult() {
    // The screen can go away in the middle of the roll, when RollFame has not yet stopped the cue.
    if (rollSound != 0xFFFFFFFFu) snd_cue::Stop(rollSound, 0);
    delete layout;
    // The listener has to leave the device manager before it is deleted, or the manager would be
    // left with a dangling pointer.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    delete tournaments;
    delete fighters;
    delete tags;
    delete faces;
    if (CCCC* c = GetMsgConversation()) c->arenaTalkEnable = 1;
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    // Left until the end because settling, drawing and the prizes all read the arena's state, such
    // as the tournament kind and the round opponents.
    EndArenaMatch();
}

void CActionTougijyoResult::CreateDrawNode() { new CDrawBase(this, nullptr, arena_result::kResultPassMask, 1); }

void CActionTougijyoResult::PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, arena_result::kResultSoundCategory); }

// In these two kinds GetRoundOpponent gives a tag pair's index instead of a fighter id, so
// records, names and faces all branch on this test.
bool CActionTougijyoResult::TagTournament() const { return ArenaTournamentKind == 4 || ArenaTournamentKind == 5; }
bool CActionTougijyoResult::TournamentWon() const { return finalWon || titleWon; }

bool CActionTougijyoResult::FilesReady() const {
    // A face atlas that failed has still arrived: the faces are left out, the screen goes on.
    return tournaments->IsReady() && fighters->IsReady() && tags->IsReady() && faces->IsLoaded();
}

// No input state counts as no press, so the screen keeps animating and waits.
void CActionTougijyoResult::Update() {
    bool confirm = false;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr)
        confirm = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    Step(confirm);
}

// Advances the screen by one step. A winner passes through 5 to 13, three rounds of opening a
// window, waiting for confirm and waiting for the window to go; a loser jumps from 5 to 15. State
// 16 does nothing more, so Kill is called once.
void CActionTougijyoResult::Step(bool confirm) {
    switch (state) {
        case 0: Setup(); break;
        case 1: RevealRows(); break;
        case 2: RollFame(); break;
        case 3: WaitConfirm(confirm); break;
        case 4:
            // WaitConfirm set the counter to 0, so the closing animation of the panel gets 61
            // steps before the prizes start.
            if (++revealFrames > 60) {
                revealFrames = 0;
                state = 5;
            }
            break;
        case 5:
            if (TournamentWon()) {
                GivePrize(489, MoneyPrize(), 0);
                state = 6;
            } else {
                state = 15;
            }
            break;
        case 6:
        case 9:
        case 12:
            // A press before the window's layout is ready is ignored, so a prize can't be
            // dismissed before it is shown.
            if (confirm && ItemWindowReady()) {
                CloseItemWindow();
                if (state != 12) PlayCue(arena_result::kCueDecide);
                // The points prize is credited here, when its window is confirmed. Money and the
                // third prize are credited by GivePrize as their windows open, so adding points
                // there as well would pay them twice.
                if (state == 9 && g_pSaveData != nullptr)
                    if (CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(GetCurrentProtagonist())) r->AddPoints(uint32_t(PointsPrize()));
                // Shared by the three waiting states: 6 goes to 7, 9 to 10 and 12 to 13. It has to
                // stay after the tests above, which need the old state.
                state += 1;
            }
            break;
        case 7:
            // The windows share one action id, so the next is created after the closed one has
            // left; otherwise the lookup by id could find the old window.
            if (GetActionById(kItemGetWindowActionId) == nullptr) {
                GivePrize(490, PointsPrize(), 1);
                state = 8;
            }
            break;
        case 8: state = 9; break;
        case 10:
            if (GetActionById(kItemGetWindowActionId) == nullptr) {
                FinishMoneyBoard(1);
                GivePrize(491, CounterPrize(), 2);
                state = 11;
            }
            break;
        case 11: state = 12; break;
        case 13:
            if (GetActionById(kItemGetWindowActionId) == nullptr) state = 15;
            break;
        case 15:
            FinishMoneyBoard(1);
            Kill();
            state = 16;
            break;
        default: break;
    }
    // Runs after the state's own step, so the gauge and the level follow the points of this same
    // step. State 0 is left out because displayedLevel is not set until SettleOutcome.
    if (state != 0) UpdateGauge();
    // The level-up sign stays for 61 steps. UpdateGauge sets the counter back to 0 at each level
    // change, so a second level gained during the roll extends the time.
    if (levelUpFlag != 0 && ++levelUpFrames >= arena_result::kLevelUpFrames) {
        levelUpFlag = 0;
        if (objects[4] != nullptr) objects[4]->SetAnim(2, 4);
    }
}

void CActionTougijyoResult::Setup() {
    SetupLayout();
    // The state stays 0 until everything has arrived, and the step is repeated. SettleOutcome must
    // run once, since it adds to the saved records; moving to state 1 right after it ensures that.
    if (layoutReady == 0 || !FilesReady()) return;
    if (faces->texture != -1) vqd::gs_set_texture_address(faces->texture, 0, 0, 0);
    SettleOutcome();
    state = 1;
}

void CActionTougijyoResult::SetupLayout() {
    // Returns early both while the layout is still loading and once it is done, so Setup can call
    // this on every step.
    if (layoutReady != 0 || layout == nullptr || layout->Setup(0) != 1) return;
    for (int32_t i = 0; i < 6; ++i) objects[i] = layout->GetObj(i);
    for (int32_t i : {0, 1, 2})
        if (objects[i] != nullptr) objects[i]->Restart(0);
    for (int32_t i : {2, 3})
        if (objects[i] != nullptr) objects[i]->SetAnim(0, 4);
    // Objects 4 and 5 belong to a level change and stay hidden until UpdateGauge restarts them.
    for (int32_t i : {4, 5})
        if (objects[i] != nullptr) objects[i]->SetHidden(1);
    if (objects[0] != nullptr) {
        // The title nodes 120-132 stand for the regular kinds; any other kind shows none of them.
        for (int32_t k = 0; k < kArenaRecordKinds; ++k) objects[0]->SetNodeHidden(uint32_t(120 + k), k != ArenaTournamentKind ? 1 : 0);
        objects[0]->SetNodeHidden(133, 0);
    }
    layoutReady = 1;
}

// Turns the scenario flags into the outcome and writes it to the saved records, then builds the
// totals and rows to show. The order matters: the first-win test reads the championship count
// before it is raised, and the totals are summed after this tournament's matches are counted.
void CActionTougijyoResult::SettleOutcome() {
    const int32_t kind = ArenaTournamentKind;
    const int32_t protagonist = GetCurrentProtagonist();
    startLevel = displayedLevel = GetFameLevel(displayedPoints);
    // Must be read before CountArenaChampionship below, or a first win would look like a repeat.
    // The prize file has separate columns for the two cases: 10, 12 and 14 for the first win, 11,
    // 13 and 15 afterwards.
    if (GetArenaChampionships(kind) > 0) {
        moneyColumn = 11, pointsColumn = 13, counterColumn = 15;
        firstPrize = 0;
    } else {
        moneyColumn = 10, pointsColumn = 12, counterColumn = 14;
        firstPrize = 1;
    }
    CountArenaEntry(kind);
    // Each round has two flags, and either of them marks it as won.
    firstRoundWon = arena_result::ResultFlag(837) || arena_result::ResultFlag(1614);
    semiFinalWon = arena_result::ResultFlag(838) || arena_result::ResultFlag(1615);
    finalWon = arena_result::ResultFlag(839) || arena_result::ResultFlag(1616);
    titleWon = arena_result::ResultFlag(1092);
    const bool tag = TagTournament();
    auto win = [&](int32_t slot) {
        if (tag) CountArenaTagWin(kind, GetRoundOpponent(slot));
        else CountArenaWin(kind, GetRoundOpponent(slot));
    };
    auto loss = [&](int32_t slot) {
        if (tag) CountArenaTagLoss(kind, GetRoundOpponent(slot));
        else CountArenaLoss(kind, GetRoundOpponent(slot));
    };
    if (TournamentWon()) {
        win(0);
        // A title win outside the tag kinds is a single match, so rounds 1 and 2 have no opponent
        // to record.
        if (tag || !titleWon) {
            win(1);
            win(2);
        }
        CountArenaChampionship(kind);
        // Protagonist 0 has his own range of flags, without one for kind 0. Winning kind 5 sets
        // flag 1082 for him and flag 1593 for the others.
        if (protagonist != 0 && arena_result::RegularKind(kind)) CScenarioState::SetNamedFlag(1588 + kind, 1);
        if (protagonist == 0 && kind >= 1 && kind <= 12) CScenarioState::SetNamedFlag(1077 + kind, 1);
        if (!GetArenaAllKindsWon()) {
            bool all = true;
            // This tournament is already counted, so the win that completes the set is noticed at
            // once. Kind 0 is not required.
            for (int32_t k = 1; k <= 12; ++k) all = all && GetArenaChampionships(k) > 0;
            if (all) {
                SetArenaAllKindsWon();
                SetArenaTitleEntryRight(1);
            }
        }
        // Gives protagonist 2 back the entry right that a failed title match takes away below;
        // winning kind 1 is enough once all kinds have been won.
        if (kind == 1 && protagonist == 2 && GetArenaAllKindsWon() && !HasTitleEntryRight()) SetArenaTitleEntryRight(1);
        // The number of wins for the record text. A title win is one match, and DrawResult shows
        // the champion text for it by testing titleWon.
        outcome = titleWon ? 1 : 3;
    } else if (semiFinalWon) {
        win(0);
        win(1);
        loss(2);
        outcome = 2;
    } else if (firstRoundWon) {
        win(0);
        loss(1);
        outcome = 1;
    } else {
        loss(0);
        outcome = 0;
    }
    int32_t allWins = 0, allMatches = 0;
    for (int32_t f = 0; f < kArenaFighters; ++f) {
        allWins += CountArenaWinsVs(f);
        allMatches += CountArenaWinsVs(f) + CountArenaLossesVs(f);
    }
    for (int32_t p = 0; p < kArenaTagPairs; ++p) {
        allWins += CountArenaTagWinsVs(p);
        allMatches += CountArenaTagWinsVs(p) + CountArenaTagLossesVs(p);
    }
    matches = arena_result::Clamp999(allMatches);
    wins = arena_result::Clamp999(allWins);
    // Taken from the unclamped sums: 1500 matches with 1200 wins show 999, 999 and 300.
    // Subtracting the clamped values would give 0 losses.
    losses = arena_result::Clamp999(allMatches - allWins);
    rowCount = 0;
    TougijyoResultRow& first = rows[rowCount++];
    first.kind = 0;
    // The first row is present even with no points, because it carries the result itself. It joins
    // two bonus sums and, for a winner, the prize points of the kind.
    first.points = ArenaBonusSum[0] + ArenaBonusSum[1];
    if (TournamentWon() && arena_result::RegularKind(kind)) first.points += arena_result::kKindPrize[kind];
    auto add = [&](int32_t rowKind, int32_t bonus) {
        // A bonus that did not occur gets no row. ComputeDelta adds up rows alone, so a bonus
        // without a row also gives no fame.
        if (ArenaBonusCount[bonus] == 0 || rowCount >= kResultRowsMax) return;
        rows[rowCount++] = TougijyoResultRow{rowKind, ArenaBonusSum[bonus], ArenaBonusCount[bonus]};
    };
    add(1, 2);
    add(2, 3);
    add(3, 4);
    // Rows 4 and 5 exclude each other: when bonus 5 occurred, bonus 6 is neither shown nor
    // counted.
    if (ArenaBonusCount[5] != 0) add(4, 5);
    else add(5, 6);
    // Protagonist 2 loses the entry right when the title match is lost; a win counts as a defence
    // and picks the next challenger.
    if (kind == 0 && protagonist == 2) {
        if (!titleWon) {
            SetArenaTitleEntryRight(0);
        } else {
            CountTitleDefence();
            ChooseNextTitleChallenger();
        }
    }
    // Checked after every tournament, won or lost.
    if (GetCompletionDoneCount(arena_result::kCompletionCategory) >= arena_result::kArenaChampionshipsAll)
        RecordCompletionUnlock(arena_result::kArenaCompletionItem);
}

// Adds the rows revealed so far and applies the multiplier of the level held at the start, so a
// level gained in the roll does not change it. 5000 points at level 2 give 12 * 5000 / 10 = 6000.
// The product is formed in 64 bits and divided last, so tenths are not lost early.
int32_t CActionTougijyoResult::ComputeDelta() const {
    int64_t total = 0;
    for (int32_t i = 0; i < rowsRevealed && i < rowCount; ++i) total += rows[i].points;
    return int32_t(int64_t(kArenaFameMultipliers[startLevel]) * total / 10);
}

void CActionTougijyoResult::RevealRows() {
    if (objects[0] != nullptr) {
        // Frame 0 a won round, 1 a lost one, hidden a round never fought.
        int32_t marks[3] = {1, -1, -1};
        if (titleWon) marks[0] = 0;
        else if (finalWon) marks[0] = marks[1] = marks[2] = 0;
        else if (semiFinalWon) marks[0] = marks[1] = 0, marks[2] = 1;
        else if (firstRoundWon) marks[0] = 0, marks[1] = 1;
        // The marks are set again on each step of this state; -1 stands for a round not reached,
        // and a title win shows a single mark.
        for (int32_t i = 0; i < 3; ++i) {
            objects[0]->SetNodeHidden(uint32_t(106 + i), marks[i] < 0 ? 1 : 0);
            if (marks[i] >= 0) objects[0]->SetNodeTime(uint32_t(106 + i), float(marks[i]));
        }
    }
    ++revealFrames;
    // The delta grows with each row. The roll is prepared once all rows are out and one more
    // period has passed.
    if (rowsRevealed < rowCount) {
        if (revealFrames > arena_result::kRevealPeriod) {
            revealFrames = 0;
            ++rowsRevealed;
            PlayCue(arena_result::kCueRow);
        }
        delta = ComputeDelta();
        return;
    }
    delta = ComputeDelta();
    if (revealFrames <= arena_result::kRevealPeriod) return;
    state = 2;
    revealFrames = 0;
    // RollFame skips the roll at level 9, so no cue is started that it would then have to stop.
    if (startLevel != 9) snd_cue::Play(arena_result::kCueRoll, &rollSound, 0, arena_result::kResultSoundCategory);
    int64_t target = int64_t(displayedPoints) + delta;
    const int64_t floor = GetFameLevelFloor(displayedPoints);
    // A penalty can't cost a level: with 26000 points, a floor of 25000 and a delta of -3000, the
    // target is 25000 and not 23000. ApplyFameDelta repeats this limit for the saved value, so the
    // two must stay alike.
    if (delta < 0 && target < floor) target = floor;
    if (target > int64_t(kArenaFameTop)) target = kArenaFameTop;
    if (target < 0) target = 0;
    targetPoints = uint32_t(target);
}

void CActionTougijyoResult::RollFame() {
    if (startLevel == 9) {
        state = 3;
        return;
    }
    // Interpolated from the fixed start and not from the last shown value, so rounding does not
    // build up; it works downwards too.
    displayedPoints = uint32_t(int64_t((double(targetPoints) - double(startPoints)) * progress + double(startPoints)));
    if (progress < 1.0f) {
        progress += kResultRollStep;
        // 120 steps make the whole roll; float rounding must not add a 122nd frame.
        if (progress > 0.9999f) progress = 1.0f;
    } else {
        progress = 1.0f;
        // The handle is reset after the stop, so neither the destructor nor PauseRollSound touches
        // a finished cue.
        if (rollSound != 0xFFFFFFFFu) snd_cue::Stop(rollSound, 0);
        rollSound = 0xFFFFFFFFu;
        PlayCue(arena_result::kCueRollEnd);
        displayedPoints = targetPoints;
        state = 3;
    }
    // Tested during the roll, so the trophy comes at the moment the shown points reach level 2.
    if (GetCurrentProtagonist() == 2 && GetFameLevel(displayedPoints) >= 2) UnlockTrophy(arena_result::kFameTrophy);
}

// The first confirm saves the fame and starts the closing animations. A level-up sign still on
// show is ended here, and clearing its flag keeps Step from ending it again.
void CActionTougijyoResult::WaitConfirm(bool confirm) {
    if (!confirm) return;
    state = 4;
    revealFrames = 0;
    for (int32_t i : {0, 1})
        if (objects[i] != nullptr) objects[i]->SetAnim(2, 4);
    if (levelUpFlag != 0 && objects[4] != nullptr) objects[4]->SetAnim(2, 4);
    levelUpFlag = 0;
    if (objects[5] != nullptr) objects[5]->SetHidden(1);
    PlayCue(arena_result::kCueRow);
    ApplyFameDelta(delta);
}

// Limits a loss to the floor of the starting level, then adds to the fame now in the record and
// keeps the result between 0 and the top. While the record still holds startPoints, this gives the
// targetPoints that the roll ended on.
void CActionTougijyoResult::ApplyFameDelta(int32_t d) {
    const int64_t floor = GetFameLevelFloor(startPoints);
    if (d < 0 && int64_t(startPoints) + d < floor) d = int32_t(floor - int64_t(startPoints));
    int64_t points = int64_t(GetArenaFame()) + d;
    if (points < 0) points = 0;
    if (points > int64_t(kArenaFameTop)) points = kArenaFameTop;
    SetArenaFame(uint32_t(points));
}

// The share of the current level already earned: 34000 points between 25000 and 45000 give 9000 /
// 20000, or 45 percent. Level 9 has no next threshold and shows a full gauge.
float CActionTougijyoResult::GaugePercent() const {
    if (GetFameLevel(displayedPoints) == 9) return 100.0f;
    const int64_t floor = GetFameLevelFloor(displayedPoints);
    const int64_t next = GetNextFameThreshold(displayedPoints);
    if (next - floor <= 0) return 0.0f;  // no span to divide by
    return float(double(int64_t(displayedPoints) - floor) / double(next - floor) * 100.0);
}

void CActionTougijyoResult::UpdateGauge() {
    if (objects[0] != nullptr) {
        // Objects 2 and 3 are moved to the panel's node on each step, so they stay with it while
        // the panel animates.
        arena_result::ResultNodePositionNow(objects[0], 187, gaugePosition);
        for (int32_t i : {2, 3})
            if (objects[i] != nullptr) objects[i]->SetPosition(gaugePosition[0], gaugePosition[1]);
    }
    const int32_t level = GetFameLevel(displayedPoints);
    // Everything below runs when the level changes. SettleOutcome set displayedLevel from the
    // starting points, so opening the screen does not trigger it.
    if (level == displayedLevel) return;
    displayedLevel = level;
    if (objects[4] != nullptr) objects[4]->Restart(0);
    levelUpFlag = 1;
    levelUpFrames = 0;
    // Levels 0 to 9 have the nodes 177 to 186; level 3 puts object 5 at node 180.
    if (objects[0] != nullptr) arena_result::ResultNodePositionNow(objects[0], uint32_t(177 + level), levelPointerPosition);
    if (objects[5] != nullptr) {
        objects[5]->SetPosition(levelPointerPosition[0], levelPointerPosition[1]);
        objects[5]->Restart(0);
    }
}

// Reads one prize from the tournament file, with the column chosen in SettleOutcome and the kind
// as the row. An irregular kind or a missing cell gives 0.
uint32_t CActionTougijyoResult::RewardCell(uint32_t column) const {
    // Only the regular kinds have a row of prizes.
    if (!arena_result::RegularKind(ArenaTournamentKind) || tournaments == nullptr) return 0;
    const char* cell = tournaments->GetCell(column, uint32_t(ArenaTournamentKind));
    return cell != nullptr ? vqd::str_to_uint(cell) : 0;
}

int32_t CActionTougijyoResult::MoneyPrize() const {
    // The level after the roll decides the extra money, so a level gained in this tournament
    // already pays.
    return int32_t(RewardCell(moneyColumn)) + arena_result::kMoneyByLevel[GetFameLevel(targetPoints)];
}
int32_t CActionTougijyoResult::PointsPrize() const { return int32_t(RewardCell(pointsColumn)); }
int32_t CActionTougijyoResult::CounterPrize() const {
    // Multiplied before dividing, in 64 bits; the rest is dropped, so 7 at factor 12 gives 8.
    return int32_t(int64_t(RewardCell(counterColumn)) * arena_result::kCounterByLevel[GetFameLevel(targetPoints)] / 10);
}

// Opens the window with the amount in the place chosen by slot and 0 in the other two, then
// credits slots 0 and 2 to the save data. Slot 1 is credited by Step when its window is confirmed.
void CActionTougijyoResult::GivePrize(uint16_t item, int32_t amount, int32_t slot) {
    if (auto* window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, this)))
        window->Open(item, slot == 0 ? amount : 0, slot == 1 ? amount : 0, slot == 2 ? amount : 0);
    if (g_pSaveData == nullptr) return;
    if (slot == 0) g_pSaveData->AddCounter(0, amount, 0x80000000u, 0, 4);
    if (slot == 2) g_pSaveData->AddCounter(4, amount, 0x80000000u, 0, 4);
}

bool CActionTougijyoResult::ItemWindowReady() const {
    const auto* window = dynamic_cast<const CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    return window != nullptr && window->IsLayoutReady();
}

void CActionTougijyoResult::CloseItemWindow() {
    if (auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId))) window->Close();
}

// Pauses the cue if it is in status 2 and not yet paused, and resumes it only after a pause made
// here. Repeated calls with the same value therefore do no harm.
void CActionTougijyoResult::PauseRollSound(bool pause) {
    if (rollSound == 0xFFFFFFFFu) return;
    if (pause) {
        if (snd_cue::GetStatus(rollSound) == 2 && rollPaused == 0) {
            snd_cue::Pause(1, rollSound);
            rollPaused = 1;
        }
    } else if (rollPaused != 0) {
        snd_cue::Pause(0, rollSound);
        rollPaused = 0;
    }
}

void CActionTougijyoResult::Draw() {
    // Before state 1 the rows and totals do not exist yet; after state 4 the panel has closed and
    // the prize windows stand alone.
    if (state < 1 || state > 4) return;
    DrawResult();
    UpdateGaugePercent();
}

void CActionTougijyoResult::UpdateGaugePercent() {
    // The gauge's animation time is its fill in percent: 45 percent is time 45.
    if (objects[2] != nullptr) objects[2]->m_time = GaugePercent();
}

// FilesReady also lets a failed atlas pass, so the result and the texture handle are both tested
// before a face is drawn.
bool CActionTougijyoResult::FacesDrawable() const { return faces != nullptr && faces->result == 1 && faces->texture != -1; }

void CActionTougijyoResult::DrawFace(int32_t id, uint32_t node, float height, float bandTop, float bandBottom) const {
    float at[2] = {0.0f, 0.0f};
    objects[0]->AttachNodePosition(node, at, 1);
    objects[0]->Evaluate();
    const ArenaFaceRect cell = GetArenaFaceCell(id, false, false);
    const float span = cell.bottom - cell.top;
    CSprite s;
    s.SetPosition(at[0], at[1], arena_result::kFacePriority);
    s.SetSize(arena_result::kFaceSize, height);
    s.SetUvMode(kSpriteUvCentred);
    // The band is given as fractions of the cell. For a cell from 0 to 0.125, the tag band 3/8 to
    // 7/8 runs from 0.046875 to 0.109375; a singles face passes 0 and 1 for the whole cell.
    s.SetUv(cell.left, cell.top + span * bandTop, cell.right, cell.top + span * bandBottom);
    s.SetTextureHandle(faces->texture);
    s.Draw();
}

void CActionTougijyoResult::DrawResult() {
    if (objects[0] == nullptr) return;
    CSEObj* panel = objects[0];
    char text[256];
    // The opponents met are the rounds won plus the one that was lost, three at most. A defeat in
    // the first round still shows that opponent.
    const int32_t shown = (semiFinalWon || finalWon) ? 3 : (firstRoundWon ? 2 : 1);
    for (int32_t i = 0; i < shown; ++i) {
        arena_result::PrintAtNode(panel, uint32_t(135 + i), ArenaRoundTexts[i]);
        // One number with two meanings: the row of a pair in the tag file, or of a fighter in the
        // other file. It also selects the faces below.
        const uint32_t row = uint32_t(GetRoundOpponent(i));
        arena_result::PrintAtNode(panel, uint32_t(139 + i), TagTournament() ? tags->GetCell(0, row) : fighters->GetCell(0, row));
        if (!FacesDrawable()) continue;
        if (!TagTournament()) {
            DrawFace(int32_t(row), arena_result::kSingleFaceNode + uint32_t(i), arena_result::kFaceSize, 0.0f, 1.0f);
            continue;
        }
        int32_t first = 0, second = 0;
        if (!GetArenaTagPairMembers(int32_t(row), &first, &second)) continue;
        // Each round has two neighbouring nodes, so the second round uses 115 and 116.
        const uint32_t node = arena_result::kTagFaceNode + 2 * uint32_t(i);
        DrawFace(first, node, arena_result::kTagFaceHeight, arena_result::kTagBandTop, arena_result::kTagBandBottom);
        DrawFace(second, node + 1, arena_result::kTagFaceHeight, arena_result::kTagBandTop, arena_result::kTagBandBottom);
    }
    arena_result::PrintAtNode(panel, 143, FormatArenaRecordLine(71, matches, wins, losses, -1, 999).c_str());
    // Without matches the rate is left out, which also avoids dividing by zero. The fraction is
    // cut off: 2 wins in 3 matches print 66%.
    if (matches != 0) {
        std::snprintf(text, sizeof text, "%d%%", int32_t(double(wins) / double(matches) * 100.0));
        arena_result::PrintAtNode(panel, 144, text);
    }
    // The string table's texts, each checked for the conversions it is printed with; the built-in text
    // stands in while a bound one is missing or does not fit.
    arena_result::PrintAtNode(panel, 146, FtCheckedFormat(BattleRatingLabelText, "戦闘評価", ""));
    int64_t total = 0;
    // At most five rows can arise, the first, three counted ones and one defeat, so their text
    // nodes 147 to 151 stay clear of the label at 153. Further rows would have to respect that
    // node.
    for (int32_t i = 0; i < rowsRevealed && i < rowCount; ++i) {
        const TougijyoResultRow& row = rows[i];
        uint32_t colour = 0;
        switch (row.kind) {
            case 0:
                if (outcome == 3 || titleWon) {
                    std::snprintf(text, sizeof text, "%s", FtCheckedFormat(ChampionText, "優　勝", ""));
                    colour = arena_result::kChampionColour;
                } else {
                    // One defeat ends the tournament, so the loss count is fixed at 1; losing the
                    // final prints 2 wins and 1 loss.
                    std::snprintf(text, sizeof text, FtCheckedFormat(WinLossFormatText, "%d勝%d敗", "%d %d"), outcome, 1);
                }
                break;
            case 1:
            case 2:
            case 3:
                // The built-in texts start at row kind 1, hence the index one lower than in the
                // string table.
                std::snprintf(text, sizeof text, FtCheckedFormat(BattleRatingDetailTexts[row.kind], arena_result::kCountRowTexts[row.kind - 1], "%d"),
                              row.count);
                break;
            case 4:
                std::snprintf(text, sizeof text, "%s", FtCheckedFormat(BattleRatingDetailTexts[4], "惨敗", ""));
                colour = arena_result::kDefeatColour;
                break;
            default:
                std::snprintf(text, sizeof text, "%s", FtCheckedFormat(BattleRatingDetailTexts[5], "完全敗北", ""));
                colour = arena_result::kDefeatColour;
                break;
        }
        arena_result::PrintAtNode(panel, uint32_t(147 + i), text, colour);
        arena_result::FormatPoints(text, sizeof text, row.points);
        arena_result::PrintAtNode(panel, uint32_t(154 + i), text);
        total += row.points;
    }
    // The raw sum decides the label, and it follows the rows as they appear: it can begin as a
    // bonus and turn into a penalty.
    if (total < 0)
        arena_result::PrintAtNode(panel, 153, FtCheckedFormat(BattleRatingDetailTexts[7], "名声レベルペナルティ", ""), arena_result::kPenaltyColour);
    else
        arena_result::PrintAtNode(panel, 153, FtCheckedFormat(BattleRatingDetailTexts[6], "名声レベルボーナス", ""));
    // The starting level's factor, the same one ComputeDelta applies to the total printed next.
    std::snprintf(text, sizeof text, "x%s", arena_result::kMultiplierTexts[startLevel]);
    arena_result::PrintAtNode(panel, 160, text);
    arena_result::FormatPoints(text, sizeof text, ComputeDelta());
    arena_result::PrintAtNode(panel, 161, text);
    // Protagonist 0 has a fixed title, whatever his fame level.
    arena_result::PrintAtNode(panel, 163, GetCurrentProtagonist() == 0 ? ArenaTopTitleText : ArenaTitleNameTexts[displayedLevel]);
    // At level 9 there are no points left to earn, so a zero is printed in the two forms
    // FormatPoints uses.
    if (startLevel == 9) std::snprintf(text, sizeof text, "%s", GetLanguageIndex() == 3 ? "0 pt" : "0pt");
    else arena_result::FormatPoints(text, sizeof text, int32_t(GetNextFameThreshold(displayedPoints) - displayedPoints));
    arena_result::PrintAtNode(panel, 164, text, arena_result::kPointsNeededColour);
    arena_result::PrintAtNode(objects[1], 2, "<Action:Button_Cross,UI>");
    // Time 1 marks the levels reached: level 3 sets nodes 166 to 169 and leaves 170 to 175 at 0.
    for (int32_t i = 0; i < 10; ++i) panel->SetNodeTime(uint32_t(166 + i), i <= displayedLevel ? 1.0f : 0.0f);
}
