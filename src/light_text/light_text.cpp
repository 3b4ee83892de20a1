/*
 * Turns the bytes of a light file into an array of records that the reader owns. Load brings the
 * whole file into a temporary buffer, and Read picks the binary or the text path by the signature
 * at byte 8. Both paths build their records in the engine's shared scratch block and run the
 * upgrade steps there, then FinishRead copies the result to the heap. The scratch block is only
 * borrowed, so nothing else may use it while a read is running. In a text the order of lines
 * matters, because the file kind and the record kind seen so far decide how later lines are
 * checked and stored.
 */
#include "src/light_text/light_text.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/base/number_parse.h"
#include "engine/system/file_request.h"

namespace {
namespace light_text_read {

// The position of a name is its ELightKind value, so the order must follow the enum.
constexpr const char* kKindNames[7] = {"LIGHT_DIRECT",     "LIGHT_POINT", "LIGHT_SCATTER", "LIGHT_AMBIENT",
                                       "LIGHT_HEMISPHERE", "ANIM_LIGHT",  "LIGHT_CAPSULE"};

// How a record key stores its value.
enum class Field : uint8_t { Kind, Pos, Pos1, Float, Uint, Byte, Hex, Active, PLightKind, Name };

// One text key, the way its value is parsed, and the byte offset of its member in SLightData.
// Float, Uint, Byte, Hex and Name values are written through the offset; the other kinds name
// their member directly in ApplyLine.
struct KeyEntry {
    const char* key;
    Field field;
    uint32_t offset;
};

#define LIGHT_FIELD(member) static_cast<uint32_t>(offsetof(SLightData, member))
// SPOTFLAG and AREAFLAG share one member, so if a record has both, the later line wins.
const KeyEntry kRecordKeys[] = {
    {"LIGHT_KIND", Field::Kind, LIGHT_FIELD(lightKind)},
    {"POS", Field::Pos, LIGHT_FIELD(pos)},
    {"POS1", Field::Pos1, LIGHT_FIELD(pos1)},
    {"RADIUS", Field::Float, LIGHT_FIELD(radius)},
    {"RED", Field::Byte, LIGHT_FIELD(red)},
    {"GREEN", Field::Byte, LIGHT_FIELD(green)},
    {"BLUE", Field::Byte, LIGHT_FIELD(blue)},
    {"ALPHA", Field::Byte, LIGHT_FIELD(alpha)},
    {"ACTIVEFLAG", Field::Active, LIGHT_FIELD(activeFlag)},
    {"LIGHTID", Field::Uint, LIGHT_FIELD(lightId)},
    {"ENABLE", Field::Uint, LIGHT_FIELD(enable)},
    {"AMBIENT_RED", Field::Byte, LIGHT_FIELD(ambientRed)},
    {"AMBIENT_GREEN", Field::Byte, LIGHT_FIELD(ambientGreen)},
    {"AMBIENT_BLUE", Field::Byte, LIGHT_FIELD(ambientBlue)},
    {"AMBIENT_ALPHA", Field::Byte, LIGHT_FIELD(ambientAlpha)},
    {"INTENSITY", Field::Float, LIGHT_FIELD(intensity)},
    {"INTENSITY2", Field::Float, LIGHT_FIELD(intensity2)},
    {"DECREASE", Field::Float, LIGHT_FIELD(decrease)},
    {"AMBIENT_MAX", Field::Uint, LIGHT_FIELD(ambientMax)},
    {"PLIGHT_KIND", Field::PLightKind, LIGHT_FIELD(plightKind)},
    {"FLAG", Field::Uint, LIGHT_FIELD(flag)},
    {"PRIORITY", Field::Uint, LIGHT_FIELD(priority)},
    {"SPOTFLAG", Field::Hex, LIGHT_FIELD(spotFlag)},
    {"AREAFLAG", Field::Hex, LIGHT_FIELD(spotFlag)},
    {"RAYLEIGH_DECREASE", Field::Float, LIGHT_FIELD(rayleighDecrease)},
    {"MIE_DECREASE", Field::Float, LIGHT_FIELD(mieDecrease)},
    {"HG", Field::Float, LIGHT_FIELD(hg)},
    {"ALBEDO", Field::Float, LIGHT_FIELD(albedo)},
    {"SHADOW_DEEP", Field::Float, LIGHT_FIELD(shadowDeep)},
    {"SPOT_ANGLE", Field::Hex, LIGHT_FIELD(spotAngle)},
    {"ROTATE_Y", Field::Hex, LIGHT_FIELD(rotateY)},
    {"ANIM_LIGHT_NAME", Field::Name, LIGHT_FIELD(animLightName)},
    {"LIGHT_NAME", Field::Name, LIGHT_FIELD(lightName)},
};
#undef LIGHT_FIELD

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Built from single bytes, so it works at any alignment and on any host order: 00 00 00 F0 gives
// 240.
uint32_t LoadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void StoreNative(uint8_t* base, uint32_t offset, uint32_t value) { std::memcpy(base + offset, &value, 4); }

// Text that does not start with a hexadecimal number gives 0; "1F" gives 31, with or without a 0x
// prefix.
uint32_t ParseHex(const char* text) {
    unsigned int value = 0;
    if (std::sscanf(text, "%x", &value) != 1) return 0;
    return value;
}

}  // namespace light_text_read
}  // namespace

