// CFileMep: the loader of a motion effect file (".mep"): a 16-byte header, then effect elements of 32-bit
// big-endian words that the data hook turns into host order. Elements are walked through checked cursors:
// one whose header or payload would leave the file ends the walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

namespace Motion {

constexpr uint32_t kMepHeaderBytes = 16;
constexpr uint32_t kMepElementHeaderBytes = 32;
constexpr uint32_t kMepParticleElement = 1002;

// One effect element: eight header words, then word 5 bytes of payload.
struct MepElement {
    const uint32_t* words;  // the eight header words (host order)
    const uint8_t* payload;
    uint32_t payload_size;
    uint32_t type() const { return words[4]; }
};

// The effect elements of a prepared effect block (the words after the header, host order).
class MepElements {
public:
    MepElements(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
    // The element at byte offset (0 the first); false at the end of the sequence (a header word 0-3 of
    // 0xFFFFFFFF), or when the header or the payload does not fit.
    bool At(size_t offset, MepElement* out) const;
    // The offset of the element after the one at offset (valid only after At succeeded there).
    static size_t Next(size_t offset, const MepElement& e) { return offset + kMepElementHeaderBytes + e.payload_size; }
    // How many elements the walk finds, at most limit.
    uint32_t Count(uint32_t limit = 0xFFFFFFFFu) const;

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace Motion

class CFileMep : public CFileBase {
public:
    CFileMep(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking = 0);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Swaps every whole word after the header of a file held by the caller (a trailing 1-3 bytes stay);
    // false for a file shorter than the header.
    static bool Prepare(void* data, size_t size);
    // The first effect element (file start + 16), null until a file of at least a header has loaded.
    const void* GetFileDataPointer() const { return data_; }
    size_t GetDataSize() const { return data_size_; }
    Motion::MepElements Elements() const { return Motion::MepElements(data_, data_size_); }

private:
    const void* data_ = nullptr;
    size_t data_size_ = 0;
};
