/*
 * Checks text formatted straight into a file, and the formatters and converters that fill buffers
 * of fixed size. Results count characters or 16-bit units without the terminator, and text too
 * long for its room is cut, not refused. The file is closed before its bytes are compared.
 */
#include "engine/system/file_printf.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "engine/base/path.h"
#include "engine/system/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::TempDir;

TEST(FilePrintf, WritesFormattedTextCutToItsRoom) {
    TempDir dir;
    const std::string path = dir.file("out.txt");
    vqd::direct_file* file = vqd::direct_file_create_a(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(vqd::file_printf(file, "%s=%d;", "hp", 42), 6);
    const std::string long_text(5000, 'x');
    EXPECT_EQ(vqd::file_printf(file, "%s", long_text.c_str()), 4095);
    // The count is in 16-bit units, not bytes: 0x3042, z and the bar give 3, stored as six bytes,
    // low byte first.
    EXPECT_EQ(vqd::file_wprintf(file, u"%s|", u"\x3042z"), 3);
    const std::u16string wide_long(5000, u'w');
    EXPECT_EQ(vqd::file_wprintf(file, u"%s", wide_long.c_str()), 4095);
    EXPECT_EQ(vqd::file_printf(file, "%s", ""), 0);
    EXPECT_EQ(vqd::direct_file_close(file), 0u);

    const std::string want = "hp=42;" + std::string(4095, 'x');
    // The explicit length 6 keeps the embedded zero bytes; without it the string would end after
    // z.
    std::string expected_wide = std::string("\x42\x30z\0|\0", 6);
    for (int i = 0; i < 4095; ++i) expected_wide += std::string("w\0", 2);
    EXPECT_EQ(dir.read("out.txt"), want + expected_wide);
}

int32_t call_1024(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsnprintf_1024(out, format, args);
    va_end(args);
    return n;
}

int32_t call_2048(char16_t* out, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = vqd::vsnwprintf_2048(out, format, args);
    va_end(args);
    return n;
}

TEST(FilePrintf, FixedSizeFormsUseTheirRoom) {
    const std::string long_text(3000, 'y');
    char narrow[1100];
    // A marker in the last slot, so the zero found there must come from the call.
    narrow[1023] = 'q';
    EXPECT_EQ(call_1024(narrow, "%s", long_text.c_str()), 1023);
    EXPECT_EQ(narrow[1023], '\0');
    EXPECT_EQ(narrow[1024 - 2], 'y');

    char16_t wide[1100];
    const std::u16string wide_text(3000, u'z');
    // Room for 1023 units and a terminator is 1024 units, which makes 2048 bytes of char16_t.
    EXPECT_EQ(call_2048(wide, u"%s", wide_text.c_str()), 1023);
    EXPECT_EQ(wide[1023], 0);

    char sjis[1025];
    EXPECT_EQ(vqd::utf16_to_sjis_1025(sjis, u"\x3042"), 2);
    EXPECT_STREQ(sjis, "\x82\xA0");
    // The literal is split because a is a hex digit and would extend the escape before it.
    EXPECT_EQ(vqd::utf8_to_sjis_1024(sjis, "\xE3\x81\x82" "a"), 3);
    EXPECT_STREQ(sjis, "\x82\xA0" "a");

    char part[260];
    vqd::path_get_part_260(part, "data/patch/file.bin", vqd::kPathFileName);
    EXPECT_STREQ(part, "file.bin");
}

}  // namespace
