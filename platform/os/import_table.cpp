#include "platform/os/import_table.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/os/message_box.h"
#include "platform/os/shell_stub.h"

namespace plat::os {

namespace {

std::atomic<int32_t> s_comCount{0};
std::atomic<uint32_t> s_comInitCalls{0};
std::atomic<uint32_t> s_comUninitCalls{0};

int32_t SystemCoInitializeEx(void*, uint32_t) {
    s_comInitCalls.fetch_add(1);
    return s_comCount.fetch_add(1) == 0 ? kComOk : kComFalse;
}
int32_t SystemCoInitialize(void* reserved) { return SystemCoInitializeEx(reserved, kCoinitMultithreaded); }
void SystemCoUninitialize() {
    s_comUninitCalls.fetch_add(1);
    int32_t n = s_comCount.load();
    while (n > 0 && !s_comCount.compare_exchange_weak(n, n - 1)) {
    }
}

std::string Narrow(const char* s) { return s != nullptr ? std::string(s) : std::string(); }
std::string Narrow(const char16_t* s) {
    std::string out;
    if (s == nullptr) return out;
    for (; *s != 0; ++s) out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
    return out;
}
void StorePath(const std::string& path, char* out, uint32_t size) {
    const size_t n = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(out, path.data(), n);
    out[n] = '\0';
}
void StorePath(const std::string& path, char16_t* out, uint32_t size) {
    const size_t n = path.size() < size - 1 ? path.size() : size - 1;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(path[i]);
    out[n] = 0;
}

// The system's dialogs: like the real ones, a confirmed choice makes its folder the process's current
// directory unless the description asks to keep it.
template <typename Char>
int32_t SystemFileDialog(OpenFileNameT<Char>* d, ShellDialogCall::Kind kind) {
    if (d == nullptr) return 0;
    ShellDialogCall call{kind, Narrow(d->title), Narrow(d->initial_dir), {}, Narrow(d->default_ext), d->flags, nullptr, {}};
    std::string chosen;
    if (!shell_dialog(call, &chosen)) return 0;
    if (d->file != nullptr && d->max_file > 0) StorePath(chosen, d->file, d->max_file);
    if ((d->flags & kOfnNoChangeDir) == 0) {
        const size_t slash = chosen.find_last_of('/');
        if (slash != std::string::npos && chdir(chosen.substr(0, slash == 0 ? 1 : slash).c_str()) != 0) return 1;
    }
    return 1;
}
int32_t SystemGetOpenFileNameA(OpenFileNameA* d) { return SystemFileDialog(d, ShellDialogCall::kOpenFile); }
int32_t SystemGetOpenFileNameW(OpenFileNameW* d) { return SystemFileDialog(d, ShellDialogCall::kOpenFile); }
int32_t SystemGetSaveFileNameA(OpenFileNameA* d) { return SystemFileDialog(d, ShellDialogCall::kSaveFile); }
int32_t SystemGetSaveFileNameW(OpenFileNameW* d) { return SystemFileDialog(d, ShellDialogCall::kSaveFile); }

int32_t SystemMessageBoxA(void*, const char* text, const char* caption, uint32_t type) {
    return message_box(text != nullptr ? text : "", caption != nullptr ? caption : "", type);
}
int32_t SystemMessageBoxW(void*, const char16_t* text, const char16_t* caption, uint32_t type) {
    return message_box(Narrow(text), Narrow(caption), type);
}

constexpr ImportTable kSystemTable = {
    SystemCoInitialize,     SystemCoInitializeEx,   SystemCoUninitialize,
    SystemGetOpenFileNameA, SystemGetOpenFileNameW, SystemGetSaveFileNameA,
    SystemGetSaveFileNameW, SystemMessageBoxA,      SystemMessageBoxW,
};

ImportTable s_table = kSystemTable;

struct Entry {
    const char* module;
    const char* function;
    void** slot;
    void* system;
};

const Entry* Entries() {
    static const Entry entries[] = {
        {"ole32.dll", "CoInitialize", reinterpret_cast<void**>(&s_table.CoInitialize),
         reinterpret_cast<void*>(kSystemTable.CoInitialize)},
        {"ole32.dll", "CoInitializeEx", reinterpret_cast<void**>(&s_table.CoInitializeEx),
         reinterpret_cast<void*>(kSystemTable.CoInitializeEx)},
        {"ole32.dll", "CoUninitialize", reinterpret_cast<void**>(&s_table.CoUninitialize),
         reinterpret_cast<void*>(kSystemTable.CoUninitialize)},
        {"comdlg32.dll", "GetOpenFileNameA", reinterpret_cast<void**>(&s_table.GetOpenFileNameA),
         reinterpret_cast<void*>(kSystemTable.GetOpenFileNameA)},
        {"comdlg32.dll", "GetOpenFileNameW", reinterpret_cast<void**>(&s_table.GetOpenFileNameW),
         reinterpret_cast<void*>(kSystemTable.GetOpenFileNameW)},
        {"comdlg32.dll", "GetSaveFileNameA", reinterpret_cast<void**>(&s_table.GetSaveFileNameA),
         reinterpret_cast<void*>(kSystemTable.GetSaveFileNameA)},
        {"comdlg32.dll", "GetSaveFileNameW", reinterpret_cast<void**>(&s_table.GetSaveFileNameW),
         reinterpret_cast<void*>(kSystemTable.GetSaveFileNameW)},
        {"user32.dll", "MessageBoxA", reinterpret_cast<void**>(&s_table.MessageBoxA),
         reinterpret_cast<void*>(kSystemTable.MessageBoxA)},
        {"user32.dll", "MessageBoxW", reinterpret_cast<void**>(&s_table.MessageBoxW),
         reinterpret_cast<void*>(kSystemTable.MessageBoxW)},
        {nullptr, nullptr, nullptr, nullptr},
    };
    return entries;
}

const Entry* Find(const char* module, const char* function) {
    if (module == nullptr || function == nullptr) return nullptr;
    for (const Entry* e = Entries(); e->module != nullptr; ++e)
        if (strcasecmp(e->module, module) == 0 && std::strcmp(e->function, function) == 0) return e;
    return nullptr;
}

}  // namespace

ImportTable& imports() { return s_table; }

void* system_procedure(const char* module, const char* function) {
    const Entry* e = Find(module, function);
    return e != nullptr ? e->system : nullptr;
}

void** import_slot(const char* module, const char* function) {
    const Entry* e = Find(module, function);
    return e != nullptr ? e->slot : nullptr;
}

void restore_imports() { s_table = kSystemTable; }

int32_t ComControl::initialisations() const { return s_comCount.load(); }
uint32_t ComControl::system_initialise_calls() const { return s_comInitCalls.load(); }
uint32_t ComControl::system_uninitialise_calls() const { return s_comUninitCalls.load(); }
void ComControl::reset() {
    s_comCount.store(0);
    s_comInitCalls.store(0);
    s_comUninitCalls.store(0);
}
ComControl& com_control() {
    static ComControl control;
    return control;
}

}  // namespace plat::os
