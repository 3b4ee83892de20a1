/*
 * Drives the disciple's card as a state machine that Update steps once a frame: loading, prize,
 * fanfare, gauges, closing. The constructor requests the layouts and files, Setup copies the
 * disciple's record into members, and a Prepare call then picks the result or summary form;
 * StepLoad holds the card back until every resource is bound. The gauge values live in three
 * parallel arrays, m_previous, m_target and m_shown: StepGauges blends the first two into the
 * third, and drawing reads only m_shown. Anchor re-places the separate layout objects on the
 * card's nodes after every step past loading. The destructor does the story bookkeeping and lets a
 * waiting talk script go on.
 */
#include "src/colosseum/ft_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/gs/texture_handle.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/system/debug_output.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/app_info.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ft_skills.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/farm_save_block.h"
#include "src/save_data/game_records.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_catalogue.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"
#include "port/button_assignment.h"

namespace {
namespace ft_status {

constexpr uint32_t kFsPassMask = 0x400000;
constexpr int32_t kFsSoundCategory = 18;
constexpr uint32_t kFsListenerRow = 7;
constexpr uint32_t kFsModeOverlay = 14;
constexpr uint32_t kFsTableMode = 2;
// The same number as kFsGaugeOrder (0x3000 is 12288), so text, gauges and the portrait share one
// depth value.
constexpr float kFsFontDepth = 12288.0f;
constexpr uint16_t kFsBannerOrder = 4096, kFsGaugeOrder = 0x3000, kFsChangeOrder = 8192;
constexpr uint32_t kFsAnimFlags = 0x104, kFsOutFlags = 4;
constexpr uint32_t kFsSkillCue = 0x1001F, kFsShowCue = 0x10011, kFsFanfareCue = 0x30010, kFsBannerCue = 0x1000C,
                   kFsCloseCue = 0x10000;
// The graduated flags run 1149 + disciple, so disciples 0-4 take 1149-1153 and end right before
// the tournament flag 1154.
constexpr int32_t kFsGraduatedFlagFirst = 1149, kFsFinalWon = 1157, kFsTournamentEntered = 1154;
constexpr int32_t kFsTournamentSide = 1356;
constexpr uint32_t kFsMedalNodes[4] = {0x9E, 0x9D, 0x9C, 0x9B};  // rating band 0-3
// Arrow nodes lie three apart: 0x10003, 0x10006 and so on to 0x10024, twelve in all.
constexpr uint32_t kFsArrowFirst = 0x10003, kFsArrowLast = 0x10024;
// The first three are the outer ends of the StatA, StatB and StatC axes, in the order of the Shown
// enum; the last is the chart's centre.
constexpr uint32_t kFsChartNodes[4] = {0x1002C, 0x1002D, 0x1002E, 0x1002B};
// Indexed by the value divided by 20, so the order of the entries matters and not their node
// numbers: a morale of 45 gives index 2, node 0x50019.
constexpr uint32_t kFsMoraleLevels[5] = {0x50029, 0x50021, 0x50019, 0x50011, 0x50001};
constexpr uint32_t kFsConditionLevels[6] = {0x60001, 0x60025, 0x6001E, 0x60017, 0x60010, 0x60009};
// Progress per update: about 180 updates for a full m_t1 run and about 30 for m_t2.
constexpr float kFsT1Step = 1.0f / 180.0f, kFsT2Step = 1.0f / 30.0f;
constexpr float kFsPortraitW = 116.0f, kFsPortraitH = 152.0f;
constexpr uint32_t kFsChartColour = 0xC000FFFFu;
constexpr int32_t kFsChartSort = 128;
constexpr uint32_t kFsChartFlags = 0x4000;
constexpr int32_t kFsDiscipleAchievement = 22;
constexpr const char* kFsTitles[5] = {"一番弟子", "二番弟子", "三番弟子", "四番弟子", "五番弟子"};

void FsCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kFsSoundCategory); }
bool FsLoaded(const CFileBase* f) { return f != nullptr && f->IsLoaded() && f->result == 1; }
// Not the opposite of FsLoaded: a null file or one still loading is neither loaded nor failed,
// which lets StepLoad keep waiting for it.
bool FsFailed(const CFileBase* f) { return f != nullptr && f->IsLoaded() && f->result != 1; }
void FsPrint(CSEObj* obj, uint32_t node, const char* text) {
    if (obj == nullptr || g_pFont == nullptr || text == nullptr) return;
    obj->SetupFontFromNode(node, 0);
    // Set after the node's font setup, so that this depth is the one in force when the text
    // prints.
    g_pFont->m_z = kFsFontDepth;
    // The text goes through "%s", so a percent sign inside a name or label is printed and not read
    // as a conversion.
    g_pFont->Printf("%s", text);
}
void FsHide(CSEObj* o) {
    if (o != nullptr) o->SetHidden(1);
}
void FsRestart(CSEObj* o) {
    if (o != nullptr) o->Restart(0);
}
void FsOut(CSEObj* o) {
    if (o != nullptr) o->SetAnim(2, kFsOutFlags);
}
void FsPlace(CSEObj* o, CSEObj* anchor, uint32_t node) {
    if (o == nullptr || anchor == nullptr) return;
    // Seeded with the object's own position, so the object stays where it is if the evaluation
    // writes nothing. The node position is read only after Evaluate.
    float p[2] = {o->m_x, o->m_y};
    anchor->AttachNodePosition(node, p, 1);
    anchor->Evaluate();
    o->SetPosition(p[0], p[1]);
}

}  // namespace ft_status
}  // namespace

