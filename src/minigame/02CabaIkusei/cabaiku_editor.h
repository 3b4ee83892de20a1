// The dress-up editor of the club-training game: a modal screen the office opens on the current hostess. It
// loads the item list, builds the catalogue, runs a top menu of seven categories, the dress list, a yes/no
// confirmation, a reset to the start of the edit, and after a paid finish the closing show; it then raises
// its "finished" bit and the office deletes it.
#pragma once

#include <cstdint>

#include "src/minigame/02CabaIkusei/cabaiku_dress.h"

class CCabaiku;
class CCabaikuEditCse;
class CCabaikuEditEffect;
class CCabaikuEditHuman;
class CCabaikuFace;
class CCameraCabaiku;
class CCSEObjAll;
class CFileArchiveTex;
class InputMouse;
class CFileCabaikuItem;
class CSIXAXISListener;

// Editor state bits.
namespace cabaiku_edit {
constexpr uint64_t kFirstFrame = 1ull << 0;
constexpr uint64_t kInCategory = 1ull << 1;
constexpr uint64_t kSubLevel = 1ull << 2;
constexpr uint64_t kConfirm = 1ull << 3;
constexpr uint64_t kDescription = 1ull << 5;
constexpr uint64_t kHeatAction = 1ull << 6;
constexpr uint64_t kStarted = 1ull << 8;
constexpr uint64_t kFinished = 1ull << 9;
constexpr uint64_t kCatalogueBuilt = 1ull << 10;
constexpr uint64_t kFirstDressUp = 1ull << 11;
constexpr uint64_t kEdgeBlock = 1ull << 12;
constexpr uint64_t kHairGridCancelled = 1ull << 13;
constexpr uint64_t kBeforeAfter = 1ull << 16;
constexpr uint64_t kAllStylesLow = 1ull << 17;
constexpr uint64_t kNoStyleChange = 1ull << 18;
constexpr uint64_t kMakeupRowOpen = 1ull << 7;
constexpr uint64_t kTurnEases = 1ull << 24;
constexpr uint64_t kTiltEases = 1ull << 25;
constexpr uint64_t kMakeupCloseUp = 1ull << 30;
constexpr uint64_t kPresetConfirm = 1ull << 31;
constexpr uint64_t kPresetNameRequested = 1ull << 32;
constexpr uint64_t kMakeupConfirm = 1ull << 33;
constexpr uint64_t kMakeupAccepted = 1ull << 34;
constexpr uint64_t kHeatActionEnded = 1ull << 35;
constexpr uint64_t kPresetNameRunning = 1ull << 36;
constexpr uint64_t kInitialFlags = 0x40000001ull;

constexpr int32_t kTopDresses = 0, kTopHair = 1, kTopMakeup = 2, kTopAccessories = 3, kTopReset = 4,
                  kTopPresets = 5, kTopFinish = 6, kTopRows = 7;
constexpr uint32_t kCursorCue = 0x03A80005, kDecideCue = 0x03A80006, kCancelCue = 0x03A80007,
                   kShowEndedCue = 0x03A80008, kRefusalCue = 0x0001001D;
constexpr int32_t kFundsCounter = 5;
}  // namespace cabaiku_edit

// Music of the editor by the hostess's rank: above 20, 11-20, 10 or less.
const char* CabaikuEditMusic(int32_t rank);
// The colour grid of n colours: 4 columns when n is a multiple of 4, else 5; rows = n / columns.
void CabaikuColourGrid(int32_t n, int32_t* columns, int32_t* rows);
// Scroll arrows of a list of `count` rows showing 7 from `first`: none up to 7 rows.
void CabaikuScrollArrows(int32_t count, int32_t first, bool* top, bool* bottom);
// Make-up rows 0-8: their option counts and lowest options; the cameras and effects of rows 0-10 and of the
// colour rows 0-10.
extern const int32_t kCabaikuMakeupOptionCount[9];
extern const int32_t kCabaikuMakeupLowestOption[9];
// Appearance bytes of the make-up rows' options (row 9 the gloss) and of the colour rows' colours (-1 none).
extern const int32_t kCabaikuMakeupOptionAt[10];
extern const int32_t kCabaikuColourAt[11];
// The colour row that the colour grid of make-up row `row` edits: the lip's gloss when the lip option is 1.
int32_t CabaikuGridColourRow(int32_t row, int32_t lipOption);
// A preset is empty while its dress byte is -1.
bool CabaikuPresetEmpty(int32_t slot);
// Copies a preset name (from the name entry) into preset slot's 24-byte name, cut on a character boundary.
void CabaikuSetPresetName(int32_t slot, const char* name);
const char* CabaikuPresetName(int32_t slot);

// How the list cursor reads the mouse on the current screen.
enum CabaikuListInput : int32_t {
    kCabaikuListPlain,          // rows 204 x 33 from the top-left, no scrolling (top menu)
    kCabaikuListScroll,         // a 7-row window over the list, rows 330 x 44 (item, hair, make-up lists)
    kCabaikuListAccessory,      // the scroll window over an accessory list, led by its "none" row
    kCabaikuListRowTable,       // plain rows read through the visible row table (accessory slots)
    kCabaikuListPresets,        // the preset slots (scroll-window rows; their own command arrows)
    kCabaikuListYesNo,          // the two answer rectangles of the prompt
    kCabaikuListGrid,           // the colour grid
};
constexpr int32_t kCabaikuFirstUnset = 254 - 256;  // the first visible row as a signed byte: 254 not yet set
constexpr int32_t kCabaikuListRows = 7;

