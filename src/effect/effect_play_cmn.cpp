/*
 * Holds the common timeline element and plays the simple effect kinds. Setup checks a parameter
 * block, copies its two data parts to the heap and brings embedded curves to host order; IsActive
 * tests the time window, Update looks the type up in a table and runs its player, and Stop undoes
 * lasting changes and frees the copies. Most players write a value to some scene object, and the
 * stage wind is the one whose earlier settings are saved in the element and put back. Two free
 * functions work on raw records instead of elements, so files can be requested and waited for
 * before an element plays.
 */
#include "src/effect/effect_play_cmn.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_play_parent.h"
#include "src/effect/effect_play_screen.h"
#include "src/cse/layout.h"
#include "src/effect/effect_play_scene_state.h"
#include "src/entity/entity_detail_flag.h"
#include "src/human_light_tint.h"
#include "src/mission/camera_target.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/scene_view_object.h"
#include "src/scene/water.h"
#include "src/scene/water_plane.h"
#include "src/stage/stage_wind.h"
#include "src/stage_parts/stage_parts_car.h"

namespace {
namespace effect_play_cmn {

constexpr int32_t kStageActionId = 7;
constexpr int32_t kTalkActionId = 37;
constexpr int32_t kTalkTable = 16;
constexpr int32_t kTalkTableRetry = 17;
constexpr int32_t kStageWindType = 1037;
constexpr int32_t kDetailType = 1059;
constexpr int32_t kDrawFlagLightTint = 11;
constexpr int32_t kGradationType = 1010;

// Kinds whose extra data carries big-endian curves after their parameters: the parameter bytes, and
// whether a second curve may follow the first.
struct CurveKind {
    int32_t type;
    uint32_t parameterBytes;
    bool secondCurve;
};
constexpr CurveKind kCurveKinds[] = {
    {1001, 320, true}, {1005, 76, true}, {1006, 52, true}, {1008, 16, false}, {1010, 344, false}, {1011, 76, false},
};

// Swaps whole words and leaves a shorter tail alone: 10 bytes swap the words at 0 and 4 and keep
// the last two. A second call would undo the first, so each curve must pass through here once per
// copy.
void SwapWords(uint8_t* p, uint32_t bytes) {
    for (uint32_t at = 0; at + 4 <= bytes; at += 4) {
        uint32_t v = 0;
        std::memcpy(&v, p + at, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p + at, &v, 4);
    }
}

// Reads a host-order word at any alignment. There is no bounds check, so the caller must have made
// sure that offset + 4 bytes exist.
uint32_t Word(const uint8_t* p, uint32_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, p + offset, 4);
    return v;
}

// Brings the curves of the private extra-data copy to host order. A curve block that does not fit the extra
// data is dropped (its size and flags cleared), so no reader walks past the copy.
void SwapCurves(int32_t type, uint8_t* extra, uint32_t extraSize) {
    const CurveKind* kind = nullptr;
    for (const CurveKind& k : kCurveKinds)
        if (k.type == type) kind = &k;
    if (kind == nullptr || extra == nullptr || extraSize < kEffectExtraHeadBytes) return;
    // The head words are already in host order; only the curve data behind the parameters is
    // swapped.
    uint32_t flags = Word(extra, 8);
    const uint32_t curveBytes = Word(extra, 12);
    // An older gradation block (its size in the head's word at 16) is shorter: its curve follows it directly.
    uint32_t parameterBytes = kind->parameterBytes;
    if (type == kGradationType && extraSize >= kEffectExtraHeadBytes)
        if (const uint32_t old = OldGradationBytes(Word(extra, 16)); old != 0) parameterBytes = old;
    // For type 1005 the first curve starts 76 bytes after the head. With 40 curve bytes a second
    // curve would start at head + 116.
    const uint32_t first = kEffectExtraHeadBytes + parameterBytes;
    // Stays at the end of the parameters when the first curve's flag is off, so a second curve on
    // its own is taken to start there.
    uint32_t after = first;
    if ((flags & kEffectExtraCurveFlag) != 0) {
        // Testing first against the size beforehand keeps the unsigned subtraction from wrapping.
        if (first <= extraSize && curveBytes <= extraSize - first) {
            SwapWords(extra + first, curveBytes);
            after = first + curveBytes;
        } else {
            // The second curve is dropped too, because its start is known only from the size of
            // the first.
            flags &= ~(kEffectExtraCurveFlag | kEffectExtraSecondCurveFlag);
            const uint32_t zero = 0;
            std::memcpy(extra + 8, &flags, 4);
            std::memcpy(extra + 12, &zero, 4);
            return;
        }
    }
    // The second curve runs from the first one's end to the end of the extra data.
    if (kind->secondCurve && (flags & kEffectExtraSecondCurveFlag) != 0 && after <= extraSize)
        SwapWords(extra + after, extraSize - after);
}

bool StageExists() { return GetActionById(kStageActionId) != nullptr; }

// The block of a record and its sizes, when the head and both data blocks lie inside it.
struct RecordView {
    // The pointers lead into the caller's record, which must outlive the view. Some fields may be
    // filled even when the checks fail, so valid has to be tested before anything else is used.
    const uint8_t* block = nullptr;
    int32_t type = 0;
    float start = 0.0f;
    uint32_t kindSize = 0;
    uint32_t extraSize = 0;
    const uint8_t* kind = nullptr;
    const uint8_t* extra = nullptr;
    bool valid = false;

