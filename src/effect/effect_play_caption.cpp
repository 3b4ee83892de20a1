/*
 * Plays a character introduction: a timeline element waits for its time, finds or creates one
 * shared caption action and hands it a caption number. IsActive resets the element and asks for
 * the picture early, and Update calls Show once the action is free. From then on PostUpdate waits
 * for the picture, sets the fade and moves four screen effects along, while Draw puts picture and
 * text on screen. Effects and fade share the clock from CaptionTime, which is either counted
 * updates or sound time. g_CaptionCounter is shared between elements and picks the sound offset,
 * so Show has to run before the counter is raised.
 */
#include "src/effect/effect_play_caption.h"

#include <cmath>
#include <cstring>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "port/letterbox.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/action/snd_auth_sync_controler.h"
#include "src/cse/font.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_play_kinds.h"
#include "src/effect/effect_play_screen.h"
#include "src/effect/screen_effect_manager.h"
#include "src/msg/language_index.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/string_tbl/str_tbl_text.h"

namespace {
namespace effect_play_caption {

constexpr int32_t kIntroductionType = 1064;
constexpr int32_t kRootActionId = 0;
constexpr int32_t kColourCorrection = 0;
constexpr int32_t kGradation = 8;
constexpr uint32_t kPassMask = 0x200000;
constexpr float kEndTime = 240.0f;
constexpr int32_t kBlendMode = 3;
constexpr int32_t kTextRow = 1;
constexpr int32_t kTextColumn = 97;
constexpr uint8_t kLastTextCaption = 8;

// Offsets are bytes from the start of a parameter block, and memcpy avoids alignment and aliasing
// trouble. Nothing checks the range; the highest write through these helpers ends at byte 304 of a
// block's 344.
void PutI32(uint8_t* b, uint32_t at, int32_t v) { std::memcpy(b + at, &v, 4); }
void PutF32(uint8_t* b, uint32_t at, float v) { std::memcpy(b + at, &v, 4); }
void PutU64(uint8_t* b, uint32_t at, uint64_t v) { std::memcpy(b + at, &v, 8); }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

struct CaptionVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

}  // namespace effect_play_caption
}  // namespace

CActEffectIntroduction::CActEffectIntroduction(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace effect_play_caption;
    // Three colour corrections and a gradation, all requested at once; every block starts from its kind's
    // defaults and only the words the caption cares about are changed.
    ColorCorrectParams defaults;
    defaults.Reset();
    static_assert(sizeof(ColorCorrectParams) <= kCaptionBlockBytes);
    for (int32_t i = 0; i < 3; ++i) std::memcpy(m_blocks[i], &defaults, sizeof defaults);
    uint8_t* c0 = m_blocks[0];
    PutI32(c0, 0, 62);
    PutF32(c0, 8, 0.03f);
    PutF32(c0, 12, -0.9f);
    PutF32(c0, 16, 0.3f);
    PutF32(c0, 92, 0.7f);
    PutF32(c0, 124, 0.0f);
    PutF32(c0, 204, 1.5f);
    uint8_t* c1 = m_blocks[1];
    PutI32(c1, 0, 64);
    PutU64(c1, 240, 1);
    PutU64(c1, 248, 0);
    uint8_t* c2 = m_blocks[2];
    PutI32(c2, 0, 232);
    PutF32(c2, 92, 1.5f);
    PutF32(c2, 204, 1.5f);
    PutU64(c2, 240, 40);
    PutU64(c2, 248, 0);
    for (uint32_t i = 0; i < 4; ++i) PutF32(c2, 288 + 4 * i, 5.0f);
    uint8_t* g = m_blocks[3];
    ResetGradationParams(g);
    PutI32(g, 0, 48);
    PutU64(g, 96, 128);
    PutU64(g, 104, 0);
    PutF32(g, 112, 0.5f);
    PutF32(g, 116, 0.5f);
    struct Spec {
        int32_t kind, fadeIn, fadeOut;
        float start, end;
    };
    // The order matters: PostUpdate and the destructor take index 3 to be the gradation and the
    // rest colour corrections. The second and third end at 60, where the picture's alpha starts to
    // rise; the others last until 240, the caption's own end time.
    const Spec specs[4] = {{kColourCorrection, 30, 60, 0.0f, 240.0f},
                           {kColourCorrection, 0, 0, 0.0f, 60.0f},
                           {kColourCorrection, 30, 30, 0.0f, 60.0f},
                           {kGradation, 60, 60, 30.0f, 240.0f}};
    // Without a manager the request ids stay -1, which PostUpdate and the destructor skip.
    CScreenEffectManager* screen = GetScreenEffectManager();
    if (screen == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        ScreenEffectTiming timing;
        timing.fadeIn = uint32_t(specs[i].fadeIn);
        timing.fadeOut = uint32_t(specs[i].fadeOut);
        m_requests[i] = screen->Request(specs[i].kind, timing, m_blocks[i], specs[i].start, specs[i].end);
    }
}

