// A request for the item action made while it does not exist: a name and four values.
// Minimal for now: the record and its constructor.
#pragma once

#include <cstdint>
#include <cstring>

struct ItemWindowRequest {
    ItemWindowRequest() {
        std::memset(name, 0, sizeof name);
        std::strcpy(name, "");
    }
    char name[260];
    int32_t values[4] = {};
};