    explicit RecordView(const uint8_t* record) {
        if (record == nullptr) return;
        const EffectElementHead h = ReadEffectElementHead(record);
        if (h.size < kEffectCmnHeadBytes) return;
        block = record + kEffectElementHeadBytes;
        type = h.type;
        std::memcpy(&start, block, 4);
        kindSize = Word(block, 8);
        extraSize = Word(block, 12);
        // Added in 64 bits, since two large 32-bit sizes could wrap to a small sum and pass the
        // test. The size in the element head is measured from the block, not from the record.
        const uint64_t need = uint64_t(kEffectCmnHeadBytes) + kindSize + extraSize;
        if (need > h.size) return;
        kind = block + kEffectCmnHeadBytes;
        extra = kind + kindSize;
        valid = true;
    }
    int32_t KindColumn() const {
        if (kindSize < 8) return -1;
        int32_t c = -1;
        std::memcpy(&c, kind + 4, 4);
        return c;
    }
    int32_t ExtraColumn() const {
        if (extraSize < 28) return -1;
        int32_t c = -1;
        std::memcpy(&c, extra + 24, 4);
        return c;
    }
};

// The effect-file cell a record needs: false when it needs none.
bool ResourceCell(const RecordView& v, int32_t* row, int32_t* column) {
    // Row and column come from the type and its data. A column of -1, stored or returned for data
    // too short to hold one, means there is no file, and the result is false.
    switch (v.type) {
        case kEffectPlayParticleFile: *row = 18; *column = v.extraSize > 0 ? v.ExtraColumn() : -1; break;
        case 1023: *row = 11; *column = v.KindColumn(); break;
        case 1024: *row = 12; *column = v.KindColumn(); break;
        case kEffectPlayIntroduction: *row = kEffectFileCaptionRow; *column = v.KindColumn(); break;
        default: return false;
    }
    return *column != -1;
}

}  // namespace effect_play_cmn
}  // namespace

// The kinds the common element plays itself, by type id.
struct EffectCmnKinds {
    using Play = void (*)(CEffectPlayCmn& e, float time, CEffectPlayParentBase* parent);
    struct Entry {
        int32_t type;
        // Update compares this with the element's kind data before calling the player, so a player
        // may read up to this many bytes unchecked. It must grow with the highest offset read:
        // ShaderVector copies 16 bytes from offset 4 and therefore needs 20. Data that only some
        // variants carry is tested with HasKind inside the player.
        uint32_t kindBytes;  // kind data the kind reads
        Play play;
    };

