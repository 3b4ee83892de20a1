/*
 * Builds question packs from specs, with multi-byte numbers little-endian. write_quiz_pack names
 * an index and a data file made from the same questions and joins them through write_par. In both,
 * a question is known by its position in the list, which also selects the key for its offset table
 * entry. Strings are scrambled by byte position with the loader's own helpers, so those must match
 * the reader.
 */
#include "tests/support/quiz_pack_writer.h"

#include <cstdio>
#include <cstring>

#include "src/minigame/15Quelbo/quelbo_loader.h"
#include "src/minigame/15Quelbo/quelbo_stream.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

namespace {

void PutQuiz(std::string& out, uint64_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(char((value >> (8 * b)) & 0xFF));
}

void SetQuizWord(std::string& out, size_t at, uint32_t value) {
    for (int b = 0; b < 4; ++b) out[at + size_t(b)] = char((value >> (8 * b)) & 0xFF);
}

}  // namespace

std::string quiz_string_field(const std::string& text) {
    std::string out;
    out.push_back(char(mng_quelbo::kQuizStringTag[0]));
    out.push_back(char(mng_quelbo::kQuizStringTag[1]));
    // The length takes two bytes, so text must stay within 65535 bytes for it to be true.
    PutQuiz(out, text.size(), 2);
    for (size_t k = 0; k < text.size(); ++k)
        out.push_back(char(uint8_t(text[k]) ^ mng_quelbo::QuizTextScramble(uint32_t(k))));
    return out;
}

std::string write_quiz_index(const std::vector<QuizQuestionSpec>& questions, int64_t count) {
    std::string out;
    PutQuiz(out, 0x58444951u, 4);
    // Only this first count can be overridden; the next word and the entries follow the real
    // number.
    PutQuiz(out, count < 0 ? questions.size() : uint64_t(count), 4);
    PutQuiz(out, questions.size(), 4);
    PutQuiz(out, 0, 4);
    for (size_t i = 0; i < questions.size(); ++i) {
        std::string entry(16, '\0');
        // The first eight bytes count up from the question's position, so entry 1 starts 1, 2, 3
        // and ends at 8.
        for (int b = 0; b < 8; ++b) entry[size_t(b)] = char(i + size_t(b));
        entry[8] = char(questions[i].format);
        entry[9] = char(questions[i].genre);
        out += entry;
    }
    return out;
}

std::string write_quiz_data(const std::vector<QuizQuestionSpec>& questions) {
    // The full table is reserved as zeros first, so that out.size() below is where each question's
    // record will begin.
    std::string out(size_t(mng_quelbo::kQuizDataTable) + 8 * questions.size(), '\0');
    for (size_t i = 0; i < questions.size(); ++i) {
        const QuizQuestionSpec& q = questions[i];
        const uint32_t key = mng_quelbo::QuizTableKey(uint32_t(i));
        // The offset must be taken before the record is appended. It counts from the start of the
        // file, and both words of the pair use the same key.
        SetQuizWord(out, size_t(mng_quelbo::kQuizDataTable) + 8 * i, uint32_t(out.size()) ^ key);
        SetQuizWord(out, size_t(mng_quelbo::kQuizDataTable) + 8 * i + 4, q.check ^ key);
        std::string first = quiz_string_field(q.text);
        // Spoils one tag byte of the first string; its length and text remain, so later fields do
        // not move.
        if (q.bad_tag) first[0] = 0x16;
        out += first + quiz_string_field(q.second) + quiz_string_field(q.prefix) + quiz_string_field(q.suffix);
        for (uint8_t b : {q.difficulty, q.attr1, q.attr2, q.category, q.attr3, q.attr4}) out.push_back(char(b));
        PutQuiz(out, uint32_t(q.attr32), 4);
        out.push_back(char(q.flags));
        PutQuiz(out, q.aux_count < 0 ? q.aux.size() : uint64_t(q.aux_count), 2);
        // Each item takes exactly 8 bytes: shorter ones are padded with zeros, longer ones cut.
        for (const std::string& item : q.aux) out += (item + std::string(8, '\0')).substr(0, 8);
        // A non-negative override changes this count alone, while the real answers still follow.
        PutQuiz(out, q.answer_count < 0 ? q.answers.size() : uint64_t(q.answer_count), 2);
        for (const QuizAnswerSpec& a : q.answers) {
            PutQuiz(out, a.flags, 4);
            PutQuiz(out, uint32_t(a.value1), 4);
            PutQuiz(out, uint32_t(a.value3), 4);
            out += quiz_string_field(a.text);
        }
    }
    return out;
}

std::string write_quiz_pack(int32_t number, const std::vector<QuizQuestionSpec>& questions) {
    char idx[32], dat[32];
    // Pads to at least four digits: 7 gives quiz0007.idx.
    std::snprintf(idx, sizeof idx, "quiz%04d.idx", number);
    std::snprintf(dat, sizeof dat, "quiz%04d.dat", number);
    return write_par({{idx, write_quiz_index(questions)}, {dat, write_quiz_data(questions)}});
}

std::vector<QuizQuestionSpec> numbered_quiz_questions(int32_t n) {
    // n must not be negative, since the cast would turn it into a huge size. Zero gives an empty
    // list.
    std::vector<QuizQuestionSpec> out(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        QuizQuestionSpec& q = out[size_t(i)];
        q.text = "Q" + std::to_string(i);
        q.genre = uint8_t(i % 10);
        q.category = uint8_t(i % 10);
        // The right answer comes first and is the one with flags 1.
        q.answers = {{1, 0, 0, "A" + std::to_string(i)}, {0, 0, 0, "W1"}, {0, 0, 0, "W2"}, {0, 0, 0, "W3"}};
    }
    return out;
}

}  // namespace zelk_test
