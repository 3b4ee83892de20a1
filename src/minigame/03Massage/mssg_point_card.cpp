/*
 * Runs the stamp card as a small state machine in Update: build the layout, fade in the earned
 * stamps, press a new one or show the full card, close, then end the action. State changes are
 * written to m_nextState and copied into m_state at the end of Update, so a new state first runs
 * on the following call. The states share m_frameCount, which Appear, Close and the end of the
 * fade set back to 0. The stamp counter rises only when the player confirms a new stamp.
 */
#include "src/minigame/03Massage/mssg_point_card.h"

#include "port/button_assignment.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/03Massage/mssg_widget_base.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/sixaxis_slot.h"

namespace {
constexpr const char* kMssgCardLayoutName = "pjs_mg_massage_pointcard";
constexpr uint32_t kMssgFirstPlaceNode = 18;
constexpr uint32_t kMssgCardConfirmCue = 0x10003;
}  // namespace

CActionMssgPointCard::CActionMssgPointCard(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    CreateListener();
    CreateLayout();
}

CActionMssgPointCard::~CActionMssgPointCard() {
    // The stamps were made from the layout's slot, so they go before it.
    DestroyStamps();
    delete m_layout;
    m_layout = nullptr;
    COwnedSIXAXISListener::Release(&m_listener);
}

int32_t CActionMssgPointCard::StampCount() { return CScenarioState::GetNamedCounter(kMssgStampCounter); }

void CActionMssgPointCard::CreateLayout() {
    delete m_layout;
    m_layout = new CCSEObjAll(kMssgCardLayoutName, 0);
}

void CActionMssgPointCard::CreateListener() {
    COwnedSIXAXISListener::Release(&m_listener);
    COwnedSIXAXISListener::Attach(&m_listener, 0, 7);
}

void CActionMssgPointCard::DestroyStamps() {
    for (CSEObj*& stamp : m_stamps) {
        delete stamp;
        stamp = nullptr;
    }
}

CSEObj* CActionMssgPointCard::Card() const {
    return m_layout != nullptr && m_layout->IsBuilt() ? m_layout->GetObj(0) : nullptr;
}

void CActionMssgPointCard::BuildStamps() {
    DestroyStamps();
    CSEObj* stampTemplate = m_layout != nullptr && m_layout->IsBuilt() ? m_layout->GetObj(1) : nullptr;
    if (stampTemplate == nullptr) return;
    const int32_t n = StampCount();
    // The template's own position is kept because PlaceStamp sets the stamps as offsets from it.
    m_stampBase[0] = stampTemplate->m_x;
    m_stampBase[1] = stampTemplate->m_y;
    mssg::Hide(stampTemplate);
    // The earned stamps, and one more for the new stamp while the card has a free place.
    const int32_t made = n < kMssgCardPlaces ? n + 1 : kMssgCardPlaces;
    // With 3 stamps earned 4 objects are made, with 10 just 10. Unused places stay null, which
    // PlaceStamp and mssg::Show accept.
    for (int32_t i = 0; i < made; ++i) {
        m_stamps[i] = new CSEObj(stampTemplate->GetSlot(), stampTemplate->GetIndex(), 1);
        mssg::Hide(m_stamps[i]);
    }
}

void CActionMssgPointCard::PlaceStamp(int32_t i) {
    CSEObj* card = Card();
    CSEObj* stamp = i >= 0 && i < kMssgCardPlaces ? m_stamps[i] : nullptr;
    if (card == nullptr || stamp == nullptr) return;
    float position[2] = {};
    // Place i is node 18 + i, and its position is read after Evaluate has run on the card.
    card->AttachNodePosition(kMssgFirstPlaceNode + uint32_t(i), position, 1);
    card->Evaluate();
    stamp->SetPosition(position[0] - m_stampBase[0], position[1] - m_stampBase[1]);
}

void CActionMssgPointCard::Appear() {
    m_nextState = 2;
    BuildStamps();
    mssg::Show(Card(), 0);
    const int32_t n = StampCount();
    for (int32_t i = 0; i < n && i < kMssgCardPlaces; ++i) {
        if (m_stamps[i] == nullptr) continue;
        mssg::Show(m_stamps[i], 1);
        m_stamps[i]->SetAlpha(0.0f);
    }
    m_frameCount = 0;
}

bool CActionMssgPointCard::Confirmed(int32_t promptKind) {
    CSpriteCommand prompt;
    prompt.SetParam(0, promptKind);
    prompt.Submit();
    if (ListenerButton(m_listener, ConfirmButtonIndex) == 0) return false;
    mssg::PlayCue(kMssgCardConfirmCue);
    return true;
}

void CActionMssgPointCard::Update() {
    const int32_t n = StampCount();
    switch (m_state) {
        case 1:
            if (m_layout != nullptr && !m_layout->IsBuilt()) m_layout->Setup(1);
            // Tested again after Setup, so the card can appear in the same call. With no layout
            // the states still run, just without pictures.
            if (m_layout == nullptr || m_layout->IsBuilt()) Appear();
            break;
        case 2: {
            const int32_t shown = n < kMssgCardPlaces ? n : kMssgCardPlaces;
            for (int32_t i = 0; i < shown; ++i) {
                PlaceStamp(i);
                // The alpha runs 0, 0.25, 0.5 over three calls; the fourth sets 0.75 and then 1
                // below, before leaving the state.
                if (m_stamps[i] != nullptr) m_stamps[i]->SetAlpha(float(m_frameCount) / 4.0f);
            }
            if (++m_frameCount > 3) {
                m_nextState = n > 9 ? 4 : 3;
                m_frameCount = 0;
                for (int32_t i = 0; i < shown; ++i)
                    if (m_stamps[i] != nullptr) m_stamps[i]->SetAlpha(1.0f);
            }
            break;
        }
        case 3:
            // The range test keeps n a valid index into m_stamps; stamp n is the extra one
            // BuildStamps made.
            if (m_frameCount == 5 && n <= 9 && n >= 0) {
                mssg::Show(m_stamps[n], 0);
                PlaceStamp(n);
            }
            // Confirmed also submits the prompt, so prompt and button are both held back until
            // frame 16. AddStamp resets the count to 0 and the increment below makes it 1, so
            // closing from here takes one call less than from state 4.
            if (m_frameCount >= 16 && Confirmed(40)) AddStamp();
            ++m_frameCount;
            break;
        case 4:
            if (++m_frameCount > 15 && Confirmed(39)) Close();
            break;
        case 5:
            for (int32_t i = 0; i < kMssgCardPlaces; ++i) PlaceStamp(i);
            if (++m_frameCount > 4) {
                m_nextState = 6;
                if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
                Kill();
            }
            break;
        default: break;
    }
    m_state = m_nextState;
}

void CActionMssgPointCard::Close() {
    m_nextState = 5;
    mssg::Show(Card(), 2);
    for (CSEObj* stamp : m_stamps) mssg::Show(stamp, 2);
    m_frameCount = 0;
}

void CActionMssgPointCard::AddStamp() {
    Close();
    CScenarioState::AddNamedCounter(kMssgStampCounter, 1);
    // Tested after the increment, so the fifth stamp unlocks the trophy and later stamps ask for
    // it again.
    if (StampCount() > 4) UnlockTrophy(kMssgStampTrophy);
}
