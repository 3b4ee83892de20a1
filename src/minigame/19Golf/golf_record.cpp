/*
 * Turns the golf save block into board texts and shows them on a layout until cancel is pressed.
 * GolfRecordBoardTexts builds a list of node and text pairs, and Draw rebuilds it on each call, so
 * the board follows the save data without a cached copy. Update brings the layout up, starts the
 * opening animation, ignores input for a short delay, then plays the closing animation and kills
 * the action when that has finished. Both Update and Draw leave the layout's objects alone until
 * it is built.
 */
#include "src/minigame/19Golf/golf_record.h"

#include <cmath>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "port/button_assignment.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_screen_talk.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace {

constexpr uint32_t kRecordCueCancel = 0x10000;
constexpr int32_t kRecordCueChannel = 18;
constexpr int32_t kRecordOpenAnim = 0;
constexpr int32_t kRecordCloseAnim = 2;
constexpr int32_t kRecordTemplateRow = 1;
constexpr int32_t kRecordDistanceColumn = 89;
constexpr int32_t kRecordPointsColumn = 90;
constexpr int32_t kRecordCounterColumn = 91;

// Packs the object into the upper 16 bits and the node into the lower 16: object 1, node 2 gives
// 0x10002.
constexpr uint32_t RecordNode(uint32_t object, uint32_t node) { return object << 16 | node; }

// The result is used to build std::string objects, which may not be made from a null pointer, so a
// missing text becomes an empty one.
const char* RecordNoValue() { return GolfNoValueText != nullptr ? GolfNoValueText : ""; }

// A saved holder byte names protagonist 0-3; any other shows as no holder.
const char* RecordHolderName(int32_t holder) {
    const char* name = holder >= 0 && holder < 4 ? ProtagonistNameTexts[holder] : nullptr;
    return name != nullptr ? name : RecordNoValue();
}

// The template of string table 14 with its "value" placeholder replaced by the value text.
std::string RecordTemplate(int32_t column, const char* value) {
    // The inner block ends before the pop, so the parameter list is destroyed while the category
    // is still pushed. The text is copied into out before release_b, so the returned string does
    // not point into it.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    std::string out;
    {
        MsgParamList params;
        params.Reserve(1);
        params.Set("value", value);
        vqd::packed_string text = FormatMsgParams(GetStrTbl14Text(kRecordTemplateRow, column), params);
        out = text.text() != nullptr ? text.text() : "";
        text.release_b();
    }
    vqd::heap_pop_category();
    return out;
}

}  // namespace

std::vector<GolfRecordText> GolfRecordBoardTexts(const mng_golf::GolfSaveBlock& save) {
    std::vector<GolfRecordText> out;
    char value[32];
    const int32_t best = save.BestScore();
    // The value 99 stands for no score, and then the score and holder nodes both show the no-value
    // text. Other scores print signed, so -3 reads as -3.
    if (best == mng_golf::kGolfNoBestScore) {
        out.push_back({77, RecordNoValue()});
        out.push_back({82, RecordNoValue()});
    } else {
        std::snprintf(value, sizeof value, "%d", best);
        out.push_back({77, value});
        out.push_back({82, RecordHolderName(save.BestScoreHolder())});
    }
    for (int32_t n = 0; n < 3; ++n) {
        const float record = save.DistanceRecord(n);
        // A new game stores 0, so a record within 0.1 of zero counts as unset: 0.05 shows no
        // value, while 182.34 prints as 182.3. For n = 1 the record goes to node 79 and its holder
        // to node 84.
        const bool none = record > -0.1f && record < 0.1f;
        if (!none) std::snprintf(value, sizeof value, "%.1f", double(record));
        out.push_back({uint32_t(78 + n), RecordTemplate(kRecordDistanceColumn, none ? RecordNoValue() : value)});
        out.push_back({uint32_t(83 + n), none ? RecordNoValue() : RecordHolderName(save.DistanceHolder(n))});
    }
    const int32_t points = save.BestPoints();
    // Unset points are -1 and not 0, so a best of 0 points is still shown with its holder.
    const bool noPoints = points == mng_golf::kGolfNoBestPoints;
    if (!noPoints) std::snprintf(value, sizeof value, "%d", points);
    out.push_back({81, RecordTemplate(kRecordPointsColumn, noPoints ? RecordNoValue() : value)});
    out.push_back({86, noPoints ? RecordNoValue() : RecordHolderName(save.BestPointsHolder())});
    static constexpr struct {
        uint32_t at, node;
    } kCounters[] = {{mng_golf::kGolfBirdieAt, 87},
                     {mng_golf::kGolfEagleAt, 88},
                     {mng_golf::kGolfAlbatrossAt, 89},
                     {mng_golf::kGolfHoleInOneAt, 90}};
    for (const auto& c : kCounters) {
        // Three places fit the counter cap of 999; a count of 7 is padded with two spaces. A zero
        // count is printed as a number, not as the no-value text.
        std::snprintf(value, sizeof value, "%3d", save.Counter(c.at));
        out.push_back({c.node, RecordTemplate(kRecordCounterColumn, value)});
    }
    return out;
}

CActionGolfScore::CActionGolfScore(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    mng_golf::GolfScreenHoldTalk(0);
    COwnedSIXAXISListener::Attach(&m_listener, 0, mng_golf::kGolfScreenListenerRow);
    m_layout = new CCSEObjAll(kGolfRecordLayout, 0);
}

CActionGolfScore::~CActionGolfScore() {
    delete m_layout;
    m_layout = nullptr;
    COwnedSIXAXISListener::Release(&m_listener);
    mng_golf::GolfScreenHoldTalk(1);
}

void CActionGolfScore::CreateDrawNode() { new CDrawBase(this, nullptr, mng_golf::kGolfScreenPassMask, 1); }

void CActionGolfScore::Update() {
    if (m_layout == nullptr) return;
    if (m_layout->Setup(1) == 1)
        for (int32_t i : {0, 1})
            if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(kRecordOpenAnim, 0);
    if (!m_layout->IsBuilt()) return;
    CSEObj* board = m_layout->GetObj(0);
    if (m_closing != 0) {
        // The animation id is tested as well as the finished state, because a finished opening
        // animation would otherwise end the screen at once. Without a board there is nothing to
        // wait for.
        if (board == nullptr || (board->m_animId == kRecordCloseAnim && board->IsFinished())) Kill();
        return;
    }
    // The first 20 updates after the layout is built only count up, so a cancel press is read from
    // the 21st on.
    if (m_inputDelay < kInputDelay) {
        ++m_inputDelay;
        return;
    }
    if (ListenerButton(m_listener, CancelButtonIndex) == 0) return;
    snd_cue::Play(kRecordCueCancel, nullptr, 0, kRecordCueChannel);
    m_closing = 1;
    for (int32_t i : {0, 1})
        if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(kRecordCloseAnim, kCseAnimStopAtEnd);
}

void CActionGolfScore::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
    if (g_pFont == nullptr) return;
    // Table texts are printed as arguments, never as formats.
    if (CSEObj* board = m_layout->GetObj(0))
        for (const GolfRecordText& t : GolfRecordBoardTexts(mng_golf::GetGolfSaveBlock())) {
            // The font takes its setup from the node, so this has to come before the print of the
            // same text.
            board->SetupFontFromNode(RecordNode(0, t.node), 0);
            g_pFont->Printf("%s", t.text.c_str());
        }
    if (CSEObj* prompt = m_layout->GetObj(1)) {
        prompt->SetupFontFromNode(RecordNode(1, 2), 0);
        g_pFont->Printf("%s", "<Action:Button_Circle>");
    }
}
