/*
 * Plays the table's cues and turns game events into spoken lines. An event, a comment or a long
 * wait collects candidate lines from the seats' voice tables; MjSpeak draws who speaks and creates
 * one task per speaker, and each task waits out its delay, plays its cue at the seat and draws its
 * balloon until its frames run out. The shared state is seatSpeech in the sound object:
 * MjSpeechQueueEnd reads it to place a new line behind the queued ones, so a task must leave its
 * slot before it dies. The protagonist's result lines skip this queue and play at once.
 */
#include "src/minigame/17Mahjong/mj_sound.h"

#include <algorithm>
#include <utility>

#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/wanderer/random15.h"

namespace {
constexpr uint32_t kSeBit(int32_t line) { return 0x80000000u >> line; }
constexpr int32_t kSeLineFrames = 60;
constexpr int32_t kSeCategory = 18;
constexpr int32_t kSeUrgeLine = 10, kSeGreetLine = 11;
constexpr uint32_t kSeProtagonistSheets[4] = {1242, 1559, 1560, 1561};
const MjSheetService kSeSoundLayerSheets;
// Never null: MjSetSheetService turns null back into the sound layer's service. Sheets loaded
// before a swap are released through the new service.
const MjSheetService* g_SeSheets = &kSeSoundLayerSheets;

// The voice sets of the 52 opponent entries: the generic opponents speak lines 0-16 (7-16 with a balloon), the
// protagonists only their call, reaction and dealt-in lines, the protagonists as opponents lines 0-6, 11-13
// and 20-23.
struct SeVoiceTable {
    MjVoiceSet sets[52];
    constexpr SeVoiceTable() : sets{} {
        for (int32_t e = 0; e < 52; ++e) {
            MjVoiceSet& v = sets[e];
            v.sheet = 1300u + uint32_t(e);
            for (int32_t j = 0; j < kMjVoiceLines; ++j) {
                bool used = false;
                bool text = false;
                if (e >= 29 && e <= 32) used = j == 2 || j == 3 || j == 4 || j == 12 || j == 13 || (j >= 20 && j <= 23);
                else if (e >= 48) used = j <= 6 || (j >= 11 && j <= 13) || (j >= 20 && j <= 23);
                else {
                    used = j <= 16;
                    text = j >= 7 && j <= 16;
                }
                v.lines[j] = MjVoiceLine{used ? int32_t((v.sheet << 16) | uint32_t(j + 1)) : 0, text ? uint32_t(j) : 0u};
            }
        }
    }
};
constexpr SeVoiceTable kSeVoices;

MjSpeechTask* SeTask(void* p) { return static_cast<MjSpeechTask*>(p); }

// Compares the task itself, not its seat: MjSpeak may already have put a newer task of the same
// seat in the slot, and that one must stay.
void SeForget(MjSpeechTask* task) {
    mng_mahjong::CMjSE* se = g_MjTable.soundPlayer;
    if (se == nullptr) return;
    for (MjSpeechTask*& s : se->seatSpeech)
        if (s == task) s = nullptr;
}
// One state step per update. A delay of 0 drops to -1 on the first update, the cue plays on the
// second, and the task ends itself once remaining has fallen below 0.
void SeSpeechUpdate(void* p) {
    MjSpeechTask* t = SeTask(p);
    switch (t->state) {
        case 0:
            if (--t->delay < 0) t->state = 1;
            return;
        case 1:
            if (t->line != nullptr && t->line->cue != 0) MjPlayAtSeat(uint32_t(t->line->cue), t->seat);
            t->state = 2;
            return;
        case 2:
            if (--t->remaining < 0) t->state = 3;
            return;
        default:
            SeForget(t);
            MjTaskKill(p);
            return;
    }
}
// Covers a task that ends before reaching its last state, so that seatSpeech keeps no pointer to a
// dead task.
void SeSpeechExit(void* p) { SeForget(SeTask(p)); }
// While a line is spoken its balloon text, when it has one, shows near the seat.
void SeSpeechDraw(void* p) {
    const MjSpeechTask* t = SeTask(p);
    mng_mahjong::CMj2D* hud = g_MjTable.hud;
    if (hud == nullptr || t->state != 2 || t->line == nullptr || t->line->message == 0) return;
    const char* text = GetStrTbl14Text(2, int32_t(t->line->message));
    if (text == nullptr || text[0] == '\0') return;
    const MjPlayer* player = MjSeatPlayer(t->seat);
    // The balloon follows the place at the table, which can differ from the seat number; the seat
    // number serves only when there is no controller.
    const int32_t slot = (player != nullptr ? player->tablePosition : t->seat) & 3;
    hud->DrawSeatMessage(text, slot, t->duration - t->remaining);
}
constexpr MjTaskOps kSeSpeechOps = {nullptr, SeSpeechUpdate, SeSpeechDraw, SeSpeechExit, nullptr, nullptr};

// Answers 0 to n - 1. For n of 0 or less it answers 0 without advancing the random generator.
int32_t SeDraw(int32_t n) { return n > 0 ? ((Random15() >> 1) & 0x3FFF) % n : 0; }

bool SeHasModel(int32_t seat) { return g_MjTable.seatInfo[seat & 3].hasModel != 0; }

// The event's seats in `seats` (each with its picked line) speak; those without a usable line stay silent.
void SePickAndSpeak(mng_mahjong::CMjSE* se, const int32_t* seats, int32_t n, uint32_t mask, int32_t minSpeakers,
                    int32_t maxSpeakers) {
    int32_t who[4];
    const MjVoiceLine* lines[4];
    int32_t count = 0;
    for (int32_t i = 0; i < n && count < 4; ++i) {
        const MjVoiceLine* line = MjPickVoiceLine(se, seats[i], mask);
        // Silent seats are dropped here, so the speaker limits apply to those who can speak, and
        // who[k] and lines[k] stay a pair.
        if (line == nullptr) continue;
        who[count] = seats[i];
        lines[count++] = line;
    }
    MjSpeak(se, who, lines, count, minSpeakers, maxSpeakers, 10);
}
// A seat outside 0-3 excludes nobody, so the array needs room for all four.
int32_t SeOthers(int32_t seat, int32_t (&out)[4]) {
    int32_t n = 0;
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (s != seat) out[n++] = s;
    return n;
}
// Every seat with a model speaks `line` as it is, without picking.
void SeSpeakLineOfModels(mng_mahjong::CMjSE* se, int32_t line, int32_t minSpeakers, int32_t maxSpeakers, int32_t spread) {
    int32_t who[4];
    const MjVoiceLine* lines[4];
    int32_t count = 0;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        if (!SeHasModel(s) || se->seatVoices[s] == nullptr) continue;
        who[count] = s;
        lines[count++] = &se->seatVoices[s][line];
    }
    MjSpeak(se, who, lines, count, minSpeakers, maxSpeakers, spread);
}

