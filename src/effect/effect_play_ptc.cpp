/*
 * Plays particle, blood, and rain or snow elements, each by way of the manager that owns the real
 * effect. The particle element spawns an instance in Update, then moves it each frame and may let
 * it outlive the window. The blood element tests the ground below before it spawns or moves a
 * splash. The weather elements share a count per manager: Setup starts the manager, IsActive sends
 * it a request each time it is asked inside the window, and the last element to leave stops it.
 */
#include "src/effect/effect_play_ptc.h"

#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/collision/hit_result.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/blood_manager.h"
#include "src/effect/effect_play_kinds.h"
#include "src/effect/effect_play_parent.h"
#include "src/effect/weather_managers.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/util/collision_query.h"
#include "src/util/math_helper.h"

namespace {
namespace effect_play_ptc {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Particles of this id range do not show on enemies and bystanders while a mission runs its own rules,
// unless the story says otherwise.
constexpr uint32_t kGuardedIdFirst = 121680000u;
// Both ends belong to the range: 128439999 is still guarded, 128440000 is not.
constexpr uint32_t kGuardedIdLast = 128439999u;
constexpr int32_t kGuardLiftFlag = 307;
// Two particles that carry a companion particle while the story flag is set.
constexpr int32_t kCompanionFlag = 627;
constexpr uint32_t kCompanionOwners[] = {161690001u, 161690010u};
constexpr uint32_t kCompanionParticle = 122320004u;

constexpr uint32_t kBloodGroundFlagA = 0x10;  // bit 4
constexpr uint32_t kBloodGroundFlagB = 0x20;  // bit 5
constexpr uint32_t kBloodGroundMask = 8;
constexpr float kBloodCastLength = 100.0f;

const float* CurrentMatrix() {
    const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    return stack != nullptr && stack->top != nullptr ? stack->top : kIdentity;
}

// Null when there is no camera manager, so callers have to test the result.
CCameraBase* CurrentCamera() {
    return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(1) : nullptr;
}

// The inverse of an affine matrix (row vectors, translation in row 3); identity when it is singular.
void InvertAffine(float out[16], const float m[16]) {
    // Inverts the upper 3x3 by cofactors, then sends the translation through that inverse and
    // negates it. For a uniform scale of 2 with a translation of 10 in x, det is 8, the diagonal
    // becomes 0.5 and the new translation is -5.
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-12f) {
        std::memcpy(out, kIdentity, sizeof kIdentity);
        return;
    }
    const float r = 1.0f / det;
    float inv[9] = {A * r, -(b * i - c * h) * r, (b * f - c * e) * r,
                    B * r, (a * i - c * g) * r,  -(a * f - c * d) * r,
                    C * r, -(a * h - b * g) * r, (a * e - b * d) * r};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out[row * 4 + col] = inv[row * 3 + col];
        out[row * 4 + 3] = 0.0f;
    }
    for (int col = 0; col < 3; ++col)
        out[12 + col] = -(m[12] * inv[col] + m[13] * inv[3 + col] + m[14] * inv[6 + col]);
    out[15] = 1.0f;
}

// p x M for a point (row vector), or for a direction when w is 0.
void Transform(float out[3], const float p[3], const float m[16], float w) {
    // The result is gathered in a local array first, so out and p may be the same array.
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + w * m[12 + i];
    std::memcpy(out, r, sizeof r);
}

// The live rain elements per manager: second rain, front rain, third rain, snow. Each one starts and stops
// its manager through the weather's own operations for a timeline rain (which keep a stage-owned one).
struct RainKind {
    int32_t type;
    int32_t actionId;
    uint32_t blockBytes;  // the manager's parameter block, copied from the kind data's byte 4
    void (*start)();
    void (*stop)();
};
// The index into this table is the element's m_kind and also picks its counter in g_RainElements,
// so the two must keep the same length and order.
constexpr RainKind kRainKinds[] = {
    {1074, kActionIdRain2Manager, sizeof(Rain2Params), &StartRain2FromEffect, &StopRain2FromEffect},
    {1077, kActionIdFrontRainManager, sizeof(FrontRainParams), &StartFrontRainFromEffect, &StopFrontRainFromEffect},
    {1086, kActionIdRain3Manager, sizeof(Rain3Params), &StartRain3FromEffect, &StopRain3},
    {1088, kActionIdSnowManager, sizeof(SnowParams), &StartSnowFromEffect, &StopSnow},
};
int32_t g_RainElements[4] = {};