void LightNormalise(float v[4]) {
    const float d = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero (or unmeasurable) vector has no direction; scaling it would only make it not-a-number.
    if (!(d > 0.0f) || !std::isfinite(d)) return;
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
    // The Newton step sharpens the estimate r of 1/sqrt(d). With d = 25 and a rough r of 0.19 it
    // gives 0.095 * (3 - 0.9025), about 0.1993, much nearer to the exact 0.2.
    const float scale = 0.5f * r * (3.0f - d * r * r);
    for (int i = 0; i < 4; ++i) v[i] *= scale;
}

// A fresh reader has an unknown file kind, for which IsKindAllowed accepts every record. Its
// version index of 17 lies above the current one, so a text without a LightVersion line is not
// upgraded.
CLightText::CLightText()
    : count(0), fileNo(0), work(nullptr), records(nullptr), fileKind(kLightUnknown), version(kLightVersionNone),
      length(0), position(0) {}

// The records belong to the reader, so pointers into them end with it or with the next Read. The
// work pointer is borrowed and is not freed.
CLightText::~CLightText() {
    vqd::heap_free(records);
    records = nullptr;
}

uint32_t CLightText::ParseLightKind(const char* text) {
    for (uint32_t k = 0; k < 7; ++k)
        if (std::strcmp(text, light_text_read::kKindNames[k]) == 0) return k;
    // A second spelling for the same kind, beside the table's LIGHT_HEMISPHERE.
    if (std::strcmp(text, "HEMISPHERE") == 0) return kLightHemisphere;
    return kLightUnknown;
}

uint32_t CLightText::IsKindAllowed(const char* text) const {
    uint32_t kind = kLightUnknown;
    for (uint32_t k = 0; k < 7; ++k)
        if (std::strcmp(text, light_text_read::kKindNames[k]) == 0) kind = k;
    // Point and scatter files hold only their own kind, while the direct, ambient, hemisphere and
    // animation kinds may be mixed in one file. Capsule files and files of unknown kind accept any
    // record.
    switch (fileKind) {
    case kLightPoint: return kind == kLightPoint;
    case kLightScatter: return kind == kLightScatter;
    case kLightDirect:
    case kLightAmbient:
    case kLightHemisphere:
    case kLightAnim:
        return kind == kLightDirect || kind == kLightAmbient || kind == kLightHemisphere || kind == kLightAnim;
    default: return 1;
    }
}

uint32_t CLightText::ParseVersion(const char* text) {
    // "1.00" to "1.16": the whole text must match.
    if (std::strlen(text) != 4 || text[0] != '1' || text[1] != '.') return kLightVersionUnknown;
    if (text[2] < '0' || text[2] > '9' || text[3] < '0' || text[3] > '9') return kLightVersionUnknown;
    // The two digits form the index of the first upgrade step to run: "1.12" gives 12. "1.17" is
    // above the current version and counts as unknown, a value so large that no step runs.
    const uint32_t index = uint32_t(text[2] - '0') * 10 + uint32_t(text[3] - '0');
    return index <= kLightVersionCurrent ? index : kLightVersionUnknown;
}

