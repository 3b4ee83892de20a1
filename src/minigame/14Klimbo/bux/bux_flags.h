// The root of the library's classes: one 32-bit flag word.
#pragma once

#include <cstdint>

namespace bux {

// Body flag bits the library reads and writes; every other bit belongs to the game.
enum : uint32_t {
    kFixed = 0x1,
    kAsleep = 0x2,
    kFrozen = 0x4,
    kProcessed = 0x8,
    kWakeRequest = 0x10,
    kNoCollision = 0x20,
    kActive = 0x80,
    kWaker = 0x100,
    kDeferredWake = 0x20000,
    kFixture = 0x100000,
};

// A body with any of these is not moved by the step.
inline constexpr uint32_t kStill = kFixed | kAsleep | kFrozen;

class flags {
public:
    virtual ~flags() = default;
    uint32_t flags = 0;
};

}  // namespace bux