CActWeatherRequestManager* RainManager(int32_t kind) {
    return dynamic_cast<CActWeatherRequestManager*>(GetActionById(kRainKinds[kind].actionId));
}

}  // namespace effect_play_ptc
}  // namespace

// ---- particle

CEffectPlayPtc::~CEffectPlayPtc() { KillInstance(); }

// A missing manager only skips the kill; the handle is dropped either way, which makes a second
// call do nothing.
void CEffectPlayPtc::KillInstance() {
    CPtcInstance* instance = m_instance.get();
    if (instance != nullptr)
        if (CActionPtcMan* manager = GetPtcManager()) manager->Kill(instance);
    m_instance.reset(nullptr);
}

// The attach defaults are written here, so SetAttachParams has to come after Setup or its values
// are lost. An element without usable particle data still succeeds, but IsActive and Update then
// do nothing for it.
bool CEffectPlayPtc::Setup(const uint8_t* block, uint32_t size) {
    MakeDefaultEffectAttachParams(&m_attach);
    if (!CEffectPlayCmn::Setup(block, size)) return false;
    if (!HasParticleKind()) {
        m_state |= kNoKindData;
        return true;
    }
    CActionPtcMan* manager = GetPtcManager();
    if (manager != nullptr && manager->IsSourceLoading(uint32_t(KindInt(4)))) {
        m_state |= kSourceLoading;
        m_lastTime = 0.0f;
    }
    return true;
}

void CEffectPlayPtc::SetAttachParams(const EffectAttachParams* params) {
    if (params != nullptr) m_attach = *params;
}

void CEffectPlayPtc::Validate() {
    if (!HasParticleKind()) m_state |= kNoKindData;
}

// Under a human event parent the window is ignored. Otherwise the window includes its start but
// not its end, and an instance outside it is left to play out until it has stopped emitting or
// finished, unless the mission flag or a running HAct cuts it short.
bool CEffectPlayPtc::IsActive(float t) {
    if (!HasParticleKind()) return false;
    if ((m_state & kHumanEventParent) != 0) return true;
    const bool inside = m_data.start <= t && t < m_data.end;
    CPtcInstance* instance = m_instance.get();
    if (instance != nullptr && !inside &&
        (instance->HasStoppedEmitting() || instance->IsFinished() || IsMissionFlagBit29() != 0 || IsHActActive()))
        KillInstance();
    return inside;
}

bool CEffectPlayPtc::IsFinished() {
    if ((m_state & kSourceLoading) != 0) {
        // A source that has loaded since lets the element run its course like any other.
        CActionPtcMan* manager = GetPtcManager();
        // While the source is still loading, the element counts as finished only if its last
        // update time was negative; having no instance yet does not end it.
        if (manager == nullptr || !manager->IsSourceLoading(uint32_t(KindInt(4)))) m_state &= ~kSourceLoading;
        else return m_lastTime < 0.0f;
    }
    CPtcInstance* instance = m_instance.get();
    return instance == nullptr || instance->IsFinished();
}

// Each test can only let the spawn through, and suppression needs them all to fail: an id in the
// range, an owner not in state 4 that is an enemy or NPC, the mission flag set and the story flag
// not set.
bool CEffectPlayPtc::SpawnSuppressed(uint32_t id) const {
    using namespace effect_play_ptc;
    if (id < kGuardedIdFirst || id > kGuardedIdLast) return false;
    const uint8_t slot = m_attach.bytes[1];
    const Fighter* owner = slot < kEffectNoFighterSlot ? GetFighterBySlot(slot) : nullptr;
    if (owner == nullptr || owner->GetState() == 4) return false;
    if (owner->IsEnemy() == 0 && owner->IsNpc() == 0) return false;
    return IsMissionFlagBit30() != 0 && CScenarioState::TestNamedFlag(kGuardLiftFlag, 1) == 0;
}

