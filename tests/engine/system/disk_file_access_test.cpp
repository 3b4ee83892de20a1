/*
 * Drives the disk file access against real files in a temporary directory and checks the state it
 * keeps in the file object behind each handle. The fixture sets up the handle table and then binds
 * zeroed file objects to handles by hand, so no file system has to be started. Calls name a file
 * only by its handle, while position, system handle and error code are read back from the object.
 * A test therefore makes a file object first, opens it through the access, and compares both the
 * return value and the object afterwards.
 */
#include "engine/system/disk_file_access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/file_object.h"
#include "engine/system/handle.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::TempDir;

// A small handle table and a few file objects bound to file handles, as the file-system start leaves them.
class DiskFileAccess : public ::testing::Test {
protected:
    // The table has to exist before make_file can allocate a handle from it.
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(64), 0u);
        access_ = new vqd::csl_file_access;
    }
    void TearDown() override {
        delete access_;
        vqd::handle_table_release();
    }
    uint32_t make_file(int index) {
        vqd::file_object& object = objects_[index];
        std::memset(&object, 0, sizeof(object));
        // Zero is a valid descriptor on POSIX, so clearing the object is not enough to mark it as
        // closed; -1 does that.
        object.system_handle = -1;
        object.handle = vqd::handle_alloc(&object, vqd::kHandleTypeFile);
        return object.handle;
    }
    vqd::file_object& object(int index) { return objects_[index]; }

    vqd::isl_file_access* access_ = nullptr;
    TempDir dir_;

private:
    // The handle table is given the addresses of these objects, so they live in the fixture and
    // outlast the release in TearDown. Indexes passed to make_file and object must stay within 0
    // to 3.
    vqd::file_object objects_[4];
};

TEST_F(DiskFileAccess, ReadsAdvanceThePositionAndStopAtTheEnd) {
    const std::string path = dir_.write("sixty", std::string(160, 'r'));
    const uint32_t file = make_file(0);
    ASSERT_TRUE(access_->open_read(path.c_str(), file));
    EXPECT_EQ(access_->size(file), 160);
    // From position 100 of 160 bytes only 60 remain, so the read of 100 below returns 60 and
    // leaves the position at 160.
    EXPECT_EQ(access_->seek(file, 100, 0), 100);
    char buffer[100];
    EXPECT_EQ(access_->read(file, buffer, 100), 60);  // short read of the remainder
    EXPECT_EQ(object(0).position, 160u);
    // At the end a read returns 0 and not -1, which is kept for handles that cannot be read.
    EXPECT_EQ(access_->read(file, buffer, 100), 0);
    EXPECT_EQ(object(0).position, 160u);
    EXPECT_TRUE(access_->close(file));
}

TEST_F(DiskFileAccess, SeekIsFromTheStartOrRelativeForAnyOtherOrigin) {
    const std::string path = dir_.write("f", "0123456789");
    const uint32_t file = make_file(0);
    ASSERT_TRUE(access_->open_read(path.c_str(), file));
    struct Case {
        int64_t offset;
        uint32_t origin;
        int64_t want;  // returned and stored position; -1 leaves the stored one
    };
    // The cases build on each other, starting at 0: 4 from the start gives 4, +2 gives 6, -3 gives
    // 3, then -1 from the start is refused. Origin 2 is relative too: 3 - 10 is below zero and is
    // refused, whereas counting from the end of the 10 bytes would have given 0. The last case
    // stays at 3.
    constexpr Case kCases[] = {{4, 0, 4}, {2, 1, 6}, {-3, 0xFFFFFFFF, 3}, {-1, 0, -1}, {-10, 2, -1}, {0, 5, 3}};
    for (const Case& c : kCases) {
        const uint64_t before = object(0).position;
        EXPECT_EQ(access_->seek(file, c.offset, c.origin), c.want) << c.offset << " " << c.origin;
        EXPECT_EQ(object(0).position, c.want < 0 ? before : static_cast<uint64_t>(c.want));
    }
    char c = 0;
    // A read at an offset moves the stored position as well: one byte at 7 leaves it at 8, not at
    // the 3 the loop ended with.
    EXPECT_EQ(access_->read_at(file, &c, 1, 7), 1);
    EXPECT_EQ(c, '7');
    EXPECT_EQ(object(0).position, 8u);
    access_->close(file);
}

TEST_F(DiskFileAccess, OpenWriteEmptiesAnExistingFile) {
    const std::string path = dir_.write("w", "old contents");
    const uint32_t file = make_file(0);
    ASSERT_TRUE(access_->open_write(path.c_str(), file));
    // The size is checked before the write because the emptying belongs to the open. Without it
    // the final contents would be "new contents", as only the first three bytes are overwritten.
    EXPECT_EQ(access_->size(file), 0);
    EXPECT_EQ(access_->write(file, "new", 3), 3);
    EXPECT_EQ(object(0).position, 3u);
    EXPECT_TRUE(access_->close(file));
    EXPECT_EQ(dir_.read("w"), "new");
}

