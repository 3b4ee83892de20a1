/*
 * Decides when a disciple gains skills and lets the player choose which special move to teach.
 * Skills are tested against menu counts, morale, wins and story flags, and one new skill at a time
 * is written to the save block and announced in a balloon. The teaching screen builds its list
 * from the lessons still open, offers it through the talk's choice window, and counts down a
 * lesson when the choice reports back. Its destruction lets the waiting talk continue, so each way
 * out of the screen ends there.
 */
#include "src/colosseum/ft_skills.h"

#include <bit>

#include "src/action/action_manager.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite_window.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace ft_skills {

// Built-in names until the string table is bound.
constexpr const char* kFskSkillNames[kFtSkillCount] = {"男の意地", "ラストスパート", "スタートダッシュ", "気分屋", "雑草魂",
                                                       "カラ元気", "エンターテイナー", "一人立ち", "きっとChange myself", "信念"};
constexpr const char* kFskMoveNames[kFtSpecialMoveCount] = {"タイガー・スラム", "タイガー・ジャーマンＳＰ", "タイガー・スロウ", "タイガー・ニーラッシュ",
                                                          "突き破りの極み", "顔面追い討ちの極み", "パワーラリアットの極み", "金網おろしの極み",
                                                          "剛力の極み", "タイガー・クラッシュ"};

// Per disciple 0-4: the regular-menu count (or sparring, special moves) that skills 0-6 need.
struct FskCountCondition {
    // Values 0 to 8 go straight to GetMenuCount; 9 and 10 lie outside the menus and are handled
    // separately in FtSkillCondition.
    int32_t source;  // 0-8 a regular menu, 9 the sparring count, 10 learned special moves
    uint8_t least[5];
};
constexpr int32_t kFskSparring = 9, kFskMoves = 10;
// The row is the skill number and the column the disciple: skill 2 needs a count of 15 from menu 5
// for disciple 1, but 20 for disciple 0.
constexpr FskCountCondition kFskCounts[7] = {
    {3, {10, 10, 15, 5, 15}},            // muscle
    {4, {10, 10, 10, 5, 10}},            // road work
    {5, {20, 15, 15, 20, 20}},           // dash
    {8, {10, 10, 10, 15, 10}},           // break
    {kFskSparring, {3, 3, 5, 3, 3}},     // sparring sessions
    {7, {10, 10, 20, 5, 10}},            // condition
    {kFskMoves, {5, 3, 3, 3, 5}},        // special moves learned
};
constexpr int32_t kFskSelfRelianceFlag = 1272;
constexpr int32_t kFskBalloonMessage = 129;
constexpr float kFskBalloonX = 640.0f, kFskBalloonY = 630.0f;
constexpr uint32_t kFskBalloonColour = 0xFF323232u;
constexpr int32_t kFskBalloonMoveFrames = 10, kFskBalloonHoldFrames = 1200;

// Lessons.
constexpr int32_t kFskLessonStartedAt = 270;
constexpr int32_t kFskContinuedFlag = 1306, kFskMoreLessonsFlag = 1322;
constexpr int32_t kFskIntroTurns = 5;
// Pairs of a move and the story flag that opens it; BuildList offers these moves only once their
// flag is set.
constexpr int32_t kFskOpenFlags[4][2] = {{4, 1300}, {5, 1301}, {6, 1302}, {8, 1303}};


}  // namespace ft_skills
}  // namespace

using namespace ft_skills;

// A number outside the table gives an empty string, so callers can print the result without
// testing it.
const char* FtSkillName(int32_t k) {
    if (k < 0 || k >= kFtSkillCount) return "";
    return BoundOrBuiltIn(FighterSkillNameTexts[k], kFskSkillNames[k]);
}

const char* FtSpecialMoveName(int32_t m) {
    if (m < 0 || m >= kFtSpecialMoveCount) return "";
    return BoundOrBuiltIn(FighterSpecialMoveNameTexts[m], kFskMoveNames[m]);
}

