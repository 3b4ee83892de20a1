/*
 * Runs and draws the heart gauge that shows a hostess's affection, four points to a heart.
 * ChangeAffection writes the new level to her save record at once and sets it as the gauge's
 * target; PostUpdate then moves the displayed level towards it a quarter at a time, and Draw
 * paints the result at positions read from the layout. In a club the gauge is visible from the
 * start and leaves the stage particles to the manager. Elsewhere it loads its own particle
 * archive, fades in, and removes itself once the level has settled. Stepping and drawing both wait
 * until the textures and layout are ready.
 */
#include "src/minigame/01Cabaret/cabaret_heart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_archive_tex.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/msg/scenario_state.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/draw_node.h"
#include "engine/base/angle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/human.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {

constexpr int32_t kHeartCueCategory = 18;
constexpr uint32_t kCabaretHeartPassMask = 0x400000;  // scene pass 22
// The gauge waits for this count after settling. The counter then jumps to kHeartCloseRunning, and
// any non-zero value also stops new beats at maximum affection.
constexpr int32_t kHeartCloseStart = 30;
constexpr uint8_t kHeartCloseRunning = 60;

// With the frame rate halved, the close and idle counters advance by 2 per call, so their waits
// last the same time.
bool DoubledFrame() { return g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved(); }

// A protagonist without a cue bank yields cue 0, and nothing is played.
void PlayHeartCue(uint32_t kind) {
    const uint32_t cue = CabaretHeartCue(GetCurrentProtagonist(), kind);
    if (cue != 0) snd_cue::Play(cue, nullptr, 0, kHeartCueCategory);
}

// The world matrix of the human's "face" bone, the pose brought up to date; false without a face bone.
bool FaceBoneMatrix(Human* human, float out[16]) {
    Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    if (motion == nullptr || human->m_faceBone == 0) return false;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr || !stack->push()) return false;
    // The bone is loaded over an identity matrix on a pushed level, so the result holds no
    // leftover transform. It has to be copied out before the pop.
    stack->load_identity();
    motion->LoadBoneMatrixUpdated(human->m_faceBone);
    std::memcpy(out, stack->top, 16 * sizeof(float));
    stack->pop();
    return true;
}

// The heading of camera 1 (0 without one).
int32_t ViewHeading() {
    // A dynamic_cast of a null pointer gives null, so a missing camera manager falls through to
    // heading 0.
    const auto* cameras = dynamic_cast<const CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr;
    return camera != nullptr ? camera->GetHeading() : 0;
}

// Calls f on every human the hostess is shown by: in a club the actor of `role` (null when it is gone), else
// every live human of her model, for hostesses 0-9 only.
template <class F>
void ForEachHostessHuman(const CActCabaretHeart& heart, int32_t role, F f) {
    if (const CActCabaretManager* club = GetCabaretManager()) {
        const int32_t id = club->param.GetActorEntityId(role);
        Entity* e = id != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
        // The cast also gives null for an entity that is not a Human, so f has to accept null.
        // Outside a club it gets only live humans, possibly several.
        f(dynamic_cast<Human*>(e));
        return;
    }
    if (heart.hostess < 0 || heart.hostess >= 10 || g_pEntityManager == nullptr) return;
    for (uint32_t n = 0;; ++n) {
        Human* h = g_pEntityManager->FindNthHumanByModelName(heart.modelNames[heart.hostess], n);
        if (h == nullptr) return;
        f(h);
    }
}

}  // namespace

// The protagonist picks the upper 16 bits and the kind fills the lower ones: protagonist 1 with
// kind 0x20 gives 0x05860020. Other protagonists get 0, meaning no cue.
uint32_t CabaretHeartCue(int32_t protagonist, uint32_t kind) {
    switch (protagonist) {
    case 0: return 0x02560000u | kind;
    case 1: return 0x05860000u | kind;
    case 3: return 0x05870000u | kind;
    default: return 0;
    }
}

