// Runs the formatter on arbitrary formats with arguments that are safe whatever the format reads:
// eight doubles from the input fill the floating registers, and every integer slot holds the address
// of a terminated text, so a '%s' reading any slot finds a string. Formats that could read past the
// slots provided are skipped. Checks that every core keeps to its limit and that they agree.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/format.h"

namespace {

constexpr int kLimit = 300;
constexpr char kGuard = 0x5A;

void check(bool ok) {
    if (!ok) std::abort();
}

int32_t limit_of = 0;

void narrow_cores(const char* format, ...) {
    va_list args;
    va_start(args, format);

    va_list a;
    va_copy(a, args);
    const int32_t counted = vqd::format_count(nullptr, 0, format, a);
    va_end(a);
    check(counted >= 0);

    std::vector<char> out(static_cast<size_t>(limit_of) + 16, kGuard);
    va_copy(a, args);
    const int32_t bounded = vqd::format_bounded(out.data(), limit_of, format, a);
    va_end(a);
    check(bounded >= 0 && bounded <= limit_of);
    for (size_t i = static_cast<size_t>(limit_of) + 1; i < out.size(); ++i) check(out[i] == kGuard);
    if (counted < limit_of) check(bounded == counted && out[static_cast<size_t>(bounded)] == 0);
    if (counted >= limit_of) check(bounded == limit_of);

    std::vector<char> room(static_cast<size_t>(limit_of) + 16, kGuard);
    va_copy(a, args);
    const int32_t unbounded = vqd::format_unbounded(room.data(), limit_of, format, a);
    va_end(a);
    check(unbounded >= 0 && (limit_of == 0 || unbounded < limit_of));
    if (limit_of > 0) check(room[static_cast<size_t>(unbounded)] == 0);
    for (size_t i = static_cast<size_t>(limit_of); i < room.size(); ++i) check(room[i] == kGuard);
    check(std::memcmp(room.data(), out.data(), static_cast<size_t>(unbounded)) == 0);

    va_copy(a, args);
    const int32_t counted_utf8 = vqd::format_count_utf8(nullptr, 0, format, a);
    va_end(a);
    std::vector<char> utf8(static_cast<size_t>(limit_of) + 16, kGuard);
    va_copy(a, args);
    const int32_t bounded_utf8 = vqd::format_bounded_utf8(utf8.data(), limit_of, format, a);
    va_end(a);
    check(bounded_utf8 >= 0 && bounded_utf8 <= limit_of);
    if (counted_utf8 < limit_of) check(bounded_utf8 == counted_utf8);
    for (size_t i = static_cast<size_t>(limit_of) + 1; i < utf8.size(); ++i) check(utf8[i] == kGuard);
    va_end(args);
}

void wide_cores(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    va_list a;
    va_copy(a, args);
    const int32_t counted = vqd::wformat_count(nullptr, 0, format, a);
    va_end(a);
    std::vector<char16_t> out(static_cast<size_t>(limit_of) + 16, 0x5A5A);
    va_copy(a, args);
    const int32_t bounded = vqd::wformat_bounded(out.data(), limit_of, format, a);
    va_end(a);
    check(bounded >= 0 && bounded <= limit_of);
    if (counted < limit_of) check(bounded == counted);
    for (size_t i = static_cast<size_t>(limit_of) + 1; i < out.size(); ++i) check(out[i] == 0x5A5A);
    std::vector<char16_t> room(static_cast<size_t>(limit_of) + 16, 0x5A5A);
    va_copy(a, args);
    const int32_t unbounded = vqd::wformat_unbounded(room.data(), limit_of, format, a);
    va_end(a);
    check(unbounded >= 0 && (limit_of == 0 || unbounded < limit_of));
    for (size_t i = static_cast<size_t>(limit_of); i < room.size(); ++i) check(room[i] == 0x5A5A);
    va_end(args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + 64) return 0;
    limit_of = data[0] % 4 == 0 ? data[0] % 8 : kLimit - data[0];
    double d[8];
    std::memcpy(d, data + 1, sizeof d);
    const uint8_t* rest = data + 65;
    const size_t rest_size = size - 65;

    // Format up to the first 0 byte; after it, the text every integer slot points at.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(rest, 0, rest_size));
    const size_t format_length = nul ? static_cast<size_t>(nul - rest) : rest_size;
    std::vector<char> format(rest, rest + format_length);
    format.push_back(0);
    size_t slots_used = 0;
    for (char c : format) slots_used += (c == '%' || c == '*');
    if (slots_used > 24) return 0;

    // The text lies in 16-bit storage so the wide cores can read it too: two zero units at the end.
    std::vector<char16_t> text_store(rest_size / 2 + 4, 0);
    if (nul) std::memcpy(text_store.data(), nul + 1, rest_size - format_length - 1);
    const char* s = reinterpret_cast<const char*>(text_store.data());

    narrow_cores(format.data(), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], s, s, s, s, s, s, s, s, s, s, s, s,
                 s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s);

    std::vector<char16_t> wformat;
    for (size_t i = 0; i < format_length; ++i) wformat.push_back(static_cast<uint8_t>(format[i]));
    wformat.push_back(0);
    wide_cores(wformat.data(), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], s, s, s, s, s, s, s, s, s, s, s, s, s,
               s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s);
    return 0;
}
