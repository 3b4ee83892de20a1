/*
 * Formats a signed 32-bit amount as text, in a style picked by the language index. Both styles
 * clear the buffer, write any minus sign, then append digits and unit in one call at the offset
 * the sign left, so the returned length is the sign plus that piece. Append does the clipping,
 * which lets the formatters ignore the room left. FormatWithCommas shares the digit grouping but
 * fills one static buffer.
 */
#include "src/util/number_text.h"

#include <cstdarg>
#include <cstdio>

#include "src/msg/language_index.h"
#include "src/string_tbl/text_tables.h"

namespace {

constexpr int kLanguageIndexOther = 3;
constexpr uint32_t kTenThousand = 10000;
constexpr uint32_t kHundredMillion = 100000000;

char s_commaBuffer[16];

bool IsMoney(int32_t kind) { return kind == 0 || kind == 5; }

// A unit text as the text tables hold it now (built in, or the string table's).
const char* Word(const char* word) { return word != nullptr ? word : ""; }

// The unit of the Japanese style.
const char* JapaneseUnit(int32_t kind) {
    if (IsMoney(kind)) return Word(YenUnitText);
    if (kind == 1 || kind == 9) return Word(PieceUnitText);
    if (kind == 11) return Word(ShotUnitText);
    return Word(PointUnitText1);
}

// The unit of the western style; null for the number alone.
const char* WesternUnit(int32_t kind) {
    // Kinds without a case, such as 7, give null and print the bare number; money never gets here
    // because the caller handles it first.
    switch (kind) {
    case 1: case 9: return Word(PieceUnitText);
    case 2: case 10: return Word(PointUnitText2);
    case 3: return Word(PointUnitText3);
    case 4: case 6: return Word(PointUnitText1);
    case 11: return Word(ShotUnitText);
    default: return nullptr;
    }
}

// snprintf that reports what it wrote, not what it would have written.
int Append(char* buffer, size_t size, size_t at, const char* format, ...) {
    // One byte is kept for the terminator, so with no room for text nothing is written; this also
    // keeps size - at from wrapping around.
    if (buffer == nullptr || at + 1 >= size) return 0;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer + at, size - at, format, args);
    va_end(args);
    if (n < 0) return 0;
    size_t room = size - at - 1;
    // vsnprintf returns the untruncated length. With size 8 and at 1 there is room for 6
    // characters, so a 9-character piece counts as 6.
    return static_cast<int>(static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
}

// Digits of value with a comma between groups of three.
void GroupDigits(char* out, uint32_t value) {
    char digits[16];
    int count = std::snprintf(digits, sizeof digits, "%u", value);
    int o = 0;
    for (int i = 0; i < count; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before i
        // = 1 and i = 4. The i > 0 test stops 123456 from starting with one.
        if (i > 0 && (count - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = '\0';
}

uint32_t Magnitude(int32_t amount) {
    // Taken in unsigned arithmetic so that the most negative amount has a magnitude too.
    return amount < 0 ? 0u - static_cast<uint32_t>(amount) : static_cast<uint32_t>(amount);
}

}  // namespace

int FormatLargeNumberJapanese(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups,
                              bool padded) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    // A negative amount is written as its magnitude behind a minus sign, as the western style does.
    int at = amount < 0 ? Append(buffer, size, 0, "-") : 0;
    uint32_t n = Magnitude(amount);
    uint32_t b = n % kTenThousand;
    const char* unit = JapaneseUnit(kind);
    const char* man = Word(TenThousandUnitText);
    const char* oku = Word(HundredMillionUnitText);
    const char* group = padded ? "%04u" : "%u";
    char format[32];

    if (n < kTenThousand) return at + Append(buffer, size, at, "%u%s", n, unit);
    // Only money uses the hundred-million unit; 123456789 points stay in two groups, 12345 and
    // 6789.
    if (!IsMoney(kind) || n < kHundredMillion) {
        uint32_t d = n / kTenThousand;
        if (IsMoney(kind) && omit_zero_groups && b == 0) return at + Append(buffer, size, at, "%u%s%s", d, man, unit);
        // The format is built in two passes: %% becomes %, and the inner %s becomes the group
        // conversion, giving %u%s%04u%s when padded.
        std::snprintf(format, sizeof format, "%%u%%s%s%%s", group);
        return at + Append(buffer, size, at, format, d, man, b, unit);
    }
    uint32_t e = n / kHundredMillion;
    uint32_t d = (n % kHundredMillion) / kTenThousand;
    // Zero groups are dropped from the low end only: 300000000 leaves 3 with its unit, 312340000
    // leaves 3 and 1234, but 300001234 keeps its zero middle group.
    if (omit_zero_groups && b == 0) {
        if (d == 0) return at + Append(buffer, size, at, "%u%s%s", e, oku, unit);
        std::snprintf(format, sizeof format, "%%u%%s%s%%s%%s", group);
        return at + Append(buffer, size, at, format, e, oku, d, man, unit);
    }
    std::snprintf(format, sizeof format, "%%u%%s%s%%s%s%%s", group, group);
    return at + Append(buffer, size, at, format, e, oku, d, man, b, unit);
}

int FormatLargeNumberWestern(char* buffer, size_t size, int32_t amount, int32_t kind, bool /*omit_zero_groups*/) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    char digits[16];
    GroupDigits(digits, Magnitude(amount));
    int at = amount < 0 ? Append(buffer, size, 0, "-") : 0;
    // Money has a backslash before the digits and no unit word; the sign stays outermost.
    if (IsMoney(kind)) return at + Append(buffer, size, at, "\\%s", digits);
    const char* unit = WesternUnit(kind);
    if (unit == nullptr) return at + Append(buffer, size, at, "%s", digits);
    return at + Append(buffer, size, at, "%s %s", digits, unit);
}

int FormatLargeNumber(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups) {
    if (GetLanguageIndex() == kLanguageIndexOther)
        return FormatLargeNumberWestern(buffer, size, amount, kind, omit_zero_groups);
    // Padded inner groups: 10005 reads as 1 and 0005 here, but as 1 and 5 in the unpadded form.
    return FormatLargeNumberJapanese(buffer, size, amount, kind, omit_zero_groups, true);
}

int FormatLargeNumberUnpadded(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups) {
    if (GetLanguageIndex() == kLanguageIndexOther)
        return FormatLargeNumberWestern(buffer, size, amount, kind, omit_zero_groups);
    return FormatLargeNumberJapanese(buffer, size, amount, kind, omit_zero_groups, false);
}

const char* FormatWithCommas(int32_t value) {
    // "-2,147,483,648" and its terminator fit the 16 bytes.
    char* out = s_commaBuffer;
    if (value < 0) *out++ = '-';
    GroupDigits(out, Magnitude(value));
    return s_commaBuffer;
}
