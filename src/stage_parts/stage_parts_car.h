// The street traffic of the district: one stage part, CStagePartsCar, whose geometry drives up to 15 cars
// along 18 fixed lanes. Cars appear near the player, keep their distance to the car ahead, take the bends of
// their lane and vanish at its end; each is drawn with one of up to 10 car kinds that the stage data declares
// (the "Car", "ExCar", "CarLight" and "CarDriver" records). The traffic state (the car part, the hidden
// flag, the driver figure, the obstacle list ...) is one per program and outlives the stages.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
class CFileStagePgl;
class Entity;
struct StagePartRecord;
namespace vqd {
struct cgs_model_node;
class cmm_matrix_stack;
}  // namespace vqd

constexpr int32_t kStreetCarCount = 15;
constexpr int32_t kStreetLaneCount = 18;
constexpr int32_t kStreetCarKindCapacity = 10;
constexpr int32_t kStreetCarObstacleCapacity = 16;
constexpr int32_t kStreetCarPosedNodes = 5;   // the four wheels, then the body
constexpr int32_t kStreetLaneMaxCars = 7;     // a lane holding more than this spawns nothing
constexpr uint32_t kStreetCarHeadlightEffect = 10;
constexpr float kStreetCarSpawnSideLimit = 160.0f;
constexpr float kStreetCarSpawnClearance = 18.0f;
constexpr float kStreetCarLodDepth = -30.0f;     // view depth beyond which a car is far
constexpr float kStreetCarShadowDistance = 50.0f;
// Offsets of the headlights from the car's centre, in half extents (x, y, z).
constexpr float kStreetCarHeadlightFactors[3] = {0.6f, 0.87f, 0.95f};

class CStagePartsCarInstance;
class CStagePartsCarSortGeometry;
class CStagePartsCar;

// One segment of a lane's path after its end point.
struct CarWaypoint {
    CarWaypoint* next = nullptr;
    float length = 0.0f;   // 3-D length, shortened on flat bends (cars cut the corner)
    float slope = 0.0f;    // rise over horizontal run
    int32_t heading = 0;   // unwrapped: consecutive headings never jump by a full turn
    int32_t chance = 0;    // percent; only the first waypoint's is read
    int32_t spare = 0;
};

struct CarLane {
    CarLane() = default;
    ~CarLane();
    CarLane(const CarLane&) = delete;
    CarLane& operator=(const CarLane&) = delete;

    void SetEnds(const float start[4], const float end[4]);
    // Appends a segment from `from` to `to` to the path.
    void AddWaypoint(const float from[4], const float to[4], int32_t chance, int32_t spare);
    // 1 when a car should appear on the lane this frame (restarts the countdown when it says so).
    int32_t ShouldSpawn();
    void SpawnCar(CStagePartsCarInstance* car);

    float start[4] = {};
    float end[4] = {};
    int32_t heading = 0;       // 0..0xFFFF
    float sideAxis[4] = {};    // horizontal unit vector across the lane
    float length = 0.0f;
    CStagePartsCarInstance* lastCar = nullptr;
    int32_t spawnCountdown = 0;
    int32_t carCount = 0;
    CarWaypoint* waypoints = nullptr;
    int32_t slopeFlag = 0;     // cars of the lane smooth their pitch
    int32_t mainRoad = 0;      // cars draw the kind's extra mesh and cast no shadow
};

// A car kind: one mesh that cars are drawn with, its posed nodes and the driver's seat.
struct CarKind {
    void Setup(IStagePartMesh* mesh, IStagePartMesh* lodMesh, int32_t id, const uint8_t* typeKey,
               IStagePartMesh* extraMesh);
    // Poses the wheels (spin) and the body (pitch) and computes the mesh's node matrices against the
    // stack's top into the pose buffer (one 64-byte matrix per node).
    void ComputePose(vqd::cmm_matrix_stack* stack, float (*pose)[16], int32_t bodyPitch, int32_t wheelSpin);
    // Puts the saved rest rotations back into the posed nodes.
    void RestoreNodes();
    uint32_t NodeCount() const;

