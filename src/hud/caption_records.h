// The caption records: the texts, caption textures and modes that the start caption shows by id, and the
// texts looked up by caption name. One small little-endian file:
//
//   header (24 bytes)
//     0  u32  magic "CAPR"
//     4  u16  version (1)
//     6  u16  header size (24)
//     8  u32  file size (the whole file; must match what was read)
//    12  u32  record count
//    16  u32  offset of the records (20 bytes each, inside the file, 4-byte aligned)
//    20  u32  offset of the string block (after the records; runs to the end of the file)
//   record (20 bytes)
//     0  u32  caption id
//     4  i32  mode
//     8  u32  name     } offsets into the string block, each the start of a NUL-terminated string
//    12  u32  text     } that ends inside the block; the empty string when the caption has none
//    16  u32  texture  } (the texture is a name under "data/2d/cse/caption/")
//
// Every count and offset is checked against the buffer; a bad file is refused whole with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kCaptionRecordMagic = 0x52504143;  // "CAPR"
constexpr uint16_t kCaptionRecordVersion = 1;
constexpr uint32_t kCaptionRecordHeaderSize = 24;
constexpr uint32_t kCaptionRecordSize = 20;
// Where the game keeps its caption records.
constexpr const char* kCaptionRecordPath = "data/2d/cse/caption/caption.bin";

struct BattleCaptionRecord {
    uint32_t id = 0;
    int32_t mode = 0;
    std::string name;
    std::string text;
    std::string texture;
};

class CaptionRecordFile {
public:
    // Reads a whole file; false (with the reason in `error`) leaves the set empty.
    bool Parse(const void* data, size_t size, char* error, size_t errorSize);
    void Clear() { m_records.clear(); }
    // The record of a caption id, or of a caption name; null when there is none.
    const BattleCaptionRecord* FindById(uint32_t id) const;
    const BattleCaptionRecord* FindByName(const char* name) const;
    const std::vector<BattleCaptionRecord>& Records() const { return m_records; }

private:
    std::vector<BattleCaptionRecord> m_records;
};
