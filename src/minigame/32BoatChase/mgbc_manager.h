// The boat chase's manager (action 180) and the course and parameter data its pack hands it.
// Minimal for now: the manager counts what it was given and runs no chase.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kActionIdMgBcMan = 180;

class CActionMgBcMan final : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t m_courseTakes = 0;
    int32_t m_paramTakes = 0;
};

// The boat chase's game action (181), made by the manager. Minimal for now: no boats run yet, so its sound
// pause only remembers what the application shell asked.
constexpr int32_t kActionIdMgBcGame = 181;

class CActionMgBcGame final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The application shell's global sound pause (focus loss) holds and releases the boats' sounds.
    void PauseSounds(bool paused) { m_soundsPaused = paused; }
    bool m_soundsPaused = false;
};

// The course data of a two-digit ".bcd" member; a null buffer is ignored.
inline void MgBcTakeCourse(CActionMgBcMan* manager, const void* buffer) {
    if (manager != nullptr && buffer != nullptr) ++manager->m_courseTakes;
}
// The parameter data of a two-digit ".bin" member; a null buffer is ignored.
inline void MgBcTakeParam(CActionMgBcMan* manager, const void* buffer) {
    if (manager != nullptr && buffer != nullptr) ++manager->m_paramTakes;
}

// The boat chase's boats of a cut-scene (action 182, made by the cut-scene that shows them). Minimal for now
// (boat chase): four boat slots by identifier, each with its active flag and matrix, that no chase reads yet.
constexpr int32_t kActionIdMgBcBoats = 182;
constexpr int32_t kMgBcBoatSlots = 4;

class CActionMgBcZoZorirMask final : public CActionBase {
public:
    using CActionBase::CActionBase;
    struct Boat {
        bool used = false;
        bool active = false;
        uint8_t id[16] = {};
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };
    // Takes the first free slot (its matrix reset); -1 when all four are taken.
    int32_t RegisterBoat(const uint8_t* id16) {
        for (int32_t i = 0; i < kMgBcBoatSlots; ++i)
            if (!m_boats[i].used) {
                m_boats[i] = Boat{};
                m_boats[i].used = true;
                for (int k = 0; k < 16; ++k) m_boats[i].id[k] = id16[k];
                return i;
            }
        return -1;
    }
    // Active with the matrix (when given), or inactive.
    void SetBoatActive(const uint8_t* id16, bool active, const float* matrix) {
        if (Boat* b = Find(id16)) {
            b->active = active;
            if (active && matrix != nullptr)
                for (int k = 0; k < 16; ++k) b->matrix[k] = matrix[k];
        }
    }
    // Frees the slot, its matrix back to identity.
    void UnregisterBoat(const uint8_t* id16) {
        if (Boat* b = Find(id16)) *b = Boat{};
    }
    Boat* Find(const uint8_t* id16) {
        for (Boat& b : m_boats) {
            bool same = b.used;
            for (int k = 0; same && k < 16; ++k) same = b.id[k] == id16[k];
            if (same) return &b;
        }
        return nullptr;
    }
    Boat m_boats[kMgBcBoatSlots];
};

// The wake of a boat on the boat-chase sea: two trail points that follow the boat. Minimal for now (boat
// chase): the points keep where they were started and moved and whether they are still held; the sea does
// not draw them yet. The wakes are the boat-chase sea's, so there are wakes to be had while a sea exists.
#include "src/effect/effect_sea.h"
#include "src/wanderer/random15.h"

class BoatWake {
public:
    struct TrailPoint {
        float position[4] = {};
        float phase = 0.0f;
        uint32_t held = 0;
        uint32_t pad[2] = {};
    };
    static_assert(sizeof(TrailPoint) == 32);

    // The local offsets of the two points on the boat; the sea's own values are not known yet.
    static inline float s_localOffsets[2][3] = {};

    static bool ManagerExists() { return EffectSea::Instance() != nullptr; }
    static BoatWake* Create() { return new BoatWake(); }
    // Both points start at their offsets through the matrix (rows, translation last), each with a random
    // phase in [0, 1).
    void Start(const float matrix[16]) {
        for (int32_t i = 0; i < 2; ++i) {
            points[i].held = 1;
            points[i].phase = float(Random15()) / 32768.0f;
        }
        Move(matrix);
    }
    void Move(const float matrix[16]) {
        for (int32_t i = 0; i < 2; ++i) {
            if (points[i].held == 0) continue;
            const float* o = s_localOffsets[i];
            for (int32_t c = 0; c < 3; ++c)
                points[i].position[c] = o[0] * matrix[c] + o[1] * matrix[4 + c] + o[2] * matrix[8 + c] + matrix[12 + c];
            points[i].position[3] = 1.0f;
        }
    }
    void ReleasePoint(int32_t i) {
        if (i >= 0 && i < 2) points[i].held = 0;
    }
    static void Destroy(BoatWake* wake) { delete wake; }

    TrailPoint points[2];
};
static_assert(sizeof(BoatWake) == 64);
