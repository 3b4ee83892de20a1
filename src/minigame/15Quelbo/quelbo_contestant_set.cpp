#include "src/minigame/15Quelbo/quelbo_contestant_set.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/gs/gs_model_draw.h"

#include "engine/base/heap.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/fighter/name_key.h"
#include "src/file/file_archive.h"
#include "src/file/file_gmt.h"
#include "src/file/file_mesh.h"
#include "src/hact/render_drawable_now.h"
#include "src/mesh.h"
#include "src/minigame/15Quelbo/quelbo_effect_def.h"
#include "src/motion/quelbo_motion.h"
#include "engine/model/motion_resource.h"
#include <cctype>

namespace mng_quelbo {

CContestantSet* g_pQuelboContestants = nullptr;

namespace {

constexpr int32_t kFollowUps[][2] = {{7, 37},  {8, 38},  {11, 38}, {14, 38}, {6, 39},  {10, 40},
                                     {13, 40}, {26, 37}, {27, 38}, {28, 37}, {30, 37}, {31, 37},
                                     {32, 37}, {33, 37}, {34, 37}, {22, 40}, {23, 39}, {24, 39}};

constexpr uint32_t kPackHeapCategory = 12;
constexpr uint32_t kModelHeapCategory = 5;
constexpr const char* kBodyModels[2] = {"m00/chara_m00_bone", "w00/chara_w00_bone"};
constexpr const char* kAttachmentModels[4] = {"m00/chara_m00_at", "m00/chara_m00_at_r", "w00/chara_w00_at",
                                              "w00/chara_w00_at_r"};
constexpr const char* kMaskModels[2] = {"m00/chara_m00_mask", "w00/chara_w00_mask"};
constexpr const char* kModelFolders[2] = {"m00", "w00"};
constexpr const char* kNodeNames[2][kContestantNodes] = {
    {"zpm00_kami_a__nnfzp__", "zpm00_ude__nnfzp__", nullptr, nullptr, "zpm00_body__nnfzp__", "zpm00_koshi__nnfzp__",
     nullptr, nullptr, nullptr, nullptr},
    {"zpw00_kami_f__nnfzp__", "zpw00_ude__nnfzp__", nullptr, nullptr, "zpw00_body__nnfzp__", "zpw00_ashi__nnfzp__",
     "zpw00_koshi__nnfzp__", "zpw00_koshi_ura__nnfzp__", "zpw00_belt__nnfzp__", "zpw00_belt_ura__nnfzp__"}};
// The face set's node names by kind, with the row letter and the two-digit column.
constexpr const char* kFaceFormats[2] = {"zpm00_at_a_%c%02d", "zpw00_at_f_%c%02d"};
// The nose set's node names: the kind's prefix, the set's part name, the letter and column, the suffix.
constexpr const char* kNodePrefixes[2] = {"zpm00_", "zpw00_"};
constexpr const char* kNoseFormat = "%s%s_%c%02d__nnfzp__";
constexpr const char* kNodeSuffix = "__nnfzp__";
// The values the bound models draw their nodes and the whole model with.
constexpr float kBoundNodeParams[4] = {-0.3f, -0.4f, -0.2f, -0.2f};
constexpr float kBoundModelParam = -0.3f;

CFileMeshT<CMesh>* NewModelLoader(const char* name, int32_t kind) {
    char path[256], folder[256];
    std::snprintf(path, sizeof path, "%s/quelbo_chara/%s.gmd", kQuelboFolder, name);
    std::snprintf(folder, sizeof folder, "%s/quelbo_chara/%s/", kQuelboFolder, kModelFolders[kind & 1]);
    return new CFileMeshT<CMesh>(path, kModelHeapCategory, 4, folder, 0, 0, 1, 0, 16, nullptr);
}

bool Mounted(const CFileArchiveBase* pack) { return pack != nullptr && pack->IsLoaded() && pack->mountHandle != 0; }

CFileArchiveBase* NewPack(const char* name) {
    char path[256];
    std::snprintf(path, sizeof path, "%s/%s", kQuelboFolder, name);
    return new CFileArchiveBase(path, kPackHeapCategory, nullptr, 0);
}

// The folder of a logical motion's files.
const char* MotionFolder(int32_t motion) {
    if (motion < 5) return "cls";
    if (motion < 50) return "qz";
    if (motion == 50) return "sel";
    if (motion < 53) return "vs";
    return "vs_rst";
}

}  // namespace

bool MotionFilePath(int32_t file, char* out, size_t capacity) {
    if (file < 0 || file >= kContestantMotionFiles || out == nullptr || capacity == 0) return false;
    const bool female = file < kFemaleMotionFiles;
    int32_t motion = file;
    if (!female)
        for (int32_t m = 0; m < kLogicalMotions; ++m)
            if (MotionFileOf(m, 0) == file) motion = m;
    char name[64] = {};
    const char* upper = kQuelboMotionNames[file];
    for (size_t i = 0; upper[i] != '\0' && i + 1 < sizeof name; ++i) name[i] = char(std::tolower(uint8_t(upper[i])));
    std::snprintf(out, capacity, "%s_%s/%s.gmt", female ? "f" : "m", MotionFolder(motion), name);
    return true;
}

SContestantModel::~SContestantModel() {
    delete[] BoneTargets;
    delete[] NodeMatrices;
    delete Motion;
    delete Body;
    delete Attachment;
    delete Mask;
}

void SContestantModel::CreateLoaders() {
    const int32_t kind = Kind & 1;
    if (Body == nullptr) Body = NewModelLoader(kBodyModels[kind], kind);
    if (Attachment == nullptr) Attachment = NewModelLoader(kAttachmentModels[2 * kind + (Index & 1)], kind);
    if (Mask == nullptr) Mask = NewModelLoader(kMaskModels[kind], kind);
}

bool SContestantModel::ModelsLoaded() const {
    for (const CFileMeshT<CMesh>* m : {Body, Attachment, Mask})
        if (m == nullptr || !m->IsLoaded() || m->result != 1) return false;
    return true;
}

namespace {

int32_t FindNode(const vqd::cgs_model* model, const char* name) {
    vqd::gs_name_key key{};
    MakeNameKey(key.bytes, name);
    uint32_t index = 0, subtree = 0;
    return vqd::cgs_model_find_node(model, &index, &subtree, key) >= 0 ? int32_t(index) : -1;
}

// The part name of the attachment's nose set: the middle of the first node named prefix + name + "_" +
// a row letter + two digits + the node suffix. False when the model has no such node.
bool FindNoseSetName(const vqd::cgs_model* model, const char* prefix, char* out, size_t capacity) {
    if (model->node_names == nullptr || model->node_names->names == nullptr) return false;
    const size_t prefixLength = std::strlen(prefix), suffixLength = std::strlen(kNodeSuffix);
    const uint32_t count = model->node_names->count < (model->node_count & 0xFFFF) ? model->node_names->count
                                                                                    : (model->node_count & 0xFFFF);
    for (uint32_t i = 0; i < count; ++i) {
        char name[kNameKeyNameBytes + 1] = {};
        std::memcpy(name, model->node_names->names[i].bytes + 2, kNameKeyNameBytes);
        const size_t length = std::strlen(name);
        // prefix, at least one byte of name, "_", letter, two digits, suffix
        if (length < prefixLength + 1 + 4 + suffixLength) continue;
        if (std::strncmp(name, prefix, prefixLength) != 0) continue;
        if (std::strcmp(name + length - suffixLength, kNodeSuffix) != 0) continue;
        const char* part = name + length - suffixLength - 4;
        if (part[0] != '_' || part[1] < 'a' || part[1] >= 'a' + kFaceRows || !std::isdigit(uint8_t(part[2])) ||
            !std::isdigit(uint8_t(part[3])))
            continue;
        const size_t middle = size_t(part - name) - prefixLength;
        if (middle + 1 > capacity) continue;
        std::memcpy(out, name + prefixLength, middle);
        out[middle] = 0;
        return true;
    }
    return false;
}

int32_t Clamped(float v, int32_t top) {
    const float f = std::floor(v);
    if (!(f > 0.0f)) return 0;  // below the set, and a channel that is not a number
    return f >= float(top) ? top : int32_t(f);
}

}  // namespace

bool SContestantModel::BindNodes() {
    const vqd::cgs_model* model = Attachment != nullptr && Attachment->mesh != nullptr ? Attachment->mesh->model : nullptr;
    if (model == nullptr) return false;
    for (int32_t n = 0; n < kContestantNodes; ++n) {
        NodeIndex[n] = -1;
        const char* name = kNodeNames[Kind & 1][n];
        if (name != nullptr) NodeIndex[n] = FindNode(model, name);
    }
    for (int32_t row = 0; row < kFaceRows; ++row)
        for (int32_t column = 0; column < kFaceColumns; ++column) {
            char name[32];
            std::snprintf(name, sizeof name, kFaceFormats[Kind & 1], 'a' + row, column + 1);
            FaceNodes[row * kFaceColumns + column] = FindNode(model, name);
        }
    for (int32_t& n : NoseNodes) n = -1;
    char nose[kNameKeyNameBytes + 1];
    if (FindNoseSetName(model, kNodePrefixes[Kind & 1], nose, sizeof nose))
        for (int32_t row = 0; row < kFaceRows; ++row)
            for (int32_t column = 0; column < kFaceColumns; ++column) {
                char name[64];
                std::snprintf(name, sizeof name, kNoseFormat, kNodePrefixes[Kind & 1], nose, 'a' + row, column + 1);
                NoseNodes[row * kFaceColumns + column] = FindNode(model, name);
            }
    return true;
}

namespace {

// The set index of the face channel; ('a', 1) when the model lacks that face.
int32_t FaceSetIndex(const int32_t (&faces)[kFaceParts], float x, float y) {
    const int32_t row = Clamped(-10.0f * y, kFaceRows - 1);
    const int32_t column = Clamped(5.0f * x, kFaceColumns - 1);
    const int32_t index = row * kFaceColumns + column;
    return faces[index] >= 0 ? index : 0;
}

}  // namespace

int32_t SContestantModel::ChooseFacePart(float x, float y) const { return FaceNodes[FaceSetIndex(FaceNodes, x, y)]; }

int32_t SContestantModel::ChooseNosePart(float x, float y) const { return NoseNodes[FaceSetIndex(FaceNodes, x, y)]; }

// The shown part is the oldest of the history, so a new part shows three frames after it was first chosen.
// When two of the last three choices agree and the newest is the part still shown, the history is filled
// with it: a part chosen for a frame or two between two choices of the shown part does not show. A refill in
// any other case would show the newest part before its three frames, so it is left to come through the
// history (a one-frame choice after a settled history still shows, three frames late). Refilling whenever
// any two of the last three agree would leave the history uniform after every frame: the newest part would
// always show at once and the history would delay nothing.
void SContestantModel::PushFacePart(int32_t face, int32_t nose) {
    int32_t* h = FacePart;
    if (h[kFaceHistory - 1] < 0 && h[0] < 0) {
        // The first choice of the model: there is nothing older to show.
        for (int32_t i = 0; i < kFaceHistory; ++i) {
            FacePart[i] = face;
            NosePart[i] = nose;
        }
        return;
    }
    for (int32_t i = kFaceHistory - 1; i > 0; --i) {
        FacePart[i] = FacePart[i - 1];
        NosePart[i] = NosePart[i - 1];
    }
    FacePart[0] = face;
    NosePart[0] = nose;
    const bool twoAgree = h[0] == h[1] || h[0] == h[2] || h[1] == h[2];
    if (twoAgree && h[0] == h[kFaceHistory - 1])
        for (int32_t i = 1; i < kFaceHistory; ++i) {
            FacePart[i] = face;
            NosePart[i] = nose;
        }
}

bool SContestantModel::IsHiddenFacePart(uint32_t node) const {
    const int32_t shown = ShownFacePart(), nose = ShownNosePart();
    for (const int32_t* set : {FaceNodes, NoseNodes})
        for (int32_t k = 0; k < kFaceParts; ++k)
            if (set[k] >= 0 && uint32_t(set[k]) == node) return set[k] != shown && set[k] != nose;
    return false;
}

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
    Frozen = 0;
    MotionId = file;
    Blending = blend != 0 ? 1 : 0;
    PlayMode = mode == 1 ? 1 : 0;
    Frame = 0.0f;
    if (Motion == nullptr || file < 0) return;
    if (Blending != 0) Motion->StartCrossFade();
    Motion->PlayMotion(uint32_t(file));
    Motion->SetFrame(0.0f);
    Motion->SetPlayMode(PlayMode != 0);
}

