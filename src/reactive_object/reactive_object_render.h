// The draw node of a reactive object and its pass mask: the mesh renderer that hands each scene pass to the
// object's render record.
#pragma once

#include <cstdint>

#include "src/entity/render.h"

class geomRigidMesh;

constexpr uint32_t kReactivePassMask = 0x343E;
constexpr uint32_t kReactiveLitPasses = 0x410;        // dropped without mesh attribute bits 0x1 or 0x10
constexpr uint32_t kReactiveSortedPasses = 0x2000;    // dropped without mesh attribute bits 0xFF00
constexpr uint32_t kReactiveShadowPasses = 0xC;       // dropped when the row's flags_a carry bit 26
constexpr uint32_t kRowANoShadow = 1u << 26;

// The scene passes a reactive object's draw node enters, from the OR of its model's mesh attributes and
// the row's first flag word.
uint32_t ReactivePassMask(uint32_t meshAttributes, uint32_t rowFlagsA);

// The draw node of a reactive object: registered in the scene's passes of its mask with the render record
// as its visible node; each pass calls the record's routine of that pass.
class renderMesh : public render {
public:
    renderMesh(geomRigidMesh* g, uint32_t passMask);
    void Register() override;
    void DrawBody() override;
    // Draws the render record's routine for a scene pass kind; 0 when the pass draws nothing.
    int32_t DrawPass(int32_t pass);
    uint32_t PassMask() const { return m_passMask; }

private:
    geomRigidMesh* m_mesh;
    uint32_t m_passMask;
};

// The animated start time of a model animation of `frames` frames at `frameRate`: (x mod frames) / frameRate
// seconds with x the next value of the shared 15-bit generator.
float ReactiveAnimationStart(uint32_t frames, float frameRate);
