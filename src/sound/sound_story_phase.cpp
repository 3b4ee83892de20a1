/*
 * Tells how far the story has come by testing scenario flags, mostly in pairs: a window is open
 * while its first flag is set and its closing flag is not. The sound phase tests combine these
 * windows and some single flags with a plain or. Nothing is cached, so each question reads the
 * scenario state anew and the answer can change between two calls. Three windows take their flag
 * names from a settings file, and until LoadStoryWindowNames has filled them they count as closed.
 */
#include "src/sound/sound_story_phase.h"

#include <cstdio>

#include "engine/base/ini_document.h"
#include "src/action/action_manager.h"
#include "src/action/action_event.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"

// Empty names keep a window closed; LoadStoryWindowNames puts the real ones in.
StoryWindowNames g_StoryWindowP1C3Date = {"", ""};
StoryWindowNames g_StoryWindowP3C4Confront = {"", ""};
StoryWindowNames g_StoryWindowP3C4Talk = {"", ""};

namespace {
namespace story_phase {

// Room for 95 bytes and the terminator. Japanese text in UTF-8 mostly takes 3 bytes a character,
// so that is about 31 characters.
constexpr size_t kConfiguredNameBytes = 96;

// The configured names, owned here; the windows point at them.
struct ConfiguredWindow {
    // Stem of the two keys in the settings file; "First" and "Second" are appended to it.
    const char* key;
    StoryWindowNames* window;
    char first[kConfiguredNameBytes];
    char second[kConfiguredNameBytes];
};
// Static, because the public windows keep pointing into these buffers after loading. A further
// configurable window needs an entry here, or its names stay empty.
ConfiguredWindow s_configured[] = {
    {"P1C3Date", &g_StoryWindowP1C3Date, {}, {}},
    {"P3C4Confront", &g_StoryWindowP3C4Confront, {}, {}},
    {"P3C4Talk", &g_StoryWindowP3C4Talk, {}, {}},
};

bool Flag(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }
// Slot a is set and slot b, which the story sets later, is not yet set (b is tested only when a is).
bool Window(int32_t a, int32_t b) { return Flag(a) && !Flag(b); }
// Same rule as Window, with flags found by name. If either name is missing the window is closed
// and no flag is looked up, so a half-filled pair cannot open it.
bool NamedWindow(const char* first, const char* second) {
    if (first == nullptr || second == nullptr || first[0] == '\0' || second[0] == '\0') return false;
    return CScenarioState::IsFlagSetByName(first) != 0 && CScenarioState::IsFlagSetByName(second) == 0;
}

}  // namespace story_phase
}  // namespace

// The number in a window's name is its opening slot, and the closing slot is the next one unless
// the name says otherwise: this one is open with 863 set and 864 clear.
bool IsStoryWindow863() { return story_phase::Window(863, 864); }
bool IsStoryWindow913() { return story_phase::Window(913, 914); }
bool IsStoryWindow915() { return story_phase::Window(915, 916); }
bool IsStoryWindow917() { return story_phase::Window(917, 918); }
bool IsStoryWindow919() { return story_phase::Window(919, 920); }
bool IsStoryWindow921() { return story_phase::Window(921, 922); }
bool IsStoryWindow1058() { return story_phase::Window(1058, 1059); }
// A single flag has no closing partner, so the answer stays true for as long as the flag is set.
bool IsStoryFlag1106() { return story_phase::Flag(1106); }
bool IsStoryFlag1107() { return story_phase::Flag(1107); }
bool IsStoryWindow1290() { return story_phase::Window(1290, 1291); }
bool IsStoryWindow1292() { return story_phase::Window(1292, 1293); }
bool IsStoryWindow1294() { return story_phase::Window(1294, 1295); }
bool IsStoryWindow1296() { return story_phase::Window(1296, 1297); }
bool IsStoryWindow1426() { return story_phase::Window(1426, 1427); }
bool IsStoryWindow1428() { return story_phase::Window(1428, 1429); }
bool IsStoryWindow1430() { return story_phase::Window(1430, 1431); }
// Spans several steps and so overlaps the windows of 1434 and 1435 below: with 1432 and 1434 set
// and 1435 and 1436 clear, both this and the 1434 window are open.
bool IsStoryWindow1432To1436() { return story_phase::Window(1432, 1436); }
bool IsStoryWindow1434() { return story_phase::Window(1434, 1435); }
bool IsStoryWindow1435() { return story_phase::Window(1435, 1436); }
bool IsStoryWindow1437() { return story_phase::Window(1437, 1438); }
bool IsStoryWindow1439() { return story_phase::Window(1439, 1440); }
bool IsStoryWindow1441() { return story_phase::Window(1441, 1442); }
bool IsStoryWindow1443() { return story_phase::Window(1443, 1444); }
bool IsStoryWindow1445() { return story_phase::Window(1445, 1446); }
// From here to 1450 each window closes on the flag that opens the next, so when the flags are set
// in order no two of these four are open together.
bool IsStoryWindow1447() { return story_phase::Window(1447, 1448); }
bool IsStoryWindow1448() { return story_phase::Window(1448, 1449); }
bool IsStoryWindow1449() { return story_phase::Window(1449, 1450); }
bool IsStoryWindow1450() { return story_phase::Window(1450, 1451); }
// The closing slot has the lower number here and in the 1453 window, so slot numbers cannot be
// taken as the order of events.
bool IsStoryWindow1452To1440() { return story_phase::Window(1452, 1440); }
bool IsStoryWindow1453To1446() { return story_phase::Window(1453, 1446); }
bool IsStoryFlag1454() { return story_phase::Flag(1454); }
bool IsStoryFlag1455() { return story_phase::Flag(1455); }
bool IsStoryFlag1456() { return story_phase::Flag(1456); }
bool IsStoryFlag1631() { return story_phase::Flag(1631); }
bool IsStoryFlag1632() { return story_phase::Flag(1632); }
bool IsStoryWindow1652() { return story_phase::Window(1652, 1653); }
bool IsStoryWindow1665() { return story_phase::Window(1665, 1666); }
bool IsStoryWindow1696() { return story_phase::Window(1696, 1697); }
bool IsStoryWindow1698() { return story_phase::Window(1698, 1699); }
bool IsStoryWindow1700() { return story_phase::Window(1700, 1701); }
bool IsStoryFlag1702() { return story_phase::Flag(1702); }
bool IsStoryFlag1703() { return story_phase::Flag(1703); }
bool IsStoryFlag1704() { return story_phase::Flag(1704); }