void SContestantModel::SetPartialPlay(float from, float to) {
    Frame = HoldFrom = from;
    HoldAt = to;
    PartialPlay = 1;
    Frozen = 0;
    if (Motion != nullptr) Motion->SetFrame(from);
}

namespace {

// Row layout, row vectors: a x b applies a first.
void Multiply(const float a[4][4], const float b[4][4], float out[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}

// The inverse of a rotation and translation.
void InverseRigid(const float m[4][4], float out[4][4]) {
    float r[4][4] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    for (int j = 0; j < 3; ++j) r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
    r[3][3] = 1.0f;
    std::memcpy(out, r, sizeof r);
}

// The models face -z: half a turn about the vertical axis brings them round to their heading.
constexpr float kHalfTurn[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};

}  // namespace

bool SContestantModel::BindMatrices() {
    const vqd::cgs_model* model = Attachment != nullptr && Attachment->mesh != nullptr ? Attachment->mesh->model : nullptr;
    if (model == nullptr || Motion == nullptr) return false;
    const uint32_t nodes = model->node_count & 0xFFFF;
    if (nodes == 0) return false;
    if (NodeMatrixCount != nodes) {
        delete[] BoneTargets;
        delete[] NodeMatrices;
        BoneTargets = new (std::nothrow) float[nodes][16];
        NodeMatrices = new (std::nothrow) float[nodes][16];
        if (BoneTargets == nullptr || NodeMatrices == nullptr) {
            delete[] BoneTargets;
            delete[] NodeMatrices;
            BoneTargets = NodeMatrices = nullptr;
            NodeMatrixCount = 0;
            Motion->AttachBoneMatrices(nullptr, 0, 0);
            return false;
        }
        NodeMatrixCount = nodes;
    }
    constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < nodes; ++i) {
        std::memcpy(BoneTargets[i], kIdentity, sizeof kIdentity);
        std::memcpy(NodeMatrices[i], kIdentity, sizeof kIdentity);
    }
    Motion->AttachBoneMatrices(&BoneTargets[0][0], nodes, nodes);
    return true;
}

