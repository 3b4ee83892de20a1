/*
 * Builds a human's scene nodes and carries each scene pass down to the body's drawing.
 * CreateHumanRenderNodes makes the visible nodes, hangs the render nodes on them and registers
 * those; a render node's DrawBody then calls the matching Human operation, which goes through the
 * function table g_HumanDrawPasses. Most of these operations end in an OnDraw hook that runs even
 * when there is no body to draw. DestroyRenderNodes undoes the set-up and allows another one.
 */
#include "src/human_render.h"

#include <new>

#include "engine/base/heap.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/mission/scenario_state.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"

// The table's pointers start null, so each call through it tests its pointer first.
HumanDrawPasses g_HumanDrawPasses;

namespace {
namespace human_render {

// Nodes come from the game heap; a failed allocation leaves the node out.
template <typename T, typename... Args>
T* NewNode(Args... args) {
    // The nothrow form yields null instead of throwing, and the constructor is then not run;
    // callers test the result.
    return new (std::nothrow) T(args...);
}

// The render nodes carry the entity render source in the heap's records (deleted as any other node).
constexpr const char* kRenderNodeSource = "src/entity/render";

// The block is allocated first and the node constructed in place, so a null block returns before
// the constructor runs. The line recorded with it is the one in this template, the same for each
// node type.
template <typename T, typename... Args>
T* NewRenderNode(Args... args) {
    void* block = vqd::heap_alloc_aligned_tagged(sizeof(T), alignof(T), kRenderNodeSource, __LINE__);
    return block != nullptr ? new (block) T(args...) : nullptr;
}

}  // namespace human_render
}  // namespace

// Looks the entry up on each call, so it gives the present value; the node set-up asks only once,
// and a flag set later adds no overlap node.
bool IsHumanScenarioFlagEntrySet(int32_t entry) {
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(entry);
    return CScenarioState::TestFlag(ref.group, ref.bit, 1) != 0;
}

// ---- visible nodes

int32_t HumanGeometry::UpdateVisibility() { return IsVisible(SceneCameras.currentCamera); }

// The depth is written before the visibility answer, so the draw nodes get it even when the result
// is 0. A hidden or ownerless node returns earlier and writes nothing.
int32_t HumanGeometry::IsVisible(int32_t cameraIndex) {
    if (m_owner == nullptr || m_hidden != 0) return 0;
    WriteDrawNodeDepth(cameraIndex, m_owner->m_cameraDepth);
    return m_owner->IsDrawnInMainPasses() ? 1 : 0;
}

// Ignores the camera and writes no depth; only the owner's shadow-pass answer counts.
int32_t geometryHumanShadowMap::IsVisible(int32_t) {
    if (m_owner == nullptr || m_hidden != 0) return 0;
    return m_owner->IsDrawnInShadowPasses() ? 1 : 0;
}

// Same test as the main passes' node, but the depth written is a constant 0 rather than the
// human's camera depth.
int32_t geometryHumanOverlap::IsVisible(int32_t cameraIndex) {
    if (m_owner == nullptr || m_hidden != 0) return 0;
    WriteDrawNodeDepth(cameraIndex, 0.0f);
    return m_owner->IsDrawnInMainPasses() ? 1 : 0;
}

// ---- render nodes

void renderHuman::Register() { Setup(GetEntityRegistryAction(), m_geometry, m_passMask, 1); }

// The human is looked up once here and kept. A visible node that is no HumanGeometry leaves it
// null, and DrawBody then draws nothing.
renderHuman::renderHuman(geometry* g, uint32_t passMask) : render(g), m_passMask(passMask) {
    auto* human = dynamic_cast<HumanGeometry*>(g);
    m_ownerHuman = human != nullptr ? human->GetOwnerHuman() : nullptr;
}

void renderHumanOpaque::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawOpaque();
}
void renderHumanSort::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawSort();
}
void renderHumanOpaqueLuminanceMap::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawOpaqueLuminanceMap();
}
void renderHumanSortLuminanceMap::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawSortLuminanceMap();
}
void renderHumanEntryShadowMap::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawEntryShadowMap();
}
// Serves two nodes, one for pass 2 and one for pass 3; DrawShadowMap tells them apart by the
// scene's current pass.
void renderHumanShadowMap::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawShadowMap();
}
void renderHumanOverlap::DrawBody() {
    if (Human* h = OwnerHuman()) h->DrawOverlap();
}

