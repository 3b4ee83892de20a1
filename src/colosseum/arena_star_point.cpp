/*
 * Shows the player's arena standing on a card: title, match record, win rate, championships, the
 * points still needed and a gauge towards the next fame level. The constructor starts the loads,
 * and Step sets up the layout, waits for the files and only then sets drawable, which Draw checks
 * first. Draw reads the records afresh on each pass, so no text is cached. A press of confirm or
 * cancel ends the action, and the destructor resumes the conversation behind it and gives back the
 * mode if one was pushed.
 */
#include "src/colosseum/arena_star_point.h"

#include <cstdio>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/colosseum/arena_info.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/arena_state.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace arena_star_point {

constexpr uint32_t kStarPassMask = 0x400000;
constexpr uint32_t kStarListenerRow = 7;
constexpr uint32_t kStarOverlayMode = 14;
constexpr uint32_t kStarPauseMode = 3;
constexpr int32_t kTalkWindowOpen = 6;
constexpr uint32_t kCloseBit = 2;

// Takes the font setup from a layout node, then prints there. A colour of 0 means no override and
// keeps the one the font already has.
void StarPrint(CSEObj* object, uint32_t node, const char* text, uint32_t colour = 0) {
    if (object == nullptr || g_pFont == nullptr || text == nullptr) return;
    object->SetupFontFromNode(node, 0);
    // The colour is this text's alone: the next print must not inherit it, even from a node that is missing.
    const uint32_t own = g_pFont->m_colour;
    if (colour != 0) g_pFont->m_colour = colour;
    // The text goes through a \"%s\" format because it may hold a percent sign itself, as the one
    // from RateText does.
    g_pFont->Printf("%s", text);
    g_pFont->m_colour = own;
}

constexpr uint32_t kPointsNeededColour = 0xFFDDDD3Du;

}  // namespace arena_star_point
}  // namespace

CActionTougijyoStarPoint::CActionTougijyoStarPoint(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionPauseBase(id, priority, heapCategory, parentId) {
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode != arena_star_point::kStarPauseMode) {
        g_pActionManager->PushModeRequest(arena_star_point::kStarOverlayMode);
        // Remembered because the game mode may differ by the time of destruction; the destructor
        // pops a mode only if this object pushed one.
        modePushed = true;
    }
    // Opened from the pause menu it lives under the pause mode, elsewhere under the overlay mode it holds:
    // it steps in both, so a press closes it either way.
    m_modeMask |= 1u << arena_star_point::kStarPauseMode | 1u << arena_star_point::kStarOverlayMode;
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, arena_star_point::kStarListenerRow);
    fighters = new CFileTougijyo("data/pause/tougijyo/tougijyo.bin", 2, 2);
    tournaments = new CFileTougijyoTournament("data/pause/tougijyo/tougijyo_t.bin", 2, 2);
    layout = new CCSEObjAll("pjs_mg_tougijyou", 0);
    picture = new CFileTexture(GetCurrentProtagonist() == 2 ? "data/tougijyo/2d_jm_pro_torigai.dds" : "data/tougijyo/2d_jm_pro_hodan.dds",
                               10, 7, true, 0, 0, 1, false);
    if (auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) message->Control(arena_star_point::kTalkWindowOpen);
}

CActionTougijyoStarPoint::~CActionTougijyoStarPoint() {
    delete picture;
    delete layout;
    delete tournaments;
    delete fighters;
    // The listener is detached before it is deleted, so that the device manager is not left
    // holding a dead pointer.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    if (CCCC* c = GetMsgConversation()) c->resumeWord = 1;
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    if (modePushed && g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
}

CDrawTougijyoStarPointMannequin::CDrawTougijyoStarPointMannequin(CActionBase* owner, uint32_t passMask)
    : CDrawBase(owner, nullptr, passMask, 1) {
    m_sortKey2D = kSortKey;
}

void CActionTougijyoStarPoint::CreateDrawNode() {
    new CDrawBase(this, nullptr, arena_star_point::kStarPassMask, 1);
    new CDrawTougijyoStarPointMannequin(this, arena_star_point::kStarPassMask);
}

void CActionTougijyoStarPoint::Update() {
    bool close = false;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr)
        close = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0 || PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    Step(close);
}

// Runs in phases: poll the layout until its Setup returns 1, wait for the files, then accept a
// press. A press during the first two phases is dropped and not remembered, so the player has to
// press again once the card is up.
void CActionTougijyoStarPoint::Step(bool close) {
    if (!setupDone) {
        if (layout == nullptr || layout->Setup(0) != 1) return;
        header = layout->GetObj(1);
        card = layout->GetObj(8);
        gauge = layout->GetObj(31);
        for (CSEObj* o : {header, card, gauge})
            if (o != nullptr) o->Restart(0);
        if (gauge != nullptr) gauge->SetAnim(0, 4);
        setupDone = true;
        const int32_t level = GetFameLevel(GetArenaFame());
        if (card != nullptr) {
            // Marks the levels reached as a filled run: at level 3 the nodes 0x80067 to 0x8006A
            // get time 1 and the remaining six get 0.
            for (int32_t i = 0; i < 10; ++i) card->SetNodeTime(uint32_t(0x80067 + i), i <= level ? 1.0f : 0.0f);
            // The card's nodes supply these two positions: Step moves the gauge to the first, and
            // Draw puts the picture at the second.
            card->AttachNodePosition(0x80071, gaugePosition, 0);    // node 113
            card->AttachNodePosition(0x80072, picturePosition, 0);  // node 114
        }
        return;
    }
    // The three flags latch: once a file has been seen ready it is not asked again.
    fightersLoaded = fightersLoaded || fighters->IsReady();
    tournamentsLoaded = tournamentsLoaded || tournaments->IsReady();
    pictureLoaded = pictureLoaded || (picture->IsLoaded() && picture->result == 1);
    if (!fightersLoaded || !tournamentsLoaded || !pictureLoaded) return;
    drawable = true;
    // Repeated on each Step and not just at setup, so the gauge follows its node if the card's
    // animation moves it.
    if (gauge != nullptr) gauge->SetPosition(gaugePosition[0], gaugePosition[1]);
    if (!close) return;
    for (CSEObj* o : {header, card, gauge})
        if (o != nullptr) {
            o->m_flags |= arena_star_point::kCloseBit;
            o->SetHidden(1);
        }
    Kill();
}

