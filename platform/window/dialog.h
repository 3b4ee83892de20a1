// Dialogs for a program without a screen: dialog templates registered by the program as its resources,
// modeless and modal dialogs built from them, and their controls (push buttons, automatic check boxes, edit
// boxes, drop-down combo boxes, labels and group frames) with the ANSI text, selection, check and enable
// calls the tools use. Texts are kept as the bytes they are given (the tools pass Shift-JIS).
//
// A dialog procedure receives kWmInitDialog when the dialog is made and kWmCommand for its controls'
// notifications: the control id in the low 16 bits of wparam, the notification code in the high 16 bits.
// As in the system's dialogs, writing an edit box's text notifies kEnChange. Main thread only.
//
// The control side (DialogControl) plays the user: it types into boxes, clicks, moves the focus, chooses
// list entries, presses Escape or Enter, and scripts the modal dialogs a test expects.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace plat::window {

constexpr uint32_t kWmInitDialog = 0x0110;

// Notification codes (high 16 bits of kWmCommand's wparam).
constexpr uint32_t kBnClicked = 0;
constexpr uint32_t kCbnSelChange = 1;
constexpr uint32_t kEnSetFocus = 0x100;
constexpr uint32_t kEnKillFocus = 0x200;
constexpr uint32_t kEnChange = 0x300;

// Command ids of the standard buttons, also sent by Enter (kIdOk when no default button) and Escape or the
// caption's close box (kIdCancel).
constexpr int32_t kDlgIdOk = 1;
constexpr int32_t kDlgIdCancel = 2;

// Combo box messages; kCbErr for an index outside the entries.
constexpr uint32_t kCbAddString = 0x0143;
constexpr uint32_t kCbDeleteString = 0x0144;
constexpr uint32_t kCbGetCount = 0x0146;
constexpr uint32_t kCbGetCurSel = 0x0147;
constexpr uint32_t kCbGetLbText = 0x0148;     // lparam: a buffer large enough for the entry (kCbGetLbTextLen + 1)
constexpr uint32_t kCbGetLbTextLen = 0x0149;
constexpr uint32_t kCbInsertString = 0x014A;  // wparam: the index (-1: the end), lparam: the text
constexpr uint32_t kCbResetContent = 0x014B;
constexpr uint32_t kCbSetCurSel = 0x014E;
constexpr intptr_t kCbErr = -1;

// Button messages and check states.
constexpr uint32_t kBmGetCheck = 0x00F0;
constexpr uint32_t kBmSetCheck = 0x00F1;
constexpr intptr_t kBstUnchecked = 0;
constexpr intptr_t kBstChecked = 1;

enum class DialogControlKind { kPushButton, kDefaultPushButton, kAutoCheckBox, kEdit, kReadOnlyEdit, kComboBox, kLabel, kGroupFrame };

struct DialogControlTemplate {
    int32_t id = -1;  // -1 for static texts
    DialogControlKind kind = DialogControlKind::kLabel;
    std::string text;
    int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
};

// The font a template names for its dialog (used with the style's own-font bit).
struct DialogFont {
    std::string name;
    int16_t points = 0;
    uint16_t weight = 0;
    uint8_t charset = 0;
};

struct DialogTemplate {
    std::string caption;
    uint16_t language = 0;  // the resource's language id
    int16_t x = 0, y = 0;   // dialog units
    int16_t width = 0, height = 0;
    uint32_t style = 0;
    DialogFont font;
    std::vector<DialogControlTemplate> controls;  // in tab order
};

struct DialogTag;
struct DialogItemTag;
using Dialog = DialogTag*;      // checked against the open dialogs on every call
using DialogItem = DialogItemTag*;

