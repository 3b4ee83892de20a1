// What the wanderer manager's services need of neighbours that have no such call yet: the umbrella a human
// is given and the motion resource manager's keep requests. Unset entries answer no umbrella and keep
// nothing.
#pragma once

#include <cstdint>

class Human;

struct ManagerServiceHooks {
    // Human::GiveUmbrella: nonzero when the human got one.
    int32_t (*giveUmbrella)(Human* human) = nullptr;
    // Motion::ResourceManager::KeepMotions and KeepMotionSet: flag motions, or a set and its motions, in use.
    // The defaults ask the motion manager (nothing without one).
    void (*keepMotions)(const int32_t* ids, uint32_t count) = ManagerKeepMotions;
    void (*keepMotionSet)(int32_t set) = ManagerKeepMotionSet;

    static void ManagerKeepMotions(const int32_t* ids, uint32_t count);
    static void ManagerKeepMotionSet(int32_t set);
};
ManagerServiceHooks& GetManagerServiceHooks();
// What the motion manager calls when it trims its on-demand motions: the live wanderers' motions are kept.
void KeepWandererMotions();
