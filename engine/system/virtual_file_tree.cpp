/*
 * Maps paths to mounted archives through a tree of folder nodes, each holding an AVL tree of child
 * folders and another of archives. vfs_enter builds the folders down to a mount point, and
 * vfs_leave removes them once their reference counts reach zero. vfs_lookup splits a path into
 * fixed-size lower-case names and walks down from the root, trying archives on the way. The root
 * and the lock word live in the library context; lookups hold the lock shared, changes hold it
 * exclusively. vfs_root, vfs_child and vfs_archive_in take no lock, so their caller must hold it.
 */
#include "engine/system/virtual_file_tree.h"

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/base/path.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"

namespace vqd {

namespace {

// Results of a lookup: no archive serves or blocks the path, an archive holds the file, or the
// path is refused because an archive that is not transparent covers it or it is too deep to
// decide.
constexpr int32_t kNotInArchive = -1;
constexpr int32_t kServed = 0;
constexpr int32_t kBelowArchive = 1;

uint32_t* lock_word() { return &g_library_context->archive_lock.word; }

// Compares the whole cell, bytes after the terminator included, so both names must be zero-padded
// and lower-cased as copy_name leaves them. A short string literal must not be passed here, since
// the compare would read past its end.
int compare_names(const char* a, const char* b) { return std::memcmp(a, b, kVfsNameBytes); }

struct folder_traits {
    using node_type = mount_node;
    using key_type = const char*;
    static avl_link* link(mount_node* n) { return &n->link; }
    static const char* key(mount_node* n) { return n->name; }
    static int compare(const char* key, const mount_node* n) { return compare_names(key, n->name); }
};
using folder_tree = avl_tree<folder_traits>;

struct archive_traits {
    using node_type = csl_archive;
    using key_type = const char*;
    static avl_link* link(csl_archive* a) { return &a->link; }
    static const char* key(csl_archive* a) { return a->name; }
    static int compare(const char* key, const csl_archive* a) { return compare_names(key, a->name); }
};
using archive_tree = avl_tree<archive_traits>;

mount_node* find_child(mount_node* node, const char* name) {
    avl_path path;
    return folder_tree::find(&node->children, name, path);
}

csl_archive* find_archive(mount_node* node, const char* name) {
    avl_path path;
    return archive_tree::find(&node->archives, name, path);
}

void free_node(mount_node* node) { g_library_context->current_allocator->free(node); }

// Drops one reference of a node; at zero the node leaves its parent (dropping the parent's child
// reference in turn) or, for the root, the context.
void node_release(mount_node* node) {
    // A node counts one reference per child folder, one per mount whose path passes through it and
    // one per archive mounted in it. With a single archive in a/b, the root and a stand at 2 and b
    // at 1. Releasing b frees it and takes a to 1; the caller's own release of a then frees a and
    // takes the root to 1.
    while (node != nullptr) {
        if (--node->reference_count > 0) return;
        mount_node* parent = node->parent;
        if (parent == nullptr) {
            g_library_context->vfs_root = nullptr;
        } else {
            avl_path path;
            // The find is run for the path it records, which erase needs; its result is the node
            // already at hand.
            folder_tree::find(&parent->children, node->name, path);
            folder_tree::erase(&parent->children, node, path);
        }
        free_node(node);
        node = parent;
    }
}

void copy_name(char* cell, const char* text, size_t length) {
    // Longer names are cut to leave room for the zero, so two names that differ only after the cut
    // count as the same. Only ASCII letters are lower-cased.
    if (length > kVfsNameBytes - 1) length = kVfsNameBytes - 1;
    std::memset(cell, 0, kVfsNameBytes);
    for (size_t i = 0; i < length; ++i) {
        const char ch = text[i];
        cell[i] = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + ('a' - 'A')) : ch;
    }
}

// The lookup proper, under the lock.
int32_t lookup_locked(uint32_t* archive_out, uint32_t* file_out, const path_components& parts) {
    auto* root = static_cast<mount_node*>(g_library_context->vfs_root);
    if (root == nullptr) return kNotInArchive;
    // The last component is the file name and never names an archive here. The count must be at
    // least 1 or this would wrap; vfs_lookup returns early for an empty path.
    const uint32_t n = parts.count - 1;
    mount_node* node = root;
    for (uint32_t i = 0; i < n; ++i) {
        csl_archive* archive = find_archive(node, parts.names[i]);
        uint32_t index = 0;
        // The archive searches from the component after its own name. For data/chara/x.bin,
        // archive data in the root is asked for chara/x.bin first, then archive chara in folder
        // data for x.bin.
        if (archive != nullptr && archive->find_file(&parts, i + 1, &index) == 0) {
            if (archive_out != nullptr) *archive_out = archive->handle;
            if (file_out != nullptr) *file_out = index;
            return kServed;
        }
        // An archive that lacks the file does not end the walk while a mount folder of the same
        // name exists, because an archive mounted deeper may still serve it. Only where the
        // folders end does an archive that is not transparent refuse the path.
        mount_node* child = find_child(node, parts.names[i]);
        if (child != nullptr) {
            node = child;
            continue;
        }
        if (archive != nullptr && !(archive->flags & kArchiveTransparent)) {
            if (archive_out != nullptr) *archive_out = archive->handle;
            return kBelowArchive;
        }
        return kNotInArchive;
    }
    return kNotInArchive;
}

// A path with more components than the array holds (its first kVfsMaxComponents, all folders, are in
// parts) cannot be served by an archive, but it must not reach the disk from below an archive that
// shadows it: the walk goes as the lookup's does and ends the same way where the tree ends. A path that
// still lies in the tree when the held components run out may lie below a mount too deep to name: it
// is refused (with the last archive passed that is not transparent, if any).
int32_t deep_lookup_locked(uint32_t* archive_out, const path_components& parts) {
    auto* root = static_cast<mount_node*>(g_library_context->vfs_root);
    if (root == nullptr) return kNotInArchive;
    mount_node* node = root;
    csl_archive* shadow = nullptr;
    for (uint32_t i = 0; i < parts.count; ++i) {
        csl_archive* archive = find_archive(node, parts.names[i]);
        const bool opaque = archive != nullptr && !(archive->flags & kArchiveTransparent);
        mount_node* child = find_child(node, parts.names[i]);
        if (child == nullptr) {
            // An archive remembered from a higher level does not count here: as in lookup_locked,
            // only the one at the point where the folders end decides.
            if (!opaque) return kNotInArchive;
            shadow = archive;
            break;
        }
        if (opaque) shadow = archive;
        node = child;
    }
    // Handle 0 tells the caller that the path is refused without an archive to name. The file
    // index is not written for any refused path.
    if (archive_out != nullptr) *archive_out = shadow != nullptr ? shadow->handle : 0;
    return kBelowArchive;
}

}  // namespace

