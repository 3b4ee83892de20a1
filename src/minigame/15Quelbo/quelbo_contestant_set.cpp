#include "src/minigame/15Quelbo/quelbo_contestant_set.h"

namespace mng_quelbo {

CContestantSet* g_pQuelboContestants = nullptr;

namespace {

constexpr int32_t kFollowUps[][2] = {{7, 37},  {8, 38},  {11, 38}, {14, 38}, {6, 39},  {10, 40},
                                     {13, 40}, {26, 37}, {27, 38}, {28, 37}, {30, 37}, {31, 37},
                                     {32, 37}, {33, 37}, {34, 37}, {22, 40}, {23, 39}, {24, 39}};

}  // namespace

int32_t MotionFileOf(int32_t motion, int32_t kind) {
    if (motion < 0 || motion >= kLogicalMotions) return -1;
    if (kind != 0) return motion;
    switch (motion) {
    case 5: return 64;
    case 6: return 63;
    case 9: return 68;
    case 10: return 67;
    case 12: return 71;
    case 13: return 70;
    case 49: return 49;  // one file for both models
    default: return motion >= 50 ? motion + 57 : motion + kFemaleMotionFiles;
    }
}

void SContestantModel::StartFile(int32_t file, int32_t blend, int32_t mode) {
    PartialPlay = 0;
    MotionId = file;
    Blending = blend != 0 ? 1 : 0;
    PlayMode = mode == 1 ? 1 : 0;
    Frame = 0.0f;
}

void SContestantModel::StartMotion(int32_t motion, int32_t blend, int32_t mode) {
    const int32_t file = MotionFileOf(motion, Kind);
    NextMotion = -1;
    if (g_pQuelboContestants != nullptr) NextMotion = g_pQuelboContestants->FollowUpFile(motion, Kind);
    StartFile(file, blend, mode);
}

void SContestantModel::OnMotionEnd() {
    if (NextMotion < 0) return;
    StartFile(NextMotion, 0, 1);
    NextMotion = -1;
}

CContestantSet::CContestantSet() {
    FollowUps = new int32_t[kLogicalMotions];
    for (int32_t i = 0; i < kLogicalMotions; ++i) FollowUps[i] = -1;
    for (const auto& f : kFollowUps) FollowUps[f[0]] = f[1];
    for (int32_t i = 0; i < 2; ++i) {
        Models[i].Index = i;
        Models[i].Kind = i != 0 ? 1 : 0;
    }
    Steps.owner = this;
    Steps.Go(&CContestantSet::StepLoad);
    g_pQuelboContestants = this;
}

CContestantSet::~CContestantSet() {
    delete[] FollowUps;
    if (g_pQuelboContestants == this) g_pQuelboContestants = nullptr;
}

int32_t CContestantSet::FollowUpFile(int32_t motion, int32_t kind) const {
    if (FollowUps == nullptr || motion < 0 || motion >= kLogicalMotions) return -1;
    const int32_t next = FollowUps[motion];
    return next < 0 ? -1 : MotionFileOf(next, kind);
}

// The character and motion packs are not read yet: the records are marked loaded as they stand.
// Minimal for now: the models and motion files wait on the character model loaders.
void CContestantSet::StepLoad() {
    for (SContestantModel& m : Models) m.Loaded = 1;
    Ready = 1;
    Steps.Stop();
}

void CContestantSet::Update() { Steps.Run(); }

}  // namespace mng_quelbo