// Adds up single and tag matches against all opponents. There is no count of draws, so the callers
// take wins plus losses as the number of matches.
void CActionTougijyoStarPoint::CountRecord(int32_t* wins, int32_t* losses) const {
    int32_t w = 0, l = 0;
    for (int32_t f = 0; f < kArenaFighters; ++f) {
        w += CountArenaWinsVs(f);
        l += CountArenaLossesVs(f);
    }
    for (int32_t p = 0; p < kArenaTagPairs; ++p) {
        w += CountArenaTagWinsVs(p);
        l += CountArenaTagLossesVs(p);
    }
    *wins = w;
    *losses = l;
}

std::string CActionTougijyoStarPoint::RateText() const {
    int32_t wins = 0, losses = 0;
    CountRecord(&wins, &losses);
    const int32_t matches = wins + losses;
    char text[32];
    // The rate is cut and not rounded: 2 wins and 1 loss give 66%. With no matches it is 0, which
    // avoids dividing by zero.
    std::snprintf(text, sizeof text, "%d%%", matches != 0 ? int32_t(double(wins) / double(matches) * 100.0) : 0);
    return text;
}

// Level 9 is the top and has no next threshold, so it is answered before the subtraction. That
// subtraction is unsigned and relies on the next threshold lying above the points.
std::string CActionTougijyoStarPoint::PointsNeededText() const {
    const uint32_t points = GetArenaFame();
    char text[32];
    if (GetFameLevel(points) == 9) std::snprintf(text, sizeof text, "0pt");
    else std::snprintf(text, sizeof text, "%upt", GetNextFameThreshold(points) - points);
    return text;
}

// The share of the current level already covered, from 0 to 100. With a floor of 1000, a next
// threshold of 2000 and 1250 points it gives 25. The top level shows a full gauge, and a span of
// zero or less gives 0 instead of a division.
float CActionTougijyoStarPoint::GaugeValue() const {
    const uint32_t points = GetArenaFame();
    if (GetFameLevel(points) == 9) return 100.0f;
    const int64_t floor = GetFameLevelFloor(points), next = GetNextFameThreshold(points);
    if (next - floor <= 0) return 0.0f;
    return float(double(int64_t(points) - floor) / double(next - floor) * 100.0);
}

void CActionTougijyoStarPoint::Draw() {
    if (!drawable || card == nullptr) return;
    const int32_t level = GetFameLevel(GetArenaFame());
    arena_star_point::StarPrint(card, 71, GetCurrentProtagonist() == 0 ? ArenaTopTitleText : ArenaTitleNameTexts[level]);
    int32_t wins = 0, losses = 0;
    CountRecord(&wins, &losses);
    arena_star_point::StarPrint(card, 72, FormatArenaRecordLine(71, wins + losses, wins, losses, -1, 9999).c_str());
    arena_star_point::StarPrint(card, 73, RateText().c_str());
    if (tournamentsLoaded) {
        arena_star_point::StarPrint(card, 75, FtCheckedFormat(EarnedTitleLabelText, "獲得タイトル", ""));
        for (int32_t k = 0; k < kArenaRecordKinds; ++k) {
            const int32_t count = GetArenaChampionships(k);
            // A kind without a win leaves its row blank and later kinds keep their places, because
            // the node follows from k: kind 2 prints its name at 0x8004E and its count at 0x8005B.
            // The two runs start 13 nodes apart, so k has to stay below 13 or names would land on
            // count nodes.
            if (count <= 0) continue;
            const char* name = tournaments->GetCell(0, uint32_t(k));
            arena_star_point::StarPrint(card, uint32_t(0x8004C + k), name != nullptr ? name : "");
            char text[16];
            std::snprintf(text, sizeof text, "%d", count);
            arena_star_point::StarPrint(card, uint32_t(0x80059 + k), text);
        }
    }
    arena_star_point::StarPrint(card, 74, PointsNeededText().c_str(), arena_star_point::kPointsNeededColour);
    if (picture != nullptr && picture->texture != -1) {
        CSprite s;
        s.SetPosition(picturePosition[0], picturePosition[1], 0x9000);
        s.SetSize(256.0f, 512.0f);
        s.SetUvMode(85);
        s.SetTextureHandle(picture->texture);
        s.Draw();
    }
    // The fill is shown by setting the gauge's animation time to the percentage itself, so 25
    // points at time 25 of the animation.
    if (gauge != nullptr) gauge->m_time = GaugeValue();
}
