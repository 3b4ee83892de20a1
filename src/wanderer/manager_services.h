// What the wanderer manager's services ask of the motion resource manager: its keep requests.
#pragma once

#include <cstdint>

class Human;

struct ManagerServiceHooks {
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
