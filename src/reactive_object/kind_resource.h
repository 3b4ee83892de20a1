// The loaded files of a world-object kind (its model and parameters), requested by kind key and shared by
// every user of the kind. Minimal for now: process-wide records that a request creates and counts; the
// loading itself is not built, so a record is ready (state 4) when the game data (or a test) marks it so and
// gives it its model.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>

struct vqd_model_stand_in;

constexpr int32_t kReactiveResourceReady = 4;

struct ReactiveKindResource {
    uint8_t key[16] = {};
    int32_t state = 1;      // 1 loading, 4 ready
    int32_t uses = 0;
    const void* model = nullptr;
    uint32_t nodeCount = 0;
};

inline std::deque<ReactiveKindResource>& ReactiveKindResources() {
    static std::deque<ReactiveKindResource> resources;
    return resources;
}

inline ReactiveKindResource* FindReactiveObjectResource(const uint8_t key[16]) {
    for (ReactiveKindResource& r : ReactiveKindResources())
        if (std::memcmp(r.key, key, 16) == 0) return &r;
    return nullptr;
}

// Requests the kind's files (one more use); the record of the kind.
inline ReactiveKindResource* RequestReactiveObjectResource(const uint8_t key[16], int32_t /*a*/, int32_t /*b*/) {
    ReactiveKindResource* r = FindReactiveObjectResource(key);
    if (r == nullptr) {
        ReactiveKindResources().emplace_back();
        r = &ReactiveKindResources().back();
        std::memcpy(r->key, key, 16);
    }
    ++r->uses;
    return r;
}

// One use fewer (never below 0).
inline void ReleaseReactiveObjectResource(const uint8_t key[16]) {
    if (ReactiveKindResource* r = FindReactiveObjectResource(key); r != nullptr && r->uses > 0) --r->uses;
}

// Whether the kind's files are still being loaded: a kind that was asked for and is not ready yet. A kind nobody
// asked for is not busy.
inline bool IsReactiveKindBusy(const uint8_t key[16]) {
    const ReactiveKindResource* r = FindReactiveObjectResource(key);
    return r != nullptr && r->state != kReactiveResourceReady;
}
