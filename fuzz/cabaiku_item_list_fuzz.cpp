// Hands arbitrary bytes to the club-training item list loader as a delivered file, builds the dress-up
// catalogue from it the way the editor does (with and without the everyday row), then walks every entry,
// costs choices between them and computes style values: any read outside a buffer is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_dress.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cabaiku_table_writer.cpp"
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {
bool Unavailable(const CFileCabaikuItem&, uint32_t row, void*) { return (row & 1u) != 0; }
}  // namespace

namespace {
std::vector<std::string> Seeds() {
    zelk_test::CabaikuItemRow a;
    a.category = "0";
    a.name = "DRESS_A";
    a.icon = "icon_a";
    a.price = "1200";
    a.description = "DESC_A";
    a.dressRow = "3";
    a.style[0] = "10";
    a.style[3] = "-5";
    a.bonus = {{0, "2"}, {22, "7"}};
    zelk_test::CabaikuItemRow b = a;
    b.category = "4";
    b.available = false;
    b.bonus.clear();
    zelk_test::CabaikuItemRow c;
    return {zelk_test::write_cabaiku_item_list({a, b, c}), zelk_test::write_cabaiku_item_list({a, b}, false)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CFileCabaikuItem table("fuzz", 2, 0);
    DeliverLoadedBytes(table, bytes);
    volatile uint32_t sink = 0;
    for (const bool everyday : {false, true}) {
        CabaikuCatalogue cat;
        CabaikuCatalogueOptions options;
        options.everydayRow = everyday;
        options.badges = true;
        cat.Build(table, options, Unavailable, nullptr);
        CabaikuOwnership own;
        own.Load({}, {});
        own.GrantStart(cat, true, true, true, true, 0, 1, 0);
        for (int32_t kind = 0; kind < 3; ++kind) {
            const std::vector<CabaikuItemEntry>& list = cat.List(kind, 4);
            const int32_t n = int32_t(list.size());
            for (int32_t i = -1; i <= n; ++i) {
                own.ApplySelection(kind, list, i, i - 1, kind != 0, kind == 2 ? -1 : i & 3, 0);
                if (i >= 0 && i < n) sink = sink + uint32_t(list[size_t(i)].name[0]) + uint32_t(list[size_t(i)].description[0]);
            }
        }
        for (int32_t row = -1; row <= cat.DressRows(); ++row)
            if (const CabaikuItemEntry* e = cat.DressRow(row)) sink = sink + uint32_t(e->colourBit);
        uint8_t appearance[128] = {};
        for (int32_t dress = -1; dress < 24; ++dress) {
            appearance[98] = uint8_t(int8_t(dress));
            appearance[96] = uint8_t(dress);
            float values[4];
            CabaikuStyleInputs in;
            in.catalogue = &cat;
            CabaikuComputeStyleValues(in, appearance, values);
            sink = sink + uint32_t(values[0] != 0.0f);
        }
        sink = sink + uint32_t(CabaikuAllDressesOwned(cat, own.purchases, own.colourPurchases)) + uint32_t(own.cost);
    }
    table.buffer = nullptr;
    return 0;
}
