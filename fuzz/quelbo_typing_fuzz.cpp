// Feeds arbitrary bytes to the quiz's two easy-typing tables (the candidate pools and the look-alike lines),
// through the loaders' completion as the file manager delivers a file, then looks every stored character up
// again and tests the look-alike lines against the first characters of every row. The data sits in an
// allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/15Quelbo/quelbo_easy_typing.h"
#include "tests/src/minigame/15Quelbo/quelbo_typing_tables.h"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile int32_t g_quelboTypingSink = 0;

// Two tables in one input: the first byte tells how many bytes go to the candidate pools.
std::string TwoTables(const std::string& answers, const std::string& lookAlikes) {
    return std::string(1, char(answers.size() > 255 ? 255 : answers.size())) + answers + lookAlikes;
}

std::vector<std::string> Seeds() {
    using quelbo_test::WriteTypingTable;
    std::vector<std::string> rows;
    for (int i = 0; i < 12; ++i) rows.push_back("あいうえおかきくけこ");
    return {TwoTables(WriteTypingTable({"あいうえお", "アイウエオ"}), WriteTypingTable({"かが", "ゃや"})),
            TwoTables(WriteTypingTable(rows), WriteTypingTable({std::string(40, 'a')})),
            TwoTables(std::string("\0\r\n\x82", 4), std::string("\x82\xa0\n\n\x82", 5))};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t split = data[0] < size - 1 ? data[0] : size - 1;
    std::vector<uint8_t> answers(data + 1, data + 1 + split), lookAlikes(data + 1 + split, data + size);
    auto* pools = new mng_quelbo::CFileTypingDTable("easytyping_d_anslist.txt");
    auto* lines = new mng_quelbo::CFileTypingDDuplTable("easytyping_d_duplicatetbl.txt");
    DeliverLoadedBytes(*pools, answers);
    DeliverLoadedBytes(*lines, lookAlikes);
    pools->LookAlikes = lines;
    for (int32_t r = 0; r < mng_quelbo::kTypingAnswerRows; ++r)
        for (int32_t c = 0; c < pools->RowCounts[r]; ++c) {
            const char* cell = pools->Cell(r, c);
            int32_t row = 0, column = 0;
            pools->FindInTable(cell, 0, &row, &column);
            g_quelboTypingSink = g_quelboTypingSink + row + column + (mng_quelbo::IsForbiddenFirstChar(cell) ? 1 : 0);
            g_quelboTypingSink = g_quelboTypingSink + (lines->SameLine(cell, pools->Cell(r, 0)) ? 1 : 0);
        }
    delete lines;
    delete pools;
    return 0;
}
