/*
 * Translates file calls in both directions between the engine's interface and the outer one. The
 * adapter turns engine calls into calls on its outer object, and fs_default turns outer calls back
 * into calls on the access that was current when it was built. Because fs_default hands out that
 * wrapped object as its engine access, calls from reader 0 skip both translations while it is
 * installed. Installing saves the earlier access and removing puts it back, with the state held in
 * three file-level pointers that take no lock here.
 */
#include "engine/system/default_file_access.h"

#include <cstddef>
#include <new>

#include "engine/base/allocator.h"
#include "engine/system/file_object.h"
#include "engine/system/pack_file_access.h"

// ---- the adapter: engine calls to the outer object

bool isl_file_access::vqd_file_access::open_read(const char* path, uint32_t file) {
    // Exactly 1 counts as success here, as in remove, close and seek; exists takes every nonzero
    // answer as yes.
    return outer_->open_read(path, file) == 1;
}

bool isl_file_access::vqd_file_access::open_write(const char* path, uint32_t file) {
    return outer_->open_write(path, file) == 1;
}

bool isl_file_access::vqd_file_access::remove(const char* path) { return outer_->remove(path) == 1; }

bool isl_file_access::vqd_file_access::close(uint32_t file) {
    // The outer close runs while the file object still has its slot, so an implementation can look
    // it up to find its own state.
    const uint32_t closed = outer_->close(file);
    if (vqd::file_object* object = vqd::file_object_get(file)) vqd::fspc_slot_free(object);
    return closed == 1;
}

bool isl_file_access::vqd_file_access::exists(const char* path) { return outer_->exists(path) != 0; }

int64_t isl_file_access::vqd_file_access::read(uint32_t file, void* buffer, uint32_t count) {
    // With a count of 100, an outer result of 60 gives -1, even though those 60 bytes may already
    // be in the buffer.
    return outer_->read(file, buffer, count) == count ? static_cast<int64_t>(count) : -1;
}

int64_t isl_file_access::vqd_file_access::write(uint32_t file, const void* buffer, uint32_t count) {
    return outer_->write(file, buffer, count) == count ? static_cast<int64_t>(count) : -1;
}

// The unsigned result widens without a sign, so this is never negative: an outer failure reported
// as 0 reads as an empty file.
int64_t isl_file_access::vqd_file_access::size(uint32_t file) { return outer_->size(file); }

int64_t isl_file_access::vqd_file_access::seek(uint32_t file, int64_t offset, uint32_t origin) {
    if (outer_->seek(file, offset, origin) != 1) return -1;
    // The outer seek only answers yes or no, so the new offset is taken from the file object. An
    // outer implementation therefore has to keep position up to date itself.
    const vqd::file_object* object = vqd::file_object_get(file);
    return object != nullptr ? static_cast<int64_t>(object->position) : -1;
}

int64_t isl_file_access::vqd_file_access::read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) {
    // Origin 0 measures from the start of the file. The file's own position moves with the read
    // and is not put back.
    if (outer_->seek(file, static_cast<int64_t>(offset), 0) != 1) return -1;
    return read(file, buffer, count);
}

// ---- the outer base

void isl_file_access::release() { delete this; }

vqd::isl_file_access* isl_file_access::engine_access() { return &adapter_; }

namespace {

// Forwards every operation to the engine file access that was current at the start.
class fs_default final : public isl_file_access {
public:
    // The wrapped access is borrowed: it is not deleted here and must outlive this object.
    explicit fs_default(vqd::isl_file_access* wrapped) : wrapped_(wrapped) {}
    static void* operator new(size_t size) { return vqd::mem_alloc(size, 16); }
    // release() deletes through the virtual destructor, which selects this operator, so the memory
    // has to come from mem_alloc.
    static void operator delete(void* block) { vqd::mem_free(block); }

    uint32_t open_read(const char* path, uint32_t file) override { return wrapped_->open_read(path, file) ? 1 : 0; }
    uint32_t open_write(const char* path, uint32_t file) override { return wrapped_->open_write(path, file) ? 1 : 0; }
    uint32_t remove(const char* path) override { return wrapped_->remove(path) ? 1 : 0; }
    uint32_t close(uint32_t file) override { return wrapped_->close(file) ? 1 : 0; }
    uint32_t exists(const char* path) override { return wrapped_->exists(path) ? 1 : 0; }
    uint32_t read(uint32_t file, void* buffer, uint32_t count) override {
        const int64_t n = wrapped_->read(file, buffer, count);
        // A failure becomes 0, which the adapter would turn back into -1 for a nonzero count.
        return n < 0 ? 0 : static_cast<uint32_t>(n);
    }
    uint32_t write(uint32_t file, const void* buffer, uint32_t count) override {
        const int64_t n = wrapped_->write(file, buffer, count);
        return n < 0 ? 0 : static_cast<uint32_t>(n);
    }
    uint32_t size(uint32_t file) override {
        const int64_t n = wrapped_->size(file);
        return n < 0 ? 0 : static_cast<uint32_t>(n);
    }
    uint32_t seek(uint32_t file, int64_t offset, uint32_t origin) override {
        return wrapped_->seek(file, offset, origin) != -1 ? 1 : 0;
    }
    // Reader 0 keeps calling the wrapped object directly.
    vqd::isl_file_access* engine_access() override { return wrapped_; }

private:
    vqd::isl_file_access* wrapped_;
};

// Doubles as the mark that the default is installed: null makes file_system_remove_default return
// at once.
vqd::isl_file_access* s_saved_access = nullptr;
::isl_file_access* s_default_outer = nullptr;
::isl_file_access* s_current_outer = nullptr;

}  // namespace

namespace vqd {

::isl_file_access* file_system_install(::isl_file_access* outer) {
    ::isl_file_access* previous = s_current_outer;
    s_current_outer = outer;
    // Null clears the engine access as well. Nothing is released here; the caller gets the
    // previous object back and decides its fate.
    file_access_set(outer != nullptr ? outer->engine_access() : nullptr);
    return previous;
}

::isl_file_access* file_system_current() { return s_current_outer; }

uint32_t file_system_install_default() {
    vqd::isl_file_access* saved = file_access_get();
    void* memory = mem_alloc(sizeof(fs_default), 16);
    if (memory == nullptr) return 0x80004005;
    // Placement new on memory already checked for null; the globals change only after this point.
    auto* outer = ::new (memory) fs_default(saved);
    s_saved_access = saved;
    s_default_outer = outer;
    file_system_install(outer);
    return 0;
}

void file_system_remove_default() {
    if (s_saved_access == nullptr) return;
    // Set directly and not through file_system_install, since the saved pointer is an engine
    // access and has no outer object.
    file_access_set(s_saved_access);
    // The default object goes, also when a program installed its own over it (that one is the
    // program's to release).
    if (s_default_outer != nullptr) s_default_outer->release();
    s_saved_access = nullptr;
    s_default_outer = nullptr;
    s_current_outer = nullptr;
}

}  // namespace vqd
