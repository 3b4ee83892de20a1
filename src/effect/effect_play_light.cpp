/*
 * Runs seven light element types with one class, reading each element's settings from its raw kind
 * data and handing them to the light manager. Update picks the work by type: scene lighting is
 * decoded or blended into an EffectSceneLight and applied as a whole, while a point or placed
 * light is added once and remembered in m_light. IsActive is more than a query, because it also
 * takes down the light or the event switch once time leaves the window. Stop does the same at
 * once, whatever the time.
 */
#include "src/effect/effect_play_light.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play_kinds.h"
#include "src/effect/effect_play_parent.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/stage/light_animation.h"
#include "src/stage/stage_action.h"

namespace {
namespace effect_play_light {

constexpr int32_t kSceneLight = 1014;
constexpr int32_t kPointLight = 1015;
constexpr int32_t kPlacedLight = 1039;
constexpr int32_t kSwitch = 1040;
constexpr int32_t kLightFiles = 1063;
constexpr int32_t kSceneBlend = 1071;
constexpr int32_t kBlendValue = 1075;
constexpr int32_t kStageActionId = 7;
constexpr int32_t kMissionWithoutAreas = 129;  // its stage never streams areas in: lights go up at once
constexpr uint32_t kSceneLightTag = 0x76303100u;  // "v01"
constexpr uint32_t kPointLightKindBytes = 112;
constexpr uint32_t kPlacedLightKindBytes = 68;
constexpr uint32_t kPointFlagFixedPosition = 1u << 25;
constexpr uint32_t kPointFlagAnimated = 1u << 29;
constexpr float kEpsilon = 1.1920929e-7f;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float* CurrentMatrix() {
    const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    return stack != nullptr && stack->top != nullptr ? stack->top : kIdentity;
}
// Row vector times matrix, with the translation in elements 12 to 14: under a matrix that only
// moves by (10, 0, 5), the point (1, 2, 3) becomes (11, 2, 8). out must not be the same array as
// p, since p is read again after out[0] is written.
void TransformPoint(float out[3], const float p[3], const float* m) {
    for (int i = 0; i < 3; ++i) out[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
}

uint32_t Word(const uint8_t* p, uint32_t at) {
    uint32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}
float Float(const uint8_t* p, uint32_t at) {
    float v = 0.0f;
    std::memcpy(&v, p + at, 4);
    return v;
}
// Red goes in the lowest byte, so 0x12, 0x34, 0x56 gives 0xFF563412. Masking each input lets
// ReadTagged pass whole words.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF); }

constexpr float kParallel = 0.99998474f;

float Lerp(float a, float b, float w) { return a + (b - a) * w; }
// Adding 0.5 before the cast rounds to nearest: 10 and 20 at 0.25 give 12.5, then 13. The clamp is
// needed because the tangent easing yields weights above 1, which can push the value out of a
// byte, and a negative float must not be cast to unsigned.
uint32_t LerpByte(uint32_t a, uint32_t b, float w) {
    const float v = Lerp(float(a & 0xFF), float(b & 0xFF), w) + 0.5f;
    return v <= 0.0f ? 0u : (v >= 255.0f ? 255u : uint32_t(v));
}
// Packed colours blended per channel (the top byte stays 0xFF).
uint32_t LerpColour(uint32_t a, uint32_t b, float w) {
    return Pack(LerpByte(a, b, w), LerpByte(a >> 8, b >> 8, w), LerpByte(a >> 16, b >> 16, w));
}
// Unit-vector interpolation; false for a zero vector.
bool Slerp(const float a[3], const float b[3], float w, float out[3]) {
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // Written as a negated comparison so that a NaN length fails too, before anything is divided
    // by it.
    if (!(la > 0.0f) || !(lb > 0.0f)) return false;
    float ua[3], ub[3];
    for (int i = 0; i < 3; ++i) ua[i] = a[i] / la, ub[i] = b[i] / lb;
    const float dot = ua[0] * ub[0] + ua[1] * ub[1] + ua[2] * ub[2];
    // The weights apply to the unit vectors, so the lengths of the inputs are lost. Halfway
    // between (1, 0, 0) and (0, 1, 0) the angle is 90 degrees, both weights become sin 45 / sin 90
    // = 0.7071, and the result is again a unit vector.
    float wa = 1.0f - w, wb = w;
    // Near parallel (or opposite) the arc's sine vanishes: plain weights there.
    if (std::fabs(dot) <= kParallel) {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - w) * theta) / s;
        wb = std::sin(w * theta) / s;
    }
    for (int i = 0; i < 3; ++i) out[i] = ua[i] * wa + ub[i] * wb;
    return true;
}

// The stage's areas are all in, or the mission has none to wait for.
bool AreasReady() {
    const CMission* mission = GetCurrentMission();
    if (mission != nullptr && mission->m_kind == kMissionWithoutAreas) return true;
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr && stage->AreAllAreasReady() != 0;
}

// Reads the tagged layout, 216 bytes from the tag at 0 to value J at 212; the caller has checked
// the size. Directions are three floats without padding: set 0 at 4 and 16, set 1 at 28 and 40.
void ReadTagged(const uint8_t* r, EffectSceneLight* out) {
    for (int set = 0; set < 2; ++set) {
        for (int light = 0; light < 2; ++light) {
            const uint32_t at = 4 + 24 * uint32_t(set) + 12 * uint32_t(light);
            for (int i = 0; i < 3; ++i) out->direction[set][light][i] = Float(r, at + 4 * uint32_t(i));
            out->intensity[set][light] = Float(r, 52 + 8 * uint32_t(set) + 4 * uint32_t(light));
            // Colours are stored by channel, one word per light: for set 0 the reds are at 68 and
            // 72, the greens at 76 and 80, the blues at 84 and 88. Set 1 starts 24 bytes later.
            const uint32_t c = 68 + 24 * uint32_t(set) + 4 * uint32_t(light);
            out->colour[set][light] = Pack(Word(r, c), Word(r, c + 8), Word(r, c + 16));
        }
        const uint32_t a = 116 + 12 * uint32_t(set);
        out->ambient[set] = Pack(Word(r, a), Word(r, a + 4), Word(r, a + 8));
        out->valueA[set] = Float(r, 140 + 4 * uint32_t(set));
    }
    out->valueB = Float(r, 148);
    out->valueC = Float(r, 152);
    out->colourD = Pack(Word(r, 156), Word(r, 160), Word(r, 164));
    out->colourE = Pack(Word(r, 172), Word(r, 176), Word(r, 180));
    out->byteF = uint8_t(Word(r, 188) & 0xFF);
    for (int i = 0; i < 3; ++i) out->vectorG[i] = Float(r, 192 + 4 * uint32_t(i));
    out->valueH = Float(r, 204);
    out->valueI = Float(r, 208);
    out->valueJ = Float(r, 212);
    out->hasValueJ = true;
}

// One half of the older layout with its reversed words put right.
void ReadOldHalf(const uint8_t* in, int set, uint8_t half[96]) {
    // The swap is done in a copy because the record is const. It changes which byte a fixed offset
    // finds: after word 10 is swapped, the byte at 40 is the one stored at 43.
    std::memcpy(half, in, 96);
    static const uint32_t kSet0[] = {10, 11, 12, 15, 16, 23};
    static const uint32_t kSet1[] = {10, 11, 12, 23};  // word 15 of set 1 is value I, stored as is
    const uint32_t* words = set == 0 ? kSet0 : kSet1;
    const size_t count = set == 0 ? 6 : 4;
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = Word(half, 4 * words[i]);
        w = __builtin_bswap32(w);
        std::memcpy(half + 4 * words[i], &w, 4);
    }
}