using DialogProc = intptr_t (*)(Dialog dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The program's dialog templates, by instance and resource id (a later registration replaces an earlier).
void register_dialog_template(Instance instance, int32_t template_id, const DialogTemplate& dialog_template);

// A modeless dialog, visible at once: kWmInitDialog goes to the procedure with the parameter. Null when the
// template is unknown.
Dialog create_dialog_param(Instance instance, int32_t template_id, Window owner, DialogProc proc, intptr_t param);
// A modal dialog: made, run until end_dialog, then destroyed; the end_dialog value, or -1 when the template
// is unknown. Headless, the user's part is the script the control side set for it; without one, or when the
// script leaves the dialog open, the user presses Escape; a dialog still open then is dropped with -1.
intptr_t dialog_box_param(Instance instance, int32_t template_id, Window owner, DialogProc proc, intptr_t param);
// The same, owned by another dialog.
intptr_t dialog_box_param(Instance instance, int32_t template_id, Dialog owner, DialogProc proc, intptr_t param);
bool end_dialog(Dialog dialog, intptr_t result);
bool destroy_dialog(Dialog dialog);
bool is_dialog(Dialog dialog);
bool show_dialog(Dialog dialog, int command);  // 0 hides, any other command shows; whether it was visible

// Controls by id; null when the dialog has none of that id.
DialogItem get_dlg_item(Dialog dialog, int32_t id);
// Copies at most size - 1 bytes and a terminator; the number of bytes copied (0 for a missing control).
uint32_t get_dlg_item_text(Dialog dialog, int32_t id, char* buffer, int32_t size);
bool set_dlg_item_text(Dialog dialog, int32_t id, const char* text);
int32_t get_item_text(DialogItem item, char* buffer, int32_t size);
bool set_item_text(DialogItem item, const char* text);
// Combo box and button messages (others answer 0).
intptr_t send_item_message(DialogItem item, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Whether the control was disabled before.
bool enable_item(DialogItem item, bool enable);

class DialogControl {
public:
    // Closes every dialog without notifications and forgets the templates, scripts and records.
    void reset();
    // The open dialog made from the template most recently; null when none.
    Dialog find(int32_t template_id) const;
    const void* owner(Dialog dialog) const;  // a Window, or the Dialog of a modal dialog owned by a dialog
    Instance instance(Dialog dialog) const;
    bool visible(Dialog dialog) const;
    std::string caption(Dialog dialog) const;
    // The template the dialog was made from, without its controls (an empty one for no dialog).
    DialogTemplate frame(Dialog dialog) const;

    std::string text(Dialog dialog, int32_t id) const;
    bool enabled(Dialog dialog, int32_t id) const;
    bool checked(Dialog dialog, int32_t id) const;
    std::vector<std::string> entries(Dialog dialog, int32_t id) const;
    int32_t selection(Dialog dialog, int32_t id) const;
    // The control that has the focus (0 when none).
    int32_t focus(Dialog dialog) const;

    // The user replaces an edit box's text (kEnChange).
    void type_text(Dialog dialog, int32_t id, std::string_view text);
    // The user clicks a button or check box (an automatic check box flips first): kBnClicked.
    void click(Dialog dialog, int32_t id);
    // The focus moves to the control: kEnKillFocus to the edit box that had it, kEnSetFocus to an edit box.
    void set_focus(Dialog dialog, int32_t id);
    // The user picks list entry `index` of a combo box: the selection, then kCbnSelChange.
    void choose(Dialog dialog, int32_t id, int32_t index);
    // Escape and the caption's close box send kDlgIdCancel; Enter sends the default button's id.
    void press_escape(Dialog dialog);
    void press_close_box(Dialog dialog);
    void press_enter(Dialog dialog);

    // The next modal dialog of the template runs this once it has been initialised (once).
    void script_next_modal(int32_t template_id, std::function<void(Dialog)> script);
    // The templates of the modal dialogs shown so far, in order, and their owners.
    std::vector<int32_t> modal_dialogs_shown() const;
    std::vector<const void*> modal_owners() const;
};

DialogControl& dialog_control();

}  // namespace plat::window
