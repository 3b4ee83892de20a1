// Builds the quiz's question packs for tests: the index (".idx"), the data file (".dat") with its keyed
// offset table and scrambled strings, and the ".par" that holds both, with ways to break each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct QuizAnswerSpec {
    uint32_t flags = 0;
    int32_t value1 = 0;
    int32_t value3 = 0;
    std::string text;
};

struct QuizQuestionSpec {
    std::string text, second, prefix, suffix;
    uint8_t difficulty = 0, attr1 = 0, attr2 = 0, category = 0, attr3 = 0, attr4 = 0;
    int32_t attr32 = 0;
    uint8_t flags = 0;
    std::vector<std::string> aux;  // 8 bytes each
    std::vector<QuizAnswerSpec> answers;
    uint8_t format = 1, genre = 0;
    // Breakage: a check word other than 0, a wrong string tag on Text, K or M written as given.
    uint32_t check = 0;
    bool bad_tag = false;
    int32_t aux_count = -1;
    int32_t answer_count = -1;
};

// A string field: tag, length, scrambled bytes.
std::string quiz_string_field(const std::string& text);
// The index; `count` (-1: the questions' number) is written into the header as given.
std::string write_quiz_index(const std::vector<QuizQuestionSpec>& questions, int64_t count = -1);
std::string write_quiz_data(const std::vector<QuizQuestionSpec>& questions);
// The ".par" of pack `number`, holding "quizNNNN.idx" and "quizNNNN.dat".
std::string write_quiz_pack(int32_t number, const std::vector<QuizQuestionSpec>& questions);
// N questions "Q0" ... with one correct answer "A<i>" and three wrong ones, genre i mod 10.
std::vector<QuizQuestionSpec> numbered_quiz_questions(int32_t n);

}  // namespace zelk_test
