/*
 * Changes the drawing of one character, either by exchanging a texture id on its human draw or by
 * writing a property chosen by the type id. The owner hands over the draw first, and Update does
 * nothing unless that draw is in its effect update. The texture element builds its keys and
 * texture in Setup, swaps once inside the window, and swaps back on leaving it or on destruction.
 * In the other class Update picks the work by type, and Stop clears the face overlay slot it took.
 */
#include "src/effect/effect_play_human.h"

#include <cstdio>
#include <cstring>

#include "engine/gs/texture_handle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_play_kinds.h"
#include "src/fighter/name_key.h"
#include "src/file/file_face.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/human_draw.h"
#include "src/mesh_human.h"

namespace {
namespace effect_play_human {

constexpr int32_t kTexChangeType = 1012;
constexpr int32_t kUseHumanDrawTypes[] = {1013, 1018, 1021, 1025, 1029, 1030, 1053, 1055, 1066, 1067};
// The 68-byte head (two names and the size word) plus at least one picture byte.
constexpr uint32_t kTexChangeMinExtra = 69;
constexpr uint32_t kTexNameBytes = 32;
constexpr uint32_t kTexImageOffset = 68;
constexpr uint32_t kTextureRegistry = 4;
constexpr uint32_t kDrawFlagFaceHit = 1u << 14;
constexpr uint32_t kDrawFlag21 = 1u << 21;
constexpr uint32_t kDrawFlag22 = 1u << 22;
constexpr uint32_t kMaxPattern = 24;
constexpr uint32_t kMaxFlagShift = 4;

bool InEffectFrame(const CHumanDraw* draw) {
    return draw != nullptr && (draw->m_flags & CHumanDraw::kFlagKeepChannelSpeeds) != 0;
}

void SwapWords(uint8_t* p, uint32_t bytes) {
    for (uint32_t at = 0; at + 4 <= bytes; at += 4) {
        uint32_t v = 0;
        std::memcpy(&v, p + at, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p + at, &v, 4);
    }
}

}  // namespace effect_play_human
}  // namespace

// The draw must outlive an element whose swap is still in force, since it is called here.
CEffectPlayHumanTexChange::~CEffectPlayHumanTexChange() {
    // A swap still in force is undone first: the parts must not keep drawing a texture that is released.
    if (m_applied != 0 && m_draw != nullptr) m_draw->ReplaceTextureId(m_newKey, m_oldKey);
    m_applied = 0;
    if (m_texture != -1) vqd::gs_release_texture(m_texture);
    m_texture = -1;
    CEffectPlayCmn::Stop();
}

bool CEffectPlayHumanTexChange::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_human;
    if (!CEffectPlayCmn::Setup(block, size)) return false;
    if (m_data.extra == nullptr || m_data.extraSize < kTexChangeMinExtra) return true;
    // The picture size is a number word; the names and the picture are bytes that the load's word swap
    // reversed, so every word is turned back.
    uint32_t pictureBytes = 0;
    // Read before SwapWords, while it is still a number: a size of 256 would come out as 65536
    // afterwards.
    std::memcpy(&pictureBytes, m_data.extra + 64, 4);
    SwapWords(m_data.extra, m_data.extraSize);
    // extraSize is at least 69 here, so the subtraction cannot wrap; 1000 bytes leave room for a
    // picture of 932.
    if (pictureBytes > m_data.extraSize - kTexImageOffset) return true;  // a picture past the data: no swap
    char oldName[kTexNameBytes + 1] = {};
    char newName[kTexNameBytes + 1] = {};
    std::memcpy(oldName, m_data.extra, kTexNameBytes);
    std::memcpy(newName, m_data.extra + kTexNameBytes, kTexNameBytes);
    MakeNameKey(m_oldKey, oldName);
    MakeNameKey(m_newKey, newName);
    char textureName[kTexNameBytes + 8];
    std::snprintf(textureName, sizeof textureName, "%s.dds", newName);
    if (m_texture != -1) vqd::gs_release_texture(m_texture);
    m_texture = FileCreateTexture(m_data.extra + kTexImageOffset, pictureBytes, textureName, kTextureRegistry);
    return true;
}

int32_t CEffectPlayHumanTexChange::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*,
                                          int32_t) {
    // The swap back waits as well when the draw is outside its effect update, and m_applied
    // remembers that it is owed.
    if (m_data.kind == nullptr || !effect_play_human::InEffectFrame(m_draw) || m_texture == -1) return 0;
    if (InWindow(t)) {
        if (m_applied == 0) {
            m_draw->ReplaceTextureId(m_oldKey, m_newKey);
            m_applied = 1;
        }
    } else if (m_applied != 0) {
        m_draw->ReplaceTextureId(m_newKey, m_oldKey);
        m_applied = 0;
    }
    return 0;
}

