// What the wanderer manager's services need of neighbours that have no such call yet: the heat-action bit of
// a placed wanderer's record and the umbrella a human is given. Unset entries answer no bit and no umbrella.
#pragma once

#include <cstdint>

class Human;

struct ManagerServiceHooks {
    // The placed wanderer's record lets it be created (and stay shown) during a heat action.
    int32_t (*heatActionBit)(Human* human) = nullptr;
    // Human::GiveUmbrella: nonzero when the human got one.
    int32_t (*giveUmbrella)(Human* human) = nullptr;
};
ManagerServiceHooks& GetManagerServiceHooks();
