/*
 * Reads and writes flag bits, mail lists, arena counters and chase times in place, as raw bytes at
 * fixed offsets inside numbered save sections. The CSaveData methods check their indexes and fetch
 * the section, and the small helpers do the byte work, so a change is in the section as soon as
 * the call returns. Mail lists are chosen by the current protagonist through SrCurrent, while
 * arena records go through GetArenaBlock, which picks one of two blocks. The offsets are the
 * layout of the stored data, so moving one changes what existing bytes mean.
 */
#include <cstring>

#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"

namespace save_records_impl {

// Goes through memcpy because a section is plain bytes: a cast pointer would break aliasing rules
// and could be misaligned. Values are in the host's byte order.
uint32_t SrU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void SrPutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t SrU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void SrPutU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Section 14: the flag sets.
constexpr int32_t SrkFlagSetSection = 14;
constexpr int32_t SrkFlagBits = 1024;
// 1024 bits fill 128 bytes. Four protagonist sets start at 4, 132, 260 and 388, and the shared set
// follows directly at 4 + 4 * 128 = 516.
constexpr uint32_t SrkSetBytes = 128;
constexpr uint32_t SrkSharedSetAt = 516;
// Bits count from the top of each 32-bit word, so bit 0 is the highest. For n = 37 the word is at
// byte 4 and the shift is 31 - 5 = 26. n must already be within 0..1023, since nothing is checked
// here.
bool SrBitOf(const uint8_t* set, int32_t n) { return (SrU32(set + 4 * uint32_t(n / 32)) >> (31 - n % 32)) & 1u; }
void SrPutBit(uint8_t* set, int32_t n, bool on) {
    uint8_t* word = set + 4 * uint32_t(n / 32);
    const uint32_t bit = 1u << (31 - n % 32);
    SrPutU32(word, on ? SrU32(word) | bit : SrU32(word) & ~bit);
}

// Section 12: the mail lists.
constexpr int32_t SrkMailSection = 12;
// Rows start at 4 and take 32 bytes, so 256 of them end exactly at 8196, where the four counts
// begin.
constexpr uint32_t SrkMailCountsAt = 8196;
// One row holds an 8-byte cell for each of the four protagonists: flags first, then the id 4 bytes
// later. Row 2 of protagonist 3 is at 4 + 64 + 24 = 92, with its id at 96. The lists are therefore
// interleaved, and one protagonist's cells lie 32 bytes apart.
uint8_t* SrMailRow(uint8_t* section, int32_t protagonist, int32_t row) {
    return section + 4 + 32 * uint32_t(row) + 8 * uint32_t(protagonist);
}
// A loaded count is used only within the list's rows.
int32_t SrMailCount(const uint8_t* section, int32_t protagonist) {
    const uint32_t n = SrU32(section + SrkMailCountsAt + 4 * uint32_t(protagonist));
    return n > uint32_t(CSaveData::kMailRows) ? CSaveData::kMailRows : int32_t(n);
}
// Returns the first row with this id, or -1. Only rows below the count are searched, so leftover
// bytes past the end of the list can't match.
int32_t SrFindMailRow(uint8_t* section, int32_t protagonist, uint32_t id) {
    const int32_t n = SrMailCount(section, protagonist);
    for (int32_t row = 0; row < n; ++row)
        if (SrU32(SrMailRow(section, protagonist, row) + 4) == id) return row;
    return -1;
}
void SrAppendMail(uint8_t* section, int32_t protagonist, uint32_t id, uint32_t flags) {
    const int32_t n = SrMailCount(section, protagonist);
    // A full list takes no more mail: the row past its end belongs to the next field.
    if (n >= CSaveData::kMailRows) return;
    SrPutU32(SrMailRow(section, protagonist, n), flags);
    SrPutU32(SrMailRow(section, protagonist, n) + 4, id);
    SrPutU32(section + SrkMailCountsAt + 4 * uint32_t(protagonist), uint32_t(n + 1));
}
void SrChangeBits(uint8_t* flags, uint32_t bits, bool set) { SrPutU32(flags, set ? SrU32(flags) | bits : SrU32(flags) & ~bits); }
// Gives -1 for a protagonist outside 0..3, because the result is used to compute offsets. Callers
// must test for it before indexing.
int32_t SrCurrent() {
    const int32_t p = GetCurrentProtagonist();
    return p >= 0 && p < 4 ? p : -1;
}

// The arena record block.
constexpr int32_t SrkTypes = 13;
constexpr int32_t SrkFighters = 50;
constexpr int32_t SrkEntries = 20;
constexpr uint16_t SrkCountMax = 9999;
constexpr uint16_t SrkRunMax = 999;
// The tables are packed back to back, so a changed dimension shifts everything behind it. For
// example, 13 types * 2 bytes from 4 ends at 30, 50 fighter flag words from 56 end at 256, and 13
// * 100 bytes from 256 end at 1556.
constexpr uint32_t SrkTypeCountAAt = 4, SrkTypeCountBAt = 30, SrkFighterFlagsAt = 56, SrkFighterCountAAt = 256,
                   SrkFighterCountBAt = 1556, SrkEntryFlagsAt = 2856, SrkEntryCountAAt = 2936, SrkEntryCountBAt = 3456,
                   SrkLastPickedAt = 3976, SrkRunCountAt = 3978, SrkRunSwitchAt = 3980, SrkLatchAt = 3981,
                   SrkPickCountAt = 3982, SrkWaitCountAt = 3992, SrkBestRunCountAt = 4042;
// Stops at 9999 instead of wrapping; a stored value already above that is left as it is.
void SrCount(uint8_t* at) {
    const uint16_t v = SrU16(at);
    if (v < SrkCountMax) SrPutU16(at, uint16_t(v + 1));
}
bool SrTypeOk(int32_t t) { return t >= 0 && t < SrkTypes; }
bool SrFighterOk(int32_t f) { return f >= 0 && f < SrkFighters; }
bool SrEntryOk(int32_t e) { return e >= 0 && e < SrkEntries; }

}  // namespace save_records_impl

