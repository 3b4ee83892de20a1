// What a club visit leaves in the game: the bill of the running visit, the ten hostesses' saved records in
// the game data, the table of story flags and counters of each hostess, and the queries other games ask
// (which hostess is active, a hostess's costume and accessories).
#pragma once

#include <cstdint>
#include <cstring>

#include "src/minigame/01Cabaret/cabaret_param.h"

// The bill of the running visit; one instance, outside any action, so every reader sees the same bill.
struct CabaretVisitBill {
    uint16_t talkCounter = 0;
    int32_t runningMoney = 0;
    int32_t setCharge = 0;
    int32_t serviceCharge = 0;
    int32_t nominationFee = 0;
    int32_t foodAndDrink = 0;
    int32_t food = 0;

    int32_t Total() const { return setCharge + serviceCharge + nominationFee + foodAndDrink + food; }
};
inline CabaretVisitBill g_CabaretVisitBill;

// Record flags of a hostess's saved record.
constexpr uint64_t kHostessStoryADone = 0x1;
constexpr uint64_t kHostessStoryBDone = 0x2;
constexpr uint64_t kHostessFinalReached = 0x4;
constexpr uint64_t kHostessAffection32 = 0x20;
constexpr uint64_t kHostessGroup3Closed = 0x400;
constexpr uint64_t kHostessGroup5Closed = 0x8000;
constexpr uint64_t kHostessSpecialUsed = 0x40000;
constexpr uint64_t kHostessGaze32 = 0x80000;
constexpr uint64_t kHostessGaze56 = 0x100000;
constexpr uint64_t kHostessRumour40 = 0x200000;
constexpr uint64_t kHostessRumour64 = 0x400000;
constexpr uint64_t kHostessMailKey0 = 0x800000;  // keys 0-4: this bit shifted by 0-4
constexpr uint64_t kHostessFinalKey = uint64_t(1) << 28;
constexpr uint64_t kHostessFreeKey = uint64_t(1) << 29;
constexpr uint64_t kHostessDressPending = uint64_t(1) << 33;
constexpr uint64_t kHostessImagePending = uint64_t(1) << 34;

// One hostess's 72-byte record inside the game data (little-endian fields, read and written byte-wise).
class HostessSaveRecord {
public:
    static constexpr uint32_t kBytes = 72;
    explicit HostessSaveRecord(uint8_t* bytes) : p(bytes) {}
    uint8_t* Bytes() const { return p; }

    int8_t Affection() const { return int8_t(p[0]); }
    void SetAffection(int32_t v) { p[0] = uint8_t(int8_t(v)); }
    int8_t MaxAffection() const { return int8_t(p[1]); }
    void SetMaxAffection(int32_t v) { p[1] = uint8_t(int8_t(v)); }
    uint64_t PresentMask() const { return Get64(8); }
    void SetPresentMask(uint64_t v) { Put64(8, v); }
    uint32_t SeenMask() const { return Get32(16); }
    void SetSeenMask(uint32_t v) { Put32(16, v); }
    uint64_t Flags() const { return Get64(24); }
    void SetFlags(uint64_t v) { Put64(24, v); }
    bool Has(uint64_t bits) const { return (Flags() & bits) == bits; }
    void Set(uint64_t bits) { SetFlags(Flags() | bits); }
    void Clear(uint64_t bits) { SetFlags(Flags() & ~bits); }
    uint64_t RumourMask() const { return Get64(32); }
    void SetRumourMask(uint64_t v) { Put64(32, v); }
    uint8_t Image() const { return p[40]; }
    void SetImage(uint8_t v) { p[40] = v; }
    uint8_t Costume() const { return p[41]; }
    void SetCostume(uint8_t v) { p[41] = v; }
    uint8_t CostumeColour() const { return p[42]; }
    void SetCostumeColour(uint8_t v) { p[42] = v; }
    uint64_t AccessoryMask() const { return Get64(48); }
    void SetAccessoryMask(uint64_t v) { Put64(48, v); }
    uint32_t VisitCount() const { return Get32(56); }
    void SetVisitCount(uint32_t v) { Put32(56, v); }
    uint32_t TotalSpent() const { return Get32(60); }
    void SetTotalSpent(uint32_t v) { Put32(60, v); }
    uint16_t LastPresent() const { return uint16_t(p[64] | (p[65] << 8)); }
    void SetLastPresent(uint16_t v) {
        p[64] = uint8_t(v);
        p[65] = uint8_t(v >> 8);
    }
    uint8_t LastImageChoice() const { return p[66]; }
    void SetLastImageChoice(uint8_t v) { p[66] = v; }
    uint8_t UsedImageMask() const { return p[67]; }
    void SetUsedImageMask(uint8_t v) { p[67] = v; }
    uint8_t ImageCountdown() const { return p[68]; }
    void SetImageCountdown(uint8_t v) { p[68] = v; }

private:
    uint32_t Get32(uint32_t at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | p[at + uint32_t(i)];
        return v;
    }
    uint64_t Get64(uint32_t at) const { return uint64_t(Get32(at)) | (uint64_t(Get32(at + 4)) << 32); }
    void Put32(uint32_t at, uint32_t v) {
        for (uint32_t i = 0; i < 4; ++i) p[at + i] = uint8_t(v >> (8 * i));
    }
    void Put64(uint32_t at, uint64_t v) {
        Put32(at, uint32_t(v));
        Put32(at + 4, uint32_t(v >> 32));
    }
    uint8_t* p;
};