uint32_t CLightText::ParseActiveFlag(const SLightLine& line) {
    uint32_t bits = 0;
    // Starts after the key. The words may come in either order, and others are ignored: CHARA and
    // STAGE together give 3, no known word gives 0.
    for (uint32_t t = 1; t < line.count; ++t) {
        if (std::strcmp(line.tokens[t], "CHARA") == 0) bits |= kLightActiveChara;
        if (std::strcmp(line.tokens[t], "STAGE") == 0) bits |= kLightActiveStage;
    }
    return bits;
}

uint32_t CLightText::ParsePLightKind(const char* text) {
    if (std::strcmp(text, "NORMAL") == 0) return 0;
    if (std::strcmp(text, "PRE_LIGHT") == 0) return 1;
    return 2;
}

void CLightText::ParseVector(const SLightLine& line, float out[4]) {
    // A line with fewer than three values still reads valid memory, because SplitLine leaves the
    // unused tokens as empty strings.
    for (int i = 0; i < 3; ++i) out[i] = vqd::str_to_float(line.tokens[1 + i]);
    out[3] = 0.0f;
}

void CLightText::SplitLine(const char* text, SLightLine* line) {
    // Clearing the whole line lets ApplyLine read the first value without checking the token
    // count.
    std::memset(line, 0, sizeof *line);
    const char* p = text;
    while (*p != '\0' && line->count < kLightLineTokens) {
        while (light_text_read::IsSeparator(*p)) ++p;
        if (*p == '\0') break;
        // One run of non-separators, cut into tokens of at most 31 characters.
        while (*p != '\0' && !light_text_read::IsSeparator(*p) && line->count < kLightLineTokens) {
            // A cut run uses up several of the four slots: a run of 40 characters becomes one
            // token of 31 and one of 9, which pushes later values back.
            char* token = line->tokens[line->count++];
            uint32_t n = 0;
            while (*p != '\0' && !light_text_read::IsSeparator(*p) && n < kLightTokenChars - 1) token[n++] = *p++;
            token[n] = '\0';
        }
    }
}

uint32_t CLightText::ReadLine(char (&out)[kLightLineChars], const char** cursor) {
    const char* p = *cursor;
    out[0] = '\0';
    // An empty line is not the end: it returns 0 with an empty string, and ReadText skips it.
    if (position >= length || *p == '\0') return 1;
    uint32_t n = 0;
    bool feed = false;
    while (position < length && *p != '\0') {
        const char c = *p++;
        // Counts every byte consumed, including those that no longer fit in out, so position and
        // the cursor stay in step.
        ++position;
        if (c == '\n') {
            feed = true;
            break;
        }
        if (n < kLightLineChars - 1) out[n++] = c;
    }
    if (feed && n > 0 && out[n - 1] == '\r') --n;
    out[n] = '\0';
    *cursor = p;
    return 0;
}

uint32_t CLightText::Read(const void* data, uint32_t dataLength) {
    // The engine work area holds the records while they are built.
    vqd::library_context& context = *vqd::g_library_context;
    // The block must hold the full 1000 records of 240 bytes, 240000 in all, even for a small
    // file. This test and the null test come before the old records are freed, so failing here
    // leaves them in place.
    if (context.scratch_block == nullptr || context.scratch_size < kLightWorkBytes) return 0;
    if (data == nullptr) return 0;
    work = static_cast<SLightData*>(context.scratch_block);
    // A reader used again gives up its earlier records rather than losing them.
    vqd::heap_free(records);
    records = nullptr;

    const auto* bytes = static_cast<const uint8_t*>(data);
    // The signature takes bytes 8 to 15, hence the minimum of 16. Once it matches, a bad header
    // fails the read; the data is not tried as text.
    if (dataLength >= 16 && std::memcmp(bytes + 8, kLightBinarySignature, sizeof kLightBinarySignature) == 0) {
        if (ReadBinary(data, dataLength) == 0) return 0;
        return FinishRead();
    }
    length = dataLength;
    position = 0;
    if (ReadText(static_cast<const char*>(data)) == 0) return 0;
    return FinishRead();
}