using namespace ft_status;

// Guards the snprintf calls in Draw: a table text whose conversions differ from the arguments
// passed would make them read wrong arguments. With "%d %d" expected, a bound text holding a
// single "%d" is dropped for the built-in one, as is a null or empty text. The conversions must
// match in order as well as in number.
const char* FtCheckedFormat(const char* bound, const char* builtin, const char* conversions) {
    if (bound == nullptr || bound[0] == '\0') return builtin;
    char found[64];
    ListTextConversions(bound, found, sizeof found);
    return std::strcmp(found, conversions) == 0 ? bound : builtin;
}

CActionFT_PersonalInfo::CActionFT_PersonalInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_result = new CCSEObjAll("pjs_t_ikusei_result", 0);
    m_status = new CCSEObjAll("pjs_t_ikusei_status", 0);
    m_tournament = new CFileIkuseiTournamentMsg(kIkuseiTournamentMsgPath, 2, kFsTableMode);
    char path[512];
    std::snprintf(path, sizeof path, kIkuseiParamPackFormat, GetLanguageSuffix());
    m_pack = new CFileArchiveHead(path, 2, kIkuseiParamMount, kFsTableMode);
    // Paired with the kModePop request in the destructor; both depend on the manager being there.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kFsModeOverlay);
    m_modeMask |= 1u << kFsModeOverlay;
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, kFsListenerRow);
    m_popups = new CSprPopupTextList();
    m_popups->Init(0);
}

CActionFT_PersonalInfo::~CActionFT_PersonalInfo() {
    delete m_portrait;
    delete m_popups;
    // The two change objects were created on m_status's slot, so they are deleted before m_status.
    delete m_moraleChange;
    delete m_conditionChange;
    delete m_result;
    delete m_status;
    delete m_outcome;
    delete m_tournament;
    delete m_pack;
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
    // Detached before it is deleted, so the input manager is not left with a pointer to a dead
    // listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    // The final was won: the disciple graduates and training passes to the next one. The
    // graduation flag uses m_disciple, the card's own index, so advancing the current disciple
    // first does not change which flag is set.
    if (CScenarioState::TestNamedFlag(kFsFinalWon, 1) != 0) {
        FarmSaveBlock block = GetFarmSaveBlock();
        block.AdvanceCurrentDisciple();
        if (m_disciple >= 0 && m_disciple < farm_block::kDisciples) {
            CScenarioState::SetNamedFlag(kFsGraduatedFlagFirst + m_disciple, 1);
            if (m_disciple == 0) UnlockTrophy(kFsDiscipleAchievement);
        }
        // Covers the ten skill flags (1185-1194) and the ten special-move flags (1195-1204). They
        // describe whoever is in training, so the next disciple must start with all of them clear.
        for (int32_t f = kFtSkillFlagFirst; f <= 1204; ++f) CScenarioState::SetNamedFlag(f, 0);
        CScenarioState::SetNamedFlag(kFsTournamentSide, 0);
    }
    EndArenaMatch();
    SetTalkResumeFlag();
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
}

