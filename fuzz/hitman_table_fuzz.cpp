// Feeds arbitrary bytes to the hitman target table's loader as the file manager delivers a file, builds the
// activity's two target lists over it in both modes and reads every text, picture and condition of every
// position (a few past the end too), looks targets up by id and sets the under-way flags. The data sits in
// an allocation of exactly its size: a read outside it, a list entry naming no row, or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/file/file_hitman.h"
#include "src/mission/scenario_state.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_hitmanSink = 0;

void Sink(const char* text) {
    if (text == nullptr) __builtin_trap();
    g_hitmanSink = g_hitmanSink + static_cast<uint32_t>(std::strlen(text));
}

// Valid tables in both byte orders: targets in and outside the district, under way, finished and waiting.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    const std::vector<std::vector<std::string>> cells = {
        {"", "A", "", "外", "", "", "", "", "", "", "pic01", "ON"},
        {"", "B", "t", "街", "x", "y", "z", "", "", "", "pic02", "OFF"},
        {"", "C", "", "街", "", "", "", "", "", "", "", ""},
        {"", "D", "", "外", "", "", "", "", "", "", "pic04", "OFF"},
    };
    std::vector<BinColumn> columns = bin_text_grid(cells, 12);
    columns[0] = bin_ints({100, 101, 102, 103});
    columns[7] = bin_conditions({{31}, {31}, {31}, {bin_term(1, 2, true)}});
    columns[8] = bin_conditions({{31}, {bin_term(2, 1, true)}, {}, {31, kBinCondOr, bin_term(3, 4, false)}});
    columns[9] = bin_conditions({{}, {31}, {}, {}});
    return {write_bin_table(columns, 4, true), write_bin_table(columns, 4, false),
            write_bin_table({bin_ints({7})}, 1, true)};
}

void ReadList(const HitmanTargetList& list, uint32_t rows) {
    const uint32_t end = list.rowCount + 3;
    for (uint32_t p = 0; p < end; ++p) {
        const int32_t row = list.RowAt(p);
        if (row >= 0 && static_cast<uint32_t>(row) >= rows) __builtin_trap();
        Sink(list.GetName(p));
        Sink(list.GetText2(p));
        Sink(list.GetPlace(p));
        Sink(list.GetText4(p));
        Sink(list.GetText5(p));
        Sink(list.GetText6(p));
        Sink(list.GetPicture(p));
        g_hitmanSink = g_hitmanSink + static_cast<uint32_t>(list.IsAvailable(p) + list.IsUnderWay(p) +
                                                            list.IsFinished(p) + list.IsPictureOn(p));
    }
    g_hitmanSink = g_hitmanSink + list.GetCount() + static_cast<uint32_t>(list.HasUnderWay() + list.HasAvailable() +
                                                                          list.GetLastUnderWayPosition());
    for (int32_t id = 98; id < 106; ++id)
        if (const uint32_t p = list.FindById(id); list.rowCount != 0 && p >= list.rowCount) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
    CScenarioState::s_exists = true;
    std::vector<uint8_t> file(data, data + size);
    CFileHitman loader("hitman.bin", 10, 0);  // no file manager here: the bytes are handed over
    DeliverLoadedBytes(loader, file);
    g_pFileHitman = &loader;
    const uint32_t rows = loader.GetRowCount();
    {
        HitmanTargetList list;
        list.Init();
        if (list.rowCount != 0 && list.rowCount != rows) __builtin_trap();
        for (int32_t mode : {0, 1, 2}) {
            list.mode = mode;
            ReadList(list, rows);
        }
        // Setting and clearing the under-way flags changes the lists; they are built again and read.
        for (uint32_t r = 0; r < rows && r < 64; ++r) loader.SetUnderWayFlag(r, (r & 1) == 0);
        loader.SetUnderWayFlag(rows, true);
        list.Build();
        list.mode = 0;
        ReadList(list, rows);
        for (uint32_t c = 0; c < 14; ++c) {
            g_hitmanSink = g_hitmanSink + loader.GetColumnType(c);
            if (const char* cell = loader.GetCell(c, 0)) Sink(cell);
        }
    }
    g_pFileHitman = nullptr;
    loader.buffer = nullptr;
    return 0;
}
