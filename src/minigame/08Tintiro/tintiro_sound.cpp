/*
 * Turns a character kind plus a table entry or roll code into one packed cue number and plays it
 * into a single shared handle. The constructor and Fill acquire the sheets, and Play drops a cue
 * until IsReady sees them loaded. A roll code first becomes a call-table entry, through
 * ResultEntry or ReactionEntry, and CallCue then turns that entry into a cue. Kinds 0 to 3 spread
 * their calls over two sheets, kinds 4 to 12 use one each, and cue 0 stands for silence
 * throughout.
 */
#include "src/minigame/08Tintiro/tintiro_sound.h"

#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/random15.h"

namespace {

// Holds both sheets of all four protagonists besides 149, so their calls need nothing from Fill.
constexpr uint32_t kCommonSheets[9] = {149, 151, 1246, 1370, 1367, 1347, 1368, 1348, 1369};
// The protagonists' two sheets: calls of the round (A) and results (B).
constexpr uint32_t kProtagonistSheets[4][2] = {{151, 1246}, {1370, 1367}, {1347, 1368}, {1348, 1369}};
// An opponent's cue of each call-table entry on its own sheet.
constexpr uint32_t kOpponentCues[kCallEntries] = {0,  1,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                  14, 15, 16, 18, 17, 19, 20, 21, 22, 23, 2,  3};

// The sheet takes the bits above the low 16: sheet 151 with cue 4 gives 0x970004.
constexpr uint32_t Cue(uint32_t sheet, uint32_t cue) { return sheet * 0x10000u + cue; }

}  // namespace

uint32_t CTintiroSoundSet::OpponentSheet(int32_t kind) { return static_cast<uint32_t>(327 + kind); }

uint32_t CTintiroSoundSet::CallCue(int32_t kind, int32_t entry) {
    // Also guards the table lookups below; the 0 it returns makes Play do nothing.
    if (kind < 0 || kind >= kCallKinds || entry < 0 || entry >= kCallEntries) return 0;
    // Entry 8 is silent for these kinds, although the table has a number in its place. Kind 4 with
    // entry 19 gives cue 21 of sheet 331.
    if (kind >= 4) return entry == 8 ? 0 : Cue(OpponentSheet(kind), kOpponentCues[entry]);
    const uint32_t a = kProtagonistSheets[kind][0], b = kProtagonistSheets[kind][1];
    if (entry == 0) return Cue(a, 2);
    if (entry == 1) return Cue(a, 4);
    // Code 21 becomes entry 9 in ResultEntry and so cue 7 of the second sheet.
    if (entry >= 2 && entry <= 17) return Cue(b, static_cast<uint32_t>(entry - 2));
    if (entry == 18) return Cue(a, 5);
    if (entry == 19) return Cue(b, 16);
    if (entry == 22) return Cue(a, 6);
    if (entry == 23) return Cue(a, 7);
    return 0;  // a protagonist has no bank-passes or go-on call
}

uint32_t CTintiroSoundSet::DrawCue(int32_t kind, int32_t which) {
    if (kind < 0 || kind >= 4) return 0;
    return Cue(kProtagonistSheets[kind][0], which == 0 ? 0u : 1u);
}

uint32_t CTintiroSoundSet::AgainCue(int32_t kind) {
    // The same cue as entry 1 of CallCue for these kinds.
    return kind >= 0 && kind < 4 ? Cue(kProtagonistSheets[kind][0], 4) : 0;
}

int32_t CTintiroSoundSet::ResultEntry(int32_t code) {
    if (code == 0) return 18;
    if (code >= 11 && code <= 16) return code - 11 + 2;
    if (code >= 21 && code <= 26) return code - 21 + 9;
    if (code == 27) return 15;
    if (code == 28) return 16;
    // Catches each code not matched above, so the result is a valid entry whatever the code.
    return 17;
}

int32_t CTintiroSoundSet::ReactionEntry(int32_t code) {
    if (code >= 12 && code <= 15) return -1;
    // Drawn before the code is matched: a code that ends in -1 below still uses up a number, while
    // 12 to 15 use none. Moving the draw would shift the sequence for other users of the
    // generator.
    const bool even = (Random15() & 1) == 0;
    if (code == 0 || code == 1 || code == 11 || code == 27) return even ? 23 : kCallWin;
    if (code == 16 || (code >= 21 && code <= 26) || code == 28) return even ? 22 : kCallLose;
    return -1;
}

