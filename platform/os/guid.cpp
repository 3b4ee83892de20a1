#include "platform/os/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat::os {

bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

int create_guid(Guid* out) {
    if (!out) return -1;
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    std::memcpy(&out->data1, bytes, 4);
    std::memcpy(&out->data2, bytes + 4, 2);
    std::memcpy(&out->data3, bytes + 6, 2);
    std::memcpy(out->data4, bytes + 8, 8);
    out->data3 = static_cast<uint16_t>((out->data3 & 0x0FFF) | 0x4000);  // version 4
    out->data4[0] = static_cast<uint8_t>((out->data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return 0;
}

std::string guid_to_string(const Guid& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

}  // namespace plat::os
