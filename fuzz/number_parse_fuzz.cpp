// Feeds arbitrary text to every number reader, narrow and wide, and checks that the end pointers stay
// inside the text and that the readers agree with each other where they must.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/number_parse.h"

namespace {

// The first input byte gives the number base and the rest becomes one text, held both as char and
// as char16_t. Paired narrow and wide readers have to return the same value for it. A failed check
// aborts, which the fuzzer reports as a crash.
void check(bool ok) {
    if (!ok) std::abort();
}

template <typename C>
void check_end(const C* text, size_t length, const C* end) {
    check(end >= text && end <= text + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Gives 0 to 39, so bases outside the usual 2 to 36 are tried as well.
    const uint64_t base = data[0] % 40;
    std::vector<char> narrow(data + 1, data + size);
    narrow.push_back(0);
    // A zero byte inside the input cuts the text: '1', '2', 0, '3' gives length 2, and the wide
    // copy stops there too.
    const size_t length = std::strlen(narrow.data());
    std::vector<char16_t> wide;
    // Going through uint8_t keeps byte 0xFF at 0x00FF; a signed char would widen to 0xFFFF.
    for (size_t i = 0; i < length; ++i) wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(narrow[i])));
    wide.push_back(0);
    const char* text = narrow.data();
    const char16_t* wtext = wide.data();

    const char* end = nullptr;
    const char16_t* wend = nullptr;
    const double d = vqd::str_to_double_end(text, &end);
    check_end(text, length, end);
    const double wd = vqd::wstr_to_double_end(wtext, &wend);
    check_end(wtext, length, wend);
    check(end - text == wend - wtext);
    // Comparing bytes tells 0.0 from -0.0. The second test lets two NaNs with different bits pass,
    // as a NaN is unequal to itself.
    check(std::memcmp(&d, &wd, sizeof d) == 0 || (d != d && wd != wd));

    const int64_t i64 = vqd::str_to_int64_base(text, &end, base);
    check_end(text, length, end);
    check(vqd::wstr_to_int64_base(wtext, &wend, base) == i64 && end - text == wend - wtext);
    const uint64_t u64 = vqd::str_to_uint64_base(text, &end, base);
    check_end(text, length, end);
    check(vqd::wstr_to_uint64_base(wtext, &wend, base) == u64);
    const int32_t i32 = vqd::str_to_int_base(text, &end, static_cast<uint32_t>(base));
    check_end(text, length, end);
    check(vqd::wstr_to_int_base(wtext, &wend, static_cast<uint32_t>(base)) == i32);
    const uint32_t u32 = vqd::str_to_uint_base(text, &end, static_cast<uint32_t>(base));
    check_end(text, length, end);
    check(vqd::wstr_to_uint_base(wtext, &wend, static_cast<uint32_t>(base)) == u32);

    check(vqd::str_to_int(text) == vqd::wstr_to_int(wtext));
    check(vqd::str_to_uint(text) == vqd::wstr_to_uint(wtext));
    check(vqd::str_to_int64(text) == vqd::wstr_to_int64(wtext));
    check(vqd::str_to_uint64(text) == vqd::wstr_to_uint64(wtext));
    // The decimal readers and the base-10 readers saturate alike.
    check(vqd::str_to_int64(text) == vqd::str_to_int64_base(text, nullptr, 10));
    check(vqd::str_to_int(text) == vqd::str_to_int_base(text, nullptr, 10));
    return 0;
}
