/*
 * Builds an ordered array of texture handles from an archive and hands it to a texture bank.
 * RegisterMembers sends ".dds" members to TakeTexture and other members to TakeList, and a null
 * path ends the walk with BindBank. TakeList sizes the parallel arrays texture_names and
 * texture_handles, and LoadProjectArcStart fills in the names. TakeTexture then looks for a name
 * inside the member's path and stores the handle at that index. The list member therefore has to
 * come before the textures: while texture_count is 0 nothing matches and a texture is released
 * again.
 */
#include "src/file/file_cse.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/string_func.h"
#include "engine/gs/texture_handle.h"
#include "engine/system/debug_output.h"
#include "src/cse/texture_bank.h"
#include "src/file/file_manager.h"
#include "src/file/file_texture.h"

namespace {
namespace cse_texture_list {

constexpr const char* kSource = "src/file/file_cse";

// The line is not zero-terminated, so the search is bounded by length; fewer than 4 bytes never
// match. The test is case-sensitive and accepts ".dds" anywhere in the line, not just at its end.
bool IsTextureLine(const char* line, size_t length) {
    for (size_t i = 0; i + 4 <= length; ++i)
        if (std::memcmp(line + i, ".dds", 4) == 0) return true;
    return false;
}

// Calls visit(line, length) for every non-empty line ended by a line feed or a carriage return; bytes after
// the last break are no line.
template <typename Visit>
void ForEachLine(const char* text, uint32_t size, Visit visit) {
    // In "a.dds\r\nb.dds\n" the carriage return at 5 ends a line of 5 bytes and start becomes 6;
    // the line feed at 6 then finds i equal to start and yields nothing, so a CR LF pair makes no
    // empty line.
    uint32_t start = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        if (i > start) visit(text + start, static_cast<size_t>(i - start));
        start = i + 1;
    }
}

}  // namespace cse_texture_list
}  // namespace

CFileArchiveCSETex::CFileArchiveCSETex(const char* path, uint32_t category, uint32_t flags, uint32_t bankArg,
                                       void* projectArg)
    : CFileArchiveTex(path, category, flags, nullptr, 0, false, true), bank(bankArg), project(projectArg) {}

CFileArchiveCSETex::~CFileArchiveCSETex() { FreeTables(); }

// Frees memory only: texture references still held in the handle array must be given back
// beforehand, as TakeList does. The names are freed by texture_count, which must still be the
// count they were allocated with, so callers reset it afterwards.
void CFileArchiveCSETex::FreeTables() {
    if (texture_names != nullptr) {
        for (uint32_t i = texture_count; i-- > 0;) vqd::heap_free(texture_names[i]);
        vqd::heap_free(texture_names);
        texture_names = nullptr;
    }
    vqd::heap_free(texture_handles);
    texture_handles = nullptr;
}

void CFileArchiveCSETex::RegisterMembers(const char* memberPath) {
    // The closing call is handled ahead of the result check, so the bank is bound even when the
    // load failed, with whatever handles there are.
    if (memberPath == nullptr) {
        if (!externalBuffer) vqd::heap_free(buffer);
        buffer = nullptr;
        BindBank();
        return;
    }
    if (result != 1 || buffer == nullptr) return;
    if (std::strstr(memberPath, ".dds") != nullptr) {
        TakeTexture(memberPath);
    } else {
        TakeList(memberPath);
    }
}

void CFileArchiveCSETex::TakeTexture(const char* memberPath) {
    int32_t got = 0;
    void* bytes = g_pFileManager != nullptr ? g_pFileManager->LoadWholeFile(memberPath, vqd::eHEAP_CATEGORY_READBUF, false,
                                                                            false, nullptr, kFileSizeNoLimit, &got, true)
                                            : nullptr;
    if (bytes == nullptr || got <= 0) {
        vqd::heap_free(bytes);
        return;
    }
    const int32_t texture = FileCreateTexture(bytes, static_cast<size_t>(got), memberPath, textureFlags);
    vqd::heap_free(bytes);
    if (texture == -1) return;
    vqd::gs_set_texture_address(texture, 0, 0, -1);
    // Only the path is lowered; slot names are compared as the list spells them. strncpy writes no
    // terminator when the path fills the array, hence the explicit one.
    char lowered[vqd::kPathChars];
    std::strncpy(lowered, memberPath, sizeof lowered - 1);
    lowered[sizeof lowered - 1] = '\0';
    vqd::str_lower(lowered);
    for (uint32_t i = 0; i < texture_count; ++i) {
        // A slot matches when its name occurs anywhere in the path, and the first such slot in
        // list order wins. Empty names are passed over because strstr finds an empty string in any
        // path.
        if (texture_names[i][0] != '\0' && std::strstr(lowered, texture_names[i]) != nullptr) {
            // A later texture takes the slot over; the one it replaces is released rather than lost.
            if (texture_handles[i] != -1) vqd::gs_release_texture(texture_handles[i]);
            texture_handles[i] = texture;
            return;
        }
    }
    // A texture that matches no slot is not recorded; its reference goes.
    vqd::gs_release_texture(texture);
}

