/*
 * Checks the in-memory file stream on small archives mounted for the purpose: block reads, seeks,
 * line reads and quiz string fields. Open mounts the bytes, starts the load and pumps the file
 * manager until the stream can be used. The tests then follow the returned sizes and the read
 * position together, since what a call consumes decides where the next one starts.
 */
#include "src/minigame/15Quelbo/quelbo_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"
#include "tests/support/quiz_pack_writer.h"

namespace {

using namespace mng_quelbo;

class QuelboStream : public quelbo_test::QuelboFiles {
protected:
    // A stream over the bytes, loaded through the file manager.
    CFileStreamEmulate* Open(const std::string& bytes) {
        Mount("data/quelbotest", {{"s.bin", bytes}});
        auto* stream = new CFileStreamEmulate("data/quelbotest/s.bin", 12, kFileLoadAlloc, 0);
        PumpFiles();
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
        // caller owns the stream and deletes it.
        EXPECT_TRUE(stream->IsLoaded());
        return stream;
    }
};

TEST_F(QuelboStream, ReadRefusesNothingAndThePastTheEnd) {
    CFileStreamEmulate* s = Open("abcdef");
    char out[8] = {};
    struct Case {
        uint32_t size, count, want;
        int32_t position;
    };
    // The cases share one stream, so their order matters: a position carries over to the next. A
    // request past the end is refused whole, and the result counts bytes, not items: 2 x 2 gives
    // 4.
    constexpr Case kCases[] = {
        {1, 0, 0, 0},           // nothing
        {2, 4, 0, 0},           // past the end
        {0x80000000u, 2, 0, 0}, // a product that would wrap
        {2, 2, 4, 4},           // four bytes
        {1, 2, 2, 6},           // the last two
        {1, 1, 0, 6},           // at the end
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(s->Read(out, c.size, c.count), c.want) << c.size << " x " << c.count;
        EXPECT_EQ(s->position, c.position);
    }
    // Written by the 1 x 2 read; the refused read after it left the buffer alone.
    EXPECT_EQ(std::string(out, 2), "ef");
    // Origin 2 is the end (6 - 3 = 3), 1 the current position (3 + 1 = 4), 0 the start.
    s->Seek(-3, 2);
    EXPECT_EQ(s->position, 3);
    s->Seek(1, 1);
    EXPECT_EQ(s->position, 4);
    s->Seek(1, 0);
    EXPECT_EQ(s->position, 1);
    delete s;
}

TEST_F(QuelboStream, ReadLineStopsAtTerminatorsAndAlwaysTerminates) {
    struct Case {
        std::string bytes;
        uint32_t capacity;
        uint32_t want;
        std::string text;
        int32_t position;
    };
    const Case kCases[] = {
        {"AB\r\n\r\nC", 16, 2, "AB", 6},   // the terminator run is skipped; the position is on C
        {"ABCDEF", 4, 3, "ABC", 3},        // an unterminated line stops one short of the capacity
        {"ABC", 16, 3, "ABC", 3},          // the end of the data
        {std::string("\0\0X", 3), 8, 0, "", 2},
    };
    for (const Case& c : kCases) {
        // The case's index goes into the directory name, so a case cannot pick up the file of an
        // earlier one.
        Mount("data/quelbotest" + std::to_string(&c - kCases), {{"s.bin", c.bytes}});
        CFileStreamEmulate s(("data/quelbotest" + std::to_string(&c - kCases) + "/s.bin").c_str(), 12, kFileLoadAlloc, 0);
        PumpFiles();
        char out[16];
        // With the buffer filled, a terminating zero found later must come from ReadLine.
        std::memset(out, 'z', sizeof out);
        // A result of 0 can also mean an empty line, as in the last case, where two zero bytes are
        // skipped as terminators and the position moves to 2.
        EXPECT_EQ(s.ReadLine(out, c.capacity), c.want) << c.bytes;
        EXPECT_STREQ(out, c.text.c_str()) << c.bytes;
        EXPECT_EQ(s.position, c.position) << c.bytes;
    }
}

TEST_F(QuelboStream, ReadLineAtTheEndWritesNothing) {
    CFileStreamEmulate* s = Open("A");
    char out[4] = {'x', 'x', 'x', 0};
    EXPECT_EQ(s->ReadLine(out, 4), 1u);
    out[0] = 'q';
    EXPECT_EQ(s->ReadLine(out, 4), 0u);
    // Not even a terminator is written at the end, so the buffer keeps its old text and the result
    // has to be checked.
    EXPECT_EQ(out[0], 'q');
    delete s;
}

TEST_F(QuelboStream, StringFieldsUpTo1023BytesAreRead) {
    const std::string longest(1023, 'k');
    // Two fields back to back: 1023 bytes plus the terminator make 1024, and the second field is
    // one byte longer.
    CFileStreamEmulate* s = Open(zelk_test::quiz_string_field(longest) + zelk_test::quiz_string_field(std::string(1024, 'k')));
    char out[kQuizStringBuffer];
    ASSERT_TRUE(s->ReadString(out, sizeof out));
    EXPECT_EQ(std::string(out), longest);
    EXPECT_FALSE(s->ReadString(out, sizeof out));
    EXPECT_STREQ(out, "");  // a refused field leaves no earlier text behind
    delete s;
}

}  // namespace
