/*
 * Animates lights by stepping a colour and an intensity channel through up to eight timed keys, or
 * by a pulse computed from shader time. AddLight copies the caller's description, makes an entity
 * that holds a light in the light manager, fills its state from a record and puts it in the
 * action's list. Update walks that list, and each step writes its result both into the entity's
 * state and into the manager's light. The steps index the key arrays unchecked and rely on
 * ReadLightAnimRecord having brought the indices below eight.
 */
#include "src/stage/light_animation.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/render_thread.h"
#include "engine/system/debug_output.h"
#include "platform/os/message_box.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/wanderer/random15.h"

namespace {
namespace light_anim_detail {

constexpr char kZeroDurationText[] = "アニメーションフレームが０\n１にします。";

// The action built last. Its destructor clears this only while it still points to itself, so an
// older action going away leaves a newer one in place.
CActionLightAnimation* g_running = nullptr;

// Brings a channel's key count and key indices into the eight keys a record holds.
void ClampTiming(SLightAnimTiming* t) {
    if (t->count > kLightAnimKeys) t->count = kLightAnimKeys;
    if (t->current >= kLightAnimKeys) t->current = 0;
    if (t->next >= kLightAnimKeys) t->next = 0;
}

// The interpolation factor of a key segment.
float InterpolationFactor(uint32_t kind, float fraction, uint32_t counter, uint32_t duration) {
    // With a fraction of 0.5, kind 0 gives 0.5, kind 1 gives 0.25 and kind 2 gives 0.0625, so the
    // higher powers start slower.
    switch (kind) {
    case 0:
        return fraction;
    case 1:
        return counter == 0 ? 0.0f : fraction * fraction;
    case 2:
        return counter == 0 ? 0.0f : vqd::math_pow(fraction, 4.0f);
    case 3: {
        if (counter == 0) return 0.0f;
        // 0x4000 is a quarter turn, so the sine climbs from 0 towards 1 over the key: with
        // duration 64 each count adds 256, and count 32 gives an eighth turn, about 0.71. The
        // callers pass the duration through CheckedDuration, so it is not 0.
        const uint32_t perCount = 0x4000u / duration;
        return vqd::angle16_sin(int32_t(counter * perCount));
    }
    default:
        return 0.0f;
    }
}

// (int)(d / s), kept inside int range when the time scale is 0 or tiny.
int64_t CountLimit(uint32_t duration, float scale) {
    const double limit = double(duration) / double(scale);
    // Written as a negated test so that NaN, from 0 / 0, takes this branch along with infinity.
    // Duration 60 at scale 0.5 gives 120 counts.
    if (!(limit < double(INT_MAX))) return INT_MAX;
    if (limit <= double(INT_MIN)) return INT_MIN;
    return int64_t(limit);
}

// 1 / (d / s): the fraction one count adds.
float FractionStep(uint32_t duration, float scale) { return 1.0f / (float(duration) / scale); }

void AdvanceKey(SLightAnimTiming* t) {
    t->current = t->next;
    t->next = t->next + 1;
    // With three keys, next goes 1, 2, 0; the second test holds the index inside the arrays
    // whatever count says.
    if (t->next >= t->count || t->next >= kLightAnimKeys) t->next = 0;
    t->fraction = 0.0f;
    t->counter = 0;
}

// Puts one channel's phase where it would be after time counts; the key that holds it, or -1 when the
// channel's durations sum to 0.
int32_t SyncTiming(SLightAnimTiming* t, uint32_t time, float scale) {
    const uint32_t keys = t->count == 0 || t->count > kLightAnimKeys ? kLightAnimKeys : t->count;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < keys; ++i) sum += t->durations[i];
    if (sum == 0) return -1;
    // Durations 10, 20 and 30 with time 75: 75 % 60 leaves 15, key 0 takes 10 of it, and key 1 is
    // entered at counter 5, with fraction 0.25 at scale 1.
    uint64_t c = time % sum;
    uint32_t i = 0;
    while (i < keys && c >= t->durations[i]) c -= t->durations[i++];
    if (i >= keys) i = keys - 1;  // cannot happen: c < sum
    t->current = i;
    t->next = i + 1 >= keys ? 0 : i + 1;
    t->counter = uint32_t(c);
    // The loop stops on a key whose duration is greater than c, so this duration is at least 1.
    t->fraction = FractionStep(t->durations[i], scale) * float(t->counter);
    return int32_t(i);
}

}  // namespace light_anim_detail
}  // namespace

