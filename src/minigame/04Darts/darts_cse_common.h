// The darts common screen ("pjs_mg_darts_anm", 29 objects), alive for the whole visit: the game title with
// the two player names, the banners and pop-ups of the game flow, the winner of a two-player game, and the
// menus of the darts menu with their button prompts.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"

namespace MGDarts {

constexpr int32_t kCommonProject = 5;
constexpr int32_t kCommonObjects = 29;

namespace cseCommon {
constexpr uint32_t Node(uint32_t object, uint32_t number) { return object << 16 | number; }
constexpr uint16_t kPriority = 0x5000;  // below the game screens
constexpr int32_t kPopupCount = 13;
// The pop-ups by index: the flow plays 3 for a won one-player game, 5 at the end of bull hunter, 6 for a
// one-player game not won, 8 for a bust, 9 for the next player, 10 for the change of player, 11 for the
// inning banner and 12 for a level two-player game.
constexpr int32_t kPopups[kPopupCount] = {2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 24};
constexpr int32_t kTwoTitleFrame = 0, kOneTitleFrame = 1, kOneSecondFrame = 4, kTwoSecondFrame = 25;
constexpr int32_t kWinner = 8, kInningBanner = 15, kMainMenu = 16, kVariantMenu = 17, kStartMenu = 18;
constexpr uint32_t kNameNodes[2] = {0x103, 0x104};  // on object 0
constexpr uint32_t kTitleVariantNode = 1;           // node 1 of the title object
constexpr uint32_t kWinnerNodes[2] = {Node(8, 1), Node(8, 2)};
constexpr uint32_t kInningNormal = 0xf000a;
constexpr uint32_t kInningFinal[2] = {0xf000e, 0xf000f};
constexpr uint32_t kInningSingle = 0xf000b, kInningTens = 0xf000c, kInningOnes = 0xf000d;
// The main menu (object 16): its headings, the button-prompt texts and the keyboard and pad glyph frames.
constexpr uint32_t kPlayerHeading = 0x100017, kGameHeading = 0x100025;
constexpr uint32_t kConfirmPrompt = 0x100014, kBackPrompt = 0x100015;
constexpr uint32_t kBackLabel = 0x10000e;  // hidden with the back prompt where there is no way back
constexpr uint32_t kPadGlyphs[2] = {0x100010, 0x100011};
constexpr uint32_t kKeyGlyphs[2] = {0x100012, 0x100013};
// The player choice: alone (four nodes) and three opponents (one node each); the game choice: "01",
// cricket and count-up, four nodes each. -1 ends a short entry.
constexpr int32_t kPlayerEntries = 4, kGameEntries = 3;
constexpr uint32_t kPlayerEntryNodes[kPlayerEntries][4] = {
    {0x100001, 0x100002, 0x100003, 0x100004},
    {0x100005, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0x100006, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0x100007, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
constexpr uint32_t kGameEntryNodes[kGameEntries][4] = {{0x100018, 0x100019, 0x10001a, 0x10001b},
                                                       {0x10001c, 0x10001d, 0x10001e, 0x10001f},
                                                       {0x100020, 0x100021, 0x100022, 0x100023}};
// The choice menus: the cricket variant (object 17, three entries) and the "01" start score (object 18, four),
// four nodes per entry, entry e at numbers 4 e + 1 to 4 e + 4.
constexpr int32_t kVariantEntries = 3, kStartEntries = 4;
constexpr const char* kConfirmGlyph = "<Action:Button_Cross,UI>";
constexpr const char* kBackGlyph = "<Action:Button_Triangle,UI>";
constexpr float kTitlePriority = 20480.0f, kNamePriority = 16384.0f;
}  // namespace cseCommon

class MGDartsCseCommon final : public MGDartsCse {
public:
    MGDartsCseCommon() : MGDartsCse(kCommonProject, 0) {}
    void OnLayoutReady() override;
    // Lets a pop-up that has popped in run on into its loop.
    void Update() override;
    int32_t GetObjectCount() override { return kCommonObjects; }
    void DrawOverlayText() override;

    // ---- the game flow's banners and pop-ups
    // kind 0 and 1 play that animation on the title and its frames, 2 hides them; another kind is 255.
    void ShowGameTitle(int32_t gameType, int32_t variant, int32_t kind, int32_t solo);
    void ShowWinner(int32_t player, int32_t kind);
    void PlayPopup(int32_t index, int32_t kind);
    void HidePopup(int32_t index);
    void HideAllPopups();
    // 1 once the pop-up's animation stands at its end; a pop-up the layout lacks has nothing to wait for.
    int32_t IsPopupFinished(int32_t index) const;
    void ShowInningBanner(int32_t inning, int32_t final);

    // ---- the darts menu
    void ShowPlayerMenu(int32_t active, int32_t cursor);
    void ShowGameMenu(int32_t active, int32_t cursor);
    // mode 0 hides the menu, 1 shows every entry at frame 0, 2 the entry at the cursor at 2 and the rest at 1.
    void ShowChoiceMenu3(int32_t mode, int32_t cursor);
    void ShowChoiceMenu4(int32_t mode, int32_t cursor);
    void HideMenus();
    void RestartMenus();
    void SetMenuPromptHidden(int32_t hidden);
    // The menu's 2-D draw: the confirm and back prompts, the menus put away while a window owns the screen.
    void DrawMenuPrompts();

    CSEObj* Popup(int32_t index) const;

private:
    void ShowChoiceMenu(int32_t object, int32_t entries, int32_t mode, int32_t cursor);
};

}  // namespace MGDarts