void CActionFT_PersonalInfo::CreateDrawNode() { new CDrawBase(this, nullptr, kFsPassMask, 1); }

// Must run before PrepareResultMode or PrepareSummaryMode, because awarding a skill compares
// m_disciple with the disciple in training. After a refused index m_disciple stays -1, which
// AnyLoadFailed reports as a failure, so the card closes itself.
void CActionFT_PersonalInfo::Setup(int32_t disciple) {
    const FarmSaveBlock block = GetFarmSaveBlock();
    // Only a disciple of the dojo has a card; another index reaches no record, portrait or file.
    m_disciple = disciple >= 0 && disciple < farm_block::kDisciples ? disciple : -1;
    if (m_disciple < 0) return;
    m_conquered = 0;
    // Counts opponents beaten at least once, not wins: three wins over one opponent and none over
    // the others give 1.
    for (int32_t row = 0; row < 15; ++row) m_conquered += block.GetWord(m_disciple, kFdOpponentWins0 + row) != 0 ? 1 : 0;
    m_skillCount = uint32_t(block.CountLearnedSkills(m_disciple));
    m_specialCount = uint32_t(block.CountLearnedSpecialMoves(m_disciple));
    // Follows the order of the Shown enum. HpMax appears twice because the third bar shows the
    // same maximum but moves at its own speed.
    const int32_t words[kShownValues] = {kFdStatA, kFdStatB, kFdStatC, kFdHp, kFdHpMax, kFdHpMax};
    // All three arrays start equal, so the gauges stand still until a target is moved.
    for (int32_t i = 0; i < kShownValues; ++i) m_shown[i] = m_target[i] = m_previous[i] = block.GetWord(m_disciple, words[i]);
    m_morale = block.GetWord(m_disciple, kFdMorale);
    m_condition = block.GetWord(m_disciple, kFdCondition);
    char path[128];
    // File numbers start at 1: disciple 0 loads fighter01.
    std::snprintf(path, sizeof path, kIkuseiPortraitFormat, m_disciple + 1);
    delete m_portrait;
    m_portrait = new CFileTexture(path, 1, 7, true, 0, 0, 0, false);
}

void CActionFT_PersonalInfo::PrepareResultMode() { m_skillAwarded = AwardNextSkill(); }

void CActionFT_PersonalInfo::PrepareSummaryMode() {
    m_summary = 1;
    // Without the tournament flag the summary only shows the card: nothing is settled and no skill
    // is learned.
    if (CScenarioState::TestNamedFlag(kFsTournamentEntered, 1) != 0) {
        m_tournamentSettle = 1;
        m_skillAwarded = AwardNextSkill();
    }
}

int32_t CActionFT_PersonalInfo::AwardNextSkill() {
    FarmSaveBlock block = GetFarmSaveBlock();
    // The skill is learned before its balloon is queued; -1 means there was nothing to learn, and
    // no balloon is queued.
    const int32_t k = FtLearnNextSkill(block, m_disciple);
    if (k < 0) return 0;
    FtQueueSkillBalloon(m_popups, k);
    return 1;
}

