// The street screen (action 170): the large video screen of the street, a fixed quad in the main opaque
// pass that shows a part of ping-pong target 41.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kBigScreenActionId = 170;
constexpr uint32_t kBigScreenPassMask = 0x400;  // pass 10
constexpr uint32_t kBigScreenHiddenOption = 2;  // global option bit that hides the screen

// One vertex of the screen's quad: position, packed colour, texture coordinates (24 bytes).
struct BigScreenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(BigScreenVertex) == 24);

constexpr BigScreenVertex kBigScreenQuad[4] = {
    {-4.0f, 5.5f, 0.0f, 0xFFFFFFFFu, 0.3333f, 0.2f},
    {-4.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.3333f, 0.5333f},
    {4.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.6666f, 0.5333f},
    {4.0f, 5.5f, 0.0f, 0xFFFFFFFFu, 0.6666f, 0.2f},
};

class CActionBigScreen : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionBigScreen() override;
    void Update() override {}
    void Draw() override;
    void CreateDrawNode() override;

    // The screen shader's constant of the last draw: the distance of the player from the origin.
    float m_screenConstant = 0.0f;
    uint32_t m_quadsDrawn = 0;
};

// The screen shader's constant: the length of the player's position (0 without a player).
float BigScreenConstant();