// ---- the record

bool ReadLightAnimRecord(const void* data, size_t size, SLightAnimRecord* out) {
    if (data == nullptr || out == nullptr || size < kLightAnimRecordSize) return false;
    std::memcpy(out, data, kLightAnimRecordSize);
    light_anim_detail::ClampTiming(&out->colour);
    light_anim_detail::ClampTiming(&out->intensity);
    return true;
}

// ---- the entity

CAnimLightEntity::CAnimLightEntity(const SLightPointDesc& desc) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    m_lightId = lights->AddAnimLight(desc);
    m_light = m_lightId != -1 ? lights->FindAnimLight(m_lightId) : nullptr;
    if (m_light == nullptr) m_lightId = -1;
}

CAnimLightEntity::~CAnimLightEntity() {
    m_node.unlink();
    if (m_lightId == -1) return;
    if (CActLightManager* lights = GetLightManager()) lights->RemoveAnimLight(m_lightId);
}

void CAnimLightEntity::SetPosition(const EntityVec4& position, int64_t arg1, int64_t arg2) {
    Entity::SetPosition(position, arg1, arg2);
    if (m_light == nullptr) return;
    float* p = m_light->desc.light.position;
    if (m_light->desc.light.kind != kLightKindDirectional) {
        p[0] = position.x;
        p[1] = position.y;
        p[2] = position.z;
        p[3] = position.w;
        return;
    }
    // A directional light takes the position as a direction: (0, 3, 4) becomes (0, 0.6, 0.8) with
    // w 0, and a zero vector stays zero instead of dividing by 0.
    const float len = std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    p[0] = position.x * inv;
    p[1] = position.y * inv;
    p[2] = position.z * inv;
    p[3] = 0.0f;
}

// ---- the action

uint32_t (*CActionLightAnimation::FlipCountSource)() = &vqd::gs_frame_count;

CActionLightAnimation* GetLightAnimation() { return light_anim_detail::g_running; }

CActionLightAnimation::CActionLightAnimation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask |= 1u << 10;  // it steps in mode 10 too
    light_anim_detail::g_running = this;
}

CActionLightAnimation::~CActionLightAnimation() {
    RemoveAll();
    m_list.unlink();
    if (light_anim_detail::g_running == this) light_anim_detail::g_running = nullptr;
}

int32_t CActionLightAnimation::AddLight(const SLightPointDesc* desc, uint32_t mode, const void* record,
                                        size_t recordSize) {
    if (desc == nullptr) return -1;
    SLightPointDesc own = *desc;
    // The copy gets an id of its own and drops the caller's animation link, so one description can
    // serve for several lights.
    own.id = uint32_t(m_nextId++);
    own.animId = -1;
    own.animLink = nullptr;

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    vqd::bool_stack_push(1);
    auto* e = new (std::nothrow) CAnimLightEntity(own);
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
    if (e == nullptr) return -1;
    // The entity is not registered yet, so a plain delete is enough here; later removals go
    // through Destroy.
    if (e->LightId() == -1) {
        delete e;
        return -1;
    }
    e->SetNameAndRegister("CAnimLightEntity");

    SLightAnimState& s = e->State();
    s.id = e->LightId();
    SLightAnimRecord r;
    if (ReadLightAnimRecord(record, recordSize, &r)) {
        // One draw sets the start of both channels, so that lights sharing a record need not run
        // in step: draw 100 with a first duration of 30 starts at counter 10.
        const uint32_t draw = uint32_t(Random15());
        std::memcpy(s.colourKeys, r.colourKeys, sizeof s.colourKeys);
        s.colour = r.colour;
        std::memcpy(s.intensityKeys, r.intensityKeys, sizeof s.intensityKeys);
        s.intensity = r.intensity;
        // The colour channel's flag decides for both channels.
        const bool storedPhase = (r.colour.flags & kLightAnimStoredPhase) != 0;
        if (s.colour.durations[0] != 0 && !storedPhase) s.colour.counter = draw % s.colour.durations[0];
        if (s.intensity.durations[0] != 0) {
            if (!storedPhase) s.intensity.counter = draw % s.intensity.durations[0];
            s.intensityTarget = s.intensityKeys[s.intensity.next];
        }
        s.flickerDrop = std::bit_cast<float>(r.intensity.extra[0]);
        // The pulse flag replaces the caller's mode instead of adding to it.
        s.mode = (r.pulseFlags & kLightAnimPulseFlag) != 0 ? kLightAnimPulseRuns : mode;
        s.currentColour = s.colourKeys[s.colour.current];
        s.currentIntensity = s.intensityKeys[s.intensity.current];
    } else {
        if (record != nullptr)
            vqd::debug_print("light animation: a record of %u bytes is too short (%u needed); the light stays still\n",
                             uint32_t(recordSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : recordSize), kLightAnimRecordSize);
        s.mode = 0;
        std::memcpy(&s.currentColour, own.light.colour, 4);
        s.currentIntensity = own.light.intensity;
    }

    // Evaluated once now, so the light shows its animated values from the first frame.
    if ((s.mode & kLightAnimColourRuns) != 0) StepColour(*e);
    if ((s.mode & kLightAnimIntensityRuns) != 0) StepIntensity(*e);
    if ((s.mode & kLightAnimPulseRuns) != 0) StepPulse(*e);

    e->m_node.push_back(m_list);
    return s.id;
}

