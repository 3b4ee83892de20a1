// The section kinds that put things in the world for a chase: the chaser section requests the chasing
// fighters and keeps their voice lines' cue sheets loaded, the arms section places weapons and props, the
// shutter section puts up invisible walls and the pop-up section keeps further cue sheets loaded.
#pragma once

#include <cstdint>

#include "src/chase/chase_section.h"
#include "src/fighter/fighter_spawn_record.h"

struct ChaseVoiceLine;

constexpr uint32_t kChaserEntityKind = 0x36;
constexpr uint32_t kChaserCreationCount = 1000;
constexpr uint8_t kChaserCreationKind = 'K';
constexpr float kChaseShutterHeight = 4.0f;
constexpr uint32_t kChaseShutterMask = uint32_t(-173);
constexpr uint32_t kChaseShutterTag = 0xF0000000u;

// The fighter creation record of a chaser record.
FighterCreationRecord MakeChaserCreationRecord(const ChaserRecord& record);
// The cue of a voice-line record, or -1 (no line, no table entry, or an entry without a cue).
int32_t ChaseVoiceLineCue(const VoiceLineRecord& record);
// The two wall quadrangles of a shutter record (each side's normal, then four corners; the first corner
// carries the plane distance).
void ChaseShutterQuadrangles(const ShutterRecord& record, float quads[2][5][4]);

// Requests and releases the cue sheets of a section's voice lines; word 3 marks a held request.
void RequestChaseVoiceSheets(CFileChaseProject* section);
bool AreChaseVoiceSheetsReady(CFileChaseProject* section);
void ReleaseChaseVoiceSheets(CFileChaseProject* section);

class CFileChaseProjectChaser final : public CFileChaseProject {
public:
    explicit CFileChaseProjectChaser(const char* path) : CFileChaseProject(path, kChaseSectionChaser) {}

    void Place(ChaseEntityNumberPool* pool) override;
    void Build(ChaseEntityNumberPool*) override {}
    void Release(ChaseEntityNumberPool* pool) override;
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override;
    uint32_t GetChaserEntityId(uint8_t fighterSlot) override;
    int32_t EvaluateLinked() override { return 1; }
    void PlayRandomVoiceLine(Fighter* speaker, uint32_t kind) override;
};

class CFileChaseProjectArm final : public CFileChaseProject {
public:
    explicit CFileChaseProjectArm(const char* path) : CFileChaseProject(path, kChaseSectionArm) {}

    void Place(ChaseEntityNumberPool*) override { PlaceArms(true); }
    void Build(ChaseEntityNumberPool*) override { PlaceArms(false); }
    void Release(ChaseEntityNumberPool* pool) override;
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override;
    int32_t EvaluateLinked() override { return 1; }

private:
    void PlaceArms(bool early);
};

class CFileChaseProjectShutter final : public CFileChaseProject {
public:
    explicit CFileChaseProjectShutter(const char* path) : CFileChaseProject(path, kChaseSectionShutter) {}

    void Place(ChaseEntityNumberPool* pool) override;
    void Build(ChaseEntityNumberPool*) override {}
    void Release(ChaseEntityNumberPool* pool) override;
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override { return IsLoaded() ? 1 : 0; }
    int32_t EvaluateLinked() override { return 1; }
};

class CFileChaseProjectPopup final : public CFileChaseProject {
public:
    explicit CFileChaseProjectPopup(const char* path) : CFileChaseProject(path, kChaseSectionPopup) {}

    void Place(ChaseEntityNumberPool* pool) override;
    void Build(ChaseEntityNumberPool*) override {}
    void Release(ChaseEntityNumberPool* pool) override;
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override;
    int32_t EvaluateLinked() override { return 1; }
};