// ---- node creation

bool HumanHasGeometry(Human* human) { return human->Geometries().first() != nullptr; }

// A null node is accepted because AttachOwnHumanGeometry passes on the result of a nothrow
// allocation unchecked.
void AttachHumanGeometry(Human* human, HumanGeometry* node) {
    if (human == nullptr || node == nullptr) return;
    node->m_hidden = (human->GetFlags() & kEntityFlagHidden) != 0 ? 1 : 0;
    human->AddGeometry(node);
}

void CreateHumanRenderNodes(Human* human) {
    using human_render::NewNode;
    using human_render::NewRenderNode;
    // A filled slot 0 marks the set-up as done.
    if (human == nullptr || human->m_renderNodes[0] != nullptr) return;
    const bool hidden = (human->GetFlags() & kEntityFlagHidden) != 0;
    auto addGeometry = [&](geometry* g) {
        if (g == nullptr) return;
        g->m_hidden = hidden ? 1 : 0;
        human->AddGeometry(g);
    };
    // A node that could not be allocated leaves its slot null and the others go on. Slots 0 to 3
    // hold the main and luminance-map nodes, 4 to 6 the shadow nodes, 7 the overlap node.
    auto addRender = [&](uint32_t index, render* r) {
        if (r == nullptr) return;
        human->m_renderNodes[index] = r;
        r->m_enabled = hidden ? 0 : 1;
        human->AddRenderer(r);
        r->Register();
    };
    // 1. The main passes' node, unless a subclass made its own.
    if (human->Geometries().first() == nullptr) addGeometry(NewNode<HumanGeometry>(human));
    // Read before the shadow and overlap nodes are added, so neither can be mistaken for the main
    // node if its allocation failed.
    otl::ilist_node<geometry>* first = human->Geometries().first();
    geometry* main = first != nullptr ? first->element : nullptr;
    // 2. The main and luminance-map passes.
    if (main != nullptr) {
        addRender(0, NewRenderNode<renderHumanOpaque>(main));
        addRender(1, NewRenderNode<renderHumanSort>(main));
        addRender(2, NewRenderNode<renderHumanOpaqueLuminanceMap>(main));
        addRender(3, NewRenderNode<renderHumanSortLuminanceMap>(main));
    }
    // 3. The shadow passes.
    if (auto* shadow = NewNode<geometryHumanShadowMap>(human)) {
        addGeometry(shadow);
        human->m_shadowGeometry = shadow;
        addRender(4, NewRenderNode<renderHumanEntryShadowMap>(static_cast<geometry*>(shadow)));
        addRender(5, NewRenderNode<renderHumanShadowMap>(static_cast<geometry*>(shadow), kHumanPassShadowMapLayer1));
        addRender(6, NewRenderNode<renderHumanShadowMap>(static_cast<geometry*>(shadow), kHumanPassShadowMapLayer2));
    }
    // 4. The overlap pass, only while the scenario asks for it.
    if (IsHumanScenarioFlagEntrySet(kHumanOverlapFlagEntry))
        if (auto* overlap = NewNode<geometryHumanOverlap>(human)) {
            addGeometry(overlap);
            human->m_overlapGeometry = overlap;
            addRender(7, NewRenderNode<renderHumanOverlap>(static_cast<geometry*>(overlap)));
        }
}

void Human::DestroyRenderNodes() {
    // Render nodes first: they point at the visible nodes.
    DestroyRenderers();
    DestroyGeometries();
    // The renderers are already destroyed; clearing the slots drops the stale pointers and lets
    // CreateHumanRenderNodes run again.
    for (render*& r : m_renderNodes) r = nullptr;
    m_shadowGeometry = nullptr;
    m_overlapGeometry = nullptr;
}

// ---- the human's draw operations

float Human::DrawAlpha() const { return m_alpha * m_fade; }

