// The chaser manager of a running chase: coordinates the chaser controls every frame (ranking, lead slots,
// the knocked-down chaser).
// Minimal for now: the coordination comes with the chaser controls (subsystem 36, the chaser manager); the
// chase action creates it at the chase's beginning and steps it every frame.
#pragma once

#include <cstdint>

class CChaserManager {
public:
    void Update() { ++updates; }
    uint32_t updates = 0;
};