    static void Talk(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        auto* talk = dynamic_cast<CCCC*>(GetActionById(effect_play_cmn::kTalkActionId));
        if (talk == nullptr) return;
        const uint32_t speaker = uint32_t(e.KindInt(4));
        const uint32_t partner = uint32_t(e.KindInt(8));
        talk->ResetRequest();
        // A result of 0 from the first table leads to one more try with the second, for the same
        // speaker and partner.
        if (talk->RequestTalk(speaker, 0, effect_play_cmn::kTalkTable, partner, 0) == 0)
            talk->RequestTalk(speaker, 0, effect_play_cmn::kTalkTableRetry, partner, 0);
    }
    static void DrawFlag(CEffectPlayCmn& e, float, CEffectPlayParentBase* parent) {
        if (parent != nullptr) parent->RequestDrawFlag(uint16_t(uint32_t(e.KindInt(4)) & 0xFFFFu));
        // The tint needs 32 bytes while the table asks for 8. A short record with flag 11 still
        // requests the draw flag but leaves the tint unchanged.
        if (e.KindInt(4) == effect_play_cmn::kDrawFlagLightTint && e.HasKind(32)) {
            const float scale[4] = {e.KindFloat(8), e.KindFloat(12), e.KindFloat(16), 0.0f};
            const float offset[4] = {e.KindFloat(20), e.KindFloat(24), e.KindFloat(28), 0.0f};
            SetHumanLightTint(scale, offset);
        }
    }
    static void SortBias(CEffectPlayCmn& e, float, CEffectPlayParentBase* parent) {
        if (parent != nullptr) parent->SetSortDepthBias(e.KindFloat(4));
    }
    static void RippleStrength(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        if (CRippleManager* ripples = CRippleManager::Get()) ripples->m_strength = e.KindFloat(4);
    }
    static void StageWind(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        CStageWind* wind = g_pStageWind;
        if (wind == nullptr) return;
        // The stage's own wind is saved before the first change and not again. Later updates would
        // otherwise store the effect's values as the ones to restore.
        if (!e.m_wind.saved) {
            std::memcpy(e.m_wind.direction, wind->dir.baseDir, sizeof e.m_wind.direction);
            e.m_wind.minimum = wind->power.minimum;
            e.m_wind.maximum = wind->power.maxStrength;
            e.m_wind.period = wind->power.period;
            e.m_wind.saved = true;
        }
        const float direction[4] = {e.KindFloat(4), e.KindFloat(8), e.KindFloat(12), 0.0f};
        wind->dir.SetDirection(direction);
        // Keeps 0 <= minimum <= maximum: data of -2 and -5 gives 0 and 0, and 3 and 1 gives 3 and
        // 3. fmax also turns a NaN into the other operand.
        const float minimum = std::fmax(0.0f, e.KindFloat(16));
        wind->power.SetRange(minimum, std::fmax(minimum, e.KindFloat(20)));
        wind->SetPeriod(e.KindFloat(24));
    }
    static void WaterPlane(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        // With no matrix on the thread's stack the plane's values are used as they are.
        const float* m = stack != nullptr && stack->top != nullptr ? stack->top : kIdentity;
        const float nx = e.KindFloat(4), ny = e.KindFloat(8), nz = e.KindFloat(12);
        const float px = e.KindFloat(16), py = e.KindFloat(20), pz = e.KindFloat(24);
        // Row vectors: v x M, row 3 the translation.
        float n[3], p[3];
        for (int i = 0; i < 3; ++i) {
            n[i] = nx * m[i] + ny * m[4 + i] + nz * m[8 + i];
            p[i] = px * m[i] + py * m[4 + i] + pz * m[8 + i] + m[12 + i];
        }
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Written as a negation so that a NaN length is refused as well as 0; the previous plane
        // then stays in force.
        if (!(length > 0.0f)) return;
        for (float& c : n) c /= length;
        // The fourth value makes the plane equation 0 at the point. Under the identity, normal (0,
        // 2, 0) and point (5, 3, 1) give the plane (0, 1, 0, -3).
        const float plane[4] = {n[0], n[1], n[2], -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2])};
        WaterPlaneObject::SetPlane(plane);
    }
    static void ParticleOverride(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        if (CActionPtcMan* particles = GetPtcManager()) particles->SetOverridePair(e.KindFloat(4), e.KindFloat(8));
    }
    static void ShaderVector(CEffectPlayCmn& e, float, CEffectPlayParentBase* parent) {
        float v[4];
        std::memcpy(v, e.m_data.kind + 4, sizeof v);
        if (parent != nullptr) parent->SetShaderVector(v);
    }
    // The cut-scene keeps its reduced rate only while an element renews the request each frame.
    static void ReducedRate(CEffectPlayCmn&, float, CEffectPlayParentBase*) {
        if (CActionEvent* event = GetActionEvent()) event->RequestReducedRate();
    }
    static void HideOwner(CEffectPlayCmn&, float, CEffectPlayParentBase* parent) {
        if (parent != nullptr) parent->Hide();
    }
    // The value also stops and hides the street traffic while it is not 0 (cut-scenes clear the road).
    static void ProgramFloat(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        const float v = e.KindFloat(4);
        g_EffectCmnProgramFloat = v;
        // Truncated as an int store does; a value an int cannot hold still hides, NaN does not.
        const int32_t hidden = v != v ? 0 : v >= 2147483520.0f ? INT32_MAX : v <= -2147483648.0f ? INT32_MIN : int32_t(v);
        SetStreetCarsHidden(hidden);
    }
    static void ShaderScalar(CEffectPlayCmn& e, float time, CEffectPlayParentBase*) {
        // An exact match is meant: updates at any other time within the window leave the scalar as
        // it is.
        if (time == e.m_data.start) vqd::gs_set_shader_scalar(e.KindFloat(4));
    }
    static void Detail(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        // This player can only raise the flag. Stop lowers it, so it stays up after the window has
        // closed.
        if (effect_play_cmn::StageExists() && (e.KindInt(4) & 1) != 0) EntityDetailFlag = 1;
    }
    static void SceneView(CEffectPlayCmn& e, float, CEffectPlayParentBase*) { SceneViewObject::Recompute(e.KindInt(4)); }
    static void CameraFocus(CEffectPlayCmn& e, float, CEffectPlayParentBase*) {
        // A nonzero value takes the focus from the data, which needs 20 bytes; 0 follows the eye
        // of camera 1. If either source is missing, the old focus stays.
        if (e.KindInt(4) != 0) {
            if (!e.HasKind(20)) return;
            const float point[4] = {e.KindFloat(8), e.KindFloat(12), e.KindFloat(16), 0.0f};
            CameraTargetObject::SetFocus(point);
            return;
        }
        const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->CameraAt(1) : nullptr;
        if (camera == nullptr) return;
        float point[4];
        std::memcpy(point, camera->GetEye(), sizeof point);
        CameraTargetObject::SetFocus(point);
    }

    static constexpr Entry kTable[] = {
        {1004, 12, Talk},         {1026, 8, DrawFlag},      {1027, 8, SortBias},        {1035, 8, RippleStrength},
        {1037, 28, StageWind},    {1038, 28, WaterPlane},   {1041, 12, ParticleOverride}, {1043, 20, ShaderVector},
        {1047, 4, ReducedRate},   {1049, 4, HideOwner},     {1056, 8, ProgramFloat},  {1058, 8, ShaderScalar},    {1059, 8, Detail},
        {1061, 8, SceneView},     {1083, 8, CameraFocus},
    };
};

