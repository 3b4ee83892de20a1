/*
 * Builds and steps the aura elements, and holds the tone table that gives each its look. At
 * start-up the built-in rows are packed as big-endian bytes and read back into native rows; Init
 * picks one of them, loads its two textures and links the element to the manager as its last step.
 * Each frame the manager's IsActive makes one FrameParam and passes it to the elements, which
 * advance their clock, rebuild the wobble and chest-motion matrices and then step their generators
 * and caps. An element left without generators or caps is deleted in that same pass, so content
 * has to be added between creation and the next update. An element can sit in the manager's list
 * and a character's list at once, and its destructor leaves both.
 */
#include "src/effect/effect_aura2.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/msg/talk_state.h"
#include "src/render_target/render_target.h"
#include "src/stage/effect_update.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"

namespace effect_aura2_tone {

// The rows as the table stores them, before they are written out big-endian.
struct Row {
    // This order serves only the initialisers below. The stored order is set in Image, where tone1
    // is word 19, behind blend1, the shading and the two offsets.
    uint32_t kind;
    uint32_t tone1, blend1;
    float shading1, offsetA1, offsetB1;
    uint32_t layer2, tone2, blend2;
    float shading2, offsetA2, offsetB2;
};

// A row's position is its tone index, so inserting one shifts the meaning of those behind it.
// Index 2, for example, is the row of kind 3, the kind that makes Init set bodyBounds.
constexpr Row kRows[kAuraToneRows] = {
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {2, 4, 1, 7, 177, 4, 1, 7, 4, 7, 128, -32},
    {3, 0, 4, 7, 128, -32, 0, 0, 4, 7, 128, -32},
    {1, 4, 1, 11, 3.00012f, -3, 1, 8, 4, 13.4f, 5, -4},
    {1, 5, 6, 14, 2, -3, 1, 10, 4, 16.9f, 10, -7},
    {1, 14, 1, 36.8f, 2, -3, 1, 2, 4, 39, -44.1f, -10},
    {0, 0, 4, 7, 128, -32, 0, 0, 4, 7, 128, -32},
    {0, 0, 7, 8.04457e-41f, 9.3887e-44f, 2.71852e-43f, 0, 0, 0, 0, 0, 0},
    {1, 25, 6, 12.7f, 8, -11, 1, 26, 4, 11, 7, -5},
    {1, 27, 6, 15.7f, 4, -6, 1, 28, 4, 13, 13, -6},
    {1, 29, 6, 14.7f, 5, -5.1f, 1, 30, 4, 13, 4, -3},
    {1, 10, 5, 27.0001f, 6, -5, 1, 26, 4, 23.7001f, 6, -6},
    {1, 15, 7, 15.7f, 1, -1, 1, 19, 4, 15, 0.6f, -0.7f},
    {1, 16, 7, 25.0001f, 30.0001f, -6, 1, 21, 4, 30.0001f, 59.9997f, -6},
    {1, 17, 4, 16.1f, 4, -7.7f, 1, 11, 9, 38.8f, 13, -6},
    {1, 21, 1, 11.2f, -5.9f, -4.32134e-07f, 1, 24, 4, 56.6997f, 0.1f, -0.2f},
    {1, 25, 6, 14.7f, 5.1f, -3, 1, 30, 4, 13, 4, -3},
    {1, 30, 5, 15.7f, 4, -6, 1, 28, 4, 35.6f, 13, -6},
    {1, 15, 2, 15.7f, 4, -6, 1, 30, 2, 20, 13, -6},
    {1, 11, 6, 15, 1, -1, 1, 15, 4, 15, 2, -1},
    {1, 20, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 1, 7, 25.6001f, 5.5f, 4, 1, 24, 4, 30.8001f, 4.9f, -3.5f},
    {1, 17, 2, 14, 1, -1, 1, 20, 4, 15, 0.7f, -0.7f},
    {1, 11, 6, 14.1f, 1, -1, 1, 20, 9, 15, 0.6f, -0.7f},
    {1, 14, 5, 7.7f, 1, -1, 1, 13, 4, 5, 2, -1},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 4, 1, 11, 3.00012f, -3, 1, 8, 4, 13.4f, 5, -4},
    {1, 5, 6, 14, 2, -3, 1, 10, 4, 16.9f, 10, -7},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
    {1, 3, 6, 14.7f, 1, -1, 1, 7, 4, 15, 0.6f, -0.7f},
};
// Fills words 1 to 13 of each stored row with the same values, which keeps the later words at the
// positions EffectAura2ToneRow expects.
constexpr float kUnread[13] = {0.5f, 0, 0, 0, 0.2f, 0.3f, 0.9f, 1, 1, 1.6f, 0.5f, 0.6f, 1.6f};

