/*
 * Keeps three sets of particles, body, start and finish, on six bones of a human, with one link
 * for each set and slot. Starting and finishing go through Spawn, which plays an instance, places
 * it and stores its link; Update then moves whatever is still alive and gives it the owner's
 * alpha. The free functions at the end find the module on a human and turn a kind number into
 * particle ids through a shared table. A kind shows nothing until SetParticleAuraKind has given it
 * a row.
 */
#include "src/effect/human_particle_aura.h"

#include <cmath>
#include <cstring>

#include "src/effect/effect_body_surface.h"
#include "src/effect/human_aura_effect.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/ptc/ptc_manager.h"

// Indexed by slot. Slot 0 has to name the same bone as kFinishBone: a new finish particle is
// placed on kFinishBone, but Update moves it by slot 0's bone, so differing values would make it
// jump.
const int32_t kParticleAuraBones[kParticleAuraSlots] = {11, 13, 25, 48, 26, 49};

namespace {
namespace particle_aura {

constexpr int32_t kFinishBone = 11;

// Row-vector product: a acts first, then b. The result is built in a local array, so out may be
// the same matrix as a or b.
void Multiply(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// A full turn is 65536 units, so 16384 gives about 1.5708, a quarter turn.
float AngleRadians(int32_t a16) { return float(a16) * (6.2831855f / 65536.0f); }

}  // namespace particle_aura
}  // namespace

HumanAuraEffect::~HumanAuraEffect() { KillAll(); }

Human* HumanAuraEffect::Owner() const { return dynamic_cast<Human*>(m_owner); }

// The bone where the human stands: the motion keeps its bones in model space, so the bone matrix is taken
// through the motion's world matrix.
bool HumanAuraEffect::BoneMatrix(int32_t slot, float out[16]) const {
    // A negative slot stands for the finish bone; other values index the table unchecked and must
    // stay below kParticleAuraSlots.
    const int32_t bone = slot < 0 ? particle_aura::kFinishBone : kParticleAuraBones[slot];
    float world[4][4];
    if (!BodyBoneWorldMatrix(Owner(), uint32_t(bone), world)) return false;
    std::memcpy(out, world, sizeof world);
    return true;
}

void HumanAuraEffect::Apply(int32_t set, int32_t slot, const float bone[16], float out[16]) const {
    using namespace particle_aura;
    const float a = AngleRadians(angles[set][slot]);
    const float c = std::cos(a), s = std::sin(a);
    // A turn about the y axis. Multiplied in front of the bone matrix, it spins the particle
    // within the bone's own space and leaves the bone's position alone.
    const float turn[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    Multiply(out, turn, bone);
    // The offset turned by the owner's heading.
    Human* h = Owner();
    // The cast wraps the heading into the signed 16-bit range: 49152 becomes -16384, which has the
    // same sine and cosine.
    const float heading = h != nullptr ? AngleRadians(int32_t(int16_t(h->GetAngle()))) : 0.0f;
    const float hc = std::cos(heading), hs = std::sin(heading);
    const float* o = offsets[set][slot];
    // Elements 12 to 14 are the translation, so the offset follows the heading and not the bone's
    // pose. At heading 16384 an offset of (1, 0, 0) moves the particle by -1 along z.
    out[12] += o[0] * hc + o[2] * hs;
    out[13] += o[1];
    out[14] += -o[0] * hs + o[2] * hc;
}

bool HumanAuraEffect::PlaceSlot(int32_t set, int32_t slot, float out[16]) const {
    float bone[16];
    if (!BoneMatrix(set == kFinish ? -1 : slot, bone)) return false;
    Apply(set, slot, bone, out);
    return true;
}

void HumanAuraEffect::Spawn(int32_t set, int32_t slot, uint32_t id, int32_t visible, const void* ownerObject) {
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    CPtcInstance* p = ptc->Play(id, ownerObject);
    // No free slot: the link stays empty, the other slots are still filled.
    if (p == nullptr) return;
    float m[16];
    // Without a bone matrix the instance is still linked, and the first Update that finds the
    // matrix places it.
    if (PlaceSlot(set, slot, m)) p->SetMatrix(m);
    p->SetVisible(visible);
    links[set][slot].reset(p);
}

void HumanAuraEffect::Start(const int32_t ids[kParticleAuraSlots], int32_t startId, int32_t visible, int32_t withStart,
                            const void* ownerObject) {
    // Ends all sets first, so a restart does not pile new particles on those still running.
    KillAll();
    for (int32_t slot = 0; slot < kParticleAuraSlots; ++slot) {
        // The start particle is spawned before slot 0's body particle. A null ids array is allowed
        // and leaves just the start particle.
        if (withStart != 0 && startId != -1 && slot == 0) Spawn(kStart, 0, uint32_t(startId), visible, ownerObject);
        if (ids != nullptr && ids[slot] != -1) Spawn(kBody, slot, uint32_t(ids[slot]), visible, ownerObject);
    }
}

void HumanAuraEffect::StartAll(int32_t id, int32_t startId, int32_t visible) {
    const int32_t ids[kParticleAuraSlots] = {id, id, id, id, id, id};
    Start(ids, startId, visible, 1, nullptr);
}

void HumanAuraEffect::StartDefault() { StartDefaultFor(nullptr); }

void HumanAuraEffect::StartDefaultFor(const void* ownerObject) {
    // With -1 in each slot no body particle is spawned, so this ends whatever ran and shows the
    // default start particle alone.
    const int32_t none[kParticleAuraSlots] = {-1, -1, -1, -1, -1, -1};
    Start(none, int32_t(kParticleAuraDefaultStart), 1, 1, ownerObject);
}

void HumanAuraEffect::Finish(int32_t finishId, int32_t visible, int32_t soft, const void* ownerObject) {
    // The start set is not touched here. After a soft end the body links stay filled, so Update
    // keeps the dying particles on their bones.
    if (finishId != -1) Spawn(kFinish, 0, uint32_t(finishId), visible, ownerObject);
    if (soft != 0)
        StopBody();
    else
        KillBody();
}

void HumanAuraEffect::Cut() { CutFor(nullptr); }
// With finish id -1 nothing is spawned, so the visible flag and ownerObject have no effect; the
// body set is killed at once.
void HumanAuraEffect::CutFor(const void* ownerObject) { Finish(-1, 1, 0, ownerObject); }

float HumanAuraEffect::DrawAlpha() const {
    Human* h = Owner();
    if (h == nullptr || h->ForwardToModule() == 0) return 0.0f;
    return h->m_fade * h->m_alpha;
}

void HumanAuraEffect::Update() {
    const float factor = DrawAlpha();
    for (int32_t slot = 0; slot < kParticleAuraSlots; ++slot) {
        // Skips the bone lookup for a slot with no particle in any set.
        if (!links[kBody][slot] && !links[kStart][slot] && !links[kFinish][slot]) continue;
        float bone[16];
        // One lookup serves all three sets. If it fails, the particles keep their last place but
        // still receive the new alpha.
        const bool placed = BoneMatrix(slot, bone);
        for (int32_t set = 0; set < 3; ++set) {
            CPtcInstance* p = links[set][slot].get();
            if (p == nullptr) continue;  // died on its own
            if (placed) {
                float m[16];
                Apply(set, slot, bone, m);
                p->SetMatrix(m);
            }
            p->SetFactor(factor);
        }
    }
}

void HumanAuraEffect::SetVisible(int32_t visible) {
    for (auto& set : links)
        for (PtcLink& l : set)
            if (CPtcInstance* p = l.get()) p->SetVisible(visible);
}

void HumanAuraEffect::ResumeAll() {
    for (auto& set : links)
        for (PtcLink& l : set)
            if (CPtcInstance* p = l.get()) p->RefillSpawnHistory();
}

void HumanAuraEffect::StopBody() {
    for (PtcLink& l : links[kBody])
        if (CPtcInstance* p = l.get()) p->StopEmitting();
}

void HumanAuraEffect::KillSet(int32_t set) {
    CActionPtcMan* ptc = GetPtcManager();
    for (PtcLink& l : links[set]) {
        CPtcInstance* p = l.get();
        // The pointer is read before the link is emptied, as it is needed for the kill. Links are
        // emptied even when there is no manager.
        l.reset(nullptr);
        if (p != nullptr && ptc != nullptr) ptc->Kill(p);
    }
}

void HumanAuraEffect::KillAll() {
    KillSet(kBody);
    KillSet(kStart);
    KillSet(kFinish);
}
void HumanAuraEffect::KillBody() { KillSet(kBody); }
void HumanAuraEffect::KillStart() { KillSet(kStart); }
void HumanAuraEffect::KillFinish() { KillSet(kFinish); }

void HumanAuraEffect::DrawNow() {
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    for (auto& set : links)
        for (PtcLink& l : set)
            if (CPtcInstance* p = l.get()) ptc->DrawInstanceNow(p);
}

// Unlike KillSet, this asks for no kill: it just gives up the links, after which this module no
// longer moves, hides or ends those particles.
void HumanAuraEffect::ClearLinks() {
    for (auto& set : links)
        for (PtcLink& l : set) l.reset(nullptr);
}

HumanAuraEffect* FindHumanParticleAura(Entity* entity) {
    return FindEntityModule<HumanAuraEffect>(entity, kHumanParticleAuraName);
}

bool AttachHumanParticleAura(Human* human) {
    return EnsureEntityModule<HumanAuraEffect>(human, kHumanParticleAuraName) != nullptr;
}

// ---- the fighters' aura calls

namespace {
namespace particle_aura_calls {

ParticleAuraKind g_kinds[kParticleAuraKinds];
// Tells a kind that was given a row from one that was not, whatever values the row holds.
bool g_kindSet[kParticleAuraKinds] = {};

// The kind's particles: all body slots with the start particle, visible; a kind without a row shows none.
void StartKind(Human* h, int32_t kind) {
    const ParticleAuraKind* row = GetParticleAuraKind(kind);
    HumanAuraEffect* aura = FindHumanParticleAura(h);
    // For a kind without a row Start is not reached, so an aura already running is left as it is.
    if (row != nullptr && aura != nullptr) aura->Start(row->bodyIds, row->startId, 1, 1, nullptr);
}

// The kind's finish particle while the body particles die out.
void EndKind(Human* h, int32_t kind) {
    const ParticleAuraKind* row = GetParticleAuraKind(kind);
    HumanAuraEffect* aura = FindHumanParticleAura(h);
    if (row != nullptr && aura != nullptr) aura->Finish(row->finishId, 1, 1, nullptr);
}

}  // namespace particle_aura_calls
}  // namespace

void SetParticleAuraKind(int32_t kind, const ParticleAuraKind* row) {
    using namespace particle_aura_calls;
    if (kind < 0 || kind >= kParticleAuraKinds) return;
    // The row is copied into the table; a null row clears the kind.
    g_kindSet[kind] = row != nullptr;
    g_kinds[kind] = row != nullptr ? *row : ParticleAuraKind{};
}

// The result points into the table, so a later SetParticleAuraKind for the same kind changes what
// it shows.
const ParticleAuraKind* GetParticleAuraKind(int32_t kind) {
    using namespace particle_aura_calls;
    return kind >= 0 && kind < kParticleAuraKinds && g_kindSet[kind] ? &g_kinds[kind] : nullptr;
}

// The option does not change which particles the kind shows.
void HumanAuraStart(Human* h, int32_t kind, int32_t /*option*/) { particle_aura_calls::StartKind(h, kind); }

void HumanAuraEnd(Human* h, int32_t kind) { particle_aura_calls::EndKind(h, kind); }

void HumanAuraShow(Human* h, int32_t on) {
    if (HumanAuraEffect* aura = FindHumanParticleAura(h)) aura->SetVisible(on != 0 ? 1 : 0);
}

void HumanAuraRefresh(Human* h) {
    if (HumanAuraEffect* aura = FindHumanParticleAura(h)) aura->Update();
}

void HumanAuraSwitchOff(Human* h) {
    if (HumanAuraEffect* aura = FindHumanParticleAura(h)) aura->Cut();
}

void SetHeatAura(Human* h, int32_t kind, int32_t on) {
    if (h == nullptr) return;
    // The heat aura is the aura kind's particles and, with them, the fighting aura: the fighter's style picks
    // its tone, the aura kind its heat scale.
    if (on != 0) {
        particle_aura_calls::StartKind(h, kind);
        const auto* fighter = dynamic_cast<const Fighter*>(h);
        // A human that is not a Fighter counts as style value 0. This call is made even when the
        // kind has no particle row.
        StartFighterAura2(h, GetAura2StyleIndex(fighter != nullptr ? fighter->GetStyleValue() : 0), kind);
    } else {
        particle_aura_calls::EndKind(h, kind);
        StopHumanAura2(h);
    }
}
