// The effect strategies of reactive objects.
#include "src/reactive_object/reactive_effect_strategies.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/mesh.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"

namespace reactive_effects {


// No flag is set here, so an effect stays inactive until a derived constructor or an event sets
// kEffectActive.
genericEffectBase::genericEffectBase(int32_t effectId, int32_t colourWord) : effect_id(effectId), colour(colourWord) {}

genericEffectBase::~genericEffectBase() {
    // Must precede the reset, because KillInstance reads the instance through the link and would
    // find nothing to stop afterwards.
    KillInstance();
    instance.reset(nullptr);
}

int32_t genericEffectBase::Start(int32_t kind, int32_t source) {
    if (source >= 3 && source <= 5) flags |= kEffectUnrotated;
    // Sources 4 and 5 fold onto 1 and 2 after their flag is set: source 5 becomes 2 and reads the
    // matrix, unrotated. Source 3 stays 3, matches neither branch and leaves the offset as it was.
    const int32_t from = source >= 4 ? source - 3 : source;
    if (from == 1) {
        CMesh* mesh = GetReactiveObjectMesh(kind);
        if (mesh == nullptr || mesh->model == nullptr) return kEffectNoMesh;
        for (int i = 0; i < 3; ++i) offset[i] = mesh->model->bounds[0][i];
    } else if (from == 2) {
        const ArmsMatrix& m = GetReactiveObjectMatrix(kind, 3, 0);
        for (int i = 0; i < 3; ++i) offset[i] = m[3][i];
    }
    return 0;
}

void genericEffectBase::BuildMatrix(const float world[16], float out[16]) const {
    for (int c = 0; c < 3; ++c) {
        const float* axis = world + 4 * c;
        if (flags & kEffectUnrotated) {
            // The length of a world column is the object's scale on that axis: a column of (0, 2,
            // 0) puts 2 on the diagonal, which drops the turn but keeps the size.
            const float scale = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            for (int r = 0; r < 3; ++r) out[4 * c + r] = r == c ? scale : 0.0f;
        } else {
            // The effect's own rotation applied before the object's: row c of R(rotation) x M.
            float unit[3] = {c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f}, local[3];
            robj_actor::RotateByQuat(rotation, unit, local);
            for (int r = 0; r < 3; ++r)
                out[4 * c + r] = local[0] * world[r] + local[1] * world[4 + r] + local[2] * world[8 + r];
        }
        out[4 * c + 3] = 0.0f;
    }
    // The offset goes through the full world matrix even for an unrotated effect, so its position
    // still turns with the object.
    for (int r = 0; r < 3; ++r)
        out[12 + r] = world[12 + r] + offset[0] * world[r] + offset[1] * world[4 + r] + offset[2] * world[8 + r];
    out[15] = 1.0f;
}

void genericEffectBase::Place(const float world[16]) {
    CActionPtcMan* ptc = GetPtcManager();
    // A failed start returns with kEffectActive still set, so the next placement tries again.
    if ((flags & kEffectActive) && !instance) {
        if (ptc == nullptr) return;
        float m[16];
        BuildMatrix(world, m);
        CPtcInstance* p = ptc->PlayAttached(uint32_t(effect_id), m);
        if (p == nullptr) return;
        instance.reset(p);
        // For example 0x00FF8000 gives red 1.0, green about 0.5 and blue 0; the top byte is
        // ignored.
        const uint32_t c = uint32_t(colour);
        // The colour word holds red in bits 16-23, green in 8-15, blue in 0-7.
        const float rgba[4] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                               float(c & 0xFF) / 255.0f, 0.0f};
        p->SetColour(rgba);
        // Suppress may have run before there was an instance to hide, so the flag is applied to
        // the new one.
        if (flags & kEffectSuppressed) p->SetVisible(0);
        // Clearing the active flag only after a successful start prevents a second burst; the live
        // instance is still moved by later calls.
        if (flags & kEffectOneShot) Stop();
        return;
    }
    CPtcInstance* live = instance.get();
    if (live == nullptr) return;
    // Reached whether or not the effect is active, so an instance that outlives its trigger keeps
    // following the object.
    float m[16];
    BuildMatrix(world, m);
    live->SetMatrix(m);
}

void genericEffectBase::Suppress() {
    if (CPtcInstance* p = instance.get()) p->SetVisible(0);
    flags |= kEffectSuppressed;
}

void genericEffectBase::Unsuppress() {
    if (CPtcInstance* p = instance.get()) p->SetVisible(1);
    flags &= ~kEffectSuppressed;
}

void genericEffectBase::KillInstance() {
    CPtcInstance* p = instance.get();
    if (p == nullptr) return;
    if (CActionPtcMan* ptc = GetPtcManager()) ptc->Stop(p);
}

// With steps of 1, a countdown of 3 leaves the effect active after two ticks, and the third clears
// the flag. Stop doesn't end an instance that is already running.
void genericEffectAttacking::Tick() {
    if (!(countdown > 0.0f)) return;
    countdown -= g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    if (countdown > 0.0f) {
        flags |= kEffectActive;
        return;
    }
    Stop();
    countdown = 0.0f;
}

void genericEffectAttacking::OnAttack(float frames) {
    // The running instance is left to end by itself; the next placement starts a new one.
    instance.reset(nullptr);
    // Zero or negative lengths become 1. The active flag is left to Tick, so an attack alone
    // starts nothing.
    countdown = std::fmax(1.0f, frames);
}

// Null means either an unlisted trigger or a failed allocation. Every path must reach the pop, or
// later allocations would stay in the physics category.
genericEffectBase* CreateEffectStrategy(int32_t trigger, int32_t effectId, int32_t colourWord) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    genericEffectBase* made = nullptr;
    switch (trigger) {
    case kTriggerPickuped: made = new (std::nothrow) genericEffectPickuped(effectId, colourWord); break;
    case kTriggerAttacking: made = new (std::nothrow) genericEffectAttacking(effectId, colourWord); break;
    case kTriggerAlways: made = new (std::nothrow) genericEffectAlways(effectId, colourWord); break;
    case kTriggerThrown: made = new (std::nothrow) genericEffectThrown(effectId, colourWord); break;
    case kTriggerSpawn: made = new (std::nothrow) genericEffectSpawn(effectId, colourWord); break;
    case kTriggerCanPickup: made = new (std::nothrow) genericEffectCanPickup(effectId, colourWord); break;
    default: break;
    }
    vqd::heap_pop_category();
    return made;
}

}  // namespace reactive_effects

bool reactive_object::OwnsEffect(int32_t id) const {
    // -1 is the default effect_id, so it must not count as a match.
    if (id == -1) return false;
    for (const reactive_effects::genericEffectBase* e : effects)
        if (e != nullptr && e->effect_id == id) return true;
    return false;
}