bool IsStoryWindowP1C3Test() {
    // These names are looked up as text, so they must match the scenario's flag names exactly.
    return story_phase::NamedWindow("P1C3_接客テストについて", "P1C3_条件をのむ");
}
bool IsStoryWindowP1C3Date() {
    return story_phase::NamedWindow(g_StoryWindowP1C3Date.first, g_StoryWindowP1C3Date.second);
}
bool IsStoryWindowP3C4Confront() {
    return story_phase::NamedWindow(g_StoryWindowP3C4Confront.first, g_StoryWindowP3C4Confront.second);
}
bool IsStoryWindowP3C4Talk() {
    return story_phase::NamedWindow(g_StoryWindowP3C4Talk.first, g_StoryWindowP3C4Talk.second);
}

// The four phase tests use no flag in common and nothing here makes them exclude one another, so
// more than one may be true at once.
bool IsSoundStoryPhase3() { return IsStoryWindow1426() || IsStoryWindow1428(); }
bool IsSoundStoryPhase4() {
    return IsStoryWindow1452To1440() || IsStoryWindow1290() || IsStoryWindow1292() || IsStoryWindow1294() ||
           IsStoryWindow1296() || IsStoryWindow1652() || IsStoryWindow1665() || IsStoryFlag1632();
}
bool IsSoundStoryPhase5() { return IsStoryWindow1453To1446() || IsStoryFlag1631(); }
bool IsSoundStoryPhase6() {
    return IsStoryWindow913() || IsStoryWindow915() || IsStoryWindow917() || IsStoryWindow919() ||
           IsStoryWindow921() || IsStoryFlag1107();
}
// Close to the BGM hold test below but not equal to it. With 1432, 1434 and 1435 set, 1436 clear
// and the other windows closed, this one is true, while the hold test is false unless flag 771 is
// set.
bool IsSoundStoryNoDefer() {
    return IsStoryWindow1426() || IsStoryWindow1428() || IsStoryWindow1430() || IsStoryWindow863() ||
           IsStoryWindow1432To1436();
}
bool IsSoundStoryBgmHold() {
    return story_phase::Flag(771) || IsStoryWindow1426() || IsStoryWindow1428() || IsStoryWindow1430() ||
           IsStoryWindow863() || IsStoryWindow1434();
}

// False as well when no mission is running.
bool IsMissionType409() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr && mission->m_kind == 409;
}

bool IsStoryPhaseWindow() {
    const bool inside = IsStoryWindow1437() || IsStoryWindow1439() || IsStoryWindow1441() || IsStoryWindow1443() ||
                        IsStoryWindow1445() || IsStoryWindow1447() || IsStoryWindow1448() || IsStoryWindow1449() ||
                        IsStoryWindow1450();
    // Leaves early, so the action lookup is made only inside one of the windows.
    if (!inside) return false;
    // The cast gives null when there is no event action or the action is of another type; the
    // window then counts. Only a running event with its override set closes it.
    if (auto* scene = dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent)))
        if (scene->m_windowOverride != 0) return false;
    return true;
}

// Returns how many windows got both names, 0 to 3. If the file cannot be opened it returns 0 and
// leaves the windows as they were.
int32_t LoadStoryWindowNames(const char* path) {
    vqd::ini_document* doc = path != nullptr ? vqd::ini_document_create(path, 0, nullptr) : nullptr;
    if (doc == nullptr) return 0;
    int32_t configured = 0;
    for (story_phase::ConfiguredWindow& w : story_phase::s_configured) {
        char key[32];
        // "P1C3Date" gives "P1C3DateFirst" and "P1C3DateSecond". The longest key,
        // "P3C4ConfrontSecond", is 18 characters, well within the buffer.
        std::snprintf(key, sizeof key, "%sFirst", w.key);
        vqd::ini_get_string(doc, kStoryWindowSection, key, "", w.first, sizeof w.first);
        std::snprintf(key, sizeof key, "%sSecond", w.key);
        vqd::ini_get_string(doc, kStoryWindowSection, key, "", w.second, sizeof w.second);
        // One name alone is not enough. The window is reset to empty names, which also closes one
        // that an earlier load had filled.
        if (w.first[0] == '\0' || w.second[0] == '\0') {
            *w.window = {"", ""};
            continue;
        }
        *w.window = {w.first, w.second};
        ++configured;
    }
    // The names were read into the static buffers, so the windows stay valid after the document is
    // gone.
    vqd::ini_document_release(doc);
    return configured;
}
