// The combination panel's list: one line per combination a player holds, with its points, and the total.
#include "src/minigame/10Hanafuda/hanafuda_screen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "src/cse/msg_params.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace mngHanafuda {

namespace {

// Bits 30 down to 17 are fourteen in all, one for each entry of kYakuNames. The list runs from the
// high bit to the low, so these bounds and the order of both name tables have to change together.
constexpr uint32_t kFirstListedBit = 0x40000000;
constexpr uint32_t kLastListedBit = 0x00020000;
constexpr uint32_t kFirstNameNode = 257;
constexpr int32_t kDoubledTextRow = 1;
constexpr int32_t kDoubledTextColumn = 133;
constexpr const char* kPointsFormat = "%2d点";
constexpr const char* kTotalFormat = "合計 %d 点";
constexpr const char* kDoubledText = "合計 ${value1} 点 → 2倍 ${value2} 点";
// The combination names when the string table has none, five lights down to four pairs.
constexpr const char* kYakuNames[14] = {"五光", "四光", "雨四光", "三光", "花見酒", "月見酒", "猪鹿蝶",
                                        "赤短", "青短", "タネ", "タン", "カス", "手四", "食付"};

// The table holds the addresses of the text pointers, so each call reads their current values. The
// index has to lie in 0-13, which the bit loop in DrawCombinations ensures.
const char* YakuName(int32_t index) {
    const char* const* table[14] = {&KoiKoiFiveBrightsText,   &KoiKoiFourBrightsText,      &KoiKoiRainyFourBrightsText,
                                    &KoiKoiThreeBrightsText,  &KoiKoiFlowerViewingText,    &KoiKoiMoonViewingText,
                                    &KoiKoiBoarDeerButterflyText, &KoiKoiRedRibbonsText,   &KoiKoiBlueRibbonsText,
                                    &KoiKoiAnimalsText,       &KoiKoiRibbonsText,          &KoiKoiChaffText,
                                    &KoiKoiFourOfMonthText,   &KoiKoiPairsText};
    const char* text = *table[index];
    return BoundOrBuiltIn(text, kYakuNames[index]);
}

// A format from the string table that takes exactly one number ("%d" with an optional width); anything else
// would read arguments that are not there, so the built-in format stands in.
const char* OneNumberFormat(const char* text, const char* fallback) {
    if (text == nullptr || text[0] == '\0') return fallback;
    int32_t numbers = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        // A text that ends right after its '%' fails here too, which stops the scan from stepping
        // past the terminator. %2d passes, while %-2d and %ld are refused.
        if (*p != 'd') return fallback;
        ++numbers;
    }
    return numbers == 1 ? text : fallback;
}

// The format is not a literal, so pass one that OneNumberFormat has returned. Text too long for
// the buffer is cut.
void FormatNumber(char* out, size_t size, const char* format, int32_t value) {
    std::snprintf(out, size, format, value);
}

}  // namespace

// Tallies the set by kind first, because YakuPoints takes the three counts, then walks the
// combination bits, fills the text buffers and prints them into the panel's nodes.
int32_t CHanafudaScreen::DrawCombinations(uint32_t bits, uint64_t set, const char* name) {
    int32_t animals = 0, ribbons = 0, chaff = 0;
    for (int32_t i = 0; i < kCardCount; ++i) {
        if ((set >> i & 1u) == 0) continue;
        const uint32_t cardBits = kHanafudaCards[i].yakuBits;
        if ((cardBits & kYakuAnimals) != 0) ++animals;
        if ((cardBits & kYakuRibbons) != 0) ++ribbons;
        if ((cardBits & kYakuChaff) != 0) ++chaff;
    }
    // Just the pointer is kept, so the name has to outlive any later use of combinationOwner.
    combinationOwner = name;
    combinationLineCount = 0;
    int32_t total = 0;
    int32_t index = 0;
    // The index advances in the loop header together with the bit, so skipped combinations keep
    // the two in step: 0x10000000 is index 2 even when both bits above it are clear.
    for (uint32_t bit = kFirstListedBit; bit >= kLastListedBit; bit >>= 1, ++index) {
        if ((bits & bit) == 0) continue;
        const int32_t points = YakuPoints(bit, animals, ribbons, chaff);
        total += points;
        // Lines past the panel's nine still count towards the total.
        if (combinationLineCount >= kCombinationLines) continue;
        std::snprintf(combinationNames[combinationLineCount], kCombinationTextBytes, "%s", YakuName(index));
        FormatNumber(combinationPoints[combinationLineCount], kCombinationTextBytes,
                     OneNumberFormat(PointsFormatText2, kPointsFormat), points);
        ++combinationLineCount;
    }
    // Blanks what a longer earlier list left behind, so the stored texts agree with the line
    // count.
    for (int32_t n = combinationLineCount; n < kCombinationLines; ++n) combinationNames[n][0] = combinationPoints[n][0] = '\0';
    // Doubling touches the text alone: a total of 9 that reaches the threshold shows 9 and 18,
    // while 9 is returned.
    if (IsKoiKoiAdvancedOpen() && doubleAtSeven != 0 && total >= kDoubleAtSevenPoints) {
        char value1[16], value2[16];
        std::snprintf(value1, sizeof value1, "%d", total);
        std::snprintf(value2, sizeof value2, "%d", total * 2);
        MsgParamList params;
        params.Set("value1", value1);
        params.Set("value2", value2);
        const char* text = GetStrTbl14Text(kDoubledTextRow, kDoubledTextColumn);
        FormatMsgParams(combinationTotal, sizeof combinationTotal, BoundOrBuiltIn(text, kDoubledText),
                        params);
    } else {
        const char* format = OneNumberFormat(TotalPointsFormatText, kTotalFormat);
        if (GetLanguageIndex() == 3) {
            char number[32];
            FormatLargeNumberWestern(number, sizeof number, total, 7, false);
            // The separated number takes the place of the format's number.
            char numberFormat[kCombinationTextBytes];
            std::snprintf(numberFormat, sizeof numberFormat, "%s", format);
            // The search steps over %% pairs to the real conversion. OneNumberFormat lets through
            // only digits and a d after it, so end stops on the d and end + 1 is the rest of the
            // text.
            char* conversion = std::strchr(numberFormat, '%');
            while (conversion != nullptr && conversion[1] == '%') conversion = std::strchr(conversion + 2, '%');
            if (conversion != nullptr) {
                char* end = conversion + 1;
                while (std::isdigit(static_cast<unsigned char>(*end))) ++end;
                std::snprintf(combinationTotal, sizeof combinationTotal, "%.*s%s%s", int(conversion - numberFormat),
                              numberFormat, number, end + 1);
            }
        } else {
            FormatNumber(combinationTotal, sizeof combinationTotal, format, total);
        }
    }
    // The panel: the names down one column (nodes 257-265), their points down the next (266-274), and the
    // total under them in white.
    for (int32_t n = 0; n < combinationLineCount; ++n) {
        // Line n = 2 goes to nodes 259 and 268. The limit of nine lines keeps the names out of the
        // points' nodes, and the points out of 275, the total's node.
        PrintInNode(kItemResult, kFirstNameNode + uint32_t(n), combinationNames[n]);
        PrintInNode(kItemResult, kFirstNameNode + uint32_t(kCombinationLines) + uint32_t(n), combinationPoints[n]);
    }
    PrintInNode(kItemResult, 275, combinationTotal, 0xFFFFFFFFu);
    return total;
}

}  // namespace mngHanafuda
