// The stage's configuration slots: the weather and water blocks of the common area, collected by their
// four-letter tag, handed to their effects when the stage has loaded and released when it unloads; and the
// developer routine that writes a block back to a ".sfg" file (16-byte header, big-endian size, data).
#pragma once

#include <cstddef>
#include <cstdint>

namespace stage {

constexpr uint32_t kConfigSlotCount = 6;
constexpr size_t kSfgHeaderSize = 16;

// A loaded configuration file as the slots see it: its bytes and its load result (1 = success).
struct StageConfigFile {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t result = 0;
};

// What an effect is handed: the slot, the data size and the data after the header.
struct StageConfigRecord {
    int32_t slot = 0;
    uint32_t size = 0;
    const uint8_t* data = nullptr;
};

// The effects that take slots 1, 3, 4 and 5 and release them. Null members take nothing.
struct StageConfigTakers {
    void (*rainLines)(const StageConfigRecord*) = nullptr;   // slot 1 "SRNL"
    void (*reflection)(const StageConfigRecord*) = nullptr;  // slot 3 "REFL"
    void (*rainFilter)(const StageConfigRecord*) = nullptr;  // slot 4 "RFIL"
    void (*snow)(const StageConfigRecord*) = nullptr;        // slot 5 "SNOW"
    void (*releaseRainLines)() = nullptr;
    void (*releaseReflection)() = nullptr;
    void (*releaseRainFilter)() = nullptr;
    void (*releaseSnow)() = nullptr;
};

// The effects' takers of the stage's records: the rain filter (slot 4), the reflection (slot 3) and the snow
// (slot 5), each released with the stage.
StageConfigTakers StageEffectConfigTakers();

// The tag as its four bytes in memory order ("SNOW" -> 'S','N','O','W').
uint32_t ConfigTagValue(const char* fourLetters);

// Checks a ".sfg" image: at least the header, and a size field that fits in what follows it.
bool ParseStageConfig(const uint8_t* data, size_t size, uint32_t* tag, StageConfigRecord* record);

struct StageConfigSlots {
    StageConfigSlots();
    // Stores every successfully loaded, well-formed file in the slot of its tag (unknown tags: slot 0); a
    // later file with the same tag replaces an earlier one. Malformed files are skipped and reported.
    void Fill(const StageConfigFile* files, uint32_t count);
    // Hands every slot with a taker its record, or null when it is empty.
    void Apply(const StageConfigTakers& takers) const;
    // Releases slots 1, 3, 4 and 5 in that order, then clears all six.
    void Release(const StageConfigTakers& takers);
    uint32_t SlotOfTag(uint32_t tag) const;

    const StageConfigFile* slots[kConfigSlotCount];
    uint32_t tags[kConfigSlotCount];
};

// Writes "<root>middle_file/stage/<folder>/ARCMN/<folder>_<tag>.sfg" for the record and shows the result in
// a message box (caption "StageConfig"). Returns true when the whole file was written. `root` may be "" or a
// folder ending in '/'.
bool SaveStageConfigFile(const char* root, int32_t stageId, const StageConfigSlots& slots,
                         const StageConfigRecord& record);

}  // namespace stage
