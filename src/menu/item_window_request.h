// A display request for the item action: a name and four values. A request made while the action does
// not exist is parked in PendingItemWindowRequest until the action takes it up.
#pragma once

#include <cstdint>
#include <cstring>

struct ItemWindowRequest {
    ItemWindowRequest() { Reset(); }
    void Reset() {
        std::memset(name, 0, sizeof name);
        std::strcpy(name, "");
        for (int32_t& v : values) v = 0;
    }
    char name[260];
    int32_t values[4];
};
