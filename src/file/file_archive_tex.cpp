/*
 * Builds one list node per member during the walk and keeps the resulting textures until the
 * archive is destroyed. A node owns either a texture handle, made from bytes that are freed again
 * at once, or a CFileTexture loader that holds the handle itself. Lookups ask the graphics layer
 * for a name key and then accept the answer only if a node of this list owns it. A null member
 * path ends the walk and lets the pack's own buffer go.
 */
#include "src/file/file_archive_tex.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "src/file/file_manager.h"
#include "src/file/file_texture.h"

namespace {
namespace file_archive_tex {

constexpr const char* kSource = "src/file/file_archive_tex";
constexpr int kNodeLine = 100;

ArchiveTextureNode* NewNode() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* node = static_cast<ArchiveTextureNode*>(vqd::heap_alloc_aligned_tagged(sizeof(ArchiveTextureNode), 16, kSource, kNodeLine));
    vqd::heap_pop_category();
    // The heap block is raw memory, so each field is set here. The handle starts at -1 because 0
    // counts as a real handle in the destructor and in lookups.
    if (node != nullptr) *node = {-1, nullptr, nullptr};
    return node;
}

}  // namespace file_archive_tex
}  // namespace

CFileArchiveTex::CFileArchiveTex(const char* path, uint32_t category, uint32_t flags, const char* mountName,
                                 int32_t loadNow, bool indexOnlyArg, bool registerMembersArg, void* callerBuffer,
                                 uint32_t callerSize)
    : CFileArchive(path, category, mountName, kFileLoadAlloc, loadNow, indexOnlyArg, registerMembersArg, callerBuffer,
                   callerSize),
      textureFlags(flags) {}

CFileArchiveTex::~CFileArchiveTex() {
    for (ArchiveTextureNode* node = first; node != nullptr;) {
        // Read before the node is freed. Deleting a null loader does nothing, so nodes of both
        // sorts take the same path.
        ArchiveTextureNode* next = node->next;
        if (node->texture != -1) vqd::gs_release_texture(node->texture);
        delete node->loader;
        vqd::heap_free(node);
        node = next;
    }
    first = last = nullptr;
}

int32_t CFileArchiveTex::FindTexture(const char* name) const {
    if (name == nullptr || name[0] == '\0') return -1;
    return FindTextureByKey(vqd::cgs_texture_path_key(name).bytes);
}

int32_t CFileArchiveTex::FindTextureByKey(const uint8_t* key) const {
    if (key == nullptr) return -1;
    // Searches all registered textures, not just this pack's. If it finds handle 7 while the nodes
    // own 3 and 5, the loop below ends in -1.
    const int32_t id = vqd::gs_find_resource_by_key(key, textureFlags);
    if (id < 0) return -1;
    // Only a texture this pack made: another pack's texture of the same name is not its icon.
    for (const ArchiveTextureNode* node = first; node != nullptr; node = node->next) {
        const int32_t own = node->texture != -1 ? node->texture : node->loader != nullptr ? node->loader->texture : -1;
        if (own == id) return id;
    }
    return -1;
}

// Keeps the nodes in member order. The new node's next must already be null, as NewNode leaves it,
// or the list would not end there.
void CFileArchiveTex::Append(ArchiveTextureNode* node) {
    if (last != nullptr) {
        last->next = node;
    } else {
        first = node;
    }
    last = node;
}

void CFileArchiveTex::FinishWalk() {
    // An index-only pack keeps its buffer, and a caller's buffer is not ours to free. Clearing the
    // pointer stops the base destructor from freeing it twice and makes later hook calls return
    // early.
    if (!indexOnly && !externalBuffer) {
        vqd::heap_free(buffer);
        buffer = nullptr;
    }
    if (g_pFileManager != nullptr) g_pFileManager->m_yieldFlag = 1;
}

void CFileArchiveTex::RegisterMembers(const char* memberPath) {
    using namespace file_archive_tex;
    if (result != 1 || buffer == nullptr) return;
    if (memberPath == nullptr) {
        FinishWalk();
        return;
    }
    ArchiveTextureNode* node = NewNode();
    if (node == nullptr) return;
    if (!indexOnly) {
        int32_t got = 0;
        void* bytes = g_pFileManager != nullptr
                          ? g_pFileManager->LoadWholeFile(memberPath, vqd::eHEAP_CATEGORY_READBUF, false, false, nullptr,
                                                          kFileSizeNoLimit, &got, true)
                          : nullptr;
        // A member that cannot be read still gets its node, with texture -1, which lookups and the
        // destructor pass over.
        if (bytes != nullptr && got > 0) node->texture = FileCreateTexture(bytes, static_cast<size_t>(got), memberPath, textureFlags);
        vqd::heap_free(bytes);
    } else {
        // The member's path as the caller named the pack: as many leading characters skipped as the
        // caller's path starts into the loader's path.
        const size_t shift = requestedPath != nullptr ? static_cast<size_t>(requestedPath - path) : 0;
        // If path is "root/data/a.par" and requestedPath starts at "data", shift is 5 and
        // "root/data/a/x" becomes "data/a/x". A member path shorter than the shift is used whole,
        // so the pointer cannot pass its end.
        const char* member = shift <= std::strlen(memberPath) ? memberPath + shift : memberPath;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        node->loader = new CFileTexture(member, heapCategory, textureFlags, true, 1, 0, 0, false);
        vqd::heap_pop_category();
        // Blocks until the loader is done, so its texture can be found as soon as the node is in
        // the list.
        node->loader->WaitLoaded();
    }
    Append(node);
}
