// The protagonist's figure at the baccarat table, who holds the squeeze card.
// Minimal for now: ready at once; its model and the squeeze card's model come with the figure.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CBakaraHuman {
public:
    explicit CBakaraHuman(int32_t variant) : variant(variant) {}
    bool IsReady() const { return true; }
    void Update() { ++updates; }
    void DrawSqueezeCard() { ++squeezeDraws; }
    void ReleaseSqueezeCard() {}
    int32_t variant = 0;
    int32_t updates = 0;
    int32_t squeezeDraws = 0;
};

}  // namespace mng_bakara