using namespace save_records_impl;

// ---- flag sets

int32_t CSaveData::TestProtagonistFlag(int32_t n, int32_t protagonist) const {
    if (n < 0 || n >= SrkFlagBits) return 0;
    const uint8_t* s = const_cast<CSaveData*>(this)->Section(SrkFlagSetSection);
    // 4 is not a protagonist but asks whether any of the four holds the bit. SetFlagBit relies on
    // this to keep a bit with a single owner.
    if (protagonist == 4) {
        for (uint32_t k = 0; k < 4; ++k)
            if (SrBitOf(s + 4 + SrkSetBytes * k, n)) return 1;
        return 0;
    }
    if (protagonist < 0 || protagonist > 3) return 0;
    return SrBitOf(s + 4 + SrkSetBytes * uint32_t(protagonist), n) ? 1 : 0;
}

int32_t CSaveData::TestBit(int32_t n) const {
    if (n < 0 || n >= SrkFlagBits) return 0;
    return SrBitOf(const_cast<CSaveData*>(this)->Section(SrkFlagSetSection) + SrkSharedSetAt, n) ? 1 : 0;
}

// which = 1 writes the shared set and needs no protagonist; which = 0 writes the current
// protagonist's set. Other values are ignored, as is a protagonist write when SrCurrent gives -1.
// Clearing touches only the current protagonist's own bit.
void CSaveData::SetFlagBit(int32_t n, int32_t which, bool value) {
    if (n < 0 || n >= SrkFlagBits) return;
    uint8_t* s = Section(SrkFlagSetSection);
    if (which == 1) {
        SrPutBit(s + SrkSharedSetAt, n, value);
        return;
    }
    const int32_t p = SrCurrent();
    if (which != 0 || p < 0) return;
    // A protagonist bit is owned by one protagonist at most.
    if (value && TestProtagonistFlag(n, 4) != 0) return;
    SrPutBit(s + 4 + SrkSetBytes * uint32_t(p), n, value);
}

// Setting a bit, or any change to the shared set, follows the rules of SetFlagBit. Only clearing a
// protagonist bit differs, and that path works without a valid current protagonist.
void CSaveData::SetCoinLockerBit(int32_t n, int32_t kind, bool value) {
    if (kind == 1 || value) {
        SetFlagBit(n, kind, value);
        return;
    }
    if (kind != 0 || n < 0 || n >= SrkFlagBits) return;
    // A key is held by one protagonist at most, and not always the one being played (shared keys): taking
    // it away clears it wherever it is, so it cannot linger with another protagonist.
    uint8_t* s = Section(SrkFlagSetSection);
    for (uint32_t k = 0; k < 4; ++k) SrPutBit(s + 4 + SrkSetBytes * k, n, false);
}

