/*
 * Collects the motions of a crowd archive and parses the scene's crowd records. RegisterMembers
 * gets one member path at a time; SlotOf turns the path's base name into a slot, and the resource
 * made from the member's data is kept in motions. A call with a null path closes the sequence: it
 * drops the archive buffer, binds the collected motions to the skeleton's model and makes the
 * controller over that binding. The destructor takes the same objects down in reverse order.
 * ParseCrowdRecord stands apart and shares no state with the class.
 */
#include "src/file/file_crowd.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/system/debug_output.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_resource.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/mesh.h"

// The position of a name is its slot number, used for motions and for the binding alike, so
// reordering this list renumbers the motions.
const char* const kCrowdMotionNames[kCrowdMotions] = {
    "SetF_nml_cheer_sitchr_hakusyu", "SetF_nml_cheer_sitchr_kobusi", "SetF_nml_cheer_sitchr_voice",
    "SetF_nml_cheer_stand_hakusyu",  "SetF_nml_cheer_stand_jump_01", "SetF_nml_cheer_stand_jump_02",
    "SetF_nml_cheer_stand_jump_03",  "SetF_nml_cheer_stand_jump_04", "SetF_nml_cheer_stand_look",
    "SetF_nml_cheer_stand_look01",   "SetF_nml_cheer_stand_look02",  "SetF_nml_cheer_stand_rhythm",
    "SetF_nml_cheer_stand_syame01",  "SetF_nml_cheer_stand_syame02", "SetF_nml_cheer_stand_talk_r",
    "SetF_nml_cheer_stand_voice",    "SetF_nml_cheer_stand_yaji",    "SetM_nml_cheer_sitchr_hakusyu",
    "SetM_nml_cheer_sitchr_kobusi",  "SetM_nml_cheer_sitchr_ryote",  "SetM_nml_cheer_stand_clap",
    "SetM_nml_cheer_stand_hakusyu1", "SetM_nml_cheer_stand_hakusyu2", "SetM_nml_cheer_stand_jump",
    "SetM_nml_cheer_stand_kobusi1",  "SetM_nml_cheer_stand_kobusi2", "SetM_nml_cheer_stand_kobusi3",
    "SetM_nml_cheer_stand_kuchibue", "SetM_nml_cheer_stand_look",    "SetM_nml_cheer_stand_look01",
    "SetM_nml_cheer_stand_look02",   "SetM_nml_cheer_stand_ryote",   "SetM_nml_cheer_stand_syame01",
    "SetM_nml_cheer_stand_syame02",  "SetM_nml_cheer_stand_talk_r",  "SetM_nml_cheer_stand_yaji",
};

namespace {
namespace crowd_motions {

constexpr uint32_t kControllerValue = 2;

struct Keys {
    uint8_t keys[kCrowdMotions][32];
    uint8_t alias[32];
};

// The 36 name keys, made once.
const Keys& MotionKeys() {
    static const Keys table = [] {
        Keys k{};
        for (uint32_t i = 0; i < kCrowdMotions; ++i) MakeNameKey(k.keys[i], kCrowdMotionNames[i]);
        MakeNameKey(k.alias, kCrowdMotionSlot0Alias);
        return k;
    }();
    return table;
}

// Compares 32-byte keys made from the path's base name, not the strings themselves. Returns 0 to
// 35 for a listed name, 0 for the alias and -1 for anything else, which RegisterMembers then
// leaves unread.
int32_t SlotOf(const char* memberPath) {
    char name[vqd::kPathChars];
    vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
    uint8_t key[32];
    MakeNameKey(key, name);
    const Keys& k = MotionKeys();
    for (uint32_t i = 0; i < kCrowdMotions; ++i)
        if (std::memcmp(k.keys[i], key, sizeof key) == 0) return int32_t(i);
    return std::memcmp(k.alias, key, sizeof key) == 0 ? 0 : -1;
}

}  // namespace crowd_motions
}  // namespace

