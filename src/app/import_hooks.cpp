/*
 * Replaces entries of the program's import table with functions that adjust or count a call and
 * then forward it to the system. Installation fills one record per hook, and each hook finds the
 * system's function again through its index into those records. The COM hooks also share one
 * count, so their calls must balance across both ways of initialising. A hook whose record has no
 * system function answers with a fixed result instead of calling through null.
 */
#include "src/app/import_hooks.h"

using namespace plat::os;

uint32_t g_ComInitCount = 0;

namespace {

ImportHookRecord s_records[kImportHookCount];

// The cast is unchecked, so Fn must be the signature of the function recorded at index.
template <typename Fn>
Fn Original(int index) {
    return reinterpret_cast<Fn>(s_records[index].original);
}

// The values index s_records, so a new hook needs an entry here, a larger kImportHookCount and its
// own install line.
enum HookIndex {
    kHookCoInitialize,
    kHookCoInitializeEx,
    kHookCoUninitialize,
    kHookGetOpenFileNameA,
    kHookGetOpenFileNameW,
    kHookGetSaveFileNameA,
    kHookGetSaveFileNameW,
    kHookMessageBoxA,
    kHookMessageBoxW,
};

template <typename Description, typename Fn>
int32_t KeepDirectory(Description* description, int index) {
    if (description == nullptr) return 0;
    // The flag is set in the caller's own structure and stays there after the call.
    description->flags |= kOfnNoChangeDir;
    Fn original = Original<Fn>(index);
    return original != nullptr ? original(description) : 0;
}

}  // namespace

ImportHookRecord& install_import_hook(ImportHookRecord& record, const char* module, const char* function, void* hook) {
    // The system's function is recorded before the slot changes, so a hook reached through the
    // slot already has its target. A repeated install finds the hook in the slot and leaves it.
    record.original = system_procedure(module, function);
    record.hook = hook;
    if (record.original == nullptr) return record;
    void** slot = import_slot(module, function);
    // Only an entry that still calls the system's function is redirected.
    if (slot != nullptr && *slot == record.original) *slot = hook;
    return record;
}

// With three initialisations, by either function, only the first is forwarded; the other two raise
// the count to 3 and return kComOk.
int32_t CoInitializeHook(void* reserved) {
    if (g_ComInitCount == 0) {
        auto original = Original<CoInitializeFn>(kHookCoInitialize);
        const int32_t result = original != nullptr ? original(reserved) : kComOk;
        ++g_ComInitCount;
        return result;
    }
    ++g_ComInitCount;
    return kComOk;
}

int32_t CoInitializeExHook(void* reserved, uint32_t flags) {
    if (g_ComInitCount == 0) {
        auto original = Original<CoInitializeExFn>(kHookCoInitializeEx);
        const int32_t result = original != nullptr ? original(reserved, flags) : kComOk;
        ++g_ComInitCount;
        return result;
    }
    ++g_ComInitCount;
    return kComOk;
}

void CoUninitializeHook() {
    // Without this return an extra call would wrap the unsigned count to 4294967295, and the next
    // initialisation would not reach the system.
    if (g_ComInitCount == 0) return;
    if (--g_ComInitCount == 0) {
        if (auto original = Original<CoUninitializeFn>(kHookCoUninitialize)) original();
    }
}

// Open and save dialogs share a function type per character width, so the index alone decides
// which dialog opens.
int32_t GetOpenFileNameAHook(OpenFileNameA* d) { return KeepDirectory<OpenFileNameA, GetFileNameAFn>(d, kHookGetOpenFileNameA); }
int32_t GetOpenFileNameWHook(OpenFileNameW* d) { return KeepDirectory<OpenFileNameW, GetFileNameWFn>(d, kHookGetOpenFileNameW); }
int32_t GetSaveFileNameAHook(OpenFileNameA* d) { return KeepDirectory<OpenFileNameA, GetFileNameAFn>(d, kHookGetSaveFileNameA); }
int32_t GetSaveFileNameWHook(OpenFileNameW* d) { return KeepDirectory<OpenFileNameW, GetFileNameWFn>(d, kHookGetSaveFileNameW); }

int32_t MessageBoxAHook(void* owner, const char* text, const char* caption, uint32_t type) {
    auto original = Original<MessageBoxAFn>(kHookMessageBoxA);
    return original != nullptr ? original(owner, text, caption, type) : 0;
}

int32_t MessageBoxWHook(void* owner, const char16_t* text, const char16_t* caption, uint32_t type) {
    auto original = Original<MessageBoxWFn>(kHookMessageBoxW);
    return original != nullptr ? original(owner, text, caption, type) : 0;
}

ImportHookRecord* ImportHookRecords() { return s_records; }

// Each index must stand beside its own function name and hook, since the hook later reads that
// same record.
void InstallImportHooks() {
    install_import_hook(s_records[kHookCoInitialize], "ole32.dll", "CoInitialize", reinterpret_cast<void*>(CoInitializeHook));
    install_import_hook(s_records[kHookCoInitializeEx], "ole32.dll", "CoInitializeEx", reinterpret_cast<void*>(CoInitializeExHook));
    install_import_hook(s_records[kHookCoUninitialize], "ole32.dll", "CoUninitialize", reinterpret_cast<void*>(CoUninitializeHook));
    install_import_hook(s_records[kHookGetOpenFileNameA], "comdlg32.dll", "GetOpenFileNameA", reinterpret_cast<void*>(GetOpenFileNameAHook));
    install_import_hook(s_records[kHookGetOpenFileNameW], "comdlg32.dll", "GetOpenFileNameW", reinterpret_cast<void*>(GetOpenFileNameWHook));
    install_import_hook(s_records[kHookGetSaveFileNameA], "comdlg32.dll", "GetSaveFileNameA", reinterpret_cast<void*>(GetSaveFileNameAHook));
    install_import_hook(s_records[kHookGetSaveFileNameW], "comdlg32.dll", "GetSaveFileNameW", reinterpret_cast<void*>(GetSaveFileNameWHook));
    install_import_hook(s_records[kHookMessageBoxA], "user32.dll", "MessageBoxA", reinterpret_cast<void*>(MessageBoxAHook));
    install_import_hook(s_records[kHookMessageBoxW], "user32.dll", "MessageBoxW", reinterpret_cast<void*>(MessageBoxWHook));
}
