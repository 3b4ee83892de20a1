// The walker generator: decides where new passers-by may appear without the player seeing them pop into
// existence. Each frame it follows camera 0, builds view volumes from it, finds the street path edges that
// cross the border of the slightly enlarged view and carry fewer walkers than they should, and publishes
// a table of spawn candidates (short segments on path edges with a heading that leads into the view). The
// wanderer manager picks spawn points from that table and asks whether a point is still in view.
#pragma once

#include <atomic>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"

class PathEdge;
class PathGroup;
class CActWandererPathGroupManager;

constexpr uint32_t kWalkerSpawnCapacity = 64;
constexpr float kWalkerGeneratorDepthDivisor = 30.0f;
constexpr float kWalkerGeneratorRoofDepthDivisor = 1.0f;
constexpr int32_t kWalkerGeneratorRoofStage = 84;
// Spawn flags of a candidate found while the camera was steady.
constexpr uint32_t kSpawnFlagFarFace = 0x1;
constexpr uint32_t kSpawnFlagBottomFace = 0x2;

// A face of a view volume: its inward unit normal and four corners; the first corner carries the plane
// constant (normal . corner) in w. Path edges store their walking surface the same way.
struct WalkerGeneratorFace {
    EntityVec4 normal;
    EntityVec4 corners[4];
};
enum eWalkerVolumeFace : int32_t {
    eVolumeFaceRight = 0,
    eVolumeFaceLeft = 1,
    eVolumeFaceTop = 2,
    eVolumeFaceBottom = 3,
    eVolumeFaceNear = 4,
    eVolumeFaceFar = 5,
};
struct WalkerViewVolume {
    WalkerGeneratorFace faces[6];
    // True when p lies on the inner side (or on) every face.
    bool Contains(const EntityVec4& p) const;
};

// A segment as the generator clips it: start, unit direction, end with the length in w.
struct WalkerSegment {
    EntityVec4 start;
    EntityVec4 direction;
    EntityVec4 end;
};

// One published spawn candidate.
struct SpawnCandidate {
    WalkerSegment segment;
    otl::weak_ref<Entity> edge;
    float weight = 0;
    int32_t heading = 0;
    uint32_t flags = 0;
};

// One spawn record made during the group passes (the candidate's fields with a plain edge pointer).
struct SpawnRecord {
    WalkerSegment segment;
    PathEdge* edge = nullptr;
    float weight = 0;
    int32_t heading = 0;
    uint32_t flags = 0;
};

// The frame's shared work area of the group passes: the header with the two counters the passes raise
// atomically, the spawn records, the street groups listed twice in a row and the edge batches.
struct WalkerGeneratorScratch {
    std::atomic<uint32_t> spawnCount{0};
    class WalkerGenerator* generator = nullptr;
    uint32_t groupCount = 0;
    std::atomic<uint32_t> batchOffset{0};  // batch entries reserved so far
    uint8_t* batchStorage = nullptr;
    uint32_t batchCapacity = 0;             // batch entries the storage holds
    SpawnRecord records[kWalkerSpawnCapacity];
    PathGroup** groups = nullptr;           // 2 x groupCount entries
};

// Clips a segment to the front side of a plane (normal with the plane constant in w: in front means
// normal . p >= constant). 1 when the segment lies wholly behind it (left unchanged), else 0.
int32_t ClipSegmentToPlane(WalkerSegment* segment, const EntityVec4& normal);
// The segment where quad 2 touches quad 1: from the crossings of quad 2's sides with quad 1, else of quad
// 1's sides with quad 2. False when they do not touch along a segment.
bool QuadContactSegment(EntityVec4* a, EntityVec4* b, const WalkerGeneratorFace& quad1, const WalkerGeneratorFace& quad2);
// The segment from a to b in the generator's form.
WalkerSegment MakeWalkerSegment(const EntityVec4& a, const EntityVec4& b);

class WalkerGenerator {
public:
    WalkerGenerator();
    ~WalkerGenerator() = default;
    WalkerGenerator(const WalkerGenerator&) = delete;
    WalkerGenerator& operator=(const WalkerGenerator&) = delete;

    // Candidate count, published count and total weight to 0.
    void BeginFrame();
    // Follows camera 0: motion and turn of the view, then the three view volumes.
    void UpdateCamera();
    // The same from a given view (world-to-view matrix in row layout, vertical field of view as a 16-bit
    // angle), for callers that hold the camera themselves.
    void UpdateView(const float eye[3], const float target[3], const float view[16], int32_t fov, float nearDistance,
                    float farDistance, float aspect);
    // The pass of item index: GenerateForGroup with the group at that index of the doubled group list.
    static void RunGroupPass(WalkerGeneratorScratch* scratch, uint32_t index);
    // One of the two passes of a group (whichever comes first clips, the other makes spawn records).
    void GenerateForGroup(PathGroup* group, WalkerGeneratorScratch* scratch);
    // Publishes the frame's spawn records as candidates.
    void CollectSpawns(WalkerGeneratorScratch* scratch);