// The sheet follows the current protagonist and the number is the cue within it: protagonist 0
// with number 21 plays 0x04DA0015 (sheet 1242). A seat with a model or a number of 0 stays silent.
void SePlayProtagonist(int32_t seat, uint32_t number) {
    if (seat < 0 || seat >= kMjSeats || SeHasModel(seat) || number == 0) return;
    MjPlaySE(kSeProtagonistSheets[GetCurrentProtagonist() & 3] << 16 | number);
}

struct SeYakuCues {
    uint8_t number[57];
    constexpr SeYakuCues() : number{} {
        // Rows 12-50 run from 29 to 67. Row 51 has no cue, so the rows after it use one less and
        // continue without a gap: row 52 gives 68 and row 55 gives 71. Row 56 shares number 51
        // with row 34.
        for (int32_t y = 0; y < 57; ++y) number[y] = uint8_t(y <= 11 ? 0 : y <= 50 ? 17 + y : y <= 55 ? 16 + y : 51);
        const uint8_t first[12] = {21, 28, 22, 28, 23, 28, 0, 28, 0, 27, 27, 27};
        // Rows 0-11 were left at 0 above and take their numbers from the list, where several rows
        // share one cue and rows 6 and 8 have none.
        for (int32_t y = 0; y < 12; ++y) number[y] = first[y];
        number[51] = 0;
    }
};
constexpr SeYakuCues kSeYakuCues;
}  // namespace

const MjVoiceSet* MjVoiceSetOf(int32_t entry) { return entry >= 0 && entry < 52 ? &kSeVoices.sets[entry] : nullptr; }