void SContestantModel::UpdateModel(const float placement[4][4]) {
    if (Loaded == 0 || Motion == nullptr) return;
    bool step = Frozen == 0;
    if (step) {
        Motion->UpdateMotion();
        Frame = Motion->GetFrame();
        if (PartialPlay != 0 && Frame >= HoldAt) {
            PartialPlay = 0;
            Motion->SetFrame(HoldAt);
            Frame = HoldAt;
            Frozen = 1;
            step = false;
        }
    }
    // The motion is evaluated under the placement turned half a turn: the attachment's bones land in the
    // world, and its node matrices are made from them for the draw.
    float base[4][4];
    Multiply(kHalfTurn, placement, base);
    Motion->SetMatrix(&base[0][0]);
    Motion->EvaluatePose(0);
    const vqd::cgs_model* at = Attachment != nullptr && Attachment->mesh != nullptr ? Attachment->mesh->model : nullptr;
    if (at != nullptr && NodeMatrices != nullptr && BoneTargets != nullptr && (at->node_count & 0xFFFF) == NodeMatrixCount)
        vqd::gs_model_calc_node_matrices(at, NodeMatrices, BoneTargets);
    // The face and nose parts follow the face channel: the single-layer bone's local (x, y) of this frame.
    if (const float* channel = Motion->SingleLayerTranslation())
        PushFacePart(ChooseFacePart(channel[0], channel[1]), ChooseNosePart(channel[0], channel[1]));
    if (step && NextMotion >= 0 && !Motion->IsLooping() && Frame >= Motion->GetLength()) OnMotionEnd();
    // The model matrix: the placement times the motion's root (taken back out of the evaluated base),
    // turned half a turn.
    float root[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (Motion->bones != nullptr && Motion->boneCount != 0) {
        float inverse[4][4], world[4][4];
        std::memcpy(world, Motion->bones, sizeof world);
        InverseRigid(base, inverse);
        Multiply(world, inverse, root);
    }
    float turned[4][4];
    Multiply(kHalfTurn, root, turned);
    Multiply(turned, placement, ModelMatrix);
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
    Steps.Go(&CContestantSet::StepMountChara);
    g_pQuelboContestants = this;
}

CContestantSet::~CContestantSet() {
    delete[] FollowUps;
    delete CharaPack;
    delete MotionPack;
    delete MotionFile;
    for (SContestantModel& m : Models) {
        delete m.Motion;
        m.Motion = nullptr;
    }
    for (int32_t i = 0; i < kContestantMotionFiles; ++i) {
        if (MotionData[i] != nullptr) vqd::cgs_gmt_resource_release(MotionData[i]);
        delete MotionFiles[i];
    }
    if (g_pQuelboContestants == this) g_pQuelboContestants = nullptr;
}

int32_t CContestantSet::FollowUpFile(int32_t motion, int32_t kind) const {
    if (FollowUps == nullptr || motion < 0 || motion >= kLogicalMotions) return -1;
    const int32_t next = FollowUps[motion];
    return next < 0 ? -1 : MotionFileOf(next, kind);
}

// A pack or a model that never loads keeps the set on its step: the match keeps waiting for it.
void CContestantSet::StepMountChara() {
    if (CharaPack == nullptr) CharaPack = NewPack("quelbo_chara.par");
    if (!Mounted(CharaPack)) return;
    vqd::heap_push_category(int32_t(kModelHeapCategory), 0);
    for (SContestantModel& m : Models) m.CreateLoaders();
    vqd::heap_pop_category();
    Steps.Go(&CContestantSet::StepWaitModels);
}

void CContestantSet::StepWaitModels() {
    for (const SContestantModel& m : Models)
        if (!m.ModelsLoaded()) return;
    for (SContestantModel& m : Models) {
        m.BindNodes();
        for (int32_t n = 0; n < 4; ++n) m.NodeParams[n] = kBoundNodeParams[n];
        m.ModelParam = kBoundModelParam;
    }
    delete CharaPack;
    CharaPack = nullptr;
    Steps.Go(&CContestantSet::StepMountMotions);
}

void CContestantSet::StepMountMotions() {
    if (MotionPack == nullptr) MotionPack = NewPack("quelbo_motion.par");
    if (!Mounted(MotionPack)) return;
    for (SContestantModel& m : Models) {
        const CMesh* body = m.Body != nullptr ? m.Body->mesh : nullptr;
        const CMesh* at = m.Attachment != nullptr ? m.Attachment->mesh : nullptr;
        if (m.Motion == nullptr && body != nullptr && at != nullptr && body->model != nullptr && at->model != nullptr) {
            m.Motion = new Motion::QuelboMotion(body->model, at->model, kContestantMotionFiles);
            m.Motion->Initialize();
            m.BindMatrices();
        }
    }
    MotionIndex = 0;
    Steps.Go(&CContestantSet::StepLoadMotions);
}

// One motion file at a time; a file that never loads keeps the set here.
void CContestantSet::StepLoadMotions() {
    if (MotionIndex >= kContestantMotionFiles) {
        Steps.Go(&CContestantSet::StepFinish);
        return;
    }
    if (MotionFile == nullptr) {
        char member[128], path[256];
        MotionFilePath(MotionIndex, member, sizeof member);
        std::snprintf(path, sizeof path, "%s/quelbo_motion/%s", kQuelboFolder, member);
        MotionFile = new CFileGmt(path, kPackHeapCategory, 0);
    }
    if (!MotionFile->IsLoaded()) return;
    if (MotionFile->result != 1) return;
    vqd::cgs_gmt_resource* data =
        MotionFile->buffer != nullptr ? vqd::cgs_gmt_resource_acquire(MotionFile->buffer, MotionFile->size) : nullptr;
    for (SContestantModel& m : Models)
        if (m.Motion != nullptr && data != nullptr) m.Motion->AddMotions(data);
    MotionData[MotionIndex] = data;
    MotionFiles[MotionIndex] = MotionFile;
    MotionFile = nullptr;
    ++MotionIndex;
}

void CContestantSet::StepFinish() {
    for (SContestantModel& m : Models) {
        const bool have = m.Body != nullptr && m.Body->mesh != nullptr && m.Attachment != nullptr &&
                          m.Attachment->mesh != nullptr && m.Motion != nullptr;
        m.Loaded = have ? 1 : 0;
        if (!have) continue;
        m.BindNodes();
        // Drawn once now, so that the first frame on stage finds the model's resources made.
        m.Motion->PlayMotion(0);
        m.Motion->SetFrame(0.0f);
        RenderDrawableNow(m.Motion);
    }
    delete MotionPack;
    MotionPack = nullptr;
    Ready = 1;
    Steps.Stop();
}

void CContestantSet::Update() { Steps.Run(); }

}  // namespace mng_quelbo
