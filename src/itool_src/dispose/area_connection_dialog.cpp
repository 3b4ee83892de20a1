// The editor's dialog: its two templates, opening and closing, the frame step that follows the current area
// and prints the VRAM list, and the filling and reading of the boxes.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/allocator.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/number_parse.h"
#include "engine/base/text_encoding.h"
#include "src/app/startup.h"
#include "src/cse/font.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"
#include "src/util/math_helper.h"

namespace AreaConnectionEditor {
namespace {

using plat::window::DialogControlKind;
using plat::window::DialogControlTemplate;
using plat::window::DialogTemplate;

// For labels and the frame, which no command handler or box access refers to.
constexpr int32_t kNoId = -1;
// Lines in one column of the on-screen VRAM list.
constexpr int32_t kListLineCount = 40;
constexpr int32_t kFontPlacement = 9;  // left, top
constexpr uint16_t kJapanese = 1041;    // the language id of the editor's dialog resource

DialogControlTemplate Control(int32_t id, DialogControlKind kind, const char* utf8, int16_t x, int16_t y, int16_t w, int16_t h) {
    DialogControlTemplate c;
    c.id = id;
    c.kind = kind;
    // Converted here so that the tables below can hold plain UTF-8 literals.
    c.text = Sjis(utf8);
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    return c;
}

// Template 172, controls in tab order.
DialogTemplate EditorTemplate() {
    using K = DialogControlKind;
    DialogTemplate t;
    t.caption = Sjis("エリア接続情報");
    t.language = kJapanese;
    t.x = 0;
    t.y = 0;
    t.width = 580;
    t.height = 230;
    t.style = 0x90c800c8u;
    t.font = plat::window::DialogFont{"MS Shell Dlg", 8, 400, 1};
    t.controls = {
        Control(kApplyButton, K::kDefaultPushButton, "反映", 19, 208, 50, 14),
        Control(kResetButton, K::kPushButton, "初期状態へ戻す", 74, 208, 78, 14),
        Control(kLineBox, K::kReadOnlyEdit, "", 7, 10, 515, 14),
        Control(kGroup0Box, K::kEdit, "", 75, 28, 311, 14),
        Control(kGroup1Box, K::kEdit, "", 75, 47, 311, 14),
        Control(kGroup2Box, K::kEdit, "", 75, 65, 312, 14),
        Control(kNoId, K::kLabel, "1個先エリア", 17, 31, 38, 8),
        Control(kNoId, K::kLabel, "3個以上先エリア", 17, 66, 54, 8),
        Control(kNoId, K::kLabel, "2個先エリア", 17, 48, 38, 8),
        Control(kSaveAllButton, K::kPushButton, "編集結果をすべて保存", 271, 208, 104, 14),
        Control(kGroup3Box, K::kEdit, "", 76, 84, 312, 14),
        Control(kNoId, K::kLabel, "ロード後回し", 18, 85, 42, 8),
        Control(kCornerXBox[0], K::kEdit, "", 83, 118, 56, 14),
        Control(kNoId, K::kLabel, "X", 75, 120, 8, 8),
        Control(kNoId, K::kLabel, "頂点1", 35, 121, 21, 8),
        Control(kCornerXBox[1], K::kEdit, "", 83, 135, 56, 14),
        Control(kNoId, K::kLabel, "X", 75, 137, 8, 8),
        Control(kNoId, K::kLabel, "頂点2", 35, 138, 21, 8),
        Control(kCornerXBox[2], K::kEdit, "", 83, 151, 56, 14),
        Control(kNoId, K::kLabel, "X", 75, 153, 8, 8),
        Control(kNoId, K::kLabel, "頂点3", 35, 154, 21, 8),
        Control(kCornerXBox[3], K::kEdit, "", 83, 169, 56, 14),
        Control(kNoId, K::kLabel, "X", 75, 170, 8, 8),
        Control(kNoId, K::kLabel, "頂点4", 35, 172, 21, 8),
        Control(kNoId, K::kGroupFrame, "形状情報", 18, 111, 221, 88),
        Control(kNoId, K::kLabel, "Z", 143, 120, 8, 8),
        Control(kCornerZBox[1], K::kEdit, "", 151, 135, 56, 14),
        Control(kNoId, K::kLabel, "Z", 143, 137, 8, 8),
        Control(kCornerZBox[2], K::kEdit, "", 151, 151, 56, 14),
        Control(kNoId, K::kLabel, "Z", 143, 153, 8, 8),
        Control(kCornerZBox[3], K::kEdit, "", 151, 169, 56, 14),
        Control(kNoId, K::kLabel, "Z", 143, 170, 8, 8),
        Control(kCornerZBox[0], K::kEdit, "", 151, 118, 56, 14),
        Control(kHoldButton, K::kPushButton, "隣接情報を保持", 408, 28, 90, 14),
        Control(kApplyHeldButton, K::kPushButton, "保持情報を反映", 408, 47, 90, 14),
        Control(kVramSweepButton, K::kPushButton, "全エリアVRAMチェック", 409, 117, 90, 14),
        Control(kVramColourCheck, K::kAutoCheckBox, "エリア表示をVRAMで色分け", 411, 137, 100, 10),
        Control(kVramListCheck, K::kAutoCheckBox, "VRAM情報を画面に表示", 411, 153, 101, 10),
        Control(kSaveVramButton, K::kPushButton, "VRAM情報を保存", 412, 170, 89, 14),
        Control(kSaveSpecialButton, K::kPushButton, "特殊情報として保存", 417, 208, 81, 14),
        Control(kSetList, K::kComboBox, "", 259, 131, 109, 124),
        Control(kChangeSetCheck, K::kAutoCheckBox, "編集するエリアセットを変更する", 260, 117, 116, 10),
        Control(kLoadTimeButton, K::kPushButton, "ロード時間計測", 408, 70, 88, 14),
        Control(kLoadTimeColourCheck, K::kAutoCheckBox, "エリア表示をロード時間で色分け", 410, 88, 118, 10),
        Control(kLoadTimeDisplayCheck, K::kAutoCheckBox, "ロード時間情報を画面に表示", 409, 103, 114, 10),
        Control(kWeaponCheckButton, K::kPushButton, "武器チェック", 509, 117, 59, 14),
    };
    return t;
}

// Template 108: the name of a new area set.
DialogTemplate NameTemplate() {
    using K = DialogControlKind;
    // Only the caption and the controls are set; position, size, style and font stay as
    // DialogTemplate initialises them.
    DialogTemplate t;
    t.caption = "Edit";
    t.controls = {
        Control(kNameBox, K::kEdit, "", 7, 7, 170, 14),
        Control(plat::window::kDlgIdOk, K::kDefaultPushButton, "OK", 7, 28, 50, 14),
        Control(plat::window::kDlgIdCancel, K::kPushButton, "キャンセル", 127, 28, 50, 14),
    };
    return t;
}

// The buffer has one character more than the capacity for the terminator, and the string is then
// cut to the length that was read.
std::string BoxText(int32_t id, size_t capacity) {
    std::string text(capacity + 1, '\0');
    const uint32_t n = plat::window::get_dlg_item_text(GetState().dialog, id, text.data(), int32_t(capacity + 1));
    text.resize(n);
    return text;
}

void SetBoxText(int32_t id, const std::string& text) { plat::window::set_dlg_item_text(GetState().dialog, id, text.c_str()); }

// The colour of a VRAM figure in the on-screen list (red in the low byte).
uint32_t ListColour(float v) {
    // The limits are tested from the highest down and are exclusive: 102.3 takes the second
    // colour, while exactly 100.0 falls through to the third. In 0xff00c8ff the low byte gives
    // full red and the next one 0xc8 of green.
    if (v > 105.0f) return 0xff4040ffu;
    if (v > 100.0f) return 0xff8080ffu;
    if (v > 99.5f) return 0xff00c8ffu;
    if (v > 99.0f) return 0xffc8ffffu;
    return 0xffffffffu;
}

void PrintVramList(CFont* font) {
    const State& s = GetState();
    font->SetSize(15);
    int32_t shown = 0;
    for (int32_t id = 0; id < kAreaSlots; ++id) {
        // The position is set only at the head of a column; within it the newline in the printed
        // text has to move the position down. The line with shown = 40 begins the second column at
        // x = 50 + 160 = 210, y = 50.
        if (shown % kListLineCount == 0) {
            font->m_x = 50 + 160 * (shown / kListLineCount);
            font->m_y = 50;
            font->m_align = kFontPlacement;
        }
        const float v = s.vram[id];
        // Areas with a figure of 1.0 or less take no line. The columns count printed lines and not
        // ids, so skipped areas leave no gap.
        if (v <= 1.0f) continue;
        font->m_colour = ListColour(v);
        font->m_alpha = -1;
        font->DebugPrintf("ID %03d: VRAM %03.2f\n", id, double(v));
        ++shown;
    }
}

// Group g's entries as the frame step shows them: "%d, " each.
void FillGroupBoxes(const StageAreaTextRecord& r) {
    std::string texts[4];
    const uint32_t count = r.entryCount < kStageAreaEntries ? r.entryCount : kStageAreaEntries;
    uint32_t g = 0;
    // Starts at 1 because entry 0 is the area's own id, which has no box.
    for (uint32_t j = 1; j < count; ++j) {
        while (g < 3 && j == r.groupStarts[g + 2]) ++g;
        char number[16];
        std::snprintf(number, sizeof number, "%d, ", r.entries[j]);
        // A number that would pass the text limit is left out whole, since a cut one would read as
        // another area's id.
        if (texts[g].size() + std::strlen(number) <= size_t(kTextChars)) texts[g] += number;
    }
    for (int k = 0; k < 4; ++k) SetBoxText(kGroupBox[k], texts[k]);
}

}  // namespace

// The first call only asks for the size and the second converts into a buffer with room for a
// terminator. A conversion that fails gives an empty string.
std::string Sjis(const char* utf8) {
    const int need = vqd::utf8_to_sjis(nullptr, 0, utf8);
    std::string out(size_t(need > 0 ? need : 0) + 1, '\0');
    const int n = vqd::utf8_to_sjis(out.data(), int(out.size()), utf8);
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

// The ids are set to -1 so that the first Update with a stage and a current area fills the set
// list and the boxes. Close is the counterpart that frees the snapshot table and destroys the
// dialog.
void Open() {
    State& s = GetState();
    s.lastStageId = -1;
    s.weaponCheck = 0;
    s.shownId = -1;
    // Kept for the whole function, so that the snapshot table is allocated under the tool category
    // as well.
    MemoryCategoryScopeExit tool(vqd::heap_push_category(vqd::eHEAP_CATEGORY_TOOL, 0));
    const plat::window::Instance instance = GetAppInstanceHandle();
    // Both templates are registered before the dialog is created. The name template is not used
    // until ChooseAreaSet opens it by its number.
    plat::window::register_dialog_template(instance, kDialogTemplate, EditorTemplate());
    plat::window::register_dialog_template(instance, kNameDialogTemplate, NameTemplate());
    s.dialog = plat::window::create_dialog_param(instance, kDialogTemplate, GetMainWindowHandle(), DialogProc, 0);
    plat::window::show_dialog(s.dialog, 5);
    // Without the table the editor still opens; reset and the merge-map save then find no snapshot.
    s.snapshots = static_cast<Snapshot*>(vqd::mem_alloc_zeroed(sizeof(Snapshot) * kAreaSlots, 16));
    // Adjacency held in an earlier session of the editor cannot be applied in this one.
    s.heldFlag = 0;
    FillAreaSetList();
}

// The pointers are cleared after their release because other functions test them: without the
// table TakenSnapshot returns null, and the areas then count as unchanged. The snapshots are lost
// here, so the next Open starts new ones from the records as they are then.
void Close() {
    State& s = GetState();
    if (s.snapshots != nullptr) vqd::mem_free(s.snapshots);
    s.snapshots = nullptr;
    if (s.dialog != nullptr) plat::window::destroy_dialog(s.dialog);
    s.dialog = nullptr;
    StopVramSweep();
    s.vramColour = 0;
    s.vramList = 0;
    s.busy = 0;
    s.lastStageId = -1;
}

// Item order is a contract with ChooseAreaSet, which turns item i back into set i - 1: the default
// comes first, special set n is at n + 1 and the entry for a new set is last.
void FillAreaSetList() {
    State& s = GetState();
    // The box is unticked to agree with the list, which is disabled at the end; ticking it is what
    // enables the list.
    plat::window::send_item_message(plat::window::get_dlg_item(s.dialog, kChangeSetCheck), plat::window::kBmSetCheck,
                                    uintptr_t(plat::window::kBstUnchecked), 0);
    CActionStage* stage = Stage();
    if (stage == nullptr || stage->stageAreaText == nullptr) return;
    const plat::window::DialogItem list = plat::window::get_dlg_item(s.dialog, kSetList);
    // The message carries only a pointer to the text, which stays valid for the length of the
    // call.
    const auto insert = [list](intptr_t at, const std::string& text) {
        plat::window::send_item_message(list, plat::window::kCbInsertString, uintptr_t(at), reinterpret_cast<intptr_t>(text.c_str()));
    };
    // Update comes here again at each change of stage, so the old items are cleared first.
    plat::window::send_item_message(list, plat::window::kCbResetContent, 0, 0);
    intptr_t at = 0;
    insert(at++, Sjis("デフォルト"));
    for (int32_t n = 0; n < stage->stageAreaText->SpecialSetCount(); ++n) {
        const uint8_t* key = stage->stageAreaText->SpecialSet(n)->key;
        const char* name = reinterpret_cast<const char*>(key + 2);
        // The name follows two other bytes of the key and may fill its field without a terminator,
        // hence the bounded length.
        insert(at++, std::string(name, strnlen(name, kStageAreaSetNameBytes)));
    }
    insert(at, Sjis("新規作成"));
    plat::window::send_item_message(list, plat::window::kCbSetCurSel, 0, 0);
    plat::window::enable_item(list, false);
}

void Update() {
    State& s = GetState();
    CActionStage* stage = Stage();
    if (stage == nullptr) return;
    if (stage->GetStageId() != s.lastStageId) {
        s.lastStageId = stage->GetStageId();
        FillAreaSetList();
    }
    // The sweeps are stepped before the current area is looked up, so they go on while there is
    // none.
    StepVramSweep();
    StepLoadTimeSweep();
    StageAreaTextRecord* current = stage->GetCurrentAreaRecord();
    if (current == nullptr) return;
    if (g_pFont != nullptr) {
        if (s.vramList != 0) PrintVramList(g_pFont);
        g_pFont->SetSize(18);
        g_pFont->m_x = 0;
        g_pFont->m_y = 680;
        g_pFont->m_align = kFontPlacement;
        // Nothing measures the overall use: the line shows the rounding term of a use of 0.
        g_pFont->DebugPrintf(Sjis("VRAM = %3.1f％").c_str(), double(0.05f));
    }
    NudgeSelectedVertex(current);
    // While the same area stays shown the boxes are left alone; filling them at each step would
    // overwrite what is being typed. Functions that want a refill set shownId to -1.
    if (current->number == s.shownId) return;
    // Set before the boxes are filled, because ComposeAdjacencyLine prints it as the first number
    // of the line.
    s.shownId = current->number;
    ShowShape(current);
    // Taken only once for each area and kept over later refills, so Reset and the change tests go
    // back to the first showing and not to the last Apply.
    if (s.snapshots != nullptr && current->number >= 0 && current->number < kAreaSlots &&
        s.snapshots[current->number].taken == 0) {
        s.snapshots[current->number].record = *current;
        s.snapshots[current->number].taken = 1;
    }
    FillGroupBoxes(*current);
    ComposeAdjacencyLine();
}

// For area 7 with "3, 5, " in box 0, "8, " in box 2 and the others empty, the loop builds
// "Adjacent:7, -3, 5, -999, -8, -999, ". The last filled group is 2, so the line is cut at its
// fourth dash and ends after "-8, ".
void ComposeAdjacencyLine() {
    State& s = GetState();
    char head[32];
    std::snprintf(head, sizeof head, "Adjacent:%d, ", s.shownId);
    std::string line = head;
    bool empty[4] = {};
    for (int g = 0; g < 4; ++g) {
        const std::string text = BoxText(kGroupBox[g], kTextChars);
        // A box with only spaces or commas counts as empty.
        if (text.find_first_of("0123456789") != std::string::npos) {
            line += '-';
            line += text;
            const size_t last = line.find_last_of("0123456789,");
            // A group has to end in a comma because ParseAdjacencyLine passes over the character
            // after a number unread. Without it, "3" followed by the next group's dash would lose
            // that dash and run the two groups together.
            if (last != std::string::npos && line[last] != ',') line += ',';
        } else {
            line += "-999, ";
            empty[g] = true;
        }
    }
    // Stays 0 when only group 0 is filled or none is, so group 0 is always written, if need be as
    // 999. The empty groups between filled ones stay too, as the parser tells groups apart by
    // counting dashes.
    int last = 0;
    for (int g = 1; g < 4; ++g)
        if (!empty[g]) last = g;
    int dashes = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '-' && ++dashes == last + 2) {
            line.resize(i);
            break;
        }
    // ReadBox takes no more than this many characters back from the line box.
    if (line.size() > size_t(kTextChars)) line.resize(kTextChars);
    SetBoxText(kLineBox, line);
}

void ShowShape(const StageAreaTextRecord* record) {
    State& s = GetState();
    if (record == nullptr) return;
    // Filling a box can raise the same change notification as typing. Without the guard the first
    // box filled would make ReadShape read all eight, and the old text of the other seven would
    // overwrite the record being shown.
    s.fillGuard = 1;
    for (int k = 0; k < 4; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", double(record->corners[k][0]));
        SetBoxText(kCornerXBox[k], text);
        std::snprintf(text, sizeof text, "%f", double(record->corners[k][2]));
        SetBoxText(kCornerZBox[k], text);
    }
    s.fillGuard = 0;
}

// Takes only components 0 and 2 of each corner from the boxes and leaves the others as they are.
// With planes not 0 the edge planes are computed afterwards, since they have to follow from the
// new corners.
void ReadShape(StageAreaTextRecord* record, int32_t planes) {
    if (record == nullptr) return;
    for (int k = 0; k < 4; ++k) {
        record->corners[k][0] = vqd::str_to_float(BoxText(kCornerXBox[k], 255).c_str());
        record->corners[k][2] = vqd::str_to_float(BoxText(kCornerZBox[k], 255).c_str());
    }
    if (planes != 0) CFileStageArea::ComputeEdgePlanes(record);
}

void OnShapeEdited(int32_t planes) {
    // The change comes from ShowShape filling the boxes, so the record already holds these values.
    if (GetState().fillGuard != 0) return;
    if (StageAreaTextRecord* current = CurrentArea()) ReadShape(current, planes);
}

}  // namespace AreaConnectionEditor