// Copies the bit pattern instead of converting the value: 1.0f gives 0x3F800000, where a cast
// would give 1.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Shifts make the byte order the same on any host: 0x01020304 is stored as 01 02 03 04.
void PutBE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Each byte is widened before its shift, because a byte promoted to int and moved up by 24 could
// run into the sign bit.
uint32_t GetBE(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Image {
    uint8_t bytes[kAuraToneTableBytes];
    Image() {
        for (uint32_t r = 0; r < kAuraToneRows; ++r) {
            const Row& s = kRows[r];
            // These 26 words must stay in the member order of EffectAura2ToneRow, since
            // SwapToneTable copies them over a row as one block. The constant 1 is word 18, the
            // filled flag.
            const uint32_t words[kAuraToneRowWords] = {
                s.kind,       Bits(kUnread[0]), Bits(kUnread[1]), Bits(kUnread[2]),  Bits(kUnread[3]),
                Bits(kUnread[4]), Bits(kUnread[5]), Bits(kUnread[6]), Bits(kUnread[7]), Bits(kUnread[8]),
                Bits(kUnread[9]), Bits(kUnread[10]), Bits(kUnread[11]), Bits(kUnread[12]), s.blend1,
                Bits(s.shading1), Bits(s.offsetA1), Bits(s.offsetB1), 1u, s.tone1, s.layer2, s.tone2, s.blend2,
                Bits(s.shading2), Bits(s.offsetA2), Bits(s.offsetB2)};
            // Word w of row r starts at byte (r * 26 + w) * 4, so word 3 of row 2 is at byte 220.
            for (uint32_t w = 0; w < kAuraToneRowWords; ++w) PutBE(&bytes[(r * kAuraToneRowWords + w) * 4], words[w]);
        }
    }
};

const Image& StoredImage() {
    // Built on the first call, so a static initialiser in another source file can ask for the
    // table without depending on start-up order.
    static const Image image;
    return image;
}

struct Table {
    EffectAura2ToneRow rows[kAuraToneRows] = {};
    // Asks StoredImage for the bytes, which builds them first if needed. The result can be ignored
    // because both pointers are set and the size is exact.
    Table() { EffectAura2::SwapToneTable(rows, StoredImage().bytes, kAuraToneTableBytes); }
};

const Table& TheTable() {
    static const Table table;
    return table;
}

// Converted by the static initialisers, as every start-up table is.
[[maybe_unused]] const Table& g_StartupTable = TheTable();

}  // namespace effect_aura2_tone

const uint8_t* AuraToneTableImage() { return effect_aura2_tone::StoredImage().bytes; }
const EffectAura2ToneRow* GetAuraToneTable() { return effect_aura2_tone::TheTable().rows; }
const EffectAura2ToneRow* GetAuraToneRow(int32_t toneIndex) {
    if (toneIndex < 0 || uint32_t(toneIndex) >= kAuraToneRows) return nullptr;
    // Points into a table that lasts until the program ends, so an element can keep the pointer in
    // toneRow without owning it.
    return &GetAuraToneTable()[toneIndex];
}

