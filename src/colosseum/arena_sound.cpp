/*
 * Picks the announcer's cue sheets from the arena state and plays them in two halves that hand
 * over through announceStep. LoadSheets has to come first: it fills the sheet fields and sets
 * announceStep to 0. AnnounceStep counts its own calls and, on the call for the player's side,
 * plays that line and sets announceStep to 1. AnnounceOpponent then moves it to 2 and 3, waiting
 * on the shared voice handle so that its lines do not overlap the one before.
 */
#include "src/colosseum/arena_sound.h"

#include "src/action/action_manager.h"
#include "src/colosseum/arena_caption.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/random15.h"

namespace {
namespace arena_sound {

constexpr int32_t kFameSheets[10] = {749, 1497, 1498, 1499, 1500, 1501, 1502, 1503, 1504, 1496};
// The position in the list is the fighter id, and the sheet numbers are not in order: id 2 gives
// 760, id 3 gives 752.
constexpr int32_t kSingleSheets[kArenaFighters] = {
    750, 751, 760, 752, 775, 799, 800, 801, 753, 754, 755, 761, 762, 767, 776, 777, 778, 779, 802, 804, 756, 757, 758, 759, 763,
    764, 765, 766, 768, 780, 781, 803, 805, 769, 770, 771, 772, 773, 806, 807, 808, 1484, 811, 812, 774, 782, 785, 788, 792, 796};
constexpr int32_t kPairSheets[kArenaTagPairs] = {824, 825, 826, 838, 837, 827, 828, 829, 830, 831,
                                                 832, 833, 836, 839, 834, 835, 840, 841, 842, 843};
constexpr int32_t kTitleFinal[9] = {846, 860, 1485, 1486, 1487, 1488, 1491, 1493, 1494};
constexpr int32_t kTagFinal[3] = {1490, 1494, 1495};
constexpr int32_t kTrainingFinal[3] = {845, 860, 1485};
constexpr int32_t kOtherFinal[9] = {844, 846, 1485, 1486, 1487, 1488, 1491, 1492, 1493};
constexpr int32_t kSoundCategory = 0;

// The trained fighter's style 0-4 (the first of the disciple style flags set), -1 when none is.
int32_t TrainedStyle() {
    // Tests flags 880 to 884 in order, so the lowest one wins if several are set.
    for (int32_t i = 0; i < 5; ++i)
        if (CScenarioState::TestNamedFlag(880 + i, 1) != 0) return i;
    return -1;
}

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

bool SheetReady(int32_t sheet) { return snd_cue::IsSheetReady(uint32_t(sheet)) != 0; }

CActionTougijyoCaption* Caption() {
    return dynamic_cast<CActionTougijyoCaption*>(GetActionById(kTougijyoCaptionActionId));
}

}  // namespace arena_sound
}  // namespace


int32_t ChooseArenaPlayerSideSheet() {
    const bool tag = IsArenaKind4Or5();
    if (GetCurrentProtagonist() == 0) return tag ? 821 : 1505;
    if (tag) return 822;
    if (IsArenaKind13To28()) {
        const int32_t x = Random15();
        // The styles own adjoining runs: 782-784, 785-787, 788-791, 792-795 and 796-798. A draw of
        // 7 gives 783 for style 0 (7 % 3 = 1) and 791 for style 2 (7 & 3 = 3).
        switch (arena_sound::TrainedStyle()) {
            case 0: return 782 + x % 3;
            case 1: return 785 + x % 3;
            case 2: return 788 + (x & 3);
            case 3: return 792 + (x & 3);
            case 4: return 796 + x % 3;
            default: return kArenaNoSheet;
        }
    }
    return arena_sound::kFameSheets[GetFameLevel(GetArenaFame())];
}

// The same id means a pair in kinds 4 and 5 and a single fighter otherwise. An id outside its
// table gives kArenaNoSheet, which loading, releasing and PlayLine all skip.
int32_t ChooseArenaOpponentSheet(int32_t round) {
    const int32_t id = GetRoundOpponent(round);
    if (IsArenaKind4Or5()) return id >= 0 && id < kArenaTagPairs ? arena_sound::kPairSheets[id] : kArenaNoSheet;
    return id >= 0 && id < kArenaFighters ? arena_sound::kSingleSheets[id] : kArenaNoSheet;
}

int32_t ChooseArenaFinalSheet() {
    const int32_t kind = ArenaTournamentKind;
    const int32_t x = Random15();
    if (kind == 0) return arena_sound::kTitleFinal[x % 9];
    if (kind == 4) return (x & 1) != 0 ? 1489 : arena_sound::kTagFinal[Random15() % 3];
    if (kind == 5) return arena_sound::kTagFinal[x % 3];
    if (kind >= 13 && kind <= 27) return arena_sound::kTrainingFinal[x % 3];
    const int32_t x2 = Random15();
    // The first draw picks the pool and the second the entry, so the two choices stay separate.
    // With x = 5 and x2 = 10 the pool is kOtherFinal and the entry 10 % 9 = 1, sheet 846.
    return (x & 1) != 0 ? arena_sound::kOtherFinal[x2 % 9] : arena_sound::kTagFinal[x2 % 3];
}

