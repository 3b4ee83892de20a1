/*
 * Turns offsets of the club-training block into pointers into the live save section and reads or
 * writes little-endian values there byte by byte. Block lookups share one helper that answers null
 * without save data, and the records returned are thin views over that memory, so a setter changes
 * the save data at once. Test a view with IsValid before using its fields, since the accessors
 * here do not check the pointer. The saved hostess index is checked when read, not when written.
 * The colour and level conversions at the end are plain arithmetic and touch no save data.
 */
#include "src/minigame/02CabaIkusei/cabaiku_save.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {
namespace cabaiku_save {

constexpr float kColourScale = 16384.0f;
constexpr int32_t kCabaikuCounterSlot = 57;

// Offsets count from the start of the game data record while the section begins at 56080, so that
// base is taken off: the first hostess at 56088 lands 8 bytes into the section, the training state
// at 56856 lands 776 bytes in.
uint8_t* Block(uint32_t recordOffset) {
    if (g_pSaveData == nullptr) return nullptr;
    uint8_t* section = g_pSaveData->Section(cabaiku_block::kSection);
    return section != nullptr ? section + (recordOffset - cabaiku_block::kSectionAt) : nullptr;
}

// Truncates toward zero and keeps the low 16 bits. A real past the 32-bit range, or no number, gives 0, as the
// swatch bytes of the same table do (and as the conversion's out-of-range answer would).
int16_t Trunc16(float v) {
    // The range test is negated so that NaN, which fails both comparisons, is caught too;
    // converting such a value to int32_t would be undefined. 40000 passes and wraps to -25536 in
    // 16 bits.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return int16_t(int32_t(std::trunc(v)));
}

}  // namespace cabaiku_save
}  // namespace

uint16_t CabaikuRead16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
void CabaikuWrite16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

int16_t CabaikuGirlRecord::Colour(int32_t row, int32_t k) const {
    if (row < 0 || row >= cabaiku_block::kColourRows || k < 0 || k > 3) return 0;
    // Eight bytes per row and two per component: row 2, k 1 is read at byte 18.
    return int16_t(CabaikuRead16(m_bytes + cabaiku_block::kColoursAt + 8 * uint32_t(row) + 2 * uint32_t(k)));
}

void CabaikuGirlRecord::SetColour(int32_t row, const int16_t (&entry)[4]) {
    if (row < 0 || row >= cabaiku_block::kColourRows) return;
    for (uint32_t k = 0; k < 4; ++k)
        CabaikuWrite16(m_bytes + cabaiku_block::kColoursAt + 8 * uint32_t(row) + 2 * k, uint16_t(entry[k]));
}

int16_t CabaikuGirlRecord::AppearanceStyle(int32_t style) const {
    return int16_t(CabaikuRead16(m_bytes + cabaiku_block::kAppearanceStyleAt + 2 * uint32_t(style & 3)));
}

uint64_t CabaikuGirlRecord::WornMask() const {
    uint64_t v = 0;
    // The byte is widened before the shift because shifts here reach 56, past the width of int.
    for (uint32_t i = 0; i < 8; ++i) v |= uint64_t(m_bytes[cabaiku_block::kWornMaskAt + i]) << (8 * i);
    return v;
}

int32_t CabaikuTrainingState::StoredHostess() const {
    const uint8_t* p = m_bytes + cabaiku_block::kCurrentHostessAt;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Stores any index unchanged; GetCabaikuCurrentHostess reads one outside 0-3 back as 0.
void CabaikuTrainingState::SetCurrentHostess(int32_t index) {
    uint8_t* p = m_bytes + cabaiku_block::kCurrentHostessAt;
    for (uint32_t i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(index) >> (8 * i));
}

uint32_t CabaikuTrainingState::FlagWord() const {
    const uint8_t* p = m_bytes + cabaiku_block::kFlagWordAt;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void CabaikuTrainingState::SetFlagWord(uint32_t word) {
    uint8_t* p = m_bytes + cabaiku_block::kFlagWordAt;
    for (uint32_t i = 0; i < 4; ++i) p[i] = uint8_t(word >> (8 * i));
}

int32_t GetCabaikuCurrentHostess() {
    const CabaikuTrainingState state = GetCabaikuTrainingState();
    if (!state.IsValid()) return 0;
    // A damaged save must not pick a record outside the four.
    const int32_t n = state.StoredHostess();
    return n >= 0 && n < cabaiku_block::kGirls ? n : 0;
}

CabaikuGirlRecord GetCurrentCabaikuGirl() { return GetCabaikuGirlRecord(GetCabaikuCurrentHostess()); }

CabaikuGirlRecord GetCabaikuGirlRecord(int32_t n) {
    if (n < 0 || n >= cabaiku_block::kGirls) return CabaikuGirlRecord();
    uint8_t* at = cabaiku_save::Block(cabaiku_block::kGirlsAt + cabaiku_block::kGirlBytes * uint32_t(n));
    return CabaikuGirlRecord(at);
}

CabaikuTrainingState GetCabaikuTrainingState() {
    return CabaikuTrainingState(cabaiku_save::Block(cabaiku_block::kStateAt));
}

uint8_t* GetCabaikuPreset(int32_t n) {
    if (n < 0 || n >= cabaiku_block::kPresets) return nullptr;
    // Preset 6 starts at 57816 and its 152 bytes end exactly at kBlockEnd, so a larger n would
    // leave the block.
    return cabaiku_save::Block(cabaiku_block::kPresetsAt + cabaiku_block::kPresetBytes * uint32_t(n));
}

bool IsCabaikuFourthHostess() { return GetCabaikuCurrentHostess() == 3; }

int32_t GetCabaikuNamedCounter() {
    // Narrowing to 16 bits first makes a counter of 65535 read as -1.
    return int32_t(int16_t(uint16_t(CScenarioState::GetNamedCounter(cabaiku_save::kCabaikuCounterSlot))));
}

void EncodeCabaikuColour(float degrees, float percent, float value, float alpha, int16_t (&out)[4]) {
    using cabaiku_save::kColourScale;
    out[0] = cabaiku_save::Trunc16(degrees / 360.0f * kColourScale);
    out[1] = cabaiku_save::Trunc16(percent / 100.0f * kColourScale);
    // The signed value is shifted to start at zero: -100 gives 0, 0 gives 8192 and 100 gives
    // 16384.
    out[2] = cabaiku_save::Trunc16((value / 200.0f + 0.5f) * kColourScale);
    out[3] = cabaiku_save::Trunc16(alpha * kColourScale);
}

void DecodeCabaikuColour(const int16_t (&entry)[4], float (&out)[4]) {
    // The scale is a power of two, so its inverse is exact; a round trip loses chiefly what
    // encoding truncates, at most about 0.022 degrees of hue.
    constexpr float kInverse = 1.0f / cabaiku_save::kColourScale;
    out[0] = float(entry[0]) * kInverse * 360.0f;
    out[1] = float(entry[1]) * kInverse * 100.0f;
    out[2] = (float(entry[2]) * kInverse - 0.5f) * 200.0f;
    out[3] = float(entry[3]) * kInverse;
}

int32_t CabaikuLevel(int32_t value) {
    // Just the top is capped: 7499 gives 2, 7500 gives 3, 12000 gives 4, but -5000 gives -2.
    return int32_t(std::trunc(std::min(float(value) / 10000.0f * 4.0f, 4.0f)));
}
