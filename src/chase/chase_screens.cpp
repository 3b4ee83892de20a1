/*
 * Shows a best-times panel beside a choice window, carries an explanation talk from request to
 * end, and holds a flag for the protagonist's chase. The panel's Update and Draw each join the
 * prefix and the highlighted choice into a name; Update uses it to bring the panel in or out, Draw
 * to look up the saved times. The talk action pushes a game mode for its lifetime and kills itself
 * once its talk has come and gone.
 */
#include "src/chase/chase_screens.h"

#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/onigokko/chase_event.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace chase_screens_impl {

constexpr const char* kRankingLayout = "pjs_chase_ranking";
constexpr uint32_t kPanel = 0;
constexpr uint32_t kPanelAlphaNode = 23;
constexpr uint32_t kTitleNode = 24;
constexpr uint32_t kRankNumberNode = 21;
constexpr uint32_t kRankTimeNode = 25;
constexpr int32_t kPanelIn = 0;
constexpr int32_t kPanelShown = 1;
constexpr int32_t kPanelOut = 2;
constexpr uint32_t kPanelAnimOptions = 0x40;
constexpr uint32_t kModePop = 0x7FFFFFFD;
constexpr uint16_t kExplanationTalkVariant = 17;

// Null and empty entries are skipped, so an empty name matches nothing.
bool IsOneOf(const char* name, const char* const* texts, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (texts[i] != nullptr && texts[i][0] != '\0' && std::strcmp(name, texts[i]) == 0) return true;
    return false;
}

void RequestMode(uint32_t mode) {
    if (CActionManager* m = g_pActionManager) m->PushModeRequest(mode);
}

// g_pFont must exist, which Draw checks first. Priority and alpha are written last so that the
// node's set-up cannot override them.
void PrintAt(CSEObj* panel, uint32_t node, int32_t alpha, const char* format, const char* text) {
    g_pFont->ResetDrawState();
    panel->SetupFontFromNode(node, 0);
    g_pFont->m_z = kChaseTextPriority;
    g_pFont->m_alpha = alpha;
    g_pFont->Printf(format, text);
}

}  // namespace chase_screens_impl
}  // namespace

const char* ChaseHighlightedChoiceText() {
    CCCC* ccc = GetCCCC();
    const CMsgChoice* choice = ccc != nullptr ? ccc->m_choice : nullptr;
    if (choice == nullptr) return nullptr;
    const int32_t i = choice->CursorRequestIndex();
    // A window without a valid highlight gives "" rather than null. BuildRankingName fails on null
    // but accepts "", which leaves the prefix alone as the name.
    if (i < 0 || i >= choice->m_request.count || i >= kMsgChoiceOptions) return "";
    const char* text = choice->m_request.options[i].text;
    return text != nullptr ? text : "";
}

int32_t ChaseHodanEscapeFlag() {
    auto* hodan = dynamic_cast<CActionChaseHodan*>(GetActionById(kActionChaseHodanId));
    return hodan != nullptr ? int32_t(hodan->escapeFlag) : -1;
}

// ---- the best-times panel

CActionChaseSelect::CActionChaseSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    layout = new CCSEObjAll(chase_screens_impl::kRankingLayout, 0);
}

CActionChaseSelect::~CActionChaseSelect() {
    delete layout;
    layout = nullptr;
}

void CActionChaseSelect::CreateDrawNode() { new CDrawBase(this, nullptr, kChaseScreenPassMask, 1); }

void CActionChaseSelect::SetNamePrefix(const char* text) {
    std::snprintf(namePrefix, sizeof namePrefix, "%s", text != nullptr ? text : "");
}

