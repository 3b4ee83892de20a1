/*
 * Exercises the path of a quiz question from packed files to the answers offered to a player. The
 * loader and record tests mount files built in memory, construct a loader, index or data pack over
 * them, and pump the file system before they look at the result, because loading finishes only
 * across such pumps. Loader tests then draw questions through numbered slots, while record tests
 * feed sound and damaged bytes to ReadQuestion. The remaining tests need no files: they check
 * answer selection, shared text blocks, genre bits and the heap category that allocations come
 * from.
 */
#include "src/minigame/15Quelbo/quelbo_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/base/heap_category.h"
#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"
#include "tests/support/quiz_pack_writer.h"

namespace {

using namespace mng_quelbo;
using zelk_test::QuizQuestionSpec;

// Fixture for tests that go through CQuizLoader. MountPacks has to run before the loader is
// constructed and LoadAll after it, since LoadAll only drives a loader that already exists.
class QuelboLoader : public quelbo_test::QuelboFiles {
protected:
    // The quiz folder with the packs given as (number, questions).
    void MountPacks(const std::vector<std::pair<int32_t, std::vector<QuizQuestionSpec>>>& packsGiven) {
        std::vector<zelk_test::ParMember> members;
        // The number goes into both the member's name and the pack's contents, so {1001, ...}
        // becomes quizpack1001.par built for number 1001.
        for (const auto& [number, questions] : packsGiven)
            members.push_back({"quizpack" + std::to_string(number) + ".par", zelk_test::write_quiz_pack(number, questions)});
        Mount("data/minigame/quelbo", members);
    }
    void LoadAll(CQuizLoader& loader) {
        // Update and PumpFiles alternate because a load takes several steps: one Update can ask
        // for a file that the next step needs, and the pump delivers it. Forty turns is a budget
        // rather than an exact count, so callers still check IsReady.
        for (int i = 0; i < 40; ++i) {
            loader.Update();
            PumpFiles();
        }
    }
};

TEST_F(QuelboLoader, APackDealsEachQuestionOnceThenRepeatsTheLastDrawn) {
    MountPacks({{1001, zelk_test::numbered_quiz_questions(4)}});
    // Kind 0 draws on pack 1001, the only one mounted here. All three slots share the kind, which
    // lets the end of the test compare slots 0 and 1 over the same questions.
    const int32_t kinds[3] = {0, 0, 0};
    CQuizLoader loader(0, kinds);
    // No file has been pumped yet, so the slot must not claim to be ready straight after
    // construction.
    EXPECT_FALSE(loader.IsReady(0));
    LoadAll(loader);
    ASSERT_TRUE(loader.IsReady(0));
    std::set<std::string> texts;
    SQuizIndexEntry entry;
    CQuizQuestion q;
    std::string last;
    for (int i = 0; i < 4; ++i) {
        loader.DrawQuestion(&entry, &q, 0);
        texts.insert(q.GetText());
        last = q.GetText();
        // The numbered questions carry their own index as genre, so an entry with Genre 2 has to
        // arrive with the text "Q2". A mismatch would mean that the index and the data were read
        // at different positions.
        EXPECT_EQ(std::string("Q") + std::to_string(entry.Genre), last);  // the entry belongs to the question
        EXPECT_EQ(q.CountAnswers(0), 4);
    }
    // Four draws giving four distinct texts prove that no question came twice before the pack ran
    // out.
    EXPECT_EQ(texts.size(), 4u);
    // The order is used up after four draws. Further draws neither fail nor start over; they hand
    // out the fourth question again.
    for (int i = 0; i < 3; ++i) {
        loader.DrawQuestion(&entry, &q, 0);
        EXPECT_EQ(last, q.GetText());
    }
    // Slots of the same kind draw on their own orders.
    std::set<std::string> second;
    // Slot 0 is exhausted by now, so four distinct texts from slot 1 show that its position in the
    // pack is not shared with slot 0.
    for (int i = 0; i < 4; ++i) {
        loader.DrawQuestion(&entry, &q, 1);
        second.insert(q.GetText());
    }
    EXPECT_EQ(second.size(), 4u);
}

TEST_F(QuelboLoader, OneQuestionPackUsesNoRandomNumber) {
    MountPacks({{1003, zelk_test::numbered_quiz_questions(1)}});
    const int32_t kinds[3] = {9, 9, 9};
    CQuizLoader loader(0, kinds);
    LoadAll(loader);
    CMtRandom twin;
    // The copy is taken after loading, so random numbers used by construction or loading do not
    // count. Both generators then stand at the same state, and equal Next values at the end show
    // that the three draws consumed none.
    twin = random;
    SQuizIndexEntry entry;
    CQuizQuestion q;
    for (int i = 0; i < 3; ++i) {
        loader.DrawQuestion(&entry, &q, 0);
        EXPECT_STREQ(q.GetText(), "Q0");
    }
    EXPECT_EQ(random.Next(), twin.Next());
}

TEST_F(QuelboLoader, MixedModeTakesAboutOneQuestionInTenFromTheExtraPackAsGenreEight) {
    std::vector<QuizQuestionSpec> extra = zelk_test::numbered_quiz_questions(300);
    // The X prefix is what tells the two packs apart below, as both are otherwise numbered Q0 to
    // Q299.
    for (QuizQuestionSpec& q : extra) q.text = "X" + q.text;
    // With 300 questions in both large packs, the 300 draws below cannot exhaust either of them,
    // so repeated last questions do not distort the count.
    MountPacks({{1001, zelk_test::numbered_quiz_questions(300)}, {2001, extra}, {1003, zelk_test::numbered_quiz_questions(3)}});
    const int32_t kinds[3] = {0, 9, 0};
    CQuizLoader loader(kLoaderMixed, kinds);
    LoadAll(loader);
    ASSERT_TRUE(loader.IsReady(0));
    int fromExtra = 0;
    SQuizIndexEntry entry;
    CQuizQuestion q;
    for (int i = 0; i < 300; ++i) {
        loader.DrawQuestion(&entry, &q, 0);
        const bool isExtra = q.GetText()[0] == 'X';
        fromExtra += isExtra ? 1 : 0;
        if (isExtra) {
            EXPECT_EQ(entry.Genre, kExtraPackGenre);
        }
    }
    // One in ten of 300 draws is about 30, with a standard deviation near 5. The bounds 12 and 55
    // leave wide room for chance but still catch a share of zero or one half.
    EXPECT_GT(fromExtra, 12);
    EXPECT_LT(fromExtra, 55);
    // The chicken-race slot never mixes.
    for (int i = 0; i < 3; ++i) {
        // Slot 1 has kind 9 and draws on pack 1003, whose texts start with Q. An X here would mean
        // that the extra pack had leaked into it.
        loader.DrawQuestion(&entry, &q, 1);
        EXPECT_EQ(q.GetText()[0], 'Q');
    }
}

TEST_F(QuelboLoader, WaitsForTheExtraPackInMixedMode) {
    MountPacks({{1001, zelk_test::numbered_quiz_questions(2)}});
    const int32_t kinds[3] = {0, 0, 0};
    CQuizLoader loader(kLoaderMixed, kinds);
    ASSERT_NE(loader.extra, nullptr);
    for (int i = 0; i < 40; ++i) {
        // Only the slot's own pack is stepped, not the loader, so the extra pack makes no
        // progress. This isolates the state in which pack[0] is ready and the slot still has to
        // wait.
        loader.pack[0]->Update();
        PumpFiles();
    }
    EXPECT_TRUE(loader.pack[0]->Ready);
    EXPECT_FALSE(loader.IsReady(0));
    LoadAll(loader);
    // Pack 2001 was never mounted, so a missing extra pack must also finish loading as ready;
    // otherwise mixed mode would wait forever.
    EXPECT_TRUE(loader.IsReady(0));
}

TEST_F(QuelboLoader, AMissingPackIsReadyWithNoQuestionsAndDealsEmptyQuestions) {
    MountPacks({});
    const int32_t kinds[3] = {11, 11, 11};
    CQuizLoader loader(0, kinds);
    LoadAll(loader);
    ASSERT_TRUE(loader.IsReady(0));
    SQuizIndexEntry entry;
    // The entry and the question are filled with old values first, because a draw that simply
    // returned early would pass unnoticed on fresh objects.
    entry.Genre = 7;
    entry.Format = 3;
    entry.head[0] = 9;
    CQuizQuestion q;
    q.SetText("old");
    loader.DrawQuestion(&entry, &q, 0);
    // The entry is emptied, so a later round shows no genre or format left from an earlier one.
    const SQuizIndexEntry empty{};
    // Comparing the whole struct also covers the fields that this test does not set by name.
    EXPECT_EQ(std::memcmp(&entry, &empty, sizeof entry), 0);
    EXPECT_STREQ(q.GetText(), "");
    EXPECT_EQ(q.AnswerCount, 0);
}

TEST_F(QuelboLoader, AnIndexCountBeyondItsEntriesIsCutToTheEntries) {
    std::vector<QuizQuestionSpec> questions = zelk_test::numbered_quiz_questions(3);
    // The header claims 1000000 questions while three entries follow. The count has to come down
    // to 3, which leaves 0 to 2 as the valid positions for GetEntry.
    Mount("data/minigame/quelbo/quizpack1005",
          {{"quiz1005.idx", zelk_test::write_quiz_index(questions, 1000000)},
           {"quiz1005.dat", zelk_test::write_quiz_data(questions)}});
    CFileQuizPackIndex index("data/minigame/quelbo/quizpack1005/quiz1005.idx", 4);
    PumpFiles();
    ASSERT_TRUE(index.IsLoaded());
    EXPECT_EQ(index.count, 3u);
    SQuizIndexEntry entry;
    EXPECT_TRUE(index.GetEntry(2, &entry));
    EXPECT_FALSE(index.GetEntry(3, &entry));
    EXPECT_FALSE(index.GetEntry(-1, &entry));
}

TEST_F(QuelboLoader, AnIndexShorterThanItsHeaderHoldsNoQuestions) {
    const std::string whole = zelk_test::write_quiz_index(zelk_test::numbered_quiz_questions(3));
    // An empty file and two partial headers. Each one still counts as loaded, so a caller waiting
    // on IsLoaded goes on, but the count is 0 and GetEntry refuses even position 0.
    for (size_t length : {size_t(0), size_t(8), size_t(15)}) {
        const std::string folder = "data/minigame/quelbo/short" + std::to_string(length);
        Mount(folder, {{"q.idx", whole.substr(0, length)}});
        CFileQuizPackIndex index((folder + "/q.idx").c_str(), 4);
        PumpFiles();
        ASSERT_TRUE(index.IsLoaded()) << length;
        EXPECT_EQ(index.count, 0u) << length;
        SQuizIndexEntry entry;
        EXPECT_FALSE(index.GetEntry(0, &entry)) << length;
    }
}

// Fixture for reading single records straight from a data file, without an index or a loader.
class QuelboQuestionRead : public quelbo_test::QuelboFiles {
protected:
    // Reads question i of a data file made of the questions.
    bool ReadOne(const std::vector<QuizQuestionSpec>& questions, int32_t i, CQuizQuestion* q) {
        // The number of mounts so far gives each call a fresh folder. Mount is relied on to add
        // one entry, which is why the next line subtracts 1 to reach the same name.
        Mount("data/quelbodat" + std::to_string(mounts.size()), {{"q.dat", zelk_test::write_quiz_data(questions)}});
        CFileDataPack data(("data/quelbodat" + std::to_string(mounts.size() - 1) + "/q.dat").c_str(), 4);
        PumpFiles();
        // The pack object ends with this return while callers go on reading q, so the question
        // must not depend on the pack staying alive.
        return data.ReadQuestion(i, q);
    }
};

TEST_F(QuelboQuestionRead, ReadsEveryField) {
    QuizQuestionSpec spec;
    spec.text = "\x82\xa0text";  // Shift-JIS bytes are kept as they are
    spec.second = "second";
    spec.prefix = "pre";
    spec.suffix = "cm";
    spec.difficulty = 4;
    spec.attr1 = 11;
    spec.attr2 = 12;
    spec.attr3 = 13;
    spec.attr4 = 14;
    spec.category = 9;
    spec.attr32 = 77;
    spec.flags = 0x80;
    spec.aux = {"ABCDEFGH"};
    // An answer's second number in the spec comes back as Value3, not Value2: {0x10001, 5, 6}
    // reads as Value1 5, Value2 -1, Value3 6.
    spec.answers = {{0x10001u, 5, 6, "typed"}, {0, -1, 2, "other"}};
    CQuizQuestion q;
    ASSERT_TRUE(ReadOne({spec}, 0, &q));
    EXPECT_STREQ(q.GetText(), "\x82\xa0text");
    EXPECT_STREQ(q.GetSecondText(), "second");
    EXPECT_STREQ(q.GetPrefix(), "pre");
    EXPECT_STREQ(q.GetSuffix(), "cm");
    EXPECT_EQ(q.Difficulty, 4);
    EXPECT_EQ(q.Category, 9);
    EXPECT_EQ(q.Attr1, 11);
    EXPECT_EQ(q.Attr2, 12);
    EXPECT_EQ(q.Attr3, 13);
    EXPECT_EQ(q.Attr4, 14);
    EXPECT_EQ(q.Attr32, 77);
    EXPECT_EQ(q.Flags, 0x80);
    ASSERT_EQ(q.AuxCount, 1);
    // An auxiliary item is eight raw bytes with no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(q.AuxItems), 8), "ABCDEFGH");
    ASSERT_EQ(q.AnswerCount, 2);
    EXPECT_EQ(q.Answers[0].Flags, 0x10001u);
    EXPECT_EQ(q.Answers[0].Value1, 5);
    EXPECT_EQ(q.Answers[0].Value2, -1);
    EXPECT_EQ(q.Answers[0].Value3, 6);
    EXPECT_STREQ(q.Answers[1].GetText(), "other");
    // Order holds the answer's position in the record, counted from 0.
    EXPECT_EQ(q.Answers[1].Order, 1);
}

TEST_F(QuelboQuestionRead, RefusedRecordsLeaveANewQuestion) {
    struct Case {
        const char* what;
        void (*breakIt)(QuizQuestionSpec&);
    };
    const Case kCases[] = {
        {"check word", [](QuizQuestionSpec& s) { s.check = 1; }},
        {"string tag", [](QuizQuestionSpec& s) { s.bad_tag = true; }},
        {"K above 100", [](QuizQuestionSpec& s) { s.aux_count = 101; }},
        {"M above 100", [](QuizQuestionSpec& s) { s.answer_count = 101; }},
        {"M beyond the data", [](QuizQuestionSpec& s) { s.answer_count = 9; }},
    };
    for (const Case& c : kCases) {
        std::vector<QuizQuestionSpec> specs = zelk_test::numbered_quiz_questions(2);
        // Only record 1 is damaged. Record 0 must still read, so a bad record does not spoil its
        // neighbours in the same file.
        c.breakIt(specs[1]);
        CQuizQuestion q;
        ASSERT_TRUE(ReadOne(specs, 0, &q)) << c.what;
        EXPECT_STREQ(q.GetText(), "Q0");
        // Reading the broken one over a filled question leaves nothing of the earlier one.
        EXPECT_FALSE(ReadOne(specs, 1, &q)) << c.what;
        EXPECT_STREQ(q.GetText(), "") << c.what;
        EXPECT_EQ(q.AnswerCount, 0) << c.what;
        // A refused read resets the question as well as returning false; -1 is the value Attr32
        // has in a new question.
        EXPECT_EQ(q.Attr32, -1) << c.what;
    }
    CQuizQuestion q;
    EXPECT_FALSE(ReadOne(zelk_test::numbered_quiz_questions(2), 2, &q));  // past the table
}

TEST_F(QuelboQuestionRead, AHundredAuxiliaryItemsAndAHundredAnswersAreRead) {
    QuizQuestionSpec spec = zelk_test::numbered_quiz_questions(1)[0];
    // 100 is the largest count accepted for both lists; the refusal test above uses 101 for the
    // other side of the limit.
    spec.aux.assign(100, "12345678");
    spec.answers.clear();
    for (int32_t a = 0; a < 100; ++a) spec.answers.push_back({0, a, 0, "a" + std::to_string(a)});
    CQuizQuestion q;
    ASSERT_TRUE(ReadOne({spec}, 0, &q));
    EXPECT_EQ(q.AuxCount, 100);
    ASSERT_EQ(q.AnswerCount, 100);
    EXPECT_STREQ(q.Answers[99].GetText(), "a99");
    EXPECT_EQ(q.Answers[99].Value1, 99);
}

TEST_F(QuelboQuestionRead, AStringWithEitherTagByteWrongIsRefused) {
    for (size_t tagByte : {size_t(0), size_t(1)}) {
        std::string data = zelk_test::write_quiz_data(zelk_test::numbered_quiz_questions(2));
        const std::string field = zelk_test::quiz_string_field("Q1");
        // The encoded form of "Q1" is searched for, which lands on the tag of the second
        // question's text whatever the layout around it.
        const size_t at = data.find(field);
        ASSERT_NE(at, std::string::npos);
        // Flipping one bit guarantees a byte that differs from the right tag. The two passes
        // damage one tag byte each, so a check of only one of them would fail here.
        data[at + tagByte] = char(data[at + tagByte] ^ 0x40);
        const std::string folder = "data/quelbotag" + std::to_string(tagByte);
        Mount(folder, {{"q.dat", data}});
        CFileDataPack pack((folder + "/q.dat").c_str(), 4);
        PumpFiles();
        CQuizQuestion q;
        EXPECT_TRUE(pack.ReadQuestion(0, &q)) << tagByte;
        EXPECT_FALSE(pack.ReadQuestion(1, &q)) << tagByte;
        EXPECT_STREQ(q.GetText(), "") << tagByte;
    }
}

TEST(QuelboAnswers, SelectAnswersKeepsTheAskedMix) {
    struct Case {
        int32_t correct, wrong, total, maxCorrect;
        int32_t wantCorrect, wantWrong, wantEmpty;
    };
    constexpr Case kCases[] = {
        {2, 10, 4, 1, 1, 3, 0},  // one correct and three wrong
        {0, 2, 4, 1, 0, 2, 2},   // too few: empty answers fill the rest
        {1, 1, 1, 1, 1, 0, 0},
        {3, 0, 2, 0, 2, 0, 0},   // maxCorrect 0 takes correct answers like the others
    };
    CMtRandom random;
    // The fixed seed makes the shuffle the same on each run, once the global generator points at
    // this one.
    random.Seed(7u);
    CMtRandom* saved = g_pMtRandom;
    g_pMtRandom = &random;
    for (const Case& c : kCases) {
        CQuizQuestion q;
        // One answer more than the correct and wrong ones is made, for the member of another
        // group. The first case has 2 + 10 + 1 = 13 answers and must end with 4.
        q.SetAnswerCount(c.correct + c.wrong + 1);
        for (int32_t i = 0; i < q.AnswerCount; ++i) {
            q.Answers[i].SetText(("a" + std::to_string(i)).c_str());
            q.Answers[i].Flags = i < c.correct ? kAnswerCorrect : 0;
        }
        q.Answers[q.AnswerCount - 1].Flags = 0x30000u;  // another group is dropped
        q.ShuffleAnswers();
        q.SelectAnswers(c.total, c.maxCorrect, 1, 0);
        ASSERT_EQ(q.AnswerCount, c.total);
        int32_t right = 0, wrong = 0, empty = 0;
        for (int32_t i = 0; i < q.AnswerCount; ++i) {
            // Emptiness is tested first, because a filler answer is not correct either and would
            // otherwise be counted as wrong.
            if (q.Answers[i].Text.IsEmpty()) ++empty;
            else if (q.Answers[i].IsCorrect()) ++right;
            else ++wrong;
            EXPECT_EQ(q.Answers[i].Group(), 0);
        }
        EXPECT_EQ(right, c.wantCorrect) << c.correct << "/" << c.wrong;
        EXPECT_EQ(wrong, c.wantWrong) << c.correct << "/" << c.wrong;
        EXPECT_EQ(empty, c.wantEmpty) << c.correct << "/" << c.wrong;
    }
    g_pMtRandom = saved;
}

TEST(QuelboAnswers, PreferredAnswersAreTakenFirstAndGetAnswerFallsBackToTheFirst) {
    CQuizQuestion q;
    q.SetAnswerCount(4);
    const char* texts[4] = {"w0", "w1", "w2", "w3"};
    for (int32_t i = 0; i < 4; ++i) q.Answers[i].SetText(texts[i]);
    // The preferred answer is placed last on purpose: selecting two must give w3 and then w0,
    // which list order alone would not. w2 belongs to group 1 and is left out of the selection for
    // group 0.
    q.Answers[3].Flags = kAnswerPreferred;
    q.Answers[2].Flags = 0x10000u;
    EXPECT_EQ(q.CountAnswers(1), 1);
    EXPECT_STREQ(q.GetAnswer(1, 0)->GetText(), "w2");
    EXPECT_STREQ(q.GetAnswer(1, 1)->GetText(), "w0");  // past the group: the list's first answer
    EXPECT_TRUE(q.HasAnswerInGroup(-1));
    EXPECT_FALSE(q.HasAnswerInGroup(3));
    q.SelectAnswers(2, 1, 0, 0);
    EXPECT_STREQ(q.Answers[0].GetText(), "w3");
    EXPECT_STREQ(q.Answers[1].GetText(), "w0");
}

TEST(QuelboText, SharesOneBlockAndSizesItByPowersOfTwo) {
    CQuizText a("0123456789abcdef");  // 16 bytes need 32
    EXPECT_EQ(a.Capacity(), 32);
    CQuizText b = a;
    EXPECT_EQ(a.References(), 2);
    EXPECT_EQ(a.Get(), b.Get());
    // Setting one sharer detaches it from the block instead of writing into it, so a keeps its
    // text and its count falls from 2 to 1.
    b.Set("");
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_STREQ(b.Get(), "");
    EXPECT_EQ(a.References(), 1);
    CQuizText c("x");
    // "x" needs only 2 bytes with its terminator but still gets 16, so sizes do not shrink to the
    // nearest power of two for short texts.
    EXPECT_EQ(c.Capacity(), 16);
}

TEST(QuelboGenre, CategoriesPastThirtyOneSetNoBit) {
    struct Case {
        int32_t category;
        uint32_t want;
    };
    // Genre 0 is the top bit and higher genres move down: 9 gives 0x80000000 >> 9 = 0x00400000 and
    // 31 gives 1. From 32 on, and below 0, such a shift is undefined in C++, so these inputs have
    // to yield 0 explicitly.
    constexpr Case kCases[] = {{0, 0x80000000u}, {9, 0x00400000u}, {31, 1u}, {32, 0u}, {200, 0u}, {-1, 0u}};
    for (const Case& c : kCases) EXPECT_EQ(GenreBit(c.category), c.want) << c.category;
}

// A game heap with one sub-heap per category the quiz uses, and a third one as the caller's current
// category, so that each block shows by its address which category it came from.
class QuelboHeap : public ::testing::Test {
protected:
    static constexpr uint32_t kSubHeapSize = 0x4000;
    void SetUp() override {
        vqd::g_heap_category_stack.top = 1;
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x10000), 0u);
        for (int32_t c : {int32_t(vqd::eHEAP_CATEGORY_INSTANCE), int32_t(vqd::eHEAP_CATEGORY_STAGE),
                          int32_t(vqd::eHEAP_CATEGORY_MISSION)})
            vqd::heap_create_sub_heap(c, 0, kSubHeapSize, 64, 0);
        // With MISSION current, a block allocated without choosing a category would land there,
        // outside both ranges that the test checks.
        ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0), 0u);
    }
    void TearDown() override {
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
        vqd::heap_release_tracking_table();
    }
    static bool In(const void* block, int32_t category) {
        const vqd::block_heap& h = vqd::g_game_heap.sub_heaps[category][0];
        const char* p = static_cast<const char*>(block);
        // The range is half open, so a pointer equal to end is outside. The null check makes a
        // sub-heap without a first block contain nothing.
        return h.first_block != nullptr && p >= reinterpret_cast<const char*>(h.first_block) && p < h.end;
    }
};

