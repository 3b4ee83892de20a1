// Particle effect ids and the selection tables of the "pcd" member. An id is either a particle id (one
// loaded body, or a particle set of up to eight bodies) or a selection id, which is turned into a particle
// id at spawn time from the tables, the object the effect belongs to and the ground under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kPtcSelectionFirst = 155480000;
constexpr int32_t kPtcSelectionLast = 162239999;
constexpr int32_t kPtcHeldObjectFirst = 161600001;
constexpr int32_t kPtcHeldObjectLast = 161600023;
constexpr int32_t kPtcTargetTypeOneId = 161520020;
constexpr int32_t kPtcSetComponents = 8;
constexpr int32_t kPcdSections = 10;
constexpr size_t kPcdSectionHeadSize = 16;
// Record size of each section.
constexpr size_t kPcdRecordSize[kPcdSections] = {532, 68, 28, 16, 12, 68, 12, 24, 752, 64};
constexpr int32_t kPcdAttributeColumns = 66;
constexpr int32_t kPcdArchiveNameSize = 64;

// The id of a particle name: three characters and a decimal number; -1 for a null name.
int32_t ParticleIdFromName(const char* name);
inline bool IsSelectionId(int32_t id) { return id >= kPtcSelectionFirst && id <= kPtcSelectionLast; }

// What the selection rules ask of the object an effect belongs to (normally a fighter).
class PtcSelectContext {
public:
    virtual ~PtcSelectContext() = default;
    virtual int32_t GetHitClass() const { return 0; }
    virtual bool HasAbility(int32_t /*number*/) const { return false; }
    virtual int32_t IsHitAlternate() const { return 0; }
    virtual int32_t GetHitGrade() const { return 0; }
    virtual int32_t IsAuraActive() const { return 0; }
    virtual int32_t GetFighterType() const { return 0; }
    virtual int32_t GetHitSlot() const { return 0; }
    virtual int32_t GetTargetIndex() const { return -1; }
    virtual bool IsRippleSuppressed() const { return false; }
    // The fighter at the target index in the fighter manager, or null (no manager or nobody there).
    virtual const PtcSelectContext* GetTarget() const { return nullptr; }
    // The held-object rule: the effect id of held-object type 0-5 of the object in hand 0 (else hand 1),
    // with the player standing in for types 3-5 during a heat action; -1 when there is none.
    virtual int32_t GetHeldObjectEffectId(int32_t /*type*/) const { return -1; }
};

// What the selection rules ask of the world at the spawn position.
class PtcSelectWorld {
public:
    virtual ~PtcSelectWorld() = default;
    // The spawn position (the calling thread's matrix-stack position).
    virtual void GetPosition(float out[3]) const;
    // The attribute word of the ground hit of a line from position + (0, 1, 0) down by 10 with mask 8;
    // false without a hit.
    virtual bool ProbeGround(const float position[3], uint32_t* attribute) const;
    // The stage's range checks at the position (0 without a stage).
    virtual int32_t QueryRangeCheck(const float position[3]) const;
    // The water ripple of column 27: only while the stage's ripple flag is set, a ripple of kind 0 under
    // the position, half a unit below the water surface.
    virtual void AddRipple(const float position[3], float size0, float size1) const;
};

struct PtcSetRecord {
    int32_t setId;
    int32_t count;
    int32_t components[kPtcSetComponents];
    int32_t rawTimes[kPtcSetComponents];
    int32_t startDelays[kPtcSetComponents];
    float matrices[kPtcSetComponents][16];
    float scales[kPtcSetComponents][4];
};

class CPtcSelectionTables {
public:
    // Reads the ten sections of a "pcd" member; false (sections read so far kept) when a section's head
    // or its records run past the member.
    bool Load(const uint8_t* data, size_t size);
    void Clear();

    // The particle id to play for `id`, or -1.
    int32_t ResolveId(int32_t id, const PtcSelectContext* context, bool sideEffects,
                      const PtcSelectWorld& world) const;
    // The section-0 lookup of record r with column c and the alternative flag.
    int32_t ResolveAttributeId(int32_t record, int32_t column, int32_t alternative, const PtcSelectContext* context,
                               bool sideEffects, const PtcSelectWorld& world) const;
    // Index of the record of a section that holds the id, -1 when absent.
    int32_t FindSelectionIndex(int32_t section, int32_t id) const;
    // Writes the components of a set id (or the id itself) to out; their number.
    int32_t ExpandSet(int32_t id, int32_t out[kPtcSetComponents]) const;
    // The set record with that id, or null.
    const PtcSetRecord* FindSet(int32_t setId) const;
    static bool IsTargetTypeOne(int32_t id, const PtcSelectContext* context);

    int32_t Count(int32_t section) const {
        return section >= 0 && section < kPcdSections ? int32_t(m_counts[section]) : 0;
    }
    // A record's 32-bit word (sections 0-7, converted), 0 outside.
    int32_t Word(int32_t section, int32_t record, int32_t word) const;
    // An archive name of section 9 (at most 63 characters), empty outside.
    const char* ArchiveName(int32_t index) const;

private:
    std::vector<int32_t> m_words[kPcdSections - 2];
    std::vector<PtcSetRecord> m_sets;
    std::vector<char> m_names;
    size_t m_counts[kPcdSections] = {};
};
