// The question packs of a quiz match: each pack's archive, index and data, loaded in the background, and
// the loader that owns the packs of the match's three rounds (and the extra pack) and draws questions
// from them without repeats.
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"
#include "src/minigame/15Quelbo/quelbo_stream.h"

namespace mng_quelbo {

constexpr int32_t kQuizKindCount = 17;
constexpr int16_t kQuizPackNumbers[kQuizKindCount] = {1001, 1004, -1, -1, -1,   -1, 1006, 1002, -1,
                                                      1003, -1,   1005, -1, -1, -1, -1, 2001};
constexpr int32_t kExtraPackNumber = 2001;
constexpr int32_t kExtraPackGenre = 8;
constexpr int32_t kLoaderMixed = 2;
constexpr uint32_t kQuizIndexHeader = 16;
constexpr uint32_t kQuizIndexEntryBytes = 16;
constexpr int32_t kQuizDataTable = 20;
// The key of table words of question i: A - i x B (mod 2^32).
constexpr uint32_t kQuizKeyA = 0x5A17C3E9u;
constexpr uint32_t kQuizKeyB = 0x0001F3B5u;
inline uint32_t QuizTableKey(uint32_t i) { return kQuizKeyA - i * kQuizKeyB; }

constexpr const char* kQuizPackFormat = "data/minigame/quelbo/quizpack%04d.par";
constexpr const char* kQuizMountFormat = "data/minigame/quelbo/quizpack%04d";
constexpr const char* kQuizIndexFormat = "data/minigame/quelbo/quizpack%04d/quiz%04d.idx";
constexpr const char* kQuizDataFormat = "data/minigame/quelbo/quizpack%04d/quiz%04d.dat";

// The ".idx" loader: the question count, checked against the bytes that arrived.
class CFileQuizPackIndex : public CFileBase {
public:
    CFileQuizPackIndex(const char* path, uint32_t heapCategory);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Copies entry i; false (copying nothing) when there is no such entry.
    bool GetEntry(int32_t i, SQuizIndexEntry* entry) const;

    uint32_t count = 0;
    uint32_t secondCount = 0;
};

// The ".dat" loader: parses one question when it is drawn.
class CFileDataPack : public CFileStreamEmulate {
public:
    CFileDataPack(const char* path, uint32_t heapCategory);
    // Question i into `question`; on failure the question is back to its new state.
    bool ReadQuestion(int32_t i, CQuizQuestion* question);
};

class CQuizPack;

class CQuizLoader {
public:
    // The no-repeat draw over a pack's question indices 0..N-1.
    class CListingRandomIndex : public CListingRandom<int32_t> {
    public:
        explicit CListingRandomIndex(int32_t count) { Fill(nullptr, count); }
    };

    CQuizLoader(int32_t mode, const int32_t kinds[3]);
    virtual ~CQuizLoader();
    CQuizLoader(const CQuizLoader&) = delete;
    CQuizLoader& operator=(const CQuizLoader&) = delete;

    void Update();
    bool IsReady(int32_t slot) const;
    // Draws one question for the slot; the entry's genre is 8 for an extra-pack question. A pack without
    // questions leaves the entry and the question empty.
    void DrawQuestion(SQuizIndexEntry* entry, CQuizQuestion* question, int32_t slot);

    int32_t mode = 0;
    int32_t kinds[3] = {};
    CQuizPack* pack[3] = {};
    CQuizPack* extra = nullptr;

private:
    bool Mixes(int32_t slot) const { return mode == kLoaderMixed && kinds[slot] == 0 && extra != nullptr; }
};

class CQuizPack {
public:
    explicit CQuizPack(int32_t packNo);
    ~CQuizPack();
    CQuizPack(const CQuizPack&) = delete;
    CQuizPack& operator=(const CQuizPack&) = delete;

    void Update() { Steps.Run(); }
    // The next question index of the pack's no-repeat draw (-1 for a pack without questions).
    int32_t NextIndex() { return Order != nullptr ? Order->Draw() : -1; }

    void StepOpenArchive();
    void StepWaitArchive();
    void StepOpenFiles();
    void StepWaitFiles();
    void StepFinish();

    CStepMachine<CQuizPack> Steps;
    int32_t PackNo = 0;
    CFileArchiveHead* Archive = nullptr;
    CFileQuizPackIndex* Index = nullptr;
    CFileDataPack* Data = nullptr;
    CQuizLoader::CListingRandomIndex* Order = nullptr;
    bool Ready = false;
};

}  // namespace mng_quelbo
