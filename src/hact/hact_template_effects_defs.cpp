/*
 * Checks effect definition records before their words and self-relative strings are used.
 * ConvertEffectDefinitions proves a whole array in bounds and then swaps it in place; the readers
 * below it expect words already in native order. ReadEffectDefinition and EffectDefFieldsIn test
 * against a buffer, while EffectDefFieldsOf and EffectDefString take no size and rely on an
 * earlier check. The strings handed out are pointers into the definition's own memory, so they
 * last only as long as it does.
 */
#include "src/hact/hact_template_effects_defs.h"

#include <cstring>

namespace {
namespace hact_effect_defs {

uint32_t LoadWord(const uint8_t* p, bool bigEndian) {
    if (bigEndian)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Whether the array fits the buffer (no overflow in the arithmetic).
bool ArrayFits(size_t size, size_t arrayPos, uint32_t count) {
    // Testing the position first keeps size - arrayPos from wrapping. The product needs 64 bits: a
    // count of 67108864 makes 5368709120 bytes.
    if (arrayPos > size) return false;
    return static_cast<uint64_t>(count) * kHActEffectDefSize <= static_cast<uint64_t>(size - arrayPos);
}

// Whether the self-relative offset stored at `fieldPos` is 0 or names a terminated text inside the buffer
// and outside the records [recordsBegin, recordsEnd): a text inside the records would change when they are
// converted.
bool StringFits(const uint8_t* data, size_t size, size_t fieldPos, uint32_t raw, size_t recordsBegin,
                size_t recordsEnd) {
    // The offset is signed, so a text may lie ahead of its field: a field at 112 holding
    // 0xFFFFFFF0 (-16) names position 96.
    const int32_t offset = static_cast<int32_t>(raw);
    if (offset == 0) return true;
    const int64_t at = static_cast<int64_t>(fieldPos) + offset;
    if (at < 0 || at >= static_cast<int64_t>(size)) return false;
    const size_t start = static_cast<size_t>(at);
    if (start >= recordsBegin && start < recordsEnd) return false;
    // A text ahead of the records must also end ahead of them, since a terminator found inside
    // them could move in the byte swap. With records at 160 to 240, a text at 100 is searched for
    // 60 bytes.
    const size_t limit = start < recordsBegin ? recordsBegin : size;
    return std::memchr(data + start, 0, limit - start) != nullptr;
}

bool DefinitionFits(const uint8_t* data, size_t size, size_t defPos, bool bigEndian, size_t recordsBegin,
                    size_t recordsEnd) {
    for (uint32_t field : kHActEffectDefStringFields) {
        // Each offset counts from its own field, not from the start of the record, so the same
        // position is passed on to StringFits.
        const uint32_t raw = LoadWord(data + defPos + field, bigEndian);
        if (!StringFits(data, size, defPos + field, raw, recordsBegin, recordsEnd)) return false;
    }
    return true;
}

}  // namespace hact_effect_defs
}  // namespace

float HActEffectDefFields::ParamFloat(int n) const {
    // n counts from 1, and the word's bits are taken as they are: 0x3F800000 reads as 1.0.
    if (n < 1 || n > 5) return 0.0f;
    float f;
    std::memcpy(&f, &params[n - 1], 4);
    return f;
}

int32_t ConvertEffectDefinitions(uint8_t* data, size_t size, size_t arrayPos, uint32_t count, bool bigEndian) {
    using namespace hact_effect_defs;
    if (count == 0) return 0;
    if (data == nullptr || !ArrayFits(size, arrayPos, count)) return -1;
    const size_t end = arrayPos + static_cast<size_t>(count) * kHActEffectDefSize;
    // Checking is a pass of its own, because a bad last record has to be found before the first
    // one is swapped.
    for (uint32_t i = 0; i < count; ++i)
        if (!DefinitionFits(data, size, arrayPos + i * kHActEffectDefSize, bigEndian, arrayPos, end)) return -1;
    if (!bigEndian) return 0;
    // The records are swapped as whole 32-bit words, so a 16-bit parameter is afterwards the low
    // half of its native word, not a fixed pair of bytes.
    for (uint32_t i = 0; i < count * kHActEffectDefWords; ++i) {
        uint8_t* p = data + arrayPos + i * 4;
        const uint32_t v = LoadWord(p, true);
        std::memcpy(p, &v, 4);
    }
    return 0;
}

bool ReadEffectDefinition(const uint8_t* data, size_t size, size_t defPos, HActEffectDefFields* out) {
    using namespace hact_effect_defs;
    // The single record is checked as an array of one; on any failure *out keeps what it held.
    if (data == nullptr || out == nullptr || !ArrayFits(size, defPos, 1)) return false;
    if (!DefinitionFits(data, size, defPos, false, defPos, defPos + kHActEffectDefSize)) return false;
    *out = EffectDefFieldsOf(data + defPos);
    return true;
}

HActEffectDefFields EffectDefFieldsOf(const void* def) {
    HActEffectDefFields f;
    // A null definition gives the defaults, with type -1.
    if (def == nullptr) return f;
    // A loaded definition has been checked with its table: read it as a buffer that holds its strings.
    const auto* d = static_cast<const uint8_t*>(def);
    f.name = EffectDefString(d, 0);
    std::memcpy(&f.type, d + 4, 4);
    std::memcpy(&f.required, d + 8, 4);
    std::memcpy(&f.excluded, d + 12, 4);
    std::memcpy(&f.set1, d + 16, 4);
    std::memcpy(&f.clear1, d + 20, 4);
    std::memcpy(&f.set2, d + 24, 4);
    std::memcpy(&f.clear2, d + 28, 4);
    f.s1 = EffectDefString(d, 32);
    f.s2 = EffectDefString(d, 36);
    f.s3 = EffectDefString(d, 40);
    f.s4 = EffectDefString(d, 44);
    // p1 starts at 52 and p5 at 68; the word at 48 is not read.
    std::memcpy(f.params, d + 52, sizeof f.params);
    std::memcpy(&f.anySuccess, d + 72, 4);
    return f;
}

HActEffectDefFields EffectDefFieldsIn(const void* def, const uint8_t* data, size_t size) {
    using namespace hact_effect_defs;
    const auto* d = static_cast<const uint8_t*>(def);
    // The start is bounded before it is subtracted from the size, so the remaining length cannot
    // wrap. A record with only 79 bytes left reads as empty.
    if (d == nullptr || data == nullptr || d < data || static_cast<size_t>(d - data) > size ||
        size - static_cast<size_t>(d - data) < kHActEffectDefSize)
        return HActEffectDefFields{};
    const size_t pos = static_cast<size_t>(d - data);
    // Strings are looked up only when they pass the checks; the records themselves are not excluded here,
    // since a converted table is not converted again.
    uint8_t copy[kHActEffectDefSize];
    // Working on a copy lets a bad offset be zeroed without writing to the loaded table.
    std::memcpy(copy, d, sizeof copy);
    for (uint32_t field : kHActEffectDefStringFields) {
        // The empty range 0, 0 excludes no position and makes the search run to the end of the
        // table. A failing string clears only its own field; the rest of the definition is kept.
        if (!StringFits(data, size, pos + field, LoadWord(d + field, false), 0, 0)) std::memset(copy + field, 0, 4);
    }
    HActEffectDefFields f = EffectDefFieldsOf(copy);
    // The copy's self-relative strings must point into the table, not the copy.
    const char* texts[5] = {};
    for (int i = 0; i < 5; ++i) {
        const uint32_t field = kHActEffectDefStringFields[i];
        int32_t offset;
        std::memcpy(&offset, copy + field, 4);
        texts[i] = offset == 0 ? nullptr : reinterpret_cast<const char*>(d + field + offset);
    }
    // The order of texts follows kHActEffectDefStringFields (0, 32, 36, 40, 44), so the two must
    // change together.
    f.name = texts[0];
    f.s1 = texts[1];
    f.s2 = texts[2];
    f.s3 = texts[3];
    f.s4 = texts[4];
    return f;
}

const char* EffectDefString(const uint8_t* def, uint32_t field) {
    if (def == nullptr) return nullptr;
    int32_t offset;
    std::memcpy(&offset, def + field, 4);
    // An offset of 48 in field 32 names byte 80, the first one after the record.
    return offset == 0 ? nullptr : reinterpret_cast<const char*>(def + field + offset);
}

void CopyEffectDefText(char* out, size_t capacity, const char* text) {
    if (out == nullptr || capacity == 0) return;
    size_t n = 0;
    // One byte is held back for the terminator: with capacity 4, "abcde" is cut to "abc" and the
    // memset writes the final zero.
    if (text != nullptr)
        while (n + 1 < capacity && text[n] != '\0') ++n;
    if (n > 0) std::memcpy(out, text, n);
    std::memset(out + n, 0, capacity - n);
}