// Each half holds one set, but the values common to both sets are split: the first half has B, D,
// E, F, G and H, the second has C and I. That is why offset 56 gives value B in one half and value
// C in the other.
void ReadOld(const uint8_t* r, EffectSceneLight* out) {
    uint8_t half[2][96];
    for (int set = 0; set < 2; ++set) {
        ReadOldHalf(r + 96 * set, set, half[set]);
        const uint8_t* h = half[set];
        for (int light = 0; light < 2; ++light) {
            for (int i = 0; i < 3; ++i) out->direction[set][light][i] = Float(h, 16 * uint32_t(light) + 4 * uint32_t(i));
            out->intensity[set][light] = Float(h, 32 + 4 * uint32_t(light));
            // Single bytes interleaved by light: light 0 takes bytes 40, 42 and 44, light 1 takes
            // 41, 43 and 45.
            out->colour[set][light] = Pack(h[40 + light], h[42 + light], h[44 + light]);
        }
        out->ambient[set] = Pack(h[48], h[49], h[50]);
        out->valueA[set] = Float(h, 52);
    }
    const uint8_t* s0 = half[0];
    const uint8_t* s1 = half[1];
    out->valueB = Float(s0, 56);
    out->colourD = Pack(s0[60], s0[61], s0[62]);
    out->colourE = Pack(s0[64], s0[65], s0[66]);
    out->byteF = s0[68];
    for (int i = 0; i < 3; ++i) out->vectorG[i] = Float(s0, 72 + 4 * uint32_t(i));
    out->valueH = Float(s0, 88);
    out->valueC = Float(s1, 56);
    out->valueI = Float(s1, 60);
    // With the flag off, ApplySceneLight leaves the manager's own value J as it is.
    out->hasValueJ = false;
}

