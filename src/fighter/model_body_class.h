// The skeleton and body class of a model name (0-87). The class is the body kind the name's code gives: the
// characters that end just before the second underscore, matched against the 88 codes in table order (see
// GetBodyKind); 41 (the male skeleton) when there is no match. Names registered in the table (a test that
// needs a class its model name does not carry) come first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, int32_t>>& ModelBodyClassTable() {
    static std::vector<std::pair<std::string, int32_t>> table;
    return table;
}
// Body kind of a model name: the index of the first of 88 codes ("dummy", "aa".."az", two "dummy", "a".."z",
// two "dummy", "d00".."d29", "dummy") that the characters before the second underscore end with; the letter
// "t" counts as 20. 41 is the male skeleton and 51 the female one (also their shared-mesh indices).
inline int32_t GetBodyKind(const char* modelName) {
    if (modelName == nullptr) return 41;
    const char* first = std::strchr(modelName, '_');
    const char* second = first != nullptr ? std::strchr(first + 1, '_') : nullptr;
    if (second == nullptr) return 41;
    const size_t n = size_t(second - modelName);
    auto endsWith = [&](const char* code) {
        const size_t k = std::strlen(code);
        return k <= n && std::memcmp(second - k, code, k) == 0;
    };
    // The codes in table order: "dummy", "aa".."az", two "dummy", "a".."z", two "dummy", "d00".."d29".
    if (endsWith("dummy")) return 0;
    char code[4] = {};
    for (int32_t i = 0; i < 26; ++i) {
        code[0] = 'a';
        code[1] = char('a' + i);
        code[2] = 0;
        if (endsWith(code)) return 1 + i;
    }
    for (int32_t i = 0; i < 26; ++i) {
        code[0] = char('a' + i);
        code[1] = 0;
        if (endsWith(code)) return 29 + i == 48 ? 20 : 29 + i;
    }
    for (int32_t i = 0; i < 30; ++i) {
        code[0] = 'd';
        code[1] = char('0' + i / 10);
        code[2] = char('0' + i % 10);
        code[3] = 0;
        if (endsWith(code)) return 57 + i;
    }
    return 41;
}

inline int32_t GetModelBodyClass(const char* name) {
    if (name == nullptr) return 41;
    for (const auto& e : ModelBodyClassTable())
        if (e.first == name) return e.second;
    return GetBodyKind(name);
}
