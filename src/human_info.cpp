#include "src/human_info.h"

#include <cstring>
#include <utility>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"

HumanNameList g_HumanNameList;
HumanNameList g_ColorNameList;

namespace {
namespace human_info {

constexpr const char* kSource = "src/human_info";

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Swap16At(uint8_t* p) { std::swap(p[0], p[1]); }
void Swap32At(uint8_t* p) { Store32(p, __builtin_bswap32(Load32(p))); }

// The info objects of each parsed file: a 32-bit self-relative offset from the file cannot reach a block
// allocated apart on a 64-bit heap, so the table is kept here, beside the file.
struct ParsedFile {
    void* buffer;
    human_draw::CHumanInfo** infos;
    uint32_t count;
};
ParsedFile g_files[kHumanInfoFiles] = {};

human_draw::CHumanInfo* g_infos = nullptr;
human_draw::CHumanList* g_lists = nullptr;
human_draw::CColorList* g_colorList = nullptr;

}  // namespace human_info
}  // namespace

namespace human_draw {

CHumanInfo::CHumanInfo(const uint8_t* recordArg, const uint8_t* key) : record(recordArg) {
    std::memcpy(nameKey, key, sizeof nameKey);
    next = human_info::g_infos;
    human_info::g_infos = this;
}

CHumanInfo::~CHumanInfo() {
    for (CHumanInfo** p = &human_info::g_infos; *p != nullptr; p = &(*p)->next) {
        if (*p != this) continue;
        *p = next;
        break;
    }
}

CHumanList::CHumanList(const uint8_t key[32], void* bufferArg, uint32_t sizeArg) : buffer(bufferArg), size(sizeArg) {
    std::memcpy(nameKey, key, sizeof nameKey);
}

CHumanList::~CHumanList() { vqd::heap_free(buffer); }

CColorList::CColorList(void* bufferArg, uint32_t sizeArg) : buffer(bufferArg), size(sizeArg) {}

CColorList::~CColorList() { vqd::heap_free(buffer); }

}  // namespace human_draw

uint32_t SwapNameKeyList(void* buffer, uint32_t size) {
    using human_info::Load32;
    if (buffer == nullptr || size < kHumanFileHeaderBytes) return 0;
    auto* b = static_cast<uint8_t*>(buffer);
    const bool big = b[5] != 0;
    const uint32_t count = big ? __builtin_bswap32(Load32(b + 16)) : Load32(b + 16);
    if (count > (size - kHumanFileHeaderBytes) / kHumanNameKeyBytes) return 0;
    if (big) {
        b[5] = 0;
        human_info::Swap32At(b + 16);
        for (uint32_t i = 0; i < count; ++i) human_info::Swap16At(b + kHumanFileHeaderBytes + i * kHumanNameKeyBytes);
    }
    return count;
}

