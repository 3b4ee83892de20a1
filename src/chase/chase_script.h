// The chase script: a script section holds one expression as token records. At Place the flag names are
// resolved and the tokens put into postfix order; every frame of the chase the expression is evaluated,
// testing scenario flags, the difficulty and whether an entity stands in an area, and possibly setting flags.
// A section linked to a script section runs only while that script answers 1.
#pragma once

#include <cstdint>
#include <vector>

#include "src/chase/chase_section.h"

constexpr uint32_t kChaseScriptRoom = 16;
constexpr uint32_t kChaseOperatorCount = 23;
constexpr uint32_t kChaseOpEqual = 0;
constexpr uint32_t kChaseOpNotEqual = 1;
constexpr uint32_t kChaseOpOpen = 21;
constexpr uint32_t kChaseOpClose = 22;
constexpr uint8_t kChaseNoLevel = 255;

// Token classes (the lowest byte of a token record's word 2).
enum ChaseTokenClass : uint8_t { kChaseTokenOperand = 0, kChaseTokenOperator = 1, kChaseTokenOpen = 2, kChaseTokenClose = 3 };

struct ChaseOperatorInfo {
    bool rightAssociative;
    uint8_t precedence;
};
extern const ChaseOperatorInfo kChaseOperatorTable[kChaseOperatorCount];

class CFileChaseProjectScript final : public CFileChaseProject {
public:
    explicit CFileChaseProjectScript(const char* path) : CFileChaseProject(path, kChaseSectionScript) {}

    void Place(ChaseEntityNumberPool* pool) override;
    void Build(ChaseEntityNumberPool*) override {}
    void Release(ChaseEntityNumberPool*) override {}
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override { return 1; }
    int32_t EvaluateLinked() override;
    int32_t Evaluate() override;

    uint32_t GetCompiledCount() const { return compiledCount; }
    ChaseRecordHeader* GetCompiled(uint32_t i) const { return i < compiledCount ? compiled[i] : nullptr; }

private:
    bool IsResolved(const ChaseRecordHeader* token) const;

    ChaseRecordHeader* compiled[kChaseScriptRoom] = {};
    uint32_t compiledCount = 0;
    std::vector<const ChaseRecordHeader*> resolvedFlags;  // flag tokens whose group name was found
};

// The difficulty names the script compares with ("easy" to "superhard"); "normal" for an unknown value.
const char* ChaseDifficultyName(int32_t difficulty);
