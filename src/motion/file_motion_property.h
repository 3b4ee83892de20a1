// CFileMotionProperty: the loader of the motion property file "data/motion/property.bin", the list of every
// motion (motion ids), its name, the motion data files it plays (property indices), its effect file, its
// attributes and its timed event windows. The loaded file is checked whole and parsed into native records;
// the raw bytes are not used afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/file/file_base.h"

namespace Motion {

// One 16-byte entry of an alternatives list (layer entries) or of an event list (event windows).
struct ListEntry {
    uint16_t start;   // start frame; 0xFFFF flags an unused entry, whose other fields are as stored
    uint16_t end;     // end frame
    uint16_t value;   // alternatives: property index (0xFFFF none); events: the event's value
    uint16_t kind;    // alternatives: layer kind; events: part number
    uint32_t flags;   // alternatives: bit 8 mirrored, low byte the condition or mask
    int32_t plain;    // the last word for kinds other than 1, 2 and 5 (and for unused entries)
    bool has_payload;
    uint32_t payload[5];  // kinds 1 and 2: five words; kind 5: a word and a 16-bit word

    bool Unused() const { return start == 0xFFFF; }
};

struct EntryList {
    const ListEntry* entries = nullptr;
    uint32_t count = 0;
};

constexpr uint32_t kAttributeBytes = 10;
constexpr uint32_t kAttributeSpeedOffset = 16;  // a block long enough carries the speed here
constexpr uint8_t kAttrEndless = 0x20;  // byte 0: the motion loops and never ends by itself

struct MotionRecord {
    EntryList alternatives;
    int32_t effect_reference = -1;  // -1 no effect file; else the .mep of motion id value + 1
    uint8_t attributes[8] = {};
    uint16_t attribute_word = 0;    // the 16-bit value at block offset 8
    // The moving speed at block offset 16 (x 0.00001 gives units per frame); 0 when the block is too short
    // to hold it.
    uint16_t speed_property = 0;
    bool has_attributes = false;
    EntryList events;
};

}  // namespace Motion

class CFileMotionProperty : public CFileBase {
public:
    CFileMotionProperty(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking = 0);
    ~CFileMotionProperty() override;

    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Parses a loaded file held by the caller; false (and nothing kept) when any count, offset, string or
    // list of it does not fit the buffer.
    bool Parse(const void* data, size_t size);
    // True once a file has been parsed.
    bool IsReady() const;

    int32_t GetMotionCount() const;  // N
    int32_t GetDataCount() const;    // G
    // Property index of the motion's first alternative: 0x7fffffff for a stored 0xFFFF (or no alternative),
    // 0xffff for id 0 and ids outside 1..N+7.
    uint32_t GetValue(int32_t id) const;
    // The record of id 0..N+7 (the in-memory free records for N..N+7); null outside.
    const Motion::MotionRecord* GetEntry(int32_t id) const;
    const char* GetMotionName(int32_t id) const;  // null outside 0..N-1
    const char* GetDataName(int32_t index) const;  // null outside 0..G-1
    // Motion id of an exact motion name, 0 when absent.
    int32_t FindByName(const char* name) const;
    // Motion id of a lower-cased motion name; 0x7fffffff when absent.
    int32_t FindByLowerName(const char* name) const;
    // Property index of a motion data name; 0x7fffffff when absent.
    int32_t FindGmtByName(const char* name) const;
    // Property index of the data named like the motion of that lower-cased name; 0x7fffffff when either
    // lookup fails.
    int32_t FindGmtByMotionName(const char* name) const;
    // Fills free motion slot id (N..N+7) with one alternative playing index; false for any other id.
    bool SetFreeMotion(int32_t id, int32_t index, bool endless, bool option);

    struct Tables;

private:
    std::unique_ptr<Tables> tables_;
};
