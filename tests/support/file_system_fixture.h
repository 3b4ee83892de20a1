// A started engine file system for one test, and a file access that records what the reader asks of it
// and can hold a read until the test lets it go. Header-only: only tests that link engine_system use it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/disk_file_access.h"
#include "engine/system/file_object.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/lock_word.h"
#include "engine/system/time.h"

namespace zelk_test {

class FileSystemTest : public ::testing::Test {
protected:
    static constexpr uint32_t kObjects = 128;
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(4096), 0u);
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(kObjects, 0), 0u);
    }
    void TearDown() override {
        vqd::file_system_stop();
        vqd::handle_table_release();
    }
};

// One read or write the reader made: file handle, bytes asked for, position.
struct AccessCall {
    uint32_t file;
    uint32_t count;
    uint64_t offset;
};

// Passes everything to a disk file access; records reads; can hold the first read of one file.
class RecordingAccess : public vqd::isl_file_access {
public:
    RecordingAccess() : disk_(new vqd::csl_file_access()) {}
    ~RecordingAccess() override { delete disk_; }

    bool open_read(const char* path, uint32_t file) override { return disk_->open_read(path, file); }
    bool open_write(const char* path, uint32_t file) override { return disk_->open_write(path, file); }
    bool remove(const char* path) override { return disk_->remove(path); }
    bool close(uint32_t file) override { return disk_->close(file); }
    bool exists(const char* path) override { return disk_->exists(path); }
    int64_t read(uint32_t file, void* buffer, uint32_t count) override { return disk_->read(file, buffer, count); }
    int64_t write(uint32_t file, const void* buffer, uint32_t count) override {
        return disk_->write(file, buffer, count);
    }
    int64_t size(uint32_t file) override { return disk_->size(file); }
    int64_t seek(uint32_t file, int64_t offset, uint32_t origin) override { return disk_->seek(file, offset, origin); }
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            calls_.push_back({file, count, offset});
            if (file == held_file_) {
                held_file_ = 0;
                holding_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_; });
            }
        }
        return disk_->read_at(file, buffer, count, offset);
    }

    // The next read of file waits in the reader thread until release().
    void hold(uint32_t file) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_file_ = file;
    }
    // Waits until the held read has arrived.
    bool wait_held() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holding_; });
    }
    // Lets the held read go; a hold whose read has not come yet is dropped.
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_file_ = 0;
        holding_ = false;
        changed_.notify_all();
    }
    std::vector<AccessCall> calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    vqd::csl_file_access* disk_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AccessCall> calls_;
    uint32_t held_file_ = 0;
    bool holding_ = false;
};

// Polls until done() holds or about ten seconds passed.
template <typename Done>
bool eventually(Done done) {
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Fields other threads write, read the way the engine reads them.
inline uint32_t flags_of(vqd::file_object* o) {
    vqd::rw_lock_read(&o->lock);
    const uint32_t v = o->flags;
    vqd::spin_unlock_read(&o->lock);
    return v;
}
inline uint32_t status_of(vqd::file_object* o) {
    vqd::rw_lock_read(&o->lock);
    const uint32_t v = o->status;
    vqd::spin_unlock_read(&o->lock);
    return v;
}
inline uint64_t done_of(vqd::file_object* o) {
    vqd::rw_lock_read(&o->lock);
    const uint64_t v = o->done;
    vqd::spin_unlock_read(&o->lock);
    return v;
}
inline uint32_t engine_thread_count() {
    vqd::library_context& c = *vqd::g_library_context;
    vqd::spin_lock(&c.thread_table_lock.word);
    const uint32_t n = c.thread_count;
    vqd::spin_unlock(&c.thread_table_lock.word);
    return n;
}

inline std::string pattern_bytes(size_t n, uint32_t seed = 1) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

}  // namespace zelk_test