CAnimLightEntity* CActionLightAnimation::Find(int32_t id) const {
    if (id == -1) return nullptr;
    for (CAnimLightEntity* e = m_list.next_owner(); e != nullptr; e = e->m_node.next_owner())
        if (e->m_lightId == id) return e;
    return nullptr;
}

uint32_t CActionLightAnimation::EntityCount() const {
    uint32_t n = 0;
    for (CAnimLightEntity* e = m_list.next_owner(); e != nullptr; e = e->m_node.next_owner()) ++n;
    return n;
}

void CActionLightAnimation::Destroy(CAnimLightEntity* e) {
    // Unlinked here so that RemoveAll's loop reaches the next light whether or not
    // DestroyWorldEntity deletes at once.
    e->m_node.unlink();
    DestroyWorldEntity(e);
}

void CActionLightAnimation::RemoveLight(int32_t id) {
    if (CAnimLightEntity* e = Find(id)) Destroy(e);
}

void CActionLightAnimation::RemoveAll() {
    while (CAnimLightEntity* e = m_list.next_owner()) Destroy(e);
}

void CActionLightAnimation::ResumeAll() {
    for (CAnimLightEntity* e = m_list.next_owner(); e != nullptr; e = e->m_node.next_owner())
        e->m_state.mode &= ~kLightAnimPaused;
}

void CActionLightAnimation::SyncToTime(int32_t id, uint32_t time) {
    CAnimLightEntity* e = Find(id);
    if (e == nullptr) return;
    // Only the keyed channels have a phase to set; a pulse follows the shader time. The intensity
    // target is read again from its key, which also removes a flicker's drop.
    SLightAnimState& s = e->m_state;
    const float scale = GetTimeFactor();
    if ((s.mode & kLightAnimColourRuns) != 0) light_anim_detail::SyncTiming(&s.colour, time, scale);
    if ((s.mode & kLightAnimIntensityRuns) != 0 &&
        light_anim_detail::SyncTiming(&s.intensity, time, scale) >= 0)
        s.intensityTarget = s.intensityKeys[s.intensity.next];
}

void CActionLightAnimation::Update() {
    for (CAnimLightEntity* e = m_list.next_owner(); e != nullptr; e = e->m_node.next_owner()) {
        const uint32_t mode = e->m_state.mode;
        if ((mode & kLightAnimPaused) != 0) continue;
        if ((mode & kLightAnimColourRuns) != 0) StepColour(*e);
        if ((mode & kLightAnimIntensityRuns) != 0) StepIntensity(*e);
        if ((mode & kLightAnimPulseRuns) != 0) StepPulse(*e);
    }
}

uint32_t CActionLightAnimation::CheckedDuration(uint32_t d) {
    if (d != 0) return d;
    // A broken record would otherwise raise a box every frame for every light that uses it.
    if (!m_zeroDurationReported) {
        m_zeroDurationReported = true;
        vqd::debug_print("light animation: a key of duration 0 runs as 1\n");
        plat::os::message_box(light_anim_detail::kZeroDurationText, "", plat::os::kMbOk);
    }
    return 1;
}

bool CActionLightAnimation::CountsThisFrame() const {
    const uint32_t tickStep = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    // At a game speed of 1 or 0 only odd flip counts add to the counters, so with one update per
    // flip 60 flips give 30 counts; at higher speeds each step counts. Without a source the slow
    // case stands still.
    if (tickStep > 1) return true;
    return FlipCountSource != nullptr && (FlipCountSource() & 1u) != 0;
}