int32_t CEffectPlayPtc::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase* parent, int32_t flag) {
    using namespace effect_play_ptc;
    // Stored before the early return, because IsFinished reads it even when nothing could be
    // played.
    m_lastTime = t;
    CActionPtcMan* manager = GetPtcManager();
    if (manager == nullptr || !HasParticleKind()) return 0;
    float matrix[16];
    std::memcpy(matrix, CurrentMatrix(), sizeof matrix);
    const uint32_t flags = uint32_t(KindInt(8));
    float direction[3] = {KindFloat(64), KindFloat(68), KindFloat(72)};
    bool hasDirection = (flags & kEffectPtcDirection) != 0;
    CCameraBase* camera = nullptr;
    float scale = 1.0f;
    if ((flags & kEffectPtcCamera) != 0) {
        camera = CurrentCamera();
        if (camera != nullptr) {
            // m_cameraReference is the cotangent taken at spawn, so an unchanged field of view
            // gives 1. Going from a half angle of 30 degrees to 45 gives 1.732 x 1 = 1.732, which
            // offsets the shrinking on screen.
            scale = m_cameraReference * camera->m_tanHalfFov;
            if (hasDirection) {
                float point[3];
                if ((flags & kEffectPtcLocalDirection) != 0) Transform(point, direction, matrix, 0.0f);
                else std::memcpy(point, direction, sizeof point);
                // Adding the effect's position makes the direction a world point, and the view
                // matrix then turns it into a position as seen from the camera.
                for (int i = 0; i < 3; ++i) point[i] += matrix[12 + i];
                Transform(direction, point, camera->m_view, 1.0f);
            }
            // The effect now sits on the camera itself. This has to follow the direction block,
            // which still needs the old matrix.
            InvertAffine(matrix, camera->m_view);
        } else {
            hasDirection = false;
        }
    }
    if (parent != nullptr && uint32_t(parent->GetKindId()) == kEffectHumanEventPlayKind) m_state |= kHumanEventParent;

    // Turns the matrix by m_orientation, which takes +Z onto the direction. Without the orient
    // flag, or with a zero direction that cannot be normalised, the orientation already stored is
    // applied instead.
    const auto orient = [&] {
        if (!hasDirection) return;
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        if ((flags & kEffectPtcOrient) != 0 && length > 0.0f) {
            Brix::vec4 q;
            QuatFromTwoVectors(&q, Brix::vec4{0.0f, 0.0f, 1.0f, 0.0f},
                               Brix::vec4{direction[0] / length, direction[1] / length, direction[2] / length, 0.0f});
            m_orientation[0] = q.x;
            m_orientation[1] = q.y;
            m_orientation[2] = q.z;
            m_orientation[3] = q.w;
        }
        float rotated[4][4];
        vqd::MatrixRotateByQuat(rotated, reinterpret_cast<const float(*)[4]>(matrix), m_orientation);
        std::memcpy(matrix, rotated, sizeof matrix);
    };

    if (CPtcInstance* instance = m_instance.get()) {
        orient();
        instance->SetMatrix(matrix);
        manager->UpdateInstance(instance, m_data.kind, m_data.kindSize);
        if (camera != nullptr) instance->SetScale(scale * KindFloat(84), scale * KindFloat(88), scale * KindFloat(92));
        if (parent != nullptr) instance->SetFactor(parent->GetEffectFactor(), 0);
        return 0;
    }
    // flag only holds back a new spawn; an instance that is already live has been updated above
    // regardless of it.
    if (t < m_data.start || flag == 0) return 0;
    orient();
    const uint32_t id = uint32_t(KindInt(4));
    CPtcInstance* spawned = nullptr;
    if (!SpawnSuppressed(id)) {
        // The owner fighter's answers resolve a selection id.
        const uint8_t slot = m_attach.bytes[1];
        const Fighter* owner = slot < kEffectNoFighterSlot ? GetFighterBySlot(slot) : nullptr;
        // The instance starts at the age it would have by now: start 100 and t = 130 give 30, so
        // entering the window late does not replay the beginning.
        spawned = manager->SpawnAged(t - m_data.start, m_data.kind, m_data.kindSize, owner);
        if (spawned != nullptr) {
            spawned->SetMatrix(matrix);
            m_instance.reset(spawned);
            // Taken once per spawn, as the baseline for the scale in later frames.
            if (camera != nullptr) m_cameraReference = camera->m_cotHalfFov;
            if (parent != nullptr) spawned->SetFactor(parent->GetEffectFactor(), 0);
        }
    }
    if (spawned != nullptr && CScenarioState::TestNamedFlag(kCompanionFlag, 1) != 0)
        for (uint32_t owner : kCompanionOwners)
            if (id == owner) manager->PlayAttached(kCompanionParticle, spawned);
    return 0;
}

