/*
 * Plays other players from inside an element: one effect-event player switched by the element's
 * window, or a nested list of elements on a clock that reads zero at the window's start. The event
 * player is made in Setup and ticked in Update with the draw, human and slot received beforehand,
 * while the nested list is built by Update. IsActive does work too: it switches the event player
 * or closes the nested list. The two event players at the end read their parameters from the
 * element's kind data.
 */
#include "src/effect/effect_play_event.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_play_kinds.h"
#include "src/human_draw.h"
#include "src/wanderer/random15.h"

namespace {
namespace effect_play_event {

constexpr int32_t kEventPlayType = 1050;
constexpr int32_t kEffectEventTypes[] = {1016, 1017, 1032, 1044, 1045, 1051, 1052, 1054, 1057, 1060, 1065,
                                         1069, 1072, 1073, 1076, 1078, 1079, 1080, 1081, 1082, 1089};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace effect_play_event
}  // namespace

// ---- effect-event element

CEffectPlayEffectEventPlayer::~CEffectPlayEffectEventPlayer() { delete m_player; }

// A repeated Setup keeps the player it already has. A null player does not fail the Setup; the
// other methods test for it.
bool CEffectPlayEffectEventPlayer::Setup(const uint8_t* block, uint32_t size) {
    if (!CEffectPlayCmn::Setup(block, size)) return false;
    if (m_player == nullptr) m_player = CreateEffectEventPlayer(m_typeId);
    return true;
}

// Asking has an effect: the player is told the window's state on every call, not just when it
// changes.
bool CEffectPlayEffectEventPlayer::IsActive(float time) {
    const bool active = CEffectPlayCmn::IsActive(time);
    if (m_player != nullptr) m_player->SetActive(active);
    return active;
}

int32_t CEffectPlayEffectEventPlayer::Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                                             CEffectPlayParentBase*, int32_t) {
    if (m_player == nullptr) return 0;
    EffectEventParams params;
    params.time = time;
    params.fighterSlot = m_fighterSlot;
    params.human = m_human;
    params.humanDraw = m_humanDraw;
    params.ownerModel = model;
    params.ownerPose = matrices;
    params.ownerNodeCount = matrixCount;
    params.element = &m_data;
    m_player->Tick(params);
    return 0;
}

void CEffectPlayEffectEventPlayer::SetAttachParams(const EffectAttachParams* params) {
    if (params != nullptr) m_fighterSlot = params->bytes[1];
}

// ---- nested event play

CEffectPlayEventPlay::CEffectPlayEventPlay() { std::memcpy(m_saved, effect_play_event::kIdentity, sizeof m_saved); }

CEffectPlayEventPlay::~CEffectPlayEventPlay() { CEffectPlayEventPlay::Stop(); }

// The nested list's binder. It overwrites the current matrix with the one Update saved, which is
// why RunNested pushes a level first.
void CEffectPlayEventPlay::Bind(EffectListEntry&) {
    if (vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack(); stack != nullptr && stack->top != nullptr)
        stack->load(m_saved);
}

int32_t CEffectPlayEventPlay::RunNested(float time, const void* model, const float* matrices, int32_t matrixCount,
                                        CEffectPlayParentBase* parent) {
    if (m_list == nullptr) return 0;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // A push can fail, so its result decides whether there is a level to pop.
    const bool pushed = stack != nullptr && stack->top != nullptr && stack->push();
    const int32_t result = m_list->Update(time, model, matrices, matrixCount, parent, 1);
    if (pushed) stack->pop();
    return result;
}

bool CEffectPlayEventPlay::IsActive(float time) {
    const bool active = InWindow(time);
    // With a window of 10 to 20, a call at 19 sets m_wasActive, the call at 20 runs the list at
    // 10000, and a call at 21 does nothing. Nested elements get a null model and null matrices
    // here.
    if (!active && m_wasActive) RunNested(kEffectNestedAfterEnd, nullptr, nullptr, 0, nullptr);
    m_wasActive = active;
    return active;
}

