// Feeds arbitrary bytes to the text conversions in both directions, as narrow text and as UTF-16,
// with room limits taken from the input, and checks that every result is terminated inside its
// room and agrees with the measuring form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/packed_string.h"
#include "engine/base/text_encoding.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

template <typename Out, typename In>
void convert_checked(int (*convert)(Out*, int, const In*), const In* in, int size, bool measure_exact) {
    const int need = convert(nullptr, 0, in);
    check(need >= 0);
    // Exactly the room asked for: any write beyond it is caught by the sanitizer.
    std::vector<Out> out(static_cast<size_t>(size));
    const int written = convert(out.data(), size, in);
    check(written >= 0 && written <= size - 1);
    check(out[static_cast<size_t>(written)] == 0);
    check(written <= need);
    if (measure_exact && need < size) check(written == need);
    // With room for everything the measured count is what gets written (or, for Shift-JIS input,
    // no less than it).
    std::vector<Out> full(static_cast<size_t>(need) + 1);
    const int all = convert(full.data(), need + 1, in);
    check(all <= need);
    if (measure_exact) check(all == need);
    check(full[static_cast<size_t>(all)] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int room = 1 + data[0] % 64;
    std::vector<char> narrow(data + 1, data + size);
    narrow.push_back('\0');
    const char* text = narrow.data();

    convert_checked(vqd::sjis_to_utf16, text, room, false);
    convert_checked(vqd::utf8_to_utf16, text, room, true);
    convert_checked(vqd::latin1_to_utf16, text, room, true);
    convert_checked(vqd::sjis_to_utf8, text, room, true);
    convert_checked(vqd::utf8_to_sjis, text, room, true);
    convert_checked(vqd::utf8_to_latin1, text, room, true);
    convert_checked(vqd::latin1_to_utf8, text, room, true);
    convert_checked(vqd::utf8_to_utf8, text, room, true);

    std::vector<char16_t> wide((size - 1) / 2 + 1, 0);
    std::memcpy(wide.data(), data + 1, (size - 1) / 2 * 2);
    wide.back() = 0;
    convert_checked(vqd::utf16_to_utf8, wide.data(), room, true);
    convert_checked(vqd::utf16_to_sjis, wide.data(), room, true);
    convert_checked(vqd::utf16_to_latin1, wide.data(), room, true);

    vqd::packed_string s;
    vqd::sjis_to_utf8_packed(&s, text);
    check(s.text() != nullptr && std::strlen(s.text()) == s.length());
    s.release_b();
    vqd::utf16_to_sjis_packed(&s, wide.data());
    check(s.text() != nullptr && std::strlen(s.text()) == s.length());
    s.release_b();
    vqd::packed_wstring w;
    vqd::utf8_to_utf16_packed(&w, text);
    check(w.text() != nullptr);
    w.release();
    return 0;
}