bool CActionColosseumSE::IsLateRound() { return arena_sound::Flag(838) || arena_sound::Flag(839) || arena_sound::Flag(1615) || arena_sound::Flag(1616); }
bool CActionColosseumSE::IsSecondRound() { return arena_sound::Flag(837) || arena_sound::Flag(1614); }

CActionColosseumSE::~CActionColosseumSE() {
    const int32_t status = snd_cue::GetStatus(voice);
    // The voice is stopped before the sheets go, since it may still be playing from one of them.
    if (status == 1 || status == 2) snd_cue::Stop(voice, 0);
    ReleaseSheets();
}

void CActionColosseumSE::ReleaseSheets() {
    for (int32_t* sheet : {&introSheet, &fixedSheet, &opponentSheet, &closingSheet, &finalSheet}) {
        // Clearing the field after the release means a second call, such as the destructor's, does
        // not release the same sheet twice.
        if (*sheet != kArenaNoSheet) snd_cue::ReleaseSheet(uint32_t(*sheet), 0, 0);
        *sheet = kArenaNoSheet;
    }
}

void CActionColosseumSE::LoadSheets(int32_t round) {
    ReleaseSheets();
    voice = 0xFFFFFFFFu;
    announceStep = 0;
    auto load = [](int32_t sheet) {
        if (sheet != kArenaNoSheet) snd_cue::LoadSheet(uint32_t(sheet), nullptr, 1, 0);
        return sheet;
    };
    introSheet = load(ChooseArenaPlayerSideSheet());
    fixedSheet = load(kArenaFixedSheet);
    opponentSheet = load(ChooseArenaOpponentSheet(round));
    closingSheet = load(kArenaClosingSheet);
    if (round == 2 || ArenaTournamentKind == 0) finalSheet = load(ChooseArenaFinalSheet());
}

bool CActionColosseumSE::AreSheetsReady() const {
    if (!arena_sound::SheetReady(kArenaClosingSheet) || !arena_sound::SheetReady(introSheet) || !arena_sound::SheetReady(kArenaFixedSheet) || !arena_sound::SheetReady(opponentSheet))
        return false;
    return !IsLateRound() || arena_sound::SheetReady(finalSheet);
}

void CActionColosseumSE::PlayLine(int32_t sheet, int32_t cue, bool keepHandle) {
    if (sheet == kArenaNoSheet) return;  // the state named no line
    // The cue id holds the sheet in its upper 16 bits and the cue in the lower ones: sheet 747
    // with cue 0 is 0x02EB0000.
    const uint32_t id = uint32_t(sheet) << 16 | uint32_t(cue);
    snd_cue::Play(id, keepHandle ? &voice : nullptr, 0, arena_sound::kSoundCategory);
    // The log keeps the first eight lines while playedCount goes on counting, so a reader must
    // limit its index to kPlayedLog.
    if (playedCount < kPlayedLog) played[playedCount] = sheet;
    ++playedCount;
}

bool CActionColosseumSE::VoiceIdle() const {
    const int32_t status = snd_cue::GetStatus(voice);
    return status == 0 || status == -1 || status == 3;
}

void CActionColosseumSE::AnnounceStep() {
    // The call number decides the line. Late rounds and kind 0 use calls 0, 1 and 4, other matches
    // 0 and 3, and the calls between them just count. A line whose sheet is not ready on its call
    // is left out, as the number has moved on.
    const int32_t call = introStep++;
    auto playerSide = [this] {
        if (!arena_sound::SheetReady(introSheet)) return;
        PlayLine(introSheet, introCue, true);
        announceStep = 1;
        if (CActionTougijyoCaption* caption = arena_sound::Caption()) caption->ShowPlayerSide(IsArenaKind4Or5());
    };
    if (IsLateRound() || ArenaTournamentKind == 0) {
        if (call == 0 && finalSheet != kArenaNoSheet && arena_sound::SheetReady(finalSheet)) PlayLine(finalSheet, finalCue, true);
        if (call == 1) playerSide();
        if (call == 4 && arena_sound::SheetReady(kArenaClosingSheet)) PlayLine(kArenaClosingSheet, 0, false);
        return;
    }
    if (call == 0) playerSide();
    if (call == 3 && arena_sound::SheetReady(kArenaClosingSheet)) PlayLine(kArenaClosingSheet, 0, false);
}

// Starts at most one line per call and does nothing while the last one sounds. If the opponent's
// sheet is not ready, announceStep stays 2 and the next call tries again.
void CActionColosseumSE::AnnounceOpponent() {
    if (!VoiceIdle()) return;
    if (announceStep == 1) {
        PlayLine(kArenaFixedSheet, 0, true);
        announceStep = 2;
        if (CActionTougijyoCaption* caption = arena_sound::Caption()) caption->ShowAnnounceBanner();
    } else if (announceStep == 2 && arena_sound::SheetReady(opponentSheet)) {
        PlayLine(opponentSheet, opponentCue, true);
        announceStep = 3;
        // The round is derived from the flags here, so they must agree with the round given to
        // LoadSheets for the caption and the voice to name the same opponent.
        const int32_t round = IsLateRound() ? 2 : (IsSecondRound() ? 1 : 0);
        if (CActionTougijyoCaption* caption = arena_sound::Caption()) caption->ShowOpponentSide(GetRoundOpponent(round), IsArenaKind4Or5());
    }
}
