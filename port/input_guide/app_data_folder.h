// The game's own folder for per-user files ("Orvo", then "Varnel4") under one of the user's known folders,
// chosen by its index in the known-folder table. Minimal for now (subsystem 53): only the folder routines
// that the settings files use; the subsystem's other small routines come with it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* kAppDataFolderNames[2] = {"Orvo", "Varnel4"};

// The known folder of the index as UTF-8, at most capacity - 1 bytes and a terminator. False, with the
// buffer untouched, for an index outside the table or a folder the system cannot give; otherwise whether
// the buffer is not empty.
bool GetKnownFolderPath(int32_t index, char* buffer, size_t capacity);
// The known folder with "\Orvo\Varnel4" appended, each level created when missing (a failure is silent).
// False when the known folder cannot be had or a level cannot be written at all.
bool GetAppDataFolder(int32_t index, char* buffer, size_t capacity);
// The same path, creating nothing.
bool GetAppDataFolderPath(int32_t index, char* buffer, size_t capacity);