// All three levels start equal, so a fresh gauge has nothing to count through. A maximum of 40
// gives 10 hearts.
void CabaretHeartGauge::Reset(int32_t affection, int32_t maximum) {
    settled = target = display = int8_t(affection);
    hearts = int8_t(std::clamp(maximum / 4, 0, kCabaretHeartMaxHearts));
    addedHearts = 0;
}

void CabaretHeartGauge::SetMaximum(int32_t maximum) {
    const int32_t count = std::clamp(maximum / 4, 0, kCabaretHeartMaxHearts);
    // Worked out before the old count is overwritten. Raising the maximum from 40 to 60 takes 10
    // hearts to 15, a difference of 5 before the clamp; a lower maximum adds none.
    addedHearts = int8_t(std::clamp(count - hearts, 0, kCabaretHeartNewHearts));
    hearts = int8_t(count);
    for (float& a : newHeartAlpha) a = 0.0f;
}

// Returns true once the gauge has faded out completely. The wait counts only while the level has
// reached its target, the last quarter is full and the fade-in is over: 30 calls, or 15 with
// doubled frames. After that, closing stays set and each call lowers alpha.
bool CabaretHeartGauge::StepClosing(bool doubled) {
    if (!closing) {
        if (display != target || fill < 255.0f || fadedIn != 1) return false;
        closeCounter = uint8_t(closeCounter + (doubled ? 2 : 1));
        if (closeCounter < kHeartCloseStart) return false;
        closeCounter = kHeartCloseRunning;
        closing = true;
    }
    alpha -= kCabaretHeartFadeStep;
    if (alpha < 0.0f) {
        alpha = 0.0f;
        return true;
    }
    return false;
}

bool CabaretHeartGauge::StepFadeIn() {
    alpha += kCabaretHeartFadeStep;
    if (alpha > 255.0f) {
        // Set to exactly 255 because StepLevel compares for equality; the level does not move
        // until the gauge is fully visible.
        alpha = 255.0f;
        fadedIn = 1;
    }
    if (addedHearts == 0) return false;
    for (float& a : newHeartAlpha) {
        a = std::clamp(a + 4.0f, 0.0f, 255.0f);
        // Staggers the new hearts. Each gains 4 per call and reaches 64 on its 16th step; only
        // then does the next one take its first step.
        if (a < 64.0f) break;
    }
    for (float a : newHeartAlpha)
        if (a < 255.0f) return false;
    // Clearing the count makes the true result come once per batch of new hearts.
    addedHearts = 0;
    return true;
}

// fill is the opacity of the last shown quarter. Going up, a full quarter advances display and the
// new one starts at 0; going down, the quarter fades to 0 before display drops. From 7 to 8, the
// first call shows quarter 8 empty and marks the second heart completed, and later calls fill it.
void CabaretHeartGauge::StepLevel() {
    if (alpha != 255.0f) return;
    if (display == target) {
        fill = std::min(fill + kCabaretHeartFadeStep, 255.0f);
        settled = target;
    } else if (display < target) {
        fill += kCabaretHeartFadeStep;
        if (fill > 255.0f) {
            ++display;
            fill = 0.0f;
            if (display % 4 == 0) heartCompleted = 1;
        }
    } else {
        fill -= kCabaretHeartFadeStep;
        if (fill < 0.0f) {
            --display;
            fill = 255.0f;
        }
    }
}

// The scale swings between 1.1 at 90 degrees and 0.9 at 270.
float CabaretHeartGauge::PulseScale() const {
    return (pulseFlag & 1u) != 0 ? 1.0f + 0.1f * std::sin(float(pulseAngle) * 3.14159265f / 180.0f) : 1.0f;
}

