// Stage-part geometries and render nodes: which operation each node calls, how nodes attach to the part's
// lists and to their geometry, hiding, and the order of destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/stage_parts/parts_fixture.h"

namespace {

// A geometry that logs which of its pass operations ran, and what its part still held when it died.
class PartsGeometryLogger : public CStagePartsGeometry {
public:
    // Without an owner the destructor has no list to read, and renderersLeftAtDeath keeps its -1.
    explicit PartsGeometryLogger(Entity* owner = nullptr) : owner_(owner) {}
    // Reads the owner's node list at the moment of destruction, so the owner must still be alive
    // then. The number goes into deathLog because the member dies with the object.
    ~PartsGeometryLogger() override {
        if (owner_ != nullptr) renderersLeftAtDeath = int(owner_->Renderers().count());
        if (deathLog != nullptr) deathLog->push_back(renderersLeftAtDeath);
    }
    // The overrides record their name and do not call the base class, so a node's Draw shows up as
    // exactly the operations it asked for and nothing is drawn.
    void ClipSetup() override { calls.push_back("ClipSetup"); }
    void DrawShadow() override { calls.push_back("DrawShadow"); }
    void DrawLuminance() override { calls.push_back("DrawLuminance"); }
    void DrawSortLuminance() override { calls.push_back("DrawSortLuminance"); }
    void DrawOpaque() override { calls.push_back("DrawOpaque"); }
    void DrawSort() override { calls.push_back("DrawSort"); }
    void DrawGlare() override { calls.push_back("DrawGlare"); }
    void DrawOpaqueOneMaterial() override { calls.push_back("DrawOpaqueOneMaterial"); }
    void DrawLuminanceOneMaterial() override { calls.push_back("DrawLuminanceOneMaterial"); }
    void DrawGlareOneMaterial() override { calls.push_back("DrawGlareOneMaterial"); }