void CEffectPlayPtc::Stop() {
    KillInstance();
    CEffectPlayCmn::Stop();
}

// ---- blood

int32_t EffectBloodGroundClass(uint8_t a) {
    // Sorts a surface attribute into 1, 2, 3 or the default 0 for Update's ground test: 155 gives
    // 1, 148 gives 2, 145 falls in the run 144 to 147 and gives 3, and 50 matches nothing and
    // gives 0.
    static const uint8_t kOne[] = {155, 171, 180, 196, 203, 219, 228, 244, 251};
    // Runs of attribute bytes (first, last) whose surfaces always take blood.
    static const uint8_t kAlways[][2] = {
        {48, 49},   {52, 53},   {56, 57},   {60, 61},   {64, 65},   {72, 73},   {76, 77},   {80, 81},
        {84, 85},   {88, 89},   {96, 97},   {100, 101}, {104, 105}, {108, 109}, {112, 113}, {144, 147},
        {152, 154}, {164, 164}, {168, 170}, {172, 172}, {192, 195}, {200, 202}, {212, 212}, {216, 218},
        {220, 220}, {240, 243}, {248, 250},
    };
    for (uint8_t v : kOne)
        if (a == v) return 1;
    if (a == 148) return 2;
    for (const auto& run : kAlways)
        if (a >= run[0] && a <= run[1]) return 3;
    return 0;
}

CEffectPlayBlood::CEffectPlayBlood() { MakeDefaultEffectAttachParams(&m_attach); }

void CEffectPlayBlood::SetAttachParams(const EffectAttachParams* params) {
    if (params != nullptr) m_attach = *params;
}

bool CEffectPlayBlood::IsActive(float t) { return HasKind(kEffectBloodKindBytes) && InWindow(t); }

int32_t CEffectPlayBlood::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_ptc;
    if (!HasKind(kEffectBloodKindBytes) || IsBloodSuppressed()) return 0;
    const uint8_t slot = m_attach.bytes[1];
    if (slot < kEffectNoFighterSlot)
        if (const Fighter* owner = GetFighterBySlot(slot); owner != nullptr && owner->RefusesBlood() != 0) return 0;
    CActBloodManager* blood = GetBloodManager();
    if (blood == nullptr) return 0;
    const float* m = CurrentMatrix();
    const Brix::vec4 from{m[12], m[13], m[14], 0.0f};
    // The line runs straight down from the matrix's position.
    const Brix::vec4 to{m[12], m[13] - kBloodCastLength, m[14], 0.0f};
    uint8_t hitFlag = 0;
    ct::hit_result hit{};
    CheckLineCollision(&hitFlag, from, to, kBloodGroundMask, &hit);
    // Without ground below, the surface counts as plain ground.
    const uint8_t attribute = hitFlag != 0 ? uint8_t(hit.attribute & 0xFFu) : 0;
    const uint32_t ground = uint32_t(KindInt(68));
    // Class 0 needs both ground bits clear, class 1 needs bit 4, class 2 needs bit 5 and class 3
    // passes whatever they are. With only bit 4 set, attributes 155 and 145 take blood while 148
    // and 50 do not.
    switch (EffectBloodGroundClass(attribute)) {
        case 0:
            if ((ground & (kBloodGroundFlagA | kBloodGroundFlagB)) != 0) return 0;
            break;
        case 1:
            if ((ground & kBloodGroundFlagA) == 0) return 0;
            break;
        case 2:
            if ((ground & kBloodGroundFlagB) == 0) return 0;
            break;
        default: break;
    }
    // A splash still holding its slot is only moved. The ground test above runs first on each
    // call, so a splash over refused ground is not moved either.
    if (blood->IsSlotFree(m_handle)) {
        // The element holds the leading 64 bytes of a record; the later words keep their defaults.
        BloodParam record;
        // The copy covers bytes 4 to 67 of the kind data, which is why the ground flags read above
        // sit at 68.
        std::memcpy(static_cast<void*>(&record), m_data.kind + 4, kEffectBloodRecordBytes);
        m_handle = blood->Spawn(record, m);
    } else {
        blood->SetSplashMatrix(m_handle, m);
    }
    return 0;
}

