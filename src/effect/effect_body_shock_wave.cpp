/*
 * Turns a hit into rings that spread through the struck body's bind space, and redraws its
 * sections with up to four of them. Spawn blends the contact data into a request, AddRing fills a
 * ring from it and a kind row, IsActive ages the rings and destroys a holder left with none, and
 * RunPass has the live ones packed into shader constants. The rings are part of their holder and
 * only move between its free and active lists. Handle and holder point at each other, so
 * destroying the holder must also clear the handle's pointer.
 */
#include "src/effect/effect_body_shock_wave.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/texture_handle.h"
#include "src/cloth_obj.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"

namespace {
namespace effect_body_shock_wave {

// The values fill the struct by position, so swapping two float fields there would silently swap
// their numbers here. Row 0 fades in intensity from 0.6 to 0.3, while row 1 climbs from 0.6 to
// 1.6.
constexpr BodyShockWaveKind kKinds[2] = {
    {0, 0, 9.0f, 0.3f, 7.23f, 0.94f, 0.15f, 0.0f, 1.0f, 0.48f, 1.04f, {1.5f, 0.63f, 0.2f}, 2.11f, 3.0f, 0.6f,
     {0.9f, 0.5f, 0.2f}, 2.5f, 6.4f, 0.3f},
    {0, 0, 9.0f, 0.3f, 7.23f, 0.94f, 0.15f, 0.0f, 1.0f, 0.48f, 1.09f, {1.0f, 0.43f, 0.41f}, 0.91f, 2.2f, 0.6f,
     {0.24f, 0.13f, 0.12f}, 4.1f, 6.4f, 1.6f},
};

float Towards(float v, float end, float f) { return v + (end - v) * f; }

}  // namespace effect_body_shock_wave
}  // namespace

const BodyShockWaveKind* GetBodyShockWaveKind(int32_t kind) {
    return kind == 0 || kind == 1 ? &effect_body_shock_wave::kKinds[kind] : nullptr;
}

bool BodyShockWave::Update(float t) {
    using effect_body_shock_wave::Towards;
    const float a = life;
    life = a - t;
    if (life <= 0.0f) return false;
    // The share of the remaining life that this step uses, which makes the blends linear: at life
    // 9 and t 1 the phase gains 1/9, and at life 8 it gains (1 - 1/9) / 8, again 1/9. The early
    // return keeps f below 1, so a ring ends just short of its end values.
    const float f = t / a;
    phase = Towards(phase, phaseEnd, f);
    halfBand = Towards(halfBand, halfBandEnd, f);
    intensity = Towards(intensity, intensityEnd, f);
    for (int i = 0; i < 4; ++i) tint[i] = Towards(tint[i], tintEnd[i], f);
    // Saved before the radius moves, because Draw derives the ring's inner edge from the length of
    // the last step.
    previousRadius = radius;
    // A whole frame skips the pow call. The speed decays before it is used: 7.23 / 60 = 0.1205
    // becomes 0.1133, and a radius of 0.3 grows to 0.4133.
    if (t == 1.0f) {
        speed *= speedDecay;
        radius += speed;
    } else {
        speed *= std::pow(speedDecay, t);
        radius += speed * t;
    }
    return true;
}

