// CFileCrowdASync: the spectator crowds' motion archive "data/chara/crowd_motion.par". Each of its 36 known
// members becomes a motion resource in its slot; when the archive is complete all 36 motions are bound to
// the skeleton's model and one motion controller is made over the binding.
#pragma once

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