// ---- lock

bool archive_lock_shared() {
    uint32_t* w = lock_word();
    // A thread that already holds the lock exclusively would wait for itself if it asked for a
    // shared hold, so it nests its exclusive hold instead. The result says which kind was taken
    // and must be handed to archive_unlock_shared.
    const uint32_t me = lock_detail::owner_index();
    if ((lock_detail::load(w) >> 16) == me) {
        spin_lock_recursive(w);
        return true;
    }
    spin_lock_shared(w);
    return false;
}

void archive_unlock_shared(bool recursive) {
    if (recursive)
        spin_unlock_recursive(lock_word());
    else
        spin_unlock_read(lock_word());
}

// The exclusive hold is recursive, so a caller that already has it can still call vfs_enter or
// vfs_leave.
void archive_lock() { spin_lock_recursive(lock_word()); }
void archive_unlock() { spin_unlock_recursive(lock_word()); }

// ---- nodes

mount_node* mount_node::create(mount_node* parent, const char* name) {
    auto* node = static_cast<mount_node*>(g_library_context->current_allocator->allocate(sizeof(mount_node), 16));
    if (node == nullptr) return nullptr;
    // The new node starts with no references of its own. Whoever creates it must take one or
    // remove it again, as vfs_enter does on failure.
    std::memset(static_cast<void*>(node), 0, sizeof(mount_node));
    node->parent = parent;
    if (parent == nullptr) {
        node->name[0] = '.';
        return node;
    }
    // Copies a full cell, so name must point to kVfsNameBytes readable bytes. The root returns
    // before this, which is why vfs_root can pass a short literal.
    std::memcpy(node->name, name, kVfsNameBytes);
    if (!folder_tree::insert(&parent->children, node)) {
        free_node(node);
        return nullptr;
    }
    // The child's hold on its parent, given back when node_release frees the child.
    ++parent->reference_count;
    return node;
}