void InitBodyShockWave(BodyShockWave* ring, const BodyShockWaveKind& kind, const BodyShockWaveRequest& request) {
    ring->mode = kind.mode;
    ring->life = kind.life;
    ring->radius = ring->previousRadius = kind.startRadius;
    ring->speed = kind.speed / 60.0f;
    ring->speedDecay = kind.speedDecay;
    ring->phase = kind.phaseStart;
    ring->phaseEnd = kind.phaseEnd;
    ring->width = kind.width;
    // Stored less one because Draw measures from the previous radius: previous - step x (trail -
    // 1) equals radius - step x trail.
    ring->trail = kind.trail - 1.0f;
    // Band limits become a half width here and a centre in tint[3], so both blend like the other
    // values: 2.11 to 3.0 gives 0.445 and 2.555.
    ring->halfBand = (kind.startBandHigh - kind.startBandLow) / 2.0f;
    ring->halfBandEnd = (kind.endBandHigh - kind.endBandLow) / 2.0f;
    ring->intensity = kind.startIntensity;
    ring->intensityEnd = kind.endIntensity;
    for (int i = 0; i < 3; ++i) ring->tint[i] = kind.startTint[i], ring->tintEnd[i] = kind.endTint[i];
    ring->tint[3] = (kind.startBandLow + kind.startBandHigh) / 2.0f;
    ring->tintEnd[3] = (kind.endBandLow + kind.endBandHigh) / 2.0f;
    std::memcpy(ring->position, request.position, sizeof ring->position);
    std::memcpy(ring->direction, request.direction, sizeof ring->direction);
    // Drift is per unit of radius, not per frame: with 0.15, a ring of radius 2 has its centre
    // moved 0.3 along the direction.
    for (int i = 0; i < 4; ++i) ring->drift[i] = kind.drift * request.direction[i];
}

// ---- handle

bool BodyShockWaveHandle::Spawn(Fighter* fighter, int32_t kind, const float a[3], const float d[3], const float p[3]) {
    // An unknown kind is refused before a holder is made, so it cannot leave an empty one behind.
    if (fighter == nullptr || GetBodyShockWaveKind(kind) == nullptr) return false;
    if (holder == nullptr) {
        holder = EffectBodyShockWave::Create(fighter, fighter->GetDraw());
        if (holder == nullptr) return false;
        holder->handle = this;
    }
    float c[3] = {}, rotation[3][3];
    BodyBoneWorld(fighter, kBodyShockWaveChestBone, c, rotation);
    float v[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > kBodyEpsilon)
        for (float& x : v) x /= len;
    // A point 0.25 from the chest towards the reference point: with the chest at 0 and P at 2 on
    // one axis, v is -1 and q is 0.25.
    const float q[3] = {c[0] - 0.25f * v[0], c[1] - 0.25f * v[1], c[2] - 0.25f * v[2]};
    float q2[3], v2[3], a2[3], d2[3];
    holder->ToBindSpace(q, true, q2);
    holder->ToBindSpace(v, false, v2);
    holder->ToBindSpace(a, true, a2);
    holder->ToBindSpace(d, false, d2);
    BodyShockWaveRequest r;
    r.kind = kind;
    float dir[3];
    // The ring starts 60 % of the way from the contact point to that chest point, and its
    // direction is 80 % chest direction and 20 % hit direction.
    for (int i = 0; i < 3; ++i) {
        r.position[i] = a2[i] + 0.6f * (q2[i] - a2[i]);
        dir[i] = d2[i] + 0.8f * (v2[i] - d2[i]);
    }
    r.position[3] = 1.0f;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    BodyNormalize(dir, zero);
    std::memcpy(r.direction, dir, sizeof dir);
    return holder->AddRing(r);
}

void BodyShockWaveHandle::Clear() {
    if (holder == nullptr) return;
    EffectBodyShockWave* h = holder;
    // Both pointers are cut before the delete, so the destructor finds no handle to write to and a
    // second Clear does nothing.
    holder = nullptr;
    h->handle = nullptr;
    delete h;
}

// ---- holder

EffectBodyShockWave* EffectBodyShockWave::Create(Fighter* fighter, CHumanDraw* draw) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* h = new (std::nothrow) EffectBodyShockWave;
    vqd::heap_pop_category();
    if (h == nullptr) return nullptr;
    h->fighter = fighter;
    h->draw = draw;
    for (BodyShockWave& r : h->rings) r.link.push_back(h->free);
    EffectBodyShockWaveMngr* m = CreateEffectManager<EffectBodyShockWaveMngr>(1);
    if (m == nullptr) {
        // The holder has no handle and is in no manager list yet, so its destructor only has the
        // rings to unlink.
        delete h;
        return nullptr;
    }
    h->listLink.insert_after(m->elements);
    return h;
}

