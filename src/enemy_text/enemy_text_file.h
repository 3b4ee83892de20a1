// EnemyTextFile: the enemy text format, a tab-separated text of enemy records ("EnemyVersion 1.00" to
// "EnemyVersion 1.12"), with its reader, parser, version upgrades and writer. The writer always writes the
// newest version; the parser upgrades older texts record by record.
#pragma once

#include <cstdint>

constexpr int32_t kEnemyTextRecordCapacity = 90;
constexpr int32_t kEnemyTextVersionCount = 13;        // "EnemyVersion 1.00" .. "EnemyVersion 1.12"
constexpr int32_t kEnemyTextNoVersion = 13;           // after Init: no version read
constexpr int32_t kEnemyTextUnknownVersion = 0x7FFFFFFF;
constexpr uint32_t kEnemyTextMaxLines = 8192;         // line records of one parse
constexpr uint32_t kEnemyTextTokensPerLine = 4;
constexpr uint32_t kEnemyTextTokenChars = 31;         // a text field holds 31 characters
constexpr uint32_t kEnemyTextLineChars = 271;
constexpr uint32_t kEnemyTextArmsChars = 9;
constexpr const char* kEnemyTextNewestVersion = "EnemyVersion 1.12";

struct EnemyTextRecord {
    float position[4];  // w is 0
    int32_t fighterKind;
    uint32_t flag;      // bit 31 separates two sorts of record for the upgrade steps
    int32_t colorId;
    int32_t hp;
    int32_t power;
    char modelName[32];
    char name[32];
    char itemName[32];
    char controlType[32];
    char initMotion[32];
    int16_t rotateY;
    uint16_t height;
    char arms[10];
    uint8_t groupId;
    uint8_t fighterClass;
    uint8_t enemyVoice;
    int16_t exp;
    uint8_t nearAttack;
    uint8_t farAttack;
    uint8_t defense;
    uint8_t concurrent;
    uint8_t encircle;
    uint8_t difficulty;
    uint8_t cameraKind;
    int32_t uniqueId;
    uint8_t sway;
    uint8_t wakizashiOff;
    uint32_t statusFlag;
    uint8_t bossNearAttack;
    uint8_t bossFarAttack;
    uint8_t bossDefense;
    uint8_t bossSway;
};

// What one parse had to cut or drop because the text went past a limit of the format (all zero for a text
// inside them).
struct EnemyTextCuts {
    uint32_t blocksDropped = 0;      // "ENEMY_DATA {" blocks past the 90th
    uint32_t keysOutsideBlock = 0;   // record keys before the first block
    uint32_t linesDropped = 0;       // lines past the 8,192nd
    uint32_t tokensDropped = 0;      // tokens past the fourth of a line
    uint32_t tokensCut = 0;          // tokens longer than 31 characters
    uint32_t linesCut = 0;           // lines longer than 271 characters
    uint32_t valuesCut = 0;          // arms past 9 characters, joined item names past 31
    bool Any() const {
        return blocksDropped + keysOutsideBlock + linesDropped + tokensDropped + tokensCut + linesCut + valuesCut != 0;
    }
};

class EnemyTextFile {
public:
    // Record count and file number 0, every record zeroed, version index 13, sizes 0.
    EnemyTextFile& Init();
    // 0 without touching the object when the path does not exist; 0 with no records when it cannot be opened
    // or read; otherwise the text is parsed and 1 returned.
    int32_t Read(const char* path);
    // Fills the object from a text of size bytes (it ends earlier at a zero byte).
    void Parse(const char* text, uint32_t size);
    // 0-12 for "EnemyVersion 1.00" .. "EnemyVersion 1.12", else kEnemyTextUnknownVersion.
    static int32_t ParseVersion(const char* versionText);
    // Writes the newest version's text of count records; 0 when the file cannot be created or a write fails.
    static int32_t Write(const char* path, const EnemyTextRecord* records, int32_t count, int32_t fileNumber);
    // Takes the next line of the text from *cursor into line (at most kEnemyTextLineChars characters, the rest
    // of a longer line skipped; a carriage return before the line feed dropped). 1 when the text has ended.
    int32_t ReadLine(const char* text, uint32_t* cursor, char (&line)[kEnemyTextLineChars + 1], bool* cut);
    // The "POS" values: x, y, z of the three texts, w 0 (a missing text reads 0).
    static void ParsePosition(float out[4], const char* x, const char* y, const char* z);
    // Frees a heap block and clears the pointer; nothing for null.
    static void FreeBuffer(void** pointer);

    int32_t recordCount = 0;
    int32_t fileNumber = 0;
    EnemyTextRecord records[kEnemyTextRecordCapacity] = {};
    int32_t versionIndex = kEnemyTextNoVersion;
    uint32_t textSize = 0;
    uint32_t charactersTaken = 0;
    EnemyTextCuts cuts;  // of the last parse
};
