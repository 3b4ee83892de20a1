// The dress-up editor's colour grid, make-up rows and presets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/app/shell_facade.h"
#include "src/cse/font.h"
#include "src/cse/msg_params.h"
#include "src/main/system_state.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/wanderer/random15.h"

using namespace cabaiku_edit;

// Options per menu row, read together with the lowest option below: a row's values run from its
// lowest to lowest + count - 1, so row 2 takes -1 to 3 and row 0 takes 0 to 3.
const int32_t kCabaikuMakeupOptionCount[9] = {4, 3, 5, 2, 2, 2, 2, 2, 3};
const int32_t kCabaikuMakeupLowestOption[9] = {0, 0, -1, -1, -1, -1, -1, -1, -1};
// Byte offsets into the appearance block, one per option. The first nine follow the menu rows; the
// tenth, 116, is the gloss option, which has no menu row of its own and is derived from the lip
// row.
const int32_t kCabaikuMakeupOptionAt[10] = {100, 102, 104, 106, 108, 109, 111, 113, 114, 116};
// Byte offsets of the chosen colours, by colour row. Rows 4 and 7 have no colour, and readers must
// test for -1 before indexing the appearance. The last entry is the hair colour, which lies
// outside the make-up bytes 100 to 117.
const int32_t kCabaikuColourAt[11] = {101, 103, 105, 107, -1, 110, 112, -1, 115, 117, 97};

namespace {
namespace cabaiku_editor_screens {

// The two make-up row tables are indexed by menu row and the two grid tables by colour row. The
// numberings agree up to row 8 but part at 9 and 10.
constexpr int32_t kMakeupRowCamera[11] = {4, 5, 5, 5, 5, 5, 6, 6, 7, 8, 8};
constexpr int32_t kMakeupRowEffect[11] = {3, 4, 4, 4, 4, 4, 5, 5, 6, 20, 20};
constexpr int32_t kGridCamera[11] = {4, 5, 5, 5, 5, 5, 6, 6, 7, 7, 3};
constexpr int32_t kGridEffect[11] = {3, 4, 4, 4, 4, 4, 5, 5, 6, 6, 1};
// The office's make-up colour table row of each colour row.
constexpr int32_t kOwnerRow[11] = {0, 1, 2, 3, -1, 6, 4, -1, 5, 7, 10};
constexpr int32_t kCloseUpCamera = 8, kPresetCamera = 2;
// These are colour rows, except that the eyelash, contact and lip numbers serve as menu rows too.
// Do not mix 9 and 10 with the revert and done rows below, which use the same numbers in the menu.
constexpr int32_t kHairColourRow = 10, kLipRow = 8, kGlossRow = 9, kEyelashRow = 1, kContactRow = 5;
constexpr int32_t kRevertRow = 9, kDoneRow = 10, kMakeupRows = 11;
constexpr uint32_t kCloseUpButtons = 1u << 5 | 1u << 7;
constexpr uint32_t kUp = 1u << 28, kDown = 1u << 29, kLeft = 1u << 30, kRight = 1u << 31;
constexpr uint32_t kNameEntryOpen = 0x100;
constexpr uint32_t kFacePosing = 1u << 3, kFaceCloseUp = 1u << 5;
constexpr const char* kRevertPrompt = "元に戻しますか？";
constexpr const char* kDonePrompt = "この設定でよろしいですか？";
constexpr const char* kPresetPrompts[3] = {"現在の設定を登録しますか？", "登録した設定を呼び出します", "名前を変更しますか？"};
constexpr const char* kNamePrompt = "名前を入力してください";
constexpr const char* kEyelashNone = "EYELASH_NONE";
constexpr const char* kPupilNone = "PUPIL_NONE";
// A preset starts with its name, which fills the bytes up to the appearance, so the appearance
// offset doubles as the size of the name field.
constexpr uint32_t kPresetNameBytes = cabaiku_block::kPresetAppearanceAt;
constexpr int32_t kPresetCommands = 3;
// The values index kPresetPrompts, so both must keep the same order.
enum : int32_t { kRegister = 0, kRecall = 1, kRename = 2 };

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }
bool Pressed(CSIXAXISListener* l, uint32_t mask) {
    return l != nullptr && PadTestButtons(l->GetInputState(), mask) != 0;
}
bool Repeat(CSIXAXISListener* l, uint32_t mask) {
    const PadButtonState* pad = l != nullptr ? l->GetInputState() : nullptr;
    return pad != nullptr && pad->GetRepeat(mask, 30, 2) != 0;
}
// u = x / 32767 of the next value of the shared generator.
float Roll() { return float(Random15()) * 3.0518509e-5f; }
// The default name of a preset slot: string table text 115 with its "value" set to the slot number + 1.
void DefaultPresetName(int32_t slot, char* out, size_t size) {
    char value[16];
    std::snprintf(value, sizeof value, "%d", slot + 1);
    MsgParamList params;
    params.Set("value", value);
    FormatMsgParams(out, size, GetStrTbl14Text(1, 115), params);
}
// The bytes of `text` the name entry takes in: at most its input limit, never half a UTF-8 character.
size_t NameEntryPrefix(const char* text) {
    // Past the limit, text[n] is the first byte left out. If it is a continuation byte, n moves
    // back to the lead byte of that character. With a limit of 10 and 3-byte characters, text[10]
    // and then n = 9: byte 9 starts the fourth character, so three whole ones remain.
    size_t n = 0;
    while (n < size_t(kTextInputMaxLength) && text[n] != '\0') ++n;
    if (text[n] == '\0') return n;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
    return n;
}

}  // namespace cabaiku_editor_screens
}  // namespace