EffectBodyShockWave::~EffectBodyShockWave() {
    if (handle != nullptr) handle->holder = nullptr;
    listLink.unlink();
    // The list heads are declared after the ring array and so die before it; the rings have to
    // leave them here.
    for (BodyShockWave& r : rings) r.link.unlink();
}

void EffectBodyShockWave::ToBindSpace(const float world[3], bool point, float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    if (draw == nullptr || uint32_t(kBodyShockWaveChestBone) >= draw->m_boneCount) return;
    float m[4][4], inverse[4][4];
    if (!BodyBoneWorldMatrix(fighter, kBodyShockWaveChestBone, m) || !InvertMatrix44(inverse, m)) return;
    for (int c = 0; c < 3; ++c) {
        // Row vector times inverse matrix; the translation row is added for points only, since a
        // direction has no position.
        out[c] = world[0] * inverse[0][c] + world[1] * inverse[1][c] + world[2] * inverse[2][c];
        if (point) out[c] += inverse[3][c];
    }
    if (!point) return;
    // The bind-pose offset: the rest translations of the bone and its parents, the walk bounded by the
    // skeleton's size so that a parent loop cannot run for ever.
    const uint32_t bones = BodySkeletonBones(draw);
    uint32_t bone = kBodyShockWaveChestBone;
    for (uint32_t steps = 0; bone < bones && steps <= bones; ++steps) {
        float rest[3];
        BodyBoneRest(draw, bone, rest);
        for (int c = 0; c < 3; ++c) out[c] += rest[c];
        bone = BodyBoneParent(draw, bone);
    }
}

bool EffectBodyShockWave::AddRing(const BodyShockWaveRequest& request) {
    const BodyShockWaveKind* k = GetBodyShockWaveKind(request.kind);
    if (k == nullptr) return false;
    BodyShockWave* r = free.next_owner();
    if (r == nullptr) {
        // With no free ring, the active one closest to its end is reused; among equals the first
        // found wins.
        for (BodyShockWave* w = active.next_owner(); w != nullptr; w = w->link.next_owner())
            if (r == nullptr || w->life < r->life) r = w;
        if (r == nullptr) return false;
    }
    // From here the ring is in no list, so every way out has to link it again or the holder loses
    // it.
    r->link.unlink();
    char name[32];
    std::snprintf(name, sizeof name, "shockwave%02d", int(k->textureNumber));
    uint8_t key[32];
    MakeNameKey(key, name);
    const int32_t texture = vqd::gs_find_resource_by_key(key, 3);
    if (texture == -1) {
        r->link.insert_after(free);
        return false;
    }
    InitBodyShockWave(r, *k, request);
    r->texture = texture;
    // Varied after the fill, which would overwrite it. Each factor runs from 0.8 to 1.2 with its
    // own random step, so a life of 9 becomes 7.2 to 10.8.
    r->life *= 0.8f + 0.4f * BodyRandom();
    r->speed *= 0.8f + 0.4f * BodyRandom();
    r->link.insert_after(active);
    return true;
}

void EffectBodyShockWave::Update(float t) {
    for (BodyShockWave* r = active.next_owner(); r != nullptr;) {
        // Read first, because an ended ring is relinked into the free list and the walk would
        // continue there.
        BodyShockWave* next = r->link.next_owner();
        if (!r->Update(t)) r->link.insert_after(free);
        r = next;
    }
}

