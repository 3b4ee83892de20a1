// What the scene passes draw of the booth: one element per scene body (a prize, a layout part, a booth part,
// a claw part), drawn with the mesh of its blueprint kind, or per free booth mesh. Each is a draw node and a
// visible node in one object, listed in the game action's passes.
#pragma once

#include <cstdint>

#include "src/scene/draw_node.h"

namespace bux {
class node;
}

namespace mg_ufo {

class mesh;
class organizer;

// The scene passes a booth element is listed in.
constexpr uint32_t kRenderElementPasses = 0x343A;

class render_element : public CDrawBase, public CVisibleBase {
public:
    // Exactly one of body and drawn is set; registered in the owner's passes when the owner exists.
    render_element(mg_ufo::organizer* game, CActionBase* owner, bux::node* body, mg_ufo::mesh* drawn);
    ~render_element() override;

    void Draw() override;
    int32_t UpdateVisibility() override;

    // The draw flags of a body: bit 1 main passes, bit 2 shadow caster, bit 4 shadow receiver.
    uint32_t BodyDrawFlags() const;

    mg_ufo::organizer* organizer = nullptr;
    bux::node* object = nullptr;
    mg_ufo::mesh* mesh = nullptr;
    // Both on as built: a body draws in the main passes (A) and casts and receives shadows (B). Nothing in
    // the game turns them off; off, a body would reach pass 13 only.
    int32_t modeSwitchA = 1;
    int32_t modeSwitchB = 1;
    // The visibility pass's answers, kept for the passes that only receive the depth.
    bool visible = false;
    bool shadow = false;
    bool third = false;
    float depth = 0;
};

// The sort depth of a model box (centre and half extents) under a model matrix and a view: the transformed
// centre's view z less the reach of the box's three half-axes along z.
float NearestOrientedBoxDepth(const float* centre, const float* halfExtents, const float (*model)[4],
                              const float (*view)[4]);

}  // namespace mg_ufo
