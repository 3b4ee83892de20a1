// The draw-list and cullable nodes of an action: a CVisibleBase answers the culling of each camera
// through its owner's Query, a CDrawBase is drawn by the scene passes in its mask through its owner's
// Draw; a visible node keeps the draw nodes attached to it, each with a view depth per culling camera.
// Minimal for now: registration and drawing only, no culling cameras.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/otl/link.h"

class CDrawBase;

constexpr int32_t kCullingCameraCount = 5;

class CVisibleBase {
public:
    CVisibleBase(CActionBase* owner, int32_t registerNow) : m_owner(owner), m_ownerLink(this), m_managerLink(this) {
        if (registerNow != 0) Register();
    }
    virtual ~CVisibleBase();
    virtual void UpdateVisibility() {}

    void Register() {
        if (m_owner != nullptr) m_ownerLink.insert_after(m_owner->VisibleList());
        if (g_pActionManager != nullptr) m_managerLink.insert_after(g_pActionManager->VisibleList());
    }
    otl::link<CVisibleBase>& OwnerLink() { return m_ownerLink; }
    otl::link<CVisibleBase>& ManagerLink() { return m_managerLink; }
    CActionBase* GetOwner() const { return m_owner; }
    // The draw nodes attached to this node (the head of their visible links).
    otl::link<CDrawBase>& DrawNodes() { return m_drawNodes; }
    // Writes a view depth into camera slot `camera` of every attached draw node.
    inline void WriteDrawNodeDepth(int32_t camera, float depth);

    uint32_t m_visibilityMask = 0;

private:
    CActionBase* m_owner;
    otl::link<CVisibleBase> m_ownerLink;
    otl::link<CVisibleBase> m_managerLink;
    otl::link<CDrawBase> m_drawNodes;
};

class CDrawBase {
public:
    CDrawBase() : m_ownerLink(this), m_managerLink(this), m_visibleLink(this) {}
    CDrawBase(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow) : CDrawBase() {
        Setup(owner, visible, passMask, registerNow);
    }
    virtual ~CDrawBase() { Unregister(); }
    virtual void Draw() {
        if (m_owner != nullptr) m_owner->Draw();
    }

    void Setup(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow) {
        Unregister();
        m_owner = owner;
        m_visible = visible;
        m_passMask = passMask;
        m_visibleLink.unlink();
        if (visible != nullptr) m_visibleLink.push_back(visible->DrawNodes());
        if (registerNow != 0) Register();
    }
    void Register() {
        if (m_registered) return;
        if (m_owner != nullptr) m_ownerLink.insert_after(m_owner->DrawList());
        if (g_pActionManager != nullptr) {
            m_managerLink.insert_after(g_pActionManager->DrawList());
            for (int32_t pass = 0; pass < kScenePassCount; ++pass)
                if (m_passMask & (1u << pass)) g_pActionManager->AddPassNode(pass, this);
        }
        m_registered = true;
    }
    void Unregister() {
        if (!m_registered) return;
        if (g_pActionManager != nullptr)
            for (int32_t pass = 0; pass < kScenePassCount; ++pass)
                if (m_passMask & (1u << pass)) g_pActionManager->RemovePassNode(pass, this);
        m_ownerLink.unlink();
        m_managerLink.unlink();
        m_registered = false;
    }
    otl::link<CDrawBase>& OwnerLink() { return m_ownerLink; }
    otl::link<CDrawBase>& ManagerLink() { return m_managerLink; }
    CActionBase* GetOwner() const { return m_owner; }
    uint32_t GetPassMask() const { return m_passMask; }
    CVisibleBase* GetVisible() const { return m_visible; }
    otl::link<CDrawBase>& VisibleLink() { return m_visibleLink; }
    void DetachVisible() {
        m_visibleLink.unlink();
        m_visible = nullptr;
    }

    uint32_t m_nodeMask = 0;
    // The view depth its visible node wrote for each culling camera (negative in front of it).
    float m_cameraDepth[kCullingCameraCount] = {};

private:
    CActionBase* m_owner = nullptr;
    CVisibleBase* m_visible = nullptr;
    uint32_t m_passMask = 0;
    bool m_registered = false;
    otl::link<CDrawBase> m_ownerLink;
    otl::link<CDrawBase> m_managerLink;
    otl::link<CDrawBase> m_visibleLink;
};

inline CVisibleBase::~CVisibleBase() {
    while (CDrawBase* node = m_drawNodes.next_owner()) node->DetachVisible();
}

inline void CVisibleBase::WriteDrawNodeDepth(int32_t camera, float depth) {
    if (camera < 0 || camera >= kCullingCameraCount) return;
    for (CDrawBase* node = m_drawNodes.next_owner(); node != nullptr; node = node->VisibleLink().next_owner())
        node->m_cameraDepth[camera] = depth;
}
