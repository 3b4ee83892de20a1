// The nunchaku's chain: an entity that waits for its style's model and the stick kind's attachment point,
// then keeps a rope pinned between the two sticks and draws one link per rope segment.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/mesh.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/held_object_entities.h"

namespace {
namespace nunchaku {

constexpr int32_t kKindReady = 4;
constexpr int32_t kKindLoading = 3;
// Both are list numbers for GetReactiveObjectMatrixEx, read at entry 0. On the style's model the
// two points span one link; on the stick, the first one is where the chain is fastened.
constexpr int32_t kAttachList = 4;
constexpr int32_t kAttachListEnd = 5;
constexpr uint32_t kSolverIterations = 8;
constexpr float kInitDrag = 2.0f;

// Counts frames rather than seconds; Simulate divides it by 60.
float ScaledFrame() { return g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f; }

// A style table index from a row's column +260, or -1 outside the table of two.
int32_t StyleIndex(const ArmsParameter* row) {
    // A missing row and a variant other than 0 or 1 give the same -1, so callers need one test
    // before indexing the style and length tables.
    if (row == nullptr || row->variant < 0 || row->variant >= 2) return -1;
    return row->variant;
}

}  // namespace nunchaku
}  // namespace

// Null means the stick has no chain style: no row, a variant outside the table, or a table entry
// that is null or empty.
const char* nunchaku_chain::StyleNameForStick(const ArmsParameter* stickRow) {
    const int32_t i = nunchaku::StyleIndex(stickRow);
    if (i < 0 || g_NunchakuChainStyles[i] == nullptr || g_NunchakuChainStyles[i][0] == '\0') return nullptr;
    return g_NunchakuChainStyles[i];
}

nunchaku_chain::nunchaku_chain(const ArmsParameter* stickRow, const char* styleName, int32_t requestMode)
    : request_mode(requestMode) {
    MakeUpperNameKey16(styleName, style_key);
    stick_kind = stickRow != nullptr ? GetReactiveObjectKindIndex(stickRow->name_key) : -1;
}

nunchaku_chain::~nunchaku_chain() {
    // m_requested pairs one request with one release. ReleaseAttachments clears it too, so
    // whichever of the two runs first gives the resource back and the other does nothing.
    if (m_requested) ReleaseReactiveObjectResource(style_key, 0, 0);
    m_requested = false;
    // Renderers go first because each chain_render was built on a chain_geometry.
    DestroyRenderers();
    DestroyGeometries();
}

void nunchaku_chain::OnSetup() {
    Entity::OnSetup();
    if (style_key[7] == 0) {
        // No style: nothing is requested and the chain never appears.
        style_pending = 0;
        return;
    }
    RequestReactiveObjectResource(style_key, request_mode);
    m_requested = true;
}

void nunchaku_chain::ReleaseAttachments() {
    if (m_requested) ReleaseReactiveObjectResource(style_key, 0, 0);
    m_requested = false;
    Entity::ReleaseAttachments();
}

// Runs two independent waits, one for the style's model and one for the stick's attachment matrix,
// which may finish in either order. The heap category and the bool stack are pushed around the
// whole body, so an early return would have to pop both.
void nunchaku_chain::Update() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    vqd::bool_stack_push(1);
    if (style_pending != 0) {
        const int32_t status = IsReactiveObjectResourceReady(style_key);
        // Any status but loading ends the wait, a failed one included, so a style that does not
        // become ready is not polled again and the chain gets no geometry.
        if (status != nunchaku::kKindLoading) style_pending = 0;
        if (status == nunchaku::kKindReady && Geometry() == nullptr) {
            const int32_t b = GetReactiveObjectKindIndex(style_key);
            CMesh* model = GetReactiveObjectMesh(b);
            // The length comes from the variant of the style's own row, not from the stick's row.
            const int32_t lengthIndex = nunchaku::StyleIndex(GetReactiveObjectRow(b));
            if (model != nullptr && lengthIndex >= 0) {
                const ArmsMatrix& p4 = GetReactiveObjectMatrixEx(b, nunchaku::kAttachList, 0);
                const ArmsMatrix& p5 = GetReactiveObjectMatrixEx(b, nunchaku::kAttachListEnd, 0);
                // Row 3 of a matrix is its translation, so this is the distance between the two
                // points: 0.03 apart along one axis gives links 0.03 long.
                const float dx = p4[3][0] - p5[3][0], dy = p4[3][1] - p5[3][1], dz = p4[3][2] - p5[3][2];
                const float link = std::sqrt(dx * dx + dy * dy + dz * dz);
                auto* g = new (std::nothrow) chain_geometry(model, link, kNunchakuChainLengths[lengthIndex]);
                // The constructor cannot report failure, so a geometry that gave up is deleted
                // here before the entity or a renderer refers to it.
                if (g != nullptr && !g->IsUsable()) {
                    delete g;
                    g = nullptr;
                }
                if (g != nullptr) {
                    // The entity may have been hidden while the model was loading, so the new
                    // geometry and renderer take over that state.
                    if (GetFlags() & kEntityFlagHidden) g->m_hidden = 1;
                    AddGeometry(g);
                    if (auto* r = new (std::nothrow) chain_render(g)) {
                        if (GetFlags() & kEntityFlagHidden) r->m_enabled = 0;
                        AddRenderer(r);
                        r->Register();
                    }
                }
            }
        }
    }
    if (attach_pending != 0) {
        const int32_t status = GetReactiveObjectStatus(stick_kind);
        if (status != nunchaku::kKindLoading) attach_pending = 0;
        if (status == nunchaku::kKindReady)
            std::memcpy(attach_matrix, GetReactiveObjectMatrixEx(stick_kind, nunchaku::kAttachList, 0),
                        sizeof attach_matrix);
    }
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
}