bool CActionChaseSelect::BuildRankingName(char* out, uint32_t capacity) const {
    if (capacity == 0) return false;
    out[0] = '\0';
    const char* choice = ChaseHighlightedChoiceText();
    if (choice == nullptr) return false;
    // With a 31-byte prefix and the 256-byte buffers used below, a choice of 224 bytes still fits
    // (255 and the terminator) and one of 225 fails.
    const int n = std::snprintf(out, capacity, "%s%s", namePrefix, choice);
    // A name cut short would match no chase; treat it as none.
    if (n < 0 || uint32_t(n) >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void CActionChaseSelect::Update() {
    using namespace chase_screens_impl;
    // Setup is tried on each Update until it returns nonzero; setUp then keeps this block from
    // running again.
    if (setUp == 0 && layout != nullptr && layout->Setup(0) != 0) {
        setUp = 1;
        const int32_t texture = CseGetCommonTextureId();
        for (int32_t i = 0; i < layout->GetObjCount(); ++i)
            if (CSEObj* o = layout->GetObj(i)) o->SetTextureOverride(texture);
        if (CSEObj* panel = layout->GetObj(kPanel)) {
            // The panel starts in the out animation because the in animation is started from that
            // one only.
            panel->SetAnim(kPanelOut, kPanelAnimOptions);
            panel->Stop();
            panel->SetHidden(0);
        }
    }
    char name[kChaseRankingNameBytes];
    // With no choice window open, ranked and the animation stay as they were.
    if (!BuildRankingName(name, sizeof name)) return;
    ranked = IsOneOf(name, ChaseFormationTexts, 4) ? 1 : 0;
    if (setUp == 0) return;
    CSEObj* panel = layout->GetObj(kPanel);
    if (panel == nullptr) return;
    // A choice that stops being ranked does not cut the in animation short: the panel leaves only
    // once m_animId reads kPanelShown, tested again on each Update.
    if (ranked != 0 && panel->m_animId == kPanelOut)
        panel->SetAnim(kPanelIn, kPanelAnimOptions);
    else if (ranked == 0 && panel->m_animId == kPanelShown)
        panel->SetAnim(kPanelOut, kPanelAnimOptions);
}

void CActionChaseSelect::Draw() {
    using namespace chase_screens_impl;
    if (setUp == 0 || g_pFont == nullptr) return;
    char name[kChaseRankingNameBytes];
    if (!BuildRankingName(name, sizeof name)) return;
    CSEObj* panel = layout->GetObj(kPanel);
    if (panel == nullptr) return;
    CSENodeState receiver{};
    // The receiver has to be attached before Evaluate, as its alpha is read right after and given
    // to the texts.
    panel->AttachNodeState(kPanelAlphaNode, &receiver, 1);
    panel->Evaluate();
    const int32_t alpha = receiver.alpha;
    PrintAt(panel, kTitleNode, alpha, "%s", ChaseRankingLabelText);
    // This test is separate from ranked: a name outside these three texts still gets its rows, but
    // with dashes for times.
    const bool timed = IsOneOf(name, ChaseFormationShortTexts, 3);
    uint32_t times[3] = {};
    for (int32_t i = 0; i < 3; ++i)
        times[i] = uint32_t(g_pSaveData != nullptr ? g_pSaveData->GetChaseRecordTime(name, i) : chase_records::kNoTime);
    for (int32_t i = 0; i < 3; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", i + 1);
        // Row i uses nodes 21 + i and 25 + i, so the third row takes nodes 23 and 27; node 23 is
        // also where the alpha comes from.
        PrintAt(panel, kRankNumberNode + uint32_t(i), alpha, "%s", number);
        PrintAt(panel, kRankTimeNode + uint32_t(i), alpha, "%s", timed ? FormatFrameTime(times[i]) : "--:--:--");
    }
}

// ---- the placeholder of the protagonist's chase

CActionChaseHodan::CActionChaseHodan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Read once, so the chase action must exist with its chaseKind set before this is constructed;
    // otherwise the flag starts at 0 and nothing in this class raises it later.
    const CActionChase* chase = GetChaseAction();
    escapeFlag = chase != nullptr && chase->chaseKind == 2 ? 1 : 0;
}

void CActionChaseHodan::CreateDrawNode() { new CDrawBase(this, nullptr, kChaseScreenPassMask, 1); }

// ---- the explanation talk

CActionChaseExplanation::CActionChaseExplanation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The destructor's pop request is the counterpart of this one, so the two must stay paired.
    chase_screens_impl::RequestMode(kChaseExplanationGameMode);
    m_modeMask |= 1u << kChaseExplanationGameMode;
}

CActionChaseExplanation::~CActionChaseExplanation() { chase_screens_impl::RequestMode(chase_screens_impl::kModePop); }

void CActionChaseExplanation::CreateDrawNode() { new CDrawBase(this, nullptr, kChaseScreenPassMask, 1); }

void CActionChaseExplanation::Update() {
    using namespace chase_screens_impl;
    if (auto* motions = dynamic_cast<MotionManager*>(GetActionById(kMotionManagerActionId))) {
        motions->PollMemberQueue();
        motions->StepArchiveQueue();
    }
    CCCC* ccc = GetCCCC();
    switch (state) {
    case 0: {
        const bool chaseMission = IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0;
        if (IsMissionFlagBit30() != 0 || (chaseMission && ccc != nullptr && ccc->CanStartTalk())) {
            // The id is handed over once, so SetTalkId has to come before the conditions above
            // first hold.
            if (ccc != nullptr) ccc->RequestTalk(int32_t(talkId), kExplanationTalkVariant, int32_t(talkId), 0, 0);
            state = 1;
        }
        break;
    }
    case 1:
        // The record may not be there directly after the request; without this wait, state 2 would
        // take its absence for a finished talk.
        if (ccc != nullptr && ccc->talkRecord != nullptr) state = 2;
        break;
    case 2:
        if (ccc == nullptr || ccc->talkRecord == nullptr) {
            state = 3;
            Kill();
        }
        break;
    default:
        break;
    }
}