bool CActionFT_PersonalInfo::AnyLoadFailed() const {
    if (m_disciple < 0) return true;
    if (FsFailed(m_pack) || FsFailed(m_tournament) || FsFailed(m_outcome) || FsFailed(m_portrait)) return true;
    // A file can arrive and still not be usable. StepLoad waits for IsReady as well, so without
    // these two checks such a file would hold the card in loading for good.
    if (m_tournament != nullptr && m_tournament->IsLoaded() && !m_tournament->IsReady()) return true;
    if (m_outcome != nullptr && m_outcome->IsLoaded() && !m_outcome->IsReady()) return true;
    return (m_result != nullptr && m_result->HasFailed()) || (m_status != nullptr && m_status->HasFailed());
}

void CActionFT_PersonalInfo::StepLoad() {
    // A resource that never arrives would keep the card waiting for ever: say so and end it unsettled.
    if (AnyLoadFailed()) {
        // m_state is still kLoad after Kill, so m_failed keeps the message to a single print
        // should another update come.
        if (m_failed == 0) vqd::debug_print("disciple card: a data file failed to load; closing the card\n");
        m_failed = 1;
        Kill();
        return;
    }
    FarmSaveBlock block = GetFarmSaveBlock();
    // The outcome table is asked for only once the parameter pack is in. It is chosen by the
    // disciple in training, not by m_disciple, and its file number also starts at 1.
    if (m_outcomeRequested == 0 && FsLoaded(m_pack)) {
        m_outcomeRequested = 1;
        const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
        if (const char* code = GetDiscipleFileCode(d)) {
            char path[512];
            std::snprintf(path, sizeof path, kIkuseiOtherMenuFormat, d + 1, code);
            m_outcome = new CFileIkuseiTrainingParam(path, 2, kFsTableMode);
        }
    }
    // Setup is polled each update until it returns 1; m_resultBound then keeps the binding from
    // running twice.
    if (m_resultBound == 0 && m_result != nullptr && m_result->Setup(0) == 1) {
        m_resultBound = 1;
        m_card = m_result->GetObj(0);
        m_prompt = m_result->GetObj(2);
        m_banner = m_result->GetObj(3);
        if (m_banner != nullptr) m_banner->m_priority = kFsBannerOrder;
        // Value 1 selects the swapped confirm button; with the app info missing the swap is not
        // asked for and the value is 0.
        if (m_prompt != nullptr) m_prompt->SetNodeValue(0, !IsAppInfoMissing() && IsConfirmButtonSwapped() ? 1 : 0);
        m_resultFrame = m_result->GetObj(5);
        m_summaryFrame = m_result->GetObj(6);
        FsHide(m_resultFrame);
        FsHide(m_summaryFrame);
        m_notGraduated = CScenarioState::TestNamedFlag(kFsGraduatedFlagFirst + m_disciple, 1) == 0 ? 1 : 0;
        if (m_notGraduated != 0) {
            if (m_card != nullptr)
                for (uint32_t n : kFsMedalNodes) m_card->SetNodeHidden(n, 1);
        } else {
            ShowMedal();
        }
    }
    if (m_statusBound == 0 && m_status != nullptr && m_status->Setup(0) == 1) {
        m_statusBound = 1;
        m_abilityPanel = m_status->GetObj(1);
        m_bars[0] = m_status->GetObj(4);
        m_bars[1] = m_status->GetObj(3);
        m_bars[2] = m_status->GetObj(2);
        m_moraleGauge = m_status->GetObj(5);
        m_conditionGauge = m_status->GetObj(6);
        // Morale and condition can change in the same turn, so each gets its own instance of
        // object 7. The layout's own object 7 is hidden below and serves only as the pattern.
        for (CSEObj** change : {&m_moraleChange, &m_conditionChange}) {
            *change = new CSEObj(m_status->GetSlot(), 7, 0);
            (*change)->SetHidden(1);
            (*change)->m_priority = kFsChangeOrder;
        }
        FsHide(m_status->GetObj(7));
        // The skill was learned before loading began; its sound waits until here and plays once,
        // as this block runs once.
        if (m_skillAwarded != 0) FsCue(kFsSkillCue);
    }
    if (FsLoaded(m_tournament) && m_tournament->IsReady()) m_tournamentLoaded = 1;
    if (FsLoaded(m_outcome) && m_outcome->IsReady()) m_outcomeLoaded = 1;
    if (m_portraitReady == 0 && FsLoaded(m_portrait)) {
        m_portraitReady = 1;
        // A texture of -1 means there is no handle. The portrait still counts as ready then, and
        // Draw leaves it out.
        if (m_portrait->texture != -1) vqd::gs_set_texture_address(m_portrait->texture, 0, 0, -1);
    }
    if (m_outcomeRequested != 0 && m_resultBound != 0 && m_statusBound != 0 && m_tournamentLoaded != 0 && m_outcomeLoaded != 0 &&
        m_portraitReady != 0)
        m_state = kPrize;
}

