/*
 * Answers questions about the ten hostesses from two stores: named story flags, reached through
 * HostessStoryTable, and saved records, reached through GetHostessRecordBytes. The record getters
 * fall back to a neutral value when the index is out of range or no save data is loaded, so a "no
 * hostess" index can be passed straight in. The searches scan upward from hostess 0 and stop at
 * the first match. The last part links the raised hostesses to the other game's girl records,
 * which supply their hair and dress.
 */
#include "src/minigame/01Cabaret/cabaret_records.h"

#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {

// Words 3-15 of a row that counts up from a first slot.
constexpr uint16_t W(uint16_t first, int n) { return uint16_t(first + n); }

}  // namespace

// Row h belongs to hostess h and the columns follow HostessStoryWord; word 5 of hostess 0 is
// W(186, 2), slot 188. In rows 5 and 6 word 15 is written out because it leaves the run: W(152,
// 12) would give 164 instead of 165, and W(133, 12) 145 instead of 147.
const uint16_t HostessStoryTable[kCabaretHostesses][20] = {
    {184, 185, 200, W(186, 0), W(186, 1), W(186, 2), W(186, 3), W(186, 4), W(186, 5), W(186, 6), W(186, 7), W(186, 8),
     W(186, 9), W(186, 10), W(186, 11), W(186, 12), 869, 15, 25, 35},
    {201, 202, 217, W(203, 0), W(203, 1), W(203, 2), W(203, 3), W(203, 4), W(203, 5), W(203, 6), W(203, 7), W(203, 8),
     W(203, 9), W(203, 10), W(203, 11), W(203, 12), 870, 16, 26, 36},
    {218, 219, 234, W(220, 0), W(220, 1), W(220, 2), W(220, 3), W(220, 4), W(220, 5), W(220, 6), W(220, 7), W(220, 8),
     W(220, 9), W(220, 10), W(220, 11), W(220, 12), 871, 17, 27, 37},
    {167, 168, 183, W(169, 0), W(169, 1), W(169, 2), W(169, 3), W(169, 4), W(169, 5), W(169, 6), W(169, 7), W(169, 8),
     W(169, 9), W(169, 10), W(169, 11), W(169, 12), 868, 14, 24, 34},
    {113, 114, 130, W(115, 0), W(115, 1), W(115, 2), W(115, 3), W(115, 4), W(115, 5), W(115, 6), W(115, 7), W(115, 8),
     W(115, 9), W(115, 10), W(115, 11), W(115, 12), 865, 11, 21, 31},
    {150, 151, 166, W(152, 0), W(152, 1), W(152, 2), W(152, 3), W(152, 4), W(152, 5), W(152, 6), W(152, 7), W(152, 8),
     W(152, 9), W(152, 10), W(152, 11), 165, 867, 13, 23, 33},
    {131, 132, 149, W(133, 0), W(133, 1), W(133, 2), W(133, 3), W(133, 4), W(133, 5), W(133, 6), W(133, 7), W(133, 8),
     W(133, 9), W(133, 10), W(133, 11), 147, 866, 12, 22, 32},
    {236, 237, 252, W(238, 0), W(238, 1), W(238, 2), W(238, 3), W(238, 4), W(238, 5), W(238, 6), W(238, 7), W(238, 8),
     W(238, 9), W(238, 10), W(238, 11), W(238, 12), 872, 19, 29, 39},
    {254, 255, 270, W(256, 0), W(256, 1), W(256, 2), W(256, 3), W(256, 4), W(256, 5), W(256, 6), W(256, 7), W(256, 8),
     W(256, 9), W(256, 10), W(256, 11), W(256, 12), 873, 20, 30, 40},
    {272, 273, 288, W(274, 0), W(274, 1), W(274, 2), W(274, 3), W(274, 4), W(274, 5), W(274, 6), W(274, 7), W(274, 8),
     W(274, 9), W(274, 10), W(274, 11), W(274, 12), 874, 18, 28, 38},
};

// Hostess 3's record starts at 8 + 72 * 3 = 224 in the section. The pointer leads into the save
// data itself, so a HostessSaveRecord built on it writes there directly.
uint8_t* GetHostessRecordBytes(int32_t h) {
    if (h < 0 || h >= kCabaretHostesses || g_pSaveData == nullptr) return nullptr;
    return g_pSaveData->Section(kHostessRecordSection) + kHostessRecordsAt + HostessSaveRecord::kBytes * uint32_t(h);
}

uint8_t* GetHostessSaveRecord(int32_t h) { return GetHostessRecordBytes(h); }

bool HostessStoryHolds(int32_t h, int32_t word) {
    // Words 17-19 are refused because they hold counter slots, which must not reach the flag calls
    // as flag numbers.
    if (h < 0 || h >= kCabaretHostesses || word < 0 || word > kStoryMailWaiting) return false;
    return CScenarioState::TestNamedFlag(HostessStoryTable[h][word], 1) != 0;
}

void SetHostessStory(int32_t h, int32_t word, int32_t value) {
    if (h < 0 || h >= kCabaretHostesses || word < 0 || word > kStoryMailWaiting) return;
    CScenarioState::SetNamedFlag(HostessStoryTable[h][word], value);
}