void CabaretHeartGauge::StepBeats(int32_t maximum, bool doubled, CabaretHeartRow& row) {
    const int32_t full = std::clamp<int32_t>(display / 4, 0, kCabaretHeartMaxHearts);
    const int32_t last = full - 1;
    const bool atMaximum = display == maximum;
    if (full > 0) {
        // Idle time counts only while the first and last full hearts are both at rest, so a ripple
        // still running does not bring the next one closer.
        if (row.AtRest(0) && row.AtRest(last)) idleTimer += doubled ? 2 : 1;
        if (row.AtRest(last) && atMaximum && fill >= 255.0f) pulseFlag |= 1u;
        if ((pulseFlag & 1u) != 0) {
            // A turn takes 72 calls. Below the maximum the pulse stops only at angle 0, where the
            // scale is exactly 1, so the size does not jump.
            pulseAngle = (pulseAngle + 5) % 360;
            if (row.AtRest(0) && !atMaximum && pulseAngle == 0) pulseFlag &= ~1u;
        }
        for (int32_t i = 0; i < full; ++i) {
            // A heart just completed is left out so that it is still at rest for the completion
            // animation below.
            if (i == last && heartCompleted != 0) continue;
            // Angles 280 to 355 cover 16 calls, each of which rewinds the animation; it runs on
            // once the angle wraps to 0.
            if (atMaximum) {
                // Every heart beats once per turn of the pulse.
                if (closeCounter == 0 && pulseAngle > 279) row.Play(i, kCabaretHeartBeatAnim);
            } else if (i == 0) {
                if (row.AtRest(0) && idleTimer > 600) {
                    idleTimer = 0;
                    row.Play(0, kCabaretHeartBeatAnim);
                }
            } else if (row.AtRest(i) && row.PlayingPast(i - 1, 10.0f)) {
                row.Play(i, kCabaretHeartBeatAnim);
            }
        }
    }
    if (heartCompleted != 0) {
        if (last >= 0 && row.AtRest(last)) row.Play(last, kCabaretHeartCompleteAnim);
        // Cleared even when the heart was busy, in which case the completion animation is dropped
        // rather than delayed.
        heartCompleted = 0;
    }
}

namespace {

// The gauge's heart objects; a heart not made yet is at rest and takes no animation.
class HeartObjects final : public CabaretHeartRow {
public:
    // Holds a reference to the array, not copies of its pointers, so a row built before
    // MakeHeartObjects also sees the objects made by it.
    explicit HeartObjects(CSEObj* const (&hearts)[kCabaretHeartMaxHearts]) : m_hearts(hearts) {}
    bool AtRest(int32_t i) const override {
        const CSEObj* o = At(i);
        return o == nullptr || o->IsFinished();
    }
    bool PlayingPast(int32_t i, float frame) const override {
        const CSEObj* o = At(i);
        return o != nullptr && !o->IsFinished() && o->m_time > frame;
    }
    void Play(int32_t i, int32_t anim) override {
        if (CSEObj* o = At(i)) {
            o->SetAnim(anim, kCseAnimRawIndex);
            o->m_time = 0.0f;
        }
    }

private:
    CSEObj* At(int32_t i) const { return i >= 0 && i < kCabaretHeartMaxHearts ? m_hearts[i] : nullptr; }
    CSEObj* const (&m_hearts)[kCabaretHeartMaxHearts];
};

// The screen positions of the layout object's nodes addressed as i x 256 (top-level sibling i, number 0),
// evaluated now; 0 for a node the object does not have.
void LayoutNodeCentres(CSEObj* anchors, const int32_t* siblings, int32_t count, float (*out)[2]) {
    // All nodes are attached first so that a single Evaluate fills them. Sibling 5 is addressed as
    // 0x500.
    for (int32_t k = 0; k < count; ++k) {
        out[k][0] = out[k][1] = 0.0f;
        anchors->AttachNodePosition(uint32_t(siblings[k]) << 8, out[k], 1);
    }
    anchors->Evaluate();
}

// All twenty heart anchors.
struct HeartAnchors {
    explicit HeartAnchors(CSEObj* anchors) {
        int32_t siblings[kCabaretHeartMaxHearts];
        for (int32_t i = 0; i < kCabaretHeartMaxHearts; ++i) siblings[i] = i;
        LayoutNodeCentres(anchors, siblings, kCabaretHeartMaxHearts, at);
    }
    float at[kCabaretHeartMaxHearts][2];
};

}  // namespace

