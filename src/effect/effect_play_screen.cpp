/*
 * Plays the screen-effect and shadow elements of a timeline. For a screen effect, IsActive tests
 * the window and, except for the 2D display, drops the manager request outside it. Update rebuilds
 * m_params from the element's data, patches per-frame values into it, makes or refreshes the one
 * request, then hands over curve, mask and time. The rows of kKinds steer this by mapping an
 * element type to a manager kind and a data layout. The shadow elements write global switches, set
 * in Update and cleared in IsActive, Stop and the destructors.
 */
#include "src/effect/effect_play_screen.h"

#include <cstring>
#include <iterator>
#include <new>

#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_play_kinds.h"
#include "src/effect/screen_effect_manager.h"

namespace {
namespace effect_play_screen {

constexpr int32_t kLensFlare = 1009;
constexpr int32_t kGradation = 1010;
constexpr int32_t kDisplay2d = 1011;
constexpr int32_t kScreenPoint = 1028;
constexpr int32_t kBlur = 1005;
constexpr int32_t kFocusBlur = 1006;
constexpr int32_t kPlayLensFlareRow = 17;
constexpr int32_t kColourCorrection = 1001;
constexpr int32_t kStageActionId = 7;
// Stages whose own heat-action lighting wins over a colour correction that does not ask to stay (first word
// bit 9) while a mission's heat action plays.
constexpr int32_t kOwnGradingStages[] = {34, 68};
constexpr uint32_t kColourCorrectionKeeps = 1u << 9;

// One screen-effect type: the manager's kind, where its parameters lie and how many curves follow them.
struct Kind {
    int32_t type;
    int32_t managerKind;
    // True when the record lies in m_data.extra behind a header. False when it is whatever follows
    // the first word of m_data.kind; paramBytes is then not used.
    bool fromExtra;
    // Must not exceed kGradationParamBytes (344), the size of m_params, because Update checks this
    // length against the source data only.
    uint32_t paramBytes;
    // With 0, SetCurveAndMask is not called. With 1 a curve may follow the record, with 2 a
    // ScreenMask may follow as well; flags in the header tell which are present.
    int32_t curves;
};
// RegisterEffectPlayScreen walks this table, so a new row is registered too. The screen point
// (1028) has no row because it makes no request, and KindOf returns null for it.
constexpr Kind kKinds[] = {
    {1001, 0, true, 320, 2}, {kBlur, 1, true, 76, 2},  {kFocusBlur, 3, true, 52, 2}, {1008, 7, true, 16, 1},
    {kLensFlare, 2, false, 0, 0}, {kGradation, 8, true, kGradationParamBytes, 1}, {kDisplay2d, 10, true, 76, 1},
    {1020, 9, false, 0, 0},  {1023, 4, false, 0, 0},  {1024, 5, false, 0, 0},
};

const Kind* KindOf(int32_t type) {
    for (const Kind& k : kKinds)
        if (k.type == type) return &k;
    return nullptr;
}

// Offsets are in bytes. memcpy is used because the element data is byte-packed and a word need not
// be aligned.
uint32_t Word(const uint8_t* p, uint32_t at) {
    uint32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}
void PutWord(uint8_t* p, uint32_t at, uint32_t v) { std::memcpy(p + at, &v, 4); }

bool SkipsOnThisStage(const uint8_t* params) {
    if (IsMissionFlagBit30() == 0 || !IsHActActive() || (Word(params, 0) & kColourCorrectionKeeps) != 0) return false;
    // Without a stage action, or with one of another class, the cast gives null and the correction
    // is kept.
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr) return false;
    for (int32_t n : kOwnGradingStages)
        if (stage->m_stageId == n) return true;
    return false;
}
void PutFloat(uint8_t* p, uint32_t at, float v) { std::memcpy(p + at, &v, 4); }

const float* CurrentMatrix() {
    const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    return stack != nullptr ? stack->top : nullptr;
}
void CurrentTranslation(float out[3]) {
    // Elements 12 to 14 are the translation row; without a current matrix the result is the
    // origin.
    const float* m = CurrentMatrix();
    for (int i = 0; i < 3; ++i) out[i] = m != nullptr ? m[12 + i] : 0.0f;
}

// A byte range of an older gradation block moved into the 344-byte layout.
struct Move {
    // Byte offsets: to counts in the 344-byte block, from in the old one.
    uint32_t to, from, bytes;
};
// The old block has fewer words per stop, so one old word can fill two new ones: old 124 lands at
// 128 through the second move (112 + 16) and again at 132 through the third. Old 160 likewise
// lands at 168 and 172.
constexpr Move kFrom164[] = {{96, 92, 16}, {112, 108, 20}, {132, 124, 4}, {136, 128, 16}, {152, 144, 20}, {172, 160, 4}};
constexpr Move kFrom172[] = {{96, 92, 16}, {112, 108, 24}, {136, 132, 16}, {152, 148, 24}};
// The smallest layout gives each stop only six words, 92 to 115 and 116 to 139, which go to 96 and
// 136. The rest of each stop stays zero.
constexpr Move kFrom140[] = {{96, 92, 16}, {112, 108, 4}, {116, 112, 4}, {136, 116, 16}, {152, 132, 4}, {156, 136, 4}};

}  // namespace effect_play_screen
}  // namespace

