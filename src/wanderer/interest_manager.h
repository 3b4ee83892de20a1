// The walker placement query of the interest manager: free walker spots around a point. Minimal for now:
// the interest manager is not built; the query answers the spots the walkers' code (or a test) filed that
// lie between the two radii of the centre in the ground plane.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct FreeWalkerSpot {
    float position[4] = {};
};

class CActInterestManager {
public:
    // Writes up to capacity spots into out and returns how many.
    static int32_t QueryFreeSpots(const float* centre, float innerRadius, float outerRadius, bool inLine,
                                  FreeWalkerSpot* out, int32_t capacity) {
        (void)inLine;
        int32_t n = 0;
        for (const FreeWalkerSpot& s : FiledSpots()) {
            if (n >= capacity) break;
            const float dx = s.position[0] - centre[0], dz = s.position[2] - centre[2];
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d >= innerRadius && d <= outerRadius) out[n++] = s;
        }
        return n;
    }
    static std::vector<FreeWalkerSpot>& FiledSpots() {
        static std::vector<FreeWalkerSpot> spots;
        return spots;
    }

    // The interests the manager lists (those of type 6), in order, each with the entity ids of its members
    // (-1 for an empty slot). Minimal for now: whoever files interests (tests) fills the list and says
    // whether the manager (action 161) is live.
    struct Interest {
        std::vector<int32_t> members;
    };
    static std::vector<Interest>& Interests() {
        static std::vector<Interest> interests;
        return interests;
    }
    static inline bool s_live = false;
    static bool IsLive() { return s_live; }
};