// ---- mail lists

void CSaveData::AddProtagonistValue(uint32_t id, uint32_t flags) {
    uint8_t* s = Section(SrkMailSection);
    const int32_t p = SrCurrent();
    // An id already in the current list is not added again, and its stored flags stay unchanged.
    if (p < 0 || SrFindMailRow(s, p, id) >= 0) return;
    if ((flags & kSharedMail) == 0) {
        SrAppendMail(s, p, id, flags);
        return;
    }
    // Shared mail goes to protagonists 0, 1 and 3 only. While 2 is current, nothing is added, not
    // even to the list of 2. Each of the three lists appends at its own end, so the same mail can
    // sit in different rows, and a full list is skipped without holding up the others.
    if (p == 2) return;
    for (int32_t k : {0, 1, 3}) SrAppendMail(s, k, id, flags);
}

// Returns the mail's flags, not its row. 0 means the id is missing or no protagonist is valid, but
// a mail stored with no flags gives 0 too.
uint32_t CSaveData::FindProtagonistValue(uint32_t id) const {
    uint8_t* s = const_cast<CSaveData*>(this)->Section(SrkMailSection);
    const int32_t p = SrCurrent();
    const int32_t row = p >= 0 ? SrFindMailRow(s, p, id) : -1;
    return row >= 0 ? SrU32(SrMailRow(s, p, row)) : 0;
}

int32_t CSaveData::GetMailCount() const {
    const int32_t p = SrCurrent();
    return p >= 0 ? SrMailCount(const_cast<CSaveData*>(this)->Section(SrkMailSection), p) : 0;
}

// The row is checked against the capacity, not the current count, so callers should stay below
// GetMailCount to get ids of real mail.
uint32_t CSaveData::GetMailId(int32_t row) const {
    const int32_t p = SrCurrent();
    if (p < 0 || row < 0 || row >= kMailRows) return 0;
    return SrU32(SrMailRow(const_cast<CSaveData*>(this)->Section(SrkMailSection), p, row) + 4);
}

uint32_t CSaveData::GetMailFlags(int32_t row) const {
    const int32_t p = SrCurrent();
    if (p < 0 || row < 0 || row >= kMailRows) return 0;
    return SrU32(SrMailRow(const_cast<CSaveData*>(this)->Section(SrkMailSection), p, row));
}

void CSaveData::ChangeMailFlags(int32_t row, uint32_t bits, bool set) {
    const int32_t p = SrCurrent();
    if (p < 0 || row < 0 || row >= kMailRows) return;
    uint8_t* s = Section(SrkMailSection);
    uint8_t* flags = SrMailRow(s, p, row);
    // The shared bit is tested before anything is written, so a call that clears that very bit
    // still reaches all copies.
    if ((SrU32(flags) & kSharedMail) == 0) {
        SrChangeBits(flags, bits, set);
        return;
    }
    const uint32_t id = SrU32(flags + 4);
    // Copies are found by id because their rows can differ between lists. A list without this id
    // is passed over.
    for (int32_t k = 0; k < 4; ++k)
        if (const int32_t r = SrFindMailRow(s, k, id); r >= 0) SrChangeBits(SrMailRow(s, k, r), bits, set);
}

// Goes through ChangeMailFlags so that shared mail is updated in the other lists as well. An id
// missing from the current list changes nothing, even if another protagonist has it.
void CSaveData::ChangeMailFlagsById(uint32_t id, uint32_t bits, bool set) {
    const int32_t p = SrCurrent();
    if (p < 0) return;
    if (const int32_t row = SrFindMailRow(Section(SrkMailSection), p, id); row >= 0) ChangeMailFlags(row, bits, set);
}

// ---- arena record blocks

uint8_t* CSaveData::GetArenaBlock(int32_t protagonist) {
    // 4 stands for the current protagonist. 0, 1 and 3 share section 13, so their arena records
    // are common; 2 and any value out of range use section 44. The raw protagonist is used rather
    // than SrCurrent, so there is no -1 case for callers to handle.
    const int32_t p = protagonist == 4 ? GetCurrentProtagonist() : protagonist;
    return Section(p == 0 || p == 1 || p == 3 ? 13 : 44);
}

