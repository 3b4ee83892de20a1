#include "src/minigame/31Shooting2/shooting2_obj.h"

#include <cstdlib>

#include "engine/base/fast_math.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"
#include "src/render_target/render_target.h"

namespace MGShooting {

namespace {
MGShooting2ObjList* g_shooting2ObjList = nullptr;
constexpr int32_t kShooting2OffscreenTarget = 42;
constexpr int32_t kShooting2GlowTarget = 4;
constexpr int32_t kShooting2FrameCopyTarget = 11;
constexpr int32_t kShooting2SoftTarget = 13;
constexpr int32_t kShooting2BlurVerticalTarget = 14;
constexpr int32_t kShooting2BlurTarget = 19;
constexpr uint32_t kShooting2AllPasses = 127;

struct Shooting2ScreenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

void DrawShooting2ScreenQuad(uint32_t colour) {
    vqd::gs_set_world_default();
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float w = ctx->transform.screen_size_2d.v[0], h = ctx->transform.screen_size_2d.v[1];
    auto* v = static_cast<Shooting2ScreenVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(Shooting2ScreenVertex)));
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {w, 0.0f, 0.0f, colour, 1.0f, 0.0f};
    v[2] = {0.0f, h, 0.0f, colour, 0.0f, 1.0f};
    v[3] = {w, h, 0.0f, colour, 1.0f, 1.0f};
    vqd::gs_end_triangle_strip();
}
// The sun for the smoke's light: its direction in view space (the current camera's) and its colour seen
// through the atmosphere, from the environment's cycle.
void Shooting2SunConstants(float (*rows)[4]) {
    float dir[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) {
        env->m_sunCycle.SunDirection(dir, env->m_dayOfYear / 365.0f, env->m_hour / 24.0f);
        const float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        env->m_sunCycle.AttenuateLight(colour, dir, scale);
    }
    const CCameraBase* camera =
        g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    for (int32_t c = 0; c < 3; ++c)
        rows[0][c] = camera != nullptr ? dir[0] * camera->m_view[c] + dir[1] * camera->m_view[4 + c] + dir[2] * camera->m_view[8 + c]
                                       : dir[c];
    rows[0][3] = 0.0f;
    rows[1][0] = 0.05f, rows[1][1] = 0.05f, rows[1][2] = 0.1f, rows[1][3] = 0.0f;
    for (int32_t c = 0; c < 4; ++c) rows[2][c] = colour[c];
}
}  // namespace

// ---- links

void MGShooting2Obj::OwnerLink::InsertAfter(OwnerLink* at) {
    OwnerLink* n = at->next;
    prev = at;
    next = n;
    at->next = this;
    at->nextOwner = owner;
    nextOwner = n != nullptr ? n->owner : nullptr;
    if (n != nullptr) n->prev = this;
}

void MGShooting2Obj::OwnerLink::Unlink() {
    if (prev != nullptr) {
        prev->next = next;
        prev->nextOwner = next != nullptr ? next->owner : nullptr;
    }
    if (next != nullptr) next->prev = prev;
    nextOwner = nullptr;
    prev = next = nullptr;
}

// ---- objects

MGShooting2Obj::MGShooting2Obj() {
    m_link.owner = this;
    m_drawLink.owner = this;
}

MGShooting2Obj::~MGShooting2Obj() {
    m_drawLink.Unlink();
    m_link.Unlink();
}

void MGShooting2Obj::Destroy(uint32_t flags) {
    if ((flags & 1u) != 0) {
        delete this;
        return;
    }
    this->~MGShooting2Obj();
}

int32_t MGShooting2Obj::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    return 1;
}

void MGShooting2Obj::Draw(int32_t pass) { (void)pass; }

void MGShooting2Obj::AddPass(int32_t pass) {
    const uint32_t bit = 1u << (pass & 31);
    if (m_passMask != 0) {
        m_passMask |= bit;
        return;
    }
    m_passMask = bit;
    if (MGShooting2ObjList* list = MGShooting2ObjList::Current()) list->PushDrawable(this);
}

void MGShooting2Obj::RemovePass(int32_t pass) {
    m_passMask &= ~(1u << (pass & 31));
    if (m_passMask == 0) m_drawLink.Unlink();
}