void EffectBodyShockWave::Draw() {
    if (draw == nullptr) return;
    const int32_t row = draw->m_heightClass >= 0 && draw->m_heightClass < int32_t(kHumanHeightClasses)
                            ? draw->m_heightClass
                            : 16;
    const float s = HumanHeightTable[row].scale[1];
    // Registers 0 to 2 hold one column per ring. Three more per ring start at 3 + 3n, so the
    // fourth ring ends at register 14.
    float regs[15][4] = {};
    BodyShockWave* slots[kRings] = {};
    int32_t n = 0;
    for (BodyShockWave* r = active.next_owner(); r != nullptr && n < kRings; r = r->link.next_owner()) {
        float inner, outer;
        if (r->mode == 0) {
            inner = r->previousRadius + (r->previousRadius - r->radius) * r->trail - r->width;
            outer = r->radius + r->width;
        } else {
            inner = 0.0f;
            outer = r->radius;
        }
        inner *= s;
        outer *= s;
        const float d = outer - inner;
        // Written as a negation so that a NaN width is skipped too, before the division.
        if (!(d > kBodyEpsilon)) continue;
        // Offset and scale that map inner to 0 and outer to 1: edges 1 and 3 give -0.5 and 0.5.
        regs[0][n] = -inner / d;
        regs[1][n] = 1.0f / d;
        regs[2][n] = r->phase;
        for (int k = 0; k < 3; ++k) {
            regs[3 + 3 * n][k] = r->position[k] + r->radius * r->drift[k];
            regs[4 + 3 * n][k] = r->tint[k];
            regs[5 + 3 * n][k] = r->direction[k];
        }
        regs[3 + 3 * n][3] = r->halfBand;
        regs[4 + 3 * n][3] = r->tint[3];
        regs[5 + 3 * n][3] = r->intensity;
        slots[n++] = r;
    }
    if (n == 0) return;
    for (int32_t i = 0; i < kRings; ++i) {
        if (i < n) {
            vqd::gs_set_texture_address(slots[i]->texture, 0, 0, 0);
            vqd::gs_set_texture_filter(slots[i]->texture, 1);
            effect_draw::SetTexture(uint32_t(i), slots[i]->texture);
        } else if (n > 1) {
            // The scale of an unused column is still zero, so its mapped value is -1 everywhere,
            // outside the 0 to 1 of a ring.
            regs[0][i] = -1.0f;
            effect_draw::SetTexture(uint32_t(i), 1);
        }
    }
    const bool single = n == 1;
    const char* vs = single ? "vs_body_shockwave_p1_skin0" : "vs_body_shockwave_skin0";
    // One ring needs only registers 0 to 5, which the p1 programs get.
    effect_draw::SetDrawConstants(regs, single ? 6 : 15);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(4);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(0);
    effect_draw::SetPrograms(vs, single ? "ps_body_shockwave_p1" : "ps_body_shockwave");
    BodySectionStyle style;
    style.vertexShader = vs;
    // Slots 0 to 3 carry the ring textures, so the section's own texture goes to 5.
    style.textureSlot = 5;
    DrawBodySections(draw, style);
}

// ---- manager

EffectBodyShockWaveMngr::~EffectBodyShockWaveMngr() {
    drawLink.unlink();
    // Either branch destroys the first holder, whose destructor unlinks it, so the loop runs out.
    while (EffectBodyShockWave* h = elements.next_owner()) {
        if (h->handle != nullptr) h->handle->Clear();
        else delete h;
    }
}

int32_t EffectBodyShockWaveMngr::Setup() {
    for (int32_t entry : {0, 1, 2}) GetVertexFormatAdapter(entry);
    MoveEffectUpdaterToGroup(this, 7, &drawLink);
    return 1;
}

int32_t EffectBodyShockWaveMngr::IsActive() {
    const float t = EffectFrameStep();
    for (EffectBodyShockWave* h = elements.next_owner(); h != nullptr;) {
        // Taken before the holder may be deleted below.
        EffectBodyShockWave* next = h->listLink.next_owner();
        h->Update(t);
        if (!h->HasRings()) {
            if (h->handle != nullptr) h->handle->Clear();
            else delete h;
        }
        h = next;
    }
    return elements.empty() ? 0 : 1;
}

void EffectBodyShockWaveMngr::RunPass(int32_t) {
    for (EffectBodyShockWave* h = elements.next_owner(); h != nullptr; h = h->listLink.next_owner()) {
        // A hidden fighter is only left undrawn; its rings still age in IsActive.
        if (!h->HasRings() || h->fighter == nullptr || BodyHumanHidden(h->fighter)) continue;
        h->Draw();
    }
}