void CActCabaretHeart::MakeHeartObjects() {
    CSEObj* anchors = layout != nullptr ? layout->GetObj(0) : nullptr;
    if (anchors == nullptr) return;
    bool missing = false;
    // Checked first so that the anchors are not evaluated on every update once all twenty objects
    // exist.
    for (const CSEObj* o : hearts) missing = missing || o == nullptr;
    if (!missing) return;
    const HeartAnchors nodes(anchors);
    for (int32_t i = 0; i < kCabaretHeartMaxHearts; ++i) {
        if (hearts[i] != nullptr) continue;
        CSEObj* o = new CSEObj(layout->GetSlot(), 1, 0);
        o->SetPosition(nodes.at[i][0], nodes.at[i][1]);
        o->SetScale(1.0f, 1.0f);
        o->SetHidden(0);
        // Resting in the final pose of its first animation.
        o->SetAnim(kCabaretHeartCompleteAnim, kCseAnimRawIndex);
        // At the end time the object counts as finished, so it is at rest and open to beats
        // instead of playing the completion animation when it appears.
        if (o->m_record != nullptr) o->m_time = float(o->m_record->GetAnimEnd(kCabaretHeartCompleteAnim));
        hearts[i] = o;
    }
}

void CActCabaretHeart::PlaceHeartObjects() {
    CSEObj* anchors = layout != nullptr ? layout->GetObj(0) : nullptr;
    if (anchors == nullptr) return;
    const bool hold = g_pActionManager != nullptr && g_pActionManager->m_gameMode == kCabaretHeartHoldMode;
    const HeartAnchors nodes(anchors);
    for (int32_t i = 0; i < kCabaretHeartMaxHearts; ++i) {
        CSEObj* o = hearts[i];
        if (o == nullptr) continue;
        // The flag is rewritten on each draw, so the hearts are released as soon as the game
        // leaves the hold mode.
        o->m_flags = hold ? (o->m_flags | kCseHeld) : (o->m_flags & ~kCseHeld);
        o->SetPosition(nodes.at[i][0], nodes.at[i][1]);
    }
}

CActCabaretHeart::CActCabaretHeart(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    hostess = FindFlaggedCurrentHostess();
    record = GetHostessRecordBytes(hostess);
    // Both allocations are made under heap category 2; the pop has to stay paired with this push.
    vqd::heap_push_category(2, 0);
    archive = new CFileArchiveTex(kCabaretHeartArchivePath, 2, 0, nullptr, 0, false, true);
    layout = new CCSEObjAll("pjs_kyaba", 0);
    vqd::heap_pop_category();
    if (record != nullptr) {
        const HostessSaveRecord r(record);
        gauge.Reset(r.Affection(), r.MaxAffection());
    }
    gauge.fill = 255.0f;
    // In a club the gauge appears at full strength; elsewhere it starts invisible and StepFadeIn
    // brings it up.
    gauge.alpha = GetCabaretManager() != nullptr ? 255.0f : 0.0f;
    // Names count from 1: hostess 0 gets cb01, hostess 9 gets cb10.
    for (int32_t h = 0; h < 10; ++h) std::snprintf(modelNames[h], sizeof modelNames[h], "c_et_cb%02d_001", h + 1);
    if (GetCabaretManager() == nullptr)
        if (CActionPtcMan* ptc = GetPtcManager()) ptc->LoadStageArchive(kCabaretHeartParticleArchive);
}

CActCabaretHeart::~CActCabaretHeart() {
    // The heart objects were made on the layout's slot, so they go before the layout does.
    for (CSEObj*& o : hearts) {
        delete o;
        o = nullptr;
    }
    delete archive;
    delete layout;
    // In a club the manager owns the stage archive and clears the particles itself.
    if (GetCabaretManager() == nullptr)
        if (CActionPtcMan* ptc = GetPtcManager()) {
            if (CPtcInstance* p = faceParticle.get()) ptc->Kill(p);
            ptc->UnloadStageParticles();
        }
    faceParticle.reset(nullptr);
}