bool MGShooting2Obj::Register(MGShooting2Obj* object) {
    MGShooting2ObjList* list = MGShooting2ObjList::Current();
    if (object == nullptr || list == nullptr) return false;
    list->Append(object);
    return true;
}

MGShooting2Obj* MGShooting2Obj::RegisterOrDestroy(MGShooting2Obj* object) {
    if (object == nullptr) return nullptr;
    if (Register(object)) return object;
    object->Destroy(1);
    return nullptr;
}

// ---- the list

MGShooting2ObjList::MGShooting2ObjList() {
    m_head.next = &m_tail;
    m_tail.prev = &m_head;
    g_shooting2ObjList = this;
}

MGShooting2ObjList::~MGShooting2ObjList() {
    DestroyAll();
    m_tail.Unlink();
    m_head.Unlink();
    if (g_shooting2ObjList == this) g_shooting2ObjList = nullptr;
}

MGShooting2ObjList* MGShooting2ObjList::Current() { return g_shooting2ObjList; }

void MGShooting2ObjList::Append(MGShooting2Obj* object) {
    MGShooting2Obj::OwnerLink* last = m_tail.prev != nullptr ? m_tail.prev : &m_head;
    object->m_link.InsertAfter(last);
}

void MGShooting2ObjList::PushDrawable(MGShooting2Obj* object) {
    if (!object->m_drawLink.Linked()) object->m_drawLink.InsertAfter(&m_drawHead);
}

void MGShooting2ObjList::DestroyAll() {
    while (MGShooting2Obj* o = m_head.nextOwner) o->Destroy(1);
}

void MGShooting2ObjList::Update(float dt, const float* drift) {
    MGShooting2UpdateContext context;
    context.dt = dt;
    if (drift != nullptr)
        for (int32_t i = 0; i < 4; ++i) context.drift[i] = drift[i];
    for (MGShooting2Obj* o = m_head.nextOwner; o != nullptr;) {
        if (o->Update(context) != 0) {
            // Read after the update: an object appended by it is updated in this pass too.
            o = o->m_link.nextOwner;
            continue;
        }
        MGShooting2Obj* next = o->m_link.nextOwner;
        o->Destroy(1);
        o = next;
    }
}

void MGShooting2ObjList::UpdatePassMask() {
    uint32_t mask = 0;
    for (MGShooting2Obj* o = m_drawHead.nextOwner; o != nullptr && mask != kShooting2AllPasses;
         o = o->m_drawLink.nextOwner)
        mask |= o->m_passMask;
    m_passMask = mask;
}

void MGShooting2ObjList::DrawPass(int32_t pass) {
    for (MGShooting2Obj* o = m_drawHead.nextOwner; o != nullptr;) {
        // Read first: a draw may take its own object off the drawable list.
        MGShooting2Obj* next = o->m_drawLink.nextOwner;
        if ((o->m_passMask >> pass & 1u) != 0) o->Draw(pass);
        o = next;
    }
}

void MGShooting2ObjList::DrawOffscreenPass(int32_t pass, const char* pixelProgram) {
    const int32_t previous = CRenderTarget::Select(kShooting2OffscreenTarget);
    vqd::gs_clear(1, 0);
    if (pass == 1)
        if (MGShooting2ExplosionMngr* explosions = MGShooting2ExplosionMngr::Instance()) explosions->Draw();
    DrawPass(pass);
    CRenderTarget::Select(previous);
    effect_draw::SetScreenCopyPixelProgram(pixelProgram);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kShooting2OffscreenTarget));
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    if (pass == 1) {
        float rows[3][4];
        Shooting2SunConstants(rows);
        effect_draw::SetEffectConstants(rows, 3);
    }
    DrawShooting2ScreenQuad(0xFFFFFFFFu);
}