int32_t GetActiveHostessIndex() {
    for (int32_t h = 0; h < kCabaretHostesses; ++h)
        if (HostessStoryHolds(h, kStoryActive)) return h;
    return kCabaretNoHostess;
}

int32_t FindFlaggedCurrentHostess() {
    for (int32_t h = 0; h < kCabaretHostesses; ++h)
        if (HostessStoryHolds(h, kStoryCurrent)) return h;
    return kCabaretNoHostess;
}

// A miss gives -1 here, not the kCabaretNoHostess of the two searches above, so callers must test
// for the right value. Without save data the record test fails for each hostess and the result is
// -1 as well.
int32_t FindAccompanyingHostess() {
    for (int32_t h = 0; h < kCabaretHostesses; ++h) {
        if (!HostessStoryHolds(h, kStoryBStarted) || !HostessStoryHolds(h, kStoryB1)) continue;
        uint8_t* bytes = GetHostessRecordBytes(h);
        if (bytes != nullptr && !HostessSaveRecord(bytes).Has(kHostessStoryBDone)) return h;
    }
    return -1;
}

uint64_t GetHostessAccessoryMask(int32_t h) {
    uint8_t* b = GetHostessRecordBytes(h);
    return b != nullptr ? HostessSaveRecord(b).AccessoryMask() : 0;
}

uint8_t GetHostessCostume(int32_t h) {
    uint8_t* b = GetHostessRecordBytes(h);
    return b != nullptr ? HostessSaveRecord(b).Costume() : 0xFF;
}

// A colour counts only together with a costume: while the costume byte is 0xFF the stored colour
// is ignored and 0 comes back.
uint8_t GetHostessCostumeColour(int32_t h) {
    uint8_t* b = GetHostessRecordBytes(h);
    return b != nullptr && HostessSaveRecord(b).Costume() != 0xFF ? HostessSaveRecord(b).CostumeColour() : 0;
}

uint8_t GetHostessImage(int32_t h) {
    uint8_t* b = GetHostessRecordBytes(h);
    return b != nullptr ? HostessSaveRecord(b).Image() : 0;
}

bool IsSpecialEndingDue(int32_t h) {
    uint8_t* b = GetHostessRecordBytes(h);
    if (b == nullptr) return false;
    const HostessSaveRecord r(b);
    // Has() wants all three bits at once. ChooseNormalTalkTopic sets 0x4000 and 0x20000 when topic
    // groups 4 and 5 are finished or empty, and 0x40000 when the special topic is used or absent.
    return r.Has(0x4000 | 0x20000 | 0x40000) && !HostessStoryHolds(h, kStoryFinalBlocked) &&
           !HostessStoryHolds(h, kStoryFinalReached) && r.Affection() >= 80;
}

int32_t CabaretMoney() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(0) : 0; }

void CabaretAddMoney(int32_t amount, bool shown) {
    if (g_pSaveData == nullptr) return;
    g_pSaveData->AddCounter(0, amount, shown ? 1u : 0x80000000u, 0, 4);
}

namespace {

// The hair style and the dress number among a raised hostess's appearance selections.
constexpr uint32_t kRaisedHairStyleAt = cabaiku_block::kSelectionsAt;
constexpr uint32_t kRaisedDressAt = cabaiku_block::kSelectionsAt + 2;
constexpr int32_t kRaisedHostesses = 3;
// Gives slots 235, 253 and 271 for i = 0 to 2. The slot after each (236, 254, 272) is word 0 in
// the HostessStoryTable row of hostess 7 + i.
constexpr int32_t kRaisedStorySlot = 235;
constexpr int32_t kRaisedStoryStride = 18;

}  // namespace

uint8_t GetHostessCurrentImage(int32_t h) {
    const uint8_t image = GetHostessImage(h);
    // Only indices 7-9 map to girl records 0-2, so any other index must return here even when its
    // image is 0.
    if (image != 0 || h < kFirstRaisedHostess || h >= kFirstRaisedHostess + kRaisedHostesses) return image;
    const CabaikuGirlRecord girl = GetCabaikuGirlRecord(h - kFirstRaisedHostess);
    return girl.IsValid() ? uint8_t(girl.Selection(kRaisedHairStyleAt)) : image;
}

void DressRaisedHostesses() {
    for (int32_t i = 0; i < kRaisedHostesses; ++i) {
        const int32_t slot = kRaisedStorySlot + kRaisedStoryStride * i;
        if (CScenarioState::TestNamedFlag(slot, 1) == 0 && CScenarioState::TestNamedFlag(slot + 1, 1) == 0) continue;
        CabaikuGirlRecord girl = GetCabaikuGirlRecord(i);
        // Only -1 is replaced, so a dress already chosen is kept and repeated calls change nothing
        // more. Girl 2 goes from -1 to 2 once.
        if (girl.IsValid() && girl.Selection(kRaisedDressAt) == -1) girl.SetSelection(kRaisedDressAt, i);
    }
}

void SyncCabaretStoryFlags() { DressRaisedHostesses(); }
