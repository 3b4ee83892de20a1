/*
 * Checks the two bridges between the engine's file functions and an outer file system object,
 * along with the slot table that ties open files to such an object. MemoryFiles plays the outer
 * object: once installed, calls such as file_read reach it through an adapter, which turns its 0
 * and 1 results into the engine's sizes, positions and -1. The default object goes the other way
 * and forwards to the disk access. Installing changes global state, so each test that does so
 * saves the disk access first and ends with it current again.
 */
#include "engine/system/default_file_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/pack_file_access.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// An outer file system over a string in memory: one file, reads cut to `short_by` bytes fewer, a close
// that can be told to fail, and an FSPC slot per open file.
class MemoryFiles : public isl_file_access {
public:
    uint32_t open_read(const char* path, uint32_t file) override {
        if (std::string(path).find("mem") == std::string::npos) return 0;
        vqd::file_object* o = vqd::fspc_file_object(file);
        // fspc_slot_get hands a free slot to an object that has none, so this fails only if the
        // handle has no object or the table is full.
        if (o == nullptr || vqd::fspc_slot_get(o) == vqd::kFspcNoSlot) return 0;
        vqd::fspc_set_position(o, 0);
        vqd::fspc_set_system_handle(o, 1234);
        return 1;
    }
    uint32_t open_write(const char*, uint32_t) override { return 0; }
    uint32_t remove(const char*) override { return 0; }
    // Touches neither slot nor position, which leaves the freeing of the slot to the adapter.
    uint32_t close(uint32_t) override { return close_ok ? 1 : 0; }
    // Returns 7 rather than 1, so a caller has to take any nonzero value as present.
    uint32_t exists(const char* path) override { return std::string(path).find("mem") != std::string::npos ? 7 : 0; }
    uint32_t read(uint32_t file, void* buffer, uint32_t count) override {
        vqd::file_object* o = vqd::fspc_file_object(file);
        const uint64_t at = vqd::fspc_position(o);
        // Both values are unsigned; without the comparison a position past the end would wrap
        // round to a huge count.
        uint64_t n = at < data.size() ? data.size() - at : 0;
        if (n > count) n = count;
        // Applied only when enough bytes are left, so the count cannot wrap below zero.
        if (n >= short_by) n -= short_by;
        std::memcpy(buffer, data.data() + at, n);
        vqd::fspc_set_position(o, at + n);
        return static_cast<uint32_t>(n);
    }
    uint32_t write(uint32_t, const void*, uint32_t) override { return 0; }
    uint32_t size(uint32_t) override { return static_cast<uint32_t>(data.size()); }
    uint32_t seek(uint32_t file, int64_t offset, uint32_t origin) override {
        vqd::file_object* o = vqd::fspc_file_object(file);
        const int64_t target = origin == 0 ? offset : static_cast<int64_t>(vqd::fspc_position(o)) + offset;
        // Refused before the cast, which would turn a negative target into a huge position. The
        // old position stays in force.
        if (target < 0) return 0;
        vqd::fspc_set_position(o, static_cast<uint64_t>(target));
        return 1;
    }

    std::string data = zelk_test::pattern_bytes(100000, 4);
    uint32_t short_by = 0;
    bool close_ok = true;
};

using DefaultFileAccess = zelk_test::FileSystemTest;

TEST_F(DefaultFileAccess, The65thSlotFailsAndAFreedSlotIsReused) {
    std::vector<vqd::file_object*> objects;
    for (uint32_t i = 0; i < vqd::kFspcSlotCount; ++i) {
        objects.push_back(vqd::file_object_alloc("s"));
        // Slots are given out from the lowest free index, which the close test further down relies
        // on.
        EXPECT_EQ(vqd::fspc_slot_alloc(objects.back()), i);
        EXPECT_EQ(objects.back()->owner_tag, vqd::kFileOwnerTagFspc);
        EXPECT_EQ(vqd::fspc_slot_get(objects.back()), i);
    }
    vqd::file_object* extra = vqd::file_object_alloc("x");
    // The table is full, so the object gets no slot and its owner tag stays 0.
    EXPECT_EQ(vqd::fspc_slot_alloc(extra), vqd::kFspcNoSlot);
    EXPECT_EQ(extra->owner_tag, 0u);
    vqd::fspc_slot_free(objects[17]);
    EXPECT_EQ(objects[17]->owner_tag, 0u);
    vqd::fspc_slot_free(objects[17]);  // untagged: nothing
    // Asking for the slot is enough to get one: "extra" had none, and takes index 17, the only one
    // free.
    EXPECT_EQ(vqd::fspc_slot_get(extra), 17u);
    vqd::fspc_slot_free(extra);
    // Object 17 is still untagged, so the call does nothing for it and frees the slots of the
    // others.
    for (vqd::file_object* o : objects) vqd::fspc_slot_free(o);
    vqd::file_object_free(extra);
    for (vqd::file_object* o : objects) vqd::file_object_free(o);
}

