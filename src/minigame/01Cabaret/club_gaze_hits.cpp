/*
 * Turns the raw hit data into spheres on the hostess's bones, finds the one a view ray meets
 * first, and works out how far she turns her head to meet the camera. ParseGazeHitData fills the
 * caller's records, PickGazeSphere tests them against the bone matrices it is given, and the part
 * number of the record it picks is what GazePartCounts judges. The two name tables are the only
 * state kept here; the name lookups return nullptr until BuildGazeNameTables has run.
 */
#include "src/minigame/01Cabaret/club_gaze_hits.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

namespace {

constexpr size_t kGazeHeaderBytes = 20;
// An entry is a part byte, a bone byte, two bytes that are not read, then x, y, z and radius as
// floats.
constexpr size_t kGazeEntryBytes = 20;
constexpr float kGazeRayReach = 1000.0f;

// The order is part of the file format: a part byte in the data indexes this list, and
// GazePartCounts and the arm filters use the same numbers.
constexpr const char* kGazePartNames[kGazeBodyParts] = {
    "null", "head", "forehead", "nose", "eye", "mouth", "mandible", "cheeks", "ear", "neck", "bust",
    "collar_bone", "shoulder", "upper_arm", "elbow", "arm", "hand", "hips", "thigh", "knee", "body"};
constexpr const char* kGazeBoneNames[kGazeBones] = {
    "face", "_eye_r", "_eye_l", "_nose_top", "_lip_top", "_cheek_r", "_cheek_l", "kubi_n", "mune_n",
    "ude1_r_n", "ude2_r_n", "kou_r", "koyu1_r", "koyu2_r", "koyu3_r", "kusu1_r", "kusu2_r", "kusu3_r",
    "naka1_r", "naka2_r", "naka3_r", "hito1_r", "hito2_r", "hito3_r", "oya1_r", "oya2_r", "oya3_r",
    "ude1_l_n", "ude2_l_n", "kou_l", "koyu1_l", "koyu2_l", "koyu3_l", "kusu1_l", "kusu2_l", "kusu3_l",
    "naka1_l", "naka2_l", "naka3_l", "hito1_l", "hito2_l", "hito3_l", "oya1_l", "oya2_l", "oya3_l",
    "asi1_r_n", "asi2_r_n", "asi3_r_n", "asi4_r_n", "asi1_l_n", "asi2_l_n", "asi3_l_n", "asi4_l_n"};

// Each name copied into its own 32-byte block, as the records' users look them up.
char (*g_gazePartTable)[32] = nullptr;
char (*g_gazeBoneTable)[32] = nullptr;

uint32_t ReadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
float ReadBeFloat(const uint8_t* p) {
    const uint32_t bits = ReadBe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Copies at most 31 characters into a zeroed block, so each name ends in a zero byte. Returns
// nullptr when the allocation fails.
template <size_t N>
char (*CopyNames(const char* const (&names)[N]))[32] {
    auto* table = new (std::nothrow) char[N][32];
    if (table == nullptr) return nullptr;
    for (size_t i = 0; i < N; ++i) {
        std::memset(table[i], 0, 32);
        std::strncpy(table[i], names[i], 31);
    }
    return table;
}

}  // namespace

const char* GazeHitParseText(GazeHitParse result) {
    switch (result) {
    case GazeHitParse::kOk: return "ok";
    case GazeHitParse::kTooShort: return "shorter than its header";
    case GazeHitParse::kTooManyEntries: return "more than 110 entries";
    case GazeHitParse::kTruncated: return "shorter than its entry count";
    case GazeHitParse::kBadPart: return "an entry names an unknown body part";
    case GazeHitParse::kBadBone: return "an entry names an unknown bone";
    }
    return "unknown";
}

GazeHitParse ParseGazeHitData(const uint8_t* data, size_t size, GazeHitSphere (&records)[kGazeHitRecords]) {
    for (GazeHitSphere& r : records) r = GazeHitSphere{};
    if (data == nullptr || size < kGazeHeaderBytes) return GazeHitParse::kTooShort;
    const uint32_t count = ReadBe32(data + 16);
    if (count > uint32_t(kGazeHitRecords)) return GazeHitParse::kTooManyEntries;
    // size is at least 20 here, so the subtraction cannot wrap. Two entries need 20 + 2 * 20 = 60
    // bytes; bytes beyond that are ignored.
    if (size - kGazeHeaderBytes < size_t(count) * kGazeEntryBytes) return GazeHitParse::kTruncated;
    // Entries go into a local array first, so a bad part or bone in a later entry leaves the
    // caller's defaults untouched. Slots past the count keep their defaults, and the ray test
    // still visits them.
    GazeHitSphere read[kGazeHitRecords];
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kGazeHeaderBytes + i * kGazeEntryBytes;
        if (e[0] >= kGazeBodyParts) return GazeHitParse::kBadPart;
        if (e[1] >= kGazeBones) return GazeHitParse::kBadBone;
        read[i].part = e[0];
        read[i].bone = e[1];
        read[i].x = ReadBeFloat(e + 4);
        read[i].y = ReadBeFloat(e + 8);
        read[i].z = ReadBeFloat(e + 12);
        read[i].radius = ReadBeFloat(e + 16);
    }
    for (int32_t i = 0; i < kGazeHitRecords; ++i) records[i] = read[i];
    return GazeHitParse::kOk;
}

