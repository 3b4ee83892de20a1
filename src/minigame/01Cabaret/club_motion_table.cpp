#include "src/minigame/01Cabaret/club_motion_table.h"

#include <cstring>
#include <new>

const int16_t kCabaretStartLoopPairs[15][2] = {
    {86, 87}, {89, 90}, {92, 93}, {95, 96}, {98, 99}, {101, 102}, {124, 125}, {127, 128},
    {130, 131}, {133, 134}, {136, 137}, {139, 140}, {142, 143}, {145, 146}, {29, 30}};
const int16_t kCabaretPosturePairs[10][2] = {{38, 39}, {40, 41}, {42, 43}, {44, 45}, {46, 47},
                                             {48, 49}, {50, 51}, {52, 53}, {54, 55}, {56, 57}};

namespace {

constexpr int32_t kPostureFirst = 38, kPostureLast = 67, kPostureToB = 66, kPostureToA = 67;

struct FixedMotionId {
    int16_t index;
    uint16_t id;
};
constexpr FixedMotionId kFixedMotionIds[] = {
    {0, 2180},   {1, 3658},   {105, 3658}, {38, 3111},  {39, 3536},  {66, 3589},  {67, 3590},
    {148, 4331}, {149, 4332}, {150, 4329}, {151, 4330}, {152, 4333}, {153, 4334}, {154, 4327}, {155, 4328}};

struct FixedLook {
    int16_t index;
    int8_t eye[2];
    int8_t head[2];
};
constexpr FixedLook kFixedLooks[] = {{23, {-40, -25}, {-7, 0}}, {1, {0, 0}, {-11, 0}}, {38, {0, 0}, {13, 0}},
                                     {39, {0, 0}, {13, 0}},     {42, {0, 0}, {-5, 5}},  {43, {0, 0}, {-5, 5}},
                                     {70, {0, 0}, {12, 0}}};

}  // namespace

void CabaretMotionTable::Build(IdResolver resolve) {
    Free();
    entries_ = new (std::nothrow) CabaretMotionEntry[kCabaretMotions];
    if (entries_ == nullptr) return;
    for (int32_t i = 0; i < kCabaretMotions; ++i) {
        CabaretMotionEntry& e = entries_[i];
        if (i < kCabaretMotionNames.count) std::strncpy(e.name, kCabaretMotionNames.names[i], sizeof e.name - 1);
        const int32_t id = resolve != nullptr && e.name[0] != '\0' ? resolve(e.name) : 0;
        e.id = uint16_t(id > 0 && id < 0x8000 ? id : 0x8000 + i);
    }
    for (const FixedMotionId& f : kFixedMotionIds) entries_[f.index].id = f.id;
    for (const FixedLook& l : kFixedLooks) {
        std::memcpy(entries_[l.index].eye, l.eye, 2);
        std::memcpy(entries_[l.index].head, l.head, 2);
    }
}

void CabaretMotionTable::Free() {
    delete[] entries_;
    entries_ = nullptr;
}

const CabaretMotionEntry* CabaretMotionTable::Entry(int32_t index) const {
    return entries_ != nullptr && index >= 0 && index < kCabaretMotions ? &entries_[index] : nullptr;
}

int32_t CabaretMotionTable::FindName(const char* name, int32_t first, int32_t last) const {
    if (entries_ == nullptr || name == nullptr) return -1;
    for (int32_t i = first; i <= last && i < kCabaretMotions; ++i)
        if (std::strcmp(entries_[i].name, name) == 0) return i;
    return -1;
}

int32_t CabaretMotionTable::FindId(int32_t id, int32_t first, int32_t last) const {
    if (entries_ == nullptr) return -1;
    for (int32_t i = first; i <= last && i < kCabaretMotions; ++i)
        if (entries_[i].id == id) return i;
    return -1;
}

const char* CabaretMotionTable::Resolve(int32_t actorMotionId, const char* name, bool isHostess, int32_t scene,
                                        int32_t club, uint32_t& flags) const {
    if (entries_ == nullptr || name == nullptr) return name;
    for (const auto& pair : kCabaretStartLoopPairs)
        if (actorMotionId == Id(pair[0])) {
            const int32_t loop = FindId(Id(pair[1]));
            if (loop >= 0) return entries_[loop].name;
        }
    if (!isHostess) return name;
    int32_t index = FindName(name, kPostureFirst, kPostureLast);
    if (index < 0) return name;
    // In the gaze scene of club 2 the hostess sits in her B pose from the start, which the settle test
    // expects too: hand it out as it is rather than through the posture pairs.
    if (scene == kCabaretGazeScene && club == 2 && index == 38) return entries_[39].name;
    const int32_t id = Id(index);
    if (id == Id(kPostureToB)) {
        flags |= kCabaretPostureB;
        return entries_[kPostureToB].name;
    }
    if (id == Id(kPostureToA)) {
        flags &= ~kCabaretPostureB;
        return entries_[kPostureToA].name;
    }
    for (const auto& pair : kCabaretPosturePairs)
        if (id == Id(pair[0]) || id == Id(pair[1])) {
            const int32_t member = (flags & kCabaretPostureB) != 0 ? pair[1] : pair[0];
            const int32_t found = FindId(Id(member), kPostureFirst, kPostureLast);
            return found >= 0 ? entries_[found].name : name;
        }
    return entries_[index].name;
}

int32_t CabaretMotionTable::ExpectedId(int32_t motionIndex, bool isHostess, int32_t scene, int32_t club,
                                       uint32_t flags) const {
    if (isHostess && motionIndex == 38 &&
        ((flags & kCabaretPostureB) != 0 || (scene == kCabaretGazeScene && club == 2)))
        motionIndex = 39;
    return Id(motionIndex);
}

bool CabaretSettleActors(uint8_t* counters, const int32_t* currentIds, const int32_t* expectedIds, int32_t count,
                         int32_t limit) {
    bool all = true;
    for (int32_t i = 0; i < count; ++i) {
        if (currentIds[i] != expectedIds[i] || counters[i] < limit) all = false;
        if (currentIds[i] == expectedIds[i] && counters[i] < limit) ++counters[i];
    }
    if (all)
        for (int32_t i = 0; i < count; ++i) counters[i] = 0;
    return all;
}
