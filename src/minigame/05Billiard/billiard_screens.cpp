// The layer between the billiards game and the layout player: project holders, the screen base with its
// family of show/hide/animation operations, and the manager's set-up, per-frame update and text drawing, the
// panel switches, the settings panel, the message box and the result window.
#include "src/minigame/05Billiard/billiard_screens.h"

#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "engine/input/input_keyboard.h"

namespace {
namespace billiard_screens {

// Written to the font's m_z after the node set-up, so that it replaces whatever depth order the
// node supplied.
constexpr float kTextPriority = 20480.0f;
constexpr float kTextDepth = 18.0f;

// Resets the shared font and places a centred text of the message box and the result window.
void PlaceCentredText(CFont& font, int32_t size, int32_t x, int32_t align) {
    // The reset comes first so that it cannot undo the values assigned below. Callers run this
    // after SetupFontFromNode, which means size, position, colour and alignment come from here and
    // not from the node.
    font.ResetDrawState();
    font.m_colour = 0xFFFFFFFFu;
    font.m_alpha = -1;
    font.SetSize(size);
    font.m_x = x;
    font.m_y = 360;
    font.m_position3 = kTextDepth;
    font.m_z = kTextPriority;
    font.m_align = align;
}

bool KeyboardAndMouseActive() {
    // The pointer is loaded once into a local, so the null test and the call use the same object.
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse;
}

}  // namespace billiard_screens
}  // namespace