// Three groups of 84 bytes start at 92, 176 and 260, each with two stops at +4 and +44. The three
// words from stop + 28 on, and the leading words of the second and third groups, are not written
// here, which is why the block has to be cleared beforehand.
void ResetGradationParams(uint8_t* b) {
    using namespace effect_play_screen;
    PutWord(b, 0, 1);
    for (uint32_t at = 4; at <= 28; at += 4) PutWord(b, at, 255);
    PutWord(b, 32, 255);
    PutWord(b, 36, 0);
    PutFloat(b, 40, 100.0f);
    PutFloat(b, 44, 100.0f);
    for (uint32_t at = 48; at <= 72; at += 4) PutWord(b, at, 255);
    PutWord(b, 76, 255);
    PutWord(b, 80, 0);
    PutFloat(b, 84, 100.0f);
    PutFloat(b, 88, 100.0f);
    PutWord(b, 92, 0);
    for (uint32_t group : {92u, 176u, 260u}) {
        for (uint32_t stop : {group + 4, group + 44}) {
            PutWord(b, stop, 128);
            PutWord(b, stop + 4, 255);
            PutWord(b, stop + 8, 255);
            PutWord(b, stop + 12, 255);
            PutFloat(b, stop + 16, 0.5f);
            PutFloat(b, stop + 20, 0.5f);
            PutWord(b, stop + 24, 0);
        }
    }
}

uint32_t OldGradationBytes(uint32_t sizeWord) {
    return sizeWord == 140 || sizeWord == 164 || sizeWord == 172 ? sizeWord : 0;
}

// An old block holds one group where the new one holds three, so the converted group is repeated.
// out needs 344 bytes and must not overlap old, since it is cleared before old is read. For an
// unknown size it is left untouched.
bool ConvertGradationParams(const uint8_t* old, uint32_t oldBytes, uint8_t* out) {
    using namespace effect_play_screen;
    const Move* moves = nullptr;
    size_t count = 0;
    uint32_t tailFrom = 0;  // the old word that closes the second and third groups (0: none)
    switch (oldBytes) {
        case 164: moves = kFrom164; count = std::size(kFrom164); tailFrom = 160; break;
        case 172: moves = kFrom172; count = std::size(kFrom172); tailFrom = 168; break;
        case 140: moves = kFrom140; count = std::size(kFrom140); break;
        default: return false;
    }
    std::memset(out, 0, kGradationParamBytes);
    ResetGradationParams(out);
    // The first 92 bytes are taken over unmoved for all three sizes; the layouts part only after
    // them.
    std::memcpy(out, old, 92);
    PutWord(out, 92, 0);
    if (oldBytes == 140) {
        std::memset(out + 120, 0, 16);
        std::memset(out + 160, 0, 16);
    }
    for (size_t i = 0; i < count; ++i) std::memcpy(out + moves[i].to, old + moves[i].from, moves[i].bytes);
    // Copies 80 of the group's 84 bytes, so this has to follow the moves that fill the first
    // group. The closing words at 256 (176 + 80) and 340 (260 + 80) are written from the tail
    // below.
    std::memcpy(out + 176, out + 92, 80);
    std::memcpy(out + 260, out + 92, 80);
    const uint32_t tail = tailFrom != 0 ? Word(old, tailFrom) : 0;
    PutWord(out, 256, tail);
    PutWord(out, 340, tail);
    return true;
}