    // A spawn point drawn from the candidates by weight: the edge, or null.
    PathEdge* PickSpawnPoint(EntityVec4* position, int32_t* heading, float* lateral, uint32_t* flags);
    bool TryPickSpawnPoint();
    // Whether a point lies in the generator's widest view (a circle ahead of the eye in wide-area stages).
    bool IsInView(const EntityVec4& point) const;

    uint32_t PublishedCount() const { return m_publishedCount; }
    float PublishedWeight() const { return m_publishedWeight; }
    const SpawnCandidate& Candidate(uint32_t i) const { return m_candidates[i]; }
    uint64_t CandidateCount() const { return m_candidateCount; }

    int32_t TurnSteps() const { return m_turnSteps; }
    int32_t FastTurn() const { return m_fastTurn; }
    int32_t CameraCut() const { return m_cameraCut; }
    int32_t HeadingChange() const { return m_headingChange; }
    int32_t Heading() const { return m_heading; }
    float DepthDivisor() const { return m_depthDivisor; }
    void SetDepthDivisor(float divisor) { m_depthDivisor = divisor; }
    int32_t WideArea() const { return m_wideArea; }
    const WalkerViewVolume& Volume(int32_t n) const { return m_volumes[n]; }
    const WalkerViewVolume& PreviousVolume1() const { return m_previousVolume1; }
    const EntityVec4& Eye() const { return m_eye; }

    // Frame conditions the passes read; taken on the main thread before the passes start (the manager's
    // start-up phase, the weather and the stage).
    void SetFrameConditions(int32_t populating, int32_t rain, int32_t wideArea) {
        m_populating = populating;
        m_rain = rain;
        m_wideArea = wideArea;
    }

private:
    void BuildViewVolume(WalkerViewVolume* volume, const float inverseView[16], float depth, float a, float b) const;
    // Makes a spawn record; false when the frame's list is full.
    bool MakeRecord(WalkerGeneratorScratch* scratch, const WalkerSegment& segment, PathEdge* edge, int32_t heading,
                    uint32_t flags) const;
    // The camera-cut and fast-turn sweep over one edge; false when the list filled.
    bool SweepEdge(WalkerGeneratorScratch* scratch, PathEdge* edge) const;
    bool HandleSweptSegment(WalkerGeneratorScratch* scratch, PathEdge* edge, const EntityVec4& a, const EntityVec4& b) const;
    bool SteadyEdge(WalkerGeneratorScratch* scratch, PathEdge* edge) const;
    bool PopulateEdge(WalkerGeneratorScratch* scratch, PathEdge* edge) const;
    EntityVec4 ViewDirection() const;

    WalkerViewVolume m_volumes[3];
    WalkerViewVolume m_previousVolume1;
    SpawnCandidate m_candidates[kWalkerSpawnCapacity];
    uint64_t m_candidateCount = 0;
    EntityVec4 m_previousLookCentre;
    EntityVec4 m_lookCentre;
    EntityVec4 m_centreDisplacement;
    EntityVec4 m_eye;
    float m_displacementLength = 0;
    int32_t m_previousHeading = 0;
    int32_t m_heading = 0;
    int32_t m_headingChange = 0;
    int32_t m_turnSteps = 1;
    int32_t m_fastTurn = 0;
    int32_t m_cameraCut = 0;
    float m_aspect = 1.7777778f;
    int32_t m_fov = 0;
    float m_halfFieldTangent = 0;
    float m_near = 0;
    float m_volumeDepth = 0;
    float m_depthDivisor = kWalkerGeneratorDepthDivisor;
    int32_t m_wideArea = 0;
    int32_t m_populating = 0;
    int32_t m_rain = 0;
    uint32_t m_publishedCount = 0;
    float m_publishedWeight = 0;
};

// The one generator, created and deleted by the path-group manager; null without one.
extern WalkerGenerator* g_pWalkerGenerator;

// The generator's view test for callers outside the path code: true without a generator.
bool IsInWalkerGeneratorView(const EntityVec4& point);

// Runs one generator frame for the path-group manager: nothing unless mission attribute bit 31 is set and
// neither an escape nor a pursuit mission runs; else the frame over its street groups.
void RunWalkerGeneratorFrame(CActWandererPathGroupManager* manager);
// The path-group manager's construction makes the generator (replacing one a previous manager left) and
// its destruction deletes it again when it is still the one it made.
void CreateWalkerGeneratorOf(CActWandererPathGroupManager* manager);
void DeleteWalkerGeneratorOf(CActWandererPathGroupManager* manager);
// Frees the work area the frame keeps when the engine's scratch block is too small.
void ReleaseWalkerGeneratorArea();
