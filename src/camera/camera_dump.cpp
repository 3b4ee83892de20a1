/*
 * Turns a record of test-camera views into text and stores it below a chosen output folder. Paths
 * are checked before they are joined to the root, and the text is formatted completely in memory
 * before anything is created on disk. Writing goes through a temporary file, so a failed step does
 * not leave a half-written target.
 */
#include "src/camera/camera_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/file_util.h"
#include "platform/os/known_folder.h"

namespace {
namespace camera_dump {

constexpr const char* kDefaultRootBelowData = "zelk4/developer_output";
// Indexed by view type minus kFirstType, so the order is fixed; the bound of 6 in
// CameraDumpTypeName must match the number of names.
const char* const kTypeNames[] = {"pan", "fixed", "path", "straight", "quad", "square"};
constexpr int32_t kFirstType = 15;

// The folder set by CameraDumpSetOutputRoot, empty for the default one.
std::string& ChosenRoot() {
    static std::string root;
    return root;
}

// The developer-output folder: the chosen one, else "zelk4/developer_output" in the user's local data
// folder (empty, so that nothing is written, when the user has none). Never the working folder, which may
// be the installed game's.
const std::string& Root() {
    static std::string root;
    // Worked out again on each call, so a changed root takes effect at once. The shared string is
    // rewritten too: a pointer from CameraDumpOutputRoot should be used or copied before the next
    // call that needs the root.
    root = ChosenRoot();
    if (root.empty()) {
        const std::string data = plat::os::known_folder_path(plat::os::KnownFolder::LocalAppData);
        if (!data.empty()) root = data + "/" + kDefaultRootBelowData;
    }
    return root;
}

// A path component the dump may use: not empty, no separators, no drive colon, no "..".
bool IsSafeComponent(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strpbrk(name, "/\\:") != nullptr) return false;
    // Two dots are refused anywhere, so a name such as "a..b" fails as well.
    return std::strstr(name, "..") == nullptr;
}

// A relative path the writer accepts: not empty, not absolute, no back-slashes, no drive colon, no "..".
bool IsSafeRelativePath(const char* path) {
    if (path == nullptr || path[0] == '\0' || path[0] == '/') return false;
    if (std::strpbrk(path, "\\:") != nullptr) return false;
    return std::strstr(path, "..") == nullptr;
}

bool Append(char* out, size_t size, size_t* used, const char* format, ...) __attribute__((format(printf, 4, 5)));
bool Append(char* out, size_t size, size_t* used, const char* format, ...) {
    if (*used >= size) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + *used, size - *used, format, args);
    va_end(args);
    // vsnprintf returns the length it needed without the terminator, so a result equal to the
    // space left was already cut short. With 6 bytes left, 5 characters fit and 6 fail. *used
    // moves only on success.
    if (n < 0 || static_cast<size_t>(n) >= size - *used) return false;
    *used += static_cast<size_t>(n);
    return true;
}

}  // namespace camera_dump
}  // namespace

const char* CameraDumpTypeName(int32_t viewType) {
    // Type 15 gives index 0 and 20 gives 5; 14 gives -1 and is answered with null.
    const int32_t index = viewType - camera_dump::kFirstType;
    return index >= 0 && index < 6 ? camera_dump::kTypeNames[index] : nullptr;
}

void CameraDumpSetOutputRoot(const char* root) { camera_dump::ChosenRoot() = root != nullptr ? root : ""; }

const char* CameraDumpOutputRoot() { return camera_dump::Root().c_str(); }

bool CameraDumpFormatPath(char* out, size_t size, const char* stageName, const char* areaName, int32_t fileNumber) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (!camera_dump::IsSafeComponent(stageName) || !camera_dump::IsSafeComponent(areaName)) return false;
    // Keeps the number to the two digits of the file name. Area "a", stage "st01" and number 3
    // give "middle_file/stage/st01/ast0103.ocm".
    if (fileNumber < 0 || fileNumber > 99) return false;
    const int n = std::snprintf(out, size, "middle_file/stage/%s/%s%s%02d.ocm", stageName, areaName, stageName,
                                fileNumber);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

size_t CameraDumpFormat(char* out, size_t size, const CameraDumpRecord& record) {
    const char* name = CameraDumpTypeName(record.viewType);
    // The view count is checked before the loop because it bounds the reads from record.views.
    if (out == nullptr || size == 0 || name == nullptr || record.viewCount > kCameraDumpMaxViews) return 0;
    size_t used = 0;
    bool ok = camera_dump::Append(out, size, &used, "id=%02d\r\n", record.fileNumber) &&
              camera_dump::Append(out, size, &used, "name=%s\r\n", name);
    // The first piece that does not fit clears ok, which ends both the chain and the loop.
    for (uint32_t i = 0; ok && i < record.viewCount; ++i) {
        const CameraDumpView& v = record.views[i];
        ok = camera_dump::Append(out, size, &used, "cam=%d\r\n", static_cast<int>(i)) &&
             camera_dump::Append(out, size, &used, "pers=%f\r\n", static_cast<double>(v.fovDegrees)) &&
             camera_dump::Append(out, size, &used, "px=%f\r\npy=%f\r\npz=%f\r\n", static_cast<double>(v.eye[0]),
                                 static_cast<double>(v.eye[1]), static_cast<double>(v.eye[2])) &&
             camera_dump::Append(out, size, &used, "ix=%f\r\niy=%f\r\niz=%f\r\n", static_cast<double>(v.target[0]),
                                 static_cast<double>(v.target[1]), static_cast<double>(v.target[2]));
    }
    // Partial text is dropped, so a caller sees either a whole dump or an empty string.
    if (!ok) {
        out[0] = '\0';
        return 0;
    }
    return used;
}

bool CameraDumpWrite(const char* relativePath, const CameraDumpRecord& record) {
    if (!camera_dump::IsSafeRelativePath(relativePath)) return false;
    // A dump needing more than 1023 characters formats to length 0 and is refused before any
    // folder is made.
    char text[1024];
    const size_t length = CameraDumpFormat(text, sizeof text, record);
    if (length == 0) return false;
    const std::string& root = camera_dump::Root();
    if (root.empty()) return false;
    const std::string target = root + "/" + relativePath;
    const size_t slash = target.rfind('/');
    // The folder is everything before the last slash, including the stage's own subfolders.
    if (slash == std::string::npos || !vqd::dir_make(target.substr(0, slash).c_str(), true)) return false;
    const std::string temporary = target + ".tmp";
    vqd::direct_file* file = vqd::direct_file_create_a(temporary.c_str());
    if (file == nullptr) return false;
    const bool written = vqd::direct_file_write(file, text, static_cast<uint32_t>(length)) ==
                         static_cast<int64_t>(length);
    // Closed even after a failed write, so the handle is released before the file is renamed or
    // deleted.
    const bool closed = vqd::direct_file_close(file) == 0;
    // The rename is tried only after a full write and a good close; until then an existing dump
    // stays as it was.
    if (!written || !closed || !vqd::file_move_a(temporary.c_str(), target.c_str(), true)) {
        vqd::file_delete(temporary.c_str());
        return false;
    }
    return true;
}

int32_t CameraDumpExists(const char* relativePath) {
    // A refused path and a missing root both answer 0, the same as a file that is not there.
    if (!camera_dump::IsSafeRelativePath(relativePath)) return 0;
    const std::string& root = camera_dump::Root();
    if (root.empty()) return 0;
    const std::string target = root + "/" + relativePath;
    return vqd::path_exists(target.c_str()) ? 1 : 0;
}
