/*
 * Drives the screen objects that the darts games share: title and names, banners and pop-ups, and
 * the start menus. Callers pick a pop-up by index; Popup turns it into a layout object, PlayPopup
 * starts it, Update carries it from its entry animation into its loop, and IsPopupFinished polls
 * it. The menu methods set node frames, while DrawMenuPrompts decides at draw time whether the
 * menus are up, using the main menu's own hidden and playing state as its memory between calls.
 * The flag given to ShowObject means hidden, so 1 puts an object away.
 */
#include "src/minigame/04Darts/darts_cse_common.h"

#include "engine/input/input_keyboard.h"
#include "src/cse/font.h"
#include "src/minigame/04Darts/darts_board.h"

namespace MGDarts {

namespace {

// Animation kinds 0 to 2 play as themselves; anything else asks for the layout's animation 255.
int32_t CommonAnimKind(int32_t kind) { return kind >= 0 && kind <= 2 ? kind : 255; }

bool KeyboardActive() {
    // The pointer is atomic: one load into a local makes the null test and the call use the same
    // object.
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == 1;
}

}  // namespace

void MGDartsCseCommon::OnLayoutReady() {
    for (int32_t i = 0; i < kCommonObjects; ++i) SetObjPriority(GetObj(i), cseCommon::kPriority);
    MGDartsCse::Suspend();
}

void MGDartsCseCommon::Update() {
    MGDartsCse::Update();
    if (m_ready == 0) return;
    for (int32_t object : cseCommon::kPopups) {
        CSEObj* popup = GetObj(object);
        if (popup == nullptr || popup->IsHidden()) continue;
        // Animation 0 is the entry and hands over to animation 1 at its end. A pop-up started with
        // kind 1 or 2 fails the first test and is left alone.
        if (popup->m_animId == 0 && popup->HasReachedEnd()) popup->SetAnim(1, 0);
    }
}

// Index 3, for example, gives object 6, and index 11 gives object 15, the inning banner that
// ShowInningBanner fills in. An index out of range gives null.
CSEObj* MGDartsCseCommon::Popup(int32_t index) const {
    return index >= 0 && index < cseCommon::kPopupCount ? GetObj(cseCommon::kPopups[index]) : nullptr;
}

void MGDartsCseCommon::DrawOverlayText() {
    CSEObj* frame = GetObj(cseCommon::kTwoTitleFrame);
    // The names go with the two-player frame, so hiding that frame also stops the names from being
    // printed.
    if (m_ready == 0 || frame == nullptr || frame->IsHidden() || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_z = cseCommon::kTitlePriority;
    for (int32_t p = 0; p < 2; ++p) {
        PlaceFontAtNode(cseCommon::kTwoTitleFrame, cseCommon::kNameNodes[p]);
        font.m_z = cseCommon::kNamePriority;
        font.Printf("%s", GetPlayerName(p));
    }
}

// Hiding with kind 2 reaches the frames and title chosen by this call's gameType and solo, so pass
// the values the title was shown with. An unknown game type changes nothing.
void MGDartsCseCommon::ShowGameTitle(int32_t gameType, int32_t variant, int32_t kind, int32_t solo) {
    int32_t title = -1;
    switch (gameType) {
    case kGameZeroOne: title = solo != 0 ? 26 : 20; break;
    case kGameCricket: title = solo != 0 ? 27 : 21; break;
    case kGameCountUp: title = 28; break;
    default: return;
    }
    // Count-up always uses the one-player frames.
    const bool oneFrames = solo != 0 || gameType == kGameCountUp;
    const int32_t first = oneFrames ? cseCommon::kOneTitleFrame : cseCommon::kTwoTitleFrame;
    const int32_t second = oneFrames ? cseCommon::kOneSecondFrame : cseCommon::kTwoSecondFrame;
    if (kind == 2) {
        for (int32_t object : {first, second, title}) ShowObject(object, 1);
        return;
    }
    const int32_t anim = CommonAnimKind(kind);
    PlayAnim(first, anim, -1);
    // With two players, kind 1 sends the first frame and the title to animation 1 but the second
    // frame to animation 0.
    PlayAnim(second, kind == 1 && !oneFrames ? 0 : anim, -1);
    PlayAnim(title, anim, -1);
    SetNodeFrame(GetObj(title), cseCommon::Node(uint32_t(title), cseCommon::kTitleVariantNode), variant);
}

void MGDartsCseCommon::ShowWinner(int32_t player, int32_t kind) {
    CSEObj* winner = GetObj(cseCommon::kWinner);
    PlayObjAnim(winner, CommonAnimKind(kind));
    // A player value other than 1 is treated as player 0, so exactly one of the two nodes is left
    // unhidden.
    const int32_t shown = player == 1 ? 1 : 0;
    SetNodeHidden(winner, cseCommon::kWinnerNodes[shown], 0);
    SetNodeHidden(winner, cseCommon::kWinnerNodes[1 - shown], 1);
}

void MGDartsCseCommon::PlayPopup(int32_t index, int32_t kind) {
    if (kind < 0 || kind > 2) return;
    PlayObjAnim(Popup(index), kind);
}

void MGDartsCseCommon::HidePopup(int32_t index) { SetObjHidden(Popup(index), 1); }

void MGDartsCseCommon::HideAllPopups() {
    for (int32_t i = 0; i < cseCommon::kPopupCount; ++i) HidePopup(i);
    for (int32_t object : {cseCommon::kTwoTitleFrame, cseCommon::kOneTitleFrame, cseCommon::kWinner}) ShowObject(object, 1);
}

// Update restarts a finished animation 0 as animation 1, so the answer concerns whichever
// animation is current at the time of the call.
int32_t MGDartsCseCommon::IsPopupFinished(int32_t index) const {
    const CSEObj* popup = Popup(index);
    return popup == nullptr || popup->HasReachedEnd() ? 1 : 0;
}

void MGDartsCseCommon::ShowInningBanner(int32_t inning, int32_t final) {
    CSEObj* banner = GetObj(cseCommon::kInningBanner);
    if (final != 0) {
        SetNodesHidden(banner, cseCommon::kInningFinal, 2, 0);
        for (uint32_t node : {cseCommon::kInningNormal, cseCommon::kInningSingle, cseCommon::kInningTens, cseCommon::kInningOnes}) SetNodeHidden(banner, node, 1);
        return;
    }
    SetNodeHidden(banner, cseCommon::kInningNormal, 0);
    SetNodesHidden(banner, cseCommon::kInningFinal, 2, 1);
    // The banner has two digit places: inning 120 reads 99 and inning -1 reads 0.
    const int32_t shown = inning < 0 ? 0 : inning > 99 ? 99 : inning;
    ShowNumber1or2(banner, shown, cseCommon::kInningTens, cseCommon::kInningOnes, cseCommon::kInningSingle);
}

void MGDartsCseCommon::ShowPlayerMenu(int32_t active, int32_t cursor) {
    CSEObj* menu = GetObj(cseCommon::kMainMenu);
    // In both states the entry at the cursor sits one frame above the rest: 2 against 1 while
    // active, 1 against 0 otherwise. The choice therefore stays visible in an inactive menu.
    SetNodeFrame(menu, cseCommon::kPlayerHeading, active != 0 ? 2 : 0);
    for (int32_t e = 0; e < cseCommon::kPlayerEntries; ++e)
        SetNodesFrame(menu, cseCommon::kPlayerEntryNodes[e], 4, e == cursor ? (active != 0 ? 2 : 1) : (active != 0 ? 1 : 0));
}

void MGDartsCseCommon::ShowGameMenu(int32_t active, int32_t cursor) {
    CSEObj* menu = GetObj(cseCommon::kMainMenu);
    SetNodeFrame(menu, cseCommon::kGameHeading, active != 0 ? 2 : 0);
    for (int32_t e = 0; e < cseCommon::kGameEntries; ++e)
        SetNodesFrame(menu, cseCommon::kGameEntryNodes[e], 4, e == cursor ? (active != 0 ? 2 : 1) : (active != 0 ? 1 : 0));
}

void MGDartsCseCommon::ShowChoiceMenu(int32_t object, int32_t entries, int32_t mode, int32_t cursor) {
    CSEObj* menu = GetObj(object);
    if (mode == 0) {
        SetObjHidden(menu, 1);
        return;
    }
    SetObjHidden(menu, 0);
    for (int32_t e = 0; e < entries; ++e) {
        const int32_t frame = mode == 1 ? 0 : e == cursor ? 2 : 1;
        // Entry 2 owns node numbers 9 to 12; on object 17 the first of them is 0x110009.
        for (uint32_t k = 1; k <= 4; ++k) SetNodeFrame(menu, cseCommon::Node(uint32_t(object), uint32_t(e) * 4 + k), frame);
    }
}

void MGDartsCseCommon::ShowChoiceMenu3(int32_t mode, int32_t cursor) {
    ShowChoiceMenu(cseCommon::kVariantMenu, cseCommon::kVariantEntries, mode, cursor);
}

void MGDartsCseCommon::ShowChoiceMenu4(int32_t mode, int32_t cursor) {
    ShowChoiceMenu(cseCommon::kStartMenu, cseCommon::kStartEntries, mode, cursor);
}

void MGDartsCseCommon::HideMenus() {
    for (int32_t object : {cseCommon::kMainMenu, cseCommon::kVariantMenu, cseCommon::kStartMenu}) ShowObject(object, 1);
}

void MGDartsCseCommon::RestartMenus() {
    ShowObject(cseCommon::kMainMenu, 0);
    // The three menus restart together from time 0, but the main menu alone is unhidden; the
    // choice menus wait for ShowChoiceMenu.
    for (int32_t object : {cseCommon::kMainMenu, cseCommon::kVariantMenu, cseCommon::kStartMenu})
        if (CSEObj* menu = GetObj(object)) {
            menu->m_flags &= ~kCseHeld;
            menu->SetAnim(1, 0);
            menu->m_time = 0.0f;
        }
}

// DrawMenuPrompts reads the back prompt node's forced-hidden flag, because the glyph is printed by
// the font and would not vanish with the node.
void MGDartsCseCommon::SetMenuPromptHidden(int32_t hidden) {
    CSEObj* menu = GetObj(cseCommon::kMainMenu);
    SetNodeHidden(menu, cseCommon::kBackLabel, hidden);
    SetNodeHidden(menu, cseCommon::kBackPrompt, hidden);
}

void MGDartsCseCommon::DrawMenuPrompts() {
    CSEObj* menu = GetObj(cseCommon::kMainMenu);
    if (m_ready == 0 || menu == nullptr) return;
    if (HasOverlay()) {
        if (!menu->IsHidden() && menu->IsPlaying()) HideMenus();
        return;
    }
    // This brings the menus back once the overlay is gone. It also undoes a HideMenus made without
    // an overlay, so stop calling this method when the menu is meant to stay away.
    if (menu->IsHidden() || !menu->IsPlaying()) RestartMenus();
    if (g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    PlaceFontAtNode(cseCommon::kMainMenu, cseCommon::kConfirmPrompt);
    font.Printf("%s", cseCommon::kConfirmGlyph);
    const CSENodeRecord* back = menu->FindNode(cseCommon::kBackPrompt);
    if (back != nullptr && (back->flags & kCseNodeForcedHidden) != 0) return;
    const bool keyboard = KeyboardActive();
    SetNodesHidden(menu, cseCommon::kPadGlyphs, 2, keyboard ? 1 : 0);
    SetNodesHidden(menu, cseCommon::kKeyGlyphs, 2, keyboard ? 0 : 1);
    PlaceFontAtNode(cseCommon::kMainMenu, cseCommon::kBackPrompt);
    font.Printf("%s", cseCommon::kBackGlyph);
}

}  // namespace MGDarts
