/*
 * Adds up the training records of five disciples, shows the sums on a layout panel with a badge
 * and a portrait for each, and waits for the confirm button. The constructor takes the sums once
 * and starts the file loads. Update then runs one step per frame, and the steps move the state
 * from loading to shown to closing. Draw prints nothing until loading has ended. Opening requests
 * a mode and attaches an input listener; the destructor undoes both and sets the flags that let a
 * waiting talk go on.
 */
#include "src/colosseum/ft_summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/gs/texture_handle.h"
#include "engine/system/debug_output.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/app_info.h"
#include "src/colosseum/ft_status.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace {
namespace ft_summary {

constexpr uint32_t kFsmPassMask = 0x400000;
constexpr int32_t kFsmSoundCategory = 18;
constexpr uint32_t kFsmListenerRow = 7;
constexpr uint32_t kFsmModeOverlay = 14;
constexpr uint32_t kFsmOpenCue = 0x30010, kFsmCloseCue = 0x10000;
// Indexed by rating band: band 0 shows node 0x40005 and band 3 shows 0x40002, so the order of the
// entries matters.
constexpr uint32_t kFsmBandNodes[4] = {0x40005, 0x40004, 0x40003, 0x40002};
constexpr uint32_t kFsmAnchors[5] = {0x100B2, 0x100B3, 0x100B4, 0x100B5, 0x100B6};
constexpr uint32_t kFsmPortraitNodes[5] = {0x10085, 0x1008B, 0x10091, 0x10097, 0x1009D};
constexpr uint32_t kFsmScoreNodes[4] = {177, 176, 175, 174};  // dojo score band 0-3
constexpr uint16_t kFsmBadgeOrder = 8192, kFsmSignOrder = 4096, kFsmPortraitOrder = 0x3000;
constexpr int32_t kFsmKinds = 15;
constexpr const char* kFsmPortraitFormat = "data/tougijyo/2d_jm_t_ikusei_fighter%02d.dds";
constexpr const char* kFsmRankLetters[7] = {"F", "E", "D", "C", "B", "A", "S"};
constexpr const char* kFsmLabels[7] = {"総獲得賞金", "通算戦績", "総消費ターン数", "マッチ制覇率", "のべスキル数", "のべ必殺技数", "道場ランク"};

void FsmCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kFsmSoundCategory); }
// This and FsmFailed are both false for a null pointer and while a file is still loading, so
// StepLoad can tell "wait" from "give up".
bool FsmLoaded(const CFileBase* f) { return f != nullptr && f->IsLoaded() && f->result == 1; }
bool FsmFailed(const CFileBase* f) { return f != nullptr && f->IsLoaded() && f->result != 1; }
void FsmPrint(CSEObj* obj, uint32_t node, const char* text) {
    if (obj == nullptr || g_pFont == nullptr || text == nullptr) return;
    // The node sets up the font for the Printf that follows, so the two calls belong together. The
    // text goes in as an argument of "%s", which keeps a percent sign inside it from being read as
    // a format.
    obj->SetupFontFromNode(node, 0);
    g_pFont->Printf("%s", text);
}

// A badge sits where its anchor node of the panel evaluates now.
void FsmPlaceBadge(CSEObj* panel, CSEObj* badge, uint32_t anchor) {
    if (panel == nullptr || badge == nullptr) return;
    // Starts from the badge's own position, so a coordinate that Evaluate leaves unwritten moves
    // nothing.
    float p[2] = {badge->m_x, badge->m_y};
    panel->AttachNodePosition(anchor, p, 1);
    panel->Evaluate();
    badge->SetPosition(p[0], p[1]);
}

}  // namespace ft_summary
}  // namespace

using namespace ft_summary;

const char* FtFarmRankLetter(int32_t rank) { return rank >= 0 && rank < 7 ? kFsmRankLetters[rank] : ""; }