mount_node* vfs_root(bool create) {
    auto* root = static_cast<mount_node*>(g_library_context->vfs_root);
    if (root == nullptr && create) {
        root = mount_node::create(nullptr, ".");
        g_library_context->vfs_root = root;
    }
    return root;
}

mount_node* vfs_child(mount_node* node, const char* name) { return node != nullptr ? find_child(node, name) : nullptr; }
csl_archive* vfs_archive_in(mount_node* node, const char* name) {
    return node != nullptr ? find_archive(node, name) : nullptr;
}

// ---- paths

int32_t path_split(path_components* array, const char* text) {
    // Components are appended to what the array already holds, so callers set count to 0 first.
    // Empty and "." components are dropped, while ".." is kept as an ordinary name: "/a//./B" adds
    // "a" and "b".
    if (text == nullptr) return static_cast<int32_t>(array->count);
    const char* p = text;
    while (*p != '\0') {
        const char* start = p;
        while (*p != '\0' && *p != '/') ++p;
        const size_t length = static_cast<size_t>(p - start);
        if (*p == '/') ++p;
        if (length == 0 || (length == 1 && start[0] == '.')) continue;
        // On -1 the array still holds the first kVfsMaxComponents names, and deep_lookup_locked
        // relies on them.
        if (array->count >= kVfsMaxComponents) return -1;
        copy_name(array->names[array->count++], start, length);
    }
    return static_cast<int32_t>(array->count);
}

bool path_record_build(path_record* record, const char* path) {
    char copy[kPathChars];
    size_t length = path != nullptr ? strnlen(path, kPathChars - 1) : 0;
    if (length != 0) std::memcpy(copy, path, length);
    copy[length] = '\0';
    // A trailing slash would otherwise leave the last name empty. "data/Chara.par/" gives the
    // folder "data" and the last name "chara.par"; a path without a slash gives no folders, which
    // means the root.
    if (length != 0 && copy[length - 1] == '/') copy[--length] = '\0';
    record->folders.count = 0;
    char* slash = std::strrchr(copy, '/');
    if (slash == nullptr) {
        copy_name(record->last, copy, length);
        return true;
    }
    copy_name(record->last, slash + 1, std::strlen(slash + 1));
    *slash = '\0';
    return path_split(&record->folders, copy) >= 0;
}

// ---- lookup

int32_t vfs_find(uint32_t* archive, uint32_t* file_index, const char* path) {
    char normal[kPathChars];
    path_normalize(normal, kPathChars, path != nullptr ? path : "");
    return vfs_lookup(archive, file_index, normal);
}

int32_t vfs_lookup(uint32_t* archive, uint32_t* file_index, const char* path) {
    path_components parts;
    parts.count = 0;
    const int32_t count = path_split(&parts, path);
    if (count == 0) return kNotInArchive;
    const bool recursive = archive_lock_shared();
    // More components than the array holds: no archive serves it, but one may refuse it.
    const int32_t result = count < 0 ? deep_lookup_locked(archive, parts) : lookup_locked(archive, file_index, parts);
    archive_unlock_shared(recursive);
    return result;
}

// ---- entering and leaving

