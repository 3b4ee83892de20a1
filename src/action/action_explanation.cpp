/*
 * Runs an illustrated explanation as a state machine. Advance loads the layout or moves the page
 * on and sets the next state; Update then carries out one state per call: freeze the talk, wait
 * for the layout, start the page's animation, wait for its end, release the talk. After that it
 * idles until the next Advance or Finish. m_messageHeld remembers a frozen talk, so that the end
 * state and the destructor can release it.
 */
#include "src/action/action_explanation.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"

namespace {
namespace mission_explanation {

constexpr int32_t kConversationActionId = 37;
constexpr int32_t kParentActionId = 1;

CMsgPlay* RunningMessage() {
    auto* c = dynamic_cast<CCCC*>(GetActionById(kConversationActionId));
    return c != nullptr ? c->talkPlayer : nullptr;
}

}  // namespace mission_explanation
}  // namespace

CActionMissionExplanation::CActionMissionExplanation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionMissionExplanation::~CActionMissionExplanation() {
    // Ended while a page held the conversation: the talk goes on rather than staying frozen.
    if (m_messageHeld) HoldMessage(1);
    delete m_layout;
    m_layout = nullptr;
}

// A mode with no row of its own falls back to the first row, so the reference is valid whatever
// m_mode holds.
const MissionExplanationKind& CActionMissionExplanation::Kind() const {
    for (const MissionExplanationKind& k : kMissionExplanationKinds)
        if (k.kind == m_mode) return k;
    return kMissionExplanationKinds[0];
}

void CActionMissionExplanation::HoldMessage(int32_t run) {
    // Recorded before the lookup, so the flag follows the last request even when no conversation
    // is running.
    m_messageHeld = run == 0;
    CMsgPlay* player = mission_explanation::RunningMessage();
    if (player == nullptr) return;
    player->active = run;
    player->SetTextShown(run);
}

void CActionMissionExplanation::Advance(int32_t mode) {
    if (m_layout == nullptr) {
        // Only mode 0 loads a layout. With another mode m_layout stays null, and the next Update
        // kills the action.
        if (mode == 0) {
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
            m_layout = new CCSEObjAll(kMissionExplanationLayout, 0);
            vqd::heap_pop_category();
        }
        m_page = 0;
    } else {
        // With 13 pages, the thirteenth advance reaches page 12 and plays it; the fourteenth
        // reaches 13 and ends.
        ++m_page;
    }
    // Set before Kind() is read below, because Kind() looks the row up by m_mode.
    m_mode = mode;
    // At or past the last page the explanation ends: two advances in one frame never index past the table.
    m_state = m_page >= Kind().pageCount ? kEnd : kPause;
}

void CActionMissionExplanation::Update() {
    if (m_layout == nullptr) {
        Kill();
        return;
    }
    const MissionExplanationKind& kind = Kind();
    CSEObj* object = m_layout->GetObj(kind.object);
    switch (m_state) {
        case kPause:
            HoldMessage(0);
            m_state = kWaitLayout;
            break;
        case kWaitLayout:
            // Showing and stopping the objects here leaves them still until kStartPage sets the
            // page's animation.
            if (m_layout->Setup(0) == 1 && m_mode == 0) {
                for (int32_t i = 0; i < m_layout->GetObjCount(); ++i) {
                    m_layout->GetObj(i)->SetHidden(0);
                    m_layout->GetObj(i)->Stop();
                }
            }
            if (m_layout->IsBuilt()) m_state = kStartPage;
            break;
        case kStartPage:
            if (m_mode == 0 && object != nullptr && m_page >= 0 && m_page < kind.pageCount) object->SetAnim(kind.anims[m_page], 0);
            m_state = kWaitPage;
            break;
        case kWaitPage:
            // An object the layout lacks has no page to wait for.
            if (m_mode == 0 && (object == nullptr || object->HasReachedEnd())) m_state = kResume;
            break;
        case kResume:
            HoldMessage(1);
            m_state = kIdle;
            break;
        case kEnd:
            // kResume may have released the talk already, so it is released here only if still
            // held.
            if (m_messageHeld) HoldMessage(1);
            Kill();
            m_state = kIdle;
            break;
        default: break;
    }
}

void AdvanceMissionExplanation(int32_t mode) {
    auto* e = dynamic_cast<CActionMissionExplanation*>(GetActionById(kMissionExplanationActionId));
    // The second lookup tells a free id from one held by an action of another type; only a free id
    // gets a new action.
    if (e == nullptr && GetActionById(kMissionExplanationActionId) == nullptr)
        e = dynamic_cast<CActionMissionExplanation*>(
            CreateAction(kMissionExplanationActionId, GetActionById(mission_explanation::kParentActionId)));
    if (e != nullptr) e->Advance(mode);
}

void FinishMissionExplanation() {
    if (auto* e = dynamic_cast<CActionMissionExplanation*>(GetActionById(kMissionExplanationActionId))) e->Finish();
}
