// Direct file functions and directory utilities: small synchronous helpers over the system's files that
// bypass the engine's file handles and the virtual file tree. UTF-8 forms, UTF-16 forms (suffix _w) and a
// few ANSI forms (suffix _a; on this system ANSI paths are taken as native bytes).
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vqd {

struct packed_string;
struct packed_wstring;

constexpr uint32_t kFileUtilFail = 0x80004005;  // E_FAIL

// Access bits of vqd::direct_file_open.
constexpr uint32_t kFileGenericRead = 0x80000000;
constexpr uint32_t kFileGenericWrite = 0x40000000;
// Creation dispositions of vqd::direct_file_open.
constexpr uint32_t kFileCreateNew = 1;         // fails when the file exists
constexpr uint32_t kFileCreateAlways = 2;      // creates or truncates
constexpr uint32_t kFileOpenExisting = 3;      // fails when the file is missing
constexpr uint32_t kFileOpenAlways = 4;        // opens or creates
constexpr uint32_t kFileTruncateExisting = 5;  // truncates; fails when missing
// Bit 31 of the share word asks for a temporary (short-lived) file.
constexpr uint32_t kFileShareTemporary = 0x80000000;

// An open file of the direct functions: one system file handle, -1 when invalid.
struct direct_file {
    int64_t handle;
};

direct_file* direct_file_open_read(const char* path);
direct_file* direct_file_open_read_w(const char16_t* path);
direct_file* direct_file_open(const char* path, uint32_t access, uint32_t disposition, uint32_t share);
direct_file* direct_file_open_w(const char16_t* path, uint32_t access, uint32_t disposition, uint32_t share);
// Creates or truncates for writing.
direct_file* direct_file_create_a(const char* path);
direct_file* direct_file_create_w(const char16_t* path);

// Bytes moved (0 for a count of 0), -1 on failure.
int64_t direct_file_read(direct_file* file, void* buffer, uint32_t count);
int64_t direct_file_write(direct_file* file, const void* buffer, uint32_t count);
// origin 0 from the start, any other value from the current position; the new position or -1.
int64_t direct_file_seek(direct_file* file, int64_t offset, uint32_t origin);
int64_t direct_file_tell(direct_file* file);
int64_t direct_file_size(direct_file* file);
// 0, or E_FAIL for a null record or one holding -1.
uint32_t direct_file_flush(direct_file* file);
// Closes and frees the record. 0; E_FAIL for null, for a record holding -1 (freed too) and when the
// system reports that the close failed (the record is freed all the same).
uint32_t direct_file_close(direct_file* file);

// Directories and files; true on success.
bool dir_make(const char* path, bool recursive);
bool dir_make_w(const char16_t* path, bool recursive);
bool dir_delete(const char* path);
bool dir_delete_w(const char16_t* path);
bool file_delete(const char* path);
bool file_delete_w(const char16_t* path);
// Fails when the destination exists unless overwrite is set.
bool file_copy(const char* source, const char* destination, bool overwrite);
bool file_copy_w(const char16_t* source, const char16_t* destination, bool overwrite);
// Renames, copying across volumes; an existing destination is replaced only with the replace flag.
bool file_move_a(const char* source, const char* destination, bool replace);
bool file_move_w(const char16_t* source, const char16_t* destination, bool replace);
// True for an existing file or directory.
bool path_exists(const char* path);
bool path_exists_w(const char16_t* path);

// Absolute paths of a formatted path (expanded into 260 characters first). The result is the path made
// absolute with "." and ".." resolved; empty when it does not fit 260 characters (or the buffer).
packed_string full_path(const char* format, ...);
packed_string vfull_path(const char* format, va_list args);
packed_wstring full_path_w(const char16_t* format, ...);
packed_wstring vfull_path_w(const char16_t* format, va_list args);
char* full_path_to(char* buffer, uint32_t size, const char* format, ...);
char* vfull_path_to(char* buffer, uint32_t size, const char* format, va_list args);
char16_t* full_path_to_w(char16_t* buffer, uint32_t length, const char16_t* format, ...);
char16_t* vfull_path_to_w(char16_t* buffer, uint32_t length, const char16_t* format, va_list args);

}  // namespace vqd