namespace mng_mahjong {
// The sheets are only requested here; SheetsIn tells when they can be used.
CMjSE::CMjSE() {
    ambience = snd_stream::PlayAixFade("data/sound/stream/amb_mahjong.aix", 1, 100, 0, 0, 0, 0);
    g_SeSheets->Load(kMjInterfaceSheet);
    g_SeSheets->Load(kMjTileSoundSheet);
    MjIdleTalkReset(this, 0);
}
CMjSE::~CMjSE() {
    g_SeSheets->Release(kMjInterfaceSheet);
    g_SeSheets->Release(kMjTileSoundSheet);
    MjReleaseSeatVoices(this);
    if (ambience != 0 && snd_stream::IsActive(ambience)) snd_stream::Stop(ambience, 0);
}
bool CMjSE::SheetsIn() const {
    if (!g_SeSheets->Ready(kMjInterfaceSheet) || !g_SeSheets->Ready(kMjTileSoundSheet)) return false;
    // A seat at kMjNoSheet has nothing loaded to wait for.
    for (uint32_t sheet : seatSheet)
        if (sheet != kMjNoSheet && !g_SeSheets->Ready(sheet)) return false;
    return true;
}
}  // namespace mng_mahjong

void MjSheetService::Load(uint32_t sheet) const { snd_cue::LoadSheet(sheet, nullptr, 1, 0); }
void MjSheetService::Release(uint32_t sheet) const { snd_cue::ReleaseSheet(sheet, 0, 1); }
bool MjSheetService::Ready(uint32_t sheet) const { return snd_cue::IsSheetReady(sheet) != 0; }
void MjSetSheetService(const MjSheetService* service) { g_SeSheets = service != nullptr ? service : &kSeSoundLayerSheets; }

void MjAttachSeatVoice(mng_mahjong::CMjSE* se, int32_t seat, int32_t entry) {
    if (se == nullptr || seat < 0 || seat >= kMjSeats) return;
    const MjVoiceSet* set = MjVoiceSetOf(entry);
    // A seat given a new voice lets its old sheet go first, so no sheet is held twice.
    if (se->seatSheet[seat] != kMjNoSheet) g_SeSheets->Release(se->seatSheet[seat]);
    // An entry outside the table leaves the seat without a voice: no sheet and null lines. The
    // lines lie in the constant kSeVoices, so a queued task's line pointer outlives a change of
    // voice.
    se->seatSheet[seat] = set != nullptr ? set->sheet : kMjNoSheet;
    se->seatVoices[seat] = set != nullptr ? set->lines : nullptr;
    if (se->seatSheet[seat] != kMjNoSheet) g_SeSheets->Load(se->seatSheet[seat]);
}

// Each slot goes back to kMjNoSheet, so a second call, such as the destructor's after an earlier
// release, releases nothing twice.
void MjReleaseSeatVoices(mng_mahjong::CMjSE* se) {
    if (se == nullptr) return;
    for (int32_t s = 0; s < kMjSeats; ++s) {
        if (se->seatSheet[s] != kMjNoSheet) g_SeSheets->Release(se->seatSheet[s]);
        se->seatSheet[s] = kMjNoSheet;
        se->seatVoices[s] = nullptr;
    }
}

// Both 0 and 0xFFFFFFFF stand for no cue and leave the last-cue record untouched. lastCueAt keeps
// its old value here, so it counts only while lastCuePlaced is true.
void MjPlaySE(uint32_t cue) {
    if (cue == 0xFFFFFFFFu || cue == 0) return;
    if (g_MjTable.soundPlayer != nullptr) {
        g_MjTable.soundPlayer->lastCue = cue;
        g_MjTable.soundPlayer->lastCuePlaced = false;
    }
    snd_cue::Play(cue, nullptr, 0, kSeCategory);
}

void MjPlayAtSeat(uint32_t cue, int32_t seat) {
    if (cue == 0xFFFFFFFFu || cue == 0) return;
    float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const MjPlayer* p = seat >= 0 && seat < kMjSeats ? MjSeatPlayer(seat) : nullptr;
    // Table positions 1 and 3 shift the sound 0.3 to either side on the first axis; the other
    // positions, and a seat without a controller, play from the centre.
    if (p != nullptr && p->tablePosition == 1) at[0] = 0.3f;
    if (p != nullptr && p->tablePosition == 3) at[0] = -0.3f;
    if (mng_mahjong::CMjSE* se = g_MjTable.soundPlayer) {
        se->lastCue = cue;
        se->lastCuePlaced = true;
        for (int32_t k = 0; k < 3; ++k) se->lastCueAt[k] = at[k];
    }
    snd_cue::PlayAtPosition(cue, at, nullptr, 0, kSeCategory);
}

const MjVoiceLine* MjPickVoiceLine(mng_mahjong::CMjSE* se, int32_t seat, uint32_t mask) {
    if (se == nullptr || seat < 0 || seat >= kMjSeats || se->seatVoices[seat] == nullptr) return nullptr;
    const MjVoiceLine* candidates[kMjVoiceLines];
    int32_t n = 0;
    for (int32_t j = 0; j < kMjVoiceLines; ++j)
        if ((mask & kSeBit(j)) != 0 && se->seatVoices[seat][j].cue != 0) candidates[n++] = &se->seatVoices[seat][j];
    if (n == 0) return nullptr;
    return candidates[(Random15() >> 1) % n];
}