int32_t CEffectPlayEventPlay::Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                                     CEffectPlayParentBase* parent, int32_t) {
    if (m_data.kind == nullptr) return 0;
    if (m_list == nullptr) {
        m_list = new (std::nothrow) NestedList();
        if (m_list == nullptr) return 0;
        m_list->owner = this;
        m_list->binder = &PlaceByMember<CEffectPlayEventPlay, &CEffectPlayEventPlay::Bind>;
    }
    // The nested records are read once; their players keep copies of what they need.
    if (m_data.extra != nullptr) {
        // New extra data replaces the earlier nested elements instead of adding to them.
        m_list->Clear();
        m_list->AddElements(m_data.extra, m_data.extraSize, 0);
        vqd::heap_free(m_data.extra);
        // Null marks the records as read, so later calls skip this block.
        m_data.extra = nullptr;
        m_data.extraSize = 0;
    }
    if (const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack(); stack != nullptr && stack->top != nullptr)
        std::memcpy(m_saved, stack->top, sizeof m_saved);
    // Nested times count from the element's start: with start 30, time 42 reaches the list as 12.
    if (InWindow(time)) return RunNested(time - m_data.start, model, matrices, matrixCount, parent);
    if (time >= m_data.end) return RunNested(kEffectNestedAfterEnd, model, matrices, matrixCount, parent);
    return 0;
}

void CEffectPlayEventPlay::Stop() {
    delete m_list;  // stops and destroys the nested players
    m_list = nullptr;
    CEffectPlayCmn::Stop();
}

void RegisterEffectPlayEvent() {
    for (int32_t type : effect_play_event::kEffectEventTypes)
        SetEffectPlayCreator(type, CreateEffectPlayOf<CEffectPlayEffectEventPlayer>);
    SetEffectPlayCreator(effect_play_event::kEventPlayType, CreateEffectPlayOf<CEffectPlayEventPlay>);
}

// ---- face blood and shadow-map blur

namespace {
namespace effect_play_event_players {

// Data too short for the word reads as 0: offset 8 needs 12 bytes. Begin then sees an empty mask
// or a clear bit.
int32_t KindWord(const EffectEventParams& p, uint32_t at) {
    const EffectCmnData* e = p.element;
    if (e == nullptr || e->kind == nullptr || e->kindSize < at + 4) return 0;
    int32_t v = 0;
    std::memcpy(&v, e->kind + at, 4);
    return v;
}

}  // namespace effect_play_event_players
}  // namespace

bool CharaFaceBloodEventPlayer::Begin(const EffectEventParams& params) {
    CHumanDraw* draw = params.humanDraw;
    if (draw == nullptr) return false;
    const uint32_t mask = uint32_t(effect_play_event_players::KindWord(params, 8)) & 0x1FFu;
    if (mask != 0) {
        int32_t allowed[9];
        int32_t count = 0;
        for (int32_t n = 0; n < 9; ++n)
            if ((mask & (1u << n)) != 0) allowed[count++] = n;
        // Mask 0x15 allows patterns 0, 2 and 4; a random 7 gives 7 % 3 = 1, so pattern 2. The mask
        // is not zero here, so count is at least 1.
        const int32_t pick = allowed[Random15() % count];
        draw->m_faceBloodPattern = (draw->m_faceBloodCaps & CHumanDraw::kFaceBloodCapable) != 0
                                       ? pick
                                       : CHumanDraw::kFaceBloodPlainPattern;
        draw->m_faceBloodOn = 1;
    }
    if ((effect_play_event_players::KindWord(params, 12) & 1) != 0) draw->PutOnGlasses();
    return true;
}

bool ShadowmapBlurEventPlayer::Begin(const EffectEventParams& params) {
    m_node.value = float(effect_play_event_players::KindWord(params, 8));
    // The shader set is handed the address of this member, so the node must stay in place until it
    // is unlinked. Without a shader set Begin still reports success.
    if (g_pShaderSet != nullptr) g_pShaderSet->PushShadowmapBlur(&m_node);
    return true;
}
