// CFileCrowdASync: the spectator crowds' motion archive "data/chara/crowd_motion.par". Each of its 36 known
// members becomes a motion resource in its slot; when the archive is complete all 36 motions are bound to
// the skeleton's model and one motion controller is made over the binding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_archive.h"

class CMesh;
class cgs_motion_ctrl;
namespace vqd {
struct cgs_gmt_resource;
struct cgs_motion_bind;
}  // namespace vqd

constexpr uint32_t kCrowdMotions = 36;
extern const char* const kCrowdMotionNames[kCrowdMotions];
// A member of this name takes slot 0 too.
constexpr const char* kCrowdMotionSlot0Alias = "SetYoroi_stand_yari";

class CFileCrowdASync : public CFileArchive {
public:
    CFileCrowdASync(CMesh* skeleton, const char* path);
    // Cancels and waits when not loaded; deletes the controller, releases the binding and every motion.
    ~CFileCrowdASync() override;
    void RegisterMembers(const char* memberPath) override;

    CMesh* skeleton;
    vqd::cgs_gmt_resource* motions[kCrowdMotions] = {};
    vqd::cgs_motion_bind* binding = nullptr;
    ::cgs_motion_ctrl* controller = nullptr;
};

// A crowd record of the stage's scene data (record type 15): the payload holds the position (three float32),
// the 16-bit heading (int16 and two pad bytes), the model name and the motion-set name (32-byte fields,
// each ending within its field). Little-endian, like the other placement payloads.
constexpr uint32_t kCrowdRecordType = 15;
constexpr uint32_t kCrowdRecordNameBytes = 32;
constexpr uint32_t kCrowdRecordBytes = 16 + 2 * kCrowdRecordNameBytes;

struct CrowdRecord {
    float position[3] = {};
    int32_t heading = 0;
    char modelName[kCrowdRecordNameBytes] = {};
    char motionSetName[kCrowdRecordNameBytes] = {};
};

// Reads a crowd record payload; false (reported) when it is shorter than a record or a name does not end
// within its field.
bool ParseCrowdRecord(const uint8_t* payload, size_t size, CrowdRecord* out);