int32_t MjSpeechQueueEnd(const mng_mahjong::CMjSE* se) {
    int32_t end = 0;
    if (se == nullptr) return end;
    for (const MjSpeechTask* t : se->seatSpeech)
        if (t != nullptr) end = std::max(end, t->delay + t->remaining);
    return end;
}

void MjSpeak(mng_mahjong::CMjSE* se, const int32_t* seats, const MjVoiceLine* const* lines, int32_t count, int32_t minSpeakers,
             int32_t maxSpeakers, int32_t spread) {
    if (se == nullptr || count <= 0) return;
    if (minSpeakers > maxSpeakers) std::swap(minSpeakers, maxSpeakers);
    // Drawn before the number of candidates is applied: limits 1 and 3 give an extra of 0-2, and
    // with a single candidate the minimum below still makes it one speaker.
    const int32_t extra = SeDraw(maxSpeakers - minSpeakers + 1);
    const int32_t n = std::min(count, 4);
    int32_t left[4] = {0, 1, 2, 3};
    int32_t order[4];
    // Draws a random order without repeats by moving the last unused index into the hole. With n =
    // 3 and r = 0, order[0] is 0 and left becomes {2, 1} for the next draw.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r = SeDraw(n - k);
        order[k] = left[r];
        left[r] = left[n - k - 1];
    }
    const int32_t speakers = std::min(minSpeakers + extra, n);
    void* parent = MjTableTaskParent();
    for (int32_t i = 0; i < speakers; ++i) {
        const int32_t r = spread != 0 ? SeDraw(spread) : 0;
        const int32_t seat = seats[order[i]];
        if (parent == nullptr || seat < 0 || seat >= kMjSeats) continue;
        // Measured anew for each speaker, because the task stored in the previous pass already
        // counts. On an empty queue with draws 4 and 7, the first delay is 4 and the second 4 + 60
        // + 7 = 71.
        const int32_t delay = MjSpeechQueueEnd(se) + r;
        auto* t = SeTask(MjTaskCreateChild(parent, &kSeSpeechOps, sizeof(MjSpeechTask)));
        if (t == nullptr) continue;
        *t = MjSpeechTask{0, seat, lines[order[i]], kSeLineFrames, kSeLineFrames, delay};
        se->seatSpeech[seat] = t;
    }
}

// Lines already queued for other seats keep their delays; nobody moves up into the gap.
void MjStopSpeech(mng_mahjong::CMjSE* se, int32_t seat) {
    if (se == nullptr || seat < 0 || seat >= kMjSeats) return;
    MjSpeechTask* t = se->seatSpeech[seat];
    se->seatSpeech[seat] = nullptr;
    if (t != nullptr) MjTaskKill(t);
}

void MjSpeakGreetings(mng_mahjong::CMjSE* se) {
    if (se == nullptr) return;
    for (auto& r : se->recent) r = {4, 24};
    se->recentNext = 0;
    SeSpeakLineOfModels(se, kSeGreetLine, 1, 3, 10);
}

// The event is recorded even when nobody has a line for it. The acting seat is queued before the
// others, which makes their reactions follow the call.
void MjSayEvent(mng_mahjong::CMjSE* se, int32_t event, int32_t seat) {
    if (se == nullptr) return;
    se->lastVoice = event;
    se->lastVoiceSeat = seat;
    int32_t others[4];
    const int32_t one[1] = {seat};
    switch (event) {
        case kMjSayPon: return SePickAndSpeak(se, one, 1, kSeBit(3), 1, 1);
        case kMjSayChi: return SePickAndSpeak(se, one, 1, kSeBit(2), 1, 1);
        case kMjSayKan: return SePickAndSpeak(se, one, 1, kSeBit(4), 1, 1);
        case kMjSayRiichi:
        case kMjSayDoubleRiichi:
            SePickAndSpeak(se, one, 1, kSeBit(event == kMjSayRiichi ? 5 : 6), 1, 1);
            // SeOthers fills the array while the arguments are evaluated. It is passed as a
            // pointer, so its contents are complete by the time the function reads them, whatever
            // the evaluation order.
            return SePickAndSpeak(se, others, SeOthers(seat, others), kSeBit(9), 1, 2);
        case kMjSaySelfDraw:
            SePickAndSpeak(se, one, 1, kSeBit(1) | kSeBit(14), 1, 1);
            return SePickAndSpeak(se, others, SeOthers(seat, others), kSeBit(12) | kSeBit(22), 1, 2);
        // Winners and losers come from the signs in pointDelta, which must hold this hand's
        // changes before the call. Seats with no change say nothing, and a minimum of 0 lets the
        // losers stay silent too.
        case kMjSayRon: {
            int32_t winners[4], losers[4], w = 0, l = 0;
            for (int32_t s = 0; s < kMjSeats; ++s) {
                if (g_MjTable.pointDelta[s] > 0) winners[w++] = s;
                if (g_MjTable.pointDelta[s] < 0) losers[l++] = s;
            }
            SePickAndSpeak(se, winners, w, kSeBit(0) | kSeBit(14) | kSeBit(20), 1, 3);
            return SePickAndSpeak(se, losers, l, kSeBit(13) | kSeBit(23), 0, 2);
        }
        default: return;
    }
}