void MakeDefaultEffectAttachParams(EffectAttachParams* params) {
    // Clearing comes first, as it would wipe the values below. Elements 0, 5, 10 and 15 are the
    // diagonal, which makes the matrix an identity.
    std::memset(params, 0, sizeof *params);
    for (int i = 0; i < 4; ++i) params->matrix[i * 5] = 1.0f;
    params->bytes[1] = kEffectNoFighterSlot;
}

// A derived class's Stop cannot be reached from here, since the derived part is already destroyed.
// Cleanup such as releasing a caption picture needs an explicit Stop beforehand.
CEffectPlayCmn::~CEffectPlayCmn() { CEffectPlayCmn::Stop(); }

bool CEffectPlayCmn::Setup(const uint8_t* block, uint32_t size) {
    if (block == nullptr || size < kEffectCmnHeadBytes) return false;
    EffectCmnData head;
    std::memcpy(&head.start, block, 4);
    std::memcpy(&head.end, block + 4, 4);
    head.kindSize = effect_play_cmn::Word(block, 8);
    head.extraSize = effect_play_cmn::Word(block, 12);
    // Both data blocks must lie inside the parameter block.
    if (uint64_t(kEffectCmnHeadBytes) + head.kindSize + head.extraSize > size) return false;
    // No kind data is accepted, but the element then does not play: InWindow and Update both
    // refuse a null kind pointer. If the second allocation fails, the first buffer stays in m_data
    // until Stop frees it.
    if (head.kindSize > 0 && m_data.kind == nullptr) {
        m_data.kind = static_cast<uint8_t*>(vqd::heap_alloc_tagged(head.kindSize, "src/effect/effect_play_cmn", 135));
        if (m_data.kind == nullptr) return false;
    }
    if (head.extraSize > 0 && m_data.extra == nullptr) {
        m_data.extra = static_cast<uint8_t*>(vqd::heap_alloc_tagged(head.extraSize, "src/effect/effect_play_cmn", 150));
        if (m_data.extra == nullptr) return false;
    }
    m_data.start = head.start;
    m_data.end = head.end;
    m_data.kindSize = head.kindSize;
    m_data.extraSize = head.extraSize;
    if (m_data.kind != nullptr) std::memcpy(m_data.kind, block + kEffectCmnHeadBytes, head.kindSize);
    if (m_data.extra != nullptr) std::memcpy(m_data.extra, block + kEffectCmnHeadBytes + head.kindSize, head.extraSize);
    // Must follow the copy, which brings the curves in their stored byte order. m_typeId has to be
    // set before Setup, because it decides where the curves lie.
    effect_play_cmn::SwapCurves(m_typeId, m_data.extra, m_data.extraSize);
    return true;
}

