// Writes the lines of a collision test log for tests, as the engine's tagged debug print captures them: hit
// records, sampled player records and mission requests, each ended by a line feed. collision_log_line
// wraps any record text in the tag, for lines a test wants to damage.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zelk_test {

inline std::string collision_log_line(const std::string& record) { return "[!COLLISION_TEST  !] " + record + "\n"; }

struct collision_log_hit {
    int32_t ft = 0;
    uint32_t ct = 0;
    uint32_t fn = 1;
    float p[3] = {};
    float n[3] = {0, 1, 0};
};

inline std::string collision_log_hit_line(const collision_log_hit& h) {
    char text[256];
    std::snprintf(text, sizeof text, "ft:%d,ct:%X,fn:%X,p:(%g,%g,%g),n:(%g,%g,%g)", h.ft, h.ct, h.fn, h.p[0], h.p[1],
                  h.p[2], h.n[0], h.n[1], h.n[2]);
    return collision_log_line(text);
}

inline std::string collision_log_player_line(float x, float y, float z, uint32_t ry) {
    char text[256];
    std::snprintf(text, sizeof text, "<player>p:(%g,%g,%g),ry:%X,at:0,", x, y, z, ry);
    return collision_log_line(text);
}

inline std::string collision_log_mission_line(const char* mission) {
    return std::string("[!MISSION         !] request mission ") + mission + "\n";
}

}  // namespace zelk_test
