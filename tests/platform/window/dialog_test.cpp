/*
 * Exercises dialogs built from registered templates, with the dialog control object playing the
 * user. Each test starts from one template with five controls, registered under a fixed module
 * handle and id 5. Modeless dialogs report to a procedure that writes down what it hears, while
 * modal ones run a prepared script inside the call that shows them. Combo box behaviour is checked
 * through item messages.
 */
#include "platform/window/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace win = plat::window;

// What the procedure under test was told, in order.
std::vector<std::string> g_heard;

// Writes a message as "message:low word:high word:lparam". For a control notification the low word
// of wparam is the control's id and the high word the notification code, so "273:10:768:0" is
// message 273 from control 10 with code 768.
intptr_t Recorder(win::Dialog, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    g_heard.push_back(std::to_string(message) + ":" + std::to_string(wparam & 0xFFFF) + ":" +
                      std::to_string(wparam >> 16) + ":" + std::to_string(lparam));
    return 0;
}

// Ends the dialog with 42 when OK is pressed and ignores everything else, including Escape. The
// modal test depends on that to see what happens to a dialog nobody ends.
intptr_t EndsOnOk(win::Dialog dialog, uint32_t message, uintptr_t wparam, intptr_t) {
    if (message == win::kWmCommand && (wparam & 0xFFFF) == uintptr_t(win::kDlgIdOk)) win::end_dialog(dialog, 42);
    return 0;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::dialog_control().reset();
        g_heard.clear();
        win::DialogTemplate t;
        t.caption = "Test";
        t.controls = {{10, win::DialogControlKind::kEdit, "start", 0, 0, 10, 10},
                      {11, win::DialogControlKind::kComboBox, "", 0, 0, 10, 10},
                      {12, win::DialogControlKind::kAutoCheckBox, "tick", 0, 0, 10, 10},
                      {13, win::DialogControlKind::kDefaultPushButton, "go", 0, 0, 10, 10},
                      {win::kDlgIdOk, win::DialogControlKind::kPushButton, "OK", 0, 0, 10, 10}};
        win::register_dialog_template(instance, 5, t);
    }
    void TearDown() override { win::dialog_control().reset(); }
    // Templates are found by this handle together with their id, so a null handle or id 6 finds
    // nothing. It is initialised on construction and is therefore ready when SetUp() uses it.
    win::Instance instance = reinterpret_cast<win::Instance>(0x1234);
};

TEST_F(DialogTest, AModelessDialogIsInitialisedWithItsParameterAndNotifiesItsControls) {
    const win::Dialog d = win::create_dialog_param(instance, 5, nullptr, Recorder, 77);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(win::create_dialog_param(instance, 6, nullptr, Recorder, 0), nullptr);
    EXPECT_EQ(win::create_dialog_param(nullptr, 5, nullptr, Recorder, 0), nullptr) << "another module's resources";
    auto& dc = win::dialog_control();
    EXPECT_EQ(dc.text(d, 10), "start");
    win::set_dlg_item_text(d, 10, "set");
    dc.type_text(d, 10, "typed");
    dc.click(d, 12);
    EXPECT_TRUE(dc.checked(d, 12));
    dc.set_focus(d, 10);
    dc.set_focus(d, 13);
    dc.press_enter(d);
    dc.press_escape(d);
    // In order: initialisation with the parameter 77, the text set by code, the text typed, the
    // check box click, focus entering and then leaving the edit control, Enter pressing the
    // default button 13, and Escape. Setting text from code notifies just as typing does.
    const std::vector<std::string> want = {"272:0:0:77", "273:10:768:0", "273:10:768:0", "273:12:0:0",
                                           "273:10:256:0", "273:10:512:0", "273:13:0:0", "273:2:0:0"};
    EXPECT_EQ(g_heard, want);
    char small[4];
    // Four bytes hold three characters and the terminator, so "typed" is cut to "typ". The result
    // counts the characters copied without the terminator.
    EXPECT_EQ(win::get_dlg_item_text(d, 10, small, sizeof small), 3u);
    EXPECT_STREQ(small, "typ");
    EXPECT_EQ(win::get_dlg_item(d, -1), nullptr);
    EXPECT_TRUE(win::destroy_dialog(d));
    // A destroyed dialog's handle is still accepted by these calls, which report failure through
    // their results.
    EXPECT_EQ(win::get_dlg_item_text(d, 10, small, sizeof small), 0u);
    EXPECT_FALSE(win::set_dlg_item_text(d, 10, "gone"));
}

