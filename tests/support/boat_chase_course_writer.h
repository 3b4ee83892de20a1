// Writers of the boat chase's pack members: the course file ("%02d.bcd": a 32-byte header, 48-byte route
// points, 32-byte obstacle records) and the parameter file ("%02d.bin": a 16-byte header and 96-byte entries
// of 24 words), all words big-endian as the pack stores them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

struct BoatChaseRoutePointSpec {
    float position[4] = {};
    float direction[4] = {0, 0, 1, 0};
    int32_t heading = 0;
    float length = 10.0f;
};

inline void PutBoatChaseWord(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}
inline void PutBoatChaseFloat(std::string& out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutBoatChaseWord(out, w);
}

// The header's counts are the route's and the obstacles' sizes unless overridden (for truncated or hostile
// members); each obstacle record is 32 bytes of its index.
inline std::string WriteBoatChaseCourse(const std::vector<BoatChaseRoutePointSpec>& route, int32_t obstacles,
                                        int64_t routeCount = -1, int64_t obstacleCount = -1) {
    std::string out(16, '\x5A');
    PutBoatChaseWord(out, uint32_t(routeCount < 0 ? int64_t(route.size()) : routeCount));
    PutBoatChaseWord(out, uint32_t(obstacleCount < 0 ? obstacles : obstacleCount));
    PutBoatChaseWord(out, 0x11111111u);
    PutBoatChaseWord(out, 0x22222222u);
    for (const BoatChaseRoutePointSpec& p : route) {
        for (float v : p.position) PutBoatChaseFloat(out, v);
        for (float v : p.direction) PutBoatChaseFloat(out, v);
        PutBoatChaseWord(out, uint32_t(p.heading));
        PutBoatChaseFloat(out, p.length);
        PutBoatChaseFloat(out, p.length * p.length);
        PutBoatChaseWord(out, 0);
    }
    for (int32_t i = 0; i < obstacles; ++i) out.append(32, char(i));
    return out;
}

// One entry of 24 words: integer and float words as the game reads them.
struct BoatChaseParamSpec {
    int32_t playerHp = 1000, enemyHp = 800;
    int32_t playerDrift2 = 2, enemyDrift2 = 0;
    float playerMax2 = 1.6f, playerMin2 = -0.4f, playerAccel2 = 0.04f;
    float enemyNear2 = 1.8f, enemyFar2 = 1.2f;
    int32_t playerDamage = 30, enemyDamage = 20;
    float playerRange = 15.0f, enemyRange = 12.0f;
    int32_t sightWobble = 8, ramDamage = 10, boostRamDamage = 40;
    int32_t blockFactors[6] = {1, 2, 3, 4, 5, 6};
};

inline std::string WriteBoatChaseParams(const std::vector<BoatChaseParamSpec>& entries) {
    std::string out(16, '\x33');
    for (const BoatChaseParamSpec& e : entries) {
        PutBoatChaseWord(out, uint32_t(e.playerHp));
        PutBoatChaseWord(out, uint32_t(e.enemyHp));
        PutBoatChaseWord(out, uint32_t(e.playerDrift2));
        PutBoatChaseWord(out, uint32_t(e.enemyDrift2));
        PutBoatChaseFloat(out, e.playerMax2);
        PutBoatChaseFloat(out, e.playerMin2);
        PutBoatChaseFloat(out, e.playerAccel2);
        PutBoatChaseFloat(out, e.enemyNear2);
        PutBoatChaseFloat(out, e.enemyFar2);
        PutBoatChaseWord(out, uint32_t(e.playerDamage));
        PutBoatChaseWord(out, uint32_t(e.enemyDamage));
        PutBoatChaseFloat(out, e.playerRange);
        PutBoatChaseFloat(out, e.enemyRange);
        PutBoatChaseWord(out, uint32_t(e.sightWobble));
        PutBoatChaseWord(out, uint32_t(e.ramDamage));
        PutBoatChaseWord(out, uint32_t(e.boostRamDamage));
        for (int32_t f : e.blockFactors) PutBoatChaseWord(out, uint32_t(f));
        PutBoatChaseWord(out, 0);
        PutBoatChaseWord(out, 0);
    }
    return out;
}

}  // namespace zelk_test