// ---- rain and snow

int32_t EffectRainElementsOf(int32_t actionId) {
    using namespace effect_play_ptc;
    for (int32_t i = 0; i < 4; ++i)
        if (kRainKinds[i].actionId == actionId) return g_RainElements[i];
    return 0;
}

CEffectPlayRain::~CEffectPlayRain() { Leave(); }

bool CEffectPlayRain::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_ptc;
    if (!CEffectPlayCmn::Setup(block, size)) return false;
    const int32_t type = KindInt(0);  // the factory writes the type id only after Setup
    for (int32_t i = 0; i < 4; ++i)
        if (kRainKinds[i].type == type) m_kind = i;
    // A type that is not in the table leaves the element idle: it is never counted, and IsActive
    // and Leave return at once.
    if (m_kind < 0) return true;
    ++g_RainElements[m_kind];
    kRainKinds[m_kind].start();
    // The manager is looked up after start, which may be what brings it into being, and requests
    // left from before are dropped.
    if (CActWeatherRequestManager* manager = RainManager(m_kind)) manager->ClearRequests();
    return true;
}

bool CEffectPlayRain::IsActive(float t) {
    using namespace effect_play_ptc;
    if (m_kind < 0 || !InWindow(t)) return false;
    CActWeatherRequestManager* manager = RainManager(m_kind);
    if (manager == nullptr) return false;
    // A request: the parameter block, then start and end. Kind data written for a shorter block sends what
    // it holds; the manager keeps its own values for the words after it.
    if (m_data.kindSize < 4) return true;
    // A kind size of 31 leaves 27 bytes after the head, cut to 24. If the manager's block is at
    // least that long, 24 bytes are sent, with start at 24, end at 28 and 32 bytes in total.
    const uint32_t held = (m_data.kindSize - 4) & ~3u;  // whole words only
    const uint32_t block = held < kRainKinds[m_kind].blockBytes ? held : kRainKinds[m_kind].blockBytes;
    static_assert(sizeof(Rain2Params) + 8 <= CActWeatherRequestManager::kMaxRequestBytes);
    uint8_t request[CActWeatherRequestManager::kMaxRequestBytes];
    std::memcpy(request, m_data.kind + 4, block);
    std::memcpy(request + block, &m_data.start, 4);
    std::memcpy(request + block + 4, &m_data.end, 4);
    manager->AddRequest(request, block + 8);
    return true;
}

// The element lets go of its manager once: the manager goes with the last element that used it, unless
// its stay flag keeps it.
void CEffectPlayRain::Leave() {
    using namespace effect_play_ptc;
    if (m_kind < 0) return;
    const int32_t kind = m_kind;
    // Cleared before the count drops, so Stop followed by the destructor gives up the manager only
    // once.
    m_kind = -1;
    if (g_RainElements[kind] > 0) --g_RainElements[kind];
    if (g_RainElements[kind] == 0) kRainKinds[kind].stop();
}

void CEffectPlayRain::Stop() {
    Leave();
    CEffectPlayCmn::Stop();
}

void RegisterEffectPlayParticle() {
    SetEffectPlayCreator(kEffectPlayParticle, CreateEffectPlayOf<CEffectPlayPtc>);
    SetEffectPlayCreator(1003, CreateEffectPlayOf<CEffectPlayBlood>);
    // The weather types come from the table, so a new row there is registered without a change
    // here, though the counters and the loops over four rows must grow with it.
    for (const effect_play_ptc::RainKind& k : effect_play_ptc::kRainKinds)
        SetEffectPlayCreator(k.type, CreateEffectPlayOf<CEffectPlayRain>);
}
