/*
 * Sorts loaded configuration files into six slots by tag, passes their data to the weather and
 * reflection effects, and can write a block back to disk. Fill checks each file and keeps a
 * pointer to its record; Apply parses the slots again and calls the takers; Release lets the
 * effects go before it clears the slots. Nothing is copied on the way, so the file records and
 * their bytes must stay alive while a slot or an effect uses them.
 */
#include "src/stage/stage_config.h"

#include <cstdio>
#include <cstring>

#include "engine/system/debug_output.h"
#include "platform/os/message_box.h"
#include "src/effect/effect_reflection.h"
#include "src/effect/weather_stage.h"
#include "src/stage/stage_names.h"

namespace stage {

namespace {
namespace stage_config_detail {

// The position in this list is the slot number, which Apply's cases and the saved file's name rely
// on.
const char* const kTagNames[kConfigSlotCount] = {"TEST", "SRNL", "SRFL", "REFL", "RFIL", "SNOW"};

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace stage_config_detail
}  // namespace

// Copies the bytes without regard to the machine's byte order. ParseStageConfig reads tags the
// same way, so the two values compare equal on any machine.
uint32_t ConfigTagValue(const char* fourLetters) {
    uint32_t v = 0;
    std::memcpy(&v, fourLetters, 4);
    return v;
}

bool ParseStageConfig(const uint8_t* data, size_t size, uint32_t* tag, StageConfigRecord* record) {
    if (data == nullptr || size < kSfgHeaderSize) return false;
    const uint32_t dataSize = stage_config_detail::ReadBigEndian32(data + 12);
    // The size test above keeps this subtraction from wrapping. A 48-byte file may declare up to
    // 32 data bytes; declaring fewer is accepted and the rest is ignored.
    if (dataSize > size - kSfgHeaderSize) return false;
    if (tag != nullptr) std::memcpy(tag, data, 4);
    if (record != nullptr) {
        record->size = dataSize;
        // Points into the caller's file image. The slot number is not set here; Apply fills it in.
        record->data = data + kSfgHeaderSize;
    }
    return true;
}

StageConfigSlots::StageConfigSlots() {
    for (uint32_t i = 0; i < kConfigSlotCount; ++i) {
        slots[i] = nullptr;
        tags[i] = ConfigTagValue(stage_config_detail::kTagNames[i]);
    }
}

uint32_t StageConfigSlots::SlotOfTag(uint32_t tag) const {
    for (uint32_t i = 0; i < kConfigSlotCount; ++i)
        if (tags[i] == tag) return i;
    return 0;
}

void StageConfigSlots::Fill(const StageConfigFile* files, uint32_t count) {
    if (files == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        const StageConfigFile& f = files[i];
        if (f.result != 1) continue;
        uint32_t tag = 0;
        if (!ParseStageConfig(f.data, f.size, &tag, nullptr)) {
            vqd::debug_printf_utf8("stage config: file %u of %u bytes is malformed and skipped\n", unsigned(i),
                                   unsigned(f.size));
            continue;
        }
        // Stores the address of the caller's array element, so that array must outlive the slot's
        // use.
        slots[SlotOfTag(tag)] = &f;
    }
}

void StageConfigSlots::Apply(const StageConfigTakers& takers) const {
    for (uint32_t i = 0; i < kConfigSlotCount; ++i) {
        StageConfigRecord record;
        const StageConfigRecord* given = nullptr;
        uint32_t tag = 0;
        if (slots[i] != nullptr && ParseStageConfig(slots[i]->data, slots[i]->size, &tag, &record)) {
            record.slot = int32_t(SlotOfTag(tag));
            // The record lives only for this pass of the loop: a taker may keep the data pointer
            // but not the record's address.
            given = &record;
        }
        void (*taker)(const StageConfigRecord*) = nullptr;
        switch (i) {
            case 1: taker = takers.rainLines; break;
            case 3: taker = takers.reflection; break;
            case 4: taker = takers.rainFilter; break;
            case 5: taker = takers.snow; break;
            default: break;
        }
        if (taker != nullptr) taker(given);
    }
}

void StageConfigSlots::Release(const StageConfigTakers& takers) {
    if (takers.releaseRainLines != nullptr) takers.releaseRainLines();
    if (takers.releaseReflection != nullptr) takers.releaseReflection();
    if (takers.releaseRainFilter != nullptr) takers.releaseRainFilter();
    if (takers.releaseSnow != nullptr) takers.releaseSnow();
    for (const StageConfigFile*& s : slots) s = nullptr;
}

bool SaveStageConfigFile(const char* root, int32_t stageId, const StageConfigSlots& slots,
                         const StageConfigRecord& record) {
    const char* folder = StageFolderName(stageId);
    // A slot number out of range falls back to slot 0, so the block is saved under "TEST".
    const uint32_t slot = record.slot >= 0 && uint32_t(record.slot) < kConfigSlotCount ? uint32_t(record.slot) : 0;
    const char* tagName = stage_config_detail::kTagNames[slot];
    char path[512];
    const int n = folder == nullptr ? -1
                                    : std::snprintf(path, sizeof path, "%smiddle_file/stage/%s/ARCMN/%s_%s.sfg",
                                                    root != nullptr ? root : "", folder, folder, tagName);
    // An unknown stage folder gives -1 and a path of 512 or more characters would be cut short;
    // either way no file is opened.
    bool ok = n > 0 && size_t(n) < sizeof path && (record.size == 0 || record.data != nullptr);
    // Chosen before the write, so a failed write still names its path in the message.
    const char* shownName = ok ? path : "";
    if (ok) {
        uint8_t header[kSfgHeaderSize] = {};
        std::memcpy(header, &slots.tags[slot], 4);
        stage_config_detail::WriteBigEndian32(header + 4, 2);
        stage_config_detail::WriteBigEndian32(header + 12, record.size);
        std::FILE* f = std::fopen(path, "wb");
        ok = f != nullptr;
        if (f != nullptr) {
            ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
            if (ok && record.size != 0) ok = std::fwrite(record.data, 1, record.size, f) == record.size;
            // The close comes first in the test so that it also runs after a failed write;
            // buffered data may fail to reach the disk only at this point.
            ok = (std::fclose(f) == 0) && ok;
            if (!ok) std::remove(path);  // never leave a short file that reads back as a block
        }
    }
    char text[256];
    std::snprintf(text, sizeof text, ok ? "ファイル(%s)を作成しました。" : "ファイル(%s)の書き込みに失敗しました。",
                  shownName);
    plat::os::message_box(text, "StageConfig", plat::os::kMbOk);
    return ok;
}

StageConfigTakers StageEffectConfigTakers() {
    // The weather's takers (rain filter, snow), then the reflection's.
    StageConfigTakers takers = WeatherStageConfigTakers();
    takers.reflection = [](const StageConfigRecord* r) {
        // An empty slot reaches the reflection as null data of size 0.
        SetReflectionParamFromData(r != nullptr ? r->data : nullptr, r != nullptr ? r->size : 0);
    };
    takers.releaseReflection = &ReleaseStageReflection;
    return takers;
}

}  // namespace stage
