// The drawing companions of a stage part: CStagePartsGeometry, a cullable geometry with one operation per
// scene pass in which gimmicks draw plus a per-frame update, and CStagePartsRender, a render node that calls
// exactly one of those operations in the passes of its mask, either always or only when culling finds its
// geometry visible. A part owns both through the entity's geometry and render lists.
#pragma once

#include <cstdint>

#include "src/entity/geometry.h"
#include "src/entity/render.h"

class CStageParts;

// Scene-pass masks of the passes in which stage parts draw (bit n: scene pass n).
constexpr uint32_t kStagePartsPassClipSetup = 0x2;        // pass 1
constexpr uint32_t kStagePartsPassShadow = 0x4;           // pass 2
constexpr uint32_t kStagePartsPassLuminance = 0x10;       // pass 4
constexpr uint32_t kStagePartsPassSortLuminance = 0x20;   // pass 5
constexpr uint32_t kStagePartsPassOpaque = 0x400;         // pass 10
constexpr uint32_t kStagePartsPassSort = 0x1000;          // pass 12
constexpr uint32_t kStagePartsPassGlare = 0x2000;         // pass 13

class CStagePartsGeometry : public geometry {
public:
    CStagePartsGeometry() = default;
    ~CStagePartsGeometry() override = default;

    // Per-frame work while the part is active (game thread).
    virtual void Update() {}
    // Pass 1: world matrices and visibility of what the geometry draws.
    virtual void ClipSetup() {}
    virtual void DrawShadow() {}         // pass 2
    virtual void DrawLuminance() {}      // pass 4
    virtual void DrawSortLuminance() {}  // pass 5
    virtual void DrawOpaque() {}         // pass 10
    virtual void DrawSort() {}           // pass 12
    virtual void DrawGlare() {}          // pass 13
    // Opaque, luminance and glare draws of a one-part mesh whose material is set once for all instances.
    virtual void DrawOpaqueOneMaterial() {}
    virtual void DrawLuminanceOneMaterial() {}
    virtual void DrawGlareOneMaterial() {}
};

using StagePartsGeometryOp = void (CStagePartsGeometry::*)();

// The entity registry's action (id 10) that owns every stage part's nodes, or null.
CActionBase* StagePartsNodeOwner();

// A render node that calls `Op` on its geometry in the passes of `PassMask`. With `Always` 1 it is
// registered without a visible node (drawn in every pass of its mask; the geometry culls for itself), with 0
// its geometry is its visible node.
template <uint32_t PassMask, int32_t Always, StagePartsGeometryOp Op>
class CStagePartsRender : public render {
public:
    explicit CStagePartsRender(geometry* g) : render(g) {}
    void Register() override {
        Setup(StagePartsNodeOwner(), Always != 0 ? nullptr : m_geometry, PassMask, 1);
    }
    void DrawBody() override {
        if (m_geometry != nullptr) (static_cast<CStagePartsGeometry*>(m_geometry)->*Op)();
    }
    // The geometry the node draws (and, without Always, its visible node once registered).
    void SetDrawnGeometry(geometry* g) { m_geometry = g; }
    static constexpr uint32_t kPassMask = PassMask;
    static constexpr int32_t kAlways = Always;
};

// The fourteen render nodes that exist.
using CStagePartsRenderClipSetupAlways = CStagePartsRender<0x2, 1, &CStagePartsGeometry::ClipSetup>;
using CStagePartsRenderShadowAlways = CStagePartsRender<0x4, 1, &CStagePartsGeometry::DrawShadow>;
using CStagePartsRenderLuminanceAlways = CStagePartsRender<0x10, 1, &CStagePartsGeometry::DrawLuminance>;
using CStagePartsRenderOpaqueAlways = CStagePartsRender<0x400, 1, &CStagePartsGeometry::DrawOpaque>;
using CStagePartsRenderOpaqueOneMaterialAlways =
    CStagePartsRender<0x400, 1, &CStagePartsGeometry::DrawOpaqueOneMaterial>;
using CStagePartsRenderGlareAlways = CStagePartsRender<0x2000, 1, &CStagePartsGeometry::DrawGlare>;
using CStagePartsRenderGlareOneMaterialAlways = CStagePartsRender<0x2000, 1, &CStagePartsGeometry::DrawGlareOneMaterial>;
using CStagePartsRenderClipSetup = CStagePartsRender<0x2, 0, &CStagePartsGeometry::ClipSetup>;
using CStagePartsRenderShadow = CStagePartsRender<0x4, 0, &CStagePartsGeometry::DrawShadow>;
using CStagePartsRenderLuminance = CStagePartsRender<0x10, 0, &CStagePartsGeometry::DrawLuminance>;
using CStagePartsRenderSortLuminance = CStagePartsRender<0x20, 0, &CStagePartsGeometry::DrawSortLuminance>;
using CStagePartsRenderOpaque = CStagePartsRender<0x400, 0, &CStagePartsGeometry::DrawOpaque>;
using CStagePartsRenderSort = CStagePartsRender<0x1000, 0, &CStagePartsGeometry::DrawSort>;
using CStagePartsRenderGlare = CStagePartsRender<0x2000, 0, &CStagePartsGeometry::DrawGlare>;

// Appends a geometry at the tail of the part's geometry list; a part that is hidden at that moment makes
// the geometry hidden too.
void AttachStagePartGeometry(Entity* part, CStagePartsGeometry* g);

// Appends a render node of class TRender at the tail of the part's render list, drawing the geometry
// appended last, and registers it. Returns the node (never null: allocation failure ends the program as any
// failed new does).
template <class TRender>
TRender* AttachStagePartRender(Entity* part) {
    otl::ilist_node<geometry>* head = part->Geometries().first();
    TRender* node = new TRender(head != nullptr ? head->element : nullptr);
    part->AddRenderer(node);
    otl::ilist_node<geometry>* tail = part->Geometries().last();
    if (tail != nullptr) node->SetDrawnGeometry(tail->element);
    node->Register();
    return node;
}
