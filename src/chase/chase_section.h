// Chase project sections: one file per section of a chase's layout (paths, walkers, shutters, arms, chasers,
// script, pop-ups). Every file is a 96-byte header, a table of record offsets and typed records; a loaded file
// becomes a section object of its kind that prepares the bytes in place and then, driven by the project
// manager, places, builds, spawns, answers queries about and releases what its records describe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

class ChaseEntityNumberPool;
class Fighter;

constexpr uint32_t kChaseSectionHeaderBytes = 96;
constexpr uint32_t kChaseRecordHeaderBytes = 32;
constexpr uint32_t kChaseLinkNameAt = 32;
constexpr uint32_t kChaseLinkNameBytes = 64;
constexpr uint32_t kChaseSectionNameBytes = 64;
constexpr uint32_t kChaseRecordTypeCount = 17;
constexpr const char* kChaseProjectsFolder = "data/chase/projects/";

enum ChaseRecordType : uint32_t {
    kChasePathPointRecord = 0,
    kChaseAreaRecord = 1,
    kChaseShutterRecord = 2,
    kChaseArmRecord = 3,
    kChaseWalkerSettingRecord = 4,
    kChaseUnnamedRecord = 5,
    kChaseWalkerRecord = 6,
    kChasePathDefinitionRecord = 7,
    kChaseChaserRecord = 8,
    kChaseVoiceLineRecord = 9,
    kChaseFlagTokenRecord = 10,
    kChaseOperatorTokenRecord = 11,
    kChaseNumberTokenRecord = 12,
    kChaseStringTokenRecord = 13,
    kChaseNameTokenRecord = 14,
    kChaseFreePathPointRecord = 15,
    kChasePathLinkRecord = 16,
};

enum ChaseSectionKind : int32_t {
    kChaseSectionPath = 0,
    kChaseSectionWalker = 1,
    kChaseSectionShutter = 2,
    kChaseSectionArm = 3,
    kChaseSectionChaser = 4,
    kChaseSectionScript = 5,
    kChaseSectionPopup = 6,
};
constexpr int32_t kChaseSectionKindCount = 7;

// The 96-byte start of every section file (host order after preparation).
struct ChaseSectionHeader {
    uint8_t notRead0[5];
    uint8_t bigEndian;  // non-zero: the file was written big-endian
    uint8_t notRead6[2];
    uint32_t words8[2];
    uint32_t recordCount;
    uint32_t words20[3];
    char linkName[kChaseLinkNameBytes];  // another section of the project; empty for none
};
static_assert(sizeof(ChaseSectionHeader) == kChaseSectionHeaderBytes);
static_assert(offsetof(ChaseSectionHeader, recordCount) == 16 && offsetof(ChaseSectionHeader, linkName) == kChaseLinkNameAt);

// The start of every record (host order after preparation).
struct ChaseRecordHeader {
    uint32_t type;
    uint32_t id;
    uint32_t word2;
    int32_t word3;
    float position[4];
};
static_assert(sizeof(ChaseRecordHeader) == kChaseRecordHeaderBytes);

struct PathPointRecord {
    ChaseRecordHeader head;
    uint32_t word32;
    uint32_t flags;  // bit 0: start candidate
    uint32_t linkedEntityId;
    uint32_t word44;
};
struct AreaRecord {
    ChaseRecordHeader head;
    float halfExtents[3];
    float yawDegrees;
};
struct ShutterRecord {
    ChaseRecordHeader head;
    float halfWidth;
    float yawDegrees;
    uint32_t handles[2];  // the two collision quadrangles while placed
};
struct ArmRecord {
    ChaseRecordHeader head;  // word 3: entity id of the placed object, 0 none
    float rotation[4];
    char name[16];
    uint32_t flags;  // bit 0: placed in the Place step
};
struct WalkerSettingRecord {
    ChaseRecordHeader head;
    uint32_t seed;
    uint32_t flags;  // bits 0-1: path source
    uint32_t entityId;
};
struct WalkerRecord {
    ChaseRecordHeader head;  // word 3: entity id of the spawned walker, 0 none
    char name[32];
    uint32_t word64;
};
struct PathDefinitionRecord {
    ChaseRecordHeader head;
    uint32_t flags;   // bits 0-1: 0 one-way, else two-way
    uint32_t loopId;  // the path point that closes the loop, 0 open
};
struct ChaserRecord {
    ChaseRecordHeader head;  // word 2: role number; word 3: fighter slot, -1 none
    char displayName[16];
    char modelName[32];
    uint16_t value80;
    uint8_t byte82;
    uint8_t byte83;
    uint32_t heading;  // 16-bit angle in the low half
    uint32_t controlEntityId;
    uint32_t words92[3];
    uint8_t pad104[8];
    char name[1];  // zero-terminated, as long as the file gives it
};
constexpr uint32_t kChaseChaserNameAt = 112;
struct VoiceLineRecord {
    ChaseRecordHeader head;  // word 3: 1 while the section holds the line's cue sheet
    int32_t lineIndex;       // -1 none
    uint32_t kind;
};
struct FlagTokenRecord {
    ChaseRecordHeader head;
    char groupName[64];
    uint32_t expected;
    uint32_t group;
    uint32_t bit;
};
struct OperatorTokenRecord {
    ChaseRecordHeader head;
    uint32_t op;  // 0-22; 21 opening, 22 closing parenthesis
};
struct NumberTokenRecord {
    ChaseRecordHeader head;
    int32_t value;
};
struct StringTokenRecord {
    ChaseRecordHeader head;
    char text[1];  // zero-terminated
};
struct NameTokenRecord {
    ChaseRecordHeader head;
    char text[1];  // zero-terminated: "difficulty", "set_sflag", "get_sflag" or "intersect"
};
struct FreePathPointRecord {
    ChaseRecordHeader head;
    uint32_t flags;  // bit 0: start candidate; 0x100: escape point
    uint32_t escapeNumber;
};
struct PathLinkRecord {
    ChaseRecordHeader head;
    uint32_t endIds[2];
    uint32_t attributes;
    uint16_t masks[2];  // travel from end 0, from end 1
};
static_assert(offsetof(ArmRecord, name) == 48 && offsetof(ArmRecord, flags) == 64);
static_assert(offsetof(ChaserRecord, value80) == 80 && offsetof(ChaserRecord, controlEntityId) == 88 &&
              offsetof(ChaserRecord, name) == kChaseChaserNameAt);