bool CEffectPlayUseHumanDraw::IsActive(float time) {
    if (m_data.kind == nullptr) return false;
    const int32_t type = m_typeId;
    // FaceHit, ColourFade and PartControl, which serve these types, test the window themselves;
    // the other cases in Update do not, and rely on this answer.
    if (type == 1013 || type == 1030 || type == 1055) return true;
    return InWindow(time);
}

void CEffectPlayUseHumanDraw::Stop() {
    // The slot this element filled, which may differ from the one its data names.
    if (m_draw != nullptr && m_applied != 0 && m_slot >= 0) m_draw->ClearOverlay(m_slot);
    m_applied = 0;
    CEffectPlayCmn::Stop();
}

// Applies an overlay to one face slot once, then sets that slot's weight on every call in the
// window. Kind data from byte 28 on is optional and reads as off when absent.
void CEffectPlayUseHumanDraw::FaceHit(float t) {
    using namespace effect_play_human;
    if (!InWindow(t) || !HasKind(28)) return;
    const int32_t d = KindInt(4);
    const uint32_t fi = uint32_t(KindInt(8));
    const uint32_t fo = uint32_t(KindInt(12));
    const bool faceHit = KindInt(16) != 0;
    const bool drawFlag = KindInt(20) != 0;
    const uint32_t pattern = uint32_t(KindInt(24));
    const bool secondPath = HasKind(36) && KindInt(28) != 0;
    const int32_t value = HasKind(36) ? KindInt(32) : 0;
    const uint32_t mask = HasKind(40) ? uint32_t(KindInt(36)) : 0;
    if (pattern > kMaxPattern) return;
    // Bit n of the mask holds the overlay back during phase n of a hact, so 0x4 blocks phase 2.
    if (mask != 0 && IsHActPlaying() && (mask & (1u << (uint32_t(GetHActPhase()) & 31u))) != 0) return;
    if (drawFlag) m_draw->m_flags |= kDrawFlagFaceHit;
    // Slots 12 to 16 are taken as given; any other number, such as 3, becomes 16.
    const int32_t v = d >= 12 && d <= 16 ? d : 16;
    const CFileFaceHit* faceHitFile = GetFaceHitFile();
    if (faceHit && faceHitFile != nullptr && faceHitFile->IsLoaded()) {
        if (m_applied == 0) {
            const uint8_t* face = m_draw->GetFaceRecord();
            if (face == nullptr) return;
            // A face record is a name key: its 16-bit sum, then the name.
            char faceName[31] = {};
            std::memcpy(faceName, face + 2, 30);
            const CHumanMesh* main = m_draw->GetMainModel();
            void* set = FindFaceHitTable(faceName, int32_t(pattern), main != nullptr ? main->model : nullptr);
            if (set == nullptr || m_draw->ApplyOverlay(v, set) == 0) return;  // tried again next frame
            m_applied = 1;
        }
        m_draw->m_flags |= kDrawFlagFaceHit;
    } else if (secondPath && m_applied == 0) {
        if (m_draw->SetSpecialFaceChannel(value, v) == 1) m_applied = 1;
    }
    m_slot = v;
    const float tau = t - m_data.start;
    const float length = m_data.end - m_data.start;
    float w = 1.0f;
    // Window 100 to 160 with fades of 10 and 20: t = 105 gives 5 / 10 = 0.5, t = 130 gives 1, t =
    // 150 gives 1 - (50 - 40) / 20 = 0.5. Where the fades overlap the fade-in wins, and a zero
    // length skips its division.
    if (fi != 0 || fo != 0) {
        if (fi != 0 && tau < float(fi))
            w = tau / float(fi);
        else if (fo != 0 && tau > length - float(fo))
            w = 1.0f - (tau - (length - float(fo))) / float(fo);
    }
    m_draw->m_face.SetChannel(v, w);
}

void CEffectPlayUseHumanDraw::ColourFade(float t) {
    if (!HasKind(44) || !InWindow(t)) return;
    const float s = m_data.start, e = m_data.end;
    const float fi = KindFloat(36), fo = KindFloat(40);
    const float numerator = t - (s + fi);
    const float denominator = e - fo - (s + fi);
    float f = 0.0f;
    // Start 0, end 100, fi 20, fo 30: the first colour holds until 20, t = 45 gives 25 / 50 = 0.5,
    // and the second colour holds from 70. When fi and fo fill the window the denominator is not
    // positive, and the colour jumps at fi.
    if (numerator >= 0.0f) f = numerator > denominator || !(denominator > 0.0f) ? 1.0f : numerator / denominator;
    for (int i = 0; i < 4; ++i) {
        const float from = KindFloat(4 + 4 * uint32_t(i)), to = KindFloat(20 + 4 * uint32_t(i));
        m_draw->m_effectColour[i] = from + (to - from) * f;
    }
}

