/*
 * Mounts delivered packs into the virtual file tree and enumerates what they hold. A load ends in
 * OnLoaded, which mounts the buffer; from there one kind walks the folder tree recursively and
 * hands each member path to a virtual hook, while the motion kind keeps an iterator open on the
 * top folder and gives out entries on request. The mount handle is the shared state: 0 means not
 * mounted, and the later steps do nothing then. Teardown goes the opposite way, with iterators
 * closed before the mount and the mount released before its file.
 */
#include "src/file/file_archive.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/file_request.h"
#include "engine/system/par_archive.h"
#include "port/utf8_file.h"
#include "src/file/file_manager.h"

namespace {
namespace file_archive_walk {

// Joins folder and name with one '/' into out (260 characters): false when it does not fit.
bool Join(char* out, const char* folder, const char* name) {
    // The limit leaves room for the terminator, which the b + 1 in the last copy brings along, so
    // the longest result has 259 characters. An empty folder still gives a slash: "" and "a" make
    // "/a".
    const size_t a = std::strlen(folder);
    const size_t b = std::strlen(name);
    if (a + 1 + b >= vqd::kPathChars) return false;
    std::memcpy(out, folder, a);
    out[a] = '/';
    std::memcpy(out + a + 1, name, b + 1);
    return true;
}

// Folders a walk may open: a pack's folders are a tree, so a sound pack never needs more than it has.
uint32_t FolderBudget(uint32_t archive) {
    // The acquired archive must be released again once its count is read. A budget of 0 makes the
    // walk return at once.
    vqd::csl_archive* a = vqd::archive_acquire(archive);
    if (a == nullptr) return 0;
    const uint32_t folders = a->folder_total;
    a->release();
    return folders;
}

}  // namespace file_archive_walk
}  // namespace

// ---- CFileArchiveBase

CFileArchiveBase::CFileArchiveBase(const char* path, uint32_t category, const char* mountName, uint32_t mode,
                                   int32_t loadNow, bool indexOnlyArg, void* callerBuffer, uint32_t callerSize)
    : CFileBase(path, category, mode, 0, loadNow, indexOnlyArg, callerBuffer, callerSize, false),
      indexOnly(indexOnlyArg) {
    // Without a mount name the pack is mounted under its own path with the extension removed; a
    // null path counts as empty.
    if (mountName != nullptr) {
        FormatPathBuffer(mountPath, mountName);
    } else {
        char stem[vqd::kPathChars];
        vqd::path_get_part(stem, vqd::kPathChars, path != nullptr ? path : "", vqd::kPathNoExtension);
        FormatPathBuffer(mountPath, stem);
    }
}

// An index-only mount works over the open file, so it has to go before the close is queued. The
// base destructor runs after this body, so the pack's buffer is still there during the unmount.
CFileArchiveBase::~CFileArchiveBase() {
    if (mountHandle != 0) {
        vqd::archive_unmount(mountHandle);
        mountHandle = 0;
    }
    if (indexOnly && fileHandle != 0) {
        vqd::file_request_close(fileHandle, nullptr, 0, kArchiveCloseQueue);
        fileHandle = 0;
    }
}

void CFileArchiveBase::OnLoaded(uint32_t, int32_t, uint32_t) { OnMounted(); }

void CFileArchiveBase::OnMounted() {
    if (result != 1 || buffer == nullptr) return;
    // An index-only pack is mounted over its open file; without that file it cannot be.
    if (indexOnly && fileHandle == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // An in-memory pack is mounted without a file handle and with the on-memory flag. The mount
    // keeps using the buffer, which therefore has to outlive it.
    mountHandle = indexOnly ? vqd::archive_mount(mountPath, buffer, size, fileHandle, 0)
                            : vqd::archive_mount(mountPath, buffer, size, 0, vqd::kArchiveOnMemory);
    vqd::heap_pop_category();
}

// ---- CFileArchive

CFileArchive::CFileArchive(const char* path, uint32_t category, const char* mountName, uint32_t mode, int32_t loadNow,
                           bool indexOnlyArg, bool registerMembersArg, void* callerBuffer, uint32_t callerSize)
    : CFileArchiveBase(path, category, mountName, mode, loadNow, indexOnlyArg, callerBuffer, callerSize),
      registerMembers(registerMembersArg) {}

// A mount that fails needs no test here, because RegisterAll returns on a zero handle.
void CFileArchive::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    OnMounted();
    if (registerMembers) RegisterAll();
}

void CFileArchive::RegisterMembers(const char*) {}

void CFileArchive::RegisterAll() {
    // Before the pack arrives this only sets the flag, and OnLoaded calls back in once it is
    // mounted. After an in-memory pack has been walked and unmounted, a further call stops at the
    // zero handle, so the hook is not run twice.
    if (!registerMembers && !IsLoaded()) {
        registerMembers = true;
        return;
    }
    if (mountHandle == 0) return;
    WalkMembers("");
    // The members of a pack held in memory can be read only while it is mounted: unless the kind reads them
    // later itself, the pack lets its mount name go once the walk is over.
    if (!indexOnly && !KeepsMountAfterWalk()) {
        vqd::archive_unmount(mountHandle);
        mountHandle = 0;
    }
    // This closing call comes after the unmount, so a kind that wants to read members during it
    // must keep its mount. It is made even when the walk found no member.
    RegisterMembers(nullptr);
}