void BuildGazeNameTables() {
    // Releasing first lets a second build replace the tables without leaking the old ones.
    FreeGazeNameTables();
    // The tables live only as long as the gaze test: they are kept in the temporary category.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0) != vqd::kHeapFail;
    g_gazePartTable = CopyNames(kGazePartNames);
    g_gazeBoneTable = CopyNames(kGazeBoneNames);
    // Popped only after a successful push, or the pop would remove a category pushed by someone
    // else.
    if (pushed) vqd::heap_pop_category();
}

void FreeGazeNameTables() {
    delete[] g_gazePartTable;
    delete[] g_gazeBoneTable;
    g_gazePartTable = nullptr;
    g_gazeBoneTable = nullptr;
}

const char* GazeBodyPartName(int32_t part) {
    return g_gazePartTable != nullptr && part >= 0 && part < kGazeBodyParts ? g_gazePartTable[part] : nullptr;
}
const char* GazeBoneName(int32_t bone) {
    return g_gazeBoneTable != nullptr && bone >= 0 && bone < kGazeBones ? g_gazeBoneTable[bone] : nullptr;
}

bool GazePartCounts(int32_t part) {
    switch (part) {
    case 1: case 4: case 5: case 10: case 13: case 14: case 15: case 16: case 18: case 19: return true;
    default: return false;
    }
}

int32_t PickGazeSphere(const GazeHitSphere (&records)[kGazeHitRecords], const GazeRayScene& scene,
                       const float origin[3], const float dir[3]) {
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Written as a negated test so that a NaN length is refused along with a zero one.
    if (!(len > 0.0f)) return -1;
    const float d[3] = {dir[0] / len, dir[1] / len, dir[2] / len};
    int32_t best = -1;
    float bestT = kGazeRayReach;
    for (int32_t i = 0; i < kGazeHitRecords; ++i) {
        const GazeHitSphere& r = records[i];
        if (scene.skipArmParts && r.part >= 13 && r.part <= 15) continue;
        if (scene.skipArmAndHandParts && r.part >= 13 && r.part <= 16) continue;
        const float* m = r.bone < kGazeBones ? scene.boneWorld[r.bone] : nullptr;
        if (m == nullptr) continue;
        // The sphere's offset goes from bone space to world space as a row vector; the radius is
        // used as stored, so a scaled bone does not resize its sphere.
        const float c[3] = {r.x * m[0] + r.y * m[4] + r.z * m[8] + m[12],
                            r.x * m[1] + r.y * m[5] + r.z * m[9] + m[13],
                            r.x * m[2] + r.y * m[6] + r.z * m[10] + m[14]};
        // Solves t * t + 2 * b * t + (|v|^2 - radius^2) = 0 for the distance t along the ray. With
        // a centre 10 units ahead and radius 2, b is -10 and disc is 100 - 96 = 4, giving t1 = 12
        // and t2 = 8, so the near side at 8 wins. A ray that just grazes the sphere has disc 0 and
        // misses.
        const float v[3] = {origin[0] - c[0], origin[1] - c[1], origin[2] - c[2]};
        const float b = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
        const float disc = b * b - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - r.radius * r.radius);
        if (!(disc > 0.0f)) continue;
        const float root = std::sqrt(disc);
        const float t1 = root - b, t2 = -b - root;
        float t = 0.0f;
        if (t1 > 0.0f && t2 > 0.0f) t = t1 < t2 ? t1 : t2;
        else if (t1 > 0.0f) t = t1;
        else if (t2 > 0.0f) t = t2;
        if (t > 0.0f && t < bestT) {
            bestT = t;
            best = i;
        }
    }
    return best;
}

bool GazeEyeContactAngles(const float eyeR[3], const float eyeL[3], const float eyeLMatrix[16],
                          const float cameraEye[3], const float cameraTarget[3], int32_t& pitch, int32_t& yaw) {
    float toEye[3] = {cameraEye[0] - cameraTarget[0], cameraEye[1] - cameraTarget[1], cameraEye[2] - cameraTarget[2]};
    const float len = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
    if (len > 0.0f)
        for (float& v : toEye) v /= len;
    float rel[3];
    // If the camera's eye and target coincide, toEye stays zero and the target itself is the point
    // looked at.
    for (int32_t i = 0; i < 3; ++i) rel[i] = cameraTarget[i] + 0.5f * toEye[i] - (eyeR[i] + eyeL[i]) * 0.5f;
    // Into the look frame: the inverse of a rotation is its transpose.
    float u[3];
    for (int32_t r = 0; r < 3; ++r)
        u[r] = rel[0] * eyeLMatrix[4 * r] + rel[1] * eyeLMatrix[4 * r + 1] + rel[2] * eyeLMatrix[4 * r + 2];
    const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (!(ul > 0.0f)) return false;
    for (float& v : u) v /= ul;
    constexpr float kToAngle = 32768.0f / 3.14159265358979f;
    const int32_t y = int32_t(std::atan2(u[0], u[2]) * kToAngle);
    // 32768 units are 180 degrees, so 1456 is about 8 degrees. A point level with her eyes gives
    // -1456, held at -512; one about 8 degrees below gives roughly 0.
    const int32_t p = -int32_t(std::atan2(u[1], std::sqrt(u[0] * u[0] + u[2] * u[2])) * kToAngle) - 1456;
    yaw = y < -5376 ? -5376 : y > 5376 ? 5376 : y;
    pitch = p < -512 ? -512 : p > 1024 ? 1024 : p;
    return true;
}
