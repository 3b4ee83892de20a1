// Globally unique identifiers made from the system's random source.
#pragma once
#include <cstdint>
#include <string>

namespace plat::os {

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

bool operator==(const Guid& a, const Guid& b);

// A random (version 4) identifier. 0 on success, -1 when the random source fails.
int create_guid(Guid* out);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
std::string guid_to_string(const Guid& g);

}  // namespace plat::os
