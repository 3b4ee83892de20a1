// The wanderer manager's draw node of the 2-D pass: it keeps the manager's place in that pass and draws
// nothing itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/scene/draw_node.h"

constexpr uint32_t kWandererDrawScenePassMask = 0x400;
constexpr uint32_t kWandererDraw2DPassMask = 0x400000;
constexpr int32_t kWandererDraw2DOrder = 2;
constexpr const char* kWandererDrawSource = "src/wanderer/action_wanderer_manager_draw";
constexpr int32_t kWandererDrawSourceLine = 34;

class CDrawWandererManagerAfter2D : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    // Unregisters the node (the base does) and gives its block back.
    ~CDrawWandererManagerAfter2D() override = default;
    void Draw() override {}

    // Nodes are allocated under the WANDERER category and tagged with this file.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// The manager's node: the 2-D pass, order value 2, registered.
CDrawWandererManagerAfter2D* CreateWandererManagerAfter2D(CActionBase* owner);
// A node with a given owner, visible node, pass mask and register flag.
CDrawWandererManagerAfter2D* CreateWandererManagerAfter2D(CActionBase* owner, CVisibleBase* visible, uint32_t passMask,
                                                          int32_t registerNow);