CActionFT_DiscripleInfo::CActionFT_DiscripleInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    layout = new CCSEObjAll("pjs_t_ikusei_result", 0);
    // Paired with the kModePop request in the destructor; a change to one needs the same change to
    // the other.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kFsmModeOverlay);
    m_modeMask |= 1u << kFsmModeOverlay;
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kFsmListenerRow);
    const FarmSaveBlock block = GetFarmSaveBlock();
    int32_t conquered = 0;
    for (int32_t k = 0; k < kFsmKinds; ++k) {
        bool won = false;
        // A match kind counts once however many disciples have won it, and the search stops
        // reading at the first win.
        for (int32_t d = 0; d < farm_block::kDisciples; ++d) won = won || block.GetWord(d, kFdOpponentWins0 + k) != 0;
        conquered += won ? 1 : 0;
    }
    for (int32_t d = 0; d < farm_block::kDisciples; ++d) {
        totalPrize += uint32_t(block.GetWord(d, kFdPrizeMoney));
        totalWins += uint32_t(block.GetWord(d, kFdWins));
        totalLosses += uint32_t(block.GetWord(d, kFdLosses));
        totalTurns += uint32_t(block.GetWord(d, kFdTurnsUsed));
        totalSkills += uint32_t(block.CountLearnedSkills(d));
        totalSpecials += uint32_t(block.CountLearnedSpecialMoves(d));
    }
    // With 7 of the 15 kinds won this is about 46.67, which Draw cuts to 46.
    conquestRate = float(conquered) / float(kFsmKinds) * 100.0f;
    for (int32_t i = 0; i < 5; ++i) {
        char path[128];
        // File numbers start at 1, so index 0 loads the picture numbered 01 and index 4 the one
        // numbered 05.
        std::snprintf(path, sizeof path, kFsmPortraitFormat, i + 1);
        portraits[i] = new CFileTexture(path, 1, 7, true, 0, 0, 0, false);
    }
}

CActionFT_DiscripleInfo::~CActionFT_DiscripleInfo() {
    for (CFileTexture*& t : portraits) {
        delete t;
        t = nullptr;
    }
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
    // The listener is detached before it is deleted, so the device manager is not left with a
    // pointer to freed memory.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    // The badges were created here from the layout's slot, so they are owned here and go before
    // the layout does. The panel, prompt and score sign came from GetObj and are not deleted
    // separately.
    for (CSEObj*& b : badges) {
        delete b;
        b = nullptr;
    }
    delete layout;
    SetTalkResumeFlag();
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
}

void CActionFT_DiscripleInfo::CreateDrawNode() { new CDrawBase(this, nullptr, kFsmPassMask, 1); }

// Polled once per frame while loading. The layout and the portraits may finish in either order;
// each has its own flag, and the screen is shown once both are set.
void CActionFT_DiscripleInfo::StepLoad() {
    bool anyFailed = layout == nullptr || layout->HasFailed();
    for (const CFileTexture* t : portraits) anyFailed = anyFailed || FsmFailed(t);
    // A layout or portrait that failed will never arrive: end the screen instead of waiting for ever.
    if (anyFailed) {
        // The flag keeps the message to one print even if this step runs again before the action
        // is gone.
        if (failed == 0) vqd::debug_print("dojo summary: a data file failed to load; closing the screen\n");
        failed = 1;
        Kill();
        return;
    }
    // Setup is asked again each frame until it returns 1. After that built stays set, so the
    // badges are created and the opening cue is played a single time.
    if (built == 0 && layout->Setup(0) == 1) {
        built = 1;
        panel = layout->GetObj(1);
        prompt = layout->GetObj(2);
        scoreSign = layout->GetObj(3);
        if (prompt != nullptr) prompt->SetNodeValue(0, !IsAppInfoMissing() && IsConfirmButtonSwapped() ? 1 : 0);
        if (panel != nullptr) panel->Restart(0);
        FsmCue(kFsmOpenCue);
        FarmSaveBlock block = GetFarmSaveBlock();
        for (int32_t i = 0; i < 5; ++i) {
            badges[i] = new CSEObj(layout->GetSlot(), 4, 1);
            FsmPlaceBadge(panel, badges[i], kFsmAnchors[i]);
            // Hides the four band pictures first and then reveals one. The clamp keeps a band
            // outside 0-3 from indexing past the table; band 2 reveals node 0x40003.
            for (uint32_t n : kFsmBandNodes) badges[i]->SetNodeHidden(n, 1);
            badges[i]->SetNodeHidden(kFsmBandNodes[std::clamp(block.GetDiscipleRatingBand(i), 0, 3)], 0);
            badges[i]->m_priority = kFsmBadgeOrder;
        }
        if (prompt != nullptr) prompt->Restart(0);
        if (scoreSign != nullptr) {
            scoreSign->SetHidden(1);
            scoreSign->m_priority = kFsmSignOrder;
        }
        // The score is computed on this block before its band is asked for. Band 1, for example,
        // leaves node 176 visible and hides the other three.
        block.ComputeDojoScore();
        const int32_t band = std::clamp(block.GetDojoScoreBand(), 0, 3);
        if (panel != nullptr)
            for (int32_t b = 0; b < 4; ++b) panel->SetNodeHidden(kFsmScoreNodes[b], b == band ? 0 : 1);
    }
    if (portraitsReady == 0) {
        bool all = true;
        for (const CFileTexture* t : portraits) all = all && FsmLoaded(t);
        portraitsReady = all ? 1 : 0;
    }
    if (built != 0 && portraitsReady != 0) {
        // A texture of -1 means there is no handle to set up, so that portrait is passed over here
        // and again in Draw.
        for (const CFileTexture* t : portraits)
            if (t->texture != -1) vqd::gs_set_texture_address(t->texture, 0, 0, -1);
        state = kShown;
    }
}

