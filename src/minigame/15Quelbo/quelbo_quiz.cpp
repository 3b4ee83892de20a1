/*
 * Stores quiz texts as reference-counted blocks and builds, shuffles and narrows down a question's
 * answer list. Copying an answer copies a handle to its text, so shuffling and selecting move
 * answers about without copying strings. A question owns its two arrays, and setting a count
 * replaces the array instead of resizing it. SelectAnswers builds its result in a temporary
 * question and then takes over that question's array.
 */
#include "src/minigame/15Quelbo/quelbo_quiz.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

CQuizText::CQuizText(const CQuizText& other) : block_(other.block_) {
    if (block_ != nullptr) ++block_->references;
}

CQuizText& CQuizText::operator=(const CQuizText& other) {
    // The new block is counted before the old one is released. In the other order, assigning a
    // handle to itself could free the block it is about to keep.
    if (other.block_ != nullptr) ++other.block_->references;
    Release();
    block_ = other.block_;
    return *this;
}

// The last handle frees the block. The count is a plain integer, so handles to one block must not
// be copied or released on several threads at once.
void CQuizText::Release() {
    if (block_ != nullptr && --block_->references == 0) vqd::heap_free_any_thread(block_);
    block_ = nullptr;
}

void CQuizText::Set(const char* text) {
    // The old block goes first, so text must not point into this handle's own block. A null or
    // empty text then leaves the handle empty without allocating.
    Release();
    if (text == nullptr || text[0] == '\0') return;
    const int32_t length = int32_t(std::strlen(text));
    // Doubles until there is room for the text and its terminator: 15 characters fit in 16, while
    // 16 characters need 32.
    int32_t capacity = 16;
    while (capacity <= length) capacity *= 2;
    // Question texts belong to the match, not to the pack that is read: they come from the instance heap.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) != vqd::kHeapFail;
    block_ = static_cast<Block*>(vqd::heap_alloc_any_thread(sizeof(Block) + size_t(capacity)));
    // Popped only if the push succeeded, or a category set by someone else would be removed.
    if (pushed) vqd::heap_pop_category();
    // A failed allocation leaves an empty handle, which reads as an empty text.
    if (block_ == nullptr) return;
    block_->capacity = capacity;
    block_->length = length;
    block_->references = 1;
    std::memcpy(block_->bytes, text, size_t(length) + 1);
}

const char* CQuizText::Get() const { return block_ != nullptr ? block_->bytes : ""; }
int32_t CQuizText::Length() const { return block_ != nullptr ? block_->length : 0; }
int32_t CQuizText::Capacity() const { return block_ != nullptr ? block_->capacity : 0; }
int32_t CQuizText::References() const { return block_ != nullptr ? block_->references : 0; }

CQuizQuestion::~CQuizQuestion() {
    delete[] Answers;
    delete[] AuxItems;
}

void CQuizQuestion::Reset() {
    SetAnswerCount(0);
    SetAuxCount(0);
    Text.Set(nullptr);
    SecondText.Set(nullptr);
    Prefix.Set(nullptr);
    Suffix.Set(nullptr);
    Difficulty = Category = Attr1 = Attr2 = Attr3 = Attr4 = Flags = 0;
    Attr32 = -1;
}

// Discards the old answers, so pointers from GetAnswer become invalid. Order records the position
// in the list, and since it is copied with the answer, it still tells the original place after a
// shuffle.
void CQuizQuestion::SetAnswerCount(int32_t n) {
    delete[] Answers;
    Answers = nullptr;
    AnswerCount = 0;
    if (n <= 0) return;
    Answers = new CQuizAnswer[size_t(n)];
    AnswerCount = n;
    for (int32_t i = 0; i < n; ++i) Answers[i].Order = i;
}

void CQuizQuestion::SetAuxCount(int32_t n) {
    delete[] AuxItems;
    AuxItems = nullptr;
    AuxCount = 0;
    if (n <= 0) return;
    // Eight bytes an item, left uninitialised: the caller has to fill them before reading.
    AuxItems = new uint8_t[size_t(n) * 8];
    AuxCount = n;
}

