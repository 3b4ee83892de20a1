/*
 * Turns a parameter block into timed lines, replaces the text lines with those of a CSV file once
 * it has loaded, and fades the current text in and out. Setup fills m_lines and m_linePictures,
 * which run in parallel by index, and works out from the running scene's name where translations
 * are looked up. Update then marks the lines that are due, drives the picture actions and moves
 * m_alpha. Draw passes m_current through ResolveText and prints the result. Setup only requests
 * the CSV and Update polls it, so the block's own lines serve until it arrives.
 */
#include "src/effect/effect_play_subtitles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/system/csv_document.h"
#include "engine/system/file_request.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/effect/effect_play_kinds.h"
#include "src/file/file_base.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_picture.h"
#include "src/save_data/system_data.h"

namespace {
namespace effect_play_subtitles {

constexpr int32_t kSubtitlesType = 20;
constexpr int32_t kEnglishLanguage = 3;
constexpr int32_t kKoreanLanguage = 2;
constexpr float kPictureFade = 30.0f;
constexpr int32_t kPictureModeTimeCard = 5;
constexpr int32_t kPictureModeNormal = 2;
constexpr int32_t kSubtitleOption = 5;
constexpr int32_t kAlternativeSubtitleOption = 12;
// A caption table's number is one of these bases plus the scene's position in its list: the 132
// names of kListA span 28 to 159, the 13 of kListH 161 to 173 and the 7 of kListB 179 to 185.
constexpr int32_t kHeatCaptionTable = 161;
constexpr int32_t kSceneCaptionTable = 28;
constexpr int32_t kSecondCaptionTable = 179;
constexpr int32_t kTnkPosition = 10;
constexpr uint32_t kCsvRoom = 512;
constexpr const char* kPictureTag = "<pic>";

// The lists must stay in strcmp order, because PositionIn searches them by halves. A name's index
// is also its table offset, so inserting a name moves the table number of each name behind it.
const char* const kListA[] = {
    "a0010", "a0020", "a0030", "a0040", "a0050", "a0060", "a0070", "a0080", "a0090", "a0100", "a0110", "a0120",
    "a0130", "a0140", "a0145", "a0160", "a0170", "a0180", "a0190", "a0240", "a0245", "a0250", "a0260", "a0270",
    "a0290", "a0300", "a0335", "a0340", "a0345", "a0350", "a0351", "a0360", "b0020", "b0030", "b0040", "b0050",
    "b0060", "b0070", "b0090", "b0100", "b0120", "b0140", "b0150", "b0160", "b0170", "b0190", "b0191", "b0200",
    "b0210", "b0220", "b0240", "b0260", "b0290", "b0300", "b0320", "b0330", "b0340", "b0360", "b0370", "b0380",
    "b0381", "b0390", "c0000", "c0005", "c0010", "c0015", "c0020", "c0030", "c0035", "c0040", "c0050", "c0060",
    "c0070", "c0080", "c0140", "c0155", "c0160", "c0170", "c0175", "c0180", "c0190", "c0191", "c0200", "c0210",
    "c0220", "c0230", "c0240", "d0010", "d0020", "d0030", "d0035", "d0040", "d0050", "d0060", "d0080", "d0090",
    "d0100", "d0110", "d0120", "d0130", "d0140", "d0150", "d0160", "d0170", "d0171", "d0180", "d0190", "d0200",
    "d0210", "d0220", "d0230", "d0240", "d0270", "d0280", "d0290", "d0320", "d0321", "d0330", "d0331", "d0340",
    "d0341", "d0350", "d0351", "d0360", "d0390", "d0400", "d0420", "prologue_grue1_02", "prologue_grue2_03",
    "prologue_grue3_02", "prologue_grue3_04", "s0060",
};
static_assert(sizeof kListA / sizeof kListA[0] == 132);
const char* const kListB[] = {"a0220", "b0010", "s0020", "s0040", "s0050", "s0070", "s0080"};
const char* const kListH[] = {"hact_0015", "hact_6350", "hact_6380", "hact_6385", "hact_6390", "hact_6395", "hact_6400",
                              "hact_6405", "hact_6410", "hact_6990", "hact_9400", "hact_9401", "hact_9402"};

// The scenes in which one short line occurs several times, and which repeated lines each one has.
struct RepeatedLineRow {
    const char* scene;
    int32_t count;
    int32_t lines[4];
};
constexpr RepeatedLineRow kRepeatRows[] = {
    {"a0130", 4, {0, 1, 2, 3}}, {"a0245", 1, {0}}, {"a0345", 1, {1}},
    {"b0300", 1, {4}},          {"c0020", 1, {5}}, {"d0320", 1, {6}},
};

template <size_t N>
int32_t PositionIn(const char* name, const char* const (&list)[N]) {
    const char* const* found = FindSortedString(name, list, int32_t(N));
    return found != nullptr ? int32_t(found - list) : -1;
}

bool IsCp932Lead(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

// Copies text into a 256-byte line text, writing each backslash-"n" pair as a newline. A double-byte
// character is copied whole: its second byte may be a backslash that starts no pair.
void CopyWithNewlines(char* out, const char* text) {
    uint32_t at = 0;
    for (const char* p = text; *p != '\0' && at < kSubtitleTextBytes; ++p) {
        // In the bytes 83 5C 6E the 5C has the code of a backslash but ends a double-byte
        // character, so the 6E after it must stay a plain n. A lead byte right before the
        // terminator is copied alone, which keeps p from stepping past the end.
        if (IsCp932Lead(p[0]) && p[1] != '\0') {
            out[at++] = *p++;
            if (at < kSubtitleTextBytes) out[at++] = *p;
        } else if (p[0] == '\\' && p[1] == 'n') {
            out[at++] = '\n';
            ++p;
        } else {
            out[at++] = *p;
        }
    }
    if (at < kSubtitleTextBytes) out[at] = '\0';
    out[kSubtitleTextBytes - 1] = '\0';
}

bool IsTimeCard(const char* picture) {
    // A fragment may match anywhere in the picture name. Empty fragments are skipped because
    // strstr finds an empty string in any text, which would make each picture a time card.
    for (const std::string& name : GetSubtitleContent().timeCardNames)
        if (!name.empty() && std::strstr(picture, name.c_str()) != nullptr) return true;
    return false;
}

void LowerCase(char* text) {
    // The cast matters for double-byte text: tolower is undefined for negative values, which a
    // signed char gives from 0x80 up.
    for (char* p = text; *p != '\0'; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
}

// The running heat action's name (lower-cased, cut to the buffer) and number; false when none is active.
bool HeatActionName(char* name, size_t capacity, uint32_t* number) {
    if (!IsHActActive()) return false;
    // From here on the answer is true. An active heat action whose table or entry cannot be
    // reached yields an empty name and number 0, so Setup still takes the heat-action path and not
    // the scene path.
    name[0] = '\0';
    *number = 0;
    CActionHActManager* manager = GetHActManager();
    const HACT::ResourceManager* resources = manager != nullptr ? manager->GetResources() : nullptr;
    if (resources == nullptr || manager->GetEntryIndex() < 0) return true;
    const HActTableView view = resources->GetTableView();
    const HActEntry* entry = view.GetEntry(uint32_t(manager->GetEntryIndex()));
    if (entry == nullptr) return true;
    const char* text = view.Text(&entry->name);
    std::snprintf(name, capacity, "%s", text != nullptr ? text : "");
    LowerCase(name);
    *number = uint32_t(entry->archiveNo);
    return true;
}

}  // namespace effect_play_subtitles
}  // namespace

SubtitleContent& GetSubtitleContent() {
    static SubtitleContent content;
    return content;
}

const char* const* FindSortedString(const char* name, const char* const* array, int32_t count) {
    if (name == nullptr || array == nullptr || count < 1) return nullptr;
    // Both bounds are inclusive, so the search fails only when they cross. Looking for "s0070" in
    // the 7 names of kListB tries index 3, moves low to 4 and finds it at index 5.
    int32_t low = 0, high = count - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int c = std::strcmp(name, array[mid]);  // strcmp compares as unsigned bytes
        if (c == 0) return array + mid;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

void DrawSubtitleText(const char* text, float alpha) {
    CFont* font = g_pFont;
    // Null text draws nothing, so Draw can pass on a look-up result unchecked. The 0.1 floor also
    // ends the fade-out: from 1.0 the text is drawn at 0.5, 0.25 and 0.125, then dropped at
    // 0.0625.
    if (font == nullptr || text == nullptr || alpha < 0.1f) return;
    const bool korean = GetLanguageIndex() == effect_play_subtitles::kKoreanLanguage;
    font->ResetDrawState();
    font->m_z = 20480.0f;
    font->SetSize(korean ? 34 : 36);
    font->m_linePitch = korean ? 38 : 40;
    font->m_colour = 0xFFFFFFFFu;
    font->m_alpha = int32_t(alpha * 255.0f);
    font->m_style = kFontStyleEdge;
    font->m_align = kFontAlignCentreX | kFontAlignCentreY;
    font->m_x = 640;
    // Text up to 40 high is centred on y 654. Taller text is centred 12 higher, which offsets part
    // of its extra height below.
    font->m_y = font->GetTextHeight(text) <= 40 ? 654 : 642;
    // Going through "%s" prints a percent sign in a subtitle as it is instead of reading it as a
    // format.
    font->Printf("%s", text);
}

bool ReadSubtitleCsv(const void* bytes, size_t size, const std::vector<SubtitleLine>& pictures,
                     std::vector<SubtitleLine>* out) {
    if (bytes == nullptr || out == nullptr) return false;
    // The push needs its pop on each path, so a failed parse falls through to the end instead of
    // returning early.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    vqd::csv_document* doc = vqd::csv_create(nullptr);
    bool ok = doc != nullptr && vqd::csv_parse(doc, bytes, size, vqd::kCsvComma) == 0;
    if (ok) {
        const uint32_t rows = vqd::csv_row_count(doc);
        std::vector<SubtitleLine> lines;
        lines.reserve(rows + pictures.size());
        for (uint32_t i = 0; i < rows; ++i) {
            SubtitleLine line{};
            line.start = vqd::csv_get_int(doc, 0, i);
            line.end = vqd::csv_get_int(doc, 1, i);
            // The cell is twice as large as a line's text because each backslash-"n" pair shrinks
            // to one byte in the copy. Text still longer than 255 bytes after that is cut.
            char cell[effect_play_subtitles::kCsvRoom] = {};
            vqd::csv_get_sjis(doc, cell, sizeof cell, 2, i);
            cell[sizeof cell - 1] = '\0';
            effect_play_subtitles::CopyWithNewlines(line.text, cell);
            lines.push_back(line);
        }
        // Pictures keep their flags and follow all the CSV rows, an order ApplyCsv relies on. The
        // output is replaced only on success, so a failed parse leaves it untouched.
        for (const SubtitleLine& p : pictures) lines.push_back(p);
        *out = std::move(lines);
    }
    if (doc != nullptr) vqd::csv_release(doc);
    vqd::heap_pop_category();
    return ok;
}

CEffectPlaySubtitles::~CEffectPlaySubtitles() {
    KillPictures();
    delete m_csv;
    m_csv = nullptr;
}

// Every picture line made its own message-picture action; each is hidden and then destroyed with the
// element, so no picture screen outlives the lines that showed it.
void CEffectPlaySubtitles::KillPictures() {
    for (otl::weak_ref<CActionMsgPicture>& ref : m_linePictures)
        if (CActionMsgPicture* picture = ref.get()) {
            picture->HideAll();
            picture->Kill();
            ref.reset(nullptr);
        }
    m_linePictures.clear();
}

CActionMsgPicture* CEffectPlaySubtitles::PictureOf(int32_t i) const {
    if (i < 0 || size_t(i) >= m_linePictures.size()) return nullptr;
    return m_linePictures[size_t(i)].get();
}

const float* CEffectPlaySubtitles::GetTimes() {
    return m_lines.empty() ? nullptr : reinterpret_cast<const float*>(&m_lines[0].start);
}

bool CEffectPlaySubtitles::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_subtitles;
    if (block == nullptr || size < 8) return false;
    int32_t count = 0;
    uint32_t offset = 0;
    std::memcpy(&count, block, 4);
    std::memcpy(&offset, block + 4, 4);
    // The line array must lie in the block.
    if (count < 0 || offset > size || uint64_t(count) * sizeof(SubtitleLine) > size - offset) return false;
    // This runs only after the header has passed its checks, so a bad block leaves the old lines
    // and pictures in place. It must precede the clearing of m_linePictures, whose references are
    // needed to find the old actions.
    KillPictures();
    m_lines.assign(size_t(count), SubtitleLine{});
    m_linePictures.clear();
    m_linePictures.resize(size_t(count));
    const uint8_t* source = block + offset;
    SubtitleLine first{};
    // The first line is read ahead because its end decides how the rest are filled: with a count
    // of 3 and an end of 0, all three lines become copies of it and the other two records are
    // ignored.
    if (count > 0) std::memcpy(&first, source, sizeof first);
    for (int32_t i = 0; i < count; ++i) {
        SubtitleLine& line = m_lines[size_t(i)];
        // A first line that ends at 0 stands for every line.
        if (first.end == 0)
            line = first;
        else
            std::memcpy(&line, source + size_t(i) * sizeof line, sizeof line);
        // The order matters: the words are put into byte order, the text is terminated, and only
        // then is it scanned for newline pairs. The scan reads from a copy because it writes into
        // line.text.
        ReverseEffectTextWords(line.text, kSubtitleTextBytes);
        line.text[kSubtitleTextBytes - 1] = '\0';
        char copy[kSubtitleTextBytes];
        std::memcpy(copy, line.text, sizeof copy);
        CopyWithNewlines(line.text, copy);
    }
    m_pictureCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        SubtitleLine& line = m_lines[size_t(i)];
        const char* tag = std::strstr(line.text, kPictureTag);
        if (tag == nullptr) continue;
        line.flags |= kSubtitlePicture;
        auto* picture = dynamic_cast<CActionMsgPicture*>(CreateAction(kMsgPictureActionId, nullptr));
        if (picture != nullptr) {
            const char* name = tag + std::strlen(kPictureTag);
            picture->Show(name);
            picture->SetFadeFrames(kPictureFade);
            picture->SetPlacement(IsTimeCard(name) ? kPictureModeTimeCard : kPictureModeNormal);
            // The picture is created now so that it can load ahead of its time. It stays held
            // until Update finds its line due, the picture loaded and no screen fade running.
            picture->SetHold(1);
            m_linePictures[size_t(i)].reset(picture);
        }
        // The byte counter stops at 255 instead of wrapping to 0.
        if (m_pictureCount < 0xFF) ++m_pictureCount;
    }
    // Setup may run again on the same element, so the look-up state and the file request of an
    // earlier scene are dropped before new ones are chosen.
    m_captionPosition = -1;
    m_secondPosition = -1;
    m_repeatRow = 0xFF;
    m_currentRepeat = -1;
    m_alternativeOption = 0;
    m_occurrences.clear();
    delete m_csv;
    m_csv = nullptr;
    const int32_t language = GetLanguageIndex();
    char name[vqd::kPathChars] = {};
    uint32_t number = 0;
    m_heatAction = HeatActionName(name, sizeof name, &number);
    if (m_heatAction) {
        if (language == kEnglishLanguage) {
            char path[vqd::kPathChars];
            std::snprintf(path, sizeof path, "data/hact/subtitle/hact_%04u.csv", number);
            if (vqd::file_exists(path))
                m_csv = new (std::nothrow) CFileBase(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc, 0);
            // For these numbers Draw tests option 12 instead of option 5. The flag is set only on
            // the English path, so the other languages keep to option 5.
            m_alternativeOption = number >= 20720 && number <= 20725 ? 1 : 0;
        } else {
            m_captionPosition = PositionIn(name, kListH);
            // An exact match in the list comes first. Other names that begin with tnk_08 share
            // position 10, where hact_9400 stands, and so read table 171.
            if (m_captionPosition < 0 && std::strncmp(name, "tnk_08", 6) == 0) m_captionPosition = kTnkPosition;
        }
        return true;
    }
    const CActionEvent* event = GetActionEvent();
    // Without an event there is no scene name, so both positions stay -1 and the block's texts are
    // shown as they are.
    if (event == nullptr) return true;
    char full[vqd::kPathChars] = {};
    event->GetName(full, sizeof full);
    const char* slash = std::strrchr(full, '/');
    std::snprintf(name, sizeof name, "%s", slash != nullptr ? slash + 1 : full);
    LowerCase(name);
    if (language == kEnglishLanguage) {
        char path[vqd::kPathChars];
        // snprintf returns the length the full path would need, so a path that was cut short is
        // never requested.
        if (std::snprintf(path, sizeof path, "data/auth/subtitle/%s.csv", name) < int(sizeof path))
            m_csv = new (std::nothrow) CFileBase(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc, 0);
    } else {
        m_captionPosition = PositionIn(name, kListA);
        if (m_captionPosition < 0) m_secondPosition = PositionIn(name, kListB);
    }
    for (size_t row = 0; row < sizeof kRepeatRows / sizeof kRepeatRows[0]; ++row)
        if (std::strcmp(name, kRepeatRows[row].scene) == 0) {
            m_repeatRow = uint8_t(row);
            // Counts start at -1 so that the first showing raises its count to 0, the number of
            // the first occurrence.
            m_occurrences.assign(size_t(kRepeatRows[row].count), int8_t(-1));
            break;
        }
    return true;
}

void CEffectPlaySubtitles::ApplyCsv() {
    if (m_csv->result == 1 && m_csv->buffer != nullptr) {
        std::vector<SubtitleLine> pictures;
        std::vector<otl::weak_ref<CActionMsgPicture>> pictureRefs;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (std::strstr(m_lines[i].text, effect_play_subtitles::kPictureTag) != nullptr) {
                pictures.push_back(m_lines[i]);
                pictureRefs.push_back(m_linePictures[i]);
            }
        std::vector<SubtitleLine> lines;
        if (ReadSubtitleCsv(m_csv->buffer, m_csv->size, pictures, &lines)) {
            // The references are rebuilt to match the new line order: with 10 rows and 2 pictures,
            // entries 0 to 9 are empty and 10 and 11 hold the pictures. Out of step, Update would
            // drive the wrong picture.
            const size_t rows = lines.size() - pictures.size();
            m_lines = std::move(lines);
            m_linePictures.clear();
            m_linePictures.resize(rows);
            for (const otl::weak_ref<CActionMsgPicture>& ref : pictureRefs) m_linePictures.push_back(ref);
        }
    }
    // The request is deleted whether or not it gave usable lines, so it is applied at most once;
    // on failure the block's lines stay in use.
    delete m_csv;
    m_csv = nullptr;
}

int32_t CEffectPlaySubtitles::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    // This must come before the loop, because ApplyCsv replaces m_lines and would leave references
    // into it dangling.
    if (m_csv != nullptr && GetLanguageIndex() == effect_play_subtitles::kEnglishLanguage && m_csv->IsLoaded())
        ApplyCsv();
    bool shown = false, loading = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        SubtitleLine& line = m_lines[i];
        CActionMsgPicture* picture = m_linePictures[i].get();
        const bool picLine = (line.flags & kSubtitlePicture) != 0;
        // Both ends count as inside, so a line from 10 to 20 is still shown at 20.0. Where text
        // lines overlap, the later one in the array ends up in m_current.
        if (float(line.start) <= t && t <= float(line.end)) {
            if (picLine) {
                // The loaded flag is set further down, after this test, so a picture appears at
                // the earliest in the Update after the one that found it loaded.
                if ((line.flags & kSubtitlePictureLoaded) != 0 && (line.flags & kSubtitlePictureOnScreen) == 0 &&
                    !ScreenFadeIsActive()) {
                    line.flags |= kSubtitlePictureOnScreen;
                    if (picture != nullptr) picture->SetHold(0);
                }
            } else {
                line.flags = (line.flags | kSubtitleShown) & ~kSubtitleShownClear;
                std::memcpy(m_current, line.text, kSubtitleTextBytes - 1);
                m_current[kSubtitleTextBytes - 1] = '\0';
                shown = true;
            }
        } else if (picLine) {
            if ((line.flags & kSubtitlePictureOnScreen) != 0) {
                line.flags &= ~kSubtitlePictureOnScreen;
                if (picture != nullptr) picture->HideAll();
            }
        } else {
            line.flags &= ~kSubtitleShown;
        }
        if (picLine && (line.flags & kSubtitlePictureLoaded) == 0) {
            if (picture != nullptr && picture->IsCurrentLoaded())
                line.flags |= kSubtitlePictureLoaded;
            else
                loading = true;
        }
    }
    // While a picture loads, m_alpha and m_alphaDrawn keep their values: the fade stands still,
    // and a text already drawn is not drawn again.
    if (loading) return 1;
    m_alphaDrawn = 0;
    const float target = shown ? 1.0f : 0.0f;
    // Each Update covers half the remaining distance: 0, 0.5, 0.75, 0.875. m_current is not
    // cleared when its line ends, so the fade-out still has a text to draw.
    m_alpha += (target - m_alpha) * 0.5f;
    return 0;
}

