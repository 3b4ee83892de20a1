/*
 * Keeps dialogs as plain records in one function-local state and plays both sides of them: the
 * program's calls and the simulated user's actions. Registering a template stores a converted
 * copy; opening a dialog copies that template into a new record and runs the procedure with
 * kWmInitDialog. Handles are serial numbers rather than pointers, so each call looks its record up
 * again and a closed dialog is simply not found. User actions change the record first and then
 * call the procedure directly through notify, which may open or close dialogs before it returns. A
 * modal dialog has no message loop: its script, then a cancel command, run inside the call that
 * opened it.
 */
#include "platform/window/dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/os/system_allocator.h"

namespace plat::window {
namespace {

using plat::os::SystemString;
using plat::os::SystemVector;

// Live state of one control. Templates hold the same type, so opening a dialog is a plain copy of
// the vector, and that copy brings the defaults with it: enabled, unchecked, no entries, selection
// -1 for none.
struct ControlRec {
    int32_t id = -1;
    DialogControlKind kind = DialogControlKind::kLabel;
    SystemString text;
    bool enabled = true;
    bool checked = false;
    SystemVector<SystemString> entries;
    int32_t selection = -1;
};

// A template's own fields besides its caption and controls.
struct FrameRec {
    uint16_t language = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
    SystemString font_name;
    int16_t font_points = 0;
    uint16_t font_weight = 0;
    uint8_t font_charset = 0;
};

struct DialogRec {
    // The handle's value. Numbering starts at 1, so a null handle matches no dialog.
    uintptr_t serial = 0;
    int32_t template_id = 0;
    Instance instance = nullptr;
    // Either a Window or a Dialog, kept untyped because it is only stored and handed back.
    const void* owner = nullptr;
    DialogProc proc = nullptr;
    SystemString caption;
    FrameRec frame;
    bool visible = true;
    // Set by end_dialog. The record stays in the list and can still be read until destroy_dialog
    // removes it.
    bool ended = false;
    intptr_t result = 0;
    // Id of the focused control; 0 until set_focus is first called.
    int32_t focus = 0;
    SystemVector<ControlRec> controls;
};

// Kept in memory of its own, as the dialogs are: templates outlive the game heap.
struct TemplateRec {
    Instance instance = nullptr;
    int32_t id = 0;
    SystemString caption;
    FrameRec frame;
    SystemVector<ControlRec> controls;
};

// One pending script for a modal dialog. Several may wait for the same template; run_modal takes
// the earliest and removes it.
struct Script {
    int32_t template_id = 0;
    std::function<void(Dialog)> run;
};

// Main thread only: the dialogs, like the windows they stand for, belong to the thread that made them.
struct DialogState {
    SystemVector<TemplateRec> templates;
    SystemVector<DialogRec> dialogs;
    uintptr_t next_serial = 1;
    SystemVector<Script> scripts;
    // Grows in step with modal_owners: entry i of both describes the same modal dialog.
    SystemVector<int32_t> modal_shown;
    SystemVector<const void*> modal_owners;
};

DialogState& dialog_state() {
    static DialogState s;
    return s;
}

// Item handles carry the dialog's serial and the control's place.
constexpr uintptr_t kItemBits = 12;

// The returned pointer goes into the dialogs vector, so it holds only until a dialog is added or
// removed. Any call into a dialog procedure can do either, which is why callers look the dialog up
// again afterwards.
DialogRec* find_dialog(Dialog dialog) {
    const uintptr_t serial = reinterpret_cast<uintptr_t>(dialog);
    for (DialogRec& d : dialog_state().dialogs)
        if (d.serial == serial && serial != 0) return &d;
    return nullptr;
}

// Accepts a null dialog so that callers can chain it straight onto find_dialog. Id -1 marks static
// texts and finds nothing; among duplicate ids the first control wins.
ControlRec* find_control(DialogRec* d, int32_t id) {
    if (d == nullptr || id == -1) return nullptr;
    for (ControlRec& c : d->controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Reverses the packing of get_dlg_item. With 12 low bits for the place, handle 0x3002 splits into
// serial 3 and place 2, which is controls[1]. Places count from 1, so a null handle gives place 0
// and is refused, as is a handle whose dialog has closed.
ControlRec* find_item(DialogItem item, Dialog* owner_dialog) {
    const uintptr_t raw = reinterpret_cast<uintptr_t>(item);
    const uintptr_t place = raw & ((uintptr_t(1) << kItemBits) - 1);
    const Dialog dialog = reinterpret_cast<Dialog>(raw >> kItemBits);
    DialogRec* d = find_dialog(dialog);
    if (d == nullptr || place == 0 || place > d->controls.size()) return nullptr;
    if (owner_dialog != nullptr) *owner_dialog = dialog;
    return &d->controls[place - 1];
}

bool is_edit(DialogControlKind kind) { return kind == DialogControlKind::kEdit || kind == DialogControlKind::kReadOnlyEdit; }

// Runs the procedure with a command; the dialog may be gone afterwards.
void notify(Dialog dialog, int32_t id, uint32_t code) {
    DialogRec* d = find_dialog(dialog);
    if (d == nullptr || d->proc == nullptr) return;
    // Copied out because the procedure may close its own dialog, which would remove the record d
    // points to.
    const DialogProc proc = d->proc;
    // Packs the code above the id: kEnChange (0x300) from control 5 arrives as wparam 0x03000005.
    // The mask keeps a negative id from spilling into the code's bits.
    proc(dialog, kWmCommand, (uintptr_t(code) << 16) | (uint32_t(id) & 0xFFFFu), 0);
}

Dialog make_dialog(Instance instance, int32_t template_id, const void* owner, DialogProc proc, intptr_t param) {
    DialogState& s = dialog_state();
    const TemplateRec* found = nullptr;
    // Registration replaces an entry with the same instance and id, so at most one template
    // matches.
    for (const TemplateRec& t : s.templates)
        if (t.id == template_id && t.instance == instance) found = &t;
    if (found == nullptr) return nullptr;
    DialogRec d;
    d.serial = s.next_serial++;
    d.template_id = template_id;
    d.instance = instance;
    d.owner = owner;
    d.proc = proc;
    d.caption = found->caption;
    d.frame = found->frame;
    // Copies, not references: changes to the dialog's controls leave the template as registered,
    // and registering the template again leaves open dialogs alone.
    d.controls = found->controls;
    const Dialog handle = reinterpret_cast<Dialog>(d.serial);
    // The record must be in the list before kWmInitDialog is sent, since the procedure fills its
    // controls through the handle. Nothing local is touched after that call except the handle,
    // which may already be stale if the procedure destroyed the dialog.
    s.dialogs.push_back(std::move(d));
    if (proc != nullptr) proc(handle, kWmInitDialog, 0, param);
    return handle;
}

// Null text counts as empty. The notification goes out even when the new text equals the old one,
// and it comes last because the procedure may close the dialog and invalidate c.
void set_text(Dialog dialog, ControlRec* c, const char* text) {
    c->text = text != nullptr ? text : "";
    if (is_edit(c->kind)) notify(dialog, c->id, kEnChange);
}

}  // namespace

void register_dialog_template(Instance instance, int32_t template_id, const DialogTemplate& dialog_template) {
    TemplateRec made;
    made.instance = instance;
    made.id = template_id;
    made.caption.assign(dialog_template.caption.data(), dialog_template.caption.size());
    made.frame.language = dialog_template.language;
    made.frame.x = dialog_template.x;
    made.frame.y = dialog_template.y;
    made.frame.width = dialog_template.width;
    made.frame.height = dialog_template.height;
    made.frame.style = dialog_template.style;
    made.frame.font_name.assign(dialog_template.font.name.data(), dialog_template.font.name.size());
    made.frame.font_points = dialog_template.font.points;
    made.frame.font_weight = dialog_template.font.weight;
    made.frame.font_charset = dialog_template.font.charset;
    for (const DialogControlTemplate& c : dialog_template.controls) {
        ControlRec r;
        r.id = c.id;
        r.kind = c.kind;
        // A combo box starts with empty text; whatever text its template gives is dropped.
        if (c.kind != DialogControlKind::kComboBox) r.text.assign(c.text.data(), c.text.size());
        made.controls.push_back(std::move(r));
    }
    DialogState& s = dialog_state();
    for (TemplateRec& t : s.templates)
        if (t.id == template_id && t.instance == instance) {
            // Replaced in place, so an instance and id pair never has two entries.
            t = std::move(made);
            return;
        }
    s.templates.push_back(std::move(made));
}

Dialog create_dialog_param(Instance instance, int32_t template_id, Window owner, DialogProc proc, intptr_t param) {
    return make_dialog(instance, template_id, owner, proc, param);
}

namespace {

// Order matters throughout: the dialog is initialised, recorded, scripted, cancelled if still
// open, and only then read and destroyed. A dialog ended during kWmInitDialog still gets its
// script but no cancel.
intptr_t run_modal(Instance instance, int32_t template_id, const void* owner, DialogProc proc, intptr_t param) {
    DialogState& s = dialog_state();
    const Dialog dialog = make_dialog(instance, template_id, owner, proc, param);
    if (dialog == nullptr) return -1;
    // Recorded after initialisation, so a modal dialog opened from within kWmInitDialog is listed
    // before this one, while one opened from the script is listed after it.
    s.modal_shown.push_back(template_id);
    s.modal_owners.push_back(owner);
    std::function<void(Dialog)> script;
    for (size_t i = 0; i < s.scripts.size(); ++i)
        if (s.scripts[i].template_id == template_id) {
            // Taken out of the list before it runs, so a script that opens the same template again
            // does not start itself once more, and it may queue further scripts without disturbing
            // this search.
            script = std::move(s.scripts[i].run);
            s.scripts.erase(s.scripts.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (script) script(dialog);
    DialogRec* d = find_dialog(dialog);
    // The script may have destroyed the dialog, hence the fresh lookup. The cancel is an ordinary
    // command: the procedure decides whether to call end_dialog in answer.
    if (d != nullptr && !d->ended) notify(dialog, kDlgIdCancel, kBnClicked);
    d = find_dialog(dialog);
    // Looked up again after the cancel. A dialog destroyed by its own procedure, or one that
    // ignored the cancel, yields -1.
    const intptr_t result = d != nullptr && d->ended ? d->result : -1;
    destroy_dialog(dialog);
    return result;
}

}  // namespace

intptr_t dialog_box_param(Instance instance, int32_t template_id, Window owner, DialogProc proc, intptr_t param) {
    return run_modal(instance, template_id, owner, proc, param);
}

intptr_t dialog_box_param(Instance instance, int32_t template_id, Dialog owner, DialogProc proc, intptr_t param) {
    return run_modal(instance, template_id, owner, proc, param);
}

// Only marks and hides the dialog, so the procedure or script that called this can go on reading
// its controls. For a modal dialog run_modal removes the record afterwards; a modeless one stays
// until destroy_dialog.
bool end_dialog(Dialog dialog, intptr_t result) {
    DialogRec* d = find_dialog(dialog);
    if (d == nullptr) return false;
    d->ended = true;
    d->result = result;
    d->visible = false;
    return true;
}

// Sends no message to the procedure. Erasing shifts the later records, so pointers from
// find_dialog or find_item must not be kept across this call.
bool destroy_dialog(Dialog dialog) {
    DialogState& s = dialog_state();
    const uintptr_t serial = reinterpret_cast<uintptr_t>(dialog);
    for (size_t i = 0; i < s.dialogs.size(); ++i)
        if (s.dialogs[i].serial == serial) {
            s.dialogs.erase(s.dialogs.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

bool is_dialog(Dialog dialog) { return find_dialog(dialog) != nullptr; }

bool show_dialog(Dialog dialog, int command) {
    DialogRec* d = find_dialog(dialog);
    if (d == nullptr) return false;
    const bool was = d->visible;
    d->visible = command != 0;
    return was;
}

DialogItem get_dlg_item(Dialog dialog, int32_t id) {
    DialogRec* d = find_dialog(dialog);
    if (d == nullptr || id == -1) return nullptr;
    for (size_t i = 0; i < d->controls.size(); ++i)
        if (d->controls[i].id == id)
            return reinterpret_cast<DialogItem>((d->serial << kItemBits) | uintptr_t(i + 1));
    return nullptr;
}

uint32_t get_dlg_item_text(Dialog dialog, int32_t id, char* buffer, int32_t size) {
    return static_cast<uint32_t>(get_item_text(get_dlg_item(dialog, id), buffer, size));
}

bool set_dlg_item_text(Dialog dialog, int32_t id, const char* text) { return set_item_text(get_dlg_item(dialog, id), text); }

int32_t get_item_text(DialogItem item, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return 0;
    // Emptied before the lookup, so a missing control leaves an empty string instead of old
    // contents.
    buffer[0] = '\0';
    const ControlRec* c = find_item(item, nullptr);
    if (c == nullptr) return 0;
    // One byte is kept for the terminator: "hello" with size 4 copies "hel" and returns 3.
    const size_t n = std::min(c->text.size(), size_t(size - 1));
    std::memcpy(buffer, c->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

bool set_item_text(DialogItem item, const char* text) {
    Dialog dialog = nullptr;
    ControlRec* c = find_item(item, &dialog);
    if (c == nullptr) return false;
    set_text(dialog, c, text);
    return true;
}

// Changes made here are silent: no notification reaches the procedure, unlike choose and click,
// which act as the user.
intptr_t send_item_message(DialogItem item, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    ControlRec* c = find_item(item, nullptr);
    if (c == nullptr) return 0;
    const intptr_t count = static_cast<intptr_t>(c->entries.size());
    // The signed view turns an index passed as -1 back into -1, which the range checks below
    // depend on.
    const intptr_t index = static_cast<intptr_t>(wparam);
    switch (message) {
    case kBmGetCheck: return c->checked ? kBstChecked : kBstUnchecked;
    case kBmSetCheck: c->checked = wparam == uintptr_t(kBstChecked); return 0;
    case kCbGetCount: return count;
    case kCbGetCurSel: return c->selection >= 0 && c->selection < count ? c->selection : kCbErr;
    case kCbSetCurSel:
        // An index outside the entries, -1 included, clears the selection and answers kCbErr.
        c->selection = index >= 0 && index < count ? static_cast<int32_t>(index) : -1;
        return c->selection >= 0 ? index : kCbErr;
    case kCbResetContent:
        c->entries.clear();
        c->selection = -1;
        return 0;
    case kCbAddString:
    case kCbInsertString: {
        const char* text = reinterpret_cast<const char*>(lparam);
        // Adding is inserting at the end, where index equals count; no sorting takes place.
        const intptr_t at = message == kCbAddString || index == -1 ? count : index;
        if (at < 0 || at > count) return kCbErr;
        c->entries.insert(c->entries.begin() + at, SystemString(text != nullptr ? text : ""));
        // Keeps the same entry selected: with entry 1 selected, inserting at 1 moves the selection
        // to 2. No selection (-1) stays so, as at is never negative here.
        if (c->selection >= at) ++c->selection;
        return at;
    }
    case kCbDeleteString:
        if (index < 0 || index >= count) return kCbErr;
        c->entries.erase(c->entries.begin() + index);
        // Deleting the selected entry clears the selection, and deleting an earlier one moves it
        // down: of three entries with 2 selected, deleting 0 leaves 1 selected and returns 2, the
        // entries left.
        if (c->selection == index) c->selection = -1;
        else if (c->selection > index) --c->selection;
        return count - 1;
    case kCbGetLbTextLen: return index >= 0 && index < count ? static_cast<intptr_t>(c->entries[size_t(index)].size()) : kCbErr;
    case kCbGetLbText: {
        char* out = reinterpret_cast<char*>(lparam);
        if (index < 0 || index >= count || out == nullptr) return kCbErr;
        const SystemString& e = c->entries[size_t(index)];
        // Copies the terminator too, while the result leaves it out: "abc" writes 4 bytes and
        // returns 3.
        std::memcpy(out, e.c_str(), e.size() + 1);
        return static_cast<intptr_t>(e.size());
    }
    default: return 0;
    }
}

bool enable_item(DialogItem item, bool enable) {
    ControlRec* c = find_item(item, nullptr);
    if (c == nullptr) return false;
    const bool was_disabled = !c->enabled;
    c->enabled = enable;
    return was_disabled;
}

// ---- control side

void DialogControl::reset() {
    // next_serial is deliberately absent from the fields cleared below: it keeps counting, so a
    // handle held from before a reset cannot match a dialog made later.
    DialogState& s = dialog_state();
    s.dialogs.clear();
    s.templates.clear();
    s.scripts.clear();
    s.modal_shown.clear();
    s.modal_owners.clear();
}

Dialog DialogControl::find(int32_t template_id) const {
    const DialogState& s = dialog_state();
    // New dialogs are appended, so searching from the back meets the newest first. Only the
    // template id is compared, not the instance.
    for (size_t i = s.dialogs.size(); i-- > 0;)
        if (s.dialogs[i].template_id == template_id) return reinterpret_cast<Dialog>(s.dialogs[i].serial);
    return nullptr;
}

const void* DialogControl::owner(Dialog dialog) const {
    const DialogRec* d = find_dialog(dialog);
    return d != nullptr ? d->owner : nullptr;
}

Instance DialogControl::instance(Dialog dialog) const {
    const DialogRec* d = find_dialog(dialog);
    return d != nullptr ? d->instance : nullptr;
}

bool DialogControl::visible(Dialog dialog) const {
    const DialogRec* d = find_dialog(dialog);
    return d != nullptr && d->visible;
}

std::string DialogControl::caption(Dialog dialog) const {
    const DialogRec* d = find_dialog(dialog);
    return d != nullptr ? std::string(d->caption.c_str()) : std::string();
}

DialogTemplate DialogControl::frame(Dialog dialog) const {
    DialogTemplate t;
    const DialogRec* d = find_dialog(dialog);
    if (d == nullptr) return t;
    const FrameRec& f = d->frame;
    t.caption = d->caption.c_str();
    t.language = f.language;
    t.x = f.x;
    t.y = f.y;
    t.width = f.width;
    t.height = f.height;
    t.style = f.style;
    t.font = DialogFont{std::string(f.font_name.c_str()), f.font_points, f.font_weight, f.font_charset};
    return t;
}

std::string DialogControl::text(Dialog dialog, int32_t id) const {
    const ControlRec* c = find_control(find_dialog(dialog), id);
    return c != nullptr ? std::string(c->text.c_str()) : std::string();
}

bool DialogControl::enabled(Dialog dialog, int32_t id) const {
    const ControlRec* c = find_control(find_dialog(dialog), id);
    return c != nullptr && c->enabled;
}

bool DialogControl::checked(Dialog dialog, int32_t id) const {
    const ControlRec* c = find_control(find_dialog(dialog), id);
    return c != nullptr && c->checked;
}

std::vector<std::string> DialogControl::entries(Dialog dialog, int32_t id) const {
    std::vector<std::string> out;
    if (const ControlRec* c = find_control(find_dialog(dialog), id))
        for (const SystemString& e : c->entries) out.emplace_back(e.c_str());
    return out;
}

int32_t DialogControl::selection(Dialog dialog, int32_t id) const {
    const ControlRec* c = find_control(find_dialog(dialog), id);
    return c != nullptr ? c->selection : -1;
}

int32_t DialogControl::focus(Dialog dialog) const {
    const DialogRec* d = find_dialog(dialog);
    return d != nullptr ? d->focus : 0;
}

void DialogControl::type_text(Dialog dialog, int32_t id, std::string_view text) {
    ControlRec* c = find_control(find_dialog(dialog), id);
    if (c == nullptr || !is_edit(c->kind)) return;
    // The view need not end in a zero byte, so a std::string copy supplies the terminated text
    // set_text expects.
    set_text(dialog, c, std::string(text).c_str());
}

void DialogControl::click(Dialog dialog, int32_t id) {
    ControlRec* c = find_control(find_dialog(dialog), id);
    if (c == nullptr || !c->enabled) return;
    // Flipped before the notification, so a procedure that asks for the check state sees the new
    // one. Other kinds of control only notify.
    if (c->kind == DialogControlKind::kAutoCheckBox) c->checked = !c->checked;
    notify(dialog, id, kBnClicked);
}

void DialogControl::set_focus(Dialog dialog, int32_t id) {
    DialogRec* d = find_dialog(dialog);
    if (d == nullptr) return;
    const int32_t previous = d->focus;
    // Stored before either notification, so the procedure already sees the new focus when told the
    // old control lost it.
    d->focus = id;
    const ControlRec* before = find_control(d, previous);
    if (before != nullptr && is_edit(before->kind) && previous != id) notify(dialog, previous, kEnKillFocus);
    // A fresh lookup, since the kEnKillFocus handler may have closed the dialog. Setting the focus
    // to the control that already has it sends nothing.
    const ControlRec* now = find_control(find_dialog(dialog), id);
    if (now != nullptr && is_edit(now->kind) && previous != id) notify(dialog, id, kEnSetFocus);
}

void DialogControl::choose(Dialog dialog, int32_t id, int32_t index) {
    ControlRec* c = find_control(find_dialog(dialog), id);
    // Ignores a disabled control and any index outside the list, so the procedure never hears of a
    // choice that was not made.
    if (c == nullptr || !c->enabled || index < 0 || size_t(index) >= c->entries.size()) return;
    c->selection = index;
    notify(dialog, id, kCbnSelChange);
}

void DialogControl::press_escape(Dialog dialog) { notify(dialog, kDlgIdCancel, kBnClicked); }

void DialogControl::press_close_box(Dialog dialog) { notify(dialog, kDlgIdCancel, kBnClicked); }

void DialogControl::press_enter(Dialog dialog) {
    const DialogRec* d = find_dialog(dialog);
    if (d == nullptr) return;
    int32_t id = kDlgIdOk;
    for (const ControlRec& c : d->controls)
        if (c.kind == DialogControlKind::kDefaultPushButton) id = c.id;
    notify(dialog, id, kBnClicked);
}

void DialogControl::script_next_modal(int32_t template_id, std::function<void(Dialog)> script) {
    // Appended, so scripts for one template are used in the order they were queued, one per modal
    // dialog.
    dialog_state().scripts.push_back({template_id, std::move(script)});
}

std::vector<int32_t> DialogControl::modal_dialogs_shown() const {
    const DialogState& s = dialog_state();
    return std::vector<int32_t>(s.modal_shown.begin(), s.modal_shown.end());
}

std::vector<const void*> DialogControl::modal_owners() const {
    const DialogState& s = dialog_state();
    return std::vector<const void*>(s.modal_owners.begin(), s.modal_owners.end());
}

DialogControl& dialog_control() {
    static DialogControl c;
    return c;
}

}  // namespace plat::window
