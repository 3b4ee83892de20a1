// The 2-D layout driver of the dress-up editor (and of the lesson screen's compact menu): opens, moves and
// closes the menus, lists, make-up panel, colour grids, preset panel, prompt and cost panel of the layout
// the office passes in, keeps the list windows and cursors in step with what the editor says, and draws every
// text of the screen. It owns the background project and thirteen extra badge instances; it keeps no game
// state of its own.
#pragma once

#include <cstddef>
#include <cstdint>

struct CabaikuBits128;
struct CabaikuItemEntry;
class CCSEObjAll;
class CSEObj;

namespace cabaiku_edit_cse {
constexpr const char* kBackgroundName = "pjs_kyabaikusei_back";
constexpr int32_t kVisibleRows = 7;
constexpr int32_t kCloseFrames = 40;
constexpr int32_t kLevelBadgeTemplate = 54, kNewBadgeTemplate = 71, kNewBadges = 10;
// Objects of the editor's layout.
constexpr int32_t kItemList = 0, kHairList = 1, kMakeupPanel = 2, kHairColours = 3, kOptionIndicator = 6,
                  kOptionArrows = 7, kListFrameA = 8, kListFrameB = 9, kItemCursor = 11, kHairCursor = 12,
                  kColourCursor = 13, kScrollArrows = 16, kHostessPanel = 17, kReferenceNodes = 19,
                  kSidePanelA = 20, kSidePanelB = 22, kMenuCursor = 49, kDescription = 50, kPresetCursor = 61,
                  kCostPanel = 62, kHint = 68, kPrompt = 69;
// The object whose node 1 switches with the confirm-button assignment in the language-3 layout.
constexpr int32_t kLanguageGlyph = 10;
// Top-menu rows in category order; accessory slot rows 0-7 and "done"; compact-menu rows.
constexpr int32_t kTopRowObjects[7] = {25, 26, 27, 28, 30, 31, 29};
constexpr int32_t kSlotRowObjects[9] = {32, 33, 34, 36, 39, 40, 41, 37, 38};
constexpr int32_t kCompactRowFirst = 42;
// The colour grid object of each colour row (-1 none) and the node that gives its origin.
constexpr int32_t kGridObject[11] = {63, 64, 64, 67, -1, 66, 65, -1, 66, 66, 63};
// Animations.
constexpr int32_t kAnimShown = 1, kAnimClose = 2, kAnimCursorJump = 4, kAnimCursorClose = 6,
                  kAnimMenuCursor = 10, kAnimWithdrawn = 13, kAnimPromptIdle = 15;
// Where the cost panel stands: dress, hair and preset screens; top menu; accessory lists.
enum : int32_t { kCostAtLists = 0, kCostAtTop = 1, kCostAtAccessories = 2 };
// Draw orders of the texts.
constexpr float kTextOrder = 45056.0f, kColourNameOrder = 32768.0f, kPanelTextOrder = 16384.0f;
constexpr uint32_t kIconOrder = 0xB000;
constexpr const char* kEverydayClothes = "普段着";
constexpr const char* kNoAccessory = "なし";
constexpr const char* kOwned = "所持済";
constexpr const char* kStartHair = "開始髪型";
constexpr const char* kHairColourNames[3] = {"ブラック", "ゴールド", "ブラウン"};
constexpr const char* kMakeupCaptions[11] = {"眉毛", "まつ毛", "アイライン", "アイシャドウ", "アイシャドウ・ラメ",
                                             "カラーコンタクト", "チーク", "チーク・ラメ", "リップ", "戻す", "完了"};
constexpr const char* kHintText = "<Action:Button_Triangle,Default><Color:65,52,148,255> アイテム説明<Color:Default>";
}  // namespace cabaiku_edit_cse

// The option indicator's pattern for a make-up row's option: -1 as 5; the eyelash row shows option - 1
// (option 0 as 5); on rows with two options a 0 shows as 6.
int32_t CabaikuOptionPattern(int32_t row, int32_t option, int32_t optionCount);
// The first visible row of a list of `length` rows after the cursor moved to `cursor` (7 rows visible).
int32_t CabaikuFirstVisibleRow(int32_t first, int32_t cursor, int32_t length);

class CCabaikuEditCse {
public:
    // flag 0: the editor (the background project is made); 1: the lesson screen (the level badges at once,
    // side panel 22 at reference node 0 of object 19). The name block is the office's 60-byte copy of the
    // hostess's name and values; it may be null.
    explicit CCabaikuEditCse(CCSEObjAll* layout, const uint8_t* nameBlock = nullptr, int32_t flag = 0);
    virtual ~CCabaikuEditCse();
    CCabaikuEditCse(const CCabaikuEditCse&) = delete;
    CCabaikuEditCse& operator=(const CCabaikuEditCse&) = delete;
    virtual void Update();
    virtual void Draw();

    // The lesson screen's compact menu (4 rows, or 7 while named flag 954 is set) and its side panel.
    void OpenPanel();
    void OpenMenu(int32_t cursor, int32_t, int32_t, int32_t, int32_t items);
    void MoveCursor(int32_t cursor);
    void ConfirmItem();
    void CloseMenu();
    void ClosePanel();

