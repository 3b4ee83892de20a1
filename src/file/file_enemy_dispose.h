// CFileEnemyDispose: one enemy disposition, the records of every fighter of a battle (the player, allies,
// enemies) and a header of battle-wide AI parameters. Its records come from a disposition file under
// "data/enemy_dispose/" (parsed by the data hook), or are built in memory for an arena or fighter-training
// bout, or for a street encounter from the player's place, the passers-by who joined the fight and extra
// enemies placed at spots of the stage. CFileArchiveEnemyDispose serves a pack of dispositions.
#pragma once

#include <cstdint>

#include "src/file/enemy_dispose_record.h"
#include "src/file/file_archive.h"

class CHumanPreload;

constexpr uint32_t kDisposeBuiltVersion = 12;
constexpr uint32_t kDisposeNameBytes = 260;
constexpr uint32_t kDisposePlayerEntityId = 0x36000001u;
// Fixed names (Shift-JIS): the street thug every generated enemy starts as, the name of a rich-looking man
// given to "c_em_metal" models, and the rename of one character's name read from the files.
constexpr const char* kDisposeThugName = "\x83\x60\x83\x93\x83\x73\x83\x89";
constexpr const char* kDisposeRichManName = "\x83\x8A\x83\x62\x83\x60\x82\xBB\x82\xA4\x82\xC8\x92\x6A";
constexpr const char* kDisposeRenameFrom = "\x8D\xB2\x93\xA1\x8E\x9F\x98\x59\x8B\x67";  // 10 bytes
constexpr const char* kDisposeRenameTo = "\x8D\xB2\x93\xA1\x8E\x9F\x98\x59";            // 8 bytes
constexpr const char* kDisposeArenaPlayerModel = "c_cm_player";
constexpr uint32_t kDisposeForeignNames = 18;
extern const char* const kDisposeForeignNameTable[kDisposeForeignNames];

// The entity id of record j of a street encounter: one bit per record while j < 24, as the player's 0x36000001
// and the arena's ids are made; from there on ids in the low 24 bits that are no single bit. Unique, and the
// kind byte 0x36 is kept.
uint32_t DisposeEncounterEntityId(uint32_t j);

class CFileEnemyDispose : public CFileBase {
public:
    CFileEnemyDispose(const char* path, uint32_t heapCategory, int32_t preloadPending, int32_t generated,
                      uint32_t loadMode, int32_t blocking);
    // Deletes the preload list and frees both arrays.
    ~CFileEnemyDispose() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    void BuildArenaBattle(int32_t slot, int32_t tagMatch);
    void BuildEncounterBattle();
    // Record row from a character already in the world (an enemy, or an ally when ally is set).
    void FillRecordFromHuman(uint32_t row, uint32_t entityId, bool ally);
    // Once: adds the model of every record whose side is not 1 to the preload list.
    void PreloadModels();
    EnemyDisposeRecord* GetPlayerRecord();
    // The first enemy record (record 1 when record 0 is the player, else record 0); null, or the default
    // values, while the disposition has fewer than two records.
    EnemyDisposeRecord* GetFirstEnemyRecord();
    uint16_t GetFirstEnemyHeight();
    const char* GetFirstEnemyModelName();
    uint8_t GetFirstEnemyByte130();
    // Record i, or null outside the records.
    EnemyDisposeRecord* GetRecord(uint32_t i) { return i < countLoop ? &records[i] : nullptr; }

    EnemyDisposeRecord** recordTable = nullptr;
    EnemyDisposeRecord* records = nullptr;
    uint32_t count = 0;
    uint32_t countLoop = 0;  // the second copy of count: the loop bound everywhere
    CHumanPreload* preload = nullptr;
    int32_t preloadPending;
    int32_t generated;
    int32_t stageId = -1;
    uint32_t fileNumber = 0;
    EnemyDisposeHeader header = {};

    // Frees the arrays and allocates new zeroed ones for n records (under INSTANCE): false without room. The
    // builders fill them.
    bool Allocate(uint32_t n);

private:
    void FreeRecords();
    void NameRecord(EnemyDisposeRecord* record);
    void ParseFileName(const char* path);
};

// A pack of dispositions: one member loader per member; with generated set, SelectMember picks the member
// whose player record stands nearest.
class CFileArchiveEnemyDispose : public CFileArchive {
public:
    struct Node {
        CFileEnemyDispose* loader;
        Node* next;
    };
    CFileArchiveEnemyDispose(const char* path, uint32_t heapCategory, int32_t preload, int32_t generated,
                             uint32_t loadMode);
    ~CFileArchiveEnemyDispose() override;
    void RegisterMembers(const char* memberPath) override;
    // False while the pack or any member is loading. The first time it answers true, the pack lets go of
    // its mount: nothing reads from it any more.
    bool IsLoaded() const override;
    CFileEnemyDispose* GetMember(uint32_t index) const;
    void SelectMember(const float* position);

protected:
    // The members load by path from the mounted pack after the walk.
    bool KeepsMountAfterWalk() const override { return true; }

public:
    Node* members = nullptr;  // always ends with one empty node
    uint32_t memberCount = 0;
    CFileEnemyDispose* current = nullptr;
    int32_t generated;
    int32_t preload;
};