// ---- screen effect

CEffectPlayScreenEffect::CEffectPlayScreenEffect() { std::memset(&m_attach, 0, sizeof m_attach); }

CEffectPlayScreenEffect::~CEffectPlayScreenEffect() { StopRequestOfKind(); }

void CEffectPlayScreenEffect::SetAttachParams(const EffectAttachParams* params) {
    if (params != nullptr) m_attach = *params;
}

// The request number means something only together with the manager kind, so both are passed. The
// number is dropped even when no manager exists, which makes a second call do nothing and lets the
// next Update request afresh.
void CEffectPlayScreenEffect::StopRequestOfKind() {
    const effect_play_screen::Kind* kind = effect_play_screen::KindOf(m_typeId);
    if (kind != nullptr && m_request >= 0)
        if (CScreenEffectManager* manager = GetScreenEffectManager()) manager->StopRequest(kind->managerKind, m_request);
    m_request = -1;
}

void CEffectPlayScreenEffect::Stop() {
    StopRequestOfKind();
    CEffectPlayCmn::Stop();
}

// The window is half-open: with start 10 and end 20, time 10 plays and time 20 does not. An
// element without kind data never plays.
bool CEffectPlayScreenEffect::IsActive(float t) {
    using namespace effect_play_screen;
    if (m_data.kind == nullptr) return false;
    const bool inside = m_data.start <= t && t < m_data.end;
    // Asks for the lens flare's file ahead of the window so that loading can begin before the
    // first Update. A column of -1 means there is no file to ask for.
    if (m_typeId == kLensFlare && t < m_data.start) {
        const int32_t column = KindInt(4);
        if (column != -1)
            if (CEffectFileManager* files = GetEffectFileManager()) files->Request(kPlayLensFlareRow, column, false, false);
    }
    if (m_typeId == kDisplay2d) return true;  // stopped only with the element
    // Leaving the window resets m_request to -1, so entering it again makes a new request.
    if (!inside && KindOf(m_typeId) != nullptr) StopRequestOfKind();
    return inside;
}