CActEffectIntroduction::~CActEffectIntroduction() {
    using namespace effect_play_caption;
    if (m_caption != kCaptionNone)
        if (CEffectFileManager* files = GetEffectFileManager()) files->Release(kEffectFileCaptionRow, m_caption);
    // The requests were handed m_blocks, which end with this object, so they are stopped while the
    // blocks still exist.
    if (CScreenEffectManager* screen = GetScreenEffectManager())
        for (int32_t i = 0; i < 4; ++i)
            if (m_requests[i] != -1) screen->StopRequest(i == 3 ? kGradation : kColourCorrection, m_requests[i]);
    // The time scale saved when the world was stopped goes back to group 0.
    if ((m_state & kCaptionNoPause) == 0 && GetActionEvent() != nullptr && g_pActionManager != nullptr)
        g_pActionManager->SetTimeScale(0, m_savedTimeScale);
}

void CActEffectIntroduction::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, effect_play_caption::kPassMask, 1);
}

void CActEffectIntroduction::Show(uint8_t caption) {
    using namespace effect_play_caption;
    CEffectFileManager* files = GetEffectFileManager();
    if (m_caption != kCaptionNone && files != nullptr) files->Release(kEffectFileCaptionRow, m_caption);
    if (files != nullptr && !files->Exists(kEffectFileCaptionRow, caption))
        files->Request(kEffectFileCaptionRow, caption, false, false);
    m_caption = caption;
    if (files != nullptr && files->IsLoaded(kEffectFileCaptionRow, caption)) m_state |= kCaptionPictureLoaded;
    CActionEvent* event = GetActionEvent();
    if (event != nullptr) {
        // A new action starts with kCaptionNoPause set. It is cleared when there is a cut-scene
        // event, so a caption shown without one leaves group 0's time scale alone, here and in the
        // destructor.
        m_state = uint8_t((m_state & ~kCaptionSoundTime) | (event->soundSync != 0 ? kCaptionSoundTime : 0));
        m_state &= uint8_t(~kCaptionNoPause);
    }
    if ((m_state & kCaptionNoPause) == 0) {
        if (event != nullptr && g_pActionManager != nullptr) {
            // The scale itself is saved (not the frame step it makes), so it can be given back as it was.
            m_savedTimeScale = g_pActionManager->m_requestedGroupScale[0];
            g_pActionManager->SetTimeScale(0, 0.0f);
        }
        // The offset marks where this caption begins in the sound stream. The counter still holds
        // the number of captions shown before this one, so the first reads table entry 0. A
        // negative offset means no usable sound time, and the caption falls back to counting
        // updates.
        if ((m_state & kCaptionSoundTime) != 0) {
            if (event == nullptr)
                m_startOffset = GetAuthSyncControler().GetStreamTime();
            else if (g_CaptionCounter >= 0 && uint32_t(g_CaptionCounter) < event->GetIntroTableCount())
                m_startOffset = event->GetIntroTableValue(uint32_t(g_CaptionCounter));
            if (m_startOffset < 0.0f) {
                m_state &= uint8_t(~kCaptionSoundTime);
                m_startOffset = 0.0f;
            }
        }
    }
    // Captions 0 to 8 use columns 97 to 105, so caption 3 reads column 100. Higher numbers have no
    // text and Draw shows the picture alone.
    m_text = caption <= kLastTextCaption ? GetStrTbl14Text(kTextRow, kTextColumn + caption) : nullptr;
}

// With an offset of 100 and a stream time of 130 the caption time is 30. A stream still short of
// the offset gives a negative time, for which PostUpdate sets alpha 0.
float CActEffectIntroduction::CaptionTime() const {
    if ((m_state & kCaptionSoundTime) != 0) return GetAuthSyncControler().GetStreamTime() - m_startOffset;
    return m_frameTime;
}

void CActEffectIntroduction::PostUpdate() {
    using namespace effect_play_caption;
    // Returning here holds back both counters, so slow loading delays a frame-counted caption
    // instead of eating into it. The sound clock does not wait.
    if ((m_state & kCaptionPictureLoaded) == 0) {
        const CEffectFileManager* files = GetEffectFileManager();
        if (m_caption == kCaptionNone || files == nullptr || !files->IsLoaded(kEffectFileCaptionRow, m_caption)) return;
        m_state |= kCaptionPictureLoaded;
    }
    const float t = CaptionTime();
    if (CScreenEffectManager* screen = GetScreenEffectManager())
        for (int32_t i = 0; i < 4; ++i)
            if (m_requests[i] != -1) screen->SetParam(i == 3 ? kGradation : kColourCorrection, m_requests[i], t);
    // The picture is invisible up to 60 and fully shown from 75; at 69 its alpha is 9 / 15 = 0.6.
    m_alpha = t >= 150.0f ? 1.0f - Clamp01((t - 300.0f) / 15.0f) : Clamp01((t - 60.0f) / 15.0f);
    // Time 239 still passes, since 240 is not above 240; a frame-counted caption ends on the
    // update that reads 240.
    if (t + 1.0f > kEndTime) Kill();
    m_frameTime += 1.0f;
    m_seconds += 1.0f / 60.0f;
}

