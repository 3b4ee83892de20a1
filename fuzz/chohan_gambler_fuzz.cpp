// Feeds arbitrary bytes to the chohan gambler file's loader as the file manager delivers a file and reads
// every line of every gambler kind (and some past the table). The data sits in an allocation of exactly its
// size: a read outside it, a null text, or a crash is a finding; a refused table must read as empty texts.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/minigame/09chohan/chohan_game.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_chohanSink = 0;

std::vector<std::string> Seeds() {
    using namespace zelk_test;
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 9; ++k) rows.push_back({"勝ち", "負け", "", "d", "丁だ", "半だ"});
    return {write_bin_table(bin_text_grid(rows, 6), 9, true), write_bin_table(bin_text_grid(rows, 6), 9, false),
            write_bin_table(bin_text_grid({{"a", "b"}}, 2), 1, true)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> file(data, data + size);
    NameChohan::CFileMinigameChohan loader("bakuto.bin", 2);  // no file manager here: the bytes are handed over
    DeliverLoadedBytes(loader, file);
    for (uint32_t row = 0; row < 12; ++row) {
        for (uint32_t column = 0; column < 8; ++column) {
            const char* text = loader.GetText(row, column);
            if (text == nullptr) __builtin_trap();
            if (loader.Result() != 1 && text[0] != '\0') __builtin_trap();
            g_chohanSink = g_chohanSink + static_cast<uint32_t>(std::strlen(text));
        }
    }
    loader.buffer = nullptr;
    return 0;
}
