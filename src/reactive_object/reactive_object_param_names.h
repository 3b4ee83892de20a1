// The reactive objects' parameter names: the index of an object name in the parameter tables and the name
// of an index. Minimal for now: the tables are a list of names that the game data (or a test) fills; empty
// means "not loaded".
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<std::string>& ReactiveObjectParamNames() {
    static std::vector<std::string> names;
    return names;
}

// The parameter index of a 16-byte name field (at most 15 characters, zero-padded); -1 when the tables are
// not loaded or hold no such name.
inline int32_t FindReactiveObjectParam(const char name[16]) {
    char text[17] = {};
    std::memcpy(text, name, 16);
    const std::vector<std::string>& names = ReactiveObjectParamNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return int32_t(i);
    return -1;
}

// Writes the object name of a parameter index; 0 when the tables are not loaded or the index is outside.
inline int32_t GetReactiveObjectName(int32_t index, char* out, uint32_t size) {
    const std::vector<std::string>& names = ReactiveObjectParamNames();
    if (out == nullptr || size == 0 || index < 0 || size_t(index) >= names.size()) return 0;
    const size_t n = std::min(names[size_t(index)].size(), size_t(size - 1));
    std::memcpy(out, names[size_t(index)].data(), n);
    out[n] = '\0';
    return 1;
}
