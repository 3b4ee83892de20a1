/*
 * Checks two formatters that put a value into a caller's printf-style template and fall back to
 * the bare value when the template does not hold exactly one conversion of the kind they take.
 */
#include "src/action/result_text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ResultTextFormat, ATextTakesTheIntegerConversionsPlaceAndWidth) {
    struct Case {
        const char* format;
        const char* text;
        const char* want;
    };
    constexpr Case kCases[] = {
        {"%9d", "1,234", "    1,234"},
        {"%-7d|", "1,234", "1,234  |"},
        {"$%d won", "2,000,000", "$2,000,000 won"},  // nothing of the amount is dropped
        {"100%% %d", "5", "100% 5"},
        {"%2d", "12,345", "12,345"},                 // wider than the width: all of it
        {"%s", "7", "7"},                            // not an integer template: the text alone
        {"%d and %d", "7", "7"},
        {"plain", "7", "7"},
        {"%ld", "8", "8"},
    };
    for (const Case& c : kCases) {
        char out[64];
        FormatTextIntoIntegerTemplate(out, sizeof out, c.format, c.text);
        EXPECT_STREQ(out, c.want) << c.format;
    }
}

TEST(ResultTextFormat, OutputIsBoundedAndTerminated) {
    char out[6];
    // The width asks for 12 characters, but six bytes hold five and the terminator, so only
    // padding survives and the "1" is cut. The result is the 5 characters written, not the 12
    // wanted as with snprintf.
    const size_t n = FormatTextIntoIntegerTemplate(out, sizeof out, "%12d", "1");
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(out, "     ");
}

TEST(ResultTextFormat, OnlyAFloatingTemplateTakesTheFactor) {
    struct Case {
        const char* format;
        const char* want;
    };
    constexpr Case kCases[] = {
        {"×%1.1f", "×0.5"}, {"%.2f", "0.50"}, {"%s", "0.5"}, {"%d", "0.5"}, {"%f %f", "0.5"}, {"", "0.5"},
    };
    for (const Case& c : kCases) {
        char out[32];
        FormatDoubleTemplate(out, sizeof out, c.format, 0.5);
        EXPECT_STREQ(out, c.want) << c.format;
    }
}

}  // namespace