int32_t CEffectPlayScreenEffect::Update(float t, const void*, const float* matrices, int32_t matrixCount,
                                        CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_screen;
    if (m_typeId == kScreenPoint) {
        // The screen point makes no request.
        float position[4];
        CurrentTranslation(position);
        position[3] = 1.0f;
        float screen[4] = {};
        vqd::gs_project_to_screen(position, screen);
        float* anchor = EffectScreenAnchor();
        anchor[0] = screen[0] - 0.5f;
        anchor[1] = screen[1] - 0.5f;
        anchor[2] = screen[2];
        anchor[3] = screen[3];
        return 0;
    }
    const Kind* kind = KindOf(m_typeId);
    if (kind == nullptr) return 0;
    // Stays zero for kinds that read m_data.kind, so their timing is filled with zeros.
    uint32_t head[6] = {};
    const uint8_t* curve1 = nullptr;
    const uint8_t* curve2 = nullptr;
    // Clears the last frame's values, so a record shorter than the block leaves zeros behind it.
    std::memset(m_params, 0, sizeof m_params);
    if (kind->fromExtra) {
        const uint8_t* extra = m_data.extra;
        const uint32_t size = m_data.extraSize;
        if (extra == nullptr || size < kEffectExtraHeadBytes) return 0;
        std::memcpy(head, extra, sizeof head);
        uint32_t paramBytes = kind->paramBytes;
        // The fifth header word gives the gradation record's size and so names its layout. An old
        // size also replaces paramBytes, because the curve begins right behind the record as
        // stored: header + 164, for instance, rather than header + 344.
        const uint32_t old = m_typeId == kGradation ? OldGradationBytes(head[4]) : 0;
        if (old != 0) paramBytes = old;
        // The subtraction cannot wrap, as size was checked against the header above.
        if (paramBytes > size - kEffectExtraHeadBytes) return 0;  // the parameters leave the extra data
        if (old != 0) {
            ConvertGradationParams(extra + kEffectExtraHeadBytes, old, m_params);
        } else {
            std::memcpy(m_params, extra + kEffectExtraHeadBytes, paramBytes);
        }
        const uint32_t curveAt = kEffectExtraHeadBytes + paramBytes;
        const uint32_t curveBytes = head[3];
        // The curve follows the record and the mask follows the curve (or the record when there is no
        // curve); each is taken only when the whole of it lies inside the element's data.
        uint32_t maskAt = curveAt;
        if (kind->curves >= 1 && (head[2] & kEffectExtraCurveFlag) != 0 && curveAt <= size &&
            curveBytes <= size - curveAt) {
            curve1 = extra + curveAt;
            maskAt = curveAt + curveBytes;
        }
        // Comparing against size - maskAt, after maskAt <= size, avoids a sum that could overflow.
        if (kind->curves >= 2 && (head[2] & kEffectExtraSecondCurveFlag) != 0 && maskAt <= size &&
            sizeof(ScreenMask) <= size - maskAt)
            curve2 = extra + maskAt;
        // Integer division drops the remainder: 25 tenths become 2 frames.
        head[0] /= 10;  // tenths of a frame to frames
        head[1] /= 10;
    } else if (m_data.kindSize > 4) {
        // Skips the first word of the kind data and caps the copy at the size of m_params.
        const uint32_t n = m_data.kindSize - 4 < sizeof m_params ? m_data.kindSize - 4 : uint32_t(sizeof m_params);
        std::memcpy(m_params, m_data.kind + 4, n);
    }
    if (m_typeId == kColourCorrection && IsHActActive()) {
        // Adjusted on this frame's copy, so the element's own block stays as stored.
        ColorCorrectParams adapted;
        std::memcpy(&adapted, m_params, ColorCorrectParams::kBytes);
        if (CScreenEffectManager* screen = GetScreenEffectManager())
            if (const CScreenEffectColorCorrect* cc = screen->ColorCorrect()) cc->ApplyPreset(adapted);
        std::memcpy(m_params, &adapted, ColorCorrectParams::kBytes);
        // Tested after the preset, on the adapted first word. Returning here makes no request, and
        // one made earlier is neither refreshed nor stopped.
        if (SkipsOnThisStage(m_params)) return 0;
    }
    // The blur centre follows the current matrix, so bytes 48 to 59 of the stored record are
    // replaced each frame.
    if (m_typeId == kBlur) {
        float centre[3];
        CurrentTranslation(centre);
        for (int i = 0; i < 3; ++i) PutFloat(m_params, 48 + 4 * uint32_t(i), centre[i]);
    } else if (m_typeId == kFocusBlur && int32_t(Word(m_params, 28)) == 2) {
        float point[3];
        // Node numbers start at 1: node 3 reads the matrix at float 32. Zero, a number beyond
        // matrixCount or a missing matrix array falls back to the current matrix.
        const int32_t node = int32_t(Word(m_params, 44));
        if (matrices != nullptr && node > 0 && node <= matrixCount) {
            // The node's translation carried through the owner's attach matrix (row vectors).
            const float* m = matrices + 16 * (node - 1);
            for (int i = 0; i < 3; ++i)
                point[i] = m[12] * m_attach.matrix[i] + m[13] * m_attach.matrix[4 + i] + m[14] * m_attach.matrix[8 + i] +
                           m[15] * m_attach.matrix[12 + i];
        } else {
            CurrentTranslation(point);
        }
        for (int i = 0; i < 3; ++i) PutFloat(m_params, 32 + 4 * uint32_t(i), point[i]);
    }
    CScreenEffectManager* manager = GetScreenEffectManager();
    if (manager == nullptr) return 0;
    ScreenEffectTiming timing;
    std::memcpy(&timing, head, sizeof timing);
    // Only the first Update in a window makes a request; later ones refresh it under the same
    // number.
    if (m_request == -1) {
        m_request = manager->Request(kind->managerKind, timing, m_params, m_data.start, m_data.end);
    } else {
        manager->UpdateRequest(kind->managerKind, m_request, timing, m_params, m_data.start, m_data.end);
    }
    // A negative number means there is no request to attach a curve, mask or time to.
    if (m_request < 0) return 0;
    if (kind->curves > 0) {
        const ScreenMask* maskAt = nullptr;
        if (curve2 != nullptr) {
            // The mask is copied out of the element data: the data is byte-packed, the record is not.
            std::memcpy(&m_mask, curve2, sizeof m_mask);
            maskAt = &m_mask;
        }
        // curve1 points into the element's own data, while the mask pointer refers to a member and
        // so stays valid after this call. Either is null when absent.
        manager->SetCurveAndMask(kind->managerKind, m_request, curve1, maskAt);
    }
    manager->SetParam(kind->managerKind, m_request, t);
    return 0;
}

