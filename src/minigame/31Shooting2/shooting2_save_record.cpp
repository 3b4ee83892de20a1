/*
 * Reads and writes the gallery's block inside the current save data, field by field. Every access
 * starts from Get, so without game data reads give defaults and writes do nothing. Validate has to
 * run before the other fields mean anything, since it fills a block that lacks the validity mark.
 * For a new score, FindPlace gives the place and InsertEntry puts the entry there, which keeps the
 * ranking in descending order.
 */
#include "src/minigame/31Shooting2/shooting2_save_record.h"

#include <cstring>

#include "src/minigame/shooting_record.h"
#include "src/save_data/save_data.h"

namespace MGShooting {

namespace {
// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t Rec2Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Rec2Set32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Must stay in step with ReadEntry and FindPlace: kind at 0, level at 4, the score's low digit at
// 8 and its high digit at 12, filling the 16 bytes of kEntrySize.
void Rec2WriteEntry(uint8_t* at, const MGShooting2RankEntry& e) {
    Rec2Set32(at, uint32_t(e.kind));
    Rec2Set32(at + 4, uint32_t(e.level));
    Rec2Set32(at + 8, e.score.m_digit[0]);
    Rec2Set32(at + 12, e.score.m_digit[1]);
}

// Places count from 0, so the first ten presets get level 36, place 10 gets 33 and the last two,
// 30 and 31, get 25.
int32_t Rec2PresetLevel(int32_t place) {
    if (place <= 9) return 36;
    if (place <= 13) return 33;
    if (place <= 16) return 30;
    if (place <= 22) return 29;
    if (place <= 29) return 27;
    return 25;
}

uint32_t Rec2Field(uint32_t offset, uint32_t none) {
    const uint8_t* r = MGShooting2SaveRecord::Get();
    return r != nullptr ? Rec2Get32(r + offset) : none;
}
}  // namespace

uint8_t* MGShooting2SaveRecord::Get() {
    return g_pSaveData != nullptr ? g_pSaveData->Record() + kRecordOffset : nullptr;
}

// Any mark other than 1 has the whole block rebuilt, counters and ranking included; a marked block
// is left as it is.
void MGShooting2SaveRecord::Validate() {
    const uint8_t* r = Get();
    if (r != nullptr && Rec2Get32(r + kValidity) != 1) Initialise();
}

void MGShooting2SaveRecord::Initialise() {
    uint8_t* r = Get();
    if (r == nullptr) return;
    std::memset(r, 0, kSize);
    Rec2Set32(r + kValidity, 1);
    // Lower places are better, so the best place starts at 32, not ranked. The zero left by the
    // memset would read as first place and could never be improved on.
    Rec2Set32(r + kBestPlace, uint32_t(kPlaces));
    for (int32_t i = 0; i < kPlaces; ++i) {
        MGShooting2RankEntry e;
        e.level = Rec2PresetLevel(i);
        // Falls from 1,000,000 at place 0 to 380,000 at place 31, already in the descending order
        // that FindPlace relies on.
        e.score.Set(uint32_t(1000000 - 20000 * i));
        Rec2WriteEntry(r + kRanking + kEntrySize * uint32_t(i), e);
    }
}

// The high digit decides, and the low digit counts only when the high ones are equal. A tie goes
// below the existing entry: against the presets, 980,000 equals place 1 and so takes place 2.
uint32_t MGShooting2SaveRecord::FindPlace(const MGShooting2Score& score) {
    const uint8_t* r = Get();
    if (r == nullptr) return uint32_t(kPlaces);
    for (uint32_t i = 0; i < uint32_t(kPlaces); ++i) {
        const uint8_t* at = r + kRanking + kEntrySize * i;
        const uint32_t high = Rec2Get32(at + 12);
        if (score.m_digit[1] > high) return i;
        if (score.m_digit[1] < high) continue;
        // Compared unsigned: a signed difference misorders low digits 2^31 or more apart.
        if (Rec2Get32(at + 8) < score.m_digit[0]) return i;
    }
    return uint32_t(kPlaces);
}

bool MGShooting2SaveRecord::InsertEntry(uint32_t place, const MGShooting2RankEntry& entry) {
    uint8_t* r = Get();
    if (r == nullptr || place >= uint32_t(kPlaces)) return false;
    uint8_t* at = r + kRanking + kEntrySize * place;
    // Moves the entries from place to 30 down by one and drops the last. The ranges overlap, hence
    // memmove. At place 30 one entry (16 bytes) moves; at place 31 nothing does and the last entry
    // is simply overwritten.
    std::memmove(at + kEntrySize, at, kEntrySize * (uint32_t(kPlaces) - 1 - place));
    Rec2WriteEntry(at, entry);
    return true;
}

uint8_t* MGShooting2SaveRecord::GetEntry(uint32_t place) {
    uint8_t* r = Get();
    if (r == nullptr || place >= uint32_t(kPlaces)) return nullptr;
    return r + kRanking + kEntrySize * place;
}

MGShooting2RankEntry MGShooting2SaveRecord::ReadEntry(uint32_t place) {
    MGShooting2RankEntry e;
    if (const uint8_t* at = GetEntry(place)) {
        e.kind = int32_t(Rec2Get32(at));
        e.level = int32_t(Rec2Get32(at + 4));
        e.score.m_digit[0] = Rec2Get32(at + 8);
        e.score.m_digit[1] = Rec2Get32(at + 12);
    }
    return e;
}

void MGShooting2SaveRecord::MakeEntry(MGShooting2RankEntry& entry, int32_t level, const MGShooting2Score& score,
                                      int32_t kind) {
    entry.kind = kind;
    entry.level = level;
    entry.score = score;
}

// A place of 32 leaves the stored best unchanged, so unranked runs can be passed in too.
uint32_t MGShooting2SaveRecord::NoteBestPlace(uint32_t place) {
    uint8_t* r = Get();
    if (r == nullptr) return place;
    const uint32_t best = Rec2Get32(r + kBestPlace);
    const uint32_t now = place < best ? place : best;
    Rec2Set32(r + kBestPlace, now);
    return now;
}

uint32_t MGShooting2SaveRecord::NoteLevel(uint32_t level) {
    uint8_t* r = Get();
    if (r == nullptr) return level;
    const uint32_t high = Rec2Get32(r + kHighestLevel);
    const uint32_t now = level > high ? level : high;
    Rec2Set32(r + kHighestLevel, now);
    return now;
}

uint32_t MGShooting2SaveRecord::CountPlay() {
    uint8_t* r = Get();
    if (r == nullptr) return 0;
    uint32_t n = Rec2Get32(r + kPlayCount);
    // Stops at the largest value, since wrapping would turn the count back to 0.
    if (n != 0xFFFFFFFFu) ++n;
    Rec2Set32(r + kPlayCount, n);
    return n;
}

void MGShooting2SaveRecord::CountRun() {
    uint8_t* r = Get();
    if (r == nullptr || s_runCounted) return;
    // Set only once a record exists, so a call made without game data does not use up the single
    // count of this program run.
    s_runCounted = true;
    Rec2Set32(r + kRunCount, Rec2Get32(r + kRunCount) + 1);
}

uint32_t MGShooting2SaveRecord::GetBestPlace() { return Rec2Field(kBestPlace, uint32_t(kPlaces)); }
uint32_t MGShooting2SaveRecord::GetPlayCount() { return Rec2Field(kPlayCount, 0); }
uint32_t MGShooting2SaveRecord::GetHighestLevel() { return Rec2Field(kHighestLevel, 0); }
uint32_t MGShooting2SaveRecord::GetRunCount() { return Rec2Field(kRunCount, 0); }

}  // namespace MGShooting

void ValidateShooting2Record() { MGShooting::MGShooting2SaveRecord::Validate(); }
