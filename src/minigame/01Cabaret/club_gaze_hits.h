// The hostess's gaze hit spheres: up to 110 spheres bound to bones of her model, read from
// "data/minigame/cabaret/col_data.bin", the two name tables the records refer to, and the ray test that
// names the body part the player looks at.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kGazeHitRecords = 110;
constexpr int32_t kGazeBodyParts = 21;
constexpr int32_t kGazeBones = 53;
constexpr const char* kGazeHitFile = "data/minigame/cabaret/col_data.bin";

struct GazeHitSphere {
    uint8_t part = 0;
    uint8_t bone = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float radius = 0.1f;
};

enum class GazeHitParse : int32_t { kOk, kTooShort, kTooManyEntries, kTruncated, kBadPart, kBadBone };
const char* GazeHitParseText(GazeHitParse result);

// Resets all records to part 0, bone 0, offset 0 and radius 0.1, then reads the file's entries over them
// (big-endian: an 8-byte header, two unused words, the entry count at 16, 20-byte entries from 20). A file
// that is shorter than its count says, holds more than 110 entries or names a part or bone outside the
// tables is refused whole and leaves every record at its default.
GazeHitParse ParseGazeHitData(const uint8_t* data, size_t size, GazeHitSphere (&records)[kGazeHitRecords]);

// The two name tables (body parts 0-20, bones 0-52); built when a gaze test starts, released when it ends.
void BuildGazeNameTables();
void FreeGazeNameTables();
// The names while the tables are built (nullptr outside them or for an index out of range).
const char* GazeBodyPartName(int32_t part);
const char* GazeBoneName(int32_t bone);

// The body parts a gaze counts on (head, eye, mouth, bust, the arm parts, thigh and knee).
bool GazePartCounts(int32_t part);

// The inputs of one ray test: the bone world matrices of the hostess's model (row layout, translation in
// elements 12-14; nullptr where the model lacks the bone) and which records the caller filters out.
struct GazeRayScene {
    const float* boneWorld[kGazeBones] = {};
    bool skipArmParts = false;       // parts 13, 14, 15 (hostess 1 before her second gaze test)
    bool skipArmAndHandParts = false;  // parts 13-16 (her arms are busy in motions 148 and 150)
};

// The record nearest along the ray from origin in direction dir (normalised here) within 1000 units, ties
// to the lower index; -1 when none is hit. A ray starting inside a sphere hits it at its far side.
int32_t PickGazeSphere(const GazeHitSphere (&records)[kGazeHitRecords], const GazeRayScene& scene,
                       const float origin[3], const float dir[3]);

// The hostess's eye contact with the gaze camera: the look frame is the rotation of her left-eye bone's world
// matrix (row layout) placed at the midpoint of her eyes; the point half a unit from the camera's target
// toward its eye, seen from that frame, gives the 16-bit head yaw (within -5376..5376) and pitch (less 1456,
// within -512..1024). False when the point coincides with the eyes.
bool GazeEyeContactAngles(const float eyeR[3], const float eyeL[3], const float eyeLMatrix[16],
                          const float cameraEye[3], const float cameraTarget[3], int32_t& pitch, int32_t& yaw);