void ApplySceneLight(CActLightManager* lights, const EffectSceneLight& s) {
    for (int set = 0; set < 2; ++set) {
        for (int light = 0; light < 2; ++light) {
            lights->SetDirLightDir(set, light, s.direction[set][light]);
            lights->SetDirLightIntensity(set, light, s.intensity[set][light]);
            lights->SetDirLightColor(set, light, s.colour[set][light]);
        }
        lights->SetAmbientColor(set, s.ambient[set]);
        lights->SetLightValueA(set, s.valueA[set]);
    }
    lights->SetLightValueB(0, s.valueB);
    lights->SetLightValueC(s.valueC);
    lights->SetLightColoursDE(s.colourD, s.colourE);
    lights->SetLightByteF(s.byteF);
    lights->SetLightVectorG(s.vectorG);
    lights->SetLightValueH(s.valueH);
    lights->SetLightValueI(s.valueI);
    if (s.hasValueJ) lights->lightValueJ = s.valueJ;
}

}  // namespace effect_play_light
}  // namespace

bool ReadEffectSceneLight(const uint8_t* record, uint32_t bytes, EffectSceneLight* out) {
    using namespace effect_play_light;
    if (record == nullptr || out == nullptr || bytes < 4) return false;
    *out = EffectSceneLight{};
    // The tag is compared in big-endian form: the stored bytes 76 30 31 00 load as 0x00313076 on a
    // little-endian machine and swap to 0x76303100. A record with another first word is taken as
    // the older layout, where that word is already the first direction float.
    if (__builtin_bswap32(Word(record, 0)) == kSceneLightTag) {
        if (bytes < kEffectSceneLightBytes) return false;
        ReadTagged(record, out);
        return true;
    }
    if (bytes < kEffectSceneLightOldBytes) return false;
    ReadOld(record, out);
    return true;
}

uint32_t EffectSceneLightBytes(const uint8_t* record, uint32_t bytes) {
    using namespace effect_play_light;
    if (record == nullptr || bytes < 4) return 0;
    const uint32_t need = __builtin_bswap32(Word(record, 0)) == kSceneLightTag ? kEffectSceneLightBytes : kEffectSceneLightOldBytes;
    return bytes >= need ? need : 0;
}

bool BlendEffectSceneLight(const EffectSceneLight& a, const EffectSceneLight& b, const float e[kSceneChannelCount],
                           EffectSceneLight* out) {
    using namespace effect_play_light;
    // The blend is built in a local copy, so a failure part way leaves out as it was, and out may
    // be the same object as a or b.
    EffectSceneLight r = a;
    for (int set = 0; set < 2; ++set) {
        for (int light = 0; light < 2; ++light) {
            // Place within a channel group: set 1 light 0 gives 2, so its direction, intensity and
            // colour use channels 2, 6 and 10.
            const int n = 2 * set + light;
            if (!Slerp(a.direction[set][light], b.direction[set][light], e[kSceneChannelDirection + n], r.direction[set][light]))
                return false;
            r.intensity[set][light] = Lerp(a.intensity[set][light], b.intensity[set][light], e[kSceneChannelIntensity + n]);
            r.colour[set][light] = LerpColour(a.colour[set][light], b.colour[set][light], e[kSceneChannelColour + n]);
        }
        r.ambient[set] = LerpColour(a.ambient[set], b.ambient[set], e[kSceneChannelAmbient + set]);
        r.valueA[set] = Lerp(a.valueA[set], b.valueA[set], e[kSceneChannelValueA + set]);
    }
    r.valueB = Lerp(a.valueB, b.valueB, e[kSceneChannelValueB]);
    r.valueC = Lerp(a.valueC, b.valueC, e[kSceneChannelValueC]);
    r.colourD = LerpColour(a.colourD, b.colourD, e[kSceneChannelColourD]);
    r.colourE = LerpColour(a.colourE, b.colourE, e[kSceneChannelColourE]);
    r.byteF = uint8_t(LerpByte(a.byteF, b.byteF, e[kSceneChannelByteF]));
    for (int i = 0; i < 3; ++i) r.vectorG[i] = Lerp(a.vectorG[i], b.vectorG[i], e[kSceneChannelVectorG]);
    r.valueH = Lerp(a.valueH, b.valueH, e[kSceneChannelValueH]);
    r.valueI = Lerp(a.valueI, b.valueI, e[kSceneChannelValueI]);
    // Value J only when both records carry it.
    r.hasValueJ = a.hasValueJ && b.hasValueJ;
    r.valueJ = r.hasValueJ ? Lerp(a.valueJ, b.valueJ, e[kSceneChannelValueJ]) : 0.0f;
    *out = r;
    return true;
}

