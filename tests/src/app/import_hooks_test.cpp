/*
 * Checks the hooks that replace entries of the import table for COM initialisation, file dialogs
 * and message boxes. Calls go through imports(), as the program's own would, and the control
 * objects for COM, the shell and message boxes record what got through to the system side or
 * supply its answers. The table, the controls and g_ComInitCount are shared by the whole process,
 * so the fixture resets them around each test and leaves the hooks installed.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/import_table.h"
#include "platform/os/message_box.h"
#include "platform/os/shell_stub.h"
#include "src/app/import_hooks.h"
#include "tests/support/temp_dir.h"

using namespace plat::os;

namespace {

class ImportHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // Restoring comes before installing because an entry that already holds a hook is not
        // written again.
        restore_imports();
        com_control().reset();
        // The count has to be zeroed together with the COM control; otherwise the hooks would
        // believe in an initialisation the system side no longer has.
        g_ComInitCount = 0;
        InstallImportHooks();
        shell_control().clear();
        message_box_control().clear();
    }
    void TearDown() override {
        restore_imports();
        InstallImportHooks();
        com_control().reset();
        g_ComInitCount = 0;
        shell_control().clear();
        message_box_control().clear();
    }
};

TEST_F(ImportHooks, EveryEntryIsRedirectedAndRemembersTheSystemFunction) {
    ImportHookRecord* records = ImportHookRecords();
    for (int i = 0; i < kImportHookCount; ++i) {
        EXPECT_NE(records[i].original, nullptr) << i;
        // An original equal to its hook would make a forwarding hook call itself.
        EXPECT_NE(records[i].original, records[i].hook) << i;
    }
    EXPECT_EQ(reinterpret_cast<void*>(imports().CoInitializeEx), reinterpret_cast<void*>(CoInitializeExHook));
    EXPECT_EQ(reinterpret_cast<void*>(imports().MessageBoxW), reinterpret_cast<void*>(MessageBoxWHook));
    EXPECT_EQ(import_slot("OLE32.DLL", "CoUninitialize"), import_slot("ole32.dll", "CoUninitialize"));
}

TEST_F(ImportHooks, AnEntryThatNoLongerCallsTheSystemIsLeftAsItIs) {
    void** slot = import_slot("ole32.dll", "CoUninitialize");
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(*slot, reinterpret_cast<void*>(CoUninitializeHook));
    ImportHookRecord record;
    // A different hook from the one in place is passed on purpose, so that an overwritten slot
    // would show. The record still receives an original, so a non-null original alone does not
    // prove that the slot was changed.
    install_import_hook(record, "ole32.dll", "CoUninitialize", reinterpret_cast<void*>(CoInitializeHook));
    EXPECT_NE(record.original, nullptr);
    EXPECT_EQ(*slot, reinterpret_cast<void*>(CoUninitializeHook));
}

// The lookup needs library and function to match: the first call names a function without an
// entry, the second a hooked function under the wrong library. The original stays null in both
// cases.
TEST_F(ImportHooks, UnknownFunctionIsLeftAlone) {
    ImportHookRecord record;
    install_import_hook(record, "ole32.dll", "CoCreateInstance", reinterpret_cast<void*>(CoInitializeHook));
    EXPECT_EQ(record.original, nullptr);
    install_import_hook(record, "kernel32.dll", "CoInitialize", reinterpret_cast<void*>(CoInitializeHook));
    EXPECT_EQ(record.original, nullptr);
}

// CoInitialize and CoInitializeEx share one count. The early uninitialise leaves it at 0 rather
// than wrapping below, three initialisations bring it to 3 with one system call, and the
// uninitialises step it through 2 and 1 to 0, where the last one is passed on.
TEST_F(ImportHooks, OnlyFirstInitialisationAndLastUninitialisationReachTheSystem) {
    imports().CoUninitialize();  // before any initialisation: nothing
    EXPECT_EQ(com_control().system_uninitialise_calls(), 0u);
    EXPECT_EQ(imports().CoInitializeEx(nullptr, kCoinitMultithreaded), kComOk);
    EXPECT_EQ(imports().CoInitializeEx(nullptr, kCoinitMultithreaded), kComOk);
    EXPECT_EQ(imports().CoInitialize(nullptr), kComOk);
    EXPECT_EQ(com_control().system_initialise_calls(), 1u);
    EXPECT_EQ(g_ComInitCount, 3u);
    imports().CoUninitialize();
    imports().CoUninitialize();
    EXPECT_EQ(com_control().initialisations(), 1);  // still initialised
    imports().CoUninitialize();
    EXPECT_EQ(com_control().initialisations(), 0);
    EXPECT_EQ(com_control().system_uninitialise_calls(), 1u);
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

TEST_F(ImportHooks, FileDialogKeepsTheCurrentDirectory) {
    zelk_test::TempDir temp;
    const std::string chosen = temp.write("picked/file.txt", "x");
    const std::string before = CurrentDirectory();
    char file[260] = {};
    OpenFileNameA d;
    d.file = file;
    d.max_file = sizeof file;
    shell_control().answer_next_dialog(chosen);
    EXPECT_EQ(imports().GetOpenFileNameA(&d), 1);
    EXPECT_EQ(std::string(file), chosen);
    // The hook sets the flag in the caller's own structure, so it can be read back here.
    EXPECT_NE(d.flags & kOfnNoChangeDir, 0u);
    EXPECT_EQ(CurrentDirectory(), before);

    // The system's own dialog would have moved the process into the chosen folder.
    restore_imports();
    OpenFileNameA plain;
    plain.file = file;
    plain.max_file = sizeof file;
    // Each queued answer serves one dialog, so the second dialog needs its own.
    shell_control().answer_next_dialog(chosen);
    EXPECT_EQ(imports().GetSaveFileNameA(&plain), 1);
    EXPECT_NE(CurrentDirectory(), before);
    // The working directory belongs to the process, so it must be moved back for the tests that
    // follow.
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(ImportHooks, NullDescriptionReturnsFalseWithoutADialog) {
    EXPECT_EQ(imports().GetOpenFileNameA(nullptr), 0);
    EXPECT_EQ(imports().GetSaveFileNameW(nullptr), 0);
    EXPECT_TRUE(shell_control().dialog_calls().empty());
    // A dialog the user cancels answers false.
    char16_t file[64] = {};
    OpenFileNameW d;
    d.file = file;
    // Counted in characters, not bytes: sizeof file would give 128 here.
    d.max_file = 64;
    // No answer was queued, which counts as a cancel. The result is 0 as for a null description,
    // but this time a dialog is recorded.
    EXPECT_EQ(imports().GetOpenFileNameW(&d), 0);
    EXPECT_EQ(shell_control().dialog_calls().size(), 1u);
}

TEST_F(ImportHooks, MessageBoxesPassThrough) {
    message_box_control().set_answer(kIdNo);
    EXPECT_EQ(imports().MessageBoxA(nullptr, "text", "caption", kMbYesNo), kIdNo);
    // The answer stays set for both boxes. Getting kIdNo even from a box with just an OK button
    // shows that the result is handed back unchanged.
    EXPECT_EQ(imports().MessageBoxW(nullptr, u"wide", u"cap", kMbOk), kIdNo);
    const auto calls = message_box_control().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "text");
    EXPECT_EQ(calls[1].caption, "cap");
    message_box_control().set_answer(0);
}

}  // namespace
