/*
 * Reads and writes the ranking block: a version word, 32 entries sorted from the highest score
 * down, then the best place, two counters and the highest level. A null block stands for the
 * current game data's record, and without one the operations do nothing or return a neutral value.
 * A run is ranked by passing the result of FindPlace to InsertEntry, which relies on that order
 * and does not check it.
 */
#include "src/minigame/26Shooting/shooting_save_record.h"

#include <cstring>

#include "src/minigame/shooting_record.h"
#include "src/save_data/save_data.h"

namespace MGShooting {

bool MGShootingSaveRecord::s_runCounted = false;

namespace {
// The entries start after the version word and end at 4 + 32 * 24 = 772, where the best place
// begins; the last field ends at 788, which is kSize. These offsets are the saved format, so
// changing one misreads existing saves.
constexpr uint32_t kEntries = 4;
constexpr uint32_t kEntrySize = 24;
constexpr uint32_t kBestPlace = 772;
constexpr uint32_t kPlayCount = 776;
constexpr uint32_t kRunCount = 780;
constexpr uint32_t kHighestLevel = 784;

uint32_t RecGet32(const uint8_t* p) {
    // Built byte by byte, so neither the host's byte order nor the alignment of the block matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void RecSet32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// The result can still be null when there is no game data, so callers test it again.
uint8_t* RecOr(uint8_t* r) { return r != nullptr ? r : MGShootingSaveRecord::Get(); }
const uint8_t* RecOr(const uint8_t* r) { return r != nullptr ? r : MGShootingSaveRecord::Get(); }

void WriteEntry(uint8_t* at, const MGShootingRankEntry& e) {
    RecSet32(at, uint32_t(e.kind));
    RecSet32(at + 4, uint32_t(e.level));
    // Kind and level take 8 bytes and the four score words 16, which gives kEntrySize. GetEntry
    // must read in the same order.
    for (uint32_t d = 0; d < 4; ++d) RecSet32(at + 8 + 4 * d, e.score.m_digit[d]);
}

int32_t PresetLevel(int32_t place) {
    // These are stored levels counted from 0, so 36 appears as 37 on the ranking screen.
    if (place <= 9) return 36;
    if (place <= 13) return 33;
    if (place <= 16) return 30;
    if (place <= 22) return 29;
    if (place <= 29) return 27;
    return 25;
}
}  // namespace

uint8_t* MGShootingSaveRecord::Get() {
    return g_pSaveData != nullptr ? g_pSaveData->Record() + kRecordOffset : nullptr;
}

void MGShootingSaveRecord::Validate(uint8_t* r) {
    r = RecOr(r);
    if (r == nullptr) return;
    // Covers both a zeroed block (0) and version 1; Initialise writes 2, so a valid ranking is not
    // reset again.
    if (RecGet32(r) <= 1) Initialise(r);
}

void MGShootingSaveRecord::ValidateOld(uint8_t* r) {
    r = RecOr(r);
    // Unlike Validate, this leaves a block with version 0 untouched.
    if (r != nullptr && RecGet32(r) == 1) Initialise(r);
}

void MGShootingSaveRecord::Initialise(uint8_t* r) {
    r = RecOr(r);
    if (r == nullptr) return;
    std::memset(r, 0, kSize);
    RecSet32(r, 2);
    // 32 is one past the last place and means that no place has been reached; a plain 0 would read
    // as first place.
    RecSet32(r + kBestPlace, 32);
    for (int32_t i = 0; i < kPlaces; ++i) {
        MGShootingRankEntry e;
        e.level = PresetLevel(i);
        // Scores fall from 1,000,000 at place 0 to 1,000,000 - 20,000 * 31 = 380,000 at place 31,
        // so the table starts out in the order FindPlace needs.
        e.score.Set(uint32_t(1000000 - 20000 * i));
        WriteEntry(r + kEntries + kEntrySize * uint32_t(i), e);
    }
}

MGShootingRankEntry MGShootingSaveRecord::GetEntry(int32_t place, const uint8_t* r) {
    MGShootingRankEntry e;
    r = RecOr(r);
    // Without a record or with a place out of range, the caller gets a default entry.
    if (r == nullptr || place < 0 || place >= kPlaces) return e;
    const uint8_t* at = r + kEntries + kEntrySize * uint32_t(place);
    e.kind = int32_t(RecGet32(at));
    e.level = int32_t(RecGet32(at + 4));
    for (uint32_t d = 0; d < 4; ++d) e.score.m_digit[d] = RecGet32(at + 8 + 4 * d);
    return e;
}

int32_t MGShootingSaveRecord::FindPlace(const MGShootingScore& score, const uint8_t* r) {
    r = RecOr(r);
    if (r == nullptr) return kPlaces;
    for (int32_t i = 0; i < kPlaces; ++i) {
        const uint8_t* at = r + kEntries + kEntrySize * uint32_t(i) + 8;
        int32_t verdict = 0;  // 1 the new score is higher, -1 lower
        // Word 3 is the most significant, so the first difference found from the top decides.
        for (int32_t d = 3; d >= 0 && verdict == 0; --d) {
            // Every digit compares unsigned, digit 0 too: a signed difference misorders digits 2^31 apart.
            const uint32_t old = RecGet32(at + 4 * uint32_t(d));
            if (score.m_digit[d] > old) verdict = 1;
            else if (score.m_digit[d] < old) verdict = -1;
        }
        // Only a strictly higher score takes a place, so a tie ranks below the older entry:
        // against the presets, 980,000 equals place 1 and gets place 2. A score that beats none
        // gets 32, which InsertEntry rejects.
        if (verdict > 0) return i;
    }
    return kPlaces;
}

int32_t MGShootingSaveRecord::InsertEntry(int32_t place, const MGShootingRankEntry& entry, uint8_t* r) {
    r = RecOr(r);
    if (r == nullptr || place < 0 || place >= kPlaces) return 0;
    uint8_t* at = r + kEntries + kEntrySize * uint32_t(place);
    // Source and destination overlap, hence memmove. The old last entry drops out, and the count
    // keeps the move inside the table: place 30 moves one entry, place 31 moves none and is just
    // overwritten.
    std::memmove(at + kEntrySize, at, kEntrySize * uint32_t(kPlaces - 1 - place));
    WriteEntry(at, entry);
    return 1;
}

int32_t MGShootingSaveRecord::NoteBestPlace(int32_t place, uint8_t* r) {
    r = RecOr(r);
    if (r == nullptr) return place;
    const int32_t best = int32_t(RecGet32(r + kBestPlace));
    // A smaller place is better, so an unranked 32 never replaces a real one.
    const int32_t now = place < best ? place : best;
    RecSet32(r + kBestPlace, uint32_t(now));
    return now;
}

int32_t MGShootingSaveRecord::NoteLevel(int32_t level, uint8_t* r) {
    r = RecOr(r);
    if (r == nullptr) return level;
    const int32_t high = int32_t(RecGet32(r + kHighestLevel));
    const int32_t now = level > high ? level : high;
    RecSet32(r + kHighestLevel, uint32_t(now));
    return now;
}

void MGShootingSaveRecord::CountPlay(uint8_t* r) {
    r = RecOr(r);
    if (r != nullptr) RecSet32(r + kPlayCount, RecGet32(r + kPlayCount) + 1);
}

void MGShootingSaveRecord::CountRun(uint8_t* r) {
    r = RecOr(r);
    // The flag belongs to the program and not to the block, so once a run is counted, further
    // calls do nothing for any block. Without a record it stays clear, and a later call can still
    // count.
    if (r == nullptr || s_runCounted) return;
    s_runCounted = true;
    RecSet32(r + kRunCount, RecGet32(r + kRunCount) + 1);
}

int32_t MGShootingSaveRecord::GetBestPlace(const uint8_t* r) {
    r = RecOr(r);
    // The same 32 that Initialise stores, so a missing record reads like one with no place
    // reached.
    return r != nullptr ? int32_t(RecGet32(r + kBestPlace)) : 32;
}
int32_t MGShootingSaveRecord::GetPlayCount(const uint8_t* r) {
    r = RecOr(r);
    return r != nullptr ? int32_t(RecGet32(r + kPlayCount)) : 0;
}
int32_t MGShootingSaveRecord::GetHighestLevel(const uint8_t* r) {
    r = RecOr(r);
    return r != nullptr ? int32_t(RecGet32(r + kHighestLevel)) : 0;
}
int32_t MGShootingSaveRecord::GetRunCount(const uint8_t* r) {
    r = RecOr(r);
    return r != nullptr ? int32_t(RecGet32(r + kRunCount)) : 0;
}

}  // namespace MGShooting

// Passes no block, so it checks the current game data's record, and lets callers do so without the
// class.
void ValidateShootingRecord() { MGShooting::MGShootingSaveRecord::Validate(); }