    std::vector<std::string> calls;
    int renderersLeftAtDeath = -1;
    // Belongs to the test and has to outlive the geometry, whose destructor writes to it.
    std::vector<int>* deathLog = nullptr;

private:
    Entity* owner_;
};

// One row per node class: how to attach it, the pass mask it must report, whether it ignores
// culling, and the one geometry operation its Draw must reach.
struct PartsNodeCase {
    const char* what;
    render* (*attach)(Entity* part);
    uint32_t mask;
    bool always;
    const char* op;
};

// Gives the attach call of every node class the same plain signature, so that the table can hold
// it as a function pointer.
template <class T>
render* PartsAttach(Entity* part) {
    return AttachStagePartRender<T>(part);
}

// The one-material nodes share the mask of their plain counterparts (0x400 for opaque, 0x2000 for
// glare), so only the operation name tells such a pair apart.
const PartsNodeCase kPartsNodeCases[] = {
    {"clip always", &PartsAttach<CStagePartsRenderClipSetupAlways>, 0x2, true, "ClipSetup"},
    {"shadow always", &PartsAttach<CStagePartsRenderShadowAlways>, 0x4, true, "DrawShadow"},
    {"luminance always", &PartsAttach<CStagePartsRenderLuminanceAlways>, 0x10, true, "DrawLuminance"},
    {"opaque always", &PartsAttach<CStagePartsRenderOpaqueAlways>, 0x400, true, "DrawOpaque"},
    {"opaque one material", &PartsAttach<CStagePartsRenderOpaqueOneMaterialAlways>, 0x400, true, "DrawOpaqueOneMaterial"},
    {"glare always", &PartsAttach<CStagePartsRenderGlareAlways>, 0x2000, true, "DrawGlare"},
    {"glare one material", &PartsAttach<CStagePartsRenderGlareOneMaterialAlways>, 0x2000, true, "DrawGlareOneMaterial"},
    {"clip culled", &PartsAttach<CStagePartsRenderClipSetup>, 0x2, false, "ClipSetup"},
    {"shadow culled", &PartsAttach<CStagePartsRenderShadow>, 0x4, false, "DrawShadow"},
    {"luminance culled", &PartsAttach<CStagePartsRenderLuminance>, 0x10, false, "DrawLuminance"},
    {"sort luminance", &PartsAttach<CStagePartsRenderSortLuminance>, 0x20, false, "DrawSortLuminance"},
    {"opaque culled", &PartsAttach<CStagePartsRenderOpaque>, 0x400, false, "DrawOpaque"},
    {"sort", &PartsAttach<CStagePartsRenderSort>, 0x1000, false, "DrawSort"},
    {"glare culled", &PartsAttach<CStagePartsRenderGlare>, 0x2000, false, "DrawGlare"},
};

TEST(StagePartNodes, EachNodeCallsItsOperationInItsPasses) {
    for (const PartsNodeCase& c : kPartsNodeCases) {
        CStageParts part;
        auto* g = new PartsGeometryLogger();
        // The geometry must be attached before the node, because a node takes the part's last
        // geometry when it is attached. The part also takes over the geometry: ReleaseAttachments
        // destroys it, and g must not be used after that.
        AttachStagePartGeometry(&part, g);
        render* node = c.attach(&part);
        EXPECT_EQ(node->GetPassMask(), c.mask) << c.what;
        EXPECT_TRUE(node->IsRegistered()) << c.what;
        // Culled nodes take their geometry as visible node; the others are drawn whatever culling says.
        EXPECT_EQ(node->GetVisible(), c.always ? nullptr : static_cast<CVisibleBase*>(g)) << c.what;
        EXPECT_EQ(node->m_nodeMask, c.always ? 0xFFFFFFFFu : 0u) << c.what;
        node->Draw();
        EXPECT_EQ(g->calls, std::vector<std::string>{c.op}) << c.what;
        // A disabled node ignores Draw, so the list still holds the single call from before.
        node->m_enabled = 0;
        node->Draw();
        EXPECT_EQ(g->calls.size(), 1u) << c.what;
        part.ReleaseAttachments();
    }
}

TEST(StagePartNodes, NodeDrawsTheGeometryAppendedLastBeforeIt) {
    CStageParts part;
    auto* first = new PartsGeometryLogger();
    AttachStagePartGeometry(&part, first);
    render* a = AttachStagePartRender<CStagePartsRenderOpaqueAlways>(&part);
    auto* second = new PartsGeometryLogger();
    AttachStagePartGeometry(&part, second);
    render* b = AttachStagePartRender<CStagePartsRenderSort>(&part);
    // The link is made at attach time and stays: appending the second geometry does not move the
    // first node over to it.
    EXPECT_EQ(a->GetGeometry(), first);
    EXPECT_EQ(b->GetGeometry(), second);
    EXPECT_EQ(b->GetVisible(), static_cast<CVisibleBase*>(second));
    EXPECT_EQ(part.Renderers().count(), 2u);
    EXPECT_EQ(part.Renderers().first()->element, a);
    part.ReleaseAttachments();
}

TEST(StagePartNodes, GeometryOfAHiddenPartIsHiddenUntilThePartIsShown) {
    CStageParts part;
    // Hiding the part before anything is attached tests the state a geometry takes on arrival. The
    // later deactivation tests the state passed on to attachments already there.
    part.RunDeactivation();
    auto* g = new PartsGeometryLogger();
    AttachStagePartGeometry(&part, g);
    render* node = AttachStagePartRender<CStagePartsRenderOpaqueAlways>(&part);
    EXPECT_EQ(g->m_hidden, 1);
    // Attaching to a hidden part hides the geometry but leaves the node enabled. Only a
    // deactivation that happens after the attachment also switches the node off.
    EXPECT_EQ(node->m_enabled, 1);
    EXPECT_TRUE(node->IsRegistered());
    part.RunActivation();
    EXPECT_EQ(g->m_hidden, 0);
    part.RunDeactivation();
    EXPECT_EQ(node->m_enabled, 0);
    EXPECT_EQ(g->m_hidden, 1);
    part.ReleaseAttachments();
}

TEST(StagePartNodes, PartReleasesItsNodesBeforeItsGeometries) {
    std::vector<int> deaths;
    auto* part = new CStageParts();
    // Two geometries with two nodes each put four nodes on the part.
    for (int i = 0; i < 2; ++i) {
        auto* g = new PartsGeometryLogger(part);
        g->deathLog = &deaths;
        AttachStagePartGeometry(part, g);
        AttachStagePartRender<CStagePartsRenderSort>(part);
        AttachStagePartRender<CStagePartsRenderSortLuminance>(part);
    }
    part->ReleaseAttachments();
    // Both geometries must find the node list empty. Releasing geometries first would log 4, and
    // releasing one geometry with its own nodes before the next would log 2 for the first.
    EXPECT_EQ(deaths, (std::vector<int>{0, 0}));
    EXPECT_EQ(part->Geometries().count(), 0u);
    delete part;
}

}  // namespace