// Turns a menu row into a colour row. The lip row's option 1 picks its colour from the gloss row,
// so the grid then edits byte 117 instead of 115; other rows pass through unchanged.
int32_t CabaikuGridColourRow(int32_t row, int32_t lipOption) {
    return row == cabaiku_editor_screens::kLipRow && lipOption == 1 ? cabaiku_editor_screens::kGlossRow : row;
}

// A slot counts as empty when its appearance has -1 in byte 98, the byte AccountPreview looks
// dresses up by. A slot number without a preset also counts as empty.
bool CabaikuPresetEmpty(int32_t slot) {
    const uint8_t* p = GetCabaikuPreset(slot);
    return p == nullptr || int8_t(p[cabaiku_block::kPresetAppearanceAt + 98]) == -1;
}

// Clears the whole field before copying, so no bytes of a longer old name stay behind and a null
// name leaves the slot unnamed. Because of that order, the name passed in must not point into the
// same slot's field.
void CabaikuSetPresetName(int32_t slot, const char* name) {
    uint8_t* p = GetCabaikuPreset(slot);
    if (p == nullptr) return;
    const uint32_t cap = cabaiku_editor_screens::kPresetNameBytes;
    std::memset(p, 0, cap);
    if (name == nullptr) return;
    size_t n = strnlen(name, cap);
    if (n == cap) {
        // Keep a terminator and do not cut a UTF-8 character in two.
        n = cap - 1;
        while (n > 0 && (uint8_t(name[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(p, name, n);
}

// The result lives in one static buffer that the next call overwrites. It is a byte longer than
// the stored field, so the text ends properly even if the field is full. A missing preset gives an
// empty string.
const char* CabaikuPresetName(int32_t slot) {
    static char name[cabaiku_editor_screens::kPresetNameBytes + 1];
    const uint8_t* p = GetCabaikuPreset(slot);
    std::memset(name, 0, sizeof name);
    if (p != nullptr) std::memcpy(name, p, cabaiku_editor_screens::kPresetNameBytes);
    return name;
}

// Returns -1 or 1 for a click on one of the two list arrows and 0 otherwise. The colour grid has
// no such arrows, so it gets 0.
int32_t CCabaikuEdit::MouseArrow() const {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr || m_scroll.grid || mouse->GetButtonTrigger(0) == 0) return 0;
    // The preset list's arrows stand closer together.
    if (mouse->IsCursorInRect(478, m_scroll.presetList ? 200 : 226, 36, 44)) return -1;
    if (mouse->IsCursorInRect(478, m_scroll.presetList ? 380 : 410, 36, 44)) return 1;
    return 0;
}

// Moves a value by one step and wraps it within start + minimum to start + minimum + count - 1.
// Returns true only when the value changed. Reaching an end sets kEdgeBlock, so a held direction
// stops there; after it is released, a new press wraps round. The value is kept in an int8_t, so
// the range must fit one.
bool CCabaikuEdit::StepListCursorHorizontal(int8_t& value, int32_t count, int32_t minimum, bool longLock,
                                            int32_t step, int32_t start, bool keepEdgeBlock) {
    using namespace cabaiku_editor_screens;
    // The count test also guards the wrap below, which divides by count. While the lock runs, the
    // edge block is left as it is.
    if (m_inputLock > 0 || m_listener == nullptr || count <= 0) return false;
    const int32_t arrow = MouseArrow();
    // A clicked arrow outranks the pad, and right outranks left when both are held.
    const bool right = arrow > 0 || (arrow == 0 && Repeat(m_listener, kRight));
    const bool left = !right && (arrow < 0 || Repeat(m_listener, kLeft));
    int32_t c = value;
    if (right && (m_flags & kEdgeBlock) == 0) {
        c += step;
        // Compared before wrapping, so a step past the end does not set the block. With count 5,
        // minimum -1 and step 1, the last value is 0 + 5 - 1 - 1 = 3.
        if (c == start + count - step + minimum) m_flags |= kEdgeBlock;
    } else if (left && (m_flags & kEdgeBlock) == 0) {
        c -= step;
        if (c == start + minimum) m_flags |= kEdgeBlock;
    } else {
        if (!left && !right && !keepEdgeBlock) m_flags &= ~kEdgeBlock;
        return false;
    }
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder. With count 5 and minimum -1, stepping left from -1 gives c = -2, offset -1, then
    // 4, so the value becomes 3.
    c = start + minimum + ((c - start - minimum) % count + count) % count;
    // With a single option the wrap lands on the same value: no cue sounds and false is returned,
    // though the input lock is still set.
    const bool moved = c != value;
    value = int8_t(c);
    if (moved) Cue(kCursorCue);
    m_inputLock = longLock ? 20 : 10;
    return moved;
}

void CCabaikuEdit::RefreshFace() {
    if (m_face == nullptr) return;
    m_face->m_flags |= kCabFaceReaction;
    m_face->m_idleFrames = 0;
}

// Answer 0 means yes and 1 means no to the code that acts on it. The mouse picks an entry
// directly; on the pad any direction flips the answer, since there are just two.
bool CCabaikuEdit::MoveAnswer() {
    using namespace cabaiku_editor_screens;
    if (m_inputLock > 0) return false;
    SetListInput(kCabaikuListYesNo);
    int8_t answer = m_answer;
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr && MouseListCursor(*mouse, answer, 2, 0)) {
        m_answer = answer;
        m_cse->MovePrompt(m_answer);
        return true;
    }
    if (!(Repeat(m_listener, kLeft) || Repeat(m_listener, kRight) || Repeat(m_listener, kUp) || Repeat(m_listener, kDown)))
        return false;
    m_answer = int8_t(1 - m_answer);
    Cue(kCursorCue);
    m_inputLock = 10;
    m_cse->MovePrompt(m_answer);
    return true;
}

// Pushes one stored colour to the model. The row is translated twice: colour row 5, for instance,
// reads appearance byte 110 and goes to the office's row 6. Rows without a colour do nothing.
void CCabaikuEdit::ApplyColourRow(int32_t colourRow) {
    using namespace cabaiku_editor_screens;
    if (m_owner == nullptr || m_appearance == nullptr || colourRow < 0 || colourRow >= 11) return;
    const int32_t at = kCabaikuColourAt[colourRow];
    if (at < 0 || kOwnerRow[colourRow] < 0) return;
    m_owner->ApplyMakeupToModel(kOwnerRow[colourRow], int8_t(m_appearance[at]), nullptr);
}

// Needed after appearance bytes are replaced in bulk, as when reverting or recalling a preset,
// because writing the bytes alone does not call the office to update the model.
void CCabaikuEdit::ReapplyMakeup() {
    using namespace cabaiku_editor_screens;
    if (m_owner == nullptr || m_appearance == nullptr) return;
    for (int32_t r = 0; r < 11; ++r) {
        if (kCabaikuColourAt[r] < 0) continue;
        // The two "none" cases differ: the eyelash row starts at option 0 and uses that for none,
        // while the contact row uses -1. Both name a special part instead of applying the stored
        // colour.
        if (r == kEyelashRow && int8_t(m_appearance[kCabaikuMakeupOptionAt[kEyelashRow]]) == 0)
            m_owner->ApplyMakeupToModel(kOwnerRow[r], 0, kEyelashNone);
        else if (r == kContactRow && int8_t(m_appearance[kCabaikuMakeupOptionAt[kContactRow]]) == -1)
            m_owner->ApplyMakeupToModel(kOwnerRow[r], 0, kPupilNone);
        else
            ApplyColourRow(r);
    }
}

// While the close-up is on, it overrides the camera asked for. The face has either its posing flag
// or its close-up flag set, never both after this call.
void CCabaikuEdit::MakeupCamera(int32_t camera) {
    using namespace cabaiku_editor_screens;
    if ((m_flags & kMakeupCloseUp) != 0) {
        if (m_camera != nullptr) m_camera->BlendToPreset(kCloseUpCamera, 0.2f);
        if (m_face != nullptr) m_face->m_flags = (m_face->m_flags & ~kFacePosing) | kFaceCloseUp;
        return;
    }
    if (m_camera != nullptr) m_camera->BlendToPreset(camera, 0.2f);
    if (m_face != nullptr) {
        m_face->m_gazePreset = 0;
        m_face->m_flags = (m_face->m_flags & ~kFaceCloseUp) | kFacePosing;
    }
}

void CCabaikuEdit::ToggleCloseUp(int32_t camera) {
    if (m_inputLock > 0 || !cabaiku_editor_screens::Pressed(m_listener, cabaiku_editor_screens::kCloseUpButtons)) return;
    // The flag must flip before MakeupCamera, which reads it to choose the view. The camera
    // argument matters when the close-up has just been switched off.
    m_flags ^= kMakeupCloseUp;
    MakeupCamera(camera);
    cabaiku_editor_screens::Cue(kCursorCue);
}

// Runs one frame of the grid. Moving the cursor writes the colour into the appearance and onto the
// model at once, so deciding keeps what is already there and cancelling has to put the saved
// colour back.
void CCabaikuEdit::UpdateColorGrid() {
    using namespace cabaiku_editor_screens;
    if (m_appearance == nullptr) return;
    const bool hair = m_category == kTopHair;
    const int32_t row = hair ? kHairColourRow
                             : CabaikuGridColourRow(m_row, int8_t(m_appearance[kCabaikuMakeupOptionAt[kLipRow]]));
    const int32_t at = kCabaikuColourAt[row];
    // A row without a colour has no grid to show, so control drops back to the level above.
    if (at < 0) {
        m_flags &= ~kSubLevel;
        return;
    }
    // The colour must be saved on the first frame, before any move overwrites it; both cancelling
    // and the hair accounting rely on it.
    if ((m_flags & kFirstFrame) != 0) {
        m_savedColour = int8_t(m_appearance[at]);
        m_cse->OpenColourGrid(row, hair ? &m_own.hairColourMask : nullptr);
        if (!hair) MakeupCamera(kGridCamera[row]);
    }
    if (!hair) ToggleCloseUp(kGridCamera[row]);
    if (Decide()) {
        // Deciding closes the option row along with the grid, whereas cancelling closes just the
        // grid and returns to the open row.
        m_flags &= ~(kSubLevel | kMakeupRowOpen);
        if (hair) {
            m_own.ApplySelection(kCabaikuKindHair, m_catalogue.hair, m_listCursor, m_secondCursor, true,
                                 int8_t(m_appearance[at]), m_savedColour);
            m_flags &= ~kInCategory;
            m_cse->CloseList();
        }
        m_cse->CloseColourGrid();
        m_cse->SetMakeupRowOpen(false);
        m_wait = 50;
        Cue(kDecideCue);
        // The accepted look becomes the new baseline in snapshot A.
        std::memcpy(m_snapshotA, m_appearance, cabaiku_block::kAppearanceBytes);
        m_cse->StartCloseTimer(cabaiku_edit_cse::kCloseFrames);
        return;
    }
    if (Cancel()) {
        m_appearance[at] = uint8_t(m_savedColour);
        ApplyColourRow(row);
        if (hair) m_flags |= kHairGridCancelled;
        m_flags &= ~kSubLevel;
        m_wait = 20;
        Cue(kCancelCue);
        m_cse->CloseColourGrid();
        return;
    }
    const int32_t n = m_owner != nullptr ? int32_t(m_owner->GetMakeupColorCount(kOwnerRow[row])) : 0;
    int32_t columns = 0, rows = 0;
    CabaikuColourGrid(n, &columns, &rows);
    SetListInput(kCabaikuListGrid);
    m_scroll.gridColumns = columns;
    m_scroll.gridRows = rows;
    if (rows <= 0 || m_listener == nullptr) return;
    // A stored -1 puts the cursor on colour 0, but the appearance keeps -1 until the cursor moves.
    int32_t colour = std::clamp<int32_t>(int8_t(m_appearance[at]), 0, columns * rows - 1);
    // Colours run down the columns. With 4 rows, colour 6 is in column 1, so up and down stay
    // within 4 to 7 and right leads to 10.
    const int32_t column = colour / rows;
    int8_t c = int8_t(colour);
    // Up and down stay in the column; left and right keep the row and wrap over every colour.
    bool moved = StepListCursor(c, rows, 0, false, 1, column * rows, true);
    // Left and right add a whole column. With 3 columns of 4, right from colour 9 gives 13, which
    // wraps to 1. The lock test keeps a vertical step and a horizontal one from landing in the
    // same frame.
    if (!moved && m_inputLock == 0) moved = StepListCursorHorizontal(c, columns * rows, 0, false, rows, 0, true);
    const PadButtonState* pad = m_listener->GetInputState();
    // Both step calls above are told to keep the edge block, since each would otherwise clear it
    // while the other's direction is held. It is released here once no direction is held.
    if (pad == nullptr || (pad->held & (kUp | kDown | kLeft | kRight)) == 0) m_flags &= ~kEdgeBlock;
    if (moved) {
        colour = c;
        m_appearance[at] = uint8_t(colour);
        ApplyColourRow(row);
        if (m_effect != nullptr) m_effect->Play(kGridEffect[row], -1);
        RefreshFace();
    }
    m_cse->MoveColourCursor(colour, rows);
}

// Draws the swatches as font glyphs at the origin the grid panel reports, and draws nothing when
// no grid row is set or the panel gives no origin. The layout comes from the same
// CabaikuColourGrid call as the cursor movement, so the two stay in step.
void CCabaikuEdit::DrawColorSwatches() {
    using namespace cabaiku_editor_screens;
    if (m_cse == nullptr || g_pFont == nullptr || m_owner == nullptr || m_appearance == nullptr) return;
    const int32_t row = m_cse->m_gridRow;
    float x = 0, y = 0, alpha = 0;
    if (row < 0 || !m_cse->GridOrigin(&x, &y, &alpha)) return;
    const int32_t n = int32_t(m_owner->GetMakeupColorCount(kOwnerRow[row]));
    int32_t columns = 0, rows = 0;
    CabaikuColourGrid(n, &columns, &rows);
    if (rows <= 0) return;
    // With -1 no swatch matches, so none is drawn at the larger scale.
    const int32_t current = kCabaikuColourAt[row] >= 0 ? int8_t(m_appearance[kCabaikuColourAt[row]]) : -1;
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    for (int32_t i = 0; i < columns * rows; ++i) {
        const uint32_t s = m_owner->GetMakeupSwatch(kOwnerRow[row], i);
        // Exchanges the lowest and third bytes for the font colour: 0x112233 becomes 0x332211. The
        // alpha goes into the top byte further down.
        const uint32_t rgb = (s & 0xFFu) << 16 | (s >> 8 & 0xFFu) << 8 | (s >> 16 & 0xFFu);
        const float scale = i == current ? 1.15f : 0.85f;
        // Each swatch is drawn twice in one place, white first and its own colour second; the
        // order matters because the later glyph lies on top.
        for (const uint32_t colour : {0xFFFFFFu, rgb}) {
            g_pFont->ResetDrawState();
            g_pFont->SetSize(GetLanguageIndex() == 2 ? 106 : 64);
            // Uses the column-first order of the cursor: with 4 rows, colour 6 is column 1, row 2,
            // giving x + 106 and y + 166.
            g_pFont->m_x = int32_t(x + float(i / rows) * 64.0f + 42.0f);
            g_pFont->m_y = int32_t(y + float(i % rows) * 64.0f + 38.0f);
            g_pFont->m_scaleX = g_pFont->m_scaleY = scale;
            g_pFont->m_colour = a << 24 | colour;
            g_pFont->Printf("%s", "■");
        }
    }
}

// ---- make-up rows

void CCabaikuEdit::UpdateMakeupMenu() {
    using namespace cabaiku_editor_screens;
    if (m_appearance == nullptr) return;
    uint8_t* a = m_appearance;
    // Options are stored as bytes but read as signed, so 0xFF comes back as -1, meaning none in
    // the rows that allow it.
    const auto option = [&](int32_t row) { return int32_t(int8_t(a[kCabaikuMakeupOptionAt[row]])); };
    const auto setOption = [&](int32_t row, int32_t v) { a[kCabaikuMakeupOptionAt[row]] = uint8_t(int8_t(v)); };
    // The gloss option follows the lip option: 0 when the lip row is at 1, otherwise -1. It must
    // be run again after every change to the lip row so that the two bytes agree.
    const auto refreshGloss = [&] { setOption(kGlossRow, option(kLipRow) == 1 ? 0 : -1); };
    // The eyelash and the colour contact change the model's textures; the other parts follow the face refresh.
    const auto applyPart = [&](int32_t row) {
        if (m_owner == nullptr) return;
        if (row == kEyelashRow && option(row) == 0) m_owner->ApplyMakeupToModel(kOwnerRow[row], 0, kEyelashNone);
        else if (row == kContactRow && option(row) == -1) m_owner->ApplyMakeupToModel(kOwnerRow[row], 0, kPupilNone);
        else if (row == kEyelashRow || row == kContactRow) ApplyColourRow(row);
    };
    refreshGloss();
    SetListInput(kCabaikuListScroll);
    const int32_t row = std::clamp<int32_t>(m_row, 0, kMakeupRows - 1);
    const bool open = (m_flags & kMakeupRowOpen) != 0;
    if ((m_flags & kFirstFrame) != 0) {
        // Snapshot C is what the revert row restores. It is taken when kTurnEases is still clear;
        // with the flag set, a later first frame, such as after the colour grid, leaves the
        // snapshot alone and revert still undoes earlier changes.
        if ((m_flags & kTurnEases) == 0) std::memcpy(m_snapshotC, a, cabaiku_block::kAppearanceBytes);
        m_flags |= kTurnEases;
        m_cse->OpenMakeupPanel(row, (m_flags & kMakeupCloseUp) != 0);
        m_cse->SetMakeupRowOpen(open);
        // The revert and done rows have no option to show, and row 10 would read past the end of
        // the offset table.
        if (row < 9) m_cse->ShowMakeupOption(row, option(row), kCabaikuMakeupOptionCount[row]);
        MakeupCamera(kMakeupRowCamera[row]);
        if ((m_flags & kMakeupConfirm) != 0) {
            m_answer = 0;
            m_cse->ShowPrompt(0, row == kRevertRow ? kRevertPrompt : kDonePrompt);
            CCabaikuInfo::ShowInfo(row == kRevertRow ? kRevertPrompt : kDonePrompt);
        }
    }
    ToggleCloseUp(kMakeupRowCamera[row]);
    if ((m_flags & kMakeupAccepted) != 0) {
        // An accepted answer is held until the prompt has finished closing, and no other input is
        // handled meanwhile. Answering no just clears the flag and goes back to the rows.
        if (!m_cse->IsPromptClosed()) return;
        m_flags &= ~kMakeupAccepted;
        if (m_answer == 0 && row == kRevertRow) {
            // Restores just the make-up bytes; hair and dress bytes such as 96 to 99 keep their
            // present values. The model and face are then brought in line with the bytes.
            for (uint32_t at = 100; at <= 117; ++at) a[at] = m_snapshotC[at];
            ReapplyMakeup();
            RefreshFace();
        } else if (m_answer == 0 && row == kDoneRow) {
            m_flags &= ~(kInCategory | kMakeupAccepted);
            m_wait = 20;
            m_cse->CloseMakeupPanel();
            if (m_face != nullptr) m_face->m_flags &= ~(kFacePosing | kFaceCloseUp);
        }
        return;
    }
    // The message box check is skipped during a confirmation, otherwise the info text shown with
    // the prompt could hold up the answer.
    if ((m_flags & kMakeupConfirm) == 0 && MessageBoxHolds()) return;
    if (Decide()) {
        if ((m_flags & kMakeupConfirm) != 0) {
            m_flags &= ~kMakeupConfirm;
            m_flags |= kMakeupAccepted;
            m_cse->ClosePrompt();
            CCabaikuInfo::CloseInfo();
        } else if (open) {
            const int32_t o = option(row);
            // Decides whether the option leads on to the colour grid. Rows 4 and 7 have no
            // colours, -1 means none, and eyelash 0 means none as well. Row 2 at -1 therefore
            // closes straight away, while at 0 it opens the grid.
            const bool colours = row != 4 && row != 7 && o != -1 && !(row == kEyelashRow && o == 0);
            if (colours) {
                m_flags |= kSubLevel;
            } else {
                m_flags &= ~kMakeupRowOpen;
                m_cse->SetMakeupRowOpen(false);
                DecideCategory(true);
                return;
            }
        } else if (row == kRevertRow || row == kDoneRow) {
            m_flags |= kMakeupConfirm;
        } else {
            m_flags |= kMakeupRowOpen;
            // Keeps the option the row had on opening, which Cancel writes back. Options are
            // previewed as the cursor moves, so the old value would otherwise be lost.
            m_secondCursor = int8_t(option(row));
            m_cse->SetMakeupRowOpen(true);
        }
        m_wait = 50;
        Cue(kDecideCue);
        return;
    }
    if (Cancel()) {
        if ((m_flags & kMakeupConfirm) != 0) {
            // Cancelling in the prompt moves the cursor to no but leaves the prompt open; it still
            // takes a decide press to close it.
            m_answer = 1;
            m_cse->MovePrompt(1);
        } else if (open) {
            m_wait = 20;
            m_flags &= ~kMakeupRowOpen;
            m_cse->SetMakeupRowOpen(false);
            Cue(kCancelCue);
            // The gloss option must be derived again after the old option is back, and the eyelash
            // and contact textures need their own update.
            setOption(row, m_secondCursor);
            refreshGloss();
            applyPart(row);
            RefreshFace();
        } else {
            // Cancel does not leave the panel. It jumps to the done row, so leaving passes through
            // that row's prompt.
            m_row = kDoneRow;
            m_cse->MoveMakeupCursor(kDoneRow);
            Cue(kCursorCue);
            m_inputLock = 10;
        }
        return;
    }
    bool changed = false;
    if ((m_flags & kMakeupConfirm) != 0) {
        MoveAnswer();
    } else if (!open) {
        int8_t r = int8_t(row);
        if (StepListCursor(r, kMakeupRows, 0, (m_flags & kMakeupCloseUp) == 0, 1, 0, false)) {
            m_row = r;
            m_cse->MoveMakeupCursor(r);
            if (r < 9) m_cse->ShowMakeupOption(r, option(r), kCabaikuMakeupOptionCount[r]);
            // In close-up the view stays where it is while the cursor moves between rows.
            if ((m_flags & kMakeupCloseUp) == 0) MakeupCamera(kMakeupRowCamera[r]);
        }
    } else if (row < 9) {
        int8_t o = int8_t(option(row));
        if (StepListCursorHorizontal(o, kCabaikuMakeupOptionCount[row], kCabaikuMakeupLowestOption[row], true, 1, 0, false)) {
            changed = true;
            setOption(row, o);
            if (m_effect != nullptr) m_effect->Play(kMakeupRowEffect[row], -1);
            refreshGloss();
            applyPart(row);
            if ((m_flags & kMakeupCloseUp) != 0 && m_face != nullptr) m_face->m_gazePreset = 0;
            RefreshFace();
            m_cse->ShowMakeupOption(row, o, kCabaikuMakeupOptionCount[row]);
        }
    }
    // Now and then she reacts to the brows, and more often when they have just changed.
    if (m_face != nullptr) {
        // One roll per frame serves both cases. On row 0 the chance is about one in four in a
        // frame where the option changed and one in a thousand otherwise; on rows 1 to 5 it is
        // about one in a hundred.
        const float u = Roll();
        if (row == 0 && u < (changed ? 0.25f : 0.001f)) m_face->m_headPreset = 1;
        else if (row >= 1 && row <= 5 && u < 0.01f) m_face->m_headPreset = -1;
    }
}

// ---- presets

void CCabaikuEdit::AccountPreview(const uint8_t* before, const uint8_t* after) {
    const auto byte = [](const uint8_t* p, uint32_t at) { return int32_t(int8_t(p[at])); };
    const auto& dresses = m_catalogue.dresses;
    const int32_t count = int32_t(dresses.size());
    // Reports the change from one appearance to the other to m_own, part by part, with the new
    // state passed before the old. Calling with the two appearances exchanged therefore reports
    // the reverse change, which is how a preview is undone.
    m_own.ApplySelection(kCabaikuKindDress, dresses, FindDressEntry(byte(after, 98), count, dresses.data(), byte(after, 99)),
                         FindDressEntry(byte(before, 98), count, dresses.data(), byte(before, 99)), false,
                         byte(after, 99), byte(before, 99));
    const auto hairIndex = [&](const uint8_t* p) {
        // The entry's position in the list is its distance from the first element; hair that is
        // not in the catalogue gives -1.
        const CabaikuItemEntry* e = m_catalogue.FindHair(byte(p, 96));
        return e != nullptr ? int32_t(e - m_catalogue.hair.data()) : -1;
    };
    m_own.ApplySelection(kCabaikuKindHair, m_catalogue.hair, hairIndex(after), hairIndex(before), true, byte(after, 97),
                         byte(before, 97));
    for (int32_t s = 0; s < kCabaikuAccessorySlots; ++s) {
        const auto& list = m_catalogue.accessories[s];
        const auto index = [&](const uint8_t* p) {
            const CabaikuItemEntry* e = m_catalogue.FindAccessory(s, GetCabaikuDressOption(s, p));
            return e != nullptr ? int32_t(e - list.data()) : -1;
        };
        m_own.ApplySelection(kCabaikuKindAccessory, list, index(after), index(before), s == kCabaikuNailSlot, -1, -1);
    }
}

void CCabaikuEdit::UndoPresetPreview() {
    if (m_appearance == nullptr) return;
    uint8_t preview[cabaiku_block::kAppearanceBytes];
    // The previewed look is set aside before the snapshot overwrites it, because the accounting
    // needs both: preview as the old state, restored look as the new one. Snapshot A must still
    // hold the look from before the preset was loaded.
    std::memcpy(preview, m_appearance, sizeof preview);
    std::memcpy(m_appearance, m_snapshotA, sizeof preview);
    if (m_effect != nullptr) m_effect->Play(0, -1);
    AccountPreview(preview, m_appearance);
    ReapplyMakeup();
    RefreshFace();
}

void CCabaikuEdit::ShowPresetPrompt() {
    const int32_t command = std::clamp<int32_t>(m_secondCursor, 0, cabaiku_editor_screens::kPresetCommands - 1);
    m_answer = 0;
    m_cse->ShowPrompt(0, cabaiku_editor_screens::kPresetPrompts[command]);
    CCabaikuInfo::ShowInfo(cabaiku_editor_screens::kPresetPrompts[command]);
}

void CCabaikuEdit::UpdatePresets() {
    using namespace cabaiku_editor_screens;
    // Nothing runs while the name entry is open. That is what makes the kPresetNameRunning step
    // below wait until the window has closed and its result is in the buffer.
    if (TestSystemStateFlags(kNameEntryOpen) != 0 || m_appearance == nullptr) return;
    const int32_t slot = std::clamp<int32_t>(m_listCursor, 0, cabaiku_block::kPresets - 1);
    const int32_t command = std::clamp<int32_t>(m_secondCursor, 0, kPresetCommands - 1);
    SetListInput(kCabaikuListPresets);
    if ((m_flags & kFirstFrame) != 0) {
        if (m_cse->OpenPresetPanel()) m_listCursor = 0;
        m_cse->MovePresetCursor(m_listCursor);
        m_cse->ShowCostPanel(cabaiku_edit_cse::kCostAtLists, &m_own.cost);
        if (m_camera != nullptr) m_camera->BlendToPreset(kPresetCamera, 0.2f);
        m_answer = 0;
        if ((m_flags & kPresetConfirm) != 0) {
            // Choosing a command sets kPresetConfirm but does not open the prompt; it appears
            // here, on a frame flagged as first.
            ShowPresetPrompt();
        } else {
            m_cse->ClosePrompt();
            CCabaikuInfo::CloseInfo();
        }
    }
    // Name entry once the prompt has gone; its result arrives when the window has closed.
    if ((m_flags & kPresetNameRequested) != 0 && m_cse->IsPromptClosed()) {
        char fallback[sizeof m_textResult];
        DefaultPresetName(slot, fallback, sizeof fallback);
        const char* current = CabaikuPresetName(slot);
        // The entry starts from the buffer's text: the current name, or the default one for an unnamed slot.
        std::memset(m_textResult, 0, sizeof m_textResult);
        std::snprintf(m_textResult, sizeof m_textResult, "%s", current[0] != '\0' ? current : fallback);
        OpenTextInputPopup(kNamePrompt, "", m_textResult);
        m_flags &= ~kPresetNameRequested;
        m_flags |= kPresetNameRunning;
        return;
    }
    if ((m_flags & kPresetNameRunning) != 0) {
        m_flags &= ~kPresetNameRunning;
        // Ends the buffer before the string comparisons below read it.
        m_textResult[sizeof m_textResult - 1] = '\0';
        char fallback[sizeof m_textResult];
        DefaultPresetName(slot, fallback, sizeof fallback);
        const char* current = CabaikuPresetName(slot);
        const char* start = current[0] != '\0' ? current : fallback;
        // A name longer than the entry's limit shows cut there: handed back untouched, the cut text stands for
        // the whole name the entry started from, which is kept as it was.
        const size_t shown = NameEntryPrefix(start);
        const bool untouched = std::strcmp(m_textResult, start) == 0 ||
                               (std::strlen(m_textResult) == shown && std::strncmp(m_textResult, start, shown) == 0);
        // A changed, non-empty name is stored. Empty or untouched text keeps the current name, or
        // stores the default one if the slot has none, so a slot leaves this step with a name.
        if (m_textResult[0] != '\0' && !untouched) {
            CabaikuSetPresetName(slot, m_textResult);
        } else if (current[0] == '\0') {
            CabaikuSetPresetName(slot, fallback);
        }
        return;
    }
    if ((m_flags & kPresetConfirm) == 0 && MessageBoxHolds()) return;
    const bool empty = CabaikuPresetEmpty(slot);
    if (Decide()) {
        if ((m_flags & kPresetConfirm) != 0) {
            m_cse->ClosePrompt();
            CCabaikuInfo::CloseInfo();
            m_flags &= ~(kPresetConfirm | kSubLevel);
            m_cse->ClosePresetCommands();
            // The recalled look is already on the model as a preview. Refusing must undo it, while
            // accepting only makes it the new baseline. Registering saves first and then asks for
            // a name.
            if (m_answer != 0) {
                if (command == kRecall && !empty) UndoPresetPreview();
            } else {
                if (command == kRegister) SavePreset(slot);
                if (command == kRecall) std::memcpy(m_snapshotA, m_appearance, cabaiku_block::kAppearanceBytes);
                if (command == kRegister || command == kRename) m_flags |= kPresetNameRequested;
            }
        } else if ((m_flags & kSubLevel) != 0) {
            m_flags |= kPresetConfirm;
            // Recalling previews the preset as soon as the prompt is requested. The snapshot must
            // come before LoadPreset, since it is both the state to return to and the old side of
            // the accounting.
            if (command == kRecall && !empty) {
                std::memcpy(m_snapshotA, m_appearance, cabaiku_block::kAppearanceBytes);
                LoadPreset(slot);
                if (m_effect != nullptr) m_effect->Play(0, -1);
                AccountPreview(m_snapshotA, m_appearance);
                ReapplyMakeup();
                RefreshFace();
            }
        } else {
            m_flags |= kSubLevel;
            m_secondCursor = kRegister;
            m_cse->OpenPresetCommands(kRegister);
            // An empty slot has nothing to recall or rename, so it goes directly to the prompt for
            // registering.
            if (empty) m_flags |= kPresetConfirm;
        }
        m_wait = 50;
        Cue(kDecideCue);
        return;
    }
    // Cancel steps back one level: prompt, commands, slot list, then out of the category.
    if (Cancel()) {
        if ((m_flags & kPresetConfirm) != 0) {
            m_flags &= ~kPresetConfirm;
            m_cse->ClosePrompt();
            CCabaikuInfo::CloseInfo();
            // Undoes the preview under the same condition that started it, so a prompt for another
            // command leaves the look alone.
            if (command == kRecall && !empty) UndoPresetPreview();
            // An empty slot went straight to its prompt, so cancelling closes the command level
            // too and returns to the slot list.
            if (empty) {
                m_flags &= ~kSubLevel;
                m_cse->ClosePresetCommands();
            }
        } else if ((m_flags & kSubLevel) != 0) {
            m_flags &= ~kSubLevel;
            m_cse->ClosePresetCommands();
        } else {
            m_flags &= ~kInCategory;
            m_cse->ClosePresetPanel();
        }
        m_wait = 20;
        Cue(kCancelCue);
        return;
    }
    // Direction input goes to the deepest open level: the yes/no answer, then the three commands,
    // then the slots.
    if ((m_flags & kPresetConfirm) != 0) {
        MoveAnswer();
    } else if ((m_flags & kSubLevel) != 0) {
        int8_t c = int8_t(command);
        if (StepListCursorHorizontal(c, kPresetCommands, 0, false, 1, 0, false)) {
            m_secondCursor = c;
            m_cse->MovePresetCommand(c);
        }
    } else {
        int8_t c = int8_t(slot);
        if (StepListCursor(c, cabaiku_block::kPresets, 0, false, 1, 0, false)) {
            m_listCursor = c;
            m_cse->MovePresetCursor(c);
            RefreshFace();
        }
    }
}
