// The cut-scene's draw nodes. Seven passes draw the whole player tree through one node each, owned by the
// event; the two sorted passes draw each player through its own node, so that they can order the players
// by the depth that each player's cullable node (CAuthVisibleSort) reports per culling camera.
#pragma once

#include <cstdint>

#include "src/scene/draw_node.h"

class CAuthPlayBase;

// Scene-pass masks of the cut-scene's nodes.
constexpr uint32_t kAuthMaskClipSetUp = 0x2;
constexpr uint32_t kAuthMaskShadowMapLayer0 = 0x4;
constexpr uint32_t kAuthMaskShadowMapLayer1 = 0x8;
constexpr uint32_t kAuthMaskOpaqueLuminanceMap = 0x10;
constexpr uint32_t kAuthMaskSortLuminanceMap = 0x20;
constexpr uint32_t kAuthMaskReflection2 = 0x40;
constexpr uint32_t kAuthMaskOpaque = 0x400;
constexpr uint32_t kAuthMaskSort = 0x1000;
constexpr uint32_t kAuthMaskGlare = 0x2000;
constexpr int32_t kAuthGlareOpaqueOrder = 3;

// A node that draws the whole tree of its owner (the event) with one pass type.
class CAuthDrawTree : public CDrawBase {
public:
    CAuthDrawTree(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t passType)
        : CDrawBase(owner, visible, passMask, 1), passType(passType) {}
    void Draw() override;
    int32_t passType;
};

class CAuthDrawClipSetUp final : public CAuthDrawTree {
public:
    CAuthDrawClipSetUp(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawShadowMapLayer0 final : public CAuthDrawTree {
public:
    CAuthDrawShadowMapLayer0(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawShadowMapLayer1 final : public CAuthDrawTree {
public:
    CAuthDrawShadowMapLayer1(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawOpaqueLuminanceMap final : public CAuthDrawTree {
public:
    CAuthDrawOpaqueLuminanceMap(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawReflection2 final : public CAuthDrawTree {
public:
    CAuthDrawReflection2(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawOpaque final : public CAuthDrawTree {
public:
    CAuthDrawOpaque(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawGlare final : public CAuthDrawTree {
public:
    CAuthDrawGlare(CActionBase* owner, CVisibleBase* visible);
};

// A node that draws one player, only while the scene plays.
class CAuthDrawPlayer : public CDrawBase {
public:
    CAuthDrawPlayer(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t passType)
        : CDrawBase(owner, visible, passMask, 1), passType(passType) {}
    void Draw() override;
    CAuthPlayBase* player = nullptr;
    int32_t passType;
};

class CAuthDrawSort final : public CAuthDrawPlayer {
public:
    CAuthDrawSort(CActionBase* owner, CVisibleBase* visible);
};
class CAuthDrawSortLuminanceMap final : public CAuthDrawPlayer {
public:
    CAuthDrawSortLuminanceMap(CActionBase* owner, CVisibleBase* visible);
};

// The cullable node of one player: its depth, stored for the current culling camera in both sorted
// nodes, and whether it is drawn.
class CAuthVisibleSort final : public CVisibleBase {
public:
    explicit CAuthVisibleSort(CActionBase* owner) : CVisibleBase(owner, 1) {}
    int32_t UpdateVisibility() override;
    CAuthPlayBase* player = nullptr;
};
