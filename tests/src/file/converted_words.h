// Reading files that a loader converted in place: native words and where a self-relative offset leads.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace file_test {

inline uint32_t Native(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline int32_t Signed(const std::string& b, size_t at) { return static_cast<int32_t>(Native(b, at)); }
// The file offset the self-relative offset at `at` leads to, or -1 for 0.
inline int64_t Follow(const std::string& b, size_t at) {
    const int32_t v = Signed(b, at);
    return v == 0 ? -1 : static_cast<int64_t>(at) + v;
}
inline std::string TextAt(const std::string& b, int64_t at) { return at < 0 ? "" : std::string(b.c_str() + at); }

}  // namespace file_test