void* ParseHumanInfoFile(void* buffer, uint32_t size) {
    using namespace human_info;
    if (buffer == nullptr || size == 0) return nullptr;
    auto* b = static_cast<uint8_t*>(buffer);
    ParsedFile* slot = nullptr;
    for (ParsedFile& f : g_files) {
        if (f.buffer == buffer) return buffer;  // parsed already: a second swap would undo the first
        if (f.buffer == nullptr && slot == nullptr) slot = &f;
    }
    const bool big = size >= kHumanFileHeaderBytes && b[5] != 0;
    const uint32_t records = size >= kHumanFileHeaderBytes ? (big ? __builtin_bswap32(Load32(b + 16)) : Load32(b + 16)) : 0;
    const uint32_t names = size >= kHumanFileHeaderBytes ? (big ? __builtin_bswap32(Load32(b + 20)) : Load32(b + 20)) : 0;
    const uint64_t need = kHumanFileHeaderBytes + (uint64_t(records) + names) * kHumanInfoRecordBytes;
    if (size < kHumanFileHeaderBytes || need > size || slot == nullptr) {
        vqd::debug_print("human info: file refused (%u bytes, %u records, %u names)\n", size, records, names);
        return nullptr;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    vqd::bool_stack_push(1);
    if (big) {
        Swap32At(b + 16);
        Swap32At(b + 20);
    }
    uint8_t* const nameTable = b + kHumanFileHeaderBytes + records * kHumanInfoRecordBytes;
    Store32(b + 24, 8 + records * kHumanInfoRecordBytes);
    if (big) {
        for (uint32_t i = 0; i < names; ++i) Swap16At(nameTable + i * kHumanNameKeyBytes);
        for (uint32_t i = 0; i < records; ++i) {
            uint8_t* r = b + kHumanFileHeaderBytes + i * kHumanInfoRecordBytes;
            Swap16At(r);
            Swap16At(r + 2);
            Swap16At(r + 4);
        }
    }
    auto** infos = records != 0 ? static_cast<human_draw::CHumanInfo**>(
                                      vqd::heap_alloc_tagged(sizeof(human_draw::CHumanInfo*) * records, kSource, 730))
                                : nullptr;
    // The table is kept beside the file (see ParsedFile); the file's own field names none.
    Store32(b + 28, 0);
    for (uint32_t i = 0; i < records; ++i) {
        uint8_t* r = b + kHumanFileHeaderBytes + i * kHumanInfoRecordBytes;
        Store32(r + 12, static_cast<uint32_t>(nameTable - (r + 12)));
        uint16_t index;
        std::memcpy(&index, r, 2);
        // A record whose name lies outside the name table has no info object.
        human_draw::CHumanInfo* info =
            infos != nullptr && index < names ? new human_draw::CHumanInfo(r, nameTable + index * kHumanNameKeyBytes) : nullptr;
        if (infos != nullptr) infos[i] = info;
    }
    *slot = {buffer, infos, infos != nullptr ? records : 0};
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
    return buffer;
}

void ReleaseHumanInfoFile(void* buffer) {
    using namespace human_info;
    if (buffer == nullptr) return;
    for (ParsedFile& f : g_files) {
        if (f.buffer != buffer) continue;
        for (uint32_t i = 0; i < f.count; ++i) {
            delete f.infos[i];
            f.infos[i] = nullptr;
        }
        vqd::heap_free(f.infos);
        f = ParsedFile{};
        Store32(static_cast<uint8_t*>(buffer) + 28, 0);
    }
}

human_draw::CHumanInfo* FindHumanInfo(const uint8_t key[32]) {
    for (human_draw::CHumanInfo* i = human_info::g_infos; i != nullptr; i = i->next)
        if (std::memcmp(i->nameKey, key, 32) == 0) return i;
    return nullptr;
}

human_draw::CHumanList* FindHumanList(const uint8_t key[32]) {
    for (human_draw::CHumanList* l = human_info::g_lists; l != nullptr; l = l->next)
        if (std::memcmp(l->nameKey, key, 32) == 0) return l;
    return nullptr;
}

human_draw::CHumanList* CreateHumanList(const uint8_t key[32], void* buffer, uint32_t size) {
    auto* list = new human_draw::CHumanList(key, buffer, size);
    list->next = human_info::g_lists;
    human_info::g_lists = list;
    return list;
}

void DestroyHumanLists() {
    while (human_draw::CHumanList* l = human_info::g_lists) {
        human_info::g_lists = l->next;
        delete l;
    }
}

bool CreateColorList(void* buffer, uint32_t size) {
    if (human_info::g_colorList != nullptr || buffer == nullptr) return false;
    human_info::g_colorList = new human_draw::CColorList(buffer, size);
    return true;
}

human_draw::CColorList* GetColorList() { return human_info::g_colorList; }

void BuildColorElementLists() {
    if (human_info::g_colorList != nullptr) human_info::g_colorList->elementLists = 1;
}

void DestroyColorLists() {
    delete human_info::g_colorList;
    human_info::g_colorList = nullptr;
}