void CActionFT_DiscripleInfo::StepShow(bool confirm) {
    if (confirm) state = kClosing;
}

void CActionFT_DiscripleInfo::StepClose() {
    // The closing animation, the hiding of the badges and the cue happen on the first call only;
    // later calls just count frames.
    if (closing == 0) {
        closing = 1;
        if (panel != nullptr) panel->SetAnim(2, 0);
        for (CSEObj* b : badges)
            if (b != nullptr) {
                for (uint32_t n : kFsmBandNodes) b->SetNodeHidden(n, 1);
                b->SetHidden(1);
            }
        FsmCue(kFsmCloseCue);
    }
    // The count is raised before the test, so with kCloseFrames at 60 the action is killed on the
    // 61st call.
    if (++closeFrames > kCloseFrames) Kill();
}

void CActionFT_DiscripleInfo::Update() {
    const bool confirm = ListenerButton(listener, ConfirmButtonIndex) != 0;
    switch (state) {
        case kLoad: StepLoad(); break;
        case kShown: StepShow(confirm); break;
        case kClosing: StepClose(); break;
        default: break;
    }
    if (state == kLoad || panel == nullptr) return;
    // The anchors are evaluated again every frame, so the badges follow the panel while its
    // opening or closing animation moves them.
    for (int32_t i = 0; i < 5; ++i) FsmPlaceBadge(panel, badges[i], kFsmAnchors[i]);
}

void CActionFT_DiscripleInfo::Draw() {
    if (state == kLoad || panel == nullptr) return;
    char text[128];
    // Nodes 159-165 take the seven labels and nodes 166-172 the matching values, so label i
    // belongs to value node 166 + i.
    for (int32_t i = 0; i < 7; ++i)
        FsmPrint(panel, uint32_t(159 + i), BoundOrBuiltIn(DojoTotalsLabelTexts[i], kFsmLabels[i]));
    // The sum is unsigned but the formatter gets a signed number. A total of 3,000,000,000 is held
    // at 2,147,483,647 instead of turning negative.
    FormatLargeNumber(text, sizeof text, int32_t(std::min<uint32_t>(totalPrize, INT32_MAX)), 0, false);
    FsmPrint(panel, 166, text);
    std::snprintf(text, sizeof text, FtCheckedFormat(WinLossFormatText, "%d勝%d敗", "%d %d"), int32_t(totalWins), int32_t(totalLosses));
    FsmPrint(panel, 167, text);
    std::snprintf(text, sizeof text, FtCheckedFormat(TurnCountFormatText, "%dターン", "%d"), int32_t(totalTurns));
    FsmPrint(panel, 168, text);
    MsgParamList params;
    char rate[16];
    std::snprintf(rate, sizeof rate, "%d", int32_t(conquestRate));
    params.Set("value", rate);
    char conquest[256];
    FormatMsgParams(conquest, sizeof conquest, GetStrTbl14Text(1, 120), params);
    FsmPrint(panel, 169, conquest);
    std::snprintf(text, sizeof text, "%d", int32_t(totalSkills));
    FsmPrint(panel, 170, text);
    std::snprintf(text, sizeof text, "%d", int32_t(totalSpecials));
    FsmPrint(panel, 171, text);
    FsmPrint(panel, 172, FtFarmRankLetter(GetFarmSaveBlock().GetFarmRank()));
    // Portraits are drawn in the shown state only, so they vanish as soon as closing starts while
    // the texts stay on the moving panel.
    if (state == kShown)
        for (int32_t i = 0; i < 5; ++i) {
            const CFileTexture* t = portraits[i];
            if (t == nullptr || t->texture < 0) continue;
            float p[2] = {0.0f, 0.0f};
            panel->AttachNodePosition(kFsmPortraitNodes[i], p, 1);
            panel->Evaluate();
            CSprite sprite;
            sprite.Reset();
            sprite.SetUvMode(0);
            sprite.SetSize(116.0f, 152.0f);
            sprite.SetPosition(p[0], p[1], kFsmPortraitOrder);
            sprite.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
            sprite.SetTextureHandle(t->texture);
            sprite.Draw();
        }
    FsmPrint(prompt, 2, "<Action:Button_Cross@UI>");
}
