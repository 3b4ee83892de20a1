// geometry: an entity's visibility node, the CVisibleBase through which culling decides whether the
// entity's renderers draw. The base answers "visible" and keeps a position; geomBox adds a box.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/ilist.h"
#include "src/scene/draw_node.h"

class geometry : public CVisibleBase {
public:
    // Registered at once as a visible node of the entity registry's action.
    geometry();
    ~geometry() override;

    // The culling pass's question for the camera being culled, answered by IsVisible.
    int32_t UpdateVisibility() override;
    // The visibility answer for the camera being culled (0 = main camera); 1 in the base.
    virtual int32_t IsVisible(int32_t cameraIndex);
    virtual EntityVec4* GetPosition(EntityVec4* out);
    virtual EntityVec4* GetCenter(EntityVec4* out);
    virtual void SetPosition(const EntityVec4& position);
    virtual void* GetShape();
    virtual geometry* GetSelf();

    otl::ilist_node<geometry>& EntityLink() { return m_entityLink; }
    int32_t m_hidden = 0;

protected:
    EntityVec4 m_position;
    otl::ilist_node<geometry> m_entityLink;
};

class geomBox : public geometry {
public:
    explicit geomBox(const EntityVec4& halfExtents) : m_halfExtents(halfExtents) {}
    const EntityVec4& HalfExtents() const { return m_halfExtents; }

private:
    EntityVec4 m_halfExtents;
};