TEST_F(DialogTest, ComboBoxEntriesKeepTheirSelectionAcrossInsertsAndDeletes) {
    const win::Dialog d = win::create_dialog_param(instance, 5, nullptr, Recorder, 0);
    const win::DialogItem list = win::get_dlg_item(d, 11);
    const auto insert = [list](intptr_t at, const char* text) {
        return win::send_item_message(list, win::kCbInsertString, uintptr_t(at), reinterpret_cast<intptr_t>(text));
    };
    EXPECT_EQ(win::send_item_message(list, win::kCbGetCurSel, 0, 0), win::kCbErr);
    EXPECT_EQ(insert(0, "a"), 0);
    // Position -1 appends, giving index 1 after "a". Inserting "b" at 1 then makes the list a, b,
    // c, and position 9 is refused because it lies past the end.
    EXPECT_EQ(insert(-1, "c"), 1);
    EXPECT_EQ(insert(1, "b"), 1);
    EXPECT_EQ(insert(9, "x"), win::kCbErr);
    // Selects "c". The insert at the front moves it to index 3 and the selection follows the
    // entry, not the number. Deleting entry 3 then leaves nothing selected.
    EXPECT_EQ(win::send_item_message(list, win::kCbSetCurSel, 2, 0), 2);
    insert(0, "first");
    EXPECT_EQ(win::send_item_message(list, win::kCbGetCurSel, 0, 0), 3);
    win::send_item_message(list, win::kCbDeleteString, 3, 0);
    EXPECT_EQ(win::send_item_message(list, win::kCbGetCurSel, 0, 0), win::kCbErr);
    EXPECT_EQ(win::send_item_message(list, win::kCbGetLbTextLen, 0, 0), 5);
    char text[8];
    // The returned length leaves out the terminator, so "first" gives 5 but needs six bytes of the
    // buffer.
    EXPECT_EQ(win::send_item_message(list, win::kCbGetLbText, 0, reinterpret_cast<intptr_t>(text)), 5);
    EXPECT_STREQ(text, "first");
    EXPECT_EQ(win::send_item_message(list, win::kCbGetLbText, 7, reinterpret_cast<intptr_t>(text)), win::kCbErr);
    win::enable_item(list, false);
    win::dialog_control().choose(d, 11, 1);
    EXPECT_EQ(win::dialog_control().selection(d, 11), -1) << "a disabled list takes no choice";
    const std::vector<std::string> entries = {"first", "a", "b"};
    EXPECT_EQ(win::dialog_control().entries(d, 11), entries);
}

TEST_F(DialogTest, AModalDialogRunsItsScriptOrIsCancelled) {
    auto& dc = win::dialog_control();
    // The script must be queued before the dialog is shown, because dialog_box_param() returns
    // only once the dialog is over. It serves one dialog, so the next call runs without it.
    dc.script_next_modal(5, [](win::Dialog d) { win::dialog_control().click(d, win::kDlgIdOk); });
    EXPECT_EQ(win::dialog_box_param(instance, 5, win::Window{}, EndsOnOk, 0), 42);
    // No script: Escape, which this procedure ignores, so the dialog is dropped.
    EXPECT_EQ(win::dialog_box_param(instance, 5, win::Window{}, EndsOnOk, 0), -1);
    EXPECT_EQ(win::dialog_box_param(instance, 99, win::Window{}, EndsOnOk, 0), -1);
    // Id 99 also returned -1, but it has no template and so was never shown or recorded.
    EXPECT_EQ(dc.modal_dialogs_shown(), (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(dc.find(5), nullptr) << "modal dialogs are gone when they return";
}

}  // namespace
