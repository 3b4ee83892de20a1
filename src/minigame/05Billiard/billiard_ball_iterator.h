// Small integer iterators: a list of ball numbers, the walk over the cushion patterns and the odometer that
// drives a list of them (member 0 turns fastest). The match rules also build the legal target balls here.
#pragma once

#include <cstdint>

namespace mng_billiard {

class CBilliardTaskTable;

class CIntIterator {
public:
    virtual ~CIntIterator() = default;
    virtual bool IsValid() const = 0;
    virtual void Next() = 0;
    virtual void Reset() = 0;
    virtual uint32_t Get() const { return m_index; }
    virtual uint32_t GetCount() const = 0;

    uint32_t m_index = 0;
};

// Up to 16 ball numbers held in the object.
class CBallNumberIterator final : public CIntIterator {
public:
    static constexpr uint64_t kCapacity = 16;

    CBallNumberIterator() = default;
    CBallNumberIterator(const CBallNumberIterator& other) { *this = other; }
    CBallNumberIterator& operator=(const CBallNumberIterator& other);

    bool IsValid() const override { return m_index < m_count; }
    void Next() override { ++m_index; }
    void Reset() override { m_index = 0; }
    uint32_t Get() const override { return IsValid() ? m_items[m_index] : 0; }
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_count); }

    // Stores the value at the end; a full list refuses it (false).
    bool Add(uint32_t value);
    // Empties the list; the position is left alone.
    void Clear() { m_count = 0; }
    bool Contains(uint32_t value) const;

    uint32_t* m_items = m_values;
    uint64_t m_count = 0;

private:
    uint32_t m_values[kCapacity] = {};
};

// The cushion patterns: sorted by length, so the admitted ones are a prefix of the table.
constexpr uint32_t kMirrorPatternCount = 105;
extern const char* const MirrorPatterns[kMirrorPatternCount];

class CMirrorPatternIterator final : public CIntIterator {
public:
    explicit CMirrorPatternIterator(uint32_t maxCushions = 0) : m_maxCushions(maxCushions) {}
    bool IsValid() const override;
    void Next() override { ++m_index; }
    void Reset() override { m_index = 0; }
    uint32_t GetCount() const override;

    uint32_t m_maxCushions;
};

// An odometer over up to 8 member iterators, which it owns.
class CPermutator final : public CIntIterator {
public:
    static constexpr uint64_t kCapacity = 8;

    CPermutator() = default;
    ~CPermutator() override;
    CPermutator(const CPermutator&) = delete;
    CPermutator& operator=(const CPermutator&) = delete;

    bool IsValid() const override;
    void Next() override;
    void Reset() override;
    uint32_t GetCount() const override;

    // Takes ownership of the member; a full permutator refuses (false) and deletes it.
    bool Add(CIntIterator* member);
    CIntIterator* Member(uint64_t i) const { return i < m_count ? m_items[i] : nullptr; }

    CIntIterator** m_items = m_members;
    uint64_t m_count = 0;

private:
    CIntIterator* m_members[kCapacity] = {};
};

// Game kinds of a rules row.
constexpr int32_t kGameNineBall = 0;
constexpr int32_t kGameRotation = 1;
constexpr int32_t kGameEightBall = 2;
constexpr int32_t kGameFourBall = 3;

// Clears the list and fills it with the legal target balls; an empty result holds 0.
void MakeTargetBallList(CBallNumberIterator& list, const CBilliardTaskTable& table, int32_t kind, bool openTable,
                        bool stripes, uint32_t cueBall);
// Adds the legal target balls to the list without clearing it (the eight-ball rule differs slightly).
void AppendTargetBalls(CBallNumberIterator& list, const CBilliardTaskTable& table, int32_t kind, bool openTable,
                       bool stripes, uint32_t cueBall);

}  // namespace mng_billiard