CTintiroSoundSet::CTintiroSoundSet() {
    for (uint32_t sheet : kCommonSheets) Acquire(sheet);
}

CTintiroSoundSet::~CTintiroSoundSet() {
    // Only what was acquired is released: sheet 151 stands in the opponents' slots until they are filled, and
    // was acquired once for all three.
    for (uint32_t sheet : acquired) snd_cue::ReleaseSheet(sheet, 0, 0);
}

void CTintiroSoundSet::Acquire(uint32_t sheet) {
    // Only a load that returns 1 is recorded, which keeps the destructor's releases equal to the
    // acquisitions.
    if (snd_cue::LoadSheet(sheet, nullptr, 0, 0) == 1) acquired.push_back(sheet);
}

void CTintiroSoundSet::Fill(const int32_t kinds[3]) {
    // The first call decides the seats; a repeat would acquire their sheets again.
    if (filled) return;
    filled = true;
    for (int32_t i = 0; i < 3; ++i) {
        // A protagonist seated as an opponent gets only the first sheet here, since the
        // constructor already asked for the second.
        opponentSheets[i] = kinds[i] >= 4 && kinds[i] < kCallKinds ? OpponentSheet(kinds[i])
                            : kinds[i] >= 0 && kinds[i] < 4   ? kProtagonistSheets[kinds[i]][0]
                                                              : kUnfilledSheet;
        Acquire(opponentSheets[i]);
    }
}

bool CTintiroSoundSet::IsReady() const {
    if (snd_cue::IsSheetReady(kTableSheet) == 0 || snd_cue::IsSheetReady(kUnfilledSheet) == 0) return false;
    for (uint32_t sheet : opponentSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) return false;
    return true;
}

void CTintiroSoundSet::Play(uint32_t cue) {
    if (cue == 0 || !IsReady()) return;
    lastCue = cue;
    ++plays;
    snd_cue::Play(cue, &handle, 0, 0);
}

bool CTintiroSoundSet::IsPlaying() const {
    if (handle == 0xFFFFFFFFu) return false;
    const int32_t status = snd_cue::GetStatus(handle);
    return status == 1 || status == 2;
}

void CTintiroSoundSet::Stop() {
    // The opponents' sheets are not asked about, unlike in Play, so a sound can be stopped while
    // they are still loading.
    if (snd_cue::IsSheetReady(kTableSheet) == 0 || snd_cue::IsSheetReady(kUnfilledSheet) == 0) return;
    if (handle != 0xFFFFFFFFu) snd_cue::Stop(handle, 0);
}

void CTintiroSoundSet::PlayCall(int32_t kind, int32_t code, int32_t reaction) {
    // Tested before the entry is chosen, so a reaction that could not be heard draws no random
    // number.
    if (!IsReady()) return;
    const int32_t entry = reaction == 0 ? ResultEntry(code) : ReactionEntry(code);
    if (entry >= 0) Play(CallCue(kind, entry));
}

void CTintiroSoundSet::PlaySeatCall(int32_t kind, int32_t entry) {
    lastCallKind = kind;
    lastCallEntry = entry;
    // Counted even when the cue is 0 or gets dropped, whereas plays counts only cues handed on.
    ++calls;
    Play(CallCue(kind, entry));
}

void CTintiroSoundSet::PlayFlowCall(int32_t kind, TintiroCall call, int32_t code) {
    // The enum value is the index, so callsOf needs a slot for each TintiroCall.
    ++callsOf[static_cast<int32_t>(call)];
    switch (call) {
    case TintiroCall::kDraw: Play(DrawCue(kind, code)); break;
    case TintiroCall::kThrow: Play(CallCue(kind, kCallThrow)); break;
    case TintiroCall::kResult: PlayCall(kind, code, 0); break;
    case TintiroCall::kAgain: Play(AgainCue(kind)); break;
    case TintiroCall::kReaction: PlayCall(kind, code, 1); break;
    }
}

void CTintiroSoundSet::PlayIntoHandle(uint32_t cue) {
    handleHeld = true;
    Play(cue);
}

void CTintiroSoundSet::StopHandle() {
    handleHeld = false;
    Stop();
}
