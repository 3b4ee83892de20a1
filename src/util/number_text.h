// Amounts of money, points, chips or shots as display text: the Japanese style with the ten-thousand and
// hundred-million units, or the western style with thousands separators.
//
// The formatters write at most size - 1 bytes and a terminator into the buffer (UTF-8; the unit words
// come from the string-pointer table) and return the length of the text written.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds of amount: 0 and 5 are money; 1 and 9 count sheets; 11 counts shots; the others are points.
constexpr int32_t kAmountMoney = 0;

// The Japanese style, or the western one when the game language is neither Japanese, traditional
// Chinese nor Korean. With omit_zero_groups, money drops inner groups that are all zeros.
int FormatLargeNumber(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups);
// As FormatLargeNumber with the inner groups printed without leading zeros.
int FormatLargeNumberUnpadded(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups);
// The Japanese style whatever the language (what FormatLargeNumber picks for Japanese, traditional Chinese
// and Korean); padded selects four-digit inner groups.
int FormatLargeNumberJapanese(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups,
                              bool padded);
int FormatLargeNumberWestern(char* buffer, size_t size, int32_t amount, int32_t kind, bool omit_zero_groups);
// The value with a comma between groups of three digits; valid until the next call (one shared buffer).
const char* FormatWithCommas(int32_t value);
