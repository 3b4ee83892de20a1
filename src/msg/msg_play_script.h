// Message script images: the records of a ".msg" file (messages, talks, steps and 16-byte step events),
// the one-time conversion of a big-endian file image into the machine's order with self-relative offsets,
// the ".msg" loader and its two paths. The same image is embedded in other data files, which convert it with
// the same routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_base.h"

// Resolves a self-relative offset field: the field's own address plus its value, null for 0.
template <typename T>
inline T* MsgOffsetTarget(const int32_t& field) {
    return field != 0 ? reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(&field)) + field) : nullptr;
}

// One step event (16 bytes). Byte +2 holds `done` (bit 0) and `wide` (bit 1) once converted.
struct SMsgInstr {
    uint8_t kind;
    uint8_t code;
    uint8_t bits;
    uint8_t a;
    uint8_t t;
    uint8_t f;
    uint16_t at;
    uint16_t x;
    uint16_t y;
    uint32_t z;

    bool Done() const { return (bits & 1u) != 0; }
    void SetDone(bool on) { bits = on ? uint8_t(bits | 1u) : uint8_t(bits & ~1u); }
    bool Wide() const { return (bits & 2u) != 0; }
    // The 32-bit value at +8 of a wide event.
    uint32_t WideValue() const {
        uint32_t v;
        std::memcpy(&v, &x, 4);
        return v;
    }
    float ZFloat() const {
        float v;
        std::memcpy(&v, &z, 4);
        return v;
    }
};
static_assert(sizeof(SMsgInstr) == 16);

// One text box of a talk (12 bytes).
struct SMsgStep {
    uint16_t textLength;
    uint8_t eventCount;
    uint8_t spare;
    int32_t textOffset;
    int32_t eventOffset;

    const char* Text() const { return MsgOffsetTarget<const char>(textOffset); }
    SMsgInstr* Events() const { return MsgOffsetTarget<SMsgInstr>(eventOffset); }
};
static_assert(sizeof(SMsgStep) == 12);

// A talk attribute (12 bytes): a code 0-59 and a payload laid out by code.
struct SMsgTalkAttr {
    int32_t code;
    uint8_t payload[8];
};
static_assert(sizeof(SMsgTalkAttr) == 12);

// One conversation variant (16 bytes) with twenty bit-fields in bytes 12-15 (field 0 the talk's kind).
struct SMsgTalk {
    int32_t attrOffset;
    int32_t stepOffset;
    uint8_t attrCount;
    uint8_t stepCount;
    uint8_t number10;
    uint8_t number11;
    uint8_t fields[4];

    SMsgTalkAttr* Attrs() const { return MsgOffsetTarget<SMsgTalkAttr>(attrOffset); }
    SMsgStep* Steps() const { return MsgOffsetTarget<SMsgStep>(stepOffset); }
    SMsgStep* Step(int32_t n) const {
        SMsgStep* steps = Steps();
        return steps != nullptr && n >= 0 && n < stepCount ? steps + n : nullptr;
    }
};
static_assert(sizeof(SMsgTalk) == 16);

// A message (12 bytes): an id, its talks, kind (0 ordinary, 1 choice list) and three situation masks.
struct SMsgEntry {
    uint16_t id;
    uint8_t talkCount;
    uint8_t spare3;
    int32_t talkOffset;
    uint8_t kindBits;
    uint8_t timeWeather;
    uint8_t modeBits;
    uint8_t spare11;

    SMsgTalk* Talks() const { return MsgOffsetTarget<SMsgTalk>(talkOffset); }
    SMsgTalk* Talk(int32_t n) const {
        SMsgTalk* talks = Talks();
        return talks != nullptr && n >= 0 && n < talkCount ? talks + n : nullptr;
    }
    int32_t Kind() const { return kindBits & 7; }
    uint8_t TimeMask() const { return timeWeather & 15; }
    uint8_t WeatherMask() const { return uint8_t(timeWeather >> 4); }
    uint8_t ModeMask() const { return modeBits & 31; }
};
static_assert(sizeof(SMsgEntry) == 12);

// The image header (24 bytes, at offset 0).
struct SMsgHeader {
    uint8_t flags;  // bit 0: converted
    uint8_t timeWeather;
    uint8_t modeBits;
    uint8_t spare3;
    uint16_t spare4;
    uint16_t msgCount;
    int32_t msgOffset;
    int32_t tableOffset;
    uint16_t tableCount;
    uint16_t nameCount;
    int32_t nameOffset;

    bool Converted() const { return (flags & 1u) != 0; }
    SMsgEntry* Messages() const { return MsgOffsetTarget<SMsgEntry>(msgOffset); }
    SMsgEntry* Message(int32_t n) const {
        SMsgEntry* m = Messages();
        return m != nullptr && n >= 0 && n < msgCount ? m + n : nullptr;
    }
    // Voice name n of the name table, null when absent or out of range.
    const char* Name(int32_t n) const {
        const int32_t* names = MsgOffsetTarget<const int32_t>(nameOffset);
        return names != nullptr && n >= 0 && n < nameCount ? MsgOffsetTarget<const char>(names[n]) : nullptr;
    }
    uint8_t TimeMask() const { return timeWeather & 15; }
    uint8_t WeatherMask() const { return uint8_t(timeWeather >> 4); }
    uint8_t ModeMask() const { return modeBits & 31; }
};
static_assert(sizeof(SMsgHeader) == 24);

constexpr int32_t kMsgTalkFieldCount = 20;
// Talk bit-field n (0-19) of a converted talk, and its setter (the value is cut to the field's width).
int32_t GetMsgTalkField(const SMsgTalk* talk, int32_t n);
void SetMsgTalkField(SMsgTalk* talk, int32_t n, int32_t value);

// Converts a big-endian file image of `size` bytes in place, once. Every count, offset and text is checked
// against the size first, and no record may overlap another; an image that fails is left untouched and the
// result is false. An image already converted (or null) is left as it is; the result says whether it is
// usable. `fresh` marks an image straight from a file, whose converted bit must be clear.
bool ConvertMsgImage(void* image, size_t size, bool fresh = false);
// For files that embed images: checks the image at byte `at` of the file (its offsets relative to its own
// start, within the file's end), marking its records in `claimed` (one mark per file byte) so that no two
// records of the file overlap; then ConvertCheckedMsgImage converts an image that passed (once).
bool CheckEmbeddedMsgImage(const uint8_t* file, size_t fileSize, size_t at, std::vector<uint8_t>& claimed);
void ConvertCheckedMsgImage(void* image);
// Converts when needed, then clears talk field 17 of every talk, and field 7 of every talk whose field 6 is
// set when `alsoField7` is non-zero.
void ClearMsgTalkFlags(void* image, size_t size, int32_t alsoField7);

// The ".msg" loader: its data hook converts the image when the load delivered it. A refused image leaves
// `image` null.
class CFileMsgPlay : public CFileBase {
public:
    explicit CFileMsgPlay(const char* path);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    SMsgHeader* image = nullptr;
};

// "data/wdr%s/msg/uid%08x.msg" and "data/wdr%s/encount/%02d_%02d_%08d.msg" (the language suffix in %s);
// the text is cut to the capacity.
void BuildMsgScriptPath(char* out, size_t capacity, uint32_t uid);
void BuildEncountScriptPath(char* out, size_t capacity, int32_t a, int32_t b, uint32_t uid);