uint32_t CLightText::FinishRead() {
    // A file without records is a success that leaves records null, so callers should go by count.
    if (count > 0) {
        records = static_cast<SLightData*>(vqd::heap_alloc_tagged(size_t(count) * kLightRecordSize, __FILE__, __LINE__));
        if (records == nullptr) return 0;  // no records to hand out: the read has failed
        std::memcpy(records, work, size_t(count) * kLightRecordSize);
    }
    work = nullptr;
    return 1;
}

uint32_t CLightText::ReadText(const char* text) {
    // While a text is read, count is the index of the current record, and this value means none
    // yet. The first LIGHT_DATA wraps it to 0, and the final increment turns the last index into a
    // number: three records end at index 2 and give 3, no records wrap back to 0.
    count = 0xFFFFFFFFu;
    fileNo = -1;
    const char* cursor = text;
    char buffer[kLightLineChars];
    SLightLine line;
    while (ReadLine(buffer, &cursor) == 0) {
        SplitLine(buffer, &line);
        if (line.count == 0) continue;
        if (ApplyLine(line) == 0) return 0;
    }
    count += 1;
    if (version < kLightVersionCurrent) RunUpgradeSteps(fileKind);
    return 1;
}

// Returns 1 to go on and 0 to fail the whole read. Only a record too many or a record kind that
// the file kind does not allow gives 0.
uint32_t CLightText::ApplyLine(const SLightLine& line) {
    using namespace light_text_read;
    const char* key = line.tokens[0];
    const char* value = line.tokens[1];
    if (std::strcmp(key, "FILE_LIGHT_KIND") == 0) {
        fileKind = ParseLightKind(value);
        return 1;
    }
    if (std::strcmp(key, "LightVersion") == 0) {
        version = ParseVersion(value);
        return 1;
    }
    if (std::strcmp(key, "FILE_NO") == 0) {
        fileNo = int32_t(vqd::str_to_uint(value));
        return 1;
    }
    if (std::strcmp(key, "LIGHT_DATA") == 0) {
        const uint32_t next = count + 1;
        // Indices 0 to 999 are valid, so the 1001st LIGHT_DATA fails the read.
        if (next >= kLightMaxRecords) return 0;
        count = next;
        // Every record starts empty: nothing of an earlier read or record shows through.
        std::memset(&work[count], 0, sizeof(SLightData));
        return 1;
    }
    const KeyEntry* entry = nullptr;
    for (const KeyEntry& e : kRecordKeys)
        if (std::strcmp(key, e.key) == 0) entry = &e;
    if (entry == nullptr) return 1;                // unknown keys have no effect
    // Tested before the check for a current record, so a forbidden kind fails the file even ahead
    // of the first LIGHT_DATA.
    if (entry->field == Field::Kind && IsKindAllowed(value) == 0) return 0;
    if (count >= kLightMaxRecords) return 1;       // a record key before the first LIGHT_DATA has no record
    SLightData& record = work[count];
    auto* base = reinterpret_cast<uint8_t*>(&record);
    switch (entry->field) {
    case Field::Kind: record.lightKind = ParseLightKind(value); break;
    case Field::Pos:
        ParseVector(line, record.pos);
        // In a direct-light file POS is a direction for direct lights. A new record is all zero
        // and so already counts as direct; LIGHT_KIND must come before POS for a light of another
        // kind to keep its POS unscaled.
        if (fileKind == kLightDirect && record.lightKind == kLightDirect) LightNormalise(record.pos);
        break;
    case Field::Pos1:
        ParseVector(line, record.pos1);
        if (fileKind == kLightDirect) {
            // A zero POS1 becomes the opposite of POS, so POS has to come earlier in the record:
            // (0, -1, 0) gives (0, 1, 0).
            if (record.pos1[0] == 0.0f && record.pos1[1] == 0.0f && record.pos1[2] == 0.0f && record.pos1[3] == 0.0f)
                for (int i = 0; i < 4; ++i) record.pos1[i] = -record.pos[i];
            LightNormalise(record.pos1);
        }
        break;
    case Field::Float: {
        const float f = vqd::str_to_float(value);
        std::memcpy(base + entry->offset, &f, 4);
        break;
    }
    case Field::Uint: StoreNative(base, entry->offset, vqd::str_to_uint(value)); break;
    // Only the low eight bits are kept, so 300 is stored as 44.
    case Field::Byte: base[entry->offset] = uint8_t(vqd::str_to_uint(value)); break;
    case Field::Hex: StoreNative(base, entry->offset, ParseHex(value)); break;
    case Field::Active: record.activeFlag = ParseActiveFlag(line); break;
    case Field::PLightKind: record.plightKind = ParsePLightKind(value); break;
    case Field::Name: {
        char* name = reinterpret_cast<char*>(base + entry->offset);
        // Clearing all 32 bytes first removes the tail of a longer name set earlier and guarantees
        // the closing zero.
        std::memset(name, 0, 32);
        std::memcpy(name, value, strnlen(value, 31));
        break;
    }
    }
    return 1;
}

