// What the golf screens the talk scripts open share: the running talk held and not drawn while a screen is
// open, and a pad listener of the screen's own.
#pragma once

#include <cstdint>

namespace mng_golf {

constexpr uint32_t kGolfScreenPassMask = 0x400000;
constexpr uint32_t kGolfScreenListenerRow = 7;
constexpr int32_t kGolfScreenPriority = 18;

// 0 holds the running talk and hides it, 1 lets it run and draw again; nothing without a message player.
void GolfScreenHoldTalk(int32_t on);

}  // namespace mng_golf
