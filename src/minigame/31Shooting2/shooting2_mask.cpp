/*
 * Keeps at most one registered mask object, reached through a file-level pointer that its
 * constructor sets and its destructor clears. Show creates it or cancels a hide in progress, Hide
 * only raises a flag, and Update and Draw pass the flag and coverage to the shared mask functions.
 */
#include "src/minigame/31Shooting2/shooting2_mask.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"

namespace MGShooting {

namespace {
MGShooting2Mask* g_shooting2Mask = nullptr;
constexpr int32_t kShooting2MaskPass = 2;
}  // namespace

MGShooting2Mask::MGShooting2Mask() { g_shooting2Mask = this; }

MGShooting2Mask::~MGShooting2Mask() {
    // Clears the pointer only if it still names this object.
    if (g_shooting2Mask == this) g_shooting2Mask = nullptr;
}

MGShooting2Mask* MGShooting2Mask::Instance() { return g_shooting2Mask; }

int32_t MGShooting2Mask::Show() {
    if (g_shooting2Mask != nullptr) {
        // Coverage is left as it is, so a half-hidden mask carries on from there.
        g_shooting2Mask->m_hiding = 0;
        return 1;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* mask = new (std::nothrow) MGShooting2Mask;
    if (mask != nullptr) {
        mask->m_hiding = 0;
        mask->AddPass(kShooting2MaskPass);
        // After a failed registration the pointer is dropped and Show returns 0.
        if (MGShooting2Obj::RegisterOrDestroy(mask) == nullptr) mask = nullptr;
    }
    vqd::heap_pop_category();
    return mask != nullptr ? 1 : 0;
}

void MGShooting2Mask::Hide() {
    if (g_shooting2Mask != nullptr) g_shooting2Mask->m_hiding = 1;
}

// Without a mask the edges are 0 and 1, the full height.
float MGShooting2Mask::GetTopEdge() {
    return g_shooting2Mask != nullptr ? MGShootingMask::kBarHeight * g_shooting2Mask->m_coverage : 0.0f;
}

float MGShooting2Mask::GetBottomEdge() {
    return g_shooting2Mask != nullptr ? 1.0f - MGShootingMask::kBarHeight * g_shooting2Mask->m_coverage : 1.0f;
}

int32_t MGShooting2Mask::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    return ShootingMaskStep(m_hiding, m_coverage);
}

void MGShooting2Mask::Draw(int32_t pass) {
    (void)pass;
    ShootingMaskDraw(m_coverage);
}

}  // namespace MGShooting
