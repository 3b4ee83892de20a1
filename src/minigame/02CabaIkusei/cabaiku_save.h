// The club-training block of the game data: one 192-byte record per trainable hostess, the shared training
// state and seven appearance presets, all little-endian and reached through explicit byte access (the block
// is saved whole with the game data). Also the colour encoding of the make-up entries.
#pragma once

#include <cstddef>
#include <cstdint>

// Offsets from the start of the game data record, and inside the block's records.
namespace cabaiku_block {
constexpr uint32_t kGirlsAt = 56088;
constexpr uint32_t kGirlBytes = 192;
constexpr int32_t kGirls = 4;
constexpr uint32_t kStateAt = 56856;
constexpr uint32_t kStateBytes = 48;
constexpr uint32_t kPresetsAt = 56904;
constexpr uint32_t kPresetBytes = 152;
constexpr int32_t kPresets = 7;
constexpr uint32_t kBlockEnd = 57968;
constexpr int32_t kSection = 17;  // the game-data section that holds the block
constexpr uint32_t kSectionAt = 56080;

// Inside a hostess record.
constexpr uint32_t kColoursAt = 0;  // eleven entries of four int16: hue, saturation, value, alpha
constexpr int32_t kColourRows = 11;
constexpr uint32_t kAppearanceStyleAt = 88;  // four int16: neat, gorgeous, idol, gal
constexpr uint32_t kSelectionsAt = 96;       // 22 int8
constexpr uint32_t kWornMaskAt = 120;        // uint64
constexpr uint32_t kAppearanceBytes = 128;
constexpr uint32_t kValuesAt = 128;  // the 60-byte name-and-values part the office snapshots
constexpr uint32_t kValuesBytes = 60;
// Inside the name-and-values part (add kValuesAt for the record offset).
constexpr uint32_t kNameAt = 0;
constexpr uint32_t kNameBytes = 32;
constexpr uint32_t kMotivationAt = 32;
constexpr uint32_t kStressAt = 34;
constexpr uint32_t kLooksAt = 36;
constexpr uint32_t kIntelligenceAt = 38;
constexpr uint32_t kConversationAt = 40;
constexpr uint32_t kDefinedStyleAt = 42;
constexpr uint32_t kDominantStyleAt = 43;
constexpr uint32_t kStoredStyleAt = 44;  // four int16: neat, gorgeous, idol, gal
constexpr uint32_t kLuckAt = 52;
constexpr uint32_t kRegularsAt = 54;
constexpr uint32_t kSalesAt = 56;
constexpr uint32_t kRankAt = 58;

// Inside the training state.
constexpr uint32_t kCurrentHostessAt = 0;
constexpr uint32_t kOwnedItemsAt = 8;
constexpr uint32_t kOwnedColoursAt = 24;
constexpr uint32_t kDayCountAt = 40;
constexpr uint32_t kSequenceByteAt = 41;
constexpr uint32_t kUnlockStepAt = 42;
constexpr uint32_t kRankLossAt = 43;
constexpr uint32_t kFlagWordAt = 44;

// Inside a preset: the appearance follows 24 bytes the training code leaves alone.
constexpr uint32_t kPresetAppearanceAt = 24;
}  // namespace cabaiku_block

constexpr int16_t kCabaikuValueMax = 10000;
constexpr int16_t kCabaikuRegularsMax = 1000;
constexpr int16_t kCabaikuWorstRank = 30;
constexpr uint8_t kCabaikuLastDay = 100;

uint16_t CabaikuRead16(const uint8_t* at);
void CabaikuWrite16(uint8_t* at, uint16_t value);

// The name and values of a hostess: bytes 128-187 of her record, or the office's 60-byte copy of them.
class CabaikuValues {
public:
    explicit CabaikuValues(uint8_t* bytes = nullptr) : m_bytes(bytes) {}
    bool IsValid() const { return m_bytes != nullptr; }
    uint8_t* Bytes() const { return m_bytes; }

