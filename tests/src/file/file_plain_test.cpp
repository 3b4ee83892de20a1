/*
 * Loads small files through the simple loaders and checks what each one keeps: a state, a buffer,
 * a hand-over to the sound layer or a parsed table. Each test writes its files and constructs its
 * loaders first, calls Pump, and reads the results after that. A loader for a missing or broken
 * file runs beside the good ones.
 */
#include "src/file/file_plain.h"

#include <gtest/gtest.h>

#include <string>

#include "src/sound/sound_def_table.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

class PlainLoaders : public file_test::Loaders {};

TEST_F(PlainLoaders, CueSheetsRecordWhetherTheyLoaded) {
    const std::string path = dir.write("sheet.acb", "cues");
    char own[16] = {};
    CFileCueSheet ok(path.c_str(), kFileLoadAlloc, 12, 0, 0, false, nullptr, 0);
    CFileCueSheet intoOwn(path.c_str(), kFileLoadCallerBuffer, 12, 0, 0, false, own, sizeof own);
    CFileCueSheet bad(dir.file("none.acb").c_str(), kFileLoadAlloc, 12, 0, 0, false, nullptr, 0);
    // State goes from 0 before the pump to 1 for a loaded sheet or 2 for a failed one.
    EXPECT_EQ(ok.state, 0u);
    Pump();
    EXPECT_EQ(ok.state, 1u);
    EXPECT_EQ(intoOwn.state, 1u);
    // Size is the file's length, 4, and not the 16 bytes of the caller's buffer.
    EXPECT_EQ(intoOwn.size, 4u);
    EXPECT_EQ(std::string(own, 4), "cues");
    EXPECT_EQ(bad.state, 2u);
}

TEST_F(PlainLoaders, TheCueSheetTableGoesToTheSoundLayerAndStays) {
    const std::string path = dir.write("sound_def.bin", "table bytes");
    g_SoundDefTable = SoundDefTableState{};
    CFileCuesheetTable table(path.c_str(), 7, kFileLoadAlloc);
    CFileCuesheetTable missing(dir.file("none.bin").c_str(), 7, kFileLoadAlloc);
    Pump();
    // Two loaders ran but one install counts: the missing file does not displace the table.
    EXPECT_EQ(g_SoundDefTable.installs, 1);
    EXPECT_EQ(g_SoundDefTable.buffer, table.buffer);
    EXPECT_EQ(g_SoundDefTable.size, 11u);
    // Otherwise the global would go on pointing at this loader's buffer after the test.
    g_SoundDefTable = SoundDefTableState{};
}

TEST_F(PlainLoaders, ThePlainLoaderKeepsTheBytes) {
    const std::string path = dir.write("raw.bin", "raw");
    CFileDefault raw(path.c_str(), 2);
    CFileDefault none(dir.file("none.bin").c_str(), 2);
    Pump();
    EXPECT_EQ(std::string(static_cast<char*>(raw.buffer), raw.size), "raw");
    EXPECT_EQ(none.buffer, nullptr);
    EXPECT_EQ(none.size, 0u);
}

TEST_F(PlainLoaders, DictionariesPrepareTheirTablesInBothByteOrders) {
    for (bool big : {true, false}) {
        const std::string path = dir.write(big ? "dict_be.bin" : "dict_le.bin",
                                           zelk_test::write_bin_table({zelk_test::bin_text({"one", "two"})}, 2, big));
        CFileDictionary dict(path.c_str(), 2, kFileLoadAlloc);
        CFileDictionaryIgnore ignore(path.c_str(), 2, kFileLoadAlloc);
        const std::string broken = dir.write("broken.bin", "not a table at all");
        CFileDictionary bad(broken.c_str(), 2, kFileLoadAlloc);
        EXPECT_EQ(dict.table, nullptr);
        EXPECT_EQ(dict.GetCell(0, 0), nullptr);
        Pump();
        // Cells are addressed column first: the single column has two rows, so (0, 1) is its
        // second text.
        EXPECT_STREQ(dict.GetCell(0, 1), "two");
        EXPECT_STREQ(ignore.GetCell(0, 0), "one");
        EXPECT_EQ(dict.GetColumnType(0), 0u);
        // Column 1 lies past the only column.
        EXPECT_EQ(ignore.GetColumnType(1), kBinColNone);
        EXPECT_EQ(bad.table, nullptr);  // refused: answers as empty
        EXPECT_EQ(bad.GetCell(0, 0), nullptr);
    }
}

}  // namespace