const char* CEffectPlaySubtitles::ResolveText() {
    using namespace effect_play_subtitles;
    if (m_captionPosition >= 0) {
        int32_t occurrence = 0;
        if (m_repeatRow != 0xFF) {
            const effect_play_subtitles::RepeatedLineRow& row = kRepeatRows[m_repeatRow];
            int8_t match = -1;
            for (int32_t k = 0; k < row.count; ++k) {
                const std::string& repeated = GetSubtitleContent().repeatedLines[row.lines[k]];
                if (!repeated.empty() && repeated == m_current) match = int8_t(k);
            }
            if (match != m_currentRepeat) {
                m_currentRepeat = match;
                if (match >= 0 && size_t(match) < m_occurrences.size()) ++m_occurrences[size_t(match)];
            }
            if (m_currentRepeat >= 0 && size_t(m_currentRepeat) < m_occurrences.size())
                occurrence = m_occurrences[size_t(m_currentRepeat)];
        }
        // Position 2 gives table 163 for the heat action hact_6380 and table 30 for the scene
        // a0030.
        const int32_t table = (m_heatAction ? kHeatCaptionTable : kSceneCaptionTable) + m_captionPosition;
        return FindStrTbl4Text(table, m_current, uint32_t(occurrence));
    }
    if (m_secondPosition >= 0) {
        const int32_t table = (m_heatAction ? kHeatCaptionTable : kSecondCaptionTable) + m_secondPosition;
        return FindStrTbl4Text(table, m_current, 0);
    }
    return m_current;
}

void CEffectPlaySubtitles::Draw() {
    using namespace effect_play_subtitles;
    const bool show = m_alternativeOption != 0 ? CSystemData::GetOption(g_pSystemData, kAlternativeSubtitleOption) == 1
                                               : CSystemData::GetOption(g_pSystemData, kSubtitleOption) != 0;
    // One draw is allowed per finished Update. A text hidden by its option does not use it up.
    if (!show || m_alphaDrawn == 1) return;
    DrawSubtitleText(ResolveText(), m_alpha);
    m_alphaDrawn = 1;
}

void RegisterEffectPlaySubtitles() {
    SetEffectPlayCreator(effect_play_subtitles::kSubtitlesType, CreateEffectPlayOf<CEffectPlaySubtitles>);
}