void CActionFT_PersonalInfo::ShowMedal() {
    if (m_card == nullptr || m_disciple < 0) return;
    for (uint32_t n : kFsMedalNodes) m_card->SetNodeHidden(n, 1);
    FarmSaveBlock block = GetFarmSaveBlock();
    // The rating is recomputed before its band is read, so the medal reflects the current record.
    // The clamp keeps the index inside the four medal nodes.
    if (block.Data() != nullptr) ComputeRating(block.Data(), m_disciple);
    const int32_t band = std::clamp(block.GetDiscipleRatingBand(m_disciple), 0, 3);
    m_card->SetNodeHidden(kFsMedalNodes[band], 0);
}

void CActionFT_PersonalInfo::ShowLevelNode(CSEObj* gauge, const uint32_t* nodes, int32_t count, int32_t level) {
    if (gauge == nullptr) return;
    // Shows exactly one node, the one at level; a level outside 0 to count - 1 hides them all.
    for (int32_t i = 0; i < count; ++i) gauge->SetNodeHidden(nodes[i], i == level ? 0 : 1);
}

void CActionFT_PersonalInfo::ShowStatusLayout() {
    FsRestart(m_card);
    FsRestart(m_prompt);
    FsHide(m_banner);
    m_statusShown = 1;
    for (CSEObj* g : {m_moraleGauge, m_conditionGauge})
        if (g != nullptr) {
            g->Restart(0);
            g->m_priority = kFsGaugeOrder;
        }
    if (m_summary != 0) {
        FsRestart(m_summaryFrame);
        // The summary form has no place for the condition gauge: Anchor positions it only on the
        // result frame.
        FsHide(m_conditionGauge);
    } else {
        FsRestart(m_resultFrame);
    }
    for (CSEObj* bar : m_bars)
        if (bar != nullptr) {
            bar->Restart(0);
            bar->SetAnim(3, kFsOutFlags);
        }
    ShowLevelNode(m_moraleGauge, kFsMoraleLevels, 5, m_morale / 20);
    ShowLevelNode(m_conditionGauge, kFsConditionLevels, 6, m_condition / 20);
    FsCue(kFsShowCue);
}

void CActionFT_PersonalInfo::HideDeltaArrows() {
    if (m_abilityPanel != nullptr) {
        m_abilityPanel->Restart(0);
        m_abilityPanel->SetAnim(3, kFsAnimFlags);
        for (uint32_t n = kFsArrowFirst; n <= kFsArrowLast; n += 3) m_abilityPanel->SetNodeHidden(n, 1);
    }
    FsHide(m_moraleChange);
    FsHide(m_conditionChange);
    // Drops any repaint still pending in Anchor from an earlier change.
    m_moraleRefresh = m_conditionRefresh = 0;
}

// Lasts a single update. m_champion stays set, because StepGauges needs it later to show the
// banner in the summary form.
void CActionFT_PersonalInfo::StepFanfare() {
    if (m_champion != 0) FsCue(kFsFanfareCue);
    m_state = kGauges;
}