// Gives 0 when the word is not wholly inside the data, which a caller cannot tell from a stored 0.
// With 12 bytes, offset 8 is read but offset 9 leaves only 3 and gives 0. The offset is compared
// first so the subtraction cannot wrap.
int32_t CEffectPlayCmn::KindInt(uint32_t offset) const {
    int32_t v = 0;
    if (m_data.kind != nullptr && offset <= m_data.kindSize && m_data.kindSize - offset >= 4)
        std::memcpy(&v, m_data.kind + offset, 4);
    return v;
}

float CEffectPlayCmn::KindFloat(uint32_t offset) const {
    float v = 0.0f;
    if (m_data.kind != nullptr && offset <= m_data.kindSize && m_data.kindSize - offset >= 4)
        std::memcpy(&v, m_data.kind + offset, 4);
    return v;
}

// The end is exclusive: a window of 10 to 20 includes 10 but not 20, and equal start and end make
// it empty.
bool CEffectPlayCmn::InWindow(float time) const {
    return m_data.kind != nullptr && m_data.start <= time && time < m_data.end;
}

bool CEffectPlayCmn::IsActive(float time) {
    const bool inside = InWindow(time);
    // The query doubles as the wind's cleanup, so it has to be called for times outside the window
    // too. Repeated calls do nothing once the wind is restored.
    if (!inside && m_typeId == effect_play_cmn::kStageWindType) RestoreWind();
    return inside;
}

