// A program's own file system behind asynchronous reader 0. It implements the outer interface
// isl_file_access (plain results: 1/0 and unsigned 32-bit counts); the adapter embedded in every outer
// object turns it into the engine's vqd::isl_file_access. The engine start installs the default outer
// object, which forwards everything to the disk file access that was current before.
#pragma once

#include <cstdint>

#include "engine/system/file_access.h"

class isl_file_access {
public:
    // The engine-side face of an outer object: every operation calls the containing object.
    class vqd_file_access : public vqd::isl_file_access {
    public:
        explicit vqd_file_access(::isl_file_access* outer) : outer_(outer) {}
        bool open_read(const char* path, uint32_t file) override;
        bool open_write(const char* path, uint32_t file) override;
        bool remove(const char* path) override;
        // Frees the file's FSPC slot whatever the outer close returned.
        bool close(uint32_t file) override;
        bool exists(const char* path) override;
        // A short transfer is a failure (-1).
        int64_t read(uint32_t file, void* buffer, uint32_t count) override;
        int64_t write(uint32_t file, const void* buffer, uint32_t count) override;
        int64_t size(uint32_t file) override;
        // The file object's position after a successful outer seek, else -1.
        int64_t seek(uint32_t file, int64_t offset, uint32_t origin) override;
        int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override;

    private:
        ::isl_file_access* outer_;
    };

    isl_file_access() : adapter_(this) {}
    virtual ~isl_file_access() = default;
    isl_file_access(const isl_file_access&) = delete;
    isl_file_access& operator=(const isl_file_access&) = delete;

    // Destroys and frees the object.
    virtual void release();
    virtual uint32_t open_read(const char* path, uint32_t file) = 0;
    virtual uint32_t open_write(const char* path, uint32_t file) = 0;
    virtual uint32_t remove(const char* path) = 0;
    virtual uint32_t close(uint32_t file) = 0;
    virtual uint32_t exists(const char* path) = 0;
    virtual uint32_t read(uint32_t file, void* buffer, uint32_t count) = 0;
    virtual uint32_t write(uint32_t file, const void* buffer, uint32_t count) = 0;
    virtual uint32_t size(uint32_t file) = 0;
    virtual uint32_t seek(uint32_t file, int64_t offset, uint32_t origin) = 0;
    virtual void reserved_hook() {}
    // The file access reader 0 is to use: the embedded adapter, unless the object has a better one.
    virtual vqd::isl_file_access* engine_access();

private:
    vqd_file_access adapter_;
};

namespace vqd {

// Makes outer the current outer file system and installs its engine access for reader 0; returns the
// previous current outer object.
::isl_file_access* file_system_install(::isl_file_access* outer);
::isl_file_access* file_system_current();

// The engine start's step: wraps the current file access in the default outer object and installs it.
// 0, or E_FAIL when the object cannot be allocated (nothing changes then).
uint32_t file_system_install_default();
// The engine stop's step: puts the saved file access back and releases the default outer object.
void file_system_remove_default();

}  // namespace vqd
