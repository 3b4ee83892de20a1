// The program's table of imported system functions. An ELF program has no import table to patch at run
// time, so the system functions the program calls through a hook (COM start-up and shutdown, the file
// dialogs, the message boxes) are reached through this table of function pointers; a hook installer
// looks an entry up by module and function name and redirects it.
#pragma once
#include <cstdint>

namespace plat::os {

constexpr int32_t kComOk = 0;
constexpr int32_t kComFalse = 1;  // already initialised on this thread
constexpr uint32_t kCoinitMultithreaded = 0x0;
constexpr uint32_t kOfnNoChangeDir = 0x8;

// The file dialogs' description (the fields the program fills). The chosen path is written to file
// (max_file bytes, terminated).
template <typename Char>
struct OpenFileNameT {
    uint32_t struct_size = sizeof(OpenFileNameT);
    void* owner = nullptr;
    const Char* filter = nullptr;
    Char* file = nullptr;
    uint32_t max_file = 0;
    const Char* initial_dir = nullptr;
    const Char* title = nullptr;
    uint32_t flags = 0;
    const Char* default_ext = nullptr;
};
using OpenFileNameA = OpenFileNameT<char>;
using OpenFileNameW = OpenFileNameT<char16_t>;

using CoInitializeFn = int32_t (*)(void* reserved);
using CoInitializeExFn = int32_t (*)(void* reserved, uint32_t flags);
using CoUninitializeFn = void (*)();
using GetFileNameAFn = int32_t (*)(OpenFileNameA* description);
using GetFileNameWFn = int32_t (*)(OpenFileNameW* description);
using MessageBoxAFn = int32_t (*)(void* owner, const char* text, const char* caption, uint32_t type);
using MessageBoxWFn = int32_t (*)(void* owner, const char16_t* text, const char16_t* caption, uint32_t type);

// The table the program calls through. Each entry starts at the system's function.
struct ImportTable {
    CoInitializeFn CoInitialize;
    CoInitializeExFn CoInitializeEx;
    CoUninitializeFn CoUninitialize;
    GetFileNameAFn GetOpenFileNameA;
    GetFileNameWFn GetOpenFileNameW;
    GetFileNameAFn GetSaveFileNameA;
    GetFileNameWFn GetSaveFileNameW;
    MessageBoxAFn MessageBoxA;
    MessageBoxWFn MessageBoxW;
};
ImportTable& imports();

// The system's own function of that module ("ole32.dll", "comdlg32.dll", "user32.dll"; compared without
// regard to ASCII case) and name, or null when there is none.
void* system_procedure(const char* module, const char* function);
// The table slot that holds the function of that module and name, or null.
void** import_slot(const char* module, const char* function);
// Puts every entry back to the system's function.
void restore_imports();

// The system side of COM start-up: how many initialisations are in force on the process. A first
// initialisation answers kComOk, later ones kComFalse; an uninitialisation without one does nothing.
class ComControl {
public:
    int32_t initialisations() const;
    uint32_t system_initialise_calls() const;
    uint32_t system_uninitialise_calls() const;
    void reset();
};
ComControl& com_control();

}  // namespace plat::os