struct CabaikuListScroll {
    bool scrollWindow = false;
    int8_t mode = 0;  // 1 plain, 2 through the row table
    int32_t first = kCabaikuFirstUnset;  // first visible cursor value (-1 the "none" row)
    bool pending = false;
    int32_t target = 0;
    bool yesNo = false, grid = false, presetList = false, accessoryList = false;
    int32_t gridColumns = 0, gridRows = 0;
    int8_t rows[9] = {};
    int32_t rowCount = 0;
};

// Why the finish command is refused: 0 accepted, 1 everyday clothes worn, 2 funds below the cost.
int32_t CabaikuFinishRefusal(int32_t dressNumber, int32_t funds, int32_t cost);

class CCabaikuEdit {
public:
    CCabaikuEdit(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* nameBlock, CCabaiku* owner);
    virtual ~CCabaikuEdit();
    virtual void Update();
    virtual void Draw();
    // The hostess model in one draw pass.
    void DrawModel(int32_t pass);

    // Steps the cursor by the pad (up/down); true when it moved. Wraps over count from base + minimum.
    bool StepListCursor(int8_t& cursor, int32_t count, int32_t minimum, bool longLock, int32_t step, int32_t base,
                        bool keepEdgeBlock);
    // Steps the value by the pad (left/right) over count values from start + minimum; true when it moved.
    bool StepListCursorHorizontal(int8_t& value, int32_t count, int32_t minimum, bool longLock, int32_t step,
                                  int32_t start, bool keepEdgeBlock);
    void DecideCategory(bool snapshot);
    void CancelCategory(bool restore);

    void BuildItemEntries();
    void InitOwnership();
    void CommitEdit();
    // After a commit: raises the owner's all-dresses flag once every dress is owned with a colour.
    void CheckAllDresses();
    void ApplyStyleTraining();
    void ComputeStyleValues(const uint8_t* appearance, float (&out)[4]) const;
    void LoadPreset(int32_t slot);
    void SavePreset(int32_t slot);
    // The colour squares of the open colour grid.
    void DrawColorSwatches();
    // Re-applies every make-up kind of the appearance to the model.
    void ReapplyMakeup();

    uint8_t* Appearance() const { return m_appearance; }

    CSIXAXISListener* m_listener = nullptr;
    CCabaiku* m_owner;
    int32_t m_music = -1;
    CFileCabaikuItem* m_items = nullptr;
    CFileArchiveTex* m_icons = nullptr;
    CabaikuCatalogue m_catalogue;
    CabaikuOwnership m_own;
    int8_t m_category = 0;
    int8_t m_row = 0;
    int8_t m_slot = 0;
    uint64_t m_flags = cabaiku_edit::kInitialFlags;
    int32_t m_inputLock = 0, m_wait = 0, m_showTimer = 0, m_endTimer = 0;
    uint8_t* m_appearance = nullptr;  // the current hostess's record (not owned)
    uint8_t m_snapshotA[128] = {}, m_snapshotB[128] = {}, m_snapshotC[128] = {};
    int8_t m_listCursor = 0, m_secondCursor = 0, m_savedColour = 0;
    CCameraCabaiku* m_camera;
    CCabaikuFace* m_face = nullptr;
    CCabaikuEditHuman* m_human = nullptr;
    CCabaikuEditCse* m_cse = nullptr;
    CCabaikuEditEffect* m_effect = nullptr;
    int16_t m_turn = 0, m_tilt = 0;
    int32_t m_variant = 0;
    float m_dragX = 0.0f, m_dragY = 0.0f;  // view control by mouse drag, each -1..1
    CabaikuListScroll m_scroll;
    int8_t m_answer = 0;
    char m_textResult[32] = {};
    // The screens' list input: the mouse mode of the next cursor steps (the window resets on a first frame).
    void SetListInput(CabaikuListInput kind);

private:
    int32_t Step() const;
    void TickTimers(bool& waiting);
    void UpdateTopMenu();
    void UpdateConfirm();
    void UpdateReset();
    void UpdateDressList();
    void UpdateFinish();
    void UpdateHeatActionShow();
    void StartBeforeAfter();
    void StartEndFade(bool black);
    void UpdateHairList();
    void UpdateColorGrid();
    void UpdateAccessorySlots();
    void UpdateAccessoryList();
    void UpdateItemDetail();
    // Opens the item description on the entry when the description button is pressed.
    bool OpenItemDetail(const CabaikuItemEntry* entry);
    void UpdateMakeupMenu();
    void UpdatePresets();
    void AccountPreview(const uint8_t* before, const uint8_t* after);
    void UndoPresetPreview();
    void ShowPresetPrompt();
    void ApplyColourRow(int32_t colourRow);
    void MakeupCamera(int32_t camera);
    void ToggleCloseUp(int32_t camera);
    void RefreshFace();
    bool MoveAnswer();
    bool MessageBoxHolds();
    bool SlotEnabled(int32_t row) const;
    void UpdateStyleHint();
    void UpdateViewControl();
    // The mouse part of a list step: true when it moved the cursor.
    bool MouseListCursor(InputMouse& mouse, int8_t& cursor, int32_t count, int32_t lowest);
    // Keeps the scroll window over the cursor and tells the layout.
    void FollowCursor(int32_t cursor, int32_t count, int32_t lowest);
    // -1 or +1 when a click lands on the minus or plus arrow, else 0.
    int32_t MouseArrow() const;
    bool m_mouseMoved = false;
    bool Decide() const;
    bool Cancel() const;
    void Refuse(const char* text);
    void SetWorn(int32_t dressNumber, int32_t colour);
    int32_t DressEntryCount() const { return int32_t(m_catalogue.dresses.size()); }
};