void CActionFT_PersonalInfo::SnapGauges() {
    for (int32_t i = 0; i < kShownValues; ++i) m_shown[i] = m_target[i];
    // With both at 1 the next StepGauges computes the targets again, so the snap holds, and the
    // next confirm closes the card.
    m_t1 = m_t2 = 1.0f;
}

void CActionFT_PersonalInfo::StepGauges(bool confirm) {
    if (m_summary != 0) {
        if (!confirm) return;
        // A champion's first confirm brings up the banner instead of closing. Clearing m_champion
        // makes the following confirm close the card.
        if (m_champion != 0) {
            FsRestart(m_banner);
            m_champion = 0;
            m_bannerShown = 1;
            FsCue(kFsBannerCue);
            return;
        }
        m_state = kClosing;
        return;
    }
    m_t1 = std::min(1.0f, m_t1 + kFsT1Step);
    m_t2 = std::min(1.0f, m_t2 + kFsT2Step);
    for (int32_t i = 0; i < kShownValues; ++i) {
        const float t = i == kHpMax2 ? m_t2 : m_t1;
        // Linear blend, cut to a whole number: from 400 to 460 at a progress of 0.5 it shows 400 +
        // 30 = 430. At 1 it lands exactly on the target.
        m_shown[i] = m_previous[i] + int32_t(float(m_target[i] - m_previous[i]) * t);
    }
    if (confirm) {
        // The first confirm during the animation only finishes it; closing takes another one, so
        // the final values are always seen.
        if (m_t1 < 1.0f || m_t2 < 1.0f) SnapGauges();
        else m_state = kClosing;
    }
    // A bar's animation time serves as its fill level, one frame per ten points: 347 HP puts it at
    // frame 34.
    if (m_bars[0] != nullptr) m_bars[0]->m_time = float(m_shown[kHp] / 10);
    if (m_bars[1] != nullptr) m_bars[1]->m_time = float(m_shown[kHpMax] / 10);
    if (m_bars[2] != nullptr) m_bars[2]->m_time = float(m_shown[kHpMax2] / 10);
}

void CActionFT_PersonalInfo::StepClose() {
    // This block must run once only: it starts the closing animations and settles the farm rating,
    // while later updates just count frames.
    if (m_closingStarted == 0) {
        m_closingStarted = 1;
        for (CSEObj* o : {m_card, m_prompt, m_abilityPanel, m_bars[0], m_bars[1], m_bars[2], m_moraleGauge, m_conditionGauge}) FsOut(o);
        // Stops the portrait at once; Draw paints it as a separate sprite, so it would not follow
        // the card's closing animation.
        m_statusShown = 0;
        FsHide(m_resultFrame);
        FsHide(m_summaryFrame);
        if (m_bannerShown != 0) FsOut(m_banner);
        FsHide(m_moraleChange);
        FsHide(m_conditionChange);
        FsCue(kFsCloseCue);
        FarmSaveBlock block = GetFarmSaveBlock();
        // Read before ComputeFarmRating, which may change the rank; the comparison needs the old
        // value.
        const int32_t r0 = block.GetFarmRank();
        block.ComputeFarmRating();
        const int32_t r1 = block.GetFarmRank();
        const int32_t k = block.GetSpecialScheduleKind();
        if (k >= kFarmSpecialMatchA && k <= kFarmSpecialMatchC) {
            // For the three special matches a higher rank sets 1705 and a lower one 1706, so going
            // from 2 to 3 sets 1705. A tournament reports only a rise, and an unchanged rank sets
            // nothing.
            if (r1 > r0) CScenarioState::SetNamedFlag(1705, 1);
            if (r1 < r0) CScenarioState::SetNamedFlag(1706, 1);
        } else if (k == kFarmSpecialTournament && r1 > r0) {
            CScenarioState::SetNamedFlag(1730, 1);
        }
    }
    // Counted before the test, so the card ends on the 61st update of the closing state, the first
    // one included.
    if (++m_closeFrames >= kFtCardCloseFrames) Kill();
}