void CFileArchiveCSETex::TakeList(const char* memberPath) {
    using namespace cse_texture_list;
    int32_t got = 0;
    void* bytes = g_pFileManager != nullptr ? g_pFileManager->LoadWholeFile(memberPath, vqd::eHEAP_CATEGORY_READBUF, false,
                                                                            false, nullptr, kFileSizeNoLimit, &got, true)
                                            : nullptr;
    const char* text = static_cast<const char*>(bytes);
    const uint32_t size = bytes != nullptr && got > 0 ? static_cast<uint32_t>(got) : 0;
    // A second list replaces the first; the textures the first one recorded are given back with it, since
    // no bank will take them now.
    for (uint32_t i = 0; texture_handles != nullptr && i < texture_count; ++i) {
        if (texture_handles[i] != -1) vqd::gs_release_texture(texture_handles[i]);
    }
    FreeTables();
    texture_count = 0;
    // First of two passes: this one counts, LoadProjectArcStart copies. Both go by IsTextureLine,
    // which keeps the number of slots and the number of names equal.
    ForEachLine(text, size, [this](const char* line, size_t length) {
        if (IsTextureLine(line, length)) ++texture_count;
    });
    if (texture_count > 0) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        texture_handles = static_cast<int32_t*>(vqd::heap_alloc_tagged(sizeof(int32_t) * texture_count, kSource, __LINE__));
        texture_names = static_cast<char**>(vqd::heap_alloc_tagged(sizeof(char*) * texture_count, kSource, __LINE__));
        bool ok = texture_handles != nullptr && texture_names != nullptr;
        // Cleared before the loop so that, if an allocation fails halfway, FreeTables meets null
        // entries instead of stray pointers.
        if (texture_names != nullptr) std::memset(texture_names, 0, sizeof(char*) * texture_count);
        for (uint32_t i = 0; ok && i < texture_count; ++i) {
            texture_names[i] = static_cast<char*>(vqd::heap_alloc_tagged(kCseTextureNameBytes, kSource, __LINE__));
            ok = texture_names[i] != nullptr;
            if (ok) std::memset(texture_names[i], 0, kCseTextureNameBytes);
        }
        vqd::heap_pop_category();
        if (!ok) {
            FreeTables();
            texture_count = 0;
        } else {
            // -1 marks a slot that has no texture yet; TakeTexture and the release loop above test
            // for it.
            for (uint32_t i = 0; i < texture_count; ++i) texture_handles[i] = -1;
        }
    }
    // Read even when no line names a texture, so that a list of bad lines is reported too.
    LoadProjectArcStart(text, size);
    vqd::heap_free(bytes);
}

void CFileArchiveCSETex::LoadProjectArcStart(const char* text, uint32_t size) {
    using namespace cse_texture_list;
    uint32_t slot = 0;
    ForEachLine(text, size, [&](const char* line, size_t length) {
        if (!IsTextureLine(line, length)) {
            vqd::debug_print("CFileArchiveCSETex::LoadProjectArcStart data error!! bank:%d %s %d [%s] data size:%X\n",
                             bank, LoadPath(), texture_count, "", size);
            return;
        }
        if (slot >= texture_count || texture_names == nullptr) return;
        // A name is cut to 259 bytes to leave room for its zero: a 300-byte line keeps its first
        // 259.
        const size_t n = length < kCseTextureNameBytes - 1 ? length : kCseTextureNameBytes - 1;
        std::memcpy(texture_names[slot], line, n);
        texture_names[slot][n] = '\0';
        ++slot;
    });
}

void CFileArchiveCSETex::ReleaseProject() {
    vqd::heap_free(project);
    project = nullptr;
}

void CFileArchiveCSETex::BindBank() {
    // A null project is the sign that ReleaseProject has run; without this test a later call would
    // hand the bank a freed record.
    if (project == nullptr) return;
    CSEBindTextureBank(bank, project, texture_handles, texture_count);
}
