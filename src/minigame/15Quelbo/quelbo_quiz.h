// Quiz questions as the packs deliver them: the shared text, the answers, the parsed question and the
// 16-byte index entry, with the answer picking the question sequences do.
#pragma once

#include <cstdint>

namespace mng_quelbo {

// A shared, reference-counted text; an empty handle reads as "".
class CQuizText {
public:
    CQuizText() = default;
    explicit CQuizText(const char* text) { Set(text); }
    CQuizText(const CQuizText& other);
    CQuizText& operator=(const CQuizText& other);
    ~CQuizText() { Release(); }

    void Set(const char* text);
    const char* Get() const;
    bool IsEmpty() const { return block_ == nullptr; }
    int32_t Length() const;
    int32_t Capacity() const;
    int32_t References() const;

private:
    struct Block {
        int32_t capacity;
        int32_t length;
        int32_t references;
        char bytes[1];
    };
    void Release();
    Block* block_ = nullptr;
};

// Answer groups (the high half of the flags).
constexpr uint32_t kAnswerGroupMask = 0xFFFF0000u;
constexpr uint32_t kAnswerCorrect = 0x1u;
constexpr uint32_t kAnswerPreferred = 0x2u;

struct CQuizAnswer {
    const char* GetText() const { return Text.Get(); }
    void SetText(const char* text) { Text.Set(text); }
    bool IsCorrect() const { return (Flags & kAnswerCorrect) != 0; }
    int32_t Group() const { return int32_t((Flags & kAnswerGroupMask) >> 16); }

    CQuizText Text;
    uint32_t Flags = 0;
    int32_t Value1 = -1;
    int32_t Value2 = -1;
    int32_t Value3 = 0;
    int32_t Order = 0;
};

struct SQuizIndexEntry {
    uint8_t head[8] = {};
    uint8_t Format = 0;
    uint8_t Genre = 0;
    uint8_t tail[6] = {};
};
static_assert(sizeof(SQuizIndexEntry) == 16);

constexpr int32_t kQuizMaxItems = 100;

class CQuizQuestion {
public:
    CQuizQuestion() = default;
    ~CQuizQuestion();
    CQuizQuestion(const CQuizQuestion&) = delete;
    CQuizQuestion& operator=(const CQuizQuestion&) = delete;

    // Back to the state of a new question.
    void Reset();

    const char* GetText() const { return Text.Get(); }
    const char* GetSecondText() const { return SecondText.Get(); }
    const char* GetPrefix() const { return Prefix.Get(); }
    const char* GetSuffix() const { return Suffix.Get(); }
    void SetText(const char* text) { Text.Set(text); }
    void SetSecondText(const char* text) { SecondText.Set(text); }
    void SetPrefix(const char* text) { Prefix.Set(text); }
    void SetSuffix(const char* text) { Suffix.Set(text); }

    void SetAnswerCount(int32_t n);
    void SetAuxCount(int32_t n);
    // Answers of a group (group < 0: all).
    int32_t CountAnswers(int32_t group) const;
    // The n-th answer of the group in list order; the list's first answer when there are fewer (null
    // when the question has no answers).
    CQuizAnswer* GetAnswer(int32_t group, int32_t n);
    bool HasAnswerInGroup(int32_t group) const;
    void ShuffleAnswers();
    // Keeps `total` answers of the group: at most maxCorrect correct ones, the others wrong, preferred
    // answers first; empty answers fill what the question cannot.
    void SelectAnswers(int32_t total, int32_t maxCorrect, int32_t shuffle, int32_t group);

    int32_t AnswerCount = 0;
    CQuizAnswer* Answers = nullptr;
    int32_t AuxCount = 0;
    uint8_t* AuxItems = nullptr;
    CQuizText Text, SecondText, Prefix, Suffix;
    int32_t Difficulty = 0;
    int32_t Category = 0;
    int32_t Attr1 = 0, Attr2 = 0, Attr3 = 0, Attr4 = 0;
    int32_t Attr32 = -1;
    int32_t Flags = 0;
};

// The genre bit of a question's category in the opponent's strong and weak masks; 0 for categories
// outside 0-31.
inline uint32_t GenreBit(int32_t category) {
    return category >= 0 && category <= 31 ? 1u << (31 - category) : 0u;
}

}  // namespace mng_quelbo