    float driverPosition[4] = {};
    float savedRotations[kStreetCarPosedNodes][4] = {};
    IStagePartMesh* mesh = nullptr;
    vqd::cgs_model_node* posedNodes[kStreetCarPosedNodes] = {};
    IStagePartMesh* lodMesh = nullptr;
    float speedFactor = 0.0f;
    int32_t id = 0;
    int32_t quota = 0;   // 1 for an ExCar kind until the distribution uses it as this kind's car count
    IStagePartMesh* extraMesh = nullptr;
};

// One car of the pool.
class CStagePartsCarInstance {
public:
    CStagePartsCarInstance();
    virtual ~CStagePartsCarInstance();
    CStagePartsCarInstance(const CStagePartsCarInstance&) = delete;
    CStagePartsCarInstance& operator=(const CStagePartsCarInstance&) = delete;

    virtual void DrawOpaque();
    virtual void DrawLuminance();
    virtual void DrawSort();
    virtual void DrawSortLuminance();
    virtual void DrawGlare();
    virtual void DrawShadow();
    virtual void ClipSetup();
    // The per-frame drive step; returns at once for a free car.
    virtual void Drive();

    void AssignKind(CarKind* kind);
    // Moves the car `distance` along its path (the lane population's head start).
    void AdvanceBy(float distance);
    void Despawn();
    // The forward distance of a point along the heading from the car's position, minus the half-length.
    float ForwardDistanceTo(const float point[4]) const;
    void FollowPath();
    void UpdateSpeed();
    void Steer();
    void UpdateBump();
    void UpdateShadowOffset();
    // Creates, places, fades or kills the two headlight effects from the visibility of the last pass 1.
    void UpdateHeadlights();
    void PlaceHeadlight(CPtcInstance* effect, float xSign) const;
    void KillEffects();

    // The mesh the body is drawn with this frame (the kind's far mesh when the level-of-detail flag is set).
    IStagePartMesh* BodyMesh() const;

    float driverMatrix[4][4];
    float position[4] = {};
    int32_t heading = 0;
    int32_t targetHeading = 0;
    float speed = 0.0f;
    float maxSpeed = 0.0f;
    float remaining = 0.0f;
    float slope = 0.0f;
    CarWaypoint* nextWaypoint = nullptr;
    float halfExtents[4] = {};
    float boxCentre[4] = {};
    float halfLength = 0.0f;
    float halfWidth = 0.0f;
    float shadowOffset[4] = {};
    float (*pose)[16] = nullptr;
    uint32_t poseNodes = 0;
    int32_t wheelSpin = 0;
    int32_t bodyPitch = 0;
    int32_t bumpVelocity = 0;
    float pitchQuat[4] = {0, 0, 0, 1};
    float smoothPitchQuat[4] = {0, 0, 0, 1};
    float orientation[4] = {0, 0, 0, 1};
    CarKind* kind = nullptr;
    uint8_t active = 0;
    uint8_t visible = 0;
    uint8_t shadowVisible = 0;
    uint8_t slopeSmoothing = 0;
    uint8_t near = 0;
    uint8_t lod = 0;
    uint8_t previousVisible = 0;
    float gap = 0.0f;
    CStagePartsCarInstance* ahead = nullptr;
    CStagePartsCarInstance* behind = nullptr;
    CarLane* lane = nullptr;
    uint16_t driverVariant = 0;
    PtcLink headlights[2];
    float headlightFade = 0.0f;
    float depth = 0.0f;
    int32_t lightCount = 0;
    uint16_t lightIds[2] = {0xFFFF, 0xFFFF};
    CStagePartsCarSortGeometry* sortGeometry = nullptr;
    // The geometry's matrix stack, used to pose the car on the game thread.
    vqd::cmm_matrix_stack* poseStack = nullptr;

private:
    void DrawDriver(bool luminance);
    void PlaceUnposedBody() const;
};

