// The skeleton and body class of a model name (0-87), from the fighters' class table. The table's rows are
// not described anywhere, so it holds the names callers registered; every other name is class 41.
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
inline int32_t GetModelBodyClass(const char* name) {
    if (name == nullptr) return 41;
    for (const auto& e : ModelBodyClassTable())
        if (e.first == name) return e.second;
    return 41;
}