// True only when loading has ended badly. While the archive is still loading, both this and
// ResourcesReady are false, and the gauge keeps waiting.
bool CActCabaretHeart::ResourcesFailed() const {
    return (archive != nullptr && archive->IsLoaded() && archive->result != 1) ||
           (layout != nullptr && layout->HasFailed());
}

bool CActCabaretHeart::ResourcesReady() {
    if (archive == nullptr || !archive->IsLoaded() || archive->result != 1 || layout == nullptr) return false;
    // Each handle is looked up until it is found. A missing texture does not hold back readiness;
    // Draw tests the handles itself.
    if (heartTexture < 0) heartTexture = archive->FindTexture("heart");
    if (backTexture < 0) backTexture = archive->FindTexture("heart_back");
    return layout->IsBuilt() || layout->Setup(0) == 1;
}

void CActCabaretHeart::PostUpdate() {
    const bool inClub = GetCabaretManager() != nullptr;
    if (!ResourcesReady()) {
        // A gauge whose textures or layout cannot load would wait for ever outside a club: it goes at once.
        if (!inClub && ResourcesFailed()) Kill();
        return;
    }
    // Without a record, or on a free visit, the gauge neither moves nor is drawn.
    if (record == nullptr || CScenarioState::TestNamedFlag(kClubFlagFreeVisit, 1) != 0) return;
    if (!inClub && !StepOutsideParticle()) return;
    // Runs before the fade-in, which is skipped while closing; otherwise each call would add back
    // the alpha just taken away.
    if (!inClub && gauge.StepClosing(DoubledFrame())) {
        Kill();
        return;
    }
    HeartObjects row(hearts);
    // Kept aside because StepFadeIn zeroes the count on the call that reports the new hearts
    // complete.
    const int32_t added = gauge.addedHearts;
    if (!gauge.closing && gauge.StepFadeIn()) {
        // The new containers have all appeared: they beat once together.
        for (int32_t i = gauge.hearts - added; i < gauge.hearts; ++i) row.Play(i, kCabaretHeartBeatAnim);
        PlayHeartCue(0x20);
    }
    gauge.StepLevel();
    MakeHeartObjects();
    gauge.StepBeats(HostessSaveRecord(record).MaxAffection(), DoubledFrame(), row);
    TrackHostessFace();
}

// Returns false while the stage particles are still loading, which holds back the whole gauge so
// that the effect and the fade-in begin together.
bool CActCabaretHeart::StepOutsideParticle() {
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc != nullptr && !CabaretStageParticlesReady()) return false;
    if ((flags & kCabaretHeartParticleStarted) == 0 && !faceParticle && preparedParticle != -1) {
        if (ptc != nullptr) faceParticle.reset(ptc->PlayAttached(uint32_t(preparedParticle), preparedMatrix));
        // Marks the attempt, not its success, so the prepared effect is tried once.
        flags |= kCabaretHeartParticleStarted;
    }
    if (ScreenFadeIsDone()) {
        // Jumps to the final level instead of counting through the remaining quarters, which also
        // lets StepClosing begin its wait.
        gauge.display = gauge.target;
        if (ptc != nullptr) {
            if (CPtcInstance* p = faceParticle.get()) ptc->Kill(p);
            ptc->UnloadStageParticles();
        }
    }
    return true;
}

void CActCabaretHeart::TrackHostessFace() {
    ForEachHostessHuman(*this, 1, [this](Human* h) { TrackFaceEffect(h); });
}

