// The virtual file tree: mount points of archives by path, and the lookup that tells whether a path is
// served by a mounted archive, lies below one that lacks it, or belongs to the disk. Folders hold their
// child folders and the archives mounted in them, both keyed by 64-byte lower-case names; the archive
// lock of the library context guards the whole tree.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

class csl_archive;

constexpr uint32_t kVfsNameBytes = 64;
constexpr uint32_t kVfsMaxComponents = 32;
constexpr uint32_t kVfsFail = 0x80004005;  // E_FAIL

// One folder of the tree.
struct alignas(16) mount_node {
    avl_link link;                // member of the parent's child-folder tree
    char name[kVfsNameBytes];     // NUL-padded, lower-case
    mount_node* parent;           // null for the root
    int32_t reference_count;
    uint64_t children;            // root of the child-folder tree
    uint64_t archives;            // root of the archive tree

    // A new child of parent (inserted into its child tree, which adds the child reference to parent), or
    // null when memory runs out or the name is taken. A null parent makes a root ("." and no parent).
    static mount_node* create(mount_node* parent, const char* name);
};

// Components of a path as 64-byte cells; room for kVfsMaxComponents.
struct path_components {
    uint32_t count;
    char names[kVfsMaxComponents][kVfsNameBytes];
};

// A path as its folder components and its last component.
struct path_record {
    char last[kVfsNameBytes];
    path_components folders;
};

// Appends the components of a '/'-separated text (empty and "." components skipped; each cut to 63
// characters, NUL-padded and lower-cased). The new count, or -1 when the array would overflow (the
// components that fit are kept).
int32_t path_split(path_components* array, const char* text);
// Fills the record from the path (one trailing '/' removed). False when the folders overflow.
bool path_record_build(path_record* record, const char* path);

// 0: served by an archive (its handle and the file's index are stored); 1: below a mounted archive that
// lacks it (the archive's handle is stored); -1: not in any archive. Either out pointer may be null. The
// path is normalised first. A path of more components than kVfsMaxComponents is never served (0): it gives
// 1 where its walk ends at an archive that is not transparent, or runs out of components inside the tree.
int32_t vfs_find(uint32_t* archive, uint32_t* file_index, const char* path);
// As vfs_find on a path that is already normal.
int32_t vfs_lookup(uint32_t* archive, uint32_t* file_index, const char* path);
// Enters the archive under its name into the folder the components name: 0, or E_FAIL when it is already
// in the tree, the name is taken in that folder, or memory runs out (folders made for it are freed).
uint32_t vfs_enter(csl_archive* archive, const path_components* folders);
// Takes the archive out of the tree: 0, or E_FAIL when it is not in it.
uint32_t vfs_leave(csl_archive* archive);
// The archive mounted under exactly that path, or null; no reference is taken.
csl_archive* archive_is_mounted(const path_record* record);
// The folder index inside the archive that the path names (the archive's own name stands at the component
// after its mount folders); E_FAIL when the path does not reach into the archive. Written to *folder.
uint32_t archive_find_folder(csl_archive* archive, const char* path, uint32_t* folder);
// The child folder / the archive of that 64-byte name in a folder, or null (caller holds the lock).
mount_node* vfs_child(mount_node* node, const char* name);
csl_archive* vfs_archive_in(mount_node* node, const char* name);
// The tree's root folder (created with count 0 when absent and create is set), under the archive lock.
mount_node* vfs_root(bool create);

// The archive lock taken shared for a lookup. A thread that already holds it exclusively takes it again
// recursively instead (a shared take would wait for itself): the result says which, for the unlock.
bool archive_lock_shared();
void archive_unlock_shared(bool recursive);
// The archive lock taken exclusively and re-entrantly.
void archive_lock();
void archive_unlock();

}  // namespace vqd