void MjRandomComment(mng_mahjong::CMjSE* se, int32_t seat) {
    if (se == nullptr || seat < 0 || seat >= kMjSeats) return;
    // Of the 32 values only two go on, so about one call in sixteen gets past this test.
    const int32_t line = (Random15() >> 1) & 31;
    if (line != 7 && line != 8) return;
    if (se->seatVoices[seat] == nullptr || se->seatVoices[seat][line].cue == 0) return;
    for (const auto& r : se->recent)
        if (r.seat == seat && r.line == line) return;
    // The four entries form a ring in which the oldest is overwritten.
    se->recent[se->recentNext] = {seat, line};
    se->recentNext = (se->recentNext + 1) % 4;
    const int32_t who[1] = {seat};
    const MjVoiceLine* lines[1] = {&se->seatVoices[seat][line]};
    MjSpeak(se, who, lines, 1, 1, 1, 10);
}

void MjIdleTalkReset(mng_mahjong::CMjSE* se, int32_t seat) {
    if (se == nullptr) return;
    se->idleSeat = seat;
    se->idleFrames = 0;
    const int32_t f20 = MjSecondsToFrames(20.0f), f40 = MjSecondsToFrames(40.0f);
    const int32_t x = Random15() >> 1;
    // The limit falls from 20 up to just under 40 seconds. If those were 1200 and 2400 frames, a
    // draw of 5000 would add 5000 % 1200 = 200 and give 1400.
    se->idleLimit = f20 + (f40 > f20 ? x % (f40 - f20) : 0);
}

// A change of active seat restarts the count. When the limit is reached, one seat with a model
// speaks up, but only if the active seat is human; either way a new limit is drawn.
void MjIdleTalkStep(mng_mahjong::CMjSE* se, int32_t activeSeat) {
    if (se == nullptr) return;
    if (activeSeat != se->idleSeat) MjIdleTalkReset(se, activeSeat);
    if (se->idleFrames < se->idleLimit) {
        se->idleFrames += 1;
        return;
    }
    const MjPlayer* p = activeSeat >= 0 && activeSeat < kMjSeats ? MjSeatPlayer(activeSeat) : nullptr;
    if (p != nullptr && p->kind == kMjSeatHuman) SeSpeakLineOfModels(se, kSeUrgeLine, 1, 1, 0);
    MjIdleTalkReset(se, activeSeat);
}

uint32_t MjYakuVoiceCue(int32_t yaku) { return yaku >= 0 && yaku < 57 ? kSeYakuCues.number[yaku] : 0; }
void MjSayYaku(int32_t seat, int32_t yaku) { SePlayProtagonist(seat, MjYakuVoiceCue(yaku)); }
void MjSayDoraCount(int32_t seat, int32_t count) {
    // Counts 1-16 use the numbers 73-88.
    if (count >= 1 && count <= 16) SePlayProtagonist(seat, uint32_t(72 + count));
}
void MjSayLimit(int32_t seat, int32_t rank) {
    // Ranks 1-5 use the numbers 14-18; rank 0 says nothing.
    if (rank >= 1 && rank <= 5) SePlayProtagonist(seat, uint32_t(13 + rank));
}
void MjSayMultipleLimit(int32_t seat, int32_t m) {
    // Only 1 and 2 have numbers of their own; the other values share 18.
    constexpr uint32_t kNumbers[7] = {18, 19, 20, 18, 18, 18, 18};
    if (m >= 0 && m <= 6) SePlayProtagonist(seat, kNumbers[m]);
}