// Order matters: the frame is placed on the card first, because the gauges and change marks then
// take their positions from the frame's nodes.
void CActionFT_PersonalInfo::Anchor() {
    FsPlace(m_abilityPanel, m_card, 0x9F);
    for (CSEObj* bar : m_bars) FsPlace(bar, m_card, 0xA0);
    if (m_summary != 0) {
        FsPlace(m_summaryFrame, m_card, 0xA1);
        FsPlace(m_moraleGauge, m_summaryFrame, 0x60004);
        FsPlace(m_moraleChange, m_summaryFrame, 0x60004);
    } else {
        FsPlace(m_resultFrame, m_card, 0xA1);
        FsPlace(m_conditionGauge, m_resultFrame, 0x50008);
        FsPlace(m_conditionChange, m_resultFrame, 0x50008);
        FsPlace(m_moraleGauge, m_resultFrame, 0x50009);
        FsPlace(m_moraleChange, m_resultFrame, 0x50009);
    }
    // The new level appears only once the gauge's animation has passed time 14, and the flag makes
    // it happen once per change. The level comes from m_morale at that moment.
    if (m_moraleRefresh != 0 && m_moraleGauge != nullptr && m_moraleGauge->m_time > 14.0f) {
        m_moraleRefresh = 0;
        ShowLevelNode(m_moraleGauge, kFsMoraleLevels, 5, m_morale / 20);
    }
    if (m_conditionRefresh != 0 && m_conditionGauge != nullptr && m_conditionGauge->m_time > 14.0f) {
        m_conditionRefresh = 0;
        ShowLevelNode(m_conditionGauge, kFsConditionLevels, 6, m_condition / 20);
    }
}

void CActionFT_PersonalInfo::Update() {
    m_confirm = ListenerButton(m_listener, ConfirmButtonIndex) != 0;
    // On the result card a left click anywhere is the confirm: it snaps the gauges, then closes the card.
    if (m_state == kGauges && m_summary == 0)
        if (const InputMouse* mouse = ActiveMouse(); mouse != nullptr && mouse->GetButtonTrigger(0) != 0) m_confirm = true;
    switch (m_state) {
        case kLoad: StepLoad(); break;
        case kPrize: StepPrize(); break;
        case kFanfare: StepFanfare(); break;
        case kGauges: StepGauges(m_confirm); break;
        case kClosing: StepClose(); break;
        default: break;
    }
    // StepLoad may have just moved on to kPrize; in that case the parts are anchored in this same
    // update, before the card is first drawn. While loading continues there are no bound objects
    // to place.
    if (m_state == kLoad) return;
    Anchor();
    if (m_popups != nullptr) m_popups->Update();
}

void CActionFT_PersonalInfo::DrawStatChart() {
    CSEObj* panel = m_abilityPanel;
    if (panel == nullptr) return;
    float p[4][2] = {};
    for (int32_t i = 0; i < 4; ++i) panel->AttachNodePosition(kFsChartNodes[i], p[i], 1);
    panel->Evaluate();
    float v[12] = {};
    for (int32_t i = 0; i < 3; ++i) {
        const float s = float(m_shown[i]) * 0.01f;
        // Each corner lies on the line from the centre to its axis end, at value / 100 of the way.
        // With the centre at x 200 and the end at 260, a stat of 50 gives 230; 0 falls on the
        // centre.
        v[3 * i] = p[3][0] + (p[i][0] - p[3][0]) * s;
        v[3 * i + 1] = p[3][1] + (p[i][1] - p[3][1]) * s;
    }
    // The fourth corner is the centre itself, which closes the shape between the first and third
    // axes.
    v[9] = p[3][0];
    v[10] = p[3][1];
    const Brix::im2d_descriptor shape{int32_t(kFsChartColour), 0, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}};
    Brix::im2d_queue(&shape, v, kFsChartSort, kFsChartFlags | Brix::kIm2dFourVertices);
    if (m_prompt != nullptr && g_pFont != nullptr) {
        m_prompt->SetupFontFromNode(0x20002, 0);
        g_pFont->Printf("%s", "<Action:Button_Cross@UI>");
    }
}

