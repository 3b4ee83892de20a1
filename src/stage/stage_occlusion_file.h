// The stage's occlusion file ("OCCDAT" lines of a stage-data block): a 16-byte header whose first word is the
// occluder count (int32, little-endian; the other twelve bytes are not read) followed by that many 256-byte
// occluder records, used in place. The reader checks the count against the file and keeps an array of
// pointers to the records with their bounds computed; the stage hands that array to the occlusion culling
// and takes it back when the file goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

struct Occluder;

namespace stage {

constexpr uint32_t kOcclusionHeaderSize = 16;
constexpr uint32_t kOcclusionRecordSize = 256;

class CFileOcclusion : public CFileBase {
public:
    CFileOcclusion(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    ~CFileOcclusion() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Reads a whole file in place (the bytes must stay alive and 16-byte aligned while the records are
    // used): false, with no occluders, when the header or a record does not fit or the count is negative.
    bool Parse(uint8_t* data, size_t bytes);
    // Hands the occluders to the occlusion culling (nothing without any); Uninstall takes them back when
    // they are the installed ones.
    void Install();
    void Uninstall();

    int32_t Count() const { return int32_t(occluders.size()); }
    Occluder** Occluders() { return occluders.empty() ? nullptr : occluders.data(); }
    bool parsed = false;

private:
    std::vector<Occluder*> occluders;
};

}  // namespace stage