TEST_F(QuelboHeap, QuestionTextsLiveOnTheInstanceHeapAndAPacksDrawOnTheStageHeap) {
    {
        // The inner scope frees the question's blocks while the heap still exists; TearDown shuts
        // it down later.
        CQuizQuestion question;
        question.SetText("text of the question");
        EXPECT_TRUE(In(question.GetText(), vqd::eHEAP_CATEGORY_INSTANCE));
    }
    // Plain `new` reaches the game heap from its main thread only: this thread is the main one while the
    // pack lives (no test output in between, which would take game-heap blocks too).
    vqd::library_context* c = vqd::g_library_context;
    const uint64_t savedMain = c->main_thread_id;
    c->main_thread_id = uint64_t(syscall(SYS_gettid));
    // Results are kept in plain flags and checked only after the main thread id is restored, since
    // a reported expectation could itself allocate from the game heap.
    bool made = false, onStage = false;
    {
        CQuizPack pack(-1);
        pack.StepFinish();
        made = pack.Order != nullptr;
        // The address has to be tested while the pack is alive, because Order is the pack's own
        // block.
        onStage = In(pack.Order, vqd::eHEAP_CATEGORY_STAGE);
    }
    c->main_thread_id = savedMain;
    EXPECT_TRUE(made);
    EXPECT_TRUE(onStage);
    EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_MISSION);  // the caller's category is back
}

}  // namespace