// ---- shadow switches

CEffectPlayDrawFarShadow::~CEffectPlayDrawFarShadow() { g_EffectFarShadowSwitch = 0; }

bool CEffectPlayDrawFarShadow::IsActive(float t) {
    // Outside the window the switch goes off; the element keeps its data, so it plays again on re-entry.
    if (!InWindow(t)) g_EffectFarShadowSwitch = 0;
    return InWindow(t);
}

int32_t CEffectPlayDrawFarShadow::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    // The switch is a plain 0 or 1, not a count of elements, so it has to be set again on each
    // Update.
    g_EffectFarShadowSwitch = 1;
    return 0;
}

void CEffectPlayDrawFarShadow::Stop() {
    g_EffectFarShadowSwitch = 0;
    CEffectPlayCmn::Stop();
}

CEffectPlayStgShadowOff::~CEffectPlayStgShadowOff() { StageShadowOffSwitch = 0; }

bool CEffectPlayStgShadowOff::Setup(const uint8_t* block, uint32_t size) {
    if (!CEffectPlayCmn::Setup(block, size)) return false;
    StageShadowOffSwitch = 0;
    return true;
}

// The two flags allow one pass only. With a window of 10 to 20, time 12 sets m_entered and time 20
// sets m_left and clears the switch; going back to 12 changes neither flag, so Update then writes
// 0.
bool CEffectPlayStgShadowOff::IsActive(float t) {
    const bool inside = m_data.start <= t && t < m_data.end;
    if (!m_entered && inside) m_entered = true;
    if (m_entered && !m_left && !inside) {
        m_left = true;
        StageShadowOffSwitch = 0;
    }
    return CEffectPlayCmn::IsActive(t);
}

int32_t CEffectPlayStgShadowOff::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    // Relies on IsActive having run first for this time, since m_entered is set there.
    StageShadowOffSwitch = m_entered && !m_left ? 1 : 0;
    return 0;
}

void CEffectPlayStgShadowOff::Stop() {
    StageShadowOffSwitch = 0;
    CEffectPlayCmn::Stop();
}

void RegisterEffectPlayScreen() {
    for (const effect_play_screen::Kind& k : effect_play_screen::kKinds)
        SetEffectPlayCreator(k.type, CreateEffectPlayOf<CEffectPlayScreenEffect>);
    // Registered by hand because the screen point has no row in kKinds.
    SetEffectPlayCreator(effect_play_screen::kScreenPoint, CreateEffectPlayOf<CEffectPlayScreenEffect>);
    SetEffectPlayCreator(1062, CreateEffectPlayOf<CEffectPlayDrawFarShadow>);
    SetEffectPlayCreator(1022, CreateEffectPlayOf<CEffectPlayStgShadowOff>);
    SetEffectPlayCreator(1034, CreateEffectPlayOf<CEffectPlayRipple>);
}
