/*
 * Supplies the text line and the funds and rank display that accompany the dojo screens. The
 * message window creates six tables when it is built; SetMessage picks a cell from one of them and
 * keeps the pointer in m_text, and Draw prints it until another message replaces it. The money
 * window compares the saved funds with the amount it last settled on and moves between the two
 * over sixty steps. Its rank is not printed but shown by switching one layout node on. Both
 * windows get their panels in BindLayouts and draw nothing without them.
 */
#include "src/colosseum/ft_message_window.h"

#include "src/colosseum/ikusei_tables.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "src/save_data/farm_save_block.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace {
namespace ft_message_window {

constexpr uint32_t kMwTableMode = 2;
constexpr int32_t kMwOtherLanguage = 3;
constexpr int32_t kMwMessageWrapWidth = 1660;
constexpr uint32_t kMwMessageTextNode = 0x20006;
constexpr int32_t kMwTextPanelObj = 2, kMwDecoration1Obj = 5, kMwDecoration2Obj = 6;
constexpr int32_t kMwMoneyPanelObj = 7, kMwRankPanelObj = 8;
constexpr uint32_t kMwMoneyLabelNode = 0x70007, kMwMoneyAmountNode = 0x70008, kMwRankLabelNode = 0x8000F;
constexpr int32_t kMwOutAnim = 2;
constexpr uint32_t kMwOutAnimFlags = 4;
constexpr float kMwRankLabelDepth = 45056.0f;
constexpr int32_t kMwLabelFlagWord = 1;  // the two labels are printed with the font's flag (option) word at 1
constexpr float kMwRollFrames = 60.0f;  // one second
// Fifteen rows from 13 make the valid message rows 13 to 27.
constexpr int32_t kMwOpponentRows = 15;
constexpr int32_t kMwOpponentRowBase = 13;

// A label printed with the font's flag word at 1; the shared font keeps the word it had for the next print.
void FtmPrintLabel(const char* text) {
    const int32_t saved = g_pFont->m_option;
    g_pFont->m_option = kMwLabelFlagWord;
    g_pFont->Printf("%s", text);
    g_pFont->m_option = saved;
}


void FtmPlayOut(CSEObj* obj) {
    if (obj != nullptr) obj->SetAnim(kMwOutAnim, kMwOutAnimFlags);
}
void FtmRestart(CSEObj* obj) {
    if (obj != nullptr) obj->Restart(0);
}
// Turns every negative row into the same index, 0xFFFFFFFF, so that -1 and -5 are treated alike.
uint32_t FtmCell(int32_t row) { return row < 0 ? 0xFFFFFFFFu : uint32_t(row); }

}  // namespace ft_message_window
}  // namespace

using namespace ft_message_window;

void FtPrintTableText(const char* text, int32_t wrapWidth) {
    if (g_pFont == nullptr || text == nullptr) return;
    if (GetLanguageIndex() == kMwOtherLanguage) {
        char wrapped[kFtWrapBytes];
        g_pFont->WordWrap(wrapped, text, wrapWidth, "\n", kFtWrapBytes);
        g_pFont->Printf("%s", wrapped);
    } else {
        g_pFont->Printf("%s", text);
    }
}

uint32_t GetDojoFunds() {
    const int32_t v = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kFtDojoFundsCounter) : 0;
    // Cut off at 0 before the conversion, since -1 would otherwise become 4294967295.
    return v < 0 ? 0u : uint32_t(v);
}

// ---- message window

CActionFT_MessageWindow::CActionFT_MessageWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
    // State n is bit 31 - n, so this covers states 2 to 7 and 10 to 12. Unlike the dojo menu, the
    // window is not shown in state 9.
    m_visibleMask = 0x3F380000;
    m_help = new CFileIkuseiMsg(kIkuseiMsgPath, 2, kMwTableMode);
    m_rmenu = new CFileIkuseiRmenuMsg(kIkuseiRmenuMsgPath, 2, kMwTableMode);
    m_smenu = new CFileIkuseiSMenuMsg(kIkuseiSMenuMsgPath, 2, kMwTableMode);
    m_skill = new CFileIkuseiSkillMsg(kIkuseiSkillMsgPath, 2, kMwTableMode);
    m_specialMove = new CFileIkuseiSSkillMsg(kIkuseiSSkillMsgPath, 2, kMwTableMode);
    m_tournament = new CFileIkuseiTournamentMsg(kIkuseiTournamentMsgPath, 2, kMwTableMode);
}