uint32_t CLightText::ReadBinary(const void* data, uint32_t dataLength) {
    using namespace light_text_read;
    if (dataLength < kLightBinaryHeaderSize) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t kind = LoadBigEndian(bytes + 0);
    const uint32_t headerVersion = LoadBigEndian(bytes + 4);
    const uint32_t headerFileNo = LoadBigEndian(bytes + 16);
    const uint32_t headerCount = LoadBigEndian(bytes + 20);
    const uint32_t recordSize = LoadBigEndian(bytes + 24);
    // The records must fit the work area, each record its 240 bytes, and all of them the data.
    if (headerCount > kLightMaxRecords || recordSize > kLightRecordSize) return 0;
    // Two records of 240 bytes need 480 bytes after the 28-byte header. The subtraction cannot
    // wrap, because shorter data was refused above.
    if (uint64_t(headerCount) * recordSize > uint64_t(dataLength - kLightBinaryHeaderSize)) return 0;
    count = headerCount;
    fileNo = int32_t(headerFileNo);
    version = headerVersion;
    const uint8_t* source = bytes + kLightBinaryHeaderSize;
    for (uint32_t i = 0; i < count; ++i, source += recordSize) {
        auto* record = reinterpret_cast<uint8_t*>(&work[i]);
        // Records shorter than 240 bytes are accepted, and the members they lack stay zero.
        std::memset(record, 0, kLightRecordSize);
        std::memcpy(record, source, recordSize);
        // Only the listed words change byte order; colour bytes and names are copied as they are.
        // A word beyond a short record is skipped: at a record size of 200 the one at offset 236
        // stays zero.
        for (uint32_t offset : kLightSwappedWords)
            if (offset + 4 <= recordSize) StoreNative(record, offset, LoadBigEndian(record + offset));
    }
    if (version < kLightVersionCurrent) RunUpgradeSteps(kind);
    return 1;
}

void CLightText::RunUpgradeSteps(uint32_t kind) {
    // Each step raises the records by one version, so they must run in order: version 14 runs
    // steps 14 and 15. The loop itself does not change the version member.
    for (uint32_t step = version; step < kLightVersionCurrent; ++step) LightUpgradeSteps[step](this, kind, work, count);
}

uint32_t CLightText::Load(const char* path) {
    // A file read by path counts as direct until a FILE_LIGHT_KIND line says otherwise, so record
    // kinds are checked from the start.
    fileKind = kLightDirect;
    if (!vqd::file_exists(path)) return 0;
    const uint32_t file = vqd::file_open_read(path);
    if (file == 0) {
        count = 0;
        return 0;
    }
    const int64_t size = vqd::file_get_size(file);
    // This bound also makes the later casts of the size to 32 bits lossless.
    if (size < 0 || size > kLightFileMaxBytes) {
        vqd::file_close(file);
        return 0;
    }
    // The extra byte keeps the request above zero for an empty file, which then reads as a text
    // with no records.
    auto* buffer = static_cast<char*>(vqd::heap_alloc_tagged(size_t(size) + 1, __FILE__, __LINE__));
    if (buffer == nullptr) {
        vqd::file_close(file);
        return 0;
    }
    std::memset(buffer, 0, size_t(size) + 1);
    const int64_t got = size > 0 ? vqd::file_read(file, buffer, uint32_t(size)) : 0;
    vqd::file_close(file);
    uint32_t result = 0;
    // A short read is a failure, so a partly loaded file is never parsed.
    if (got == size) result = Read(buffer, uint32_t(size));
    // Freed on success and failure alike, since the records are copies and hold no pointers into
    // the buffer.
    vqd::heap_free(buffer);
    return result;
}
