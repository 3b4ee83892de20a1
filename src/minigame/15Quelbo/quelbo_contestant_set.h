// The models and motions of both quiz contestants, and the table of logical motions: which motion file
// each logical motion plays for each model kind, and the looping follow-up of the motions that have one.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_steps.h"

class CFileArchiveBase;
class CFileGmt;
class CMesh;
namespace Motion {
class QuelboMotion;
}
namespace vqd {
struct cgs_gmt_resource;
}
template <typename Mesh>
class CFileMeshT;

namespace mng_quelbo {

constexpr int32_t kLogicalMotions = 58;
constexpr int32_t kContestantNodes = 10;
constexpr const char* kQuelboFolder = "data/minigame/quelbo";
constexpr int32_t kFemaleMotionFiles = 58;
constexpr int32_t kContestantMotionFiles = 115;
// The face set: rows 'a'-'j' by columns 1-5.
constexpr int32_t kFaceRows = 10;
constexpr int32_t kFaceColumns = 5;
constexpr int32_t kFaceParts = kFaceRows * kFaceColumns;
constexpr int32_t kFaceHistory = 4;  // this frame's choice and the three frames before

// The motion file of a logical motion for a model kind (0 male, 1 female); -1 outside 0-57.
int32_t MotionFileOf(int32_t motion, int32_t kind);
// The path of motion file i below the motion folder ("f_qz/qz_think_01_f.gmt"); false outside 0-114.
bool MotionFilePath(int32_t file, char* out, size_t capacity);

// One contestant's model data and the state of the motion it plays.
struct SContestantModel {
    SContestantModel() {
        for (int32_t& n : FaceNodes) n = -1;
        for (int32_t& n : NoseNodes) n = -1;
    }
    ~SContestantModel();
    SContestantModel(const SContestantModel&) = delete;
    SContestantModel& operator=(const SContestantModel&) = delete;

    // Starts the three model loaders of the record's kind and contestant.
    void CreateLoaders();
    bool ModelsLoaded() const;
    // Looks the kind's node names and its face set up in the attachment model; false without the model.
    bool BindNodes();
    // The face part of the face channel (x, y): row 'a' + floor(-10 y), column floor(5 x) + 1, each kept in
    // the set; ('a', 1) when the model has no such node. -1 when it has neither.
    int32_t ChooseFacePart(float x, float y) const;
    // The nose part of the same row and column (of ('a', 1) when the face node is missing); -1 when the
    // model has no such nose node.
    int32_t ChooseNosePart(float x, float y) const;
    // This frame's choice enters the history; a choice that returns within three frames leaves the shown
    // part as it was.
    void PushFacePart(int32_t face, int32_t nose);
    int32_t ShownFacePart() const { return FacePart[kFaceHistory - 1]; }
    int32_t ShownNosePart() const { return NosePart[kFaceHistory - 1]; }
    // The node is one of the face or nose set and not the part shown this frame.
    bool IsHiddenFacePart(uint32_t node) const;

    int32_t Index = 0;
    int32_t Kind = 0;
    CFileMeshT<CMesh>* Body = nullptr;
    CFileMeshT<CMesh>* Attachment = nullptr;
    CFileMeshT<CMesh>* Mask = nullptr;
    Motion::QuelboMotion* Motion = nullptr;
    int32_t NodeIndex[kContestantNodes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float NodeParams[kContestantNodes] = {-0.2f, -0.1f, -0.1f, -0.1f};
    float ModelParam = -0.2f;
    // The attachment's nodes of the face set by row and column, -1 where the model has none.
    int32_t FaceNodes[kFaceParts] = {};
    // The nose set in the same order. Its part name is the model's own: the nodes named by the kind's
    // prefix, that name, the row letter and two-digit column and "__nnfzp__", found when the nodes are bound.
    int32_t NoseNodes[kFaceParts] = {};
    // The chosen face and nose nodes, [0] this frame, [3] three frames before: the one shown. -1 none.
    int32_t FacePart[kFaceHistory] = {-1, -1, -1, -1};
    int32_t NosePart[kFaceHistory] = {-1, -1, -1, -1};
    int32_t MotionId = -1;      // the motion file playing
    int32_t NextMotion = -1;    // the looping follow-up file, -1 none
    int32_t PlayMode = 0;       // 1 loops
    float Frame = 0.0f;
    float HoldFrom = 0.0f, HoldAt = 0.0f;
    float Fade = 1.0f;
    uint8_t Loaded = 0;
    uint8_t MaskShown = 0;
    uint8_t PartialPlay = 0;
    uint8_t Blending = 0;
    uint8_t Frozen = 0;  // a partial play reached its hold frame
    float LightDirection[3] = {};
    // The frame's matrices: the model's world matrix, the attachment's bone matrices as the motion leaves
    // them, and the attachment's node matrices the draw reads (one per node of the attachment model).
    float ModelMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float (*BoneTargets)[16] = nullptr;
    float (*NodeMatrices)[16] = nullptr;
    uint32_t NodeMatrixCount = 0;

    // Starts the file of a logical motion with its follow-up.
    void StartMotion(int32_t motion, int32_t blend, int32_t mode);
    // Starts a file directly, with no follow-up.
    void StartFile(int32_t file, int32_t blend, int32_t mode);
    // The motion has played to its end: the follow-up, when there is one, starts looping.
    void OnMotionEnd();
    // Gives the motion the attachment's bone matrices to fill and makes room for its node matrices.
    bool BindMatrices();
    // The frame's model step under the placement (position and heading, row layout): a partial play holds
    // at its frame, the attachment's node matrices follow the motion, a finished motion hands over to its
    // follow-up, and the model matrix is the placement times the motion's root, turned half a turn.
    void UpdateModel(const float placement[4][4]);
    // Jumps to a frame and holds once the motion reaches `to`.
    void SetPartialPlay(float from, float to);
};

class CContestantSet {
public:
    CContestantSet();
    ~CContestantSet();
    CContestantSet(const CContestantSet&) = delete;
    CContestantSet& operator=(const CContestantSet&) = delete;

    void Update();
    bool IsReady() const { return Ready != 0; }
    // The looping follow-up file of a logical motion for a kind, -1 none.
    int32_t FollowUpFile(int32_t motion, int32_t kind) const;
    void StepMountChara();
    void StepWaitModels();
    void StepMountMotions();
    void StepLoadMotions();
    void StepFinish();

    CStepMachine<CContestantSet> Steps;
    SContestantModel Models[2];
    CFileArchiveBase* CharaPack = nullptr;
    CFileArchiveBase* MotionPack = nullptr;
    int32_t MotionIndex = 0;
    CFileGmt* MotionFile = nullptr;
    // The motion files added so far: the motions read their data, so it stays until the set goes.
    CFileGmt* MotionFiles[kContestantMotionFiles] = {};
    vqd::cgs_gmt_resource* MotionData[kContestantMotionFiles] = {};
    int32_t* FollowUps = nullptr;  // by logical motion: its follow-up logical motion, -1 none
    uint8_t Ready = 0;
};

// The set the running quiz loaded (null before and after).
extern CContestantSet* g_pQuelboContestants;

}  // namespace mng_quelbo
