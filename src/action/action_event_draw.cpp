/*
 * Draws the cut-scene's track players, pass by pass. CreateDrawNode hangs one tree node per pass
 * on a shared visible, and each of them walks the whole player tree with its own pass number. The
 * sort nodes draw a single player instead, at the depth CAuthVisibleSort writes for it. Both kinds
 * look up the event through their owner at draw time and draw under an identity matrix.
 */
#include "src/action/action_event_draw.h"

#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_event.h"
#include "src/auth_play_base.h"
#include "src/scene/scene_pass.h"

namespace {
namespace event_draw {

// Siblings are looped over and children recursed into, so the stack grows with tree depth only; a
// parent draws before its children, and a null first ends the walk.
void DrawChain(CAuthPlayBase* first, int32_t passType) {
    for (CAuthPlayBase* p = first; p != nullptr; p = p->nextSibling) {
        p->Draw(passType);
        DrawChain(p->firstChild, passType);
    }
}

// An identity pushed on the calling thread's matrix stack for the node's draws.
class IdentityScope {
public:
    IdentityScope() : stack_(vqd::gs_current_matrix_stack()) {
        // Remembers whether the push worked, so the destructor never pops a matrix that belongs to
        // the caller.
        pushed_ = stack_ != nullptr && stack_->push();
        if (pushed_) stack_->load_identity();
    }
    ~IdentityScope() {
        if (pushed_) stack_->pop();
    }
    // A copy would pop the same matrix twice.
    IdentityScope(const IdentityScope&) = delete;
    IdentityScope& operator=(const IdentityScope&) = delete;

private:
    vqd::cmm_matrix_stack* stack_;
    bool pushed_;
};

}  // namespace event_draw
}  // namespace

void CAuthDrawTree::Draw() {
    auto* event = dynamic_cast<CActionEvent*>(GetOwner());
    if (event == nullptr) return;
    event_draw::IdentityScope identity;
    // No state test here, unlike the single-player draw: a null tree simply draws nothing.
    event_draw::DrawChain(event->playerTree, passType);
}

void CAuthDrawPlayer::Draw() {
    auto* event = dynamic_cast<CActionEvent*>(GetOwner());
    if (event == nullptr) return;
    event_draw::IdentityScope identity;
    if (event->state == kEventStatePlaying && player != nullptr) player->Draw(passType);
}

CAuthDrawClipSetUp::CAuthDrawClipSetUp(CActionBase* o, CVisibleBase* v) : CAuthDrawTree(o, v, kAuthMaskClipSetUp, kAuthPassClipSetUp) {}
CAuthDrawShadowMapLayer0::CAuthDrawShadowMapLayer0(CActionBase* o, CVisibleBase* v)
    : CAuthDrawTree(o, v, kAuthMaskShadowMapLayer0, kAuthPassShadowMapLayer0) {}
CAuthDrawShadowMapLayer1::CAuthDrawShadowMapLayer1(CActionBase* o, CVisibleBase* v)
    : CAuthDrawTree(o, v, kAuthMaskShadowMapLayer1, kAuthPassShadowMapLayer1) {}
CAuthDrawOpaqueLuminanceMap::CAuthDrawOpaqueLuminanceMap(CActionBase* o, CVisibleBase* v)
    : CAuthDrawTree(o, v, kAuthMaskOpaqueLuminanceMap, kAuthPassOpaqueLuminanceMap) {}
CAuthDrawReflection2::CAuthDrawReflection2(CActionBase* o, CVisibleBase* v)
    : CAuthDrawTree(o, v, kAuthMaskReflection2, kAuthPassReflection2) {}
CAuthDrawOpaque::CAuthDrawOpaque(CActionBase* o, CVisibleBase* v) : CAuthDrawTree(o, v, kAuthMaskOpaque, kAuthPassOpaque) {}
CAuthDrawGlare::CAuthDrawGlare(CActionBase* o, CVisibleBase* v) : CAuthDrawTree(o, v, kAuthMaskGlare, kAuthPassGlare) {
    // Set after the base constructor has run, so it replaces the key left there.
    m_sortKeyOpaque = kAuthGlareOpaqueOrder;
}

CAuthDrawSort::CAuthDrawSort(CActionBase* o, CVisibleBase* v) : CAuthDrawPlayer(o, v, kAuthMaskSort, kAuthPassSort) {}
CAuthDrawSortLuminanceMap::CAuthDrawSortLuminanceMap(CActionBase* o, CVisibleBase* v)
    : CAuthDrawPlayer(o, v, kAuthMaskSortLuminanceMap, kAuthPassSortLuminanceMap) {}

int32_t CAuthVisibleSort::UpdateVisibility() {
    if (player == nullptr) return 0;
    float depth = 0.0f;
    const int32_t drawn = player->GetSortDepth(&depth);
    // The depth is written even when the player reports nothing to draw; it is 0 if GetSortDepth
    // leaves it untouched.
    WriteDrawNodeDepth(SceneCameras.currentCamera, depth);
    return drawn != 0 ? 1 : 0;
}

// The nodes hold no player and read playerTree when drawn, so they can be created before the tree
// is built.
void CActionEvent::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CAuthDrawOpaque(this, visible);
    new CAuthDrawOpaqueLuminanceMap(this, visible);
    new CAuthDrawShadowMapLayer0(this, visible);
    new CAuthDrawShadowMapLayer1(this, visible);
    new CAuthDrawClipSetUp(this, visible);
    new CAuthDrawReflection2(this, visible);
    new CAuthDrawGlare(this, visible);
}