void CActEffectIntroduction::Draw() {
    using namespace effect_play_caption;
    if ((m_state & kCaptionPictureLoaded) == 0 || m_caption == kCaptionNone) return;
    const CEffectFileManager* files = GetEffectFileManager();
    const int32_t texture = files != nullptr ? files->GetResourceId(kEffectFileCaptionRow, m_caption) : -1;
    if (texture < 0) return;
    // The picture keeps its 1280 x 720 proportion inside the letterbox bars.
    const Brix::letterbox_state& bars = Brix::letterbox();
    const float barX = bars.active != 0 ? bars.last_pillar_width : 0.0f;
    const float barY = bars.active != 0 ? bars.last_bar_height : 0.0f;
    const float w = CRenderTarget::GetCurrentWidth() - 2.0f * barX;
    const float h = CRenderTarget::GetCurrentHeight() - 2.0f * barY;
    const float sx = w / 1280.0f, sy = h / 720.0f;
    // Row-vector layout with the translation in the last row. On a 1920 x 1080 target without bars
    // both scales are 1.5 and the centre is (960, 810), so the 1024 x 256 quad covers x 192 to
    // 1728 and y 618 to 1002.
    const float matrix[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, barX + w * 0.5f, barY + 0.75f * h, 0, 1};
    vqd::gs_set_blend_mode(kBlendMode);
    vqd::gs_set_texture(uint32_t(texture));
    vqd::gs_set_world_matrix(matrix);
    // Alpha goes in the top byte over white: 0.6 becomes 153, giving 0x99FFFFFF.
    const uint32_t alpha = uint32_t(std::lround(m_alpha * 255.0f));
    const uint32_t colour = alpha << 24 | 0xFFFFFFu;
    if (auto* v = static_cast<CaptionVertex*>(vqd::gs_begin_quads(4, sizeof(CaptionVertex)))) {
        v[0] = {-512.0f, -128.0f, 0.0f, colour, 0.0f, 0.0f};
        v[1] = {-512.0f, 128.0f, 0.0f, colour, 0.0f, 1.0f};
        v[2] = {512.0f, 128.0f, 0.0f, colour, 1.0f, 1.0f};
        v[3] = {512.0f, -128.0f, 0.0f, colour, 1.0f, 0.0f};
        vqd::gs_end_quads();
    }
    const int language = GetLanguageIndex();
    // m_seconds counts updates since the picture loaded, even when the caption follows the sound,
    // so the text comes about 180 updates in.
    if ((language == 1 || language == 2) && m_text != nullptr && m_seconds >= 3.0f && g_pFont != nullptr)
        g_pFont->DrawCaption(m_text, 255, 36, 40, 0);
}

bool CEffectPlayIntroduction::IsActive(float t) {
    if (m_data.kind == nullptr) return false;
    // Times below 1 count as the start of the cut-scene: the element may fire again and the
    // caption count restarts. Requesting the picture now gives it time to load before the window
    // opens.
    if (t < 1.0f) {
        m_started = 0;
        g_CaptionCounter = 0;
        CEffectFileManager* files = GetEffectFileManager();
        const uint8_t n = CaptionNumber();
        if (files != nullptr && !files->Exists(kEffectFileCaptionRow, n))
            files->Request(kEffectFileCaptionRow, n, false, false);
    }
    return InWindow(t);
}

int32_t CEffectPlayIntroduction::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    if (m_data.kind == nullptr || m_started != 0) return 0;
    auto* caption = dynamic_cast<CActEffectIntroduction*>(GetActionById(kCaptionActionId));
    if (caption == nullptr)
        caption = dynamic_cast<CActEffectIntroduction*>(
            CreateAction(kCaptionActionId, GetActionById(effect_play_caption::kRootActionId)));
    if (caption == nullptr || caption->Caption() != kCaptionNone) return 0;  // busy: tried again next frame
    caption->Show(CaptionNumber());
    m_started = 1;
    // Raised after Show so that the next caption reads the next offset in the intro table.
    ++g_CaptionCounter;
    return 0;
}

void CEffectPlayIntroduction::Stop() {
    if (m_data.kind != nullptr) {
        CEffectFileManager* files = GetEffectFileManager();
        // The number lives in the kind data, which CEffectPlayCmn::Stop frees, so it is read
        // first.
        const uint8_t n = CaptionNumber();
        if (files != nullptr && files->Exists(kEffectFileCaptionRow, n)) files->Release(kEffectFileCaptionRow, n);
        if (CActionBase* caption = GetActionById(kCaptionActionId)) caption->Kill();
    }
    CEffectPlayCmn::Stop();
}

void RegisterEffectPlayCaption() {
    SetEffectPlayCreator(effect_play_caption::kIntroductionType, CreateEffectPlayOf<CEffectPlayIntroduction>);
}
