/*
 * Grades the finished scene image and adds glow to it, from one record blended per frame. The
 * frame needs BeginFrame first, which copies base into working, then Apply for the active
 * animations, and then Draw and DrawGlow, which turn working into shader constants. LateUpdate
 * chooses which look to move to: UpdateRegion follows the camera probe through the stage's areas,
 * UpdateCoverage reacts to a coverage percentage, and both start a Transition instead of writing
 * the picture directly. Commit makes an animation's record the new base. The region table holds
 * borrowed pointers to packed record bodies, which RegionRecord expands for the other methods.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_draw_state.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/immediate_draw.h"
#include "port/ao_composite.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_coverage.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace screen_effect_cc {
namespace {

// Rows of the effect file manager: the look-up texture is entry 0 of the first, and the masks sit
// in the second, indexed by the mask's own texture number.
constexpr int32_t kCcLookUpRow = 9;
constexpr int32_t kCcMaskRow = 22;
constexpr int32_t kCcSceneTarget = 40;
constexpr int32_t kAoCompositeTarget = 6;  // the scene image kept before the occlusion pass
constexpr int32_t kGlowQuietSource = 12;  // also where scene pass 13 leaves what it collected
constexpr int32_t kGlowTarget = 14;       // 512 x 256, then the levels 15-18 and the intermediates 19-22
constexpr float kGlowWidth = 512.0f;
constexpr float kGlowHeight = 256.0f;

// The cast gives null both when no such action exists and when the action is of another type, so
// callers test only for null.
const CActionStage* CcStage() { return dynamic_cast<const CActionStage*>(GetActionById(kStageActionId)); }
bool StageLoaded() {
    const CActionStage* s = CcStage();
    return s != nullptr && s->IsLoaded() != 0;
}
// True once the manager holds a stage look; UpdateRegion and UpdateCoverage stay idle until then.
bool HaveStageLook() {
    const CScreenEffectManager* m = GetScreenEffectManager();
    return m != nullptr && m->haveStageColorCorrect != 0;
}
CCameraBase* CcCamera() { return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr; }

// The element type picks the ScreenEffectBlend overload, so integer groups truncate: 6 toward 255
// at weight 0.5 is 130.5 and gives 130. The caller must keep count within both arrays.
template <class T>
void BlendGroup(T* w, const T* a, int count, float t) {
    for (int i = 0; i < count; ++i) w[i] = ScreenEffectBlend(w[i], a[i], t);
}

void BlendTone(ColorTone& w, const ColorTone& a, float t) {
    w.scA = ScreenEffectBlend(w.scA, a.scA, t);
    w.scB = ScreenEffectBlend(w.scB, a.scB, t);
    BlendGroup(w.gamma, a.gamma, 4, t);
    BlendGroup(w.gain, a.gain, 4, t);
    BlendGroup(w.offset, a.offset, 4, t);
}

// Tests the magnitude, so a negative value counts as present too. The default limit treats float
// residue around 0 as absent.
bool Present(float v, float at = 0.0001f) { return std::fabs(v) >= at; }

// Writes p's value where it differs from the default d.
void TakeIfSet(float& x, float p, float d) {
    // The tolerance keeps a rounding difference from counting as a set value; the integer overload
    // can compare exactly.
    if (std::fabs(p - d) > 0.001f) x = p;
}
void TakeIfSet(int32_t& x, int32_t p, int32_t d) {
    if (p != d) x = p;
}

// Adds the two deviations from the neutral value n, then clamps to the range between a and b, so
// that two changes in one direction don't pile up. With n = 1, 1.2 and 0.7 give 0.9, while 1.2 and
// 1.3 give 1.5, cut to 1.3. If one side is neutral the result is the other side.
float CombineColorValue(float n, float a, float b) {
    const float v = a + b - n;
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

// The inverse of a scale-then-translate matrix (row vectors): scale s, translation t.
void InverseScaleTranslate(const float s[3], const float t[3], float (&out)[16]) {
    std::memset(out, 0, sizeof out);
    for (int i = 0; i < 3; ++i) {
        // A zero scale gives a zero factor instead of a division by zero, which maps that whole
        // axis to 0.
        const float k = s[i] != 0.0f ? 1.0f / s[i] : 0.0f;
        out[5 * i] = k;
        // The translation is divided by the scale as well, because a row vector is scaled before
        // the last row is added: x * k - t * k equals (x - t) / s.
        out[12 + i] = -t[i] * k;
    }
    out[15] = 1.0f;
}

}  // namespace
}  // namespace screen_effect_cc

using namespace screen_effect_cc;

// working is reset along with base because Draw, DrawGlow and UpdateRegion read it without
// checking that BeginFrame has run.
CScreenEffectColorCorrect::CScreenEffectColorCorrect() {
    base.Reset();
    working.Reset();
}

// The animation starts from a reset record, so fields that are never set hold defaults. The
// allocation is handed to the caller.
CScreenEffectAnimation* CScreenEffectColorCorrect::NewAnimation() {
    ColorCorrectParams p;
    p.Reset();
    return new CScreenEffectAnimationOf<ColorCorrectParams>(p);
}

// Both values are rebuilt each frame. Without the copy, Apply would blend onto last frame's result
// and drift; without clearing glowActive, the glow would outlive the animation that asked for it.
void CScreenEffectColorCorrect::BeginFrame() {
    working = base;
    glowActive = 0;
}

// Blends only the groups named by the record's flags: 0x1 shift, 0x2 amount, 0x4 to 0x20 tones 0
// to 3, 0x40 glow threshold and intensity, 0x80 glow scale. Each call starts from what earlier
// calls left in working, so order matters: 0 toward 0.4 at weight 0.5 gives 0.2, and that toward
// 1.0 at 0.25 gives 0.4.
void CScreenEffectColorCorrect::Apply(CScreenEffectAnimation* animation) {
    if (animation == nullptr) return;
    const ColorCorrectParams& r = RecordOf(animation);
    const float t = animation->weight;
    const uint32_t f = r.flags;
    if ((f & 0x1) != 0 && !IsHActActive()) working.hlsShift = ScreenEffectBlend(working.hlsShift, r.hlsShift, t);
    if ((f & 0x2) != 0) working.scAmount = ScreenEffectBlend(working.scAmount, r.scAmount, t);
    for (int i = 0; i < 4; ++i)
        if ((f & (0x4u << i)) != 0) BlendTone(working.tone[i], r.tone[i], t);
    if ((f & 0x40) != 0) {
        BlendGroup(working.glowThreshold, r.glowThreshold, 4, t);
        BlendGroup(working.glowIntensity, r.glowIntensity, 4, t);
        // Depends on the flag alone, so the glow counts as active even while the weight is still
        // 0.
        glowActive = 1;
    }
    if ((f & 0x80) != 0) BlendGroup(working.glowScale, r.glowScale, 4, t);
    // Sigma and the combine weights serve both glow groups, so either flag blends them, and having
    // both flags still blends them just once.
    if ((f & 0xC0) != 0) {
        working.glowSigma = ScreenEffectBlend(working.glowSigma, r.glowSigma, t);
        BlendGroup(working.glowCombine, r.glowCombine, 4, t);
    }
}

// Takes the whole record as the new base, whatever its flags say, and mirrors it in the manager's
// stage look, which UpdateCoverage can fall back on.
void CScreenEffectColorCorrect::Commit(CScreenEffectAnimation* animation) {
    if (animation == nullptr) return;
    base = RecordOf(animation);
    if (CScreenEffectManager* m = GetScreenEffectManager()) m->stageColorCorrect = base;
}

// The region goes first: UpdateCoverage acts only in region 0, and entering another region clears
// its active state.
void CScreenEffectColorCorrect::LateUpdate() {
    UpdateRegion();
    UpdateCoverage();
}

// Keeps the pointer, not a copy, so the body must stay alive until it is replaced or cleared. A
// non-null body leaves regionBytes untouched; a size of 0 there makes RegionRecord read 284 bytes.
// Returns the slot, or -1 when it is out of range.
int32_t CScreenEffectColorCorrect::SetRegion(int32_t n, const uint8_t* body) {
    if (n < 0 || n >= kRegions) return -1;
    regions[n] = body;
    if (body == nullptr) regionBytes[n] = 0;
    return n;
}

// Expands a packed body into a full record. Returns false for a bad index or an empty slot and
// leaves out untouched, so callers must check either the result or the slot.
bool CScreenEffectColorCorrect::RegionRecord(int32_t n, ColorCorrectParams& out, uint32_t flags) const {
    if (n < 0 || n >= kRegions || regions[n] == nullptr) return false;
    out.Reset();
    // A size of 0 or above 316 is read as 284, so the body must hold at least that many bytes.
    const uint32_t bytes = regionBytes[n] != 0 && regionBytes[n] <= 316 ? regionBytes[n] : 284;
    // A body has no flags word: it lands 4 bytes into the record, and the flags come from the
    // caller.
    std::memcpy(reinterpret_cast<uint8_t*>(&out) + 4, regions[n], bytes);
    if (bytes < 316) {
        // Any body shorter than 316 bytes gets these tail values. A glow scale of 1 is neutral,
        // and a threshold of -1 keeps UpdateCoverage from acting on the block.
        for (float& s : out.glowScale) s = 1.0f;
        out.probeBlend = 0.0f;
        out.regionFade = 0.0f;
        out.coverageThreshold = -1.0f;
        out.coverageFade = 0.0f;
    }
    out.flags = flags;
    return true;
}

// Does nothing when a corner is null, the tag is neither 0 nor 1, or the table is full. The limit
// on tags leaves -1 free as FindVolume's answer for no hit.
void CScreenEffectColorCorrect::AddVolume(const float* a, const float* b, int32_t tag) {
    if (a == nullptr || b == nullptr || (tag != 0 && tag != 1) || volumeCount >= kVolumes) return;
    // Centre on the middle of A-B and scale by half the extent, so the unit test [-1, 1] covers A-B.
    float s[3], t[3];
    for (int i = 0; i < 3; ++i) {
        // The corners may come in either order, since a negative half extent only mirrors the
        // symmetric range. With 10 and 4 the scale is 3 and the centre 7, so 10 maps to 1 and 4 to
        // -1.
        s[i] = (a[i] - b[i]) * 0.5f;
        t[i] = (a[i] + b[i]) * 0.5f;
    }
    Volume& v = volumes[volumeCount++];
    InverseScaleTranslate(s, t, v.inverse);
    v.tag = tag;
}

// Drops the borrowed pointers and their sizes together, so that no slot keeps the length of a body
// that is gone.
void CScreenEffectColorCorrect::ClearRegions() {
    for (int32_t n = 0; n < kRegions; ++n) {
        regions[n] = nullptr;
        regionBytes[n] = 0;
    }
    for (Volume& v : volumes) v.tag = -1;
    volumeCount = 0;
}

// Gives the tag of the first volume, in the order added, that holds the player, or -1 for no
// player or no hit. So where volumes overlap, the earlier one wins.
int32_t CScreenEffectColorCorrect::FindVolume() const {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return -1;
    EntityVec4 at{};
    player->GetPosition(&at);
    const float* p = &at.x;
    for (int32_t i = 0; i < volumeCount; ++i) {
        const float* m = volumes[i].inverse;
        // Only x and z are tested, so height plays no part and a volume acts as a column.
        const float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        const float z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
        if (x >= -1.0f && x <= 1.0f && z >= -1.0f && z <= 1.0f) return volumes[i].tag;
    }
    return -1;
}

// Replaces everything but the caller's flags; an empty slot leaves out as it was.
void CScreenEffectColorCorrect::CopyRegion(int32_t n, ColorCorrectParams& out) const {
    ColorCorrectParams r;
    if (!RegionRecord(n, r, out.flags)) return;
    const uint32_t flags = out.flags;
    out = r;
    out.flags = flags;
}

// Reads the blended record, so the answer changes as an animation fades. One tone at -1 is enough
// if the others are 0, and so are four at -0.25. The limit of -0.999 leaves room for rounding.
int32_t CScreenEffectColorCorrect::AreTonesOff() const {
    const float sum = working.tone[0].scA + working.tone[1].scA + working.tone[2].scA + working.tone[3].scA;
    return sum <= -0.999f ? 1 : 0;
}

// Overlays a preset on x, field by field, within the groups x's flags name. Only preset values
// that differ from the reset defaults are taken, so a preset can leave the rest of x alone.
void CScreenEffectColorCorrect::ApplyPreset(ColorCorrectParams& x) const {
    int32_t preset;
    // The four bytes of probeBlend are read here as an integer preset number, so the bits are
    // copied instead of the float being converted. An ordinary fraction such as 0.5 has bits far
    // above 3 and selects nothing, as does 0.
    std::memcpy(&preset, &x.probeBlend, 4);
    if (preset < 1 || preset > 3) return;
    ColorCorrectParams p;
    // Presets 1 to 3 occupy region slots 13 to 15; an empty slot leaves x unchanged.
    if (!RegionRecord(12 + preset, p, 0xFFFFFFFFu)) return;
    ColorCorrectParams d;
    d.Reset();
    const uint32_t f = x.flags;
    if ((f & 0x1) != 0) TakeIfSet(x.hlsShift, p.hlsShift, d.hlsShift);
    if ((f & 0x2) != 0) TakeIfSet(x.scAmount, p.scAmount, d.scAmount);
    for (int t = 0; t < 4; ++t) {
        if ((f & (0x4u << t)) == 0) continue;
        TakeIfSet(x.tone[t].scA, p.tone[t].scA, d.tone[t].scA);
        TakeIfSet(x.tone[t].scB, p.tone[t].scB, d.tone[t].scB);
        for (int i = 0; i < 4; ++i) {
            TakeIfSet(x.tone[t].gamma[i], p.tone[t].gamma[i], d.tone[t].gamma[i]);
            TakeIfSet(x.tone[t].gain[i], p.tone[t].gain[i], d.tone[t].gain[i]);
            TakeIfSet(x.tone[t].offset[i], p.tone[t].offset[i], d.tone[t].offset[i]);
        }
    }
    if ((f & 0x40) != 0) {
        TakeIfSet(x.glowSigma, p.glowSigma, d.glowSigma);
        for (int i = 0; i < 4; ++i) {
            TakeIfSet(x.glowThreshold[i], p.glowThreshold[i], d.glowThreshold[i]);
            TakeIfSet(x.glowIntensity[i], p.glowIntensity[i], d.glowIntensity[i]);
            TakeIfSet(x.glowCombine[i], p.glowCombine[i], d.glowCombine[i]);
        }
    }
    if ((f & 0x80) != 0)
        for (int i = 0; i < 4; ++i) TakeIfSet(x.glowScale[i], p.glowScale[i], d.glowScale[i]);
}

// Merges base into x for the groups x's flags name. Each field passes its own neutral value: 0 for
// offsets and amounts, 1 for gamma, gain, intensity and scale, 6 for the threshold, 12 for sigma,
// 2 for the combine weights.
void CScreenEffectColorCorrect::CombineInto(ColorCorrectParams& x) const {
    const ColorCorrectParams& b = base;
    const uint32_t f = x.flags;
    // The shift is a plain sum without the clamp, and it is left alone during a HAct, just as in
    // Apply.
    if ((f & 0x1) != 0 && !IsHActActive()) x.hlsShift += b.hlsShift;
    if ((f & 0x2) != 0) x.scAmount = CombineColorValue(0.0f, x.scAmount, b.scAmount);
    for (int t = 0; t < 4; ++t) {
        if ((f & (0x4u << t)) == 0) continue;
        x.tone[t].scA = CombineColorValue(0.0f, x.tone[t].scA, b.tone[t].scA);
        x.tone[t].scB = CombineColorValue(0.0f, x.tone[t].scB, b.tone[t].scB);
        for (int i = 0; i < 4; ++i) {
            x.tone[t].gamma[i] = CombineColorValue(1.0f, x.tone[t].gamma[i], b.tone[t].gamma[i]);
            x.tone[t].gain[i] = CombineColorValue(1.0f, x.tone[t].gain[i], b.tone[t].gain[i]);
            x.tone[t].offset[i] = CombineColorValue(0.0f, x.tone[t].offset[i], b.tone[t].offset[i]);
        }
    }
    if ((f & 0x40) != 0)
        for (int i = 0; i < 4; ++i) {
            const float v = CombineColorValue(6.0f, float(x.glowThreshold[i]), float(b.glowThreshold[i]));
            // The combined threshold is held to 0..255, the range DrawGlow divides by. With
            // neutral 6, 56 and 2 combine to 52, while 56 and 20 reach 70 and are cut to 56.
            x.glowThreshold[i] = v < 0.0f ? 0 : (v > 255.0f ? 255 : int32_t(v));
            x.glowIntensity[i] = CombineColorValue(1.0f, x.glowIntensity[i], b.glowIntensity[i]);
        }
    if ((f & 0x80) != 0)
        for (int i = 0; i < 4; ++i) x.glowScale[i] = CombineColorValue(1.0f, x.glowScale[i], b.glowScale[i]);
    if ((f & 0xC0) != 0) {
        x.glowSigma = CombineColorValue(12.0f, x.glowSigma, b.glowSigma);
        for (int i = 0; i < 4; ++i) x.glowCombine[i] = CombineColorValue(2.0f, x.glowCombine[i], b.glowCombine[i]);
    }
}

// Finds the area the camera probe is in and starts a transition to its look when the region
// changes.
void CScreenEffectColorCorrect::UpdateRegion() {
    if (!StageLoaded()) {
        currentRegion = 0;
        return;
    }
    const CActionStage* stage = CcStage();
    // Without the stage's area records no probe can answer: the look now on screen stays.
    if (stage->streaming.areaFile == nullptr) return;
    // Changes nothing during a HAct or while the mission flag is set; currentRegion is kept, so
    // the comparison resumes from it afterwards.
    if (!HaveStageLook() || IsHActActive() || IsMissionFlagBit29() != 0) return;
    CCameraBase* camera = CcCamera();
    if (camera == nullptr) return;  // no probe point without a camera
    int32_t winner = 0;
    // The search stops at the first match, so the lowest region number wins. 0 means that no
    // region matched.
    for (int32_t i = 1; i < kRegions && winner == 0; ++i) {
        if (regions[i] == nullptr) continue;
        ColorCorrectParams r;
        RegionRecord(i, r, kRegionFlags);
        const float* eye = camera->GetEye();
        const float* at = camera->GetTarget();
        float probe[3] = {eye[0], eye[1], eye[2]};
        // Each region places its own probe on the line from eye to target: with the eye at 0, the
        // target at 10 and a blend of 0.3, it is at 3. In first person the eye itself is the
        // probe.
        if (camera->GetKind() != kCameraKindFirstPerson)
            for (int k = 0; k < 3; ++k) probe[k] = eye[k] + (at[k] - eye[k]) * r.probeBlend;
        if (stage->FindAreaIdAt(-1, probe) == i) winner = i;
    }
    // An empty winning slot also ends here, so leaving every region when block 0 is missing keeps
    // the present look and region number.
    if (regions[winner] == nullptr || winner == currentRegion) return;
    FinishAutoCommit();
    currentRegion = winner;
    // The look reached so far becomes the base, so the new transition starts from what working
    // holds and not from the old base, which would show as a jump.
    base = working;
    ColorCorrectParams target;
    RegionRecord(winner, target, kRegionFlags);
    Transition(&target, 0.0f, target.regionFade);
    // Entering a region ends the coverage look, so coverage can trigger afresh once region 0 is
    // back.
    if (currentRegion != 0) coverageActive = 0;
}

// Switches region 0 between its normal look and the coverage block. The slot test comes first, so
// the RegionRecord call below can't fail.
void CScreenEffectColorCorrect::UpdateCoverage() {
    if (regions[kCoverageRegion] == nullptr || !StageLoaded() || !HaveStageLook() || IsHActActive() ||
        IsMissionFlagBit29() != 0)
        return;
    ColorCorrectParams c;
    RegionRecord(kCoverageRegion, c, kRegionFlags);
    if (c.coverageThreshold < 0.0f) return;
    const float p = GetCoveragePercentage();
    if (currentRegion != 0) return;
    // Two limits stop the look from flickering around one value. With a threshold of 60 it starts
    // above 60 and ends only below 40; in between, the present state holds.
    if (coverageActive == 0 && c.coverageThreshold < p) {
        coverageActive = 1;
        Transition(&c, 0.0f, c.coverageFade);
    } else if (coverageActive == 1 && p < c.coverageThreshold - 20.0f) {
        coverageActive = 0;
        ColorCorrectParams back;
        if (!RegionRecord(0, back, kRegionFlags)) {
            // Without a block 0 the stage's own look is the one to return to.
            if (const CScreenEffectManager* m = GetScreenEffectManager()) back = m->stageColorCorrect;
            // The stage look carries its own flags, so they are replaced to make the way back
            // blend the same groups as the way in.
            back.flags = kRegionFlags;
        }
        Transition(&back, 0.0f, c.coverageFade);
    }
}

// ---- grading constants

uint32_t ComputeColorGradingConstants(const ColorCorrectParams& p, float (&c)[16][4]) {
    std::memset(c, 0, sizeof c);
    const ColorTone* t = p.tone;
    c[0][0] = p.hlsShift;
    c[0][1] = p.scAmount;
    c[0][2] = t[0].scA;
    c[0][3] = t[0].scB;
    for (int ch = 0; ch < 3; ++ch) {
        // Gamma is inverted around 2.2: with master and channel both 1 the result is 2.2, and a
        // channel of 1.2 gives 2.0.
        c[1][ch] = 2.2f + (1.0f - t[0].gamma[0]) + (1.0f - t[0].gamma[1 + ch]);
        c[2][ch] = t[0].gain[0] * t[0].gain[1 + ch];
        c[3][ch] = t[0].offset[0] + t[0].offset[1 + ch];
    }
    for (int i = 0; i < 3; ++i) {
        const ColorTone& z = t[1 + i];
        c[4][i] = z.scA;
        // The third zone's second value is capped at 0.5; the first two pass through as they are.
        c[8][i] = i < 2 ? z.scB : (z.scB < 0.5f ? z.scB : 0.5f);
        // Gamma per channel: c5 red, c9 green, c13 blue; lanes are the zone tones.
        c[5][i] = (1.0f - z.gamma[1]) + (1.0f - z.gamma[0]);
        c[9][i] = (1.0f - z.gamma[2]) + (1.0f - z.gamma[0]);
        c[13][i] = (1.0f - z.gamma[3]) + (1.0f - z.gamma[0]);
        for (int ch = 0; ch < 3; ++ch) {
            // Zone gains are stored as the distance from 1, so a neutral zone gives 0 and can be
            // tested like the offsets. Here rows are zones and lanes are channels, the reverse of
            // the gamma rows.
            c[6 + 4 * i][ch] = 1.0f - z.gain[0] * z.gain[1 + ch];
            c[7 + 4 * i][ch] = z.offset[0] + z.offset[1 + ch];
        }
    }
    uint32_t mask = 0;
    // Lanes count from 1: "hls" is c0's first (the shift), "sc" its second to fourth (amount, tone 0's pair).
    if (Present(c[0][0])) mask |= 16;
    bool sc = Present(c[0][1]) || Present(c[0][2]) || Present(c[0][3]);
    for (int i = 0; i < 3; ++i) sc = sc || Present(c[4][i]) || Present(c[8][i]);
    if (sc) mask |= 8;
    bool gm = false, gi = false, of = false;
    // Rows 1 and 2 rest at 2.2 and 1 rather than 0, so their limits sit just above those values
    // and a neutral record sets neither bit.
    for (int i = 0; i < 3; ++i) {
        gm = gm || Present(c[1][i], 2.2001f) || Present(c[5][i]) || Present(c[9][i]) || Present(c[13][i]);
        gi = gi || Present(c[2][i], 1.0001f) || Present(c[6][i]) || Present(c[10][i]) || Present(c[14][i]);
        of = of || Present(c[3][i]) || Present(c[7][i]) || Present(c[11][i]) || Present(c[15][i]);
    }
    if (gm) mask |= 4;
    if (gi) mask |= 2;
    if (of) mask |= 1;
    return mask;
}

// A missing stage is replaced by underscores of the same width, so every name has 22 characters
// and fits the buffer. Mask 17 gives ps_ccr_hls, ten underscores, then of. The stage order must
// match the bits, highest first.
void ColorGradingShaderName(uint32_t mask, char (&name)[32]) {
    static constexpr const char* kStages[5] = {"hls", "sc", "gm", "gi", "of"};
    int at = std::snprintf(name, sizeof name, "ps_ccr");
    for (int k = 0; k < 5; ++k) {
        const bool present = ((mask >> (4 - k)) & 1) != 0;
        name[at++] = '_';
        for (const char* s = kStages[k]; *s != 0; ++s) name[at++] = present ? *s : '_';
    }
    name[at] = 0;
}

// ---- drawing

void ScreenMaskCoordinates(const ScreenMask& m, float w, float h, bool layoutScale, float x, float y, float& u,
                           float& v) {
    const float kx = layoutScale ? w / 1280.0f : 1.0f;
    const float ky = layoutScale ? h / 1280.0f : 1.0f;
    const float scale = m.scale > 0.0001f ? m.scale : 0.0001f;  // NaN and 0 included
    const float sx = scale * kx > 0.0f ? scale * kx : 0.0001f;
    const float sy = scale * ky > 0.0f ? scale * ky : 0.0001f;
    // The angle goes through the 16-bit angle units the rest of the program turns by.
    const float degrees = m.angle == m.angle ? std::fmod(m.angle, 360.0f) : 0.0f;
    // Going through a signed integer before the 16-bit cast wraps negative angles: -90 degrees
    // becomes -16384, then 49152, which is 270 degrees.
    const uint16_t units = uint16_t(int32_t(degrees * (65536.0f / 360.0f)));
    const float a = float(units) * (6.28318531f / 65536.0f);
    // Measures from the target's centre, moved by the mask's position, so that the mask turns and
    // scales about its own middle.
    const float px = x - w * 0.5f - m.x * kx;
    const float py = y - h * 0.5f - m.y * ky;
    const float c = std::cos(a), s = std::sin(a);
    // Turns the point by the opposite angle, then maps the mask's extent to 0..1. Unrotated and
    // unmoved, at scale 200 on a width of 1280, x = 640 gives 0.5 and x = 740 gives 1.
    u = (px * c + py * s) / sx + 0.5f;
    v = (-px * s + py * c) / sy + 0.5f;
}

int32_t CScreenEffectColorCorrect::GradingFallbackSource() {
    return IsAoComposite() ? kAoCompositeTarget : kCcSceneTarget;
}

// Returns -1 when nothing was collected or the tones switch the picture off. The answer depends on
// a flag DrawGlow clears, so it must be asked before that.
int32_t CScreenEffectColorCorrect::GlowCollectedSource() const {
    return CurrentScreenGlowRecord().flag != 0 && AreTonesOff() == 0 ? kGlowQuietSource : -1;
}

// Without an active glow the quiet source stands in for the scene, and DrawGlow then skips setting
// that source's filter and addressing.
int32_t CScreenEffectColorCorrect::GlowSource() const {
    if (glowActive == 0) return kGlowQuietSource;
    return IsAoComposite() ? kAoCompositeTarget : kCcSceneTarget;
}

void CScreenEffectColorCorrect::Draw() {
    CEffectFileManager* files = GetEffectFileManager();
    // Grading needs the look-up texture; until it is loaded the scene is drawn ungraded.
    if (files == nullptr || !files->IsLoaded(kCcLookUpRow, 0)) {
        const bool composite = IsAoComposite();
        CRenderTarget::SetTexture(GradingFallbackSource(), 0);
        CRenderTarget::DrawFull(0xFFFFFFFFu);
        if (composite) CRenderTarget::Copy(kCcSceneTarget, kAoCompositeTarget, 1, 0);
        return;
    }
    float c[16][4];
    const uint32_t mask = ComputeColorGradingConstants(working, c);
    effect_draw::SetEffectConstants(c, 16);
    const int32_t lut = files->GetResourceId(kCcLookUpRow, 0);
    vqd::gs_set_texture_filter(lut, 1);
    vqd::gs_set_texture_address(lut, 1, 0, 0);
    vqd::gs_set_texture_unit(1, lut);
    CRenderTarget::SetTextureFilter(kCcSceneTarget, 1);
    CRenderTarget::SetTexture(kCcSceneTarget, 0);
    vqd::gs_set_blend_mode(3);
    effect_draw::SetDepthMode(3);
    const ScreenMask* m = FindAnimationMask();
    if (m != nullptr && files->IsLoaded(kCcMaskRow, int32_t(m->texture))) {
        // The masked shader contains all the stages, so the stage bits aren't used on this path;
        // stages without work get their neutral constants.
        effect_draw::SetShaderPair("fx_ccr_hls_sc_gm_gi_of_mask");
        // Beside the grading constants, which the masked shader reads too.
        effect_draw::SetMaskValue(m->value);
        const int32_t maskTexture = files->GetResourceId(kCcMaskRow, int32_t(m->texture));
        vqd::gs_set_texture_address(maskTexture, 0, 0, 0);
        vqd::gs_set_texture_unit(2, maskTexture);
        struct MaskVertex {
            float x, y, z;
            uint32_t colour;
            float u, v, mu, mv;
        };
        const float w = CRenderTarget::GetCurrentWidth();
        const float h = CRenderTarget::GetCurrentHeight();
        // Each row is x, y, u, v, going round from the top left by way of the bottom left, so the
        // four vertices form one quad.
        const float corners[4][4] = {{0, 0, 0, 0}, {0, h, 0, 1}, {w, h, 1, 1}, {w, 0, 1, 0}};
        auto* out = static_cast<MaskVertex*>(vqd::gs_begin_quads(4, sizeof(MaskVertex)));
        // Without vertex memory the pass draws nothing, and gs_end_quads must not follow.
        if (out == nullptr) return;
        for (int i = 0; i < 4; ++i) {
            MaskVertex& q = out[i];
            q = {corners[i][0], corners[i][1], 0.0f, 0xFFFFFFFFu, corners[i][2], corners[i][3], 0.0f, 0.0f};
            // The mask is placed in target pixels here, without layout scaling, so it gets its own
            // coordinates beside those of the scene.
            ScreenMaskCoordinates(*m, w, h, false, q.x, q.y, q.mu, q.mv);
        }
        vqd::gs_end_quads();
        return;
    }
    char name[32];
    ColorGradingShaderName(mask, name);
    effect_draw::SetScreenCopyPixelProgram(name);
    CRenderTarget::DrawFull(0xFFFFFFFFu);
}

// Builds the glow in three steps: a thresholded copy in target 14, four blurred levels at half
// size each, and a weighted sum of all five added to the scene.
void CScreenEffectColorCorrect::DrawGlow() {
    // The combine pass needs a Gaussian of some width; a sigma at or below 0 keeps a narrow one.
    const float sigma = working.glowSigma > 0.0001f ? working.glowSigma : 0.0001f;
    float k[3][4];
    for (int i = 0; i < 4; ++i) {
        // A higher threshold gives a smaller constant: 51 gives 0.8, and 255 gives 0.
        k[0][i] = 1.0f - float(working.glowThreshold[i]) / 255.0f;
        k[1][i] = 16.0f * working.glowIntensity[i];
    }
    // The scales are rotated by one: entry 0 goes into the last lane, after entries 1 to 3.
    k[2][0] = working.glowScale[1];
    k[2][1] = working.glowScale[2];
    k[2][2] = working.glowScale[3];
    k[2][3] = working.glowScale[0];
    AoCompositeGlowFlag() = glowActive;
    effect_draw::SetEffectConstants(k, 3);
    vqd::gs_set_blend_mode(3);
    effect_draw::SetDepthMode(3);
    effect_draw::SetScreenCopyPixelProgram("ps_glow_pass0");
    const int32_t previous = CRenderTarget::Select(kGlowTarget);
    // The thresholded source, and in slot 1 what scene pass 13 collected (a plain texture when it drew nothing
    // or the tones switch the picture off).
    const int32_t source = GlowSource();
    if (source != kGlowQuietSource) {
        CRenderTarget::SetTextureFilter(source, 1);
        CRenderTarget::SetTextureAddress(source, 0, 0, 0);
    }
    CRenderTarget::SetTexture(source, 0);
    // The pass's flag is taken once: a frame whose pass 13 is skipped before its set-up has nothing collected.
    const int32_t second = GlowCollectedSource();
    CurrentScreenGlowRecord().flag = 0;
    if (second == kGlowQuietSource) {
        CRenderTarget::SetTextureAddress(kGlowQuietSource, 0, 0, 0);
        CRenderTarget::SetTextureFilter(kGlowQuietSource, 1);
        CRenderTarget::SetTexture(kGlowQuietSource, 1);
    } else {
        vqd::gs_set_texture_unit(1, int32_t(DefaultTextures[1]));
    }
    // The thresholding draw tells the backend that the glow is on; the bit goes with that one draw.
    if (glowActive != 0) vqd::gs_raise_glow_bit();
    CRenderTarget::DrawQuadEx(0.0f, 0.0f, kGlowWidth, kGlowHeight, 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    float w[3];
    // At i = 0 a sigma of 0 would divide zero by zero, which the floor above prevents. At the
    // floor the weights become 0.5, 0 and 0, so no blur is left.
    for (int i = 0; i < 3; ++i) w[i] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
    // The sum is doubled, so the three weights add up to 0.5 and a mirrored pair of them adds up
    // to 1, which keeps the brightness. Sigma 1 gives about 0.287, 0.174 and 0.039.
    const float sum = 2.0f * (w[0] + w[1] + w[2]);
    float weights[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) weights[i][j] = w[i] / sum;
    effect_draw::SetEffectConstants(weights, 3);
    effect_draw::SetPrograms("vs_glow_pass1", "ps_glow_pass1");
    for (uint32_t slot = 0; slot < 5; ++slot) vqd::gs_set_sampler_border_color(slot, 0);
    // Four levels, each blurred across into its half-width intermediate and down into the next level.
    for (int level = 0; level < 4; ++level) {
        // The size of the level being read. Level 0 goes from 512 x 256 through 256 x 256 to 256 x
        // 128, and level 3 ends at 32 x 16.
        const float lw = kGlowWidth / float(1 << level), lh = kGlowHeight / float(1 << level);
        const float across[1][4] = {{1.0f / lw, 0.0f, 0.0f, 0.0f}};
        effect_draw::SetDrawConstants(across, 1);
        CRenderTarget::Select(19 + level);
        CRenderTarget::SetTextureAddress(14 + level, 2, 2, 2);
        CRenderTarget::SetTextureFilter(14 + level, 1);
        CRenderTarget::SetTexture(14 + level, 0);
        CRenderTarget::DrawQuadEx(0.0f, 0.0f, lw * 0.5f, lh, 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        // Addressing goes back to 0 once the level has been read, since the combine pass samples
        // these targets again.
        CRenderTarget::SetTextureAddress(14 + level, 0, 0, 0);
        // The step is one texel of the intermediate, which still has the full height of the level
        // it came from.
        const float down[1][4] = {{0.0f, 1.0f / lh, 0.0f, 0.0f}};
        effect_draw::SetDrawConstants(down, 1);
        CRenderTarget::Select(15 + level);
        CRenderTarget::SetTextureAddress(19 + level, 2, 2, 2);
        CRenderTarget::SetTextureFilter(19 + level, 1);
        CRenderTarget::SetTexture(19 + level, 0);
        CRenderTarget::DrawQuadEx(0.0f, 0.0f, lw * 0.5f, lh * 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        CRenderTarget::SetTextureAddress(19 + level, 0, 0, 0);
    }
    // The scene target has to be selected again before the combine pass, or the sum would land in
    // the last level.
    CRenderTarget::Select(previous);
    vqd::gs_set_2d_screen_size(3.40282347e38f, 3.40282347e38f);
    // The levels are added back onto the scene: the additive state holds for this pass only.
    vqd::gs_set_additive_state(true);
    vqd::gs_set_blend_mode(3);
    effect_draw::SetScreenCopyPixelProgram("ps_glow_pass2");
    float combine[1][4] = {{working.glowCombine[0], working.glowCombine[1], working.glowCombine[2],
                            working.glowCombine[3]}};
    effect_draw::SetEffectConstants(combine, 1);
    for (int32_t slot = 0; slot < 5; ++slot) CRenderTarget::SetTexture(kGlowTarget + slot, slot);
    CRenderTarget::DrawFull(0xFFFFFFFFu);
    // Must be switched off again, or later draws would be added to the picture too.
    vqd::gs_set_additive_state(false);
}