static_assert(offsetof(FlagTokenRecord, expected) == 96 && offsetof(FlagTokenRecord, bit) == 104);
static_assert(offsetof(PathLinkRecord, masks) == 44);

// The bytes a record of the type holds before any open-ended text (0 for an unknown type).
uint32_t ChaseRecordFixedBytes(uint32_t type);

// Checks a section image whole (header, count, offset table, every record's start, type, size and texts
// against the buffer) and, when it passes, swaps it to host order (big-endian when byte 5 is non-zero),
// rewrites the offset entries as self-relative and sets every chaser record's word 3 to -1. False, with the
// bytes untouched, for anything that fails a check.
bool PrepareChaseSectionImage(uint8_t* data, size_t size);

// The record of a prepared image: null for an index at or past the count or a zero entry.
const ChaseRecordHeader* ChaseSectionRecord(const uint8_t* prepared, uint32_t index);

// The base of the section objects.
class CFileChaseProject : public CFileBase {
public:
    CFileChaseProject(const char* path, ChaseSectionKind kind);
    ~CFileChaseProject() override = default;

    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    virtual void Place(ChaseEntityNumberPool* pool) = 0;
    virtual void Build(ChaseEntityNumberPool* pool) = 0;
    virtual void Release(ChaseEntityNumberPool* pool) = 0;
    virtual void Reserved7() = 0;
    virtual void Reserved8() = 0;
    virtual int32_t IsReady() = 0;
    virtual void SpawnWalkers(ChaseEntityNumberPool* /*pool*/) {}
    virtual uint32_t GetChaserEntityId(uint8_t /*fighterSlot*/) { return 0; }
    virtual int32_t EvaluateLinked() = 0;
    virtual void Draw() {}
    virtual int32_t Evaluate() { return 1; }
    virtual void OnStart() {}
    virtual void PlayRandomVoiceLine(Fighter* /*speaker*/, uint32_t /*kind*/) {}
    virtual uint32_t GetFirstStartNodeId() { return 0; }
    virtual uint32_t GetRandomStartNodeId() { return 0; }

    // Record access; a section whose file failed has no records.
    uint32_t GetRecordCount() const;
    ChaseRecordHeader* GetRecord(uint32_t index);
    uint32_t CountRecordsOfType(uint32_t type);
    // The first record of the type, or null.
    ChaseRecordHeader* FindFirstRecord(uint32_t type);

    const char* GetName() const { return name; }
    const char* GetLinkName() const { return linkName != nullptr ? linkName : ""; }
    ChaseSectionKind GetKind() const { return kind; }

    char name[kChaseSectionNameBytes] = {};
    // The prepared image viewed as its header; null while missing or refused.
    const ChaseSectionHeader* GetHeader() const { return reinterpret_cast<const ChaseSectionHeader*>(header); }

    uint8_t* header = nullptr;  // the prepared image, null while missing or refused
    const char* linkName = nullptr;
    CFileChaseProject* linked = nullptr;
    int32_t* offsetTable = nullptr;
    ChaseSectionKind kind;
};

// Sets the section's name: the path less a leading projects folder, at most 63 characters, lower case.
void ChaseSectionNameFromPath(char* out, const char* path);

// Creates the section object of a kind and starts its load; null for a kind outside 0-6.
CFileChaseProject* CreateChaseProjectSection(int32_t kind, const char* path);

// Walks every record of a type in table order.
template <typename T, typename F>
void ForEachChaseRecord(CFileChaseProject* section, uint32_t type, F&& f) {
    const uint32_t n = section->GetRecordCount();
    for (uint32_t i = 0; i < n; ++i) {
        ChaseRecordHeader* r = section->GetRecord(i);
        if (r != nullptr && r->type == type) f(reinterpret_cast<T*>(r), i);
    }
}
