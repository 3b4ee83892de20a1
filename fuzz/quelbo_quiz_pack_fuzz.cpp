// Feeds arbitrary bytes to the quiz's pack readers: once as an index file (its count checked against the
// entries that arrived, every entry copied) and once as a data file (every question of the keyed table
// parsed, strings descrambled, answer and item counts checked). A read outside the bytes, an answer list
// that disagrees with its count or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/15Quelbo/quelbo_loader.h"
#include "fuzz/fuzz_seeds.h"

namespace {

using namespace mng_quelbo;

void PutWord(std::string& s, uint32_t v, int bytes = 4) {
    for (int b = 0; b < bytes; ++b) s.push_back(char((v >> (8 * b)) & 0xFF));
}

std::string Field(const std::string& text) {
    std::string out = {char(kQuizStringTag[0]), char(kQuizStringTag[1])};
    PutWord(out, uint32_t(text.size()), 2);
    for (size_t k = 0; k < text.size(); ++k) out.push_back(char(uint8_t(text[k]) ^ QuizTextScramble(uint32_t(k))));
    return out;
}

// A data file of n questions with two answers each, and its index.
std::string DataSeed(uint32_t n) {
    std::string out(size_t(kQuizDataTable) + 8 * n, '\0');
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t key = QuizTableKey(i);
        const uint32_t offset = uint32_t(out.size()) ^ key;
        std::memcpy(&out[size_t(kQuizDataTable) + 8 * i], &offset, 4);
        std::memcpy(&out[size_t(kQuizDataTable) + 8 * i + 4], &key, 4);
        out += Field("question") + Field("") + Field("pre") + Field("cm");
        out += std::string(6, char(i));
        PutWord(out, 7);
        out.push_back('\x80');
        PutWord(out, 1, 2);
        out += "ABCDEFGH";
        PutWord(out, 2, 2);
        for (int a = 0; a < 2; ++a) {
            PutWord(out, uint32_t(a));
            PutWord(out, 1);
            PutWord(out, 2);
            out += Field("answer");
        }
    }
    return out;
}

std::string IndexSeed(uint32_t n, uint32_t claimed) {
    std::string out;
    PutWord(out, 0);
    PutWord(out, claimed);
    PutWord(out, n);
    PutWord(out, 0);
    out += std::string(16 * size_t(n), '\x09');
    return out;
}

std::vector<std::string> Seeds() { return {DataSeed(3), DataSeed(1), IndexSeed(3, 3), IndexSeed(2, 100000), ""}; }

volatile uint32_t g_quelboPackSink = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // No file manager here: each load fails at once and the bytes are then handed to the reader.
    CFileQuizPackIndex index("fuzz/quiz.idx", 4);
    index.buffer = bytes.empty() ? nullptr : bytes.data();
    index.size = uint32_t(bytes.size());
    index.externalBuffer = true;
    index.result = 1;
    index.OnLoaded(index.size, 1, 0);
    if (uint64_t(index.count) * 16 + 16 > bytes.size() && index.count != 0) __builtin_trap();
    SQuizIndexEntry entry;
    for (uint32_t i = 0; i <= index.count && i < 4096; ++i) g_quelboPackSink = g_quelboPackSink + (index.GetEntry(int32_t(i), &entry) ? entry.Genre : 0u);

    CFileDataPack pack("fuzz/quiz.dat", 4);
    pack.buffer = index.buffer;
    pack.size = index.size;
    pack.externalBuffer = true;
    pack.result = 1;
    CQuizQuestion question;
    const int32_t tried = size / 8 + 2 < 512 ? int32_t(size / 8 + 2) : 512;
    for (int32_t i = -1; i < tried; ++i) {
        const bool ok = pack.ReadQuestion(i, &question);
        if (!ok && (question.AnswerCount != 0 || question.GetText()[0] != '\0')) __builtin_trap();
        if (question.AnswerCount > kQuizMaxItems || question.AuxCount > kQuizMaxItems) __builtin_trap();
        for (int32_t a = 0; a < question.AnswerCount; ++a) g_quelboPackSink = g_quelboPackSink + uint32_t(std::strlen(question.Answers[a].GetText()));
        if (ok && question.AnswerCount > 0) {
            question.ShuffleAnswers();
            question.SelectAnswers(4, 1, 1, 0);
            if (question.AnswerCount != 4) __builtin_trap();
        }
    }
    index.buffer = nullptr;
    pack.buffer = nullptr;
    return 0;
}
