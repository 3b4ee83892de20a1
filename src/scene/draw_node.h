// The draw and visible nodes of an action. A CDrawBase lists itself in the scene passes of its pass mask and
// forwards each pass's call to its owner's Draw; a CVisibleBase answers, once per frame and camera, whether
// its owner is seen, and so decides in which passes the draw nodes attached to it are drawn.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/otl/link.h"

class CDrawBase;

constexpr int32_t kCullingCameraCount = 5;

class CVisibleBase {
public:
    CVisibleBase(CActionBase* owner, int32_t registerNow);
    virtual ~CVisibleBase();
    // Asks the owner's Query for the current camera; writes the answer's depth into every attached draw
    // node's slot of that camera; non-zero when seen.
    virtual int32_t UpdateVisibility();

    void Register();
    void Unregister();
    otl::link<CVisibleBase>& OwnerLink() { return m_ownerLink; }
    otl::link<CVisibleBase>& ManagerLink() { return m_managerLink; }
    CActionBase* GetOwner() const { return m_owner; }
    otl::link<CDrawBase>& DrawNodes() { return m_drawNodes; }
    // Writes a view depth into camera slot `camera` of every attached draw node.
    void WriteDrawNodeDepth(int32_t camera, float depth);

    uint32_t m_seenMask = 0;   // cameras that saw the node this frame
    uint32_t m_askedMask = 0;  // cameras asked this frame
    // The visibility sweep the two masks belong to; older masks count as none.
    uint32_t m_sweep = 0;

private:
    CActionBase* m_owner;
    otl::link<CVisibleBase> m_ownerLink;
    otl::link<CVisibleBase> m_managerLink;
    otl::link<CDrawBase> m_drawNodes;
};

class CDrawBase {
public:
    // An empty node: nothing set, made usable by Setup.
    CDrawBase();
    CDrawBase(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow);
    virtual ~CDrawBase();
    virtual void Draw();

    // Re-initialises the node in place (the sort keys are kept); registers persistently when asked.
    void Setup(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow);
    // Persistent nodes enter the persistent and this frame's arrays; frame-only nodes (0) only this frame's.
    void Register(int32_t persistent = 1);
    void Unregister();

    otl::link<CDrawBase>& OwnerLink() { return m_ownerLink; }
    otl::link<CDrawBase>& ManagerLink() { return m_managerLink; }
    otl::link<CDrawBase>& VisibleLink() { return m_visibleLink; }
    CActionBase* GetOwner() const { return m_owner; }
    uint32_t GetPassMask() const { return m_passMask; }
    CVisibleBase* GetVisible() const { return m_visible; }
    bool IsRegistered() const { return m_registered != 0; }
    // The visible node is going away: the node keeps drawing as if it had none.
    void DetachVisible();

    // Bit n: the node may be drawn in pass n this frame (all ones without a visible node).
    uint32_t m_nodeMask = 0;
    // The visibility sweep the node mask belongs to (nodes with a visible node); an older mask counts as none.
    uint32_t m_sweep = 0;
    // The view depth its visible node wrote for each camera.
    float m_cameraDepth[kCullingCameraCount] = {};
    int32_t m_sortKeyOpaque = 0;
    int32_t m_sortKey2D = 0;

private:
    CActionBase* m_owner = nullptr;
    CVisibleBase* m_visible = nullptr;
    uint32_t m_passMask = 0;
    uint32_t m_persistent = 0;
    uint32_t m_registered = 0;
    otl::link<CDrawBase> m_ownerLink;
    otl::link<CDrawBase> m_managerLink;
    otl::link<CDrawBase> m_visibleLink;
};

// Nodes refused because a pass already held its 8,192 (reported once a pass and frame).
uint32_t DrawNodeRefusals();
// A count that moves whenever a draw node with a visible node is registered, unregistered, set up again
// or loses its visible node: while it stands still, the draw list's nodes with a visible node, their
// order, visible nodes and pass masks are as they were.
uint32_t DrawNodeVisibleChanges();
