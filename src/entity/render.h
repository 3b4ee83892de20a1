// render: an entity's draw node, a CDrawBase whose visible node is one of the entity's geometries, so
// it draws only for cameras that see that geometry. Entity::SetHidden turns it on and off.
#pragma once

#include <cstdint>

#include "src/otl/ilist.h"
#include "src/scene/draw_node.h"

class geometry;

constexpr uint32_t kRenderPassMask = 0x410;  // passes 4 and 10

class render : public CDrawBase {
public:
    // Built unregistered; the creator links it into the entity's list, then calls Register.
    explicit render(geometry* g);
    ~render() override;

    // The draw entry: DrawBody while enabled.
    void Draw() override { DrawIfEnabled(); }
    virtual void DrawIfEnabled();
    // Sets the node up again with the registry action as owner and the geometry as visible node.
    virtual void Register();
    virtual void DrawBody();

    otl::ilist_node<render>& EntityLink() { return m_entityLink; }
    geometry* GetGeometry() const { return m_geometry; }

    int32_t m_enabled = 1;

protected:
    otl::ilist_node<render> m_entityLink;
    geometry* m_geometry;
};
