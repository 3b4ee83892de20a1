// Feeds arbitrary bytes to a poker CPU profile loader, through the loader's completion as the file manager
// delivers a file, then reads every accessor the CPU player uses: the numbers by column and row (rows past the
// table too), the lines and the name's string-table row, whose Shift-JIS text is converted into a bounded
// buffer. The data sits in an allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/12Poker/poker_roster.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "tests/src/minigame/12Poker/poker_profile_fixture.h"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_pokerProfileSink = 0;
volatile float g_pokerProfileFloatSink = 0.0f;

std::vector<std::string> Seeds() {
    zelk_test::PokerProfileDesc named;
    named.name = zelk_test::PokerSjis(mng_poker::kPokerOpponentNames[3]);
    zelk_test::PokerProfileDesc katakana;
    katakana.name = std::string(30, '\xB1');
    return {zelk_test::WritePokerProfile(named), zelk_test::WritePokerProfile(katakana, false),
            zelk_test::WritePokerProfile({})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    mng_poker::CPKComputerFile loader("data/minigame/poker/computer_1.bin", 2, 0);  // no file manager here
    DeliverLoadedBytes(loader, file);
    uint32_t sink = uint32_t(loader.GetNameRow()) + loader.GetStartingChips() + loader.GetDrawKind() + loader.GetValue9();
    sink += uint32_t(std::strlen(loader.GetName()));
    // Floats read from any text may be huge or not numbers: they are summed as floats, never converted.
    float floats = loader.GetFloat12();
    for (uint32_t row = 0; row < 24; ++row) {
        for (uint32_t column = 0; column < 17; ++column) sink += loader.GetIntCell(column, row);
        sink += loader.GetStreetRankThreshold(row);
        floats += loader.GetFloat10(row) + loader.GetFloat11(row) + loader.GetFloat13(row);
        sink += uint32_t(std::strlen(loader.GetLine6(row)) + std::strlen(loader.GetLine14(row)) + std::strlen(loader.GetLine15(row)));
    }
    g_pokerProfileSink = g_pokerProfileSink + sink;
    g_pokerProfileFloatSink = g_pokerProfileFloatSink + floats;
    return 0;
}