void CSaveData::AddArenaTypeCountA(int32_t t) {
    if (SrTypeOk(t)) SrCount(GetArenaBlock(4) + SrkTypeCountAAt + 2 * uint32_t(t));
}
int32_t CSaveData::GetArenaTypeCountA(int32_t t) {
    return SrTypeOk(t) ? SrU16(GetArenaBlock(4) + SrkTypeCountAAt + 2 * uint32_t(t)) : 0;
}
void CSaveData::AddArenaTypeCountB(int32_t t) {
    if (SrTypeOk(t)) SrCount(GetArenaBlock(4) + SrkTypeCountBAt + 2 * uint32_t(t));
}
int32_t CSaveData::GetArenaTypeCountB(int32_t t) {
    return SrTypeOk(t) ? SrU16(GetArenaBlock(4) + SrkTypeCountBAt + 2 * uint32_t(t)) : 0;
}

void CSaveData::AddArenaFighterCountA(int32_t t, int32_t f) {
    // A type's row is 50 fighters * 2 = 100 bytes. Type 2, fighter 7 is at 256 + 200 + 14 = 470.
    // Both indexes must be checked, since a fighter of 50 would land in the next type's row.
    if (SrTypeOk(t) && SrFighterOk(f)) SrCount(GetArenaBlock(4) + SrkFighterCountAAt + 100 * uint32_t(t) + 2 * uint32_t(f));
}
int32_t CSaveData::GetArenaFighterCountA(int32_t t, int32_t f) {
    return SrTypeOk(t) && SrFighterOk(f) ? SrU16(GetArenaBlock(4) + SrkFighterCountAAt + 100 * uint32_t(t) + 2 * uint32_t(f)) : 0;
}
void CSaveData::AddArenaFighterCountB(int32_t t, int32_t f) {
    if (SrTypeOk(t) && SrFighterOk(f)) SrCount(GetArenaBlock(4) + SrkFighterCountBAt + 100 * uint32_t(t) + 2 * uint32_t(f));
}
int32_t CSaveData::GetArenaFighterCountB(int32_t t, int32_t f) {
    return SrTypeOk(t) && SrFighterOk(f) ? SrU16(GetArenaBlock(4) + SrkFighterCountBAt + 100 * uint32_t(t) + 2 * uint32_t(f)) : 0;
}

void CSaveData::AddArenaEntryCountA(int32_t t, int32_t e) {
    // Here a type's row is 20 entries * 2 = 40 bytes: type 3, entry 5 is at 2936 + 120 + 10 =
    // 3066.
    if (SrTypeOk(t) && SrEntryOk(e)) SrCount(GetArenaBlock(4) + SrkEntryCountAAt + 40 * uint32_t(t) + 2 * uint32_t(e));
}
int32_t CSaveData::GetArenaEntryCountA(int32_t t, int32_t e) {
    return SrTypeOk(t) && SrEntryOk(e) ? SrU16(GetArenaBlock(4) + SrkEntryCountAAt + 40 * uint32_t(t) + 2 * uint32_t(e)) : 0;
}
void CSaveData::AddArenaEntryCountB(int32_t t, int32_t e) {
    if (SrTypeOk(t) && SrEntryOk(e)) SrCount(GetArenaBlock(4) + SrkEntryCountBAt + 40 * uint32_t(t) + 2 * uint32_t(e));
}
int32_t CSaveData::GetArenaEntryCountB(int32_t t, int32_t e) {
    return SrTypeOk(t) && SrEntryOk(e) ? SrU16(GetArenaBlock(4) + SrkEntryCountBAt + 40 * uint32_t(t) + 2 * uint32_t(e)) : 0;
}