TEST_F(DefaultFileAccess, TheAdapterServesReaderZeroFromTheOuterObject) {
    MemoryFiles outer;
    vqd::isl_file_access* disk = vqd::file_access_get();
    // Besides making "outer" current, this routes the engine's own file functions to it, as the
    // next two checks show.
    isl_file_access* previous_outer = vqd::file_system_install(&outer);
    EXPECT_EQ(vqd::file_system_current(), &outer);
    EXPECT_TRUE(vqd::file_exists("/mem/a"));
    EXPECT_FALSE(vqd::file_exists("/disk/a"));

    const uint32_t f = vqd::file_open_read("/mem/a");
    ASSERT_NE(f, 0u);
    EXPECT_EQ(vqd::file_get_size(f), 100000);
    std::vector<char> buffer(100000);
    EXPECT_EQ(vqd::file_read(f, buffer.data(), 100000), 100000);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), outer.data);
    vqd::file_object* o = vqd::file_object_get(f);
    EXPECT_EQ(o->owner_tag, vqd::kFileOwnerTagFspc);

    // A short read through the adapter is a failure.
    outer.short_by = 1;
    EXPECT_EQ(vqd::file_seek(f, 0, 0), 0);
    // The outer read delivers 99 of the 100 bytes, and the adapter reports -1 instead of the
    // smaller count.
    EXPECT_EQ(vqd::file_read(f, buffer.data(), 100), -1);
    vqd::isl_file_access* adapter = outer.engine_access();
    EXPECT_EQ(adapter->read(f, buffer.data(), 10), -1);
    outer.short_by = 0;
    EXPECT_EQ(adapter->seek(f, 50, 0), 50);
    EXPECT_EQ(adapter->seek(f, -100, 0), -1);
    // The count comes before the offset: 10 bytes from position 20, whatever the position set by
    // the last seek.
    EXPECT_EQ(adapter->read_at(f, buffer.data(), 10, 20), 10);
    EXPECT_EQ(std::memcmp(buffer.data(), outer.data.data() + 20, 10), 0);
    EXPECT_EQ(adapter->size(f), 100000);

    // The close frees the slot even when the outer close fails.
    outer.close_ok = false;
    EXPECT_EQ(vqd::file_close(f), 0x80004005u);
    vqd::file_object* probe = vqd::file_object_alloc("probe");
    // The closed file was the only one open and held slot 0. Had the failed close kept it, the
    // probe would have been given a later index.
    EXPECT_EQ(vqd::fspc_slot_alloc(probe), 0u);
    vqd::fspc_slot_free(probe);
    vqd::file_object_free(probe);

    EXPECT_EQ(vqd::file_system_install(previous_outer), &outer);
    vqd::file_access_set(disk);  // no outer object was current before: put the disk access back
}

TEST_F(DefaultFileAccess, TheDefaultObjectForwardsToTheDiskAccess) {
    zelk_test::TempDir dir;
    const std::string path = dir.write("d.bin", "abcdef");
    vqd::isl_file_access* disk = vqd::file_access_get();
    ASSERT_EQ(vqd::file_system_install_default(), 0u);
    isl_file_access* outer = vqd::file_system_current();
    ASSERT_NE(outer, nullptr);
    // The default object hands out the disk access itself, with no adapter in between.
    EXPECT_EQ(outer->engine_access(), disk);

    vqd::file_object* o = vqd::file_object_alloc(path.c_str());
    EXPECT_EQ(outer->open_read(path.c_str(), o->handle), 1u);
    EXPECT_EQ(outer->size(o->handle), 6u);
    // The outer interface answers 1 for success, not the new position 2 as the engine's seek
    // would.
    EXPECT_EQ(outer->seek(o->handle, 2, 0), 1u);
    EXPECT_EQ(outer->seek(o->handle, -10, 0), 0u);
    char buffer[8] = {};
    // The refused seek left the position at 2, so 4 of the 6 bytes remain. Asking for 8 is no
    // failure here, and the zeroed buffer supplies the end of the string.
    EXPECT_EQ(outer->read(o->handle, buffer, 8), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(outer->exists(path.c_str()), 1u);
    EXPECT_EQ(outer->exists(dir.file("none").c_str()), 0u);
    EXPECT_EQ(outer->close(o->handle), 1u);
    EXPECT_EQ(outer->read(o->handle, buffer, 8), 0u);  // -1 becomes 0
    EXPECT_EQ(outer->size(o->handle), 0u);
    vqd::file_object_free(o);

    vqd::file_system_remove_default();
    EXPECT_EQ(vqd::file_access_get(), disk);
    EXPECT_EQ(vqd::file_system_current(), nullptr);
}

}  // namespace