namespace mng_billiard {

const char* const kBilliardProjectNames[kBilliardProjectCount] = {"pjs_mg_billiards01", "pjs_mg_billiards02", "pjs_win"};

void CopyScreenText(char* out, uint32_t capacity, const char* text) {
    if (capacity == 0) return;
    // Reserves one byte for the terminator: with capacity 4, "abcdef" is stored as "abc". Null
    // text gives an empty string, and capacity 0 writes nothing at all.
    const size_t n = text != nullptr ? strnlen(text, capacity - 1) : 0;
    std::memcpy(out, text != nullptr ? text : "", n);
    out[n] = '\0';
}

// ---- project holder

CBilliardCSEProject::CBilliardCSEProject(const char* name) : m_name(name), m_project(new CCSEObjAll(name, 0)) {}

// The holder owns the project it created, so objects obtained through GetObj must not be used
// after this.
CBilliardCSEProject::~CBilliardCSEProject() {
    delete m_project;
    m_project = nullptr;
}

// A project whose file could not be read counts as ready with no objects (its screens show nothing), so that
// the visit does not wait for it for ever.
bool CBilliardCSEProject::IsReady() {
    // Setup is called on each poll until it reports 1 or the project has failed. The result is
    // then latched, and later calls no longer touch the project.
    if (m_ready == 0 && m_project != nullptr && (m_project->Setup(0) == 1 || m_project->HasFailed())) m_ready = 1;
    return m_ready != 0;
}

// ---- screen base

CCSEObjAll* CBilliardCSEScene::GetProject() const { return m_owner != nullptr ? m_owner->GetProject() : nullptr; }

bool CBilliardCSEScene::IsBuilt() const {
    const CCSEObjAll* project = GetProject();
    return project != nullptr && project->IsBuilt();
}

// The single gate to the layout object: null without an owner, without a project or before the
// project is built. The operations below test for it, so calling them too early does nothing and
// is not remembered for later.
CSEObj* CBilliardCSEScene::GetObj() const {
    CCSEObjAll* project = GetProject();
    return project != nullptr && project->IsBuilt() ? project->GetObj(m_index) : nullptr;
}

void CBilliardCSEScene::DrawTextAtNode(uint32_t node, const char* text) const {
    CSEObj* obj = GetObj();
    if (obj == nullptr || g_pFont == nullptr || text == nullptr || text[0] == '\0') return;
    // The node supplies the font settings first and only then is the priority replaced; in the
    // other order the node could overwrite it.
    obj->SetupFontFromNode(node, 0);
    g_pFont->m_z = billiard_screens::kTextPriority;
    // The text is passed as an argument and not as the format, so a percent sign in it is not
    // taken as a conversion.
    g_pFont->Printf("%s", text);
}

void CBilliardCSEScene::PlayAnim(int32_t n) {
    if (CSEObj* obj = GetObj()) obj->SetAnim(n, kCseAnimRawIndex);
}

int32_t CBilliardCSEScene::CurrentAnim() const {
    const CSEObj* obj = GetObj();
    // -1 stands for no object and matches none of the animation numbers used here.
    return obj != nullptr ? obj->m_animIndex : -1;
}

// Makes the object visible and selects animation 0. Unlike ShowAndReplay it leaves the run-paused
// flag as it is.
void CBilliardCSEScene::Show() {
    if (CSEObj* obj = GetObj()) {
        obj->SetHidden(0);
        obj->SetAnim(0, kCseAnimRawIndex);
    }
}
void CBilliardCSEScene::ShowIfBuilt() {
    if (IsBuilt()) Show();
}
void CBilliardCSEScene::Hide() {
    if (CSEObj* obj = GetObj()) obj->SetHidden(1);
}
void CBilliardCSEScene::HideIfBuilt() {
    if (IsBuilt()) Hide();
}
// Animation 2 is the leaving one. The object is not hidden here, and the run-paused flag is
// cleared only on request.
void CBilliardCSEScene::PlayLeave(bool clearRunPaused) {
    if (CSEObj* obj = GetObj()) {
        obj->SetAnim(2, kCseAnimRawIndex);
        if (clearRunPaused) obj->m_flags &= ~kCseRunPaused;
    }
}
void CBilliardCSEScene::PlayLeaveIfBuilt() {
    if (IsBuilt()) PlayLeave();
}
void CBilliardCSEScene::PlayLeaveOnce() {
    // Testing the current animation allows repeated calls without starting the leaving animation
    // again. With no object the test passes, but PlayLeave then does nothing.
    if (CurrentAnim() != 2) PlayLeave();
}
void CBilliardCSEScene::Replay() {
    if (CSEObj* obj = GetObj()) {
        obj->Restart(0);
        obj->m_flags &= ~kCseRunPaused;
    }
}
void CBilliardCSEScene::ShowAndReplay() {
    if (CSEObj* obj = GetObj()) {
        obj->SetHidden(0);
        obj->SetAnim(0, kCseAnimRawIndex);
        obj->m_flags &= ~kCseRunPaused;
    }
}
void CBilliardCSEScene::Restart() {
    if (CSEObj* obj = GetObj()) obj->Restart(0);
}
// Lifts the held flag and shows the object without choosing an animation, which is why the panel
// switches follow it with PlayAnim.
void CBilliardCSEScene::Unhold() {
    if (CSEObj* obj = GetObj()) {
        obj->m_flags &= ~kCseHeld;
        obj->SetHidden(0);
    }
}
bool CBilliardCSEScene::IsInAnimation1() const { return CurrentAnim() == 1; }

void CBilliardCSEScene::SetNodeShown(uint32_t node, bool shown) {
    // The layout call takes a hidden flag, so the meaning of shown is inverted here.
    if (CSEObj* obj = GetObj()) obj->SetNodeHidden(node, shown ? 0 : 1);
}

void CBilliardCSEScene::FixNodeFrame(uint32_t node, float frame) {
    if (CSEObj* obj = GetObj()) obj->SetNodeTime(node, frame);
}

// ---- text screens

void CBilliardCSEManager::CReward::SetLine(int32_t i, const char* text) {
    // An index outside 0-3 is ignored; text longer than the line buffer is cut.
    if (i >= 0 && i < 4) CopyScreenText(m_lines[i], sizeof m_lines[i], text);
}

void CBilliardCSEManager::CReward::Draw() const {
    if (!IsBuilt()) return;
    for (int32_t i = 0; i < 4; ++i) DrawTextAtNode(0x1cu + uint32_t(i), m_lines[i]);
}

void CBilliardCSEManager::CMsgBG::Open(const char* text, int32_t size) {
    CopyScreenText(m_text, sizeof m_text, text);
    // The size is kept in eight bits, so it has to lie within 0-255.
    m_size = uint8_t(size);
    if (CSEObj* obj = GetObj()) {
        obj->SetHidden(0);
        obj->SetAnim(0, kCseAnimRawIndex);
        // Animation 1 is queued to follow the opening animation 0, so no later call is needed to
        // move on.
        obj->SetNextAnim(1, kCseAnimRawIndex);
    }
}

void CBilliardCSEManager::CMsgBG::Close() {
    PlayAnim(2);
    // Draw treats an empty text as closed, so the words vanish at once while animation 2 is still
    // running.
    m_text[0] = '\0';
}

void CBilliardCSEManager::CMsgBG::Draw() const {
    CSEObj* obj = GetObj();
    if (obj == nullptr || g_pFont == nullptr || m_text[0] == '\0') return;
    obj->SetupFontFromNode(7, 0);
    // Has to follow the node set-up, since it replaces the node's size and position with the
    // message box's own.
    billiard_screens::PlaceCentredText(*g_pFont, m_size, 640, 1);
    g_pFont->Printf("%s", m_text);
}

// Text, scores and mode are stored even when the object does not exist yet; only Show depends on
// it. Null scores count as 0 to 0.
void CBilliardCSEManager::CResult::Open(const char* text, const int32_t scores[2], int32_t mode) {
    CopyScreenText(m_text, sizeof m_text, text);
    m_scores[0] = scores != nullptr ? scores[0] : 0;
    m_scores[1] = scores != nullptr ? scores[1] : 0;
    m_mode = mode;
    Show();
}

void CBilliardCSEManager::CResult::Close() {
    PlayAnim(2);
    // Clearing the text also stops the scores, because Draw returns before it reaches them.
    m_text[0] = '\0';
}

void CBilliardCSEManager::CResult::Draw() const {
    CSEObj* obj = GetObj();
    if (obj == nullptr || g_pFont == nullptr || m_text[0] == '\0') return;
    obj->SetupFontFromNode(8, 0);
    billiard_screens::PlaceCentredText(*g_pFont, 28, 640, 0);
    g_pFont->Printf("%s", m_text);
    // Only mode 3 prints the two scores; other modes show the text alone.
    if (m_mode != 3) return;
    for (int32_t i = 0; i < 2; ++i) {
        obj->SetupFontFromNode(8, 0);
        // Sixteen bytes are enough for any 32-bit value: at most eleven characters and the
        // terminator.
        char score[16];
        std::snprintf(score, sizeof score, "%d", m_scores[i]);
        // The scores stand 112 to either side of the text's x of 640, side 0 at 528 and side 1 at
        // 752.
        billiard_screens::PlaceCentredText(*g_pFont, 36, i == 0 ? 528 : 752, 0);
        // Only a strictly higher score is highlighted. For 5 to 3 side 0 gets the highlight
        // colour; in a tie both stay white.
        g_pFont->m_colour = m_scores[1 - i] < m_scores[i] ? 0xFF00FFFFu : 0xFFFFFFFFu;
        g_pFont->Printf("%s", score);
    }
}

void CBilliardCSEManager::CEightballBack::SetName(int32_t i, const char* text) {
    if (i >= 0 && i < 2) CopyScreenText(m_names[i], sizeof m_names[i], text);
}
void CBilliardCSEManager::CEightballBack::SetTurnFlag(int32_t i, int32_t value) {
    if (i >= 0 && i < 2) m_turnFlags[i] = value;
}
void CBilliardCSEManager::CEightballBack::SetNameFlag(int32_t i, int32_t value) {
    if (i >= 0 && i < 2) m_nameFlags[i] = value;
}

void CBilliardCSEManager::CEightballBack::DrawNames() const {
    CSEObj* obj = GetObj();
    if (obj == nullptr || g_pFont == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        if (m_names[i][0] == '\0') continue;
        // Name 0 uses node 0xd0004 and name 1 node 0xd0005. The set-up is repeated for each name,
        // so colour, alpha and priority have to be set again after it.
        obj->SetupFontFromNode(0xd0004u + uint32_t(i), 0);
        // A non-zero turn flag selects UI colour 1 for that player's name, zero selects colour 11.
        g_pFont->m_colour = GetUiColor(m_turnFlags[i] != 0 ? 1 : 11);
        g_pFont->m_alpha = -1;
        g_pFont->m_z = billiard_screens::kTextPriority;
        g_pFont->Printf("%s", m_names[i]);
    }
}

// The active flag is set even when play is 0, so the state can be changed without starting an
// animation; PlayOut works the same way.
void CBilliardCSEManager::CEightballNext::PlayIn(int32_t play) {
    m_active = 1;
    if (play != 0) PlayAnim(0);
}

void CBilliardCSEManager::CEightballNext::PlayOut(int32_t play) {
    m_active = 0;
    if (play != 0) PlayAnim(1);
}

void CBilliardCSEManager::CGetOnePoint::ShowForSide(int32_t side) {
    Replay();
    // Exactly one of the two nodes is shown for side 0 or 1; any other side hides both.
    SetNodeShown(0xf0001, side == 0);
    SetNodeShown(0xf0002, side == 1);
}

void CBilliardCSEManager::CGetOnePoint::LeaveForSide(int32_t side) {
    // Leaves early when animation 2 is already selected, so that repeated calls do not start it
    // again.
    if (CurrentAnim() == 2) return;
    PlayAnim(2);
    SetNodeShown(0xf0001, side == 0);
    SetNodeShown(0xf0002, side == 1);
}

// ---- the settings panel

void CBilliardCSEManager::CSetting::SetValue(int32_t n, int32_t value) {
    // Values are numbered from 1 to 10 and stored from index 0, so value 4 is m_values[3]. Numbers
    // outside that range are ignored.
    if (n >= 1 && n <= 10) m_values[n - 1] = value;
}

// Turns the ten stored values into node frames on every update. The setters only store, so a
// change becomes visible with the next call of this method.
void CBilliardCSEManager::CSetting::Refresh() {
    if (GetObj() == nullptr) return;
    // Added to the dim offset d this gives the frame: 0 for a plain entry and 1 for the chosen one
    // in a focused row, 1 and 2 in a dimmed row.
    const auto s = [](int32_t choice, int32_t k) { return choice == k ? 1.0f : 0.0f; };
    // A lamp has just two frames: 1 when its row is dimmed or its entry is chosen, 0 otherwise.
    const auto lamp = [](int32_t dim, bool lit) { return dim != 0 || lit ? 1.0f : 0.0f; };
    // Group 1.
    {
        const int32_t dimFlag = m_values[0], choice = m_values[1];
        const float d = dimFlag != 0 ? 1.0f : 0.0f;
        FixNodeFrame(0xd0011, d + s(choice, 0));
        FixNodeFrame(0xd0021, d + s(choice, 1));
        FixNodeFrame(0xd0012, 2.0f);
        FixNodeFrame(0xd0022, 2.0f);
    }
    // Group 3: four entries of three nodes each, and a lamp after each.
    {
        const int32_t dimFlag = m_values[4], choice = m_values[5];
        const float d = dimFlag != 0 ? 1.0f : 0.0f;
        for (uint32_t k = 0; k < 4; ++k) {
            // Each entry takes four consecutive nodes, three for the entry and one for the lamp.
            // Entry 2 starts at 0xd002c and its lamp is 0xd002f.
            const uint32_t first = 0xd0024u + 4 * k;
            for (uint32_t j = 0; j < 3; ++j) FixNodeFrame(first + j, d + s(choice, int32_t(k)));
            FixNodeFrame(first + 3, lamp(dimFlag, choice == int32_t(k)));
        }
    }
    // Group 2: four entries of one node and a lamp, then the last entry of three nodes and its lamp.
    {
        const int32_t dimFlag = m_values[2], choice = m_values[3];
        const float d = dimFlag != 0 ? 1.0f : 0.0f;
        for (uint32_t k = 0; k < 4; ++k) {
            // Entries and lamps alternate here, so entry 3 is node 0xd001a and its lamp 0xd001b.
            FixNodeFrame(0xd0014u + 2 * k, d + s(choice, int32_t(k)));
            FixNodeFrame(0xd0015u + 2 * k, lamp(dimFlag, choice == int32_t(k)));
        }
        // Choice 4 or higher selects the last entry, whose three nodes change together.
        for (uint32_t node = 0xd001c; node <= 0xd001e; ++node) FixNodeFrame(node, d + (choice >= 4 ? 1.0f : 0.0f));
        FixNodeFrame(0xd001f, lamp(dimFlag, choice > 3));
    }
    // Values 7 to 10 switch nodes 0xd0035 to 0xd0038.
    for (uint32_t k = 0; k < 4; ++k) SetNodeShown(0xd0035u + k, m_values[6 + k] != 0);
}

void CBilliardCSEManager::CSetting::DrawPrompts() const {
    CSEObj* obj = GetObj();
    // Nothing is printed unless the panel is both playing and visible, so the prompts go away
    // together with it.
    if (obj == nullptr || (obj->m_flags & kCsePlaying) == 0 || obj->IsHidden()) return;
    if (g_pFont != nullptr) {
        obj->SetupFontFromNode(0xd000e, 0);
        g_pFont->Printf("%s", "<Action:Button_Cross,UI>");
    }
    // The active device is read on every draw, so the two pairs of nodes swap as soon as the
    // player changes device. This is done even when there is no font.
    const bool keyboard = billiard_screens::KeyboardAndMouseActive();
    obj->SetNodeHidden(0xd000a, keyboard ? 1 : 0);
    obj->SetNodeHidden(0xd000b, keyboard ? 1 : 0);
    obj->SetNodeHidden(0xd000c, keyboard ? 0 : 1);
    obj->SetNodeHidden(0xd000d, keyboard ? 0 : 1);
    if (g_pFont != nullptr) {
        obj->SetupFontFromNode(0xd000f, 0);
        g_pFont->Printf("%s", "<Action:Button_Triangle,UI>");
    }
}

// ---- the manager

CBilliardCSEManager::CBilliardCSEManager(CBilliardCSEProject* const projects[kBilliardProjectCount])
    : m_projects{projects[0], projects[1], projects[2]},
      m_reward(projects[0], 0),
      m_hitokoto(projects[0], 4),
      m_suuji(projects[0], 3),
      m_yourBall(projects[0], 5),
      m_1pBall(projects[0], 6),
      m_2pBall(projects[0], 7),
      m_jyoumenTable(projects[0], 1),
      m_jyoumenParts(projects[0], 2),
      m_rotationScore(projects[0]),
      m_fourballScore(projects[0]),
      m_rotationFrame(projects[0], 9),
      m_rotationBall(projects[0], 10),
      m_nineball(projects[0], 11),
      m_nineballBall(projects[0], 12),
      m_eightballBack(projects[0], 13),
      m_eightballNext01(projects[0], 14),
      m_eightballNext02(projects[0], 15),
      m_eightballBall(projects[0], 16),
      m_youWin(projects[1], 0),
      m_youLose(projects[1], 1),
      m_foul(projects[1], 2),
      m_breakShot(projects[1], 3),
      m_bankShot(projects[1], 6),
      m_breakAce(projects[1], 12),
      m_breakRunOut(projects[1], 11),
      m_setting(projects[1], 13),
      m_pointGet(projects[1], 14),
      m_getOnePoint(projects[1], 15),
      m_pocket(projects[1], 4),
      m_tech(projects[1], 10),
      m_replay(projects[1], 5),
      m_msgBG(projects[1], 7),
      m_result(projects[1], 8),
      m_1pWin(projects[2], 0),
      m_2pWin(projects[2], 1) {
    m_panelFlags &= 0xF0;
}

bool CBilliardCSEManager::AreProjectsReady() {
    // The loop stops at the first project that is not ready, so a later one is not polled until
    // those before it have finished. A null holder keeps the answer false.
    for (CBilliardCSEProject* project : m_projects)
        if (project == nullptr || !project->IsReady()) return false;
    return true;
}

// Run this once the projects are ready: Hide has no effect on a screen that is not built, and the
// request is not repeated afterwards.
void CBilliardCSEManager::SetupScreens() {
    if (m_reward.IsBuilt()) m_reward.Hide();
    m_suuji.CreateLabels();
    m_yourBall.HideIfBuilt();
    m_1pBall.HideIfBuilt();
    m_2pBall.HideIfBuilt();
    m_jyoumenTable.HideIfBuilt();
    m_jyoumenParts.HideIfBuilt();
    m_rotationFrame.Hide();
    m_pocket.CreateMarks();
    m_tech.CreateNotices();
    m_msgBG.Hide();
    m_result.Hide();
}

void CBilliardCSEManager::Update() {
    // IsReady also drives the loading, so these per-frame calls are what moves the projects
    // forward; the screens are left alone until all three are ready.
    if (!AreProjectsReady()) return;
    m_yourBall.Update();
    m_1pBall.Update();
    m_2pBall.Update();
    m_setting.Refresh();
}

void CBilliardCSEManager::Draw() {
    if (!AreProjectsReady()) return;
    // A talk window owns the screen: the hall's texts would print over it.
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    m_reward.Draw();
    // This screen's text is printed from here through the common node helper, which skips it when
    // it is empty.
    if (m_hitokoto.IsBuilt()) m_hitokoto.DrawTextAtNode(0x40009, m_hitokoto.m_text);
    m_msgBG.Draw();
    m_result.Draw();
    m_setting.DrawPrompts();
}

// ---- panel switches

void CBilliardCSEManager::ShowNineballPanel(int32_t play) {
    // The panel bit makes the switch act only on a change, so calling it again while the panel is
    // up does not restart its animations.
    if ((m_panelFlags & kPanelNineball) != 0) return;
    m_panelFlags |= kPanelNineball;
    for (Scene* s : {static_cast<Scene*>(&m_nineball), static_cast<Scene*>(&m_nineballBall)}) {
        // The hold must be lifted and the object shown as well as given an animation, since an
        // earlier immediate hide leaves it hidden.
        s->Unhold();
        s->PlayAnim(play != 0 ? 1 : 0);
    }
}

void CBilliardCSEManager::HideNineballPanel(int32_t now) {
    if ((m_panelFlags & kPanelNineball) == 0) return;
    m_panelFlags &= uint8_t(~kPanelNineball);
    for (Scene* s : {static_cast<Scene*>(&m_nineball), static_cast<Scene*>(&m_nineballBall)}) {
        // A non-zero now hides the object at once; otherwise animation 2 plays it out.
        if (now != 0) s->Hide();
        else s->PlayAnim(2);
    }
}

void CBilliardCSEManager::ShowRotationPanel(int32_t play) {
    if ((m_panelFlags & kPanelRotation) != 0) return;
    m_panelFlags |= kPanelRotation;
    // The frame uses Show, so it starts with animation 0 whatever play says, while the ball and
    // score screens choose between 0 and 1.
    m_rotationFrame.Show();
    for (Scene* s : {static_cast<Scene*>(&m_rotationBall), static_cast<Scene*>(&m_rotationScore)}) {
        s->Unhold();
        s->PlayAnim(play != 0 ? 1 : 0);
    }
}

void CBilliardCSEManager::HideRotationPanel(int32_t now) {
    if ((m_panelFlags & kPanelRotation) == 0) return;
    m_panelFlags &= uint8_t(~kPanelRotation);
    m_rotationFrame.PlayAnim(2);
    for (Scene* s : {static_cast<Scene*>(&m_rotationBall), static_cast<Scene*>(&m_rotationScore)}) {
        if (now != 0) s->Hide();
        else s->PlayAnim(2);
    }
}

void CBilliardCSEManager::ShowEightballPanel(int32_t play, int32_t side) {
    if ((m_panelFlags & kPanelEightball) != 0) return;
    m_panelFlags |= kPanelEightball;
    for (Scene* s : {static_cast<Scene*>(&m_eightballBack), static_cast<Scene*>(&m_eightballBall),
                     static_cast<Scene*>(&m_eightballNext01), static_cast<Scene*>(&m_eightballNext02)})
        s->Unhold();
    // The back and ball screens use animation 1 when play is set and 0 when it is not.
    const int32_t panel = play != 0 ? 1 : 0;
    m_eightballBack.PlayAnim(panel);
    m_eightballBall.PlayAnim(panel);
    if (play != 0) {
        // The two next-ball screens get opposite halves of a pair: 2 and 3 when play is set, 0 and
        // 1 when it is not. With play 1 and side 1 the first takes 3 and the second 2.
        m_eightballNext01.PlayAnim(side != 0 ? 3 : 2);
        m_eightballNext02.PlayAnim(side != 0 ? 2 : 3);
    } else {
        m_eightballNext01.PlayAnim(side != 0 ? 1 : 0);
        m_eightballNext02.PlayAnim(side != 0 ? 0 : 1);
    }
}

void CBilliardCSEManager::HideEightballPanel(int32_t now, int32_t side) {
    if ((m_panelFlags & kPanelEightball) == 0) return;
    m_panelFlags &= uint8_t(~kPanelEightball);
    // An immediate hide ignores the side; it matters only for the leaving animations below.
    if (now != 0) {
        for (Scene* s : {static_cast<Scene*>(&m_eightballBack), static_cast<Scene*>(&m_eightballBall),
                         static_cast<Scene*>(&m_eightballNext01), static_cast<Scene*>(&m_eightballNext02)})
            s->Hide();
        return;
    }
    m_eightballBack.PlayAnim(2);
    m_eightballBall.PlayAnim(2);
    // Leaving uses the pair 4 and 5, again mirrored between the two screens, so the caller has to
    // pass the side that is current at this moment.
    m_eightballNext01.PlayAnim(side != 0 ? 5 : 4);
    m_eightballNext02.PlayAnim(side != 0 ? 4 : 5);
}

void CBilliardCSEManager::ShowFourballScore(int32_t play) {
    if ((m_panelFlags & kPanelFourball) != 0) return;
    m_panelFlags |= kPanelFourball;
    // The score screen is a single object, so unlike the other panels it needs no loop; the order
    // of lifting the hold and then choosing the animation is the same.
    m_fourballScore.Unhold();
    m_fourballScore.PlayAnim(play != 0 ? 1 : 0);
}

void CBilliardCSEManager::HideFourballScore(int32_t now) {
    if ((m_panelFlags & kPanelFourball) == 0) return;
    m_panelFlags &= uint8_t(~kPanelFourball);
    if (now != 0) m_fourballScore.Hide();
    else m_fourballScore.PlayAnim(2);
}

// Kinds other than 0, 1 and 2 have no ball display, so the caller must be ready for null.
CBilliardCSEManager::CCSEObjBall* CBilliardCSEManager::BallDisplay(int32_t ruleKind) {
    switch (ruleKind) {
    case 0: return &m_nineballBall;
    case 1: return &m_rotationBall;
    case 2: return &m_eightballBall;
    default: return nullptr;
    }
}

// ---- the menus' settings panel: group 1 is the page, group 2 the opponent row (its last entry the game
// alone), group 3 the rule row; a row that is not focused is dimmed; the availability flags are the rule
// sets already won against the highlighted opponent.

void CBilliardCSEManager::ShowSettingsPanel(bool shown) {
    // Acts only when the state changes, so the menus can pass the wanted state repeatedly without
    // restarting the panel.
    if (shown == m_settingShown) return;
    m_settingShown = shown;
    if (shown) m_setting.Replay();
    else m_setting.Hide();
}

void CBilliardCSEManager::SetPanelPage(int32_t page) { m_setting.SetValue(2, page != 0 ? 1 : 0); }
// The stored value is the dim flag, hence the inversion: a focused row stores 0 and an unfocused
// one 1. FocusRuleRow does the same for value 5.
void CBilliardCSEManager::FocusOpponentRow(bool focused) { m_setting.SetValue(3, focused ? 0 : 1); }
void CBilliardCSEManager::FocusRuleRow(bool focused) { m_setting.SetValue(5, focused ? 0 : 1); }

void CBilliardCSEManager::SetOpponentHighlight(int32_t item, uint32_t wonBits) {
    m_setting.SetValue(4, item);
    // Bit k goes to value 7 + k. For wonBits 5, bits 0 and 2 set values 7 and 9, and the next
    // Refresh shows nodes 0xd0035 and 0xd0037 and hides the other two.
    for (int32_t k = 0; k < 4; ++k) m_setting.SetValue(7 + k, int32_t((wonBits >> k) & 1u));
}

// Items 0 to 3 match an entry of the row; any other number leaves all four unselected.
void CBilliardCSEManager::SetRuleHighlight(int32_t item) { m_setting.SetValue(6, item); }

}  // namespace mng_billiard