// Returns the matching bits themselves, not 0 or 1, so a mask of several bits gives nonzero when
// at least one is set.
uint32_t CSaveData::TestArenaFighterFlags(int32_t f, uint32_t mask) {
    return SrFighterOk(f) ? SrU32(GetArenaBlock(4) + SrkFighterFlagsAt + 4 * uint32_t(f)) & mask : 0;
}
void CSaveData::SetArenaFighterFlags(int32_t f, uint32_t mask, bool on) {
    if (SrFighterOk(f)) SrChangeBits(GetArenaBlock(4) + SrkFighterFlagsAt + 4 * uint32_t(f), mask, on);
}
uint32_t CSaveData::TestArenaEntryFlags(int32_t e, uint32_t mask) {
    return SrEntryOk(e) ? SrU32(GetArenaBlock(4) + SrkEntryFlagsAt + 4 * uint32_t(e)) & mask : 0;
}
void CSaveData::SetArenaEntryFlags(int32_t e, uint32_t mask, bool on) {
    if (SrEntryOk(e)) SrChangeBits(GetArenaBlock(4) + SrkEntryFlagsAt + 4 * uint32_t(e), mask, on);
}

// The run stops at 999, and the best run is raised along with it as soon as it is passed. With run
// 4 and best 4, both become 5; with best 9, only the run moves.
void CSaveData::AddArenaRunCount() {
    uint8_t* b = GetArenaBlock(4);
    const uint16_t run = SrU16(b + SrkRunCountAt) < SrkRunMax ? uint16_t(SrU16(b + SrkRunCountAt) + 1) : SrkRunMax;
    SrPutU16(b + SrkRunCountAt, run);
    if (run > SrU16(b + SrkBestRunCountAt)) SrPutU16(b + SrkBestRunCountAt, run);
}
int32_t CSaveData::GetArenaRunCount() { return SrU16(GetArenaBlock(4) + SrkRunCountAt); }
int32_t CSaveData::GetArenaBestRunCount() { return SrU16(GetArenaBlock(4) + SrkBestRunCountAt); }
void CSaveData::SetArenaRunSwitch(int32_t v) {
    uint8_t* b = GetArenaBlock(4);
    b[SrkRunSwitchAt] = uint8_t(v);
    // Switching off ends the run but keeps the best count. The test uses the stored byte, so the
    // reset always agrees with what GetArenaRunSwitch returns.
    if (uint8_t(v) == 0) SrPutU16(b + SrkRunCountAt, 0);
}
int32_t CSaveData::GetArenaRunSwitch() { return GetArenaBlock(4)[SrkRunSwitchAt]; }
void CSaveData::SetArenaLatch() { GetArenaBlock(4)[SrkLatchAt] = 1; }
int32_t CSaveData::GetArenaLatch() { return GetArenaBlock(4)[SrkLatchAt]; }
// Only the low byte is kept, so -1 reads back as 255.
void CSaveData::SetArenaLastPicked(int32_t f) { GetArenaBlock(4)[SrkLastPickedAt] = uint8_t(f); }
int32_t CSaveData::GetArenaLastPicked() { return GetArenaBlock(4)[SrkLastPickedAt]; }
void CSaveData::AddArenaPickCount() { ++GetArenaBlock(4)[SrkPickCountAt]; }
int32_t CSaveData::GetArenaPickCount() { return GetArenaBlock(4)[SrkPickCountAt]; }
void CSaveData::AddArenaWaitCount(int32_t f) {
    // The count saturates: a wrap to 0 would drop a long-waiting fighter's weight.
    if (SrFighterOk(f) && GetArenaBlock(4)[SrkWaitCountAt + uint32_t(f)] < 255) ++GetArenaBlock(4)[SrkWaitCountAt + uint32_t(f)];
}
int32_t CSaveData::GetArenaWaitCount(int32_t f) { return SrFighterOk(f) ? GetArenaBlock(4)[SrkWaitCountAt + uint32_t(f)] : 0; }
void CSaveData::ClearArenaWaitCount(int32_t f) {
    if (SrFighterOk(f)) GetArenaBlock(4)[SrkWaitCountAt + uint32_t(f)] = 0;
}

// ---- chase records

int32_t CSaveData::GetChaseRecordTime(const char* name, int32_t rank) {
    // The leading :: selects the free function; without it the name would resolve to this member,
    // which takes other arguments. The difficulty is read from the save image on every call, so
    // the records used follow its current value.
    return ::GetChaseRecordTime(Section(9), m_image[game_data::kDifficultyAt], name, rank);
}

int32_t CSaveData::RecordChaseTime(const char* name, int32_t time) {
    return ::RecordChaseTime(Section(9), m_image[game_data::kDifficultyAt], name, time);
}