// At u = 0.5 the four codes give 0.25, 0.0625, about 0.707 and 1, and the default gives 0.5. The
// sine and tangent take an angle where 16384 is a quarter turn, so the tangent passes 1 after the
// midpoint while the others stay within 0 to 1.
float EffectLightEase(int32_t code, float u) {
    switch (code) {
        case 1: return u * u;
        case 2: return u * u * u * u;
        case 3: return vqd::angle16_sin(int32_t(u * 16384.0f));
        case 4: return vqd::angle16_tan(int32_t(u * 16384.0f));
        default: return u;
    }
}

CEffectPlayLight::~CEffectPlayLight() {
    RemovePointLight();
    RemovePlacedLight();
}

void CEffectPlayLight::RemovePointLight() {
    if (m_typeId != effect_play_light::kPointLight || m_light < 0) return;
    if (CActLightManager* lights = GetLightManager()) {
        // The binding is looked up by the light's id, so it is removed while that id still belongs
        // to this light.
        if (m_bound) lights->RemoveLightBinding(m_light);
        lights->RemovePointLight(m_light);  // with its animation
    }
    m_light = -1;
    m_animation = -1;
    m_bound = false;
    m_done = 0;
}

// Leaves m_done alone, unlike the point light version; IsActive and Stop reset it themselves.
void CEffectPlayLight::RemovePlacedLight() {
    if (m_typeId != effect_play_light::kPlacedLight || m_light < 0) return;
    if (CActLightManager* lights = GetLightManager()) lights->RemovePlacedLight(m_light);
    m_light = -1;
}

bool CEffectPlayLight::IsActive(float t) {
    using namespace effect_play_light;
    const bool inside = InWindow(t);
    switch (m_typeId) {
        case kPointLight:
            if (!inside) RemovePointLight();
            return inside;
        // Once its light is added the element reports inactive, though the light stays up until
        // the window is left.
        case kPlacedLight:
            // Done is set only once the light was added, so a frame whose stage was not ready tries again.
            if (inside) return m_done == 0;
            if (m_done != 0) {
                m_done = 0;
                RemovePlacedLight();
            }
            return false;
        case kSwitch:
            // m_done shows that this element turned event lighting on, so one that never ran does
            // not turn it off.
            if (!inside && m_done != 0) {
                if (CActLightManager* lights = GetLightManager()) lights->eventLighting = 0;
                m_done = 0;
            }
            return inside;
        case kLightFiles:
            if (!inside) {
                m_done = 0;
            } else if (CActLightManager* lights = GetLightManager(); lights != nullptr && lights->lightFileSet != KindInt(4)) {
                m_done = 0;  // something else changed the set: apply ours again
            }
            return inside;
        default: return inside;
    }
}

int32_t CEffectPlayLight::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase* parent, int32_t) {
    using namespace effect_play_light;
    m_parent = parent;
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || m_data.kind == nullptr) return 0;
    switch (m_typeId) {
        case kSceneLight: {
            EffectSceneLight scene;
            // The record follows a 4-byte head. The size test comes first because the subtraction
            // is unsigned and would wrap.
            if (m_data.kindSize < 4 || !ReadEffectSceneLight(m_data.kind + 4, m_data.kindSize - 4, &scene)) return 0;
            ApplySceneLight(lights, scene);
            m_done = 1;
            break;
        }
        case kPointLight: UpdatePointLight(t, parent); break;
        case kPlacedLight:
            if (m_done == 0 && AreasReady()) AddPlacedLight();
            break;
        case kSwitch:
            lights->eventLighting = 1;
            m_done = 1;
            break;
        case kLightFiles: SwitchLightFiles(); break;
        case kBlendValue: {
            const float length = m_data.end - m_data.start;
            // With a window from 10 to 14 and t = 11, u is 0.25, so stored values 2 and 4 give a
            // scale of 2.5. A window of no length holds the first value.
            const float u = length > kEpsilon ? (t - m_data.start) / length : 0.0f;
            lights->pointIntensityScale = KindFloat(4) + u * (KindFloat(8) - KindFloat(4));
            break;
        }
        case kSceneBlend: BlendSceneLight(t); break;
        default: break;
    }
    return 0;
}