// May be called before the model has loaded; it then does nothing. The attachment matrix is in the
// stick's frame, so it is multiplied before the stick's world matrix.
void nunchaku_chain::SetEnds(const float ground[4], const float stickA[4][4], const float stickB[4][4]) {
    chain_geometry* g = Geometry();
    if (g == nullptr) return;
    float a[4][4], b[4][4];
    vqd::MulMatrixAffine(a, attach_matrix, stickA);
    vqd::MulMatrixAffine(b, attach_matrix, stickB);
    g->Simulate(ground, a, b);
}

// ---- chain_geometry

nunchaku_chain::chain_geometry::chain_geometry(CMesh* modelArg, float linkLength, float totalLength)
    : model(modelArg), link_length(linkLength) {
    chain.drag = 1.0f;
    chain.slack_gains[0] = 800.0f;
    chain.slack_gains[1] = 80.0f;
    // A link of no length, or a chain that would not have two to 32767 nodes, is never built.
    if (!(linkLength > 0.0f) || !(totalLength > 0.0f)) return;
    // Rounds up and counts nodes, not links: a total of 0.3 with links of 0.04 gives 7.5, so 8
    // nodes and 7 drawn links.
    const float nodes = std::ceil(totalLength / linkLength);
    // Written as a negated comparison so that a NaN is refused as well. A total no longer than one
    // link gives 1 node and is refused too.
    if (!(nodes >= 2.0f) || nodes > float(vqd::kRopeMaxParticles)) return;
    node_count = int32_t(nodes);
    size_t alignment = 0;
    const size_t bytes = vqd::RopeBufferSize(uint32_t(node_count), &alignment);
    if (bytes == 0) return;
    node_block = ::operator new(bytes, std::align_val_t(16), std::nothrow);
    // A failed allocation and a failed attach share this exit, since deleting null is harmless.
    // The count returns to 0 so that no link index is valid.
    if (node_block == nullptr || chain.RopeAttach(node_block, uint32_t(node_count)) != vqd::kPhysOk) {
        ::operator delete(node_block, std::align_val_t(16));
        node_block = nullptr;
        node_count = 0;
    }
}

nunchaku_chain::chain_geometry::~chain_geometry() {
    // The rope works in node_block, so it is detached before the block is freed.
    chain.RopeDetach();
    if (node_block != nullptr) ::operator delete(node_block, std::align_val_t(16));
}

void nunchaku_chain::chain_geometry::Simulate(const float ground[4], const float endA[4][4], const float endB[4][4]) {
    if (chain.particles == nullptr) return;
    std::memcpy(ground_point, ground, sizeof ground_point);
    std::memcpy(end_a, endA, sizeof end_a);
    std::memcpy(end_b, endB, sizeof end_b);
    const ct::vec4 a{endA[3][0], endA[3][1], endA[3][2], 1.0f};
    const ct::vec4 b{endB[3][0], endB[3][1], endB[3][2], 1.0f};
    // The rope can be laid out only once the stick ends are known, so this waits for the first
    // call. Node 0 goes to the first stick and the last node to the second.
    if (needs_setup != 0) {
        needs_setup = 0;
        chain.RopeLayBetween(a, 0, b, uint32_t(node_count - 1), 0.4f * link_length, link_length, nunchaku::kInitDrag);
    }
    // The ends are put back on the sticks before every step, so the solver moves the nodes between
    // them to follow the hands.
    chain.particles[chain.first_anchor].position = a;
    chain.particles[chain.second_anchor].position = b;
    // The call names no rope, so the time step is set again right before each RopeStep. Normal
    // speed gives 1/60 second, half speed 1/120.
    vqd::RopeSetTimeStep(nunchaku::ScaledFrame() / 60.0f);
    // Only the ground's position is passed on; its normal is always straight up, whatever the
    // slope.
    const ct::vec4 point{ground[0], ground[1], ground[2], 1.0f};
    const ct::vec4 up{0.0f, 1.0f, 0.0f, 0.0f};
    chain.RopeStep(nullptr, 0, nullptr, 1, point, up, nunchaku::kSolverIterations);
}

