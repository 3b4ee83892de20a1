/*
 * Shows one of four full-screen captions and takes it away after a counted hold. SetCaption
 * selects an object and starts its in-animation, Update counts the hold and then calls PlayOut,
 * and IsDone answers once the object has stopped playing. The selected kind, the hold count and
 * the active flag are the state these calls share.
 */
#include "src/action/action_survival_caption.h"

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/scene/draw_node.h"

namespace {
namespace survival_caption {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr uint32_t kMissionMode = 3;  // the captions stay hidden while the manager runs this mode

bool IsKind(int32_t kind) { return kind >= 0 && kind < kSurvivalCaptionKinds; }

}  // namespace survival_caption
}  // namespace

CActionSurvivalCaption::CActionSurvivalCaption(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_layout = new CCSEObjAll(kSurvivalCaptionLayout, 0);
}

CActionSurvivalCaption::~CActionSurvivalCaption() {
    delete m_layout;
    m_layout = nullptr;
}

void CActionSurvivalCaption::CreateDrawNode() { new CDrawBase(this, nullptr, survival_caption::kUiPassMask, 1); }

CSEObj* CActionSurvivalCaption::Caption() const {
    // Null also covers the value 4, which selects nothing, so callers need just this one test.
    return m_layout != nullptr && survival_caption::IsKind(m_captionKind) ? m_layout->GetObj(m_captionKind) : nullptr;
}

void CActionSurvivalCaption::SetCaption(int32_t kind, int32_t frames) {
    m_captionKind = kind;
    m_holdFrames = frames;
    // A kind outside 0 to 3 is still stored: it deselects the caption, and IsDone then answers
    // true at once.
    if (!survival_caption::IsKind(kind)) return;
    m_active = 1;
    if (CSEObj* object = Caption()) object->SetAnim(0, 0);
}

void CActionSurvivalCaption::PlayOut() {
    if (CSEObj* object = Caption()) object->SetAnim(kSurvivalCaptionOutAnim, kCseAnimStopAtEnd);
}

bool CActionSurvivalCaption::IsDone() const {
    if (!survival_caption::IsKind(m_captionKind)) return true;
    const CSEObj* object = Caption();
    return object == nullptr || !object->IsPlaying();
}

void CActionSurvivalCaption::Update() {
    if (m_layout != nullptr && m_layout->Setup(0) == 1) {
        for (int32_t i = 0; i < kSurvivalCaptionKinds; ++i)
            if (CSEObj* object = m_layout->GetObj(i)) {
                object->Stop();  // built held: released, so that a selected caption plays
                object->SetHidden(0);
            }
        m_layoutReady = 1;
    }
    if (m_layoutReady == 0) return;
    CSEObj* object = Caption();
    // Frames count only on the holding animation, so the in-animation uses up none of the hold
    // time.
    if (object == nullptr || object->m_animId != kSurvivalCaptionHoldAnim) return;
    if (m_holdFrames == 0 || m_holdFrames == -1) return;
    // A hold of 3 goes 2, 1, 0 and plays out on the third counted update.
    if (--m_holdFrames == 0) {
        m_active = 0;
        PlayOut();
    }
}

void CActionSurvivalCaption::Draw() {
    if (GetActionById(kSurvivalCaptionActionId) != this || m_layoutReady == 0 || m_active == 0) return;
    if (CSEObj* object = Caption())
        object->SetHidden(g_pActionManager != nullptr && g_pActionManager->m_gameMode == survival_caption::kMissionMode ? 1 : 0);
}