void CEffectPlayUseHumanDraw::PartControl(float t) {
    using namespace effect_play_human;
    CHumanPartController* parts = m_draw->m_partController;
    if (parts == nullptr || !InWindow(t) || !HasKind(96)) return;
    // Unsigned, so a negative index fails the range test too.
    const uint32_t part = uint32_t(KindInt(64));
    if (part >= parts->PartCount()) return;
    HumanPartDrive drive{};
    drive.value = KindInt(68);
    drive.parameter = KindFloat(72);
    drive.drive = KindFloat(76);
    drive.start = m_data.start;
    drive.end = m_data.end;
    for (uint32_t i = 0; i < 4; ++i) drive.extra[i] = KindFloat(80 + 4 * i);
    // The byte curve follows the extra data's head (curve flag in its flags, the curve's byte count); only
    // a curve that lies in the extra data and has at least one byte is read.
    if (m_data.extra != nullptr && m_data.extraSize >= kEffectExtraHeadBytes) {
        uint32_t flags = 0, length = 0;
        std::memcpy(&flags, m_data.extra + 8, 4);
        std::memcpy(&length, m_data.extra + 12, 4);
        const float window = m_data.end - m_data.start;
        if ((flags & kEffectExtraCurveFlag) != 0 && length > 0 && length <= m_data.extraSize - kEffectExtraHeadBytes &&
            window > 0.0f) {
            // Five curve bytes over a window of 0 to 100 put t = 50 at 0.5 * 4 = 2, the third
            // byte; nothing is blended between bytes.
            float at = (t - m_data.start) / window * float(length - 1);
            // Written as a negation so that a NaN also becomes 0.
            if (!(at >= 0.0f)) at = 0.0f;
            const uint32_t index = at < float(length - 1) ? uint32_t(at) : length - 1;
            // Replaces the constant from the kind data: byte 0 maps to -1 and 255 to 1.
            drive.drive = float(m_data.extra[kEffectExtraHeadBytes + index]) / 255.0f * 2.0f - 1.0f;
        }
    }
    const int32_t kind = parts->PartKind(part);
    parts->Drive(part, drive, kind == 11 || kind == 12);
}

int32_t CEffectPlayUseHumanDraw::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_human;
    if (m_data.kind == nullptr || !InEffectFrame(m_draw)) return 0;
    switch (m_typeId) {
        case 1013: FaceHit(t); break;
        case 1018: m_draw->m_effectFloat = KindFloat(4); break;
        case 1021: m_draw->m_effectWord = uint32_t(KindInt(4)); break;
        case 1025: m_draw->m_effectValue16 = 0xFF00; break;
        case 1029: {
            const float b = KindFloat(4), d = KindFloat(8), c = KindFloat(12);
            // Both bits are cleared first so that an earlier call's choice does not linger.
            // Negative b and c with d = 0.5 set kDrawFlag21 alone.
            m_draw->m_flags &= ~(kDrawFlag21 | kDrawFlag22);
            if (b >= 0.0f || c >= 0.0f) m_draw->m_flags |= kDrawFlag22;
            if (d != 0.0f) m_draw->m_flags |= kDrawFlag21;
            m_draw->m_effectParams[0] = b;
            m_draw->m_effectParams[1] = d;
            m_draw->m_effectParams[2] = c;
            break;
        }
        case 1030: ColourFade(t); break;
        case 1053: {
            const uint32_t n = uint32_t(KindInt(4));
            if (n > kMaxFlagShift) break;  // only shifts 0-4 name a flag
            // n = 2 gives 0x10000000. A zero word at 8 replaces the flags, any other value adds to
            // them.
            const uint32_t value = 0x40000000u >> n;
            m_draw->m_effectFlagWord = KindInt(8) == 0 ? value : (m_draw->m_effectFlagWord | value);
            break;
        }
        case 1055: PartControl(t); break;
        case 1066: {
            const uint32_t p = uint32_t(KindInt(4)) & 0xFFu;
            const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
            // Copies the last four floats of the current matrix, its position. The index was cut
            // to one byte, so it stays inside the 256 entries.
            if (stack != nullptr && stack->top != nullptr) std::memcpy(g_EffectEventPositions[p], stack->top + 12, 16);
            break;
        }
        case 1067: m_draw->SetModeByte(uint8_t(uint32_t(KindInt(4)) & 0xFFu)); break;
        default: break;
    }
    return 0;
}

void RegisterEffectPlayHuman() {
    SetEffectPlayCreator(effect_play_human::kTexChangeType, CreateEffectPlayOf<CEffectPlayHumanTexChange>);
    // A type added to this list also needs a case in Update's switch, or its Update changes
    // nothing.
    for (int32_t type : effect_play_human::kUseHumanDrawTypes)
        SetEffectPlayCreator(type, CreateEffectPlayOf<CEffectPlayUseHumanDraw>);
}