void CActCabaretHeart::StartFaceEffect(Human* human, int32_t step) {
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    if (CPtcInstance* p = faceParticle.get()) ptc->Kill(p);
    float m[16];
    // If the old effect is still held after Kill, no new one starts, so two never overlap.
    if (faceParticle || !FaceBoneMatrix(human, m)) return;
    // Keep the bone's place and scale, face the camera's way rather than the head's.
    float length[3];
    // The length of each of the first three rows is the bone's scale on that axis. It is measured
    // before those rows are replaced by a turn about the vertical axis.
    for (int r = 0; r < 3; ++r)
        length[r] = std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] + m[4 * r + 2] * m[4 * r + 2]);
    const int32_t heading = ViewHeading();
    const float c = vqd::angle16_cos(heading), s = vqd::angle16_sin(heading);
    const float turned[12] = {c * length[0], 0, -s * length[2], 0, 0, length[1], 0, 0, s * length[0], 0, c * length[2], 0};
    // Copies 12 floats only, so the last row, with the bone's position, stays in place.
    std::memcpy(m, turned, sizeof turned);
    if (GetCabaretManager() != nullptr) {
        if (step != 0)
            faceParticle.reset(ptc->PlayWithMatrix(step > 0 ? kCabaretFaceRiseInClub : kCabaretFaceFallInClub, m));
        return;
    }
    // Outside a club the particle archive may not be loaded yet, so the choice and matrix are
    // stored for StepOutsideParticle. A step of 0 stores -1, for no effect.
    preparedParticle = step > 0 ? kCabaretFaceRise : step < 0 ? kCabaretFaceFall : -1;
    std::memcpy(preparedMatrix, m, sizeof m);
}

void CActCabaretHeart::TrackFaceEffect(Human* human) {
    CPtcInstance* p = faceParticle.get();
    float m[16];
    // The bone test comes last, so the pose is brought up to date only when there is an effect to
    // move.
    if (GetPtcManager() == nullptr || p == nullptr || !FaceBoneMatrix(human, m)) return;
    p->SetMatrix(m);
}

// Ten hearts to a row, with an extra gap after the fifth. Heart 17 is in column 7 of the second
// row: x + 7 steps + the gap, y + one row step.
void CabaretHeartPlacement::HeartCentre(int32_t i, float& outX, float& outY) const {
    const int32_t column = i % 10;
    outX = x + step * float(column) + (column >= 5 ? groupGap : 0.0f);
    outY = y + rowStep * float(i / 10);
}

namespace {

void DrawHeartSprite(float x, float y, float size, int32_t texture, const float* uv, float alpha) {
    CSprite s;
    s.SetBlendMode(2);
    s.SetPosition(x, y, 0x9000);
    s.SetSize(size, size);
    s.SetUvMode(85);
    s.SetUv(uv[0], uv[1], uv[2], uv[3]);
    s.SetTextureHandle(texture);
    // White with the alpha in the top byte, so the texture keeps its own colours.
    s.SetColor((uint32_t(std::clamp(alpha, 0.0f, 255.0f)) << 24) | 0xFFFFFFu);
    s.Draw();
}

}  // namespace

void CabaretDrawHearts(const CabaretHeartGauge& gauge, const CabaretHeartPlacement& at, int32_t heartTexture,
                       int32_t backTexture, float pulseScale) {
    static constexpr float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const int32_t hearts = std::clamp<int32_t>(gauge.hearts, 0, kCabaretHeartMaxHearts);
    const int32_t added = std::clamp<int32_t>(gauge.addedHearts, 0, kCabaretHeartNewHearts);
    for (int32_t i = 0; i < hearts; ++i) {
        float x, y;
        at.HeartCentre(i, x, y);
        float alpha = gauge.alpha, scale = pulseScale;
        // Index among the new hearts, negative for old ones: with 15 hearts and 5 added, heart 10
        // is new heart 0.
        const int32_t newest = i - (hearts - added);
        if (newest >= 0) {
            alpha = gauge.newHeartAlpha[newest];
            // The new container swells as it appears: half size at alpha 0, one and a half times
            // at 170, normal size at 255.
            scale *= 1.0f + 0.5f * std::cos((alpha / 255.0f * 270.0f - 180.0f) * 3.14159265f / 180.0f);
        }
        DrawHeartSprite(x, y, kCabaretHeartSize * scale, backTexture, kWhole, alpha);
    }
    // Never more quarters than there are containers to hold them.
    const int32_t quarters = std::clamp<int32_t>(gauge.display, 0, 4 * hearts);
    // Quarter q mod 4: upper-left, lower-left, upper-right, lower-right.
    static constexpr float kQuarterUv[4][4] = {
        {0.0f, 0.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}};
    for (int32_t q = 0; q < quarters; ++q) {
        float x, y;
        at.HeartCentre(q / 4, x, y);
        const float half = kCabaretHeartSize * pulseScale * 0.5f;
        const float* uv = kQuarterUv[q % 4];
        // Each quarter is half a heart wide, so its centre lies a quarter of the heart's size from
        // the heart's centre, on the side given by its UVs.
        const float cx = x + (uv[0] < 0.5f ? -half : half) * 0.5f, cy = y + (uv[1] < 0.5f ? -half : half) * 0.5f;
        // Only the last quarter carries the fill. With display 6 that is q = 5, the lower-left of
        // the second heart. While closing, all quarters fade together.
        const float alpha = q == quarters - 1 && !gauge.closing ? gauge.fill / 255.0f * gauge.alpha : gauge.alpha;
        DrawHeartSprite(cx, cy, half, heartTexture, uv, alpha);
    }
}

