/*
 * Creates shock waves from timeline data, ages them each frame and draws them in groups. The event
 * player reads two records, places them with the parent transform and calls Create, which builds
 * the wave for its shape and hands it to the manager. A wave then hangs in two lists: the
 * manager's, which owns it, and that of a draw path shared by waves of equal kind and vector.
 * IsActive ages the waves, deletes the finished ones and drops paths left empty; RunPass draws
 * path by path.
 */
#include "src/effect/effect_shock_wave.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/render_target/render_target.h"
#include "src/wanderer/random15.h"

namespace {
namespace effect_shock_wave {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float ReadF32(const uint8_t* p) {
    const uint32_t w = ReadU32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// The words of record `index` (0-based) of a data block, past its size check; null when it does not fit.
const uint8_t* BlockRecord(const uint8_t* block, size_t size, uint32_t index, size_t need) {
    // A block is a record count, then 8-byte entries whose first word is the record's offset, then
    // the records, each with 4 leading bytes that are skipped. With 2 records the table ends at 4
    // + 16 = 20, so an offset of 20 is the lowest accepted and its words start at 24.
    if (block == nullptr || size < 4) return nullptr;
    const uint32_t count = ReadU32(block);
    // The entry table must fit, and every record lies past it.
    if (index >= count || (size - 4) / 8 < count) return nullptr;
    const size_t tableEnd = 4 + size_t(count) * 8;
    const uint32_t offset = ReadU32(block + 4 + size_t(index) * 8);
    // The tests subtract from size in this order so that no unsigned difference can wrap around.
    if (offset < tableEnd || offset > size || size - offset < 4 || size - offset - 4 < need) return nullptr;
    return block + offset + 4;
}

// Exact comparison without a tolerance: vectors that differ in the last bit get separate draw
// paths.
bool SameVector(const float a[4], const float b[4]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void SetRefractionFlag() {
    if (g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
}

// Factor (1 - dt / life) by which a value fades so that it reaches 0 with the life.
float FadeFactor(float life, float dt) { return life != 0.0f ? 1.0f - dt / life : 0.0f; }

}  // namespace effect_shock_wave
}  // namespace

// A flag of 1 means the vector is given and stays. A flag of 0 with a known shape fills in ones;
// other flags and shapes are left as read.
void EffectShockWaveParam::Normalize() {
    if (vectorFlag == 1 || shape < 0 || shape > 2) return;
    if (vectorFlag == 0) {
        vector[0] = vector[1] = vector[2] = 1.0f;
        vectorFlag = 1;
    }
}

void EffectShockWaveParam::Randomize(float range) {
    auto factor = [range]() {
        const float u = float(Random15()) * 3.0518509e-5f;
        return 1.0f + range * 0.5f + range * u;
    };
    // Each field takes its own random draw, so the order of this list decides which number goes to
    // which field.
    float* floats[6] = {&life, &radius, &growth, &width, &valueA, &valueB};
    for (float* f : floats) *f *= factor();
    // Varies the distance from 1, not the scale itself: a factor of 1.1 turns 1.2 into 1.22, and a
    // scale of 1 stays 1.
    planeScale = factor() * (planeScale - 1.0f) + 1.0f;
    planeOffset *= factor();
}

bool ReadShockWaveRecords(const uint8_t* block, size_t size, EffectShockWaveParam* param,
                          EffectShockWavePlacement* placement) {
    using namespace effect_shock_wave;
    // Both records are checked before anything is stored, so a false return leaves the outputs as
    // they were.
    const uint8_t* a = BlockRecord(block, size, 0, kShockWaveParamBytes);
    const uint8_t* b = BlockRecord(block, size, 1, kShockWavePlacementBytes);
    if (a == nullptr || b == nullptr) return false;
    param->shape = int32_t(ReadU32(a));
    param->drawKind = int32_t(ReadU32(a + 4));
    float* floats[8] = {&param->life,   &param->radius, &param->growth,     &param->width,
                        &param->valueA, &param->valueB, &param->planeScale, &param->planeOffset};
    // The eight floats fill bytes 8 to 39; the flag follows at 40 and the vector at 44 to 55.
    for (int i = 0; i < 8; ++i) *floats[i] = ReadF32(a + 8 + 4 * i);
    param->vectorFlag = int32_t(ReadU32(a + 40));
    for (int i = 0; i < 3; ++i) param->vector[i] = ReadF32(a + 44 + 4 * i);
    for (int i = 0; i < 10; ++i) {
        float v = ReadF32(b + 4 * i);
        if (i < 3) placement->position[i] = v;
        else if (i < 6) placement->direction[i - 3] = v;
        else if (i < 9) placement->direction2[i - 6] = v;
        else placement->range = v;
    }
    return true;
}

// ---- creation

EffectShockWave* EffectShockWave::Create(const EffectShockWaveRequest& request) {
    if (request.param == nullptr) return nullptr;
    const EffectShockWaveParam& p = *request.param;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectShockWave* wave = nullptr;
    if (p.shape == kShockWaveShapeRing) {
        auto* w = new (std::nothrow) EffectShockWaveRing;
        if (w != nullptr) w->SetUp(request);
        wave = w;
    } else if (p.shape == kShockWaveShapeSphere) {
        auto* w = new (std::nothrow) EffectShockWaveSphere;
        if (w != nullptr) w->SetUp(request);
        wave = w;
    } else if (p.shape == kShockWaveShapePlane) {
        auto* w = new (std::nothrow) EffectShockWavePlane;
        if (w != nullptr) w->SetUp(request);
        wave = w;
    }
    float vector[4] = {p.vector[0], p.vector[1], p.vector[2], 0.0f};
    // After success the manager's list owns the wave and the returned pointer is borrowed: it
    // dangles once IsActive deletes the wave. An unknown shape leaves wave null and skips this
    // step.
    if (wave != nullptr && !EffectShockWaveMngr::AddWave(p.drawKind, vector, wave)) {
        delete wave;  // unlinks what was linked
        wave = nullptr;
    }
    vqd::heap_pop_category();
    return wave;
}

void EffectShockWavePlane::SetUp(const EffectShockWaveRequest& r) {
    life = r.param->life;
    strength = 1.0f;
    std::memcpy(centre, r.position, sizeof centre);
    centre[3] = 1.0f;
    float d[3] = {r.direction[0], r.direction[1], r.direction[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A direction of almost no length is kept as it is, since dividing by it would blow up.
    if (len > 1.1920929e-7f)
        for (float& c : d) c /= len;
    const float s = r.param->planeScale, f = r.param->planeOffset;
    std::memset(displacement, 0, sizeof displacement);
    displacement[0][0] = displacement[1][1] = displacement[2][2] = s;
    // Scales about the centre, then shifts by f along the direction. With s = 1.5, centre x = 10,
    // f = 2 and direction (1, 0, 0) the entry is -5 + 2 = -3, so the centre moves to 15 - 3 = 12.
    for (int i = 0; i < 3; ++i) displacement[3][i] = centre[i] * (1.0f - s) + f * d[i];
    displacement[3][3] = 1.0f;
}

void EffectShockWaveRing::SetUp(const EffectShockWaveRequest& r) {
    const EffectShockWaveParam& p = *r.param;
    life = p.life, radius = p.radius, growth = p.growth, width = p.width, valueA = p.valueA, valueB = p.valueB;
    std::memcpy(centre, r.position, sizeof centre);
    centre[3] = 1.0f;
    std::memcpy(velocity, r.direction, sizeof velocity);
    velocity[3] = 0.0f;
}

// Unlike the ring, takes both w components from the request; Begin supplies 1 and 0.
void EffectShockWaveSphere::SetUp(const EffectShockWaveRequest& r) {
    const EffectShockWaveParam& p = *r.param;
    life = p.life, radius = p.radius, growth = p.growth, valueA = p.valueA, valueB = p.valueB;
    strength = 1.0f;
    std::memcpy(centre, r.position, sizeof centre);
    std::memcpy(velocity, r.direction, sizeof velocity);
}

// ---- ageing

bool EffectShockWavePlane::Update(float dt) {
    // Must come before life is reduced, because the factor uses the life still left. That makes
    // the fade linear: with life 10 and steps of 1, strength goes to 0.9, then 0.9 * 8 / 9 = 0.8.
    strength *= effect_shock_wave::FadeFactor(life, dt);
    life -= dt;
    return life > 0.0f;
}

bool EffectShockWaveRing::Update(float dt) {
    const float k = effect_shock_wave::FadeFactor(life, dt);
    width *= k, valueA *= k, valueB *= k;
    for (int i = 0; i < 3; ++i) centre[i] += dt * velocity[i];
    radius += dt * growth;
    life -= dt;
    return life > 0.0f;
}

bool EffectShockWaveSphere::Update(float dt) {
    strength *= effect_shock_wave::FadeFactor(life, dt);
    for (int i = 0; i < 3; ++i) centre[i] += dt * velocity[i];
    radius += growth;  // once per update, whatever the time scale
    life -= dt;
    return life > 0.0f;
}

// ---- paths

EffectShockWaveDrawPath::EffectShockWaveDrawPath(int32_t k, const float v[4]) : kind(k) {
    std::memcpy(vector, v, sizeof vector);
    // FindDrawPath also compares w and sets it to 0 in its own copy, so the two must agree.
    vector[3] = 0.0f;
}

// Detaches its waves without deleting them, since the manager owns them.
EffectShockWaveDrawPath::~EffectShockWaveDrawPath() {
    while (EffectShockWave* w = waves.next_owner()) w->pathLink.unlink();
    managerLink.unlink();
}

EffectShockWaveDrawPath* EffectShockWaveDrawPath::Create(int32_t kind, const float vector[4]) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectShockWaveDrawPath* path = nullptr;
    if (kind == kShockWaveDrawOffset) path = new (std::nothrow) EffectShockWaveDrawPathOfs(kind, vector);
    else if (kind == kShockWaveDrawBlur) path = new (std::nothrow) EffectShockWaveDrawPathBlur(kind, vector);
    vqd::heap_pop_category();
    return path;
}

// ---- manager

EffectShockWaveMngr::~EffectShockWaveMngr() {
    // Waves go before paths, so the paths are already empty when deleted. Each loop ends because a
    // deleted item takes itself out of the list it is read from.
    drawLink.unlink();
    while (EffectShockWave* w = waves.next_owner()) delete w;
    while (EffectShockWaveDrawPath* p = paths.next_owner()) delete p;
}

int32_t EffectShockWaveMngr::Setup() {
    MoveEffectUpdaterToGroup(this, 10, &drawLink);
    return 1;
}

bool EffectShockWaveMngr::AddWave(int32_t kind, const float vector[4], EffectShockWave* wave) {
    EffectShockWaveMngr* m = CreateEffectManager<EffectShockWaveMngr>(1);
    if (m == nullptr || wave == nullptr) return false;
    // The wave is listed before its path is found, so on a later failure it is still linked and
    // the caller must delete it.
    wave->liveLink.insert_after(m->waves);
    if (!m->LinkDrawPath(kind, vector, wave)) return false;
    effect_shock_wave::SetRefractionFlag();
    return true;
}

bool EffectShockWaveMngr::LinkDrawPath(int32_t kind, const float vector[4], EffectShockWave* wave) {
    EffectShockWaveDrawPath* path = FindDrawPath(kind, vector);
    if (path == nullptr) {
        path = EffectShockWaveDrawPath::Create(kind, vector);
        if (path == nullptr) return false;
        // Nothing after this can fail, so a new path does not stay behind without a wave.
        InsertDrawPath(path);
    }
    wave->pathLink.insert_after(path->waves);
    return true;
}

// Keeps the paths in rising order of kind, which is the order RunPass draws them in. A new path
// goes ahead of those of its own kind.
void EffectShockWaveMngr::InsertDrawPath(EffectShockWaveDrawPath* path) {
    for (EffectShockWaveDrawPath* p = paths.next_owner(); p != nullptr; p = p->managerLink.next_owner()) {
        if (p->kind >= path->kind) {
            path->managerLink.insert_before(p->managerLink);
            return;
        }
    }
    path->managerLink.push_back(paths);
}

EffectShockWaveDrawPath* EffectShockWaveMngr::FindDrawPath(int32_t kind, const float vector[4]) const {
    float v[4] = {vector[0], vector[1], vector[2], 0.0f};
    for (EffectShockWaveDrawPath* p = paths.next_owner(); p != nullptr; p = p->managerLink.next_owner())
        if (p->kind == kind && effect_shock_wave::SameVector(p->vector, v)) return p;
    return nullptr;
}

// Does the ageing as well as answering, so a second call in a frame would age the waves twice. The
// refraction flag is raised again on each call that finds waves.
int32_t EffectShockWaveMngr::IsActive() {
    if (waves.empty()) return 0;
    const float dt = EffectFrameStep();
    effect_shock_wave::SetRefractionFlag();
    bool died = false;
    for (EffectShockWave* w = waves.next_owner(); w != nullptr;) {
        // Fetched first, because the wave may be deleted below.
        EffectShockWave* next = w->liveLink.next_owner();
        if (!w->Update(dt)) {
            delete w;
            died = true;
        }
        w = next;
    }
    if (died) {
        for (EffectShockWaveDrawPath* p = paths.next_owner(); p != nullptr;) {
            EffectShockWaveDrawPath* next = p->managerLink.next_owner();
            if (p->waves.empty()) delete p;
            p = next;
        }
    }
    return waves.empty() ? 0 : 1;
}

void EffectShockWaveMngr::RunPass(int32_t) {
    if (waves.empty()) return;
    for (EffectShockWaveDrawPath* p = paths.next_owner(); p != nullptr; p = p->managerLink.next_owner()) {
        p->Draw();
        // Copied after each path, so the copy target holds this path's waves before the next path
        // draws. One copy per path is why waves with equal settings share one.
        CRenderTarget::Copy(CRenderTarget::GetCurrent(), kShockWaveSceneCopyTarget, 1, 0);
    }
}

// ---- firing from a timeline

bool EffectShockWaveEventPlayer::Begin(const EffectEventParams& params) {
    const EffectCmnData* e = params.element;
    EffectShockWaveParam param;
    EffectShockWavePlacement placement;
    if (e == nullptr || !ReadShockWaveRecords(e->extra, e->extraSize, &param, &placement)) return false;
    param.Normalize();
    if (placement.range != 0.0f) param.Randomize(placement.range);
    // Identity, so without a current matrix stack the placement is used as world coordinates.
    float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack(); stack != nullptr && stack->top != nullptr)
        std::memcpy(parent, stack->top, sizeof parent);
    EffectShockWaveRequest request;
    for (int c = 0; c < 3; ++c) {
        // Positions get the parent's translation, directions do not. A parent that scales by 2 and
        // moves x by 5 takes position x = 3 to 11 and direction x = 3 to 6. The second direction
        // counts when a second transform is given.
        request.position[c] = parent[12 + c];
        request.direction[c] = 0.0f;
        for (int r = 0; r < 3; ++r) {
            request.position[c] += placement.position[r] * parent[4 * r + c];
            request.direction[c] += placement.direction[r] * parent[4 * r + c];
            if (params.secondTransform != nullptr)
                request.direction[c] += placement.direction2[r] * params.secondTransform[4 * r + c];
        }
    }
    request.position[3] = 1.0f;
    request.direction[3] = 0.0f;
    // Points at a local, which is enough because the SetUp methods copy what they need before
    // Create returns.
    request.param = &param;
    return EffectShockWave::Create(request) != nullptr;
}