void CActionFT_PersonalInfo::Draw() {
    if (m_state == kLoad || m_disciple < 0) return;
    for (int32_t i = 0; i < 3; ++i)
        if (m_bars[i] != nullptr) m_bars[i]->m_time = float(m_shown[i == 0 ? kHp : i == 1 ? kHpMax : kHpMax2] / 10);
    const FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = m_disciple;
    char text[128];
    FsPrint(m_card, 0x98, BoundOrBuiltIn(DiscipleRankTexts[d], kFsTitles[d]));
    FsPrint(m_card, 0x99, CameoNameTexts[d]);  // file table 557, the disciples' names
    FsPrint(m_card, 0x8B, BoundOrBuiltIn(TotalPrizeLabelText, "獲得賞金"));
    FormatLargeNumber(text, sizeof text, block.GetWord(d, kFdPrizeMoney), 0, false);
    FsPrint(m_card, 0x91, text);
    FsPrint(m_card, 0x8C, BoundOrBuiltIn(CareerRecordLabelText, "戦績"));
    // Wins come first and losses second, so a table text has to name them in that order; the check
    // compares only the conversion types.
    std::snprintf(text, sizeof text, FtCheckedFormat(WinLossFormatText, "%d勝%d敗", "%d %d"), block.GetWord(d, kFdWins), block.GetWord(d, kFdLosses));
    FsPrint(m_card, 0x92, text);
    FsPrint(m_card, 0x8D, BoundOrBuiltIn(TurnsUsedLabelText, "消費ターン数"));
    std::snprintf(text, sizeof text, FtCheckedFormat(TurnCountFormatText, "%dターン", "%d"), block.GetWord(d, kFdTurnsUsed));
    FsPrint(m_card, 0x93, text);
    FsPrint(m_card, 0x8E, BoundOrBuiltIn(ConqueredMatchLabelText, "制覇マッチ数"));
    std::snprintf(text, sizeof text, "%d", m_conquered);
    FsPrint(m_card, 0x94, text);
    FsPrint(m_card, 0x8F, BoundOrBuiltIn(DiscipleResultLabelTexts[0], "習得スキル数"));
    // One checked format serves both the skill count and the special-move count.
    const char* count = FtCheckedFormat(ItemCountFormatText, "%d個", "%d");
    std::snprintf(text, sizeof text, count, int32_t(m_skillCount));
    FsPrint(m_card, 0x95, text);
    FsPrint(m_card, 0x90, BoundOrBuiltIn(DiscipleResultLabelTexts[1], "習得必殺技数"));
    std::snprintf(text, sizeof text, count, int32_t(m_specialCount));
    FsPrint(m_card, 0x96, text);
    if (m_notGraduated != 0) FsPrint(m_card, 0x97, GetStrTbl14Text(1, 121));
    if (m_statusShown != 0 && m_portrait != nullptr && m_portrait->texture != -1 && m_card != nullptr) {
        float p[2] = {0.0f, 0.0f};
        m_card->AttachNodePosition(0x87, p, 1);
        m_card->Evaluate();
        CSprite sprite;
        sprite.Reset();
        sprite.SetUvMode(0);
        sprite.SetSize(kFsPortraitW, kFsPortraitH);
        sprite.SetPosition(p[0], p[1], kFsGaugeOrder);
        sprite.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
        sprite.SetTextureHandle(m_portrait->texture);
        sprite.Draw();
    }
    // The chart follows the gauges' states, so it is gone as soon as closing starts. The popups
    // are drawn last, after everything else on the card.
    if (m_state == kFanfare || m_state == kGauges) DrawStatChart();
    if (m_popups != nullptr) m_popups->Draw();
}
