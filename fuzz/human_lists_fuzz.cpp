// Feeds the colour list and the human lists to their readers: the colour table is swapped in place and its
// element lists built against a name-key list, the human list is walked entry by entry the way the draws pick
// members. The first byte selects the reader; with selector 1 the next byte splits the rest into a name-key
// list (fuzzed too) and the table. Every buffer is an allocation of exactly its size, so a read or write past
// the file, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/fighter/name_key.h"
#include "src/human_info.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/human_data_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr uint32_t kNames = 6;
constexpr const char* kNameText[kNames] = {"c_am_man", "c_fm_man", "c_bt_man", "b0_c_fm_man", "c_em_default", "c_cw_a"};
volatile uint32_t g_sink;
volatile float g_weightSink;

// Colour lists over the fixed names (selector 0) and over a list of their own (selector 1, the list's size in
// 32-byte units in the second byte), and human lists (selector 2), in both byte orders.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    std::vector<std::string> out;
    for (bool big : {false, true}) {
        const std::string colours = write_colour_list({{0, 2, 0}, {3, 1, 2}, {5, 4, 3}}, big);
        out.push_back(std::string(1, char(0)) + colours);
        const std::string names = write_name_key_list({"c_am_man", "c_fm_man", "c_cw_a"}, big);
        out.push_back(std::string(1, char(1)) + std::string(1, char(names.size() / 32)) + names +
                      write_colour_list({{0, 1, 0}, {2, 3, 1}}, big));
        out.push_back(std::string(1, char(2)) + write_human_list({{0, 1.0f}, {2, 2.5f}, {4, 3.0f}}, 3.0f, big));
    }
    return out;
}

uint8_t* Copy(const uint8_t* data, uint32_t bytes) {
    auto* out = static_cast<uint8_t*>(vqd::heap_alloc_tagged(bytes != 0 ? bytes : 1, "fuzz", __LINE__));
    if (out != nullptr && bytes != 0) std::memcpy(out, data, bytes);
    return out;
}

// A native name-key list of the fixed names: a 32-byte header (entry count at byte 16), then the keys.
uint8_t* FixedNames(uint32_t* size) {
    *size = 32 + 32 * kNames;
    auto* out = static_cast<uint8_t*>(vqd::heap_alloc_tagged(*size, "fuzz", __LINE__));
    if (out == nullptr) return nullptr;
    std::memset(out, 0, *size);
    const uint32_t count = kNames;
    std::memcpy(out + 16, &count, 4);
    for (uint32_t i = 0; i < kNames; ++i) MakeNameKey(out + 32 + 32 * i, kNameText[i]);
    return out;
}

void WalkColours(const uint8_t* data, uint32_t bytes) {
    uint8_t* table = Copy(data, bytes);
    if (table == nullptr) return;
    if (!CreateColorList(table, bytes)) {
        vqd::heap_free(table);
        return;
    }
    BuildElementLists();
    uint8_t key[32];
    for (const char* n : kNameText) {
        MakeNameKey(key, n);
        int32_t count = 0, base = 0;
        if (LookupElement(key, &count, &base)) g_sink = uint32_t(count + base);
    }
    g_sink = ElementCount();
    ReleaseElementLists();
}

void WalkHumanList(const uint8_t* data, uint32_t bytes) {
    uint8_t* table = Copy(data, bytes);
    if (table == nullptr) return;
    uint8_t key[32];
    MakeNameKey(key, "fuzz_list");
    human_draw::CHumanList* list = CreateHumanList(key, table, bytes);
    if (list != nullptr) {
        const uint32_t n = list->EntryCount();
        float w = list->TotalWeight();
        for (uint32_t i = 0; i < n; ++i) {
            w += list->EntryWeight(i);
            g_sink = list->EntryNameIndex(i);
            if (const uint8_t* name = list->EntryName(i)) g_sink = name[2];
        }
        if (const uint8_t* pick = list->PickDistinct(nullptr, 0)) g_sink = pick[2];
        g_weightSink = w;  // weights come from the file: any float, NaN included
    }
    ReleaseAllHumanLists();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const uint32_t selector = data[0] % 3;
    uint32_t namesSize = 0;
    uint8_t* names = nullptr;
    const uint8_t* body = data + 1;
    uint32_t bytes = uint32_t(size - 1);
    if (selector == 1) {
        // The name-key list comes from the input too: the second byte (times 32) tells how much of it.
        namesSize = uint32_t(data[1]) * 32u;
        body = data + 2;
        bytes = uint32_t(size - 2);
        if (namesSize > bytes) namesSize = bytes;
        names = Copy(body, namesSize);
        if (names != nullptr) SwapNameKeyList(names, namesSize);
        body += namesSize;
        bytes -= namesSize;
    } else {
        names = FixedNames(&namesSize);
    }
    g_HumanNameList.buffer = names;
    g_HumanNameList.size = names != nullptr ? namesSize : 0;
    if (selector == 2)
        WalkHumanList(body, bytes);
    else
        WalkColours(body, bytes);
    g_HumanNameList = {};
    vqd::heap_free(names);
    return 0;
}