// The kind data is a 4-byte head, two records and then the easing codes. at and left move together
// past each record, so a tagged record followed by an older one puts the codes 4 + 216 + 192 = 412
// bytes in.
void CEffectPlayLight::BlendSceneLight(float t) {
    using namespace effect_play_light;
    if (m_data.kindSize < 4) return;
    const uint8_t* at = m_data.kind + 4;
    uint32_t left = m_data.kindSize - 4;
    EffectSceneLight from, to;
    const uint32_t fromBytes = EffectSceneLightBytes(at, left);
    if (fromBytes == 0 || !ReadEffectSceneLight(at, fromBytes, &from)) return;
    at += fromBytes;
    left -= fromBytes;
    const uint32_t toBytes = EffectSceneLightBytes(at, left);
    if (toBytes == 0 || !ReadEffectSceneLight(at, toBytes, &to)) return;
    at += toBytes;
    left -= toBytes;
    const float length = m_data.end - m_data.start;
    const float u = m_data.start <= t && t < m_data.end && length > kEpsilon ? (t - m_data.start) / length : 0.0f;
    float eased[kSceneChannelCount];
    for (uint32_t c = 0; c < kSceneChannelCount; ++c) {
        // There are 25 channels. If 40 bytes are left, channels 0 to 9 read their codes, while
        // channel 10 would need 44 and gets 0, which is linear.
        const int32_t code = left >= 4 * (c + 1) ? int32_t(Word(at, 4 * c)) : 0;
        eased[c] = EffectLightEase(code, u);
    }
    EffectSceneLight blended;
    if (!BlendEffectSceneLight(from, to, eased, &blended)) return;  // a zero direction: nothing this frame
    ApplySceneLight(GetLightManager(), blended);
}

// Rebuilds the full description from the kind data on each call, then either adds the light or
// updates the one it holds. A negative m_light marks it as not yet made.
void CEffectPlayLight::UpdatePointLight(float t, CEffectPlayParentBase* parent) {
    using namespace effect_play_light;
    // Records without the "v00" tag are the older layout of the same fields, read at the same places.
    if (!HasKind(kPointLightKindBytes)) return;
    if (!AreasReady()) return;
    CActLightManager* lights = GetLightManager();
    const uint8_t* k = m_data.kind;
    const uint32_t flags = Word(k, 48);
    SLightPointDesc desc = {};
    desc.light.kind = kLightKindPoint;
    const uint32_t colour = Pack(Word(k, 24), Word(k, 28), Word(k, 32));
    std::memcpy(desc.light.colour, &colour, 4);
    desc.light.intensity = Float(k, 36);
    desc.light.radius = Float(k, 20);
    const float position[3] = {Float(k, 8), Float(k, 12), Float(k, 16)};
    // Without the fixed flag the stored position is local to the matrix on top of the thread's
    // stack, so that matrix must be in place before Update is called.
    if ((flags & kPointFlagFixedPosition) != 0) std::memcpy(desc.light.position, position, sizeof position);
    else TransformPoint(desc.light.position, position, CurrentMatrix());
    desc.enabled = 1;
    desc.mask = Word(k, 40);
    desc.priority = int32_t(Word(k, 44));
    desc.flags = flags;
    desc.spotAngle = Word(k, 52);
    desc.spotYaw = Word(k, 56);
    desc.animId = m_animation;
    std::memcpy(desc.name, k + 60, sizeof desc.name);
    ReverseEffectTextWords(desc.name, sizeof desc.name);
    // The name is ended after the reversal, because a zero written earlier could be moved to the
    // front of its four-byte group.
    desc.name[sizeof desc.name - 1] = 0;
    m_animated = k[108] != 0 ? 1 : 0;

    // Bound to a node: the parent's, or the running heat action's light binding in all four words.
    bool bound = parent != nullptr && parent->GetNodeId(m_node) != 0;
    if (!bound)
        if (const CActionHActManager* hact = GetHActManager(); hact != nullptr && hact->GetLightBinding() != -1) {
            const int32_t binding = hact->GetLightBinding();
            for (int i = 0; i < 4; ++i) std::memcpy(m_node + 4 * i, &binding, 4);
            bound = true;
        }
    if (bound) {
        desc.enabled = 0;  // placed through its binding entry
        desc.spare = 1;
    }
    static_assert(offsetof(SLightPointDesc, enabled) == 32 && offsetof(SLightPointDesc, spare) == 117);

    if (m_light < 0) {
        desc.id = uint32_t(lights->FirstFreeLightId());
        if ((flags & kPointFlagAnimated) != 0) {
            lights->SetUpEffectLightAnimation(&desc);
            m_animation = desc.animId;
        } else {
            desc.animId = -1;
        }
        m_light = lights->AddEffectPointLight(desc);
        if (m_light < 0) {
            // No light could be made: the animation made for it goes too.
            if (m_animation != -1)
                if (CActionLightAnimation* animation = GetLightAnimation()) animation->RemoveAnimLight(m_animation);
            // m_light is still negative, so the next frame tries again from the start and must not
            // find the id of a removed animation.
            m_animation = -1;
            return;
        }
        lights->AddEffectLight(m_light);
        if (bound) {
            lights->AddLightBinding(m_light, m_node);
            m_bound = true;
        }
        m_done = 1;
        return;
    }
    desc.id = uint32_t(m_light);
    // Animation time counts from the start of the window with the fraction dropped: start 100 and
    // t = 130.7 give 30.
    if (m_animation != -1)
        if (CActionLightAnimation* animation = GetLightAnimation()) animation->SyncToTime(m_animation, uint32_t(t - m_data.start));
    lights->UpdatePointLight(m_light, desc, 1);
}