bool EffectAura2::SwapToneTable(EffectAura2ToneRow* out, const uint8_t* image, size_t size) {
    // A whole table is 36 * 26 * 4 = 3744 bytes. A longer image is accepted and its tail ignored;
    // a shorter one is refused before a row is touched.
    if (out == nullptr || image == nullptr || size < kAuraToneTableBytes) return false;
    for (uint32_t r = 0; r < kAuraToneRows; ++r) {
        uint32_t words[kAuraToneRowWords];
        for (uint32_t w = 0; w < kAuraToneRowWords; ++w)
            words[w] = effect_aura2_tone::GetBE(&image[(r * kAuraToneRowWords + w) * 4]);
        EffectAura2ToneRow& row = out[r];
        // Integer and float members alike get their right bits from this copy, as the words are
        // already in native order and a row is exactly 26 words.
        std::memcpy(&row, words, sizeof row);
        // An unfilled row keeps its kind and the first layer's blend, shading and offsets, but
        // loses its first tone number and gets its second layer switched off. The built-in image
        // stores 1 here, so its rows skip this.
        if (row.filled == 0) {
            row.tone1 = 0;
            row.layer2On = 0;
            row.tone2 = 0;
            row.blend2 = 4;
            row.shading2 = 7.0f;
            row.offsetA2 = 128.0f;
            row.offsetB2 = -32.0f;
            row.filled = 1;
        }
    }
    return true;
}

// ---- small helpers

float AuraRandom() { return float(Random15()) / 32767.0f; }

float AuraHeatMaximum(int32_t heatKind) {
    // Each result lies above the 6800 floor, which keeps the divisor in GetLevel positive. Kind 4,
    // the setup's default, takes the last case.
    switch (heatKind) {
        case 1: return 20000.0f;
        case 2: return 20400.0f;
        default: return 22400.0f;
    }
}

bool IsTalkRunning() {
    if (g_pActionManager == nullptr) return false;
    return GetTalkState().msgPlay != nullptr;
}