// Answers whether a disciple meets the requirement of skill k, without recording anything. Skills
// 0 to 6 compare one count with the table, and 7 to 9 have rules of their own. Numbers out of
// range are never met.
bool FtSkillCondition(const FarmSaveBlock& block, int32_t disciple, int32_t k) {
    if (disciple < 0 || disciple >= farm_block::kDisciples || k < 0 || k >= kFtSkillCount) return false;
    const int32_t morale = block.GetWord(disciple, kFdMorale);
    if (k < 7) {
        const FskCountCondition& c = kFskCounts[k];
        const int32_t have = c.source == kFskSparring ? block.GetSpecialCount(disciple, 0)
                             : c.source == kFskMoves  ? block.CountLearnedSpecialMoves(disciple)
                                                      : block.GetMenuCount(disciple, c.source);
        return uint32_t(have) >= c.least[disciple];
    }
    if (k == 7) return morale >= 60 && CScenarioState::TestNamedFlag(kFskSelfRelianceFlag, 1) != 0;
    // This skill builds on others: 0, 4 and 7 must already be learned by the same disciple.
    if (k == 8) return block.TestSkillBit(disciple, 0) && block.TestSkillBit(disciple, 4) && block.TestSkillBit(disciple, 7);
    int64_t wins = 0;
    for (int32_t row = 0; row < 15; ++row) wins += uint32_t(block.GetWord(disciple, kFdOpponentWins0 + row));
    // The last skill needs five wins in total over the 15 opponent rows, which may all be against
    // one opponent, and morale of at least 80.
    return wins >= 5 && morale >= 80;
}

// Learns at most one skill per call and returns its number, or -1 when there is none, so several
// due skills take several calls. The disciple on screen must be the current one.
int32_t FtLearnNextSkill(FarmSaveBlock& block, int32_t screenDisciple) {
    const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
    if (d < 0 || d != screenDisciple) return -1;
    // Skills whose story flag is set but whose bit the disciple lacks come first; only when there
    // are none are the conditions tested.
    for (int32_t k = 0; k < kFtSkillCount; ++k)
        if (CScenarioState::TestNamedFlag(kFtSkillFlagFirst + k, 1) != 0 && !block.TestSkillBit(d, k)) {
            block.SetSkillBit(d, k);
            return k;
        }
    for (int32_t k = 0; k < kFtSkillCount; ++k)
        if (!block.TestSkillBit(d, k) && FtSkillCondition(block, d, k)) {
            // Flag and bit are set together. The bit is what keeps both loops from returning this
            // skill for the disciple again.
            CScenarioState::SetNamedFlag(kFtSkillFlagFirst + k, 1);
            block.SetSkillBit(d, k);
            return k;
        }
    return -1;
}

void FtQueueSkillBalloon(CSprPopupTextList* popups, int32_t k) {
    if (popups == nullptr || k < 0 || k >= kFtSkillCount) return;
    MsgParamList params;
    params.Set("name", FtSkillName(k));
    char text[512];
    // The skill's name is filled into the message text through the parameter called name.
    FormatMsgParams(text, sizeof text, GetStrTbl14Text(1, kFskBalloonMessage), params);
    popups->Add(kFskBalloonX, kFskBalloonY, kFskBalloonX, kFskBalloonY, text, kFskBalloonColour, kFskBalloonMoveFrames,
                kFskBalloonHoldFrames);
}

// ---------------------------------------------------------------------------------------- the teaching choice

CActionFT_LearnHactSelect::CActionFT_LearnHactSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The list must exist before the choice is requested, since both its texts and its count come
    // from it.
    BuildList();
    CCCC* talk = g_pActionManager != nullptr ? GetMsgConversation() : nullptr;
    if (talk == nullptr) return;
    SMsgChoiceRequest request;
    InitChoiceRequest(&request);
    // Options follow the order of m_items, so the index reported to OnChosen can be used on that
    // list directly.
    for (uint32_t i = 0; i < m_itemCount; ++i) request.options[i].text = FtSpecialMoveName(m_items[i]);
    request.count = int32_t(m_itemCount);
    request.callback = &CActionFT_LearnHactSelect::OnChosen;
    request.initialCursor = 0;
    if (CMsgChoice* choice = talk->OpenChoice(request)) {
        choice->SetCursor(0, 0);
        // Set only when a choice really opened, so the destructor does not close one that belongs
        // to something else.
        m_choiceOpened = true;
    }
}

CActionFT_LearnHactSelect::~CActionFT_LearnHactSelect() {
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    // OnChosen and Update clear this mark once the choice is finished with, and then nothing is
    // closed here.
    if (!m_choiceOpened) return;
    if (CCCC* talk = g_pActionManager != nullptr ? GetMsgConversation() : nullptr)
        if (talk->m_choice != nullptr) talk->CloseChoice();
}