class CStagePartsCarGeometry : public CStagePartsGeometry {
public:
    CStagePartsCarGeometry();
    ~CStagePartsCarGeometry() override;

    // The traffic step.
    void Update() override;
    void ClipSetup() override;
    void DrawShadow() override;
    void DrawLuminance() override;
    void DrawOpaque() override;
    void DrawGlare() override;

    // The first free car that has a kind, or null.
    CStagePartsCarInstance* FindFreeInstance();
    void PopulateLanes();

    CStagePartsCarInstance instances[kStreetCarCount];
    CarLane lanes[kStreetLaneCount];
    int32_t laneCount = kStreetLaneCount;
    vqd::cmm_matrix_stack* poseStack = nullptr;
};

// A car's stand-in in the depth-sorted passes, so that every car is sorted by its own depth.
class CStagePartsCarSortGeometry : public CStagePartsGeometry {
public:
    explicit CStagePartsCarSortGeometry(CStagePartsCarInstance* car) : m_car(car) {}
    void DrawSortLuminance() override;
    void DrawSort() override;
    CStagePartsCarInstance* Car() const { return m_car; }

private:
    CStagePartsCarInstance* m_car;
};

class CStagePartsCar : public CStageParts {
public:
    CStagePartsCar();
    ~CStagePartsCar() override;

    void Update() override;
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;

    // The kind of that mesh (added when new); -1 when all 10 kinds are taken or there is no mesh.
    int32_t AddKind(IStagePartMesh* mesh, int32_t id, const StagePartRecord* record);
    // Gives every car its kind (the first update).
    void AssignKinds();

    CarKind kinds[kStreetCarKindCapacity];
    uint8_t kindCount = 0;
    uint8_t exCarKindCount = 0;
    uint8_t started = 0;
    CStagePartsCarGeometry* carGeometry = nullptr;
    // Kinds refused because all 10 were taken.
    int32_t refusedKinds = 0;
};

// The traffic state: one per program, shared by all stages.
struct StreetTrafficState {
    CStagePartsCar* carPart = nullptr;
    int32_t hidden = 0;
    float cameraPosition[4] = {};
    int32_t exCarFlag = 0;
    int32_t substoryWeight = 0;
    int32_t effectsAllowed = 0;
    IStagePartMesh* driverMesh = nullptr;
    uint32_t* driverRemap[3] = {};
    uint32_t driverSlots = 0;
    // The variant textures the remap tables hold a reference on (texture ids, -1 for none).
    int32_t driverTextures[3] = {-1, -1, -1};
    IStagePartMesh* carLightMesh = nullptr;
    float carLightLength = 0.0f;
    uint32_t headlightEffectId = kStreetCarHeadlightEffect;
    Entity* obstacles[kStreetCarObstacleCapacity] = {};
    int32_t obstacleCount = 0;
    int32_t streetBattleLatch = 0;
    int32_t battleFlag = 0;
};
extern StreetTrafficState g_StreetTraffic;

// The special loaders of the "Car", "ExCar", "CarLight" and "CarDriver" records.
void LoadCarRecord(StagePartRecord* record, CFileStagePgl* layout);
void LoadExCarRecord(StagePartRecord* record, CFileStagePgl* layout);
void LoadCarLightRecord(StagePartRecord* record, CFileStagePgl* layout);
void LoadCarDriverRecord(StagePartRecord* record, CFileStagePgl* layout);
// Releases the driver figure's remap tables and forgets the driver and car-light meshes (the stage that
// held them is going). The car part's destruction runs it; a stage teardown without a car part must too.
void ResetStreetTrafficMeshes();

// Entry points of other subsystems.
void HideStreetCars();
void ShowStreetCars();
void RegisterCarObstacle(Entity* entity);
int32_t UnregisterCarObstacle(Entity* entity);
int32_t TestStreetBattleBox(const float point[4]);
void EndStreetBattle();
void ClearStreetBattleStops();
void ResolveStreetBattleStops();
// Written by the cut-scene and effect playback: while not 0 the traffic neither moves nor draws.
void SetStreetCarsHidden(int32_t value);