void CFileArchive::WalkMembers(const char* subPath) {
    // Each walk starts with a fresh budget, and the recursion shares it through the pointer.
    uint32_t budget = file_archive_walk::FolderBudget(mountHandle);
    Walk(subPath != nullptr ? subPath : "", 0, &budget);
}

void CFileArchive::Walk(const char* subPath, uint32_t depth, uint32_t* budget) {
    using namespace file_archive_walk;
    // A folder listed under itself (or under one of its children) would walk for ever: every folder is
    // opened at most once per folder the pack has, and the depth stays within what a path can hold.
    if (*budget == 0 || depth >= vqd::kPathChars / 2) return;
    // Spent before the folder is opened, so a folder whose path is too long or that fails to open
    // uses up one as well.
    --*budget;
    char folder[vqd::kPathChars];
    if (subPath[0] == '\0') {
        // The leading slash is dropped in the other branch because sub-paths built from the top
        // folder start with one: with the mount path "m", "/a" gives "m/a" and not "m//a".
        std::memcpy(folder, mountPath, sizeof folder);
    } else if (!Join(folder, mountPath, subPath[0] == '/' ? subPath + 1 : subPath)) {
        return;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    const uint32_t iterator = vqd::archive_dir_open(mountHandle, folder);
    vqd::heap_pop_category();
    if (iterator == 0) return;
    vqd::archive_dir_entry entry{};
    uint32_t kind = 0;
    while (vqd::archive_dir_read(iterator, &entry) == 0) {
        // The kind carries over from entry to entry: kinds 2, 0, 1, 0 read as two folders and then
        // two files. Entries before the first known kind are ignored.
        if (entry.kind == 1 || entry.kind == 2) kind = entry.kind;
        char next[vqd::kPathChars];
        if (kind == 1) {
            if (Join(next, folder, entry.name)) RegisterMembers(next);
        } else if (kind == 2) {
            // The recursion passes paths relative to the mount path, while the hook above gets
            // full ones. This folder's iterator stays open meanwhile, and each level closes its
            // own.
            if (subPath[0] == '\0' ? Join(next, "", entry.name) : Join(next, subPath, entry.name))
                Walk(next, depth + 1, budget);
        }
    }
    vqd::archive_dir_close(iterator);
}

void* CFileArchive::ReadMember(const char* memberPath, uint32_t category, uint32_t* size) {
    *size = 0;
    if (g_pFileManager == nullptr) return nullptr;
    int32_t got = 0;
    void* data = g_pFileManager->LoadWholeFile(memberPath, category, true, false, nullptr, kFileSizeNoLimit, &got, true);
    // An empty member counts as a failed read: its buffer is freed here, and the size stays at the
    // 0 set on entry.
    if (data == nullptr || got <= 0) {
        vqd::heap_free(data);
        return nullptr;
    }
    *size = static_cast<uint32_t>(got);
    return data;
}

// Compares bytes, so case matters, and ext must have at least three characters. For "pack/a.gmd",
// 10 characters long, the comparison starts at offset 7.
bool CFileArchive::HasExtension(const char* memberPath, const char* ext) {
    if (memberPath == nullptr) return false;
    const size_t n = std::strlen(memberPath);
    return n >= 4 && std::memcmp(memberPath + n - 3, ext, 3) == 0;
}

// ---- CFileArchiveHead

CFileArchiveHead::CFileArchiveHead(const char* path, uint32_t category, const char* mountName, uint32_t mode)
    : CFileArchiveBase(path, category, mountName, mode, 0, true, nullptr, 0) {}

// ---- CFileArchiveMotion

CFileArchiveMotion::CFileArchiveMotion(const char* path, uint32_t category, const char* mountName, uint32_t mode,
                                       int32_t loadNow, bool indexOnlyArg, int32_t, void* callerBuffer,
                                       uint32_t callerSize)
    : CFileArchiveBase(path, category, mountName, mode, loadNow, indexOnlyArg, callerBuffer, callerSize) {}

// Runs before the base destructor, so the iterator is closed while the pack is still mounted.
CFileArchiveMotion::~CFileArchiveMotion() {
    if (directory != 0) {
        vqd::archive_dir_close(directory);
        directory = 0;
    }
}

void CFileArchiveMotion::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    OnMounted();
    if (mountHandle == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    directory = vqd::archive_dir_open(mountHandle, mountPath);
    vqd::heap_pop_category();
}

// Reads forward through the one iterator opened on load, so the entries can be gone through once.
// A null entry or a pack that did not mount gives the same false as the end of the folder.
bool CFileArchiveMotion::NextEntry(ArchiveMemberEntry* entry) {
    if (entry == nullptr || directory == 0) return false;
    vqd::archive_dir_entry e{};
    if (vqd::archive_dir_read(directory, &e) != 0) return false;
    // Any other kind leaves kindFlag alone, so a caller who passes the same entry again keeps the
    // last known kind, as in Walk.
    if (e.kind == 1) entry->kindFlag = 1;
    if (e.kind == 2) entry->kindFlag = 0;
    entry->nameLength = e.name_length;
    std::memcpy(entry->name, e.name, sizeof entry->name);
    return true;
}