void CEffectPlayCmn::RestoreWind() {
    if (!m_wind.saved) return;
    // The saved mark is already cleared, so if the wind is gone its old values are dropped and not
    // applied to a later one.
    m_wind.saved = false;
    CStageWind* wind = g_pStageWind;
    if (wind == nullptr) return;
    const float direction[4] = {m_wind.direction[0], m_wind.direction[1], m_wind.direction[2], 0.0f};
    wind->dir.SetDirection(direction);
    wind->power.SetRange(m_wind.minimum, m_wind.maximum);
    wind->SetPeriod(m_wind.period);
}

int32_t CEffectPlayCmn::Update(float time, const void*, const float*, int32_t, CEffectPlayParentBase* parent, int32_t) {
    if (m_data.kind == nullptr) return 0;
    const int32_t type = m_typeId;
    for (const EffectCmnKinds::Entry& k : EffectCmnKinds::kTable)
        if (k.type == type) {
            // Data shorter than the kind needs means nothing is played. Types not in the table
            // also pass through without effect.
            if (HasKind(k.kindBytes)) k.play(*this, time, parent);
            break;
        }
    return 0;
}

void CEffectPlayCmn::Stop() {
    const int32_t type = m_typeId;
    if (type == effect_play_cmn::kStageWindType) RestoreWind();
    if (type == effect_play_cmn::kDetailType && effect_play_cmn::StageExists()) EntityDetailFlag = 0;
    vqd::heap_free(m_data.kind);
    vqd::heap_free(m_data.extra);
    // Cleared pointers keep a later Stop, such as the destructor's, from freeing the same memory
    // again, and they make the element inactive until another Setup.
    m_data.kind = nullptr;
    m_data.extra = nullptr;
    m_data.kindSize = 0;
    m_data.extraSize = 0;
}

void RequestElementResource(const uint8_t* record, float time) {
    const effect_play_cmn::RecordView v(record);
    // Loading starts at a tenth of the element's start value: with a start of 300, time 29
    // requests nothing and time 30 does.
    if (!v.valid || time < v.start / 10.0f) return;
    if (v.type == kEffectPlayBeforeAfterLayout) {
        CEffectPlayCabaikuBeforeAfterCse::RequestProject();
        return;
    }
    int32_t row = 0, column = -1;
    if (!effect_play_cmn::ResourceCell(v, &row, &column)) return;
    if (CEffectFileManager* files = GetEffectFileManager()) files->Request(row, column, false, false);
}

bool IsElementResourceReady(const uint8_t* record, float time) {
    const effect_play_cmn::RecordView v(record);
    // Before the request is due there is nothing to wait for, and a malformed record must not hold
    // the scene either. A negative time skips this shortcut and looks at the file's real state.
    if (!v.valid || (0.0f <= time && time < v.start / 10.0f)) return true;
    if (v.type == kEffectPlayBeforeAfterLayout) {
        // Not ready until the request has made the project; a project that failed will not arrive, and waiting
        // for it would hold the scene.
        const CCSEObjAll* project = CEffectPlayCabaikuBeforeAfterCse::Project();
        return project != nullptr && (CEffectPlayCabaikuBeforeAfterCse::IsProjectReady() || project->HasFailed());
    }
    int32_t row = 0, column = -1;
    if (!effect_play_cmn::ResourceCell(v, &row, &column)) return true;
    const CEffectFileManager* files = GetEffectFileManager();
    // A file that failed, or was never asked for, will not arrive: waiting for it would hold the scene.
    return files == nullptr || files->IsLoaded(row, column) || files->IsAbsent(row, column) ||
           files->HasFailed(row, column);
}