CActionFT_MessageWindow::~CActionFT_MessageWindow() {
    delete m_help;
    delete m_rmenu;
    delete m_smenu;
    delete m_skill;
    delete m_specialMove;
    delete m_tournament;
}

// Meant to be polled. While a table is still loading, this gives 0 and HasTableFailed gives false,
// so a caller needs both to tell waiting from failure.
int32_t CActionFT_MessageWindow::AreTablesLoaded() const {
    const CFileTougijyoTable* tables[] = {m_help, m_rmenu, m_smenu, m_skill, m_specialMove, m_tournament};
    for (const CFileTougijyoTable* t : tables)
        if (t == nullptr || !t->IsReady()) return 0;
    return 1;
}

bool CActionFT_MessageWindow::HasTableFailed() const {
    const CFileTougijyoTable* tables[] = {m_help, m_rmenu, m_smenu, m_skill, m_specialMove, m_tournament};
    // A table counts as failed only once its load is over and it is still not ready; a missing
    // table counts at once.
    for (const CFileTougijyoTable* t : tables)
        if (t == nullptr || (t->IsLoaded() && !t->IsReady())) return true;
    return false;
}

void CActionFT_MessageWindow::SetMessage(int32_t type, int32_t kind, int32_t row) {
    // Keeps the type as requested: after a call with 24 this stays 24, although the lookup below
    // goes on as 28.
    m_type = type;
    if (type == 24) {
        // The regular-menu description of a facility level: kind 1 → column 2, 2 → 3, any other → 1.
        kind = kind == 1 ? 2 : kind == 2 ? 3 : 1;
        // From here it is an ordinary description lookup: type 24, kind 2, row 4 reads column 3,
        // row 4 of the regular-menu table.
        type = 28;
    }
    if (type == 28) {
        m_text = IkuseiCellText(m_rmenu, FtmCell(kind), FtmCell(row));
    } else if (type == 25) {
        // Kinds 5 to 7 use the tournament table when a row is given: kind 6 with row 3 reads row 3
        // there, while kind 6 with row -1 reads row 6 of the special-menu table.
        if (kind < 5 || kind > 7 || row == -1) m_text = IkuseiCellText(m_smenu, 1, FtmCell(kind));
        else m_text = IkuseiCellText(m_tournament, 1, FtmCell(row));
    } else if (type == 26) {
        m_text = IkuseiCellText(m_skill, 1, FtmCell(kind));
    } else if (type == 27) {
        m_text = IkuseiCellText(m_specialMove, 1, FtmCell(kind));
    } else if (type == 0) {
        // The way to empty the window, as Draw prints nothing for a null text.
        m_text = nullptr;
    } else if ((type >= 1 && type <= 7) || (type >= 9 && type <= 22)) {
        // Type 1 is row 0 and type 22 is row 21. The dojo menu uses types 1 to 7 for its items and
        // 18, row 17, when leaving is refused.
        m_text = IkuseiCellText(m_help, 0, uint32_t(type - 1));
    }
    // Types 8, 23 and from 29 up keep the previous text.
}

const char* CActionFT_MessageWindow::GetOpponentText(int32_t messageRow) const {
    int32_t r = messageRow - kMwOpponentRowBase;
    // Message row 27 gives 14, the last valid row; 28 gives 15 and falls back to row 0.
    if (r < 0 || r >= kMwOpponentRows) r = 0;
    return IkuseiCellText(m_tournament, 0, uint32_t(r));
}

void CActionFT_MessageWindow::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* frame = layouts != nullptr ? layouts[kFtBindFrame] : nullptr;
    if (frame == nullptr) return;
    m_textPanel = frame->GetObj(kMwTextPanelObj);
    m_decoration1 = frame->GetObj(kMwDecoration1Obj);
    m_decoration2 = frame->GetObj(kMwDecoration2Obj);
    FtmRestart(m_textPanel);
    FtmRestart(m_decoration1);
    FtmRestart(m_decoration2);
}

void CActionFT_MessageWindow::OnVisibilityChanged(uint32_t, int32_t hidden) {
    // The text is left alone here, so the window comes back with the message it had unless a new
    // one was set.
    for (CSEObj* obj : {m_textPanel, m_decoration1, m_decoration2}) {
        if (hidden != 0) FtmPlayOut(obj);
        else FtmRestart(obj);
    }
}

void CActionFT_MessageWindow::Draw() {
    if (m_hidden != 0 || m_text == nullptr || m_textPanel == nullptr || g_pFont == nullptr) return;
    m_textPanel->SetupFontFromNode(kMwMessageTextNode, 0);
    FtPrintTableText(m_text, kMwMessageWrapWidth);
}

// ---- money window