// Where the ten records sit: section 16 of the game data, 8 bytes in, 72 bytes each.
constexpr int32_t kHostessRecordSection = 16;
constexpr uint32_t kHostessRecordsAt = 8;
// The bytes of hostess h's record; null without save data or for an index outside 0-9.
uint8_t* GetHostessRecordBytes(int32_t h);

// The story words of each hostess: words 0-16 named flag slots, 17-19 named counter slots.
enum HostessStoryWord : int32_t {
    kStoryServedFree = 0, kStoryCurrent = 1, kStoryHelp = 2, kStoryOwn = 3, kStoryEventPending = 4,
    kStoryActive = 5, kStoryAStarted = 6, kStoryA1 = 7, kStoryA2 = 8, kStoryA3 = 9, kStoryBStarted = 10,
    kStoryB1 = 11, kStoryB2 = 12, kStoryB3 = 13, kStoryFinalBlocked = 14, kStoryFinalReached = 15,
    kStoryMailWaiting = 16, kStoryCounterA = 17, kStoryCounterB = 18, kStoryCounterFinal = 19,
};
extern const uint16_t HostessStoryTable[kCabaretHostesses][20];
// Whether story word w of hostess h holds; false for an index outside 0-9.
bool HostessStoryHolds(int32_t h, int32_t word);
void SetHostessStory(int32_t h, int32_t word, int32_t value);

// Named story slots of the visit.
constexpr int32_t kClubFlagVisit = 879;
constexpr int32_t kClubFlagFreeVisit = 107;
constexpr int32_t kClubFlagDiscount = 1133;
constexpr int32_t kClubFlagStoryPending = 1607;
constexpr uint16_t kClubDiscountTicket = 67;

// The first hostess 0-9 whose story word 5 holds; 11 when none.
int32_t GetActiveHostessIndex();
// The first hostess 0-9 whose story word 1 holds; 11 when none.
int32_t FindFlaggedCurrentHostess();
// The first hostess whose story words 10 and 11 hold and whose record bit 1 is clear; -1 when none.
int32_t FindAccompanyingHostess();
uint64_t GetHostessAccessoryMask(int32_t h);
uint8_t GetHostessCostume(int32_t h);
uint8_t GetHostessCostumeColour(int32_t h);
uint8_t GetHostessImage(int32_t h);
// The bytes of the record (null above 9); see HostessSaveRecord for the fields.
uint8_t* GetHostessSaveRecord(int32_t h);
// Hostesses 7-9 are the three raised in the club-training game (raised hostess h - 7).
constexpr int32_t kFirstRaisedHostess = 7;
// The hair style hostess h wears: her record's image byte, or, while that is 0 for a raised hostess, the
// hair style the club-training game gave her.
uint8_t GetHostessCurrentImage(int32_t h);
// Raised hostess i whose story slot 235 + 18i or 236 + 18i is set leaves her everyday clothes (dress -1)
// for dress number i.
void DressRaisedHostesses();
// The cabaret's state brought in line with the story flags after the story has been set from outside (a jump
// into a scenario): of what the club keeps, the raised hostesses' dress follows story slots.
void SyncCabaretStoryFlags();
// Record flags 0x4000, 0x20000, 0x40000 set, story words 14 and 15 clear, affection at least 80.
bool IsSpecialEndingDue(int32_t h);

// Money of the current protagonist (counter 0): silent changes pass the no-notice flag.
int32_t CabaretMoney();
void CabaretAddMoney(int32_t amount, bool shown);