uint32_t vfs_enter(csl_archive* archive, const path_components* folders) {
    if (archive == nullptr || folders == nullptr) return kVfsFail;
    archive_lock();
    // An archive carries a single tree link and a single node pointer, so it can be mounted in one
    // place at a time.
    if (archive->flags & kArchiveInTree) {
        archive_unlock();
        return kVfsFail;
    }
    mount_node* node = vfs_root(true);
    if (node == nullptr) {
        archive_unlock();
        return kVfsFail;
    }
    // Each folder on the way takes a reference before the step below it; on failure the walk gives them
    // back from the deepest folder that took one.
    mount_node* stop = nullptr;
    bool ok = true;
    for (uint32_t i = 0; i < folders->count; ++i) {
        mount_node* child = find_child(node, folders->names[i]);
        // This is the mount's own reference on a folder it passes through. Creating a child adds a
        // second one to the same folder, so the two must be given back separately.
        ++node->reference_count;
        stop = node;
        if (child == nullptr) child = mount_node::create(node, folders->names[i]);
        if (child == nullptr) {
            ok = false;
            break;
        }
        node = child;
    }
    mount_node* const last = node;
    // The last folder takes its reference only after the insert has succeeded, so a folder just
    // made for this mount still stands at 0 if the insert fails.
    if (ok && !archive_tree::insert(&last->archives, archive)) ok = false;
    if (!ok) {
        if (last->reference_count == 0 && last->parent != nullptr) {
            // A folder made for this entry that holds nothing: it leaves its parent again.
            ++last->reference_count;
            node_release(last);
        }
        for (mount_node* n = stop; n != nullptr;) {
            // The parent is read first because the release may free n. The parent itself survives,
            // as it still has the reference this walk took on it.
            mount_node* parent = n->parent;
            node_release(n);
            n = parent;
        }
        // A root made for this entry alone goes again.
        auto* root = static_cast<mount_node*>(g_library_context->vfs_root);
        // The root is read from the context again because the walk above may already have freed
        // it. One made for a mount with no folders took no reference and is still there with a
        // count of 0.
        if (root != nullptr && root->reference_count == 0) {
            g_library_context->vfs_root = nullptr;
            free_node(root);
        }
        archive_unlock();
        return kVfsFail;
    }
    ++last->reference_count;
    archive->flags |= kArchiveInTree;
    archive->node = last;
    archive_unlock();
    return 0;
}

uint32_t vfs_leave(csl_archive* archive) {
    if (archive == nullptr) return kVfsFail;
    archive_lock();
    if (!(archive->flags & kArchiveInTree) || archive->node == nullptr) {
        archive_unlock();
        return kVfsFail;
    }
    mount_node* node = archive->node;
    avl_path path;
    // Fills the path that erase needs. The archive must leave the folder's tree before the
    // releases below, which may free that folder.
    archive_tree::find(&node->archives, archive->name, path);
    archive_tree::erase(&node->archives, archive, path);
    // The folder and each ancestor drop the reference this mount gave them.
    while (node != nullptr) {
        mount_node* parent = node->parent;
        node_release(node);
        node = parent;
    }
    archive->flags &= ~kArchiveInTree;
    archive->node = nullptr;
    archive_unlock();
    return 0;
}

// ---- queries

csl_archive* archive_is_mounted(const path_record* record) {
    const bool recursive = archive_lock_shared();
    csl_archive* found = nullptr;
    mount_node* node = static_cast<mount_node*>(g_library_context->vfs_root);
    // Only an exact mount point matches: a missing folder ends the walk with null, and archives
    // met on the way are not searched.
    for (uint32_t i = 0; node != nullptr && i < record->folders.count; ++i) node = find_child(node, record->folders.names[i]);
    if (node != nullptr) found = find_archive(node, record->last);
    archive_unlock_shared(recursive);
    return found;
}

uint32_t archive_find_folder(csl_archive* archive, const char* path, uint32_t* folder) {
    if (archive == nullptr || folder == nullptr) return kVfsFail;
    path_components parts;
    parts.count = 0;
    if (path_split(&parts, path) < 0) return kVfsFail;
    const bool recursive = archive_lock_shared();
    uint32_t result = kVfsFail;
    if (archive->node != nullptr) {
        // The archive's mount folders below the root, top down.
        const mount_node* chain[kVfsMaxComponents];
        uint32_t depth = 0;
        bool fits = true;
        // Going up through the parents gives the chain deepest first, hence the reversed index in
        // the compare below. For a mount in a/b the chain is b, a and the depth is 2.
        for (const mount_node* n = archive->node; n != nullptr && n->parent != nullptr; n = n->parent) {
            if (depth == kVfsMaxComponents) {
                fits = false;
                break;
            }
            chain[depth++] = n;
        }
        // The path must have at least one component beyond the mount folders, the one that stands
        // for the archive. With depth 2, a/b/x/c compares a and b, skips x and searches the
        // archive from component 3.
        if (fits && parts.count > depth) {
            bool same = true;
            for (uint32_t i = 0; i < depth && same; ++i) same = compare_names(parts.names[i], chain[depth - 1 - i]->name) == 0;
            // The component after the mount folders stands for the archive's own name and is not compared.
            if (same && archive->find_folder(&parts, depth + 1, parts.count, folder) == 0) result = 0;
        }
    }
    archive_unlock_shared(recursive);
    return result;
}

}  // namespace vqd