void RotateMatrixAxisAngle(AuraMatrix& out, const float* axis, float angle, const AuraMatrix& in) {
    const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float r[3][3] = {{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
                           {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
                           {x * z * t + y * s, y * z * t - x * s, z * z * t + c}};
    // Results are gathered here first so that out and in may be the same matrix, as they are in
    // Update. With the z axis and a quarter turn, the first row of r is (0, 1, 0): the x axis row
    // becomes the old y axis row.
    float rows[3][4];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) rows[i][k] = r[i][0] * in[0][k] + r[i][1] * in[1][k] + r[i][2] * in[2][k];
    for (int i = 0; i < 3; ++i) std::memcpy(out[i], rows[i], sizeof rows[i]);
    // When both are one matrix the fourth row is already in place, and memcpy must not be given
    // overlapping ranges.
    if (&out != &in) std::memcpy(out[3], in[3], sizeof out[3]);
}

namespace effect_aura2_math {

void Identity(AuraMatrix& m) {
    std::memset(m, 0, sizeof(AuraMatrix));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// p (w = 1) through the rows of m.
void Transform(float* out, const AuraMatrix& m, const float* p) {
    // The temporary lets out and p be the same array. Points are row vectors here, so the
    // translation is in m[3].
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

}  // namespace effect_aura2_math

void EffectAura2Setup::InitForFighter(Human* h) {
    // The cast gives null for a human who is not a fighter, and CreateForHuman then makes an
    // EffectAura2Human with its fixed level.
    fighter = dynamic_cast<Fighter*>(h);
    human = h;
    draw = h != nullptr ? h->m_humanDraw : nullptr;
}

void EffectAura2Setup::InitForHuman(Human* h) {
    // Cleared even when h is a fighter, so this path leads to the fixed level and not to the
    // fighter's heat.
    fighter = nullptr;
    human = h;
    draw = h != nullptr ? h->m_humanDraw : nullptr;
}

EffectAura2::FrameParam EffectAura2::FrameParam::Make(float step, int32_t heatAction, int32_t talk) {
    FrameParam p{};
    p.step = step;
    // The step must not be zero; UpdateAuras returns early for such a frame.
    p.inverseStep = 1.0f / step;
    p.heatAction = heatAction;
    p.talk = talk;
    // These are the values the other branch's formulas give at step 1, so the usual frame needs no
    // power calls.
    if (step == 1.0f) {
        p.decay = 0.92f;
        p.smoothingA = 0.2f;
        p.smoothingB = 0.1f;
        p.smoothingC = 0.2f;
    } else {
        // Powers make one long step equal several short ones. At step 2 the decay is 0.92 * 0.92 =
        // 0.8464 and smoothingA is 1 - 0.64 = 0.36, the same as two steps of 0.2.
        p.decay = vqd::math_pow(0.92f, step);
        p.smoothingA = 1.0f - vqd::math_pow(0.8f, step);
        p.smoothingB = 1.0f - vqd::math_pow(0.9f, step);
        p.smoothingC = p.smoothingA;
    }
    return p;
}

void EffectAura2::FlowField::Force(float* out, const float* p) const {
    const float dx = chest[0] - p[0], dy = chest[1] - p[1], dz = chest[2] - p[2];
    // s is the squared distance to the chest, which spares a square root.
    const float s = dx * dx + dy * dy + dz * dz;
    float md[3], mw[3];
    effect_aura2_math::Transform(md, motionDelta, p);
    effect_aura2_math::Transform(mw, wobble, p);
    // The weights are largest at the chest and fall with distance, except that c stays 1 when f is
    // 0. With k and f at zero or above, no divisor drops below 1. One unit away, b is 1/9.
    const float a = g / (s * k + 1.0f), b = 1.0f / (s * 8.0f + 1.0f), c = 1.0f / (s * f + 1.0f);
    // motionDelta takes p back to where it would have been if fixed to the chest last frame, so p
    // - md is the drag of the body's motion. p - mw is the push away from the wobble's image of p,
    // and d adds the chest's own velocity.
    for (int i = 0; i < 3; ++i) out[i] = (p[i] - md[i]) * a + (p[i] - mw[i]) * b + d[i] * c;
    out[3] = 0.0f;
}

// ---- element

EffectAura2::EffectAura2() {
    effect_aura2_math::Identity(wobble);
    effect_aura2_math::Identity(motionDelta);
    effect_aura2_math::Identity(prevChest);
    // The 256 trail nodes are members of the element and start out in its free list, so a trail
    // can grow without a heap allocation but cannot outlive the element.
    for (TrailNode& n : nodes) n.link.push_back(pool);
}

// Caps and generators go first, while the nodes and the pool still exist. Both loops take the
// first entry until none is left, so they rely on deletion removing an entry from its list.
EffectAura2::~EffectAura2() {
    while (Cap* c = caps.next_owner()) delete c;
    while (Gen* g = gens.next_owner()) delete g;
    interfaceLink.unlink();
    managerLink.unlink();
    // Null when Init failed before the water map was made; CreateForHuman deletes such an element
    // too.
    if (waterMap != nullptr) waterMap->Release();
    waterMap = nullptr;
    while (pool.next_link() != nullptr) pool.next_link()->unlink();
}

void EffectAura2::GetWorldMatrix(AuraMatrix& out) const {
    if (human == nullptr) {
        effect_aura2_math::Identity(out);
        return;
    }
    human->GetWorldMatrix(&out[0][0]);
}

AuraBones EffectAura2::GetBoneMatrices() const {
    // Null tells Init and Update to use the character's world matrix in place of the chest bone.
    if (human == nullptr || human->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return nullptr;
    uint32_t count = 0;
    return g_HumanMotionServices.boneMatrices(human->m_motion, &count);
}

int32_t EffectAura2::GetBoneCount() const {
    if (human == nullptr || human->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return 0;
    uint32_t count = 0;
    const float (*bones)[16] = g_HumanMotionServices.boneMatrices(human->m_motion, &count);
    return bones != nullptr ? int32_t(count) : 0;
}

// The human passed the main view's visibility test this frame (in the frustum and not occluded).
bool EffectAura2::IsVisible() const { return human != nullptr && human->IsVisibleInView(); }

// This class reads its bones from the human's motion, so there is nothing to store. Only the
// cut-scene element keeps a copy.
void EffectAura2::SetBoneMatrices(const float (*)[16], int32_t) {}

bool EffectAura2::IsHeatBoosted() const { return fighter != nullptr && fighter->IsHeatBoosted(); }

float EffectAura2::GetLevel() const {
    const float heat = fighter != nullptr ? fighter->GetHeat() : 0.0f;
    // Without a fighter the heat is 0 and ends here. At exactly 6800 the formula below also gives
    // 0, so the level rises without a jump.
    if (heat < kAuraHeatFloor) return 0.0f;
    // With a maximum of 20000, a heat of 13400 gives 6600 / 13200 = 0.5. The result is not capped,
    // so heat above the maximum gives more than 1.
    return (heat - kAuraHeatFloor) / (heatMaximum - kAuraHeatFloor);
}

// The level a fighter would have at heat 8000, which is 1200 above the floor: about 0.077 with the
// maximum of 22400.
float EffectAura2Human::GetLevel() const { return 1200.0f / (heatMaximum - kAuraHeatFloor); }
float EffectAura2Event::GetLevel() const { return 1200.0f / (heatMaximum - kAuraHeatFloor); }

int32_t EffectAura2::FindToneTexture(uint32_t toneNumber) {
    char name[32];
    // Numbers are padded to two digits, so tone 7 looks for "auratone07".
    std::snprintf(name, sizeof name, "auratone%02u", toneNumber);
    uint8_t key[32];
    MakeNameKey(key, name);
    // The second kind is searched only when the first gives -1. If both fail the result is 0, not
    // -1, and Init leaves that handle's sampling alone.
    int32_t id = vqd::gs_find_resource_by_key(key, 3);
    if (id == -1) id = vqd::gs_find_resource_by_key(key, 2);
    if (id == -1) return 0;
    vqd::gs_set_texture_address(id, 0, -1, -1);
    return id;
}

EffectAura2* EffectAura2::CreateForHuman(const EffectAura2Setup& setup) {
    // The function has a single exit, so the pop below matches this push even when allocation or
    // Init fails.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectAura2* e = setup.fighter != nullptr ? new (std::nothrow) EffectAura2 : new (std::nothrow) EffectAura2Human;
    if (e != nullptr && !e->Init(setup)) {
        delete e;
        e = nullptr;
    }
    vqd::heap_pop_category();
    return e;
}

bool EffectAura2::Init(const EffectAura2Setup& setup) {
    // A tone index outside the table names no row: nothing is made for it.
    const EffectAura2ToneRow* row = GetAuraToneRow(setup.toneIndex);
    // Checked before anything is acquired, so a bad index leaves nothing to release.
    if (row == nullptr) return false;
    waterMap = CreateWaterMapRenderDefault();
    if (waterMap == nullptr) return false;
    toneIndex = uint32_t(setup.toneIndex);
    toneRow = row;
    heatMaximum = AuraHeatMaximum(setup.heatKind);
    bodyBounds = row->drawKind == 3 ? 1u : 0u;
    toneTexture1 = FindToneTexture(row->tone1);
    toneTexture2 = FindToneTexture(row->tone2);
    // A missing texture is handle 0, the engine's default texture, which keeps its own sampling.
    for (int32_t t : {toneTexture1, toneTexture2}) {
        if (t == 0) continue;
        vqd::gs_set_texture_filter(t, 1);
        vqd::gs_set_texture_address(t, 0, -1, -1);
    }
    // These must be set before the lines below, as GetWorldMatrix, GetBoneMatrices and
    // IsHeatBoosted read them.
    fighter = setup.fighter;
    human = setup.human;
    draw = setup.draw;
    // Random phases keep auras made at the same moment from swaying in step.
    wobblePhase1 = AuraRandom() * 6.2831855f;
    wobblePhase2 = AuraRandom() * 6.2831855f;
    wobbleSpeed1 = 0.049866553f;
    wobbleSpeed2 = 0.032724924f;
    wobbleScale = 0.5f;
    effect_aura2_math::Identity(wobble);
    inverseStep = 1.0f;
    AuraMatrix world;
    GetWorldMatrix(world);
    // prevChest starts at the current pose. Left at the identity, it would make the first Update
    // see a leap from the world origin and throw the flames by it.
    const float (*bones)[16] = GetBoneMatrices();
    if (bones != nullptr && GetBoneCount() > kAuraChestBone)
        vqd::MulMatrixAffine(prevChest, reinterpret_cast<const float(*)[4]>(bones[kAuraChestBone]), world);
    else
        std::memcpy(prevChest, world, sizeof prevChest);
    effect_aura2_math::Identity(motionDelta);
    std::memset(chestVelocity, 0, sizeof chestVelocity);
    std::memcpy(chest, prevChest[3], sizeof chest);
    time = 1.0f;
    prevTime = 0.0f;
    // A fighter who is already boosted starts at the value the glow settles on, so it does not
    // fade in.
    glow = IsHeatBoosted() ? 2.0f : 0.0f;
    spawnHold = 0;
    // Linked last, so the manager does not step a half-made element. If no manager can be made
    // this returns false and the caller deletes the element.
    return EffectAura2Mngr::AddAura(this);
}

void EffectAura2::AdvanceTime(float step) {
    const float before = time;
    prevTime = time;
    time += step;
    // Near 108000 a float resolves only 1/128, so the clock is restarted there before small steps
    // lose their precision.
    if (before <= kAuraClockRebase) return;
    time = step;
    prevTime = 0.0f;
    // Births move back by the same amount, so ages hold. With a clock of 108001 and step 1, a node
    // born at 107991 gets birth -10 and its age is 11 either way.
    for (Gen* g = gens.next_owner(); g != nullptr; g = g->elementLink.next_owner())
        for (TrailNode* n = g->head.link.owner(); n != nullptr; n = n->link.next_owner()) n->birth -= before;
}

EffectAura2::FlowField EffectAura2::MakeFlowField(int32_t gameplay) const {
    FlowField f{};
    f.k = gameplay != 0 ? 1.0f : 3.0f;
    // motionDelta covers a whole frame, so dividing by the step gives a rate. With the gameplay
    // flag the drag is weaker but reaches farther: at step 2, g is 0.09 and k is 1, against 0.5
    // and 3 without it.
    f.g = gameplay != 0 ? 0.18f * inverseStep : inverseStep;
    f.f = gameplay != 0 ? 0.3f : 0.0f;
    for (int i = 0; i < 4; ++i) f.d[i] = gameplay != 0 ? 0.82f * chestVelocity[i] : 0.0f;
    f.d[3] = 0.0f;
    std::memcpy(f.motionDelta, motionDelta, sizeof f.motionDelta);
    std::memcpy(f.wobble, wobble, sizeof f.wobble);
    std::memcpy(f.chest, chest, sizeof f.chest);
    return f;
}

EffectAura2::BoneFrame EffectAura2::MakeBoneFrame(int32_t spawnAllowed) const {
    BoneFrame b{};
    // The method is const, but the frame hands its receivers an element they may change.
    b.element = const_cast<EffectAura2*>(this);
    b.time = time;
    b.spawnAllowed = spawnAllowed;
    b.bones = GetBoneMatrices();
    GetWorldMatrix(b.world);
    return b;
}

bool EffectAura2::Update(const FrameParam& frame) {
    using namespace effect_aura2_math;
    // The clock moves first so that the BoneFrame made below carries the new time.
    AdvanceTime(frame.step);
    const float level = GetLevel();
    wobblePhase1 += wobbleSpeed1;
    wobblePhase2 += wobbleSpeed2;
    // Eases towards 1: from 0.5 at step 1 it goes to 0.96, then 0.9968.
    wobbleScale += (1.0f - wobbleScale) * frame.decay;

    AuraMatrix world;
    GetWorldMatrix(world);
    const float (*bones)[16] = GetBoneMatrices();
    AuraMatrix c;
    // A skeleton without the chest bone moves the field with the character's frame.
    if (bones != nullptr && GetBoneCount() > kAuraChestBone)
        vqd::MulMatrixAffine(c, reinterpret_cast<const float(*)[4]>(bones[kAuraChestBone]), world);
    else
        std::memcpy(c, world, sizeof c);
    std::memcpy(chest, c[3], sizeof chest);
    chest[3] = 1.0f;

    // Wobble: a small turn about the chest and an upward push.
    const float s1 = std::sin(wobblePhase1), c1 = std::cos(wobblePhase1);
    const float s2 = std::sin(wobblePhase2), c2 = std::cos(wobblePhase2);
    // This axis has length 1 for any two phases, since s2² + c2² (s1² + c1²) = 1, as the rotation
    // requires.
    const float axis[3] = {s2, -s1 * c2, c1 * c2};
    AuraMatrix m;
    Identity(m);
    std::memcpy(m[3], chest, sizeof m[3]);
    // The turn is 0.126 radians, or 7.2 degrees, at level 0 and twice that at level 1.
    RotateMatrixAxisAngle(m, axis, (level + 1.0f) * 0.12566371f, m);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) m[i][k] *= wobbleScale;
    // Subtracts the chest and a lift of (level + 2) / 30 before the turn. The chest is thus mapped
    // slightly below itself, and p - mw in Force points up, by about 0.067 at level 0 once the
    // scale is near 1.
    const float v[3] = {-chest[0], -chest[1] - (level + 2.0f) / 30.0f, -chest[2]};
    for (int k = 0; k < 3; ++k) m[3][k] = chest[k] + v[0] * m[0][k] + v[1] * m[1][k] + v[2] * m[2][k];
    m[3][3] = 1.0f;
    std::memcpy(wobble, m, sizeof wobble);

    inverseStep = frame.inverseStep;
    // Has to come before prevChest is overwritten below, or the velocity would be zero.
    for (int i = 0; i < 3; ++i) chestVelocity[i] = chest[i] - prevChest[3][i];
    chestVelocity[3] = 0.0f;

    // Motion delta: into the current chest frame, back out through the previous one.
    AuraMatrix inverse;
    Identity(inverse);
    // The transpose is an inverse only while the chest's axes are perpendicular and of unit
    // length; a scaled chest matrix would need a real inversion.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) inverse[i][k] = c[k][i];
    for (int k = 0; k < 3; ++k) inverse[3][k] = -(c[3][0] * c[k][0] + c[3][1] * c[k][1] + c[3][2] * c[k][2]);
    vqd::MulMatrixAffine(motionDelta, inverse, prevChest);
    std::memcpy(prevChest, c, sizeof prevChest);

    // Made after the matrices, because generators and caps reach this element through it. A
    // spawnHold of 2 blocks spawning in this update and the next, as the count drops only at the
    // end.
    const BoneFrame b = MakeBoneFrame(spawnHold == 0 ? 1 : 0);
    for (Gen* g = gens.next_owner(); g != nullptr;) {
        // Read before the step, since g may be deleted by it.
        Gen* next = g->elementLink.next_owner();
        if (!g->Update(frame, b)) delete g;
        g = next;
    }
    for (Cap* cap = caps.next_owner(); cap != nullptr;) {
        Cap* next = cap->elementLink.next_owner();
        if (!cap->Update(frame, b)) delete cap;
        cap = next;
    }
    // Per update the glow closes a fifth of the gap to 2 (0, 0.4, 0.72) or loses 8 percent (2,
    // 1.84).
    if (IsHeatBoosted())
        glow += (2.0f - glow) * 0.2f;
    else
        glow *= 0.92f;
    if (spawnHold > 0) --spawnHold;
    // False makes UpdateAuras delete the element.
    return !gens.empty() || !caps.empty();
}

float EffectAura2::ContentLevel() const {
    float level = 0.0f;
    for (const Cap* c = caps.next_owner(); c != nullptr; c = c->elementLink.next_owner())
        level = c->level > level ? c->level : level;
    for (const Gen* g = gens.next_owner(); g != nullptr; g = g->elementLink.next_owner())
        level = g->level > level ? g->level : level;
    return level;
}

// ---- cut-scene element

void EffectAura2Event::GetWorldMatrix(AuraMatrix& out) const { effect_aura2_math::Identity(out); }

void EffectAura2Event::SetBoneMatrices(const float (*source)[16], int32_t count) {
    // Limited to the 72 slots of boneMatrices. A negative count gives 0, so the loop and its
    // unsigned casts are not reached with one.
    boneCount = count < 0 ? 0 : (count > kAuraMaxBones ? kAuraMaxBones : count);
    for (int32_t i = 0; i < boneCount; ++i) {
        // A remapped node past the source keeps its own slot (or the identity when that is past it too).
        const uint32_t from = remap[i] < uint32_t(count) ? remap[i] : uint32_t(i);
        if (source != nullptr && from < uint32_t(count))
            std::memcpy(boneMatrices[i], source[from], sizeof boneMatrices[i]);
        else
            effect_aura2_math::Identity(*reinterpret_cast<AuraMatrix*>(boneMatrices[i]));
    }
}

bool EffectAura2Event::InitEvent(const EffectAura2Setup& setup) {
    // The order matters: SetBoneMatrices reads remap, and Init reads the copied bones to seed
    // prevChest.
    MapBones(remap, setup.draw);
    SetBoneMatrices(setup.boneMatrices, setup.boneCount);
    return Init(setup);
}

// ---- manager

namespace effect_aura2_pool {
constexpr int32_t kTargets[kAuraTargetCount] = {23, 22, 17, 21, 16, 20, 15, 19, 14, 13, 11};
}

EffectAura2Mngr::EffectAura2Mngr() {
    pool.count = kAuraTargetCount;
    pool.targets = effect_aura2_pool::kTargets;
    // The pool uses the manager's own size array, whose entries run parallel to the target list.
    pool.sizes = targetSizes;
}

EffectAura2Mngr::~EffectAura2Mngr() {
    while (EffectAura2* e = elements.next_owner()) delete e;
    drawLink.unlink();
}

bool EffectAura2Mngr::AddAura(EffectAura2* element) {
    // Makes the manager when the first aura needs it, so callers need no set-up of their own.
    EffectAura2Mngr* m = CreateEffectManager<EffectAura2Mngr>(1);
    if (m == nullptr) return false;
    element->managerLink.insert_after(m->elements);
    return true;
}

int32_t EffectAura2Mngr::Setup() {
    MoveEffectUpdaterToGroup(this, 7, &drawLink);
    return 1;
}

int32_t EffectAura2Mngr::IsActive() {
    // This query also does the frame's work, so calling it twice in a frame would step the auras
    // twice.
    UpdateAuras();
    return elements.empty() ? 0 : 1;
}

void EffectAura2Mngr::UpdateAuras() {
    const float step = EffectFrameStep();
    // Written this way round so that a NaN is refused as well. On a frame with no time step
    // nothing moves, and empty elements are not deleted either.
    if (!(step > 0.0f)) return;
    const EffectAura2::FrameParam frame = EffectAura2::FrameParam::Make(step, IsHActActive() ? 1 : 0, IsTalkRunning() ? 1 : 0);
    for (EffectAura2* e = elements.next_owner(); e != nullptr;) {
        // Taken first because e may be deleted, which also removes it from its character's list.
        EffectAura2* next = e->managerLink.next_owner();
        if (!e->Update(frame)) delete e;
        e = next;
    }
}

void EffectAura2Mngr::RunPass(int32_t) {
    for (EffectAura2* e = elements.next_owner(); e != nullptr; e = e->managerLink.next_owner()) e->Draw();
}

// ---- interface

EffectAura2Interface::~EffectAura2Interface() {
    DeleteAll();
    elements.unlink();
}

bool EffectAura2Interface::EnsureAura(const EffectAura2Setup& setup) {
    // An aura of this tone is kept as it is; the rest of the new setup, such as its heat kind, is
    // ignored.
    if (FindByTone(setup.toneIndex) != nullptr) return true;
    EffectAura2* e = EffectAura2::CreateForHuman(setup);
    if (e == nullptr) return false;
    // The manager may delete the element later. It then leaves this list by itself, and the next
    // call makes a new one.
    Link(e);
    return true;
}

EffectAura2* EffectAura2Interface::FindByTone(int32_t toneIndex) const {
    // Compared in 64 bits so that a negative index cannot match a large unsigned one.
    for (EffectAura2* e = First(); e != nullptr; e = Next(e))
        if (int64_t(e->toneIndex) == int64_t(toneIndex)) return e;
    return nullptr;
}

// Each deletion takes the element out of the manager's list too, so the manager keeps no dangling
// entry.
void EffectAura2Interface::DeleteAll() {
    while (EffectAura2* e = First()) delete e;
}