// The hook runs even without a draw or a pass function, so a subclass can still add its own parts.
// Alpha is a product: m_alpha 0.5 with m_fade 0.5 draws at 0.25.
void Human::DrawOpaque() {
    if (m_humanDraw != nullptr && g_HumanDrawPasses.drawOpaque != nullptr)
        g_HumanDrawPasses.drawOpaque(m_humanDraw, DrawAlpha());
    OnDrawOpaque();
}

void Human::DrawSort() {
    if (m_humanDraw != nullptr && g_HumanDrawPasses.drawSort != nullptr)
        g_HumanDrawPasses.drawSort(m_humanDraw, DrawAlpha());
    OnDrawSort();
}

void Human::DrawOpaqueLuminanceMap() {
    if (m_humanDraw != nullptr && g_HumanDrawPasses.drawOpaqueLuminanceMap != nullptr)
        g_HumanDrawPasses.drawOpaqueLuminanceMap(m_humanDraw, DrawAlpha());
    OnDrawOpaqueLuminanceMap();
}

void Human::DrawSortLuminanceMap() {
    if (m_humanDraw != nullptr && g_HumanDrawPasses.drawSortLuminanceMap != nullptr)
        g_HumanDrawPasses.drawSortLuminanceMap(m_humanDraw, DrawAlpha());
    OnDrawSortLuminanceMap();
}

void Human::DrawOverlap() {
    // Written as a negated comparison so that a NaN alpha is rejected along with zero and negative
    // ones.
    if (!(m_overlapAlpha > 0.0f) || m_humanDraw == nullptr) return;
    if (g_HumanDrawPasses.setUpOverlap != nullptr) g_HumanDrawPasses.setUpOverlap(m_humanDraw);
    // All three factors multiply: fade 1, overlap 0.5 and alpha 0.5 give 0.25. The opaque and
    // sorted parts are both drawn here, in the overlap node's single pass, after the set-up call.
    const float alpha = m_fade * m_overlapAlpha * m_alpha;
    if (g_HumanDrawPasses.drawOpaque != nullptr) g_HumanDrawPasses.drawOpaque(m_humanDraw, alpha);
    if (g_HumanDrawPasses.drawSort != nullptr) g_HumanDrawPasses.drawSort(m_humanDraw, alpha);
}

void Human::DrawShadowMap() {
    // Each human goes into one of the two shadow maps: layer 1 in pass 2, layer 2 in pass 3.
    const int32_t pass = SceneCameras.currentPass;
    // The layer numbers are variables that may change at run time, so they are read at each draw
    // and cannot be case constants.
    uint8_t layer;
    if (pass == 2)
        layer = HumanShadowLayer1;
    else if (pass == 3)
        layer = HumanShadowLayer2;
    else
        return;
    // With the starting values a human on layer 2 is skipped in pass 2, where the layer is 1, and
    // drawn in pass 3.
    if (m_shadowLayer != layer) return;
    // Alpha is a fixed 1, so fading the human does not change what is passed for the shadow.
    if (m_humanDraw != nullptr && g_HumanDrawPasses.drawShadowMap != nullptr)
        g_HumanDrawPasses.drawShadowMap(m_humanDraw, 1.0f);
    OnDrawShadowMap();
}

// Runs once for both layers: the human's layer is handed on with the caster instead of being
// compared with the pass.
void Human::DrawEntryShadowMap() {
    if (!CShadowMap::Exists() || m_humanDraw == nullptr) return;
    // Class 27 still enters its geometry; 28 is the first to get the sphere.
    if (m_humanDraw->m_bodyClass > 27) {
        // Bodies of the classes above 27 cast a plain sphere at the root instead of their geometry.
        float root[4];
        GetRootPosition(root);
        CShadowMap::AddUnitCaster(root, m_shadowLayer);
        return;
    }
    if (g_HumanDrawPasses.enterShadowGeometry == nullptr) return;
    float world[16];
    GetWorldMatrix(world);
    g_HumanDrawPasses.enterShadowGeometry(m_humanDraw, world, m_humanDraw->m_boneMatrices, m_humanDraw->m_boneCount,
                                          m_shadowLayer, IsHActActive() ? 0 : 1);
}
