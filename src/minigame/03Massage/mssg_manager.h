// The massage game's manager (action 177): it picks the course from the offer flags, loads the heat-action
// archives, the two layouts, the music, the cue sheet and the course pack, then starts the game action (178).
// The game and its gauges find it through the action manager's id table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/system/debug_output.h"
#include "src/action/action_base.h"

class CCSEObjAll;
class CFileArchiveMgMssg;

constexpr int32_t kActionIdMssgMan = 177;
constexpr int32_t kMssgCourses = 4;
constexpr int32_t kMssgCourseValues = 12;
constexpr uint32_t kMssgHeaderBytes = 16;
constexpr uint32_t kMssgTableBytes = kMssgCourses * kMssgCourseValues * 4;
// The bytes an "msd" member must hold for the four course records.
constexpr uint32_t kMssgMemberBytes = kMssgHeaderBytes + kMssgTableBytes;

// The values of one course, by index.
enum : int32_t {
    kMssgPointsPerBeat = 0,
    kMssgBonusPerSecond = 1,
    kMssgFinishSeconds = 2,
    kMssgStrokeTier0 = 3,   // 3, 4, 5: stroke strength tiers 0-2 of the finish gauge
    kMssgEvaluation0 = 6,   // 6-9: total needed for evaluations 0-3
};

struct MassageCourseRecord {
    int32_t v[kMssgCourseValues];
};

// Reads the four big-endian course records after the 16-byte header of an "msd" member. False (and out
// untouched) when the buffer is null or too short to hold them.
inline bool MssgReadCourseTable(const void* data, size_t size, MassageCourseRecord out[kMssgCourses]) {
    if (data == nullptr || out == nullptr || size < kMssgMemberBytes) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data) + kMssgHeaderBytes;
    for (int32_t c = 0; c < kMssgCourses; ++c) {
        for (int32_t k = 0; k < kMssgCourseValues; ++k) {
            const uint8_t* w = p + 48 * c + 4 * k;
            out[c].v[k] = int32_t(uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | uint32_t(w[2]) << 8 | uint32_t(w[3]));
        }
    }
    return true;
}

// Per-course names and archives, by course index.
struct MssgCourseInfo {
    const char* suffix;
    const char* massageAction;
    const char* finishAction;
    int32_t massageArchive;
    int32_t finishArchive;
    int32_t introItem;  // the course intro item of the play layout
};
const MssgCourseInfo& MssgCourse(int32_t course);

// The story flags the massage reads and writes.
namespace mssg_flags {
constexpr int32_t kOffered[kMssgCourses] = {562, 563, 1409, 1410};
constexpr int32_t kEntered = 567;
constexpr int32_t kFirstVisitDone = 599;
constexpr int32_t kSucceeded = 564;
constexpr int32_t kLevelEmpty = 565;
constexpr int32_t kOtherEnd = 566;
}  // namespace mssg_flags

constexpr uint32_t kMssgCueSheet = 1040;
constexpr uint32_t kMssgPlayCueSheet = 1460;

class CActionMssgMan final : public CActionBase {
public:
    CActionMssgMan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMssgMan() override;

    void Update() override;

    void SelectCourse();
    void Load();
    void CheckLoaded();
    void StartBgm();
    void StopBgm();
    // Layout 0 (play) or 1 (finish and result) once built, else null.
    CCSEObjAll* GetLayout(int32_t index) const;
    const MassageCourseRecord& GetCourseRecord() const;
    // The pack hook: copies the course records of an "msd" member. A null or short buffer keeps the table
    // as it is (zero until a good member arrives); false then.
    bool SetCourseTable(const void* buffer, size_t size) {
        if (buffer == nullptr) return false;
        if (!MssgReadCourseTable(buffer, size, m_courseTable)) {
            vqd::debug_print("massage: the course member holds %llu bytes, %u needed; the courses stay as they are\n",
                             static_cast<unsigned long long>(size), kMssgMemberBytes);
            return false;
        }
        ++m_tableTakes;
        return true;
    }
    void Release();

    int32_t m_state = 0;
    int32_t m_nextState = 0;
    uint32_t m_flags = 0;
    int32_t m_course = 0;
    CCSEObjAll* m_layouts[2] = {};
    uint32_t m_bgm = 0xFFFFFFFFu;
    CFileArchiveMgMssg* m_pack = nullptr;
    MassageCourseRecord m_courseTable[kMssgCourses] = {};
    int32_t m_protagonist = 0;
    // Course tables delivered by the pack (good ones only).
    int32_t m_tableTakes = 0;
};

// The manager action when it lives, else null.
CActionMssgMan* GetMssgManager();
