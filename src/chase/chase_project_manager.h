// The chase project manager: chooses a chase's section files from the chase project table and the game's
// difficulty, creates one section object per file, links the sections by name, drives them together through
// place, build, spawn, start and release, answers the queries that look for the first section with an
// answer, and lends the sections its entity number pool.
#pragma once

#include <cstdint>

#include "src/chase/chase_section.h"

class Fighter;

constexpr uint32_t kChasePoolNumbers = 1025;
constexpr uint16_t kChasePoolEnd = 0xFFFF;
constexpr uint32_t kChasePooledIdBase = 0xFF8000;
constexpr uint32_t kChaseMaxSections = 16;
constexpr const char* kChaseSectionPathFormat = "data/chase/projects/%s";
constexpr const char* kChaseProjectTablePath = "data/boot/chase_project_table.bin";

// Numbers 0-1,024 lent to the sections for the entities they number themselves (id 0xFF8000 + n).
class ChaseEntityNumberPool {
public:
    ChaseEntityNumberPool();
    // The next free number; false (nothing taken) when every number is in use.
    bool Take(uint16_t* number);
    // Gives a number back; numbers outside the pool, or already free, are refused.
    void Give(uint32_t number);
    uint64_t InUse() const { return inUse; }

    uint16_t next[kChasePoolNumbers];
    uint16_t head = 0;
    uint64_t inUse = 0;
};

class CChaseProjectManager {
public:
    CChaseProjectManager();
    virtual ~CChaseProjectManager();
    CChaseProjectManager(const CChaseProjectManager&) = delete;
    CChaseProjectManager& operator=(const CChaseProjectManager&) = delete;

    // Loads the sections the table's holding rows name for the difficulty.
    void LoadProjects();
    void LoadSection(const char* fileName);
    CFileChaseProject* FindSection(const char* name);
    void LinkSections();
    void PlaceAll();
    void BuildAll();
    void SpawnWalkersAll();
    void ReleaseAll();
    bool AreAllLoaded();
    bool AreAllReady();
    void EvaluateAll();
    void DrawAll();
    void StartAll();
    void PlayRandomVoiceLine(Fighter* fighter, uint32_t kind);
    ChaserRecord* FindChaserRecord(int32_t id);
    uint32_t GetChaserEntityId(uint8_t fighterSlot);
    uint32_t GetRandomStartNodeId();

    // Adds a section made elsewhere (the set-up and tests); refused (and destroyed) as LoadSection refuses.
    bool AddSection(CFileChaseProject* section);
    uint32_t GetSectionCount() const { return count; }
    CFileChaseProject* GetSection(uint32_t i) const { return i < count ? sections[i] : nullptr; }
    bool IsBuilt() const { return (built & 1u) != 0; }

    CFileChaseProject* sections[kChaseMaxSections] = {};
    uint32_t count = 0;
    ChaseEntityNumberPool pool;
    uint32_t built = 0;
};

// The section kind a file name's keywords give (a later keyword wins), -1 when it has none.
int32_t ChaseSectionKindOfName(const char* fileName);
// Whether the name is loaded at difficulty d: a name with a difficulty suffix only at its own difficulty.
bool ChaseSectionFitsDifficulty(const char* fileName, int32_t difficulty);