CFileCrowdASync::CFileCrowdASync(CMesh* skeletonArg, const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAllocFlagged, 0, false, true),
      skeleton(skeletonArg) {}

CFileCrowdASync::~CFileCrowdASync() {
    // An unfinished load is stopped and waited for first, since members must not be registered
    // while the objects below are torn down.
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    vqd::cgs_motion_ctrl_delete(controller);
    controller = nullptr;
    vqd::cgs_motion_bind_release(binding);
    binding = nullptr;
    for (vqd::cgs_gmt_resource*& m : motions) {
        vqd::cgs_gmt_resource_release(m);
        m = nullptr;
    }
}

void CFileCrowdASync::RegisterMembers(const char* memberPath) {
    // Stands before the category push so that the early return leaves push and pop balanced. It
    // covers the closing call too: a failed load gets no binding, and a repeated close finds
    // buffer null and does nothing.
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    if (memberPath != nullptr) {
        const int32_t slot = crowd_motions::SlotOf(memberPath);
        uint32_t bytes = 0;
        void* data = slot >= 0 ? HumanReadMember(memberPath, HumanMemberCategory(), false, &bytes) : nullptr;
        if (data != nullptr) {
            vqd::cgs_gmt_resource* resource = vqd::cgs_gmt_resource_acquire(data, bytes);
            // A later member for the same slot takes it over; the reference it replaces is let go.
            if (resource != nullptr) {
                vqd::cgs_gmt_resource_release(motions[slot]);
                motions[slot] = resource;
            }
            vqd::heap_free(data);
        }
    } else {
        vqd::heap_free(buffer);
        buffer = nullptr;
        vqd::cgs_motion_ctrl_delete(controller);
        vqd::cgs_motion_bind_release(binding);
        binding = vqd::cgs_motion_bind_create(skeleton != nullptr ? skeleton->model : nullptr, kCrowdMotions);
        // Slot i goes to place i of the binding with its first motion; slots that stayed empty are
        // passed over without shifting the later numbers.
        for (uint32_t i = 0; binding != nullptr && i < kCrowdMotions; ++i)
            if (motions[i] != nullptr && motions[i]->motion_count > 0)
                vqd::cgs_motion_bind_set(binding, i, motions[i]->motions[0]);
        controller = vqd::cgs_motion_ctrl_create(binding, crowd_motions::kControllerValue);
    }
    vqd::heap_pop_category();
}

bool ParseCrowdRecord(const uint8_t* payload, size_t size, CrowdRecord* out) {
    if (payload == nullptr || out == nullptr || size < kCrowdRecordBytes) {
        vqd::debug_print("crowd record: %llu bytes, a record needs %u\n",
                         static_cast<unsigned long long>(payload == nullptr ? size_t(0) : size),
                         unsigned(kCrowdRecordBytes));
        return false;
    }
    // The names follow 12 bytes of position, 2 of heading and 2 of padding: the model name fills
    // bytes 16 to 47, the motion-set name 48 to 79.
    const uint8_t* model = payload + 16;
    const uint8_t* motionSet = model + kCrowdRecordNameBytes;
    if (std::memchr(model, 0, kCrowdRecordNameBytes) == nullptr ||
        std::memchr(motionSet, 0, kCrowdRecordNameBytes) == nullptr) {
        vqd::debug_print("crowd record: a name does not end within its field\n");
        return false;
    }
    // Filled locally and copied at the end, so a failing return leaves the caller's record as it
    // was.
    CrowdRecord r;
    std::memcpy(r.position, payload, sizeof r.position);
    int16_t heading;
    std::memcpy(&heading, payload + 12, sizeof heading);
    // Going through uint16_t keeps the heading within 0 to 65535: a stored -16384 becomes 49152.
    r.heading = int32_t(uint16_t(heading));
    std::memcpy(r.modelName, model, kCrowdRecordNameBytes);
    std::memcpy(r.motionSetName, motionSet, kCrowdRecordNameBytes);
    *out = r;
    return true;
}