// Places the light with the matrix of that moment. After success Update no longer calls this, so a
// matrix that moves later does not carry the light along.
void CEffectPlayLight::AddPlacedLight() {
    using namespace effect_play_light;
    if (!HasKind(kPlacedLightKindBytes)) return;
    const uint8_t* k = m_data.kind;
    const float* m = CurrentMatrix();
    SLightCapsuleDesc desc = {};
    const float from[3] = {Float(k, 8), Float(k, 12), Float(k, 16)};
    const float to[3] = {Float(k, 20), Float(k, 24), Float(k, 28)};
    TransformPoint(desc.endA, from, m);
    TransformPoint(desc.endB, to, m);
    desc.intensity = Float(k, 32);
    const uint32_t colour = Pack(Word(k, 36), Word(k, 40), Word(k, 44));
    std::memcpy(desc.colour, &colour, 4);
    desc.radius = Float(k, 48);
    desc.coneA = Word(k, 52);
    desc.coneB = Word(k, 56);
    desc.enabled = Word(k, 60);
    m_animated = k[64] != 0 ? 1 : 0;
    m_light = GetLightManager()->AddPlacedLight(desc);
    if (m_light >= 0) m_done = 1;
}

// The load is asked for only while m_done is 0. A nonzero answer raises lightFileLoaded, and the
// next call lowers it again unless IsActive has cleared m_done in between. A -1 in either word
// leaves out that word's part.
void CEffectPlayLight::SwitchLightFiles() {
    CActLightManager* lights = GetLightManager();
    const int32_t set = KindInt(4);
    if (set != -1) {
        if (m_done != 0) lights->lightFileLoaded = 0;
        else if (lights->LoadLightFiles(set) != 0) lights->lightFileLoaded = 1;
    }
    const int32_t second = KindInt(8);
    if (second != -1) lights->SwitchLightFileSet(second);
    m_done = 1;
}

void CEffectPlayLight::Stop() {
    using namespace effect_play_light;
    // What the element put up comes down with it, whatever its window says.
    RemovePointLight();
    RemovePlacedLight();
    // m_done still tells whether this element switched the lighting on, because the two removals
    // return early for this type. It is cleared only afterwards.
    if (m_typeId == kSwitch && m_done != 0)
        if (CActLightManager* lights = GetLightManager()) lights->eventLighting = 0;
    m_done = 0;
    CEffectPlayCmn::Stop();
}

void RegisterEffectPlayLight() {
    using namespace effect_play_light;
    // One creator serves all seven ids, and the object tells them apart by m_typeId, so that must
    // be set before IsActive or Update runs.
    for (int32_t type : {kSceneLight, kPointLight, kPlacedLight, kSwitch, kLightFiles, kSceneBlend, kBlendValue})
        SetEffectPlayCreator(type, CreateEffectPlayOf<CEffectPlayLight>);
}
