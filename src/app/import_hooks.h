// Hooks on the program's imported system functions, installed before the entry runs: COM start-up and
// shutdown counted so that only the first initialisation and the last uninitialisation reach the
// system, file dialogs that always keep the current directory, and pass-through message boxes.
#pragma once

#include <cstdint>

#include "platform/os/import_table.h"

struct ImportHookRecord {
    void* original = nullptr;  // the system's function when the hook was installed
    void* hook = nullptr;
};

// Redirects the program's table entry of module!function to hook, remembering the system's function.
// When the module or function is unknown the entry is left alone (the record's original stays null).
ImportHookRecord& install_import_hook(ImportHookRecord& record, const char* module, const char* function, void* hook);

// The shared COM initialisation count.
extern uint32_t g_ComInitCount;

int32_t CoInitializeHook(void* reserved);
int32_t CoInitializeExHook(void* reserved, uint32_t flags);
void CoUninitializeHook();
int32_t GetOpenFileNameAHook(plat::os::OpenFileNameA* description);
int32_t GetOpenFileNameWHook(plat::os::OpenFileNameW* description);
int32_t GetSaveFileNameAHook(plat::os::OpenFileNameA* description);
int32_t GetSaveFileNameWHook(plat::os::OpenFileNameW* description);
int32_t MessageBoxAHook(void* owner, const char* text, const char* caption, uint32_t type);
int32_t MessageBoxWHook(void* owner, const char16_t* text, const char16_t* caption, uint32_t type);

// The nine records, in the order the hooks are installed.
constexpr int kImportHookCount = 9;
ImportHookRecord* ImportHookRecords();
// Installs the nine hooks (done once by a static initialiser; again after the table was restored).
void InstallImportHooks();