void CActionFT_LearnHactSelect::Update() {
    // Only a screen with nothing to offer ends itself here; otherwise it stays until OnChosen is
    // called.
    if (m_itemCount != 0) return;
    if (m_choiceOpened)
        if (CCCC* talk = g_pActionManager != nullptr ? GetMsgConversation() : nullptr)
            if (talk->m_choice != nullptr) talk->CloseChoice();
    m_choiceOpened = false;
    // The id is free at once: the script's next teaching opens a new choice.
    Kill();
}

// Collects the moves that can be taught now. The unlock byte is the number of lessons left, so a
// move at 0 is left out, and the others must pass the rule for their number.
void CActionFT_LearnHactSelect::BuildList() {
    const FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
    if (d < 0) return;
    // During the first disciple's first five turns the moves with extra conditions are held back.
    const bool intro = d == 0 && block.GetWord(d, kFdTurnsUsed) < kFskIntroTurns;
    int32_t u[kFtSpecialMoveCount];
    for (int32_t m = 0; m < kFtSpecialMoveCount; ++m) u[m] = block.GetUnlockByte(d, m);
    for (int32_t m = 0; m < kFtSpecialMoveCount; ++m) {
        if (u[m] == 0) continue;
        bool offered = true;
        // Moves 2 and 3 wait until 0 and 1 have no lessons left, and move 9 until 0 to 3 have
        // none. Moves 0, 1 and 7 have no extra rule.
        if (m == 2 || m == 3) offered = !intro && u[0] == 0 && u[1] == 0;
        else if (m == 9) offered = !intro && u[0] == 0 && u[1] == 0 && u[2] == 0 && u[3] == 0;
        else
            for (const auto& [move, flag] : kFskOpenFlags)
                if (move == m) offered = !intro && CScenarioState::TestNamedFlag(flag, 1) != 0;
        if (offered) m_items[m_itemCount++] = m;
    }
}

// Uses up one lesson of move m. With 2 left it becomes 1 and the move is marked as started; with 1
// left it becomes 0 and the move is learned. Returns false when nothing was taught.
bool CActionFT_LearnHactSelect::GiveLesson(int32_t m) {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
    if (d < 0 || m < 0 || m >= kFtSpecialMoveCount) return false;
    const int32_t left = block.GetUnlockByte(d, m);
    // A move with no lessons open is not taught (and never wraps to 255).
    if (left == 0) return false;
    // Tested before the started byte is written below, so the first lesson of a move is not
    // reported as a continued one.
    if (block.GetByte(d, kFskLessonStartedAt + m) == 1) CScenarioState::SetNamedFlag(kFskContinuedFlag, 1);
    block.SetByte(d, int32_t(farm_block::kUnlockBytesAt) + m, left - 1);
    if (left - 1 >= 1) {
        block.SetByte(d, kFskLessonStartedAt + m, 1);
        CScenarioState::SetNamedFlag(kFskMoreLessonsFlag, 1);
        return true;
    }
    CScenarioState::SetNamedFlag(kFtSpecialMoveFlagFirst + m, 1);
    // The mask counts from the top bit: move 0 is 0x80000000 and move 3 is 0x10000000. The OR
    // keeps the moves already learned.
    block.SetWord(d, kFdSpecialMoveMask, int32_t(uint32_t(block.GetWord(d, kFdSpecialMoveMask)) | (0x80000000u >> m)));
    return true;
}

void CActionFT_LearnHactSelect::OnChosen(int32_t index, int32_t /*timedOut*/, void* /*user*/) {
    // The screen is looked up by its id, so a report that arrives after it has gone is ignored.
    auto* self = dynamic_cast<CActionFT_LearnHactSelect*>(GetActionById(kFtLearnHactSelectActionId));
    if (self == nullptr) return;
    // The window reports an index into the list it was given; anything else teaches nothing.
    if (index >= 0 && uint32_t(index) < self->m_itemCount) GiveLesson(self->m_items[index]);
    self->m_choiceOpened = false;  // the window reported and closes itself
    // The destructor releases the waiting talk step. With the mark cleared first, it does not try
    // to close the choice that is still reporting.
    self->DestroyNow();
}