    int16_t Get(uint32_t at) const { return int16_t(CabaikuRead16(m_bytes + at)); }
    void Set(uint32_t at, int32_t value) { CabaikuWrite16(m_bytes + at, uint16_t(int16_t(value))); }
    int16_t Motivation() const { return Get(cabaiku_block::kMotivationAt); }
    int16_t Stress() const { return Get(cabaiku_block::kStressAt); }
    int16_t Looks() const { return Get(cabaiku_block::kLooksAt); }
    int16_t Intelligence() const { return Get(cabaiku_block::kIntelligenceAt); }
    int16_t Conversation() const { return Get(cabaiku_block::kConversationAt); }
    int16_t Luck() const { return Get(cabaiku_block::kLuckAt); }
    int16_t Regulars() const { return Get(cabaiku_block::kRegularsAt); }
    int16_t Sales() const { return Get(cabaiku_block::kSalesAt); }
    int16_t Rank() const { return Get(cabaiku_block::kRankAt); }
    int16_t StoredStyle(int32_t style) const { return Get(cabaiku_block::kStoredStyleAt + 2 * uint32_t(style & 3)); }
    // The defined and the dominant style, 0-3; a saved byte outside that range reads as 0 (neat), so that no
    // caller indexes a four-style table with it.
    uint8_t DefinedStyle() const { return Style(cabaiku_block::kDefinedStyleAt); }
    uint8_t DominantStyle() const { return Style(cabaiku_block::kDominantStyleAt); }
    // The first byte of the name is zero when the built-in name is used.
    const uint8_t* Name() const { return m_bytes + cabaiku_block::kNameAt; }

private:
    uint8_t Style(uint32_t at) const { return m_bytes[at] <= 3 ? m_bytes[at] : 0; }
    uint8_t* m_bytes;
};

// One hostess's 192-byte record.
class CabaikuGirlRecord {
public:
    explicit CabaikuGirlRecord(uint8_t* bytes = nullptr) : m_bytes(bytes) {}
    bool IsValid() const { return m_bytes != nullptr; }
    uint8_t* Bytes() const { return m_bytes; }
    CabaikuValues Values() const { return CabaikuValues(m_bytes + cabaiku_block::kValuesAt); }
    // Colour entry of make-up row r: hue, saturation, value, alpha (k 0-3).
    int16_t Colour(int32_t row, int32_t k) const;
    void SetColour(int32_t row, const int16_t (&entry)[4]);
    // Style value of the appearance (bytes 88-95), 0-3 neat, gorgeous, idol, gal.
    int16_t AppearanceStyle(int32_t style) const;
    int8_t Selection(uint32_t recordOffset) const { return int8_t(m_bytes[recordOffset]); }
    void SetSelection(uint32_t recordOffset, int32_t value) { m_bytes[recordOffset] = uint8_t(value); }
    uint64_t WornMask() const;

private:
    uint8_t* m_bytes;
};

// The training state shared by the four hostesses.
class CabaikuTrainingState {
public:
    explicit CabaikuTrainingState(uint8_t* bytes = nullptr) : m_bytes(bytes) {}
    bool IsValid() const { return m_bytes != nullptr; }
    uint8_t* Bytes() const { return m_bytes; }
    // The stored index as saved (any int32).
    int32_t StoredHostess() const;
    void SetCurrentHostess(int32_t index);
    uint8_t DayCount() const { return m_bytes[cabaiku_block::kDayCountAt]; }
    void SetDayCount(uint8_t day) { m_bytes[cabaiku_block::kDayCountAt] = day; }
    uint8_t SequenceByte() const { return m_bytes[cabaiku_block::kSequenceByteAt]; }
    void SetSequenceByte(uint8_t v) { m_bytes[cabaiku_block::kSequenceByteAt] = v; }
    uint8_t RankLoss() const { return m_bytes[cabaiku_block::kRankLossAt]; }
    void SetRankLoss(uint8_t v) { m_bytes[cabaiku_block::kRankLossAt] = v; }
    uint32_t FlagWord() const;
    void SetFlagWord(uint32_t word);

private:
    uint8_t* m_bytes;
};

// The index of the hostess being raised, always 0-3: a saved value outside that range reads as 0.
int32_t GetCabaikuCurrentHostess();
CabaikuGirlRecord GetCurrentCabaikuGirl();
// Hostess n (0-3); an invalid record (no bytes) for any other n or without save data.
CabaikuGirlRecord GetCabaikuGirlRecord(int32_t n);
CabaikuTrainingState GetCabaikuTrainingState();
// Preset n's 152 bytes for n below 7, null otherwise.
uint8_t* GetCabaikuPreset(int32_t n);
// True when the current hostess is the fourth (index 3).
bool IsCabaikuFourthHostess();
// Named counter slot 57 sign-extended from 16 bits.
int32_t GetCabaikuNamedCounter();

// Colour entries: degrees 0-360, percent 0-100, value -100..100, alpha 0-1, each scaled to 16384 and truncated
// toward zero; decoding reverses the scale.
void EncodeCabaikuColour(float degrees, float percent, float value, float alpha, int16_t (&out)[4]);
void DecodeCabaikuColour(const int16_t (&entry)[4], float (&out)[4]);

// trunc(min(value / 10000 x 4, 4)): the 0-4 level shown for looks, intelligence and conversation.
int32_t CabaikuLevel(int32_t value);