void CActCabaretHeart::Draw() {
    if (!ResourcesReady() || record == nullptr || CScenarioState::TestNamedFlag(kClubFlagFreeVisit, 1) != 0) return;
    CSEObj* anchors = layout->GetObj(0);
    if (anchors == nullptr || heartTexture < 0 || backTexture < 0) return;
    // Nodes 0, 1, 4, 5 and 10: the first heart, the step, the gap between groups and the row step.
    static constexpr int32_t kPlacementNodes[5] = {0, 1, 4, 5, 10};
    float node[5][2];
    LayoutNodeCentres(anchors, kPlacementNodes, 5, node);
    CabaretHeartPlacement at;
    at.x = node[0][0];
    at.y = node[0][1];
    at.step = node[1][0] - node[0][0];
    // The distance across the gap less one normal step: with nodes 4 and 5 at 100 and 130 and a
    // step of 20, the gap is 10.
    at.groupGap = (node[3][0] - node[2][0]) - at.step;
    at.rowStep = node[4][1] - node[0][1];
    PlaceHeartObjects();
    CabaretDrawHearts(gauge, at, heartTexture, backTexture, gauge.PulseScale());
}

uint32_t CActCabaretHeart::Query(uint32_t*) { return 1; }

void CActCabaretHeart::CreateDrawNode() { new CDrawBase(this, nullptr, kCabaretHeartPassMask, 1); }

// On a free visit, or after the final story word, the step does not count, yet the cue and face
// effect still follow it. The level is held between 0 and the cap: 39 plus 3 under a cap of 40
// gives 40.
void CActCabaretHeart::ChangeAffection(int32_t step) {
    if (record == nullptr) return;
    HostessSaveRecord r(record);
    int32_t level = r.Affection();
    if (CScenarioState::TestNamedFlag(kClubFlagFreeVisit, 1) == 0 && !HostessStoryHolds(hostess, kStoryFinalReached))
        level += step;
    level = std::clamp(level, 0, std::max<int32_t>(r.MaxAffection(), 0));
    r.SetAffection(level);
    gauge.target = int8_t(level);
    if (step > 0) PlayHeartCue(0x1F);
    // The face that shows the change: the talking actor's in a club, else the hostess's own model.
    const CActCabaretManager* club = GetCabaretManager();
    ForEachHostessHuman(*this, club != nullptr ? club->GetSpeakerRole() : 1,
                        [this, step](Human* h) { StartFaceEffect(h, step); });
}

// Changes the display only; RaiseAffectionCap has already stored the cap in the record. This cue
// plays at once, the one in PostUpdate when the new hearts have all appeared.
void CActCabaretHeart::SetMaxAffection(int32_t maximum) {
    gauge.SetMaximum(maximum);
    PlayHeartCue(0x21);
}