    // Ready once the background project is built (always for the lesson screen).
    bool IsBackgroundReady() const;
    // Top menu: the disabled row (-1 none) is greyed and skipped, badges bit c marks category c as new.
    void OpenTopMenu(int32_t cursor, int32_t disabledRow, uint32_t badges);
    void MoveTopMenu(int32_t cursor);
    void CloseOtherRows(int32_t category);
    // Accessory slot menu: badges and disabled slots as bit masks over the nine rows.
    void OpenSlotMenu(int32_t slot, uint32_t badges, uint32_t disabled);
    void MoveSlotCursor(int32_t slot);
    void CloseSlotMenu();
    void ShowCostPanel(int32_t place, const int32_t* cost);
    // The yes/no prompt (the question itself goes to the message box).
    void ShowPrompt(int32_t answer, const char* text = nullptr);
    void MovePrompt(int32_t answer);
    void ClosePrompt();
    // The prompt's closing animation has passed its end (or the prompt was never shown).
    bool IsPromptClosed() const;
    // Lists. The dress list's cursor -1 is the everyday-clothes row, an accessory list's -1 the "none" row.
    void OpenDressList(int32_t cursor, int32_t colourBit, int32_t length, const CabaikuItemEntry* entries,
                       const CabaikuBits128* owned, const CabaikuBits128* colours);
    void OpenHairList(int32_t cursor, int32_t length, const CabaikuItemEntry* entries, const CabaikuBits128* owned);
    void OpenAccessoryList(int32_t cursor, int32_t length, int32_t slot, const CabaikuItemEntry* entries,
                           const CabaikuBits128* owned);
    void MoveListCursor(int32_t cursor, int32_t colourBit = -1);
    // The first visible row of the open list or make-up panel, where the mouse wheel scrolled it.
    void SetFirstVisible(int32_t row);
    void CloseList();
    // Make-up rows and the colour grids.
    void OpenMakeupPanel(int32_t row, bool closeUp);
    void ShowMakeupOption(int32_t row, int32_t option, int32_t optionCount);
    void MoveMakeupCursor(int32_t row);
    void SetMakeupRowOpen(bool open);
    void CloseMakeupPanel();
    void OpenColourGrid(int32_t row, const uint32_t* hairColourMask = nullptr);
    void MoveColourCursor(int32_t index, int32_t rows);
    void CloseColourGrid();
    // The grid's origin in layout units (false while no grid is open).
    bool GridOrigin(float* x, float* y, float* alpha) const;
    // Presets: opening answers whether this is the first opening since the editor began.
    bool OpenPresetPanel();
    void MovePresetCursor(int32_t slot);
    void OpenPresetCommands(int32_t command);
    void MovePresetCommand(int32_t command);
    void ClosePresetCommands();
    void ClosePresetPanel();
    // Description hint and item description.
    void ShowDescriptionHint(bool shown);
    void OpenDescription(const CabaikuItemEntry* entry);
    void CloseDescription();
    void HidePanels(bool hidden);
    void StartCloseTimer(int32_t frames);
    void SetFirstDressUp(bool on);
    void SetCategory(int32_t category) { m_category = category; }

    CSEObj* Obj(int32_t n) const;
    CCSEObjAll* Background() const { return m_back; }
    CSEObj* NewBadge(int32_t i) const { return i >= 0 && i < cabaiku_edit_cse::kNewBadges ? m_newBadges[i] : nullptr; }
    CSEObj* LevelBadge(int32_t i) const { return i >= 0 && i < 3 ? m_levelBadges[i] : nullptr; }

    // What is open, as the editor last said.
    CCSEObjAll* m_layout;
    const uint8_t* m_nameBlock;
    int32_t m_flag;
    int32_t m_first = 0;  // first visible row of a list
    bool m_arrowTop = false, m_arrowBottom = false;
    int32_t m_topCursor = 0, m_disabledRow = -1, m_costPlace = -1, m_answer = 0, m_listCursor = 0,
            m_listLength = 0, m_closeTimer = 0, m_colourBit = -1, m_gridRow = -1, m_listKind = -1,
            m_accessoryLength = 0, m_presetState = 0, m_presetCursor = 0, m_presetCommand = 0, m_makeupRow = 0,
            m_slotCursor = 0, m_category = 0, m_colourIndex = 0, m_gridRows = 0;
    uint32_t m_badges = 0;
    const int32_t* m_cost = nullptr;
    const char* m_prompt = nullptr;
    const CabaikuItemEntry* m_entries = nullptr;
    const CabaikuBits128* m_owned = nullptr;
    const CabaikuBits128* m_ownedColours = nullptr;
    const uint32_t* m_hairMask = nullptr;
    const CabaikuItemEntry* m_describing = nullptr;
    bool m_topOpen = false, m_promptOpen = false, m_listOpen = false, m_hint = false, m_panelsHidden = false,
         m_firstDressUp = false, m_makeupOpen = false, m_makeupRowOpen = false, m_slotsOpen = false,
         m_presetOpened = false;
    // The lesson screen's menu.
    int32_t m_cursor = 0;
    int32_t m_items = 0;
    bool m_panelOpen = false;
    bool m_menuOpen = false;
    bool m_confirmed = false;

private:
    void SetupBackground();
    void CloseEverything();
    void PlaceMovingParts();
    void PlaceListParts();
    void PlaceMenuParts();
    void PlaceHostessPanel();
    void ScrollTo(int32_t cursor);
    void DrawItemRows() const;
    void DrawHairRows() const;
    void DrawHairColourNames() const;
    void DrawMakeupRows() const;
    void DrawPresetRows() const;
    void DrawHostessPanel() const;
    void DrawFundsAndCost() const;
    void DrawHints() const;
    // The price text of the cursor's entry, or the "owned" words.
    void PriceText(char* out, size_t size) const;

    CCSEObjAll* m_back = nullptr;
    bool m_backReady = false;
    CSEObj* m_levelBadges[3] = {};
    CSEObj* m_newBadges[cabaiku_edit_cse::kNewBadges] = {};
};