void MGShooting2ObjList::DrawGlowPasses() {
    CRenderTarget::Copy(CRenderTarget::GetCurrent(), kShooting2FrameCopyTarget, 1, 0);
    const int32_t previous = CRenderTarget::Select(kShooting2GlowTarget);
    vqd::gs_clear(1, 0);
    if ((m_passMask & 4u) != 0) DrawPass(2);
    if ((m_passMask & 8u) != 0) DrawPass(3);
    MGShootingGlowBlur(kShooting2BlurTarget, kShooting2BlurVerticalTarget, kShooting2GlowTarget);
    MGShootingGlowSoften(kShooting2SoftTarget, kShooting2BlurTarget);
    CRenderTarget::Select(previous);
    effect_draw::SetScreenCopyPixelProgram("ps_mgstg_info_filter");
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kShooting2GlowTarget));
    effect_draw::SetTexture(1, CRenderTarget::GetTextureId(kShooting2FrameCopyTarget));
    effect_draw::SetTexture(2, CRenderTarget::GetTextureId(kShooting2SoftTarget));
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    DrawShooting2ScreenQuad(0xFF000000u);
}

void MGShooting2ObjList::Draw() {
    if ((m_passMask & 1u) != 0) DrawPass(0);
    if ((m_passMask & 16u) != 0) DrawPass(4);
    if ((m_passMask & 2u) != 0) DrawOffscreenPass(1, "ps_mgstg_smoke_filter");
    if ((m_passMask & 32u) != 0) DrawOffscreenPass(5, "ps_mgstg_bullet_filter");
    if ((m_passMask & 64u) != 0) DrawPass(6);
    if ((m_passMask & 12u) != 0) DrawGlowPasses();
}

// ---- phases

int32_t MGShooting2PhaseOf(int32_t level) {
    int32_t first = 0;
    for (int32_t p = 0; p < kShooting2Phases - 1; ++p) {
        first += kShooting2PhaseTable[p].levels;
        if (level < first) return p;
    }
    return kShooting2Phases - 1;
}

int32_t MGShooting2LevelInPhase(int32_t level) {
    const int32_t phase = MGShooting2PhaseOf(level);
    for (int32_t p = 0; p < phase; ++p) level -= kShooting2PhaseTable[p].levels;
    return level;
}

int32_t MGShooting2PhaseTarget(uint32_t i, uint32_t count) {
    if (count <= 1 || i + 1 >= count) return 216;
    return int32_t(216.0f * vqd::math_pow(18.0f, float(i) / float(count - 1) - 1.0f));
}

namespace {
class LocalSelectInterface final : public MGShooting2CubeFormGridTable::SelectInterface {
public:
    LocalSelectInterface(int32_t target, const MGShooting2CubeFormGridTable& table) : m_target(target), m_table(table) {}
    int64_t Score(const MGShooting2CubeFormGridTable::Entry& e) const override {
        const int64_t volume = int64_t(e.first) * e.second * e.third;
        const uint32_t c = uint32_t(e.shapeClass);
        const int64_t classCount = c < MGShooting2CubeFormGridTable::kClasses ? int64_t(m_table.m_classCounts[c]) : 0;
        return 216 * int64_t(uint32_t(e.uses)) + classCount + std::llabs(volume - m_target);
    }

private:
    int32_t m_target;
    const MGShooting2CubeFormGridTable& m_table;
};
}  // namespace

void MGShooting2PhaseInfo::Set(uint32_t p, MGShooting2CubeFormGridTable& table) {
    phase = p;
    const uint32_t levels = p < uint32_t(kShooting2Phases) ? uint32_t(kShooting2PhaseTable[p].levels) : kMaxLevels;
    count = levels < kMaxLevels ? levels : kMaxLevels;
    for (uint32_t i = 0; i < count; ++i) {
        const LocalSelectInterface choice(MGShooting2PhaseTarget(i, count), table);
        const MGShooting2CubeFormGridTable::Entry* e = table.Select(choice);
        entries[i] = e != nullptr ? uint32_t(e - table.m_entries) : 0;
    }
}

const MGShooting2CubeFormGridTable::Entry* MGShooting2PhaseInfo::EntryFor(
    int32_t level, const MGShooting2CubeFormGridTable& table) const {
    if (count == 0) return nullptr;
    const uint32_t index = entries[uint32_t(MGShooting2LevelInPhase(level)) % count];
    return index < table.m_count ? &table.m_entries[index] : nullptr;
}

}  // namespace MGShooting