TEST_F(DiskFileAccess, ExistsAndRemove) {
    const std::string path = dir_.write("r", "x");
    EXPECT_TRUE(access_->exists(path.c_str()));
    EXPECT_TRUE(access_->exists(dir_.path().c_str()));  // directories count
    EXPECT_TRUE(access_->remove(path.c_str()));
    EXPECT_FALSE(access_->exists(path.c_str()));
    EXPECT_FALSE(access_->remove(path.c_str()));
    const uint32_t file = make_file(0);
    EXPECT_FALSE(access_->open_read(path.c_str(), file));
    EXPECT_FALSE(access_->open_read(dir_.path().c_str(), file));  // a directory is not a file
    EXPECT_EQ(object(0).system_handle, -1);                        // a failed open leaves it untouched
}

TEST_F(DiskFileAccess, BadHandlesFailWithoutTouchingAnyFile) {
    const std::string path = dir_.write("keep", "kept");
    // The handle is freed before the next one is allocated, so its value is already out of use
    // when the loop tries it.
    const uint32_t freed = make_file(0);
    ASSERT_EQ(vqd::handle_free(freed), 0u);
    const uint32_t live = make_file(1);
    alignas(16) static char other_object[16];
    const uint32_t other_type = vqd::handle_alloc(other_object, vqd::kHandleTypeArchive);
    // Flipping bit 21 leaves the low 20 bits, the slot, as they are. The last value in the list
    // below has a slot of 0xFFFFF, far past the 64 entries of the table.
    const uint32_t stale = live ^ (2u << 20);  // another generation of the same slot
    for (const uint32_t bad : {freed, other_type, stale, 0u, 0xFFFFFu | (1u << 20)}) {
        char buffer[4];
        // This is the call that could do damage: an open for writing that reached the disk before
        // checking the handle would empty the file, and the read after the loop would no longer
        // find "kept".
        EXPECT_FALSE(access_->open_write(path.c_str(), bad)) << std::hex << bad;
        EXPECT_FALSE(access_->open_read(path.c_str(), bad));
        EXPECT_EQ(access_->read(bad, buffer, 4), -1);
        EXPECT_EQ(access_->write(bad, buffer, 4), -1);
        EXPECT_EQ(access_->size(bad), -1);
        EXPECT_EQ(access_->seek(bad, 0, 0), -1);
        EXPECT_FALSE(access_->close(bad));
    }
    EXPECT_EQ(dir_.read("keep"), "kept");
}

TEST_F(DiskFileAccess, EverythingFailsAfterClose) {
    const std::string path = dir_.write("c", "abc");
    const uint32_t file = make_file(0);
    ASSERT_TRUE(access_->open_read(path.c_str(), file));
    EXPECT_TRUE(access_->close(file));
    // The close puts back -1 but does not free the handle, so the calls below fail because of the
    // object's state and not because the handle is unknown.
    EXPECT_EQ(object(0).system_handle, -1);
    char buffer[4];
    EXPECT_EQ(access_->read(file, buffer, 4), -1);
    EXPECT_EQ(access_->write(file, buffer, 4), -1);
    EXPECT_EQ(access_->size(file), -1);
    EXPECT_EQ(access_->seek(file, 0, 0), -1);
    EXPECT_FALSE(access_->close(file));
}

TEST_F(DiskFileAccess, CloseReportsTheSystemsFailure) {
    const std::string path = dir_.write("c", "abc");
    const uint32_t file = make_file(0);
    ASSERT_TRUE(access_->open_read(path.c_str(), file));
    ::close(static_cast<int>(object(0).system_handle));  // taken away behind the file access's back
    // The descriptor is already closed, so the system refuses the second close. The object must
    // drop it all the same, or a later close could hit a descriptor that has been reused.
    EXPECT_FALSE(access_->close(file));
    EXPECT_EQ(object(0).system_handle, -1);
}

TEST_F(DiskFileAccess, AnUnopenedFileObjectNeverReachesTheStandardStreams) {
    const uint32_t file = make_file(0);
    // Descriptor 0 is standard input, and a read that accepted it could block or consume foreign
    // data.
    object(0).system_handle = 0;
    char buffer[4];
    EXPECT_EQ(access_->read(file, buffer, 4), -1);
    EXPECT_EQ(access_->size(file), -1);
}

TEST_F(DiskFileAccess, CurrentFileAccessIsReplacedAndErrorsAreRead) {
    vqd::isl_file_access* before = vqd::file_access_get();
    EXPECT_EQ(vqd::file_access_set(access_), before);
    EXPECT_EQ(vqd::file_access_get(), access_);
    // The set returns the access it replaces. The earlier one goes back before the fixture deletes
    // access_, so the global pointer does not outlive its object.
    EXPECT_EQ(vqd::file_access_set(before), access_);

    const uint32_t file = make_file(0);
    object(0).error_code = 129;
    EXPECT_EQ(vqd::file_error(file), 129u);
    // Handle 0 names no file object and reads as error 0.
    EXPECT_EQ(vqd::file_error(0), 0u);
}

}  // namespace