namespace {

// A negative group matches every answer.
bool InQuizGroup(const CQuizAnswer& a, int32_t group) { return group < 0 || a.Group() == group; }

}  // namespace

int32_t CQuizQuestion::CountAnswers(int32_t group) const {
    int32_t n = 0;
    for (int32_t i = 0; i < AnswerCount; ++i) n += InQuizGroup(Answers[i], group) ? 1 : 0;
    return n;
}

CQuizAnswer* CQuizQuestion::GetAnswer(int32_t group, int32_t n) {
    if (AnswerCount == 0) return nullptr;
    for (int32_t i = 0; i < AnswerCount; ++i) {
        if (!InQuizGroup(Answers[i], group)) continue;
        if (n-- == 0) return &Answers[i];
    }
    // This fallback ignores the group, so the answer may belong to another one. HasAnswerInGroup
    // tells beforehand whether the group has any.
    return &Answers[0];
}

bool CQuizQuestion::HasAnswerInGroup(int32_t group) const { return CountAnswers(group) > 0; }

// Two answers take one random number and are swapped or left. Longer lists are drawn without
// replacement, which takes one number fewer than there are answers, because the last place has no
// choice left.
void CQuizQuestion::ShuffleAnswers() {
    const int32_t m = AnswerCount;
    if (m == 2) {
        if ((QuelboRandom() & 0x10u) != 0) {
            CQuizAnswer t = Answers[0];
            Answers[0] = Answers[1];
            Answers[1] = t;
        }
        return;
    }
    if (m < 2) return;
    std::vector<CQuizAnswer> aside(Answers, Answers + m);
    std::vector<int32_t> left(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) left[size_t(i)] = i;
    for (int32_t j = 0; j < m; ++j) {
        const int32_t r = m - j;
        const int32_t a = r < 2 ? 0 : int32_t(QuelboRandom() % uint32_t(r));
        Answers[j] = aside[size_t(left[size_t(a)])];
        // Removing the drawn index keeps an answer from being placed twice.
        left.erase(left.begin() + a);
    }
}

// Splits the places into a quota of correct answers and a quota for the rest. With total 4,
// maxCorrect 1 and two correct answers in the group, c is 1 and others is 3, so the second correct
// answer is passed over.
void CQuizQuestion::SelectAnswers(int32_t total, int32_t maxCorrect, int32_t shuffle, int32_t group) {
    if (total < 0) total = 0;
    int32_t correct = 0;
    if (maxCorrect != 0)
        for (int32_t i = 0; i < AnswerCount; ++i)
            correct += InQuizGroup(Answers[i], group) && Answers[i].IsCorrect() ? 1 : 0;
    const int32_t c = correct < maxCorrect ? correct : maxCorrect;
    // When there are fewer correct answers than maxCorrect, their places go to the others.
    const int32_t others = total - c;
    CQuizQuestion picked;
    picked.SetAnswerCount(total);
    int32_t slot = 0, takenCorrect = 0, takenOthers = 0;
    for (int32_t pass = 0; pass < 2; ++pass) {
        // The slot test keeps the picks inside the new array even when c is larger than total.
        for (int32_t i = 0; i < AnswerCount && slot < total; ++i) {
            const CQuizAnswer& a = Answers[i];
            // The first pass takes preferred answers and the second the remaining ones, both in
            // list order.
            if (!InQuizGroup(a, group) || ((a.Flags & kAnswerPreferred) != 0) != (pass == 0)) continue;
            // With maxCorrect 0 the correct flag is disregarded and correct answers compete for
            // the ordinary places.
            const bool asCorrect = a.IsCorrect() && maxCorrect != 0;
            if (asCorrect ? takenCorrect < c : takenOthers < others) {
                (asCorrect ? takenCorrect : takenOthers) += 1;
                picked.Answers[slot++] = a;
            }
        }
    }
    if (shuffle != 0) picked.ShuffleAnswers();
    // The array changes owner here. The pointer in picked must be cleared, or its destructor would
    // delete the answers this question now holds.
    delete[] Answers;
    Answers = picked.Answers;
    AnswerCount = picked.AnswerCount;
    picked.Answers = nullptr;
    picked.AnswerCount = 0;
}

}  // namespace mng_quelbo