// The world matrix of link i (from node i to node i + 1): at the segment's middle, turned to the segment by
// heading and pitch, every odd link a quarter turn about its own axis. False outside the chain.
bool NunchakuLinkMatrix(const nunchaku_chain::chain_geometry& g, int32_t i, float out[16]) {
    // The last node starts no link: with 8 nodes, i runs from 0 to 6.
    if (g.chain.particles == nullptr || i < 0 || i + 1 >= g.node_count) return false;
    const ct::vec4& p = g.chain.particles[i].position;
    const ct::vec4& q = g.chain.particles[i + 1].position;
    float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Two nodes at the same place would divide by zero; the direction then stays zero.
    if (length > 0.0f)
        for (float& c : d) c /= length;
    int32_t yaw = 0, pitch = 0;
    // Within about half a degree of vertical the horizontal part is too small to give a steady
    // heading, so both angles stay 0.
    if (!(std::fabs(d[1]) > 0.9999695f)) {
        yaw = vqd::math_atan2_angle16(d[0], d[2]);
        // Pitch is measured from the Y axis, along which the link model lies. A segment along +Z
        // has yaw 0 and pitch 0x4000, a quarter turn that lays Y onto Z.
        pitch = vqd::math_atan2_angle16(std::sqrt(d[0] * d[0] + d[2] * d[2]), d[1]);
    }
    vqd::t_matrix_stack<2> stack;
    stack.translate((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f);
    stack.rotate_y16(yaw);
    stack.rotate_x16(pitch);
    // Being the last rotation on the stack, it acts first on the model, about its own Y axis, so
    // neighbouring links sit crosswise without changing direction.
    if (i & 1) stack.rotate_y16(0x4000);
    std::memcpy(out, stack.top, 16 * sizeof(float));
    return true;
}

void nunchaku_chain::chain_geometry::Draw() {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || model == nullptr || model->model == nullptr || chain.particles == nullptr) return;
    // A failed push leaves nothing to pop, hence the return before the loop.
    if (!stack->push()) return;
    for (int32_t i = 0; i + 1 < node_count; ++i) {
        float link[16];
        if (!NunchakuLinkMatrix(*this, i, link)) break;
        // Replaces the top matrix instead of multiplying into it, so links do not accumulate. It
        // must come before the node matrices are calculated, as those calls are not handed the
        // link's matrix.
        stack->load(link);
        vqd::gs_matrix44* world = vqd::gs_model_calc_node_world(model->model, nullptr);
        float (*palette)[16] = vqd::gs_model_calc_node_matrices(model->model, nullptr, world);
        vqd::gs_model_draw_mesh_range_skinned(model->model, palette, 0, model->model->mesh_count);
    }
    stack->pop();
}

void nunchaku_chain::chain_render::DrawBody() {
    if (auto* g = static_cast<nunchaku_chain::chain_geometry*>(GetGeometry())) g->Draw();
}

void HumanArmsSlots::UpdateNunchakuChain(const float ground[4]) {
    // Looked up as every use of a held object is: a stick deleted meanwhile counts as none.
    reactive_object* a = GetObjectInHand(0);
    reactive_object* b = GetObjectInHand(1);
    // The chain needs a stick in both hands; with one gone its ends are not updated and the rope
    // is not stepped.
    if (a == nullptr || b == nullptr || m_chain == nullptr) return;
    const geomRigidMesh* ga = a->RenderRecord();
    const geomRigidMesh* gb = b->RenderRecord();
    if (ga == nullptr || gb == nullptr) return;
    m_chain->SetEnds(ground, ga->WorldMatrix(), gb->WorldMatrix());
    m_chain->SetHidden(!a->IsRenderHidden() && !b->IsRenderHidden() ? 1 : 0);
}