void CActionLightAnimation::StepColour(CAnimLightEntity& e) {
    using namespace light_anim_detail;
    SLightAnimState& s = e.m_state;
    SLightAnimTiming& t = s.colour;
    const uint32_t from = s.colourKeys[t.current];
    const uint32_t to = s.colourKeys[t.next];
    const uint32_t d = CheckedDuration(t.durations[t.current]);
    const float f = InterpolationFactor(t.kinds[t.current], t.fraction, t.counter, d);
    uint32_t packed = 0;
    // Each byte is blended on its own so that nothing carries into its neighbour: 0 to 255 at
    // factor 0.5 gives 127, the fraction being cut off.
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float a = float((from >> shift) & 0xFFu);
        const float b = float((to >> shift) & 0xFFu);
        const int32_t c = int32_t((b - a) * f + a);
        packed |= (uint32_t(c) & 0xFFu) << shift;
    }
    s.currentColour = packed;
    if (e.m_light != nullptr) std::memcpy(e.m_light->desc.light.colour, &packed, 4);

    const float scale = GetTimeFactor();
    // Stored for the next step, which draws with it before working out its own. With duration 4 at
    // scale 1, counter 4 gives 1.0 and the key changes, so the end colour appears as the next
    // key's start.
    t.fraction = FractionStep(d, scale) * float(t.counter);
    if (int64_t(t.counter) >= CountLimit(d, scale) || t.fraction >= 1.0f) AdvanceKey(&t);
    if (CountsThisFrame()) ++t.counter;
}

void CActionLightAnimation::StepIntensity(CAnimLightEntity& e) {
    using namespace light_anim_detail;
    SLightAnimState& s = e.m_state;
    SLightAnimTiming& t = s.intensity;
    const bool flicker = (t.flags & kLightAnimFlicker) != 0;
    const float from = s.intensityKeys[t.current];
    const uint32_t d = CheckedDuration(t.durations[t.current]);
    float f = InterpolationFactor(t.kinds[t.current], t.fraction, t.counter, d);
    if (flicker) {
        // For a random value from 0 to 32767 the factor lies between f - 0.5 and 2f - 0.5: 0.6
        // gives 0.1 to 0.7, and the clamp keeps the result between the two intensities.
        const float r = float(Random15());
        f = f + r * f / 32767.0f - 0.5f;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    const float value = (s.intensityTarget - from) * f + from;
    s.currentIntensity = value;
    if (e.m_light != nullptr) e.m_light->desc.light.intensity = value;

    const float scale = GetTimeFactor();
    t.fraction = FractionStep(d, scale) * float(t.counter);
    if (int64_t(t.counter) >= CountLimit(d, scale) || t.fraction >= 1.0f) {
        AdvanceKey(&t);
        // Read anew at each key change, so a flicker's drop lasts for one segment.
        s.intensityTarget = s.intensityKeys[t.next];
        // On a falling segment, about one time in five, the target is moved away from its key by
        // flickerDrop.
        if (flicker && s.intensityKeys[t.current] > s.intensityKeys[t.next] && Random15() % 5 == 0)
            s.intensityTarget -= s.flickerDrop;
    }
    if (CountsThisFrame()) ++t.counter;
}

void CActionLightAnimation::StepPulse(CAnimLightEntity& e) {
    SLightAnimState& s = e.m_state;
    // The pulse uses the first four intensity keys as its parameters, not as a sequence.
    const float minimum = s.intensityKeys[0];
    const float maximum = s.intensityKeys[1];
    const float speed = s.intensityKeys[2];
    const float phase = s.intensityKeys[3];
    const float a = (vqd::gs_shader_time() + phase) * speed;
    float frac = a - std::floor(a);
    // An infinite or NaN value has no defined integer result in the lround below.
    if (!std::isfinite(frac)) frac = 0.0f;
    // 65536 is a full turn, and the added quarter makes the sine a cosine: with minimum 2 and
    // maximum 6, a fraction of 0 gives 6, 0.25 gives 4 and 0.5 gives 2.
    const int32_t angle = int32_t(std::lround(double(frac) * 65536.0)) + 0x4000;
    const float value = (vqd::angle16_sin(angle) * 0.5f + 0.5f) * (maximum - minimum) + minimum;
    s.currentColour = s.colourKeys[0];
    s.currentIntensity = value;
    if (e.m_light == nullptr) return;
    std::memcpy(e.m_light->desc.light.colour, &s.colourKeys[0], 4);
    e.m_light->desc.light.intensity = value;
}