CActionFT_MoneyWindow::CActionFT_MoneyWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
    // By the same bit rule this covers states 2, 3, 6, 7 and 9 to 12.
    m_visibleMask = 0x33780000;
    m_shownRank = GetFarmSaveBlock().GetFarmRank();
    // Both ends start at the current funds, so opening the window does not set off a roll.
    m_target = m_start = GetDojoFunds();
}

void CActionFT_MoneyWindow::Update() {
    // The roll stands still while the window is hidden, so a change made meanwhile is rolled once
    // it is visible again.
    if (m_hidden == 0) StepRoll();
}

// Going from 1000 to 1600, the 30th step shows 1300 and the 60th shows 1600; the 61st ends the
// roll and makes 1600 the new start.
void CActionFT_MoneyWindow::StepRoll() {
    // Read on every step, so a change in the middle of a roll moves the goal without restarting
    // the clock.
    m_target = GetDojoFunds();
    if (m_target != m_start && m_rolling == 0) {
        m_rollTime = 0.0f;
        m_rollFrames = 0;
        m_rolling = 1;
    }
    if (m_rollTime < 1.0f) {
        // Counted in whole frames: sixty additions of 1/60 would stop just short of 1 and leave the amount one
        // short for a frame.
        ++m_rollFrames;
        m_rollTime = float(m_rollFrames) / kMwRollFrames;
    } else {
        m_rollTime = 1.0f;
        m_rolling = 0;
        // Has to wait for the end of the roll, because GetShownAmount measures from m_start
        // throughout.
        m_start = m_target;
    }
}

uint32_t CActionFT_MoneyWindow::GetShownAmount() const {
    const float t = m_rollTime > 1.0f ? 1.0f : m_rollTime;
    // The difference is taken in float, as unsigned subtraction would wrap when the funds fall.
    // From 1000 to 400, the halfway amount is 1000 - 300 = 700.
    const float shown = float(m_start) + (float(m_target) - float(m_start)) * t;
    return shown <= 0.0f ? 0u : uint32_t(shown);
}

void CActionFT_MoneyWindow::ShowRank() {
    if (m_rankPanel == nullptr) return;
    for (uint32_t node : m_rankNodes) m_rankPanel->SetNodeHidden(node, 1);
    // A rank outside 0 to 6 leaves all seven nodes hidden.
    if (m_shownRank >= 0 && m_shownRank < 7) m_rankPanel->SetNodeHidden(m_rankNodes[m_shownRank], 0);
}

// Updates only the number. ShowRank has to run afterwards for the panel to show the new rank.
void CActionFT_MoneyWindow::RefreshRank() {
    FarmSaveBlock block = GetFarmSaveBlock();
    block.ComputeFarmRating();
    m_shownRank = block.GetFarmRank();
}

void CActionFT_MoneyWindow::PlayOut() {
    FtmPlayOut(m_moneyPanel);
    FtmPlayOut(m_rankPanel);
}

void CActionFT_MoneyWindow::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* frame = layouts != nullptr ? layouts[kFtBindFrame] : nullptr;
    if (frame == nullptr) return;
    m_moneyPanel = frame->GetObj(kMwMoneyPanelObj);
    m_rankPanel = frame->GetObj(kMwRankPanelObj);
    FtmRestart(m_moneyPanel);
    FtmRestart(m_rankPanel);
    // Runs after the restart, so that the rank node is chosen on the freshly started panel.
    ShowRank();
}

void CActionFT_MoneyWindow::Draw() {
    if (m_hidden != 0 || g_pFont == nullptr) return;
    if (m_moneyPanel != nullptr) {
        m_moneyPanel->SetupFontFromNode(kMwMoneyLabelNode, 0);
        FtmPrintLabel(BoundOrBuiltIn(DojoStatusLabelTexts[0], "道場資金"));
        char amount[64];
        FormatLargeNumber(amount, sizeof amount, int32_t(GetShownAmount()), kAmountMoney, false);
        // The font is shared and was last set up for the label, so it is set up again for the
        // amount's own node.
        m_moneyPanel->SetupFontFromNode(kMwMoneyAmountNode, 0);
        g_pFont->Printf("%s", amount);
    }
    if (m_rankPanel != nullptr) {
        m_rankPanel->SetupFontFromNode(kMwRankLabelNode, 0);
        // Set after the node setup, so that the depth applies to the label about to be printed.
        g_pFont->m_z = kMwRankLabelDepth;
        FtmPrintLabel(BoundOrBuiltIn(DojoStatusLabelTexts[1], "道場ランク"));
    }
}
