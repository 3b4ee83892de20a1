// What a message player shows while a step runs: the step's prepared text (parameter texts, prompts, word
// wrap), the part of it revealed so far, the speaker's name plate, colour and typing sound, the speaker's
// mouth, and the drawing of the talk window's text and name.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/utf8_check.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/game_language.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_state.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_message.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace msg_text {

// SetSpeaker indexes this with the speaker event's y and tests y against a literal 12, so the
// table and that test must change together. It takes y 1 from the protagonist table below instead,
// so entry 1 is reached only through GetTypingCueTable.
constexpr uint32_t kTypingCues[12] = {0x1001A, 0x10013, 0x10014, 0x10015, 0x10016, 0x10017,
                                      0x10018, 0x10019, 0x1001A, 0x1002B, 0x1002C, 0x1002D};
// Indexed by protagonist number 0-3. Entry 0 also serves a speaker event with y 1 whose name is no
// protagonist's.
constexpr uint32_t kProtagonistTypingCues[4] = {0x10013, 0x1002B, 0x1002C, 0x1002D};
// A source text longer than 1023 bytes is cut to that length before its placeholders are filled
// in.
constexpr size_t kParamBuffer = 1024;
constexpr size_t kWrapBuffer = 2048;
// In this mode CopyVisibleText hands out the whole text at once, the typing sound stays silent and
// Draw adds the auto-play label.
constexpr uint32_t kGameModeEvent = 15;
const char kIdeographicSpace[] = "\xE3\x80\x80";
const char kIdeographicComma[] = "\xE3\x80\x81";
const char kIdeographicStop[] = "\xE3\x80\x82";
const char kEllipsis[] = "\xE2\x80\xA6";

// Plain ASCII is valid UTF-8 too, so such text takes the UTF-8 path even in language 0.
bool ShiftJis(const char* text) { return GetGameLanguage() == 0 && !IsValidUtf8(text); }

// A sign tag is the only tag that counts as a character. The counting, skipping and revealing
// functions must agree on this, or event positions and the revealed length drift apart.
bool IsSignTag(const char* p) { return std::strncmp(p, "<Sign", 5) == 0; }

// The end of the tag at p (just past its '>'), or the end of the text when it is not closed.
const char* TagEnd(const char* p) {
    // A bytewise search is enough: the byte of '>' never occurs inside a multi-byte character of
    // UTF-8 or Shift-JIS. An unclosed tag swallows the rest of the text, which still moves the
    // callers' loops forward to their end.
    const char* close = std::strchr(p, '>');
    return close != nullptr ? close + 1 : p + std::strlen(p);
}

// Appends n bytes when they fit with the terminator; false when they do not.
bool Append(char* out, size_t capacity, size_t* used, const char* src, size_t n) {
    // All or nothing, so a character or tag is never half written. With capacity 8 and 5 bytes
    // used, 2 more fit (5 + 2 + 1 = 8) but 3 do not, and the output stays as it was.
    if (*used + n + 1 > capacity) return false;
    std::memcpy(out + *used, src, n);
    *used += n;
    out[*used] = '\0';
    return true;
}

uint32_t GameMode() { return g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0; }

// Null when the action does not exist or is of another type, so callers test it before use.
CActionMessage* Window() { return dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)); }

// The result indexes four-entry tables, so a number outside 0-3 falls back to 0.
int32_t CurrentProtagonistIndex() {
    const int32_t n = GetCurrentProtagonist();
    return n >= 0 && n < 4 ? n : 0;
}

// The protagonist a name is (0-3), -1 for any other name.
int32_t ProtagonistOfName(const char* name) {
    for (int32_t i = 0; name != nullptr && i < 4; ++i)
        if (ProtagonistNameTexts[i] != nullptr && std::strcmp(name, ProtagonistNameTexts[i]) == 0) return i;
    return -1;
}

// The typing sound skips only blanks: a space, a line break, the end of the text and the ideographic space.
bool IsTypedChar(const char* c) {
    if (c[0] == '\0' || c[0] == ' ' || c[0] == '\r' || c[0] == '\n') return false;
    return std::strncmp(c, kIdeographicSpace, std::strlen(kIdeographicSpace)) != 0;
}

// The mouth also rests on the ideographic comma and full stop and on the ellipsis.
bool IsSpokenChar(const char* c) {
    if (c[0] == '\0' || c[0] == ' ' || c[0] == '\r' || c[0] == '\n') return false;
    for (const char* quiet : {kIdeographicSpace, kIdeographicComma, kIdeographicStop, kEllipsis})
        if (std::strncmp(c, quiet, std::strlen(quiet)) == 0) return false;
    return true;
}

// A speaker's name that holds one of these words of the text table shows the name it stands for: the three
// raised hostesses by their stage-name words, the hostess in training and her rival. The words are read when
// the name is shown, so a newly bound table takes effect at once.
const char* HostessStageName0() { return GetCabaikuGirlName(0); }
const char* HostessStageName1() { return GetCabaikuGirlName(1); }
const char* HostessStageName2() { return GetCabaikuGirlName(2); }
const char* TraineeName() { return GetCabaikuGirlName(uint32_t(GetCabaikuCurrentHostess())); }
struct NameSubstitution {
    // The address of the text table's pointer, not its value: the word is read through it at each
    // lookup, after the table has been bound.
    const char* const* word;
    const char* (*name)();
};
// Tried from first to last. The first word found in the name wins, provided its function returns a
// name that is not empty.
const NameSubstitution kNameSubstitutions[] = {
    {&HostessAStageNameText, HostessStageName0},   {&HostessBStageNameText, HostessStageName1},
    {&HostessCStageNameText, HostessStageName2},   {&ClubTrainingHostessNameText, TraineeName},
    {&ClubTrainingRivalNameText, GetCabaikuFixedName},
};

// The words after "<replace word>_" that pick stored name 0, 1 or 2 of the game data. They are copied out of
// the text table the first time a name asks for them (the table is bound by then, or the replace word would be
// empty too), so a later release of the table leaves them readable.
constexpr int32_t kStoredNameWords = 3;
struct StoredNameWords {
    bool fetched = false;
    char text[kStoredNameWords][64] = {};
};
const StoredNameWords& FetchStoredNameWords() {
    static StoredNameWords words;
    if (!words.fetched) {
        const char* const sources[kStoredNameWords] = {StrayCatAText, StrayCatBText, BabyText};
        // A missing source becomes an empty word, which SubstituteSpeakerName skips when
        // comparing. Words longer than 63 bytes are cut.
        for (int32_t i = 0; i < kStoredNameWords; ++i)
            std::snprintf(words.text[i], sizeof words.text[i], "%s", sources[i] != nullptr ? sources[i] : "");
        words.fetched = true;
    }
    return words;
}

}  // namespace msg_text
}  // namespace

// The step length on which all character walks here are built. It returns 0 at the end of the
// text, so a loop has to test for the terminator itself or it would stand still.
int32_t MsgCharBytes(const char* p, bool shiftJis) {
    const auto b = static_cast<uint8_t>(p[0]);
    if (b == 0) return 0;
    // A line break pair counts as one character. Reading p[1] is allowed because p[0] is not the
    // terminator.
    if (b == '\r' && p[1] == '\n') return 2;
    // In UTF-8 this default covers ASCII and also a stray continuation byte, which is stepped over
    // alone.
    int32_t n = 1;
    if (shiftJis) {
        // Tab, line feed, ASCII and the half-width katakana range take one byte; other values are
        // treated as the first of two. 0xB1 is thus one byte, while 0x82 0xA0 is one character of
        // two bytes.
        const bool single = b == 0x09 || b == 0x0A || (b >= 0x20 && b <= 0x7F) || (b >= 0xA0 && b <= 0xDF);
        n = single ? 1 : 2;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
    }
    // A character cut short by the end of the text ends there.
    for (int32_t i = 1; i < n; ++i)
        if (p[i] == '\0') return i;
    // Reached only when all n bytes are present. The bytes E3 81 followed by the terminator return
    // 2 from the loop above, so no caller steps past the end.
    return n;
}

// Reads the source as UTF-8. The output needs room for 5 bytes, a four-byte character and the
// terminator; at the end of the text it becomes an empty string and 0 is returned.
int32_t CopyChar(char* out, const char* source) {
    const int32_t n = MsgCharBytes(source, false);
    std::memcpy(out, source, size_t(n));
    out[n] = '\0';
    return n;
}

// There is no capacity argument, so the caller must provide up to 4 * n + 1 bytes. Tags get no
// special treatment: each of their characters counts towards n.
void CopyChars(char* out, const char* source, int32_t n) {
    size_t used = 0;
    for (int32_t i = 0; i < n && source[used] != '\0'; ++i) used += size_t(MsgCharBytes(source + used, false));
    std::memcpy(out, source, used);
    out[used] = '\0';
}

const char* NextChar(const char* p) { return p + MsgCharBytes(p, false); }

// Counts in the unit used by event positions and the reveal: a sign tag is one, other tags are
// zero, and a CR LF pair is one. The letters A and B with a colour tag between them and a sign tag
// after them give 3.
int32_t CountChars(const char* text) {
    if (text == nullptr) return 0;
    const bool sj = msg_text::ShiftJis(text);
    int32_t n = 0;
    for (const char* p = text; *p != '\0';) {
        if (*p == '<') {
            if (msg_text::IsSignTag(p)) ++n;
            p = msg_text::TagEnd(p);
            continue;
        }
        p += MsgCharBytes(p, sj);
        ++n;
    }
    return n;
}

// Stops as soon as n characters are counted, so tags right behind the nth one are not skipped and
// the result points at them. With n of 0 or less the start is returned, with a text that is too
// short its end.
const char* SkipChars(const char* text, int32_t n) {
    if (text == nullptr) return nullptr;
    const bool sj = msg_text::ShiftJis(text);
    const char* p = text;
    for (int32_t shown = 0; *p != '\0' && shown < n;) {
        if (*p == '<') {
            if (msg_text::IsSignTag(p)) ++shown;
            p = msg_text::TagEnd(p);
            continue;
        }
        p += MsgCharBytes(p, sj);
        ++shown;
    }
    return p;
}

void StripTags(char* out, size_t capacity, const char* source) {
    size_t used = 0;
    if (capacity == 0) return;
    out[0] = '\0';
    for (const char* p = source; p != nullptr && *p != '\0';) {
        if (*p == '<') {
            // The sign is replaced by a blank of full width, 3 bytes in UTF-8, so the stripped
            // text keeps the character count that CountChars gives for the tagged one.
            if (msg_text::IsSignTag(p) && !msg_text::Append(out, capacity, &used, msg_text::kIdeographicSpace, 3)) return;
            p = msg_text::TagEnd(p);
            continue;
        }
        const int32_t n = MsgCharBytes(p, false);
        if (!msg_text::Append(out, capacity, &used, p, size_t(n))) return;
        p += n;
    }
}

// Tags are copied along unchanged. Those ahead of the nth character are included without counting,
// unless they are sign tags; copying ends with the nth character, so tags after it are left out.
void CopyCharsUpTo(char* out, size_t capacity, const char* source, int32_t n) {
    size_t used = 0;
    if (capacity == 0) return;
    out[0] = '\0';
    int32_t shown = 0;
    for (const char* p = source; p != nullptr && *p != '\0' && shown < n;) {
        const bool tag = *p == '<';
        const char* next = tag ? msg_text::TagEnd(p) : p + MsgCharBytes(p, false);
        if (!tag || msg_text::IsSignTag(p)) ++shown;
        if (!msg_text::Append(out, capacity, &used, p, size_t(next - p))) return;
        p = next;
    }
}

// Unlike StripTags this drops sign tags as well and leaves nothing in their place, so the result
// can have fewer characters than CountChars reports for the source.
void RemoveAngleTags(char* out, size_t capacity, const char* source) {
    size_t used = 0;
    if (capacity == 0) return;
    out[0] = '\0';
    for (const char* p = source; p != nullptr && *p != '\0';) {
        if (*p == '<') {
            p = msg_text::TagEnd(p);
            continue;
        }
        if (!msg_text::Append(out, capacity, &used, p, 1)) return;
        ++p;
    }
}

const uint32_t* GetTypingCueTable() { return msg_text::kTypingCues; }

// An index outside 0-2 gives null, which Draw tests before drawing.
const char* MsgAutoPlayLabel(int32_t n) {
    if (n < 0 || n > 2) return nullptr;
    const char* text = MessageAutoPlayTexts[n];
    return BoundOrBuiltIn(text, g_MsgAutoPlayLabels[n]);
}

// Fills the placeholders and shifts the events' positions in place, so it must run once on a fresh
// copy of the events. The return value is the growth in characters, not bytes.
int32_t FormatParamText(CMsgPlay*, char* out, size_t capacity, const char* source, int32_t eventCount, SMsgInstr* events) {
    if (capacity == 0) return 0;
    char buffer[msg_text::kParamBuffer];
    // Working from a copy lets the output be the same buffer as the source.
    std::snprintf(buffer, sizeof buffer, "%s", source != nullptr ? source : "");
    if (buffer[0] == '\0') {
        out[0] = '\0';
        return 0;
    }
    CCCC* c = GetMsgConversation();
    const bool sj = msg_text::ShiftJis(buffer);
    // Every "%d" and "%s" takes the next parameter text; the events behind it move by the length it adds.
    size_t used = 0;
    out[0] = '\0';
    int32_t k = 0;
    bool overflow = false;
    for (const char* p = buffer; *p != '\0';) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            char before[msg_text::kParamBuffer];
            std::memcpy(before, buffer, size_t(p - buffer));
            before[p - buffer] = '\0';
            // The placeholder's position in characters of the source, tags left out, because event
            // positions are counted that way.
            const int32_t L = CountChars(before);
            // Without a conversation the parameter is empty, so the placeholder simply disappears
            // from the text.
            const char* param = c != nullptr && k < CCCC::kParamTexts ? c->paramTexts[k] : "";
            char bounded[CCCC::kParamTextBytes + 1];
            std::snprintf(bounded, sizeof bounded, "%s", param);
            const int32_t P = CountChars(bounded);
            for (int32_t i = 0; events != nullptr && i < eventCount; ++i)
                if (events[i].at >= L + 2) {
                    // The two characters of the placeholder give way to P new ones. In "Hi %s!"
                    // with "Anna", L is 3 and P is 4, so an event at 5, on the exclamation mark,
                    // moves to 5 + 4 - 2 = 7, where that mark now stands. Events at 3 or 4 stay.
                    const int32_t moved = int32_t(events[i].at) + P - 2;
                    events[i].at = uint16_t(moved > 0 ? moved : 0);
                }
            if (k >= CCCC::kParamTexts) overflow = true;
            else msg_text::Append(out, capacity, &used, bounded, std::strlen(bounded));
            ++k;
            p += 2;
            continue;
        }
        const int32_t n = MsgCharBytes(p, sj);
        msg_text::Append(out, capacity, &used, p, size_t(n));
        p += n;
    }
    // More placeholders than parameter texts: nothing is written.
    if (overflow) out[0] = '\0';
    // "Hi %s!" has 6 characters and "Hi Anna!" has 8, so the result is 2. When the output was
    // emptied for want of parameters, the result is minus the source's count.
    return CountChars(out) - CountChars(buffer);
}

int32_t PrepareStepText(CMsgPlay* player, char* out, size_t capacity, const char* source, int32_t eventCount,
                        SMsgInstr* events) {
    // Only language index 3 gets its lines broken here; for the others the formatted text is
    // already the final one.
    if (GetLanguageIndex() != 3) return FormatParamText(player, out, capacity, source, eventCount, events);
    char formatted[msg_text::kWrapBuffer];
    // Formatting comes first because the wrap has to measure the real parameter texts. The change
    // is taken before wrapping, so it does not reflect anything the wrap does to the text.
    const int32_t change = FormatParamText(player, formatted, sizeof formatted, source, eventCount, events);
    int32_t width = 1040;
    switch (player->windowStyle) {
    case 2:
    case 3: width = 1020; break;
    case 4: width = 876; break;
    default: break;
    }
    CCCC* c = GetMsgConversation();
    // This test comes after the style switch and overrides it: for talk kinds 4 and 5 the width
    // becomes 1060 even if the style had chosen 876. wideStep12 is enough by itself, while
    // wideStep13 being 0 counts only on phone side 1.
    if (c != nullptr && (c->talkKind == 4 || c->talkKind == 5) && c->talkPlayer != nullptr &&
        ((c->GetPhoneTalkSide() == 1 && player->wideStep13 == 0) || player->wideStep12 != 0))
        width = 1060;
    if (g_pFont != nullptr) {
        g_pFont->WordWrap(out, formatted, width, "\r\n", int32_t(capacity));
    } else {
        std::snprintf(out, capacity, "%s", formatted);
    }
    return change;
}

// Besides filling the output, this records the last revealed character in player->lastChar, which
// the typing sound and the mouth depend on.
void CopyVisibleText(CMsgPlay* player, char* out, size_t capacity) {
    if (capacity == 0) return;
    // The full copy leaves lastChar untouched, so in these cases it still holds an earlier
    // character.
    if (msg_text::GameMode() == msg_text::kGameModeEvent || player->windowStyle != 1) {
        std::snprintf(out, capacity, "%s", player->text);
        return;
    }
    const bool sj = GetLanguageIndex() == 0 && !IsValidUtf8(player->text);
    // Only whole characters show: a reveal position of 3.9 shows three.
    const int32_t limit = int32_t(std::floor(player->revealed));
    size_t used = 0;
    out[0] = '\0';
    int32_t shown = 0;
    for (const char* p = player->text; *p != '\0' && shown < limit;) {
        const bool tag = *p == '<';
        const char* next = tag ? msg_text::TagEnd(p) : p + MsgCharBytes(p, sj);
        if (!tag || msg_text::IsSignTag(p)) {
            ++shown;
            // A sign tag may be longer than lastChar, so the copy is limited to leave room for the
            // terminator.
            const size_t n = size_t(next - p) < sizeof player->lastChar ? size_t(next - p) : sizeof player->lastChar - 1;
            std::memcpy(player->lastChar, p, n);
            player->lastChar[n] = '\0';
        }
        if (!msg_text::Append(out, capacity, &used, p, size_t(next - p))) break;
        p = next;
    }
}

// Acts only on a change, so calling it every frame does not restart anything. The new state is
// kept even if the speaker's entity or its module is not found.
void SetMouth(CMsgPlay* player, int32_t open) {
    if (open == player->mouthState) return;
    if (Entity* e = FindTalkEntityById(player->speakerId)) {
        // SetPlaying takes the reverse of this function's argument: 0 for an open mouth and 1 for
        // a resting one.
        if (EntityModule* m = e->FindModuleByName("HumanTalkEmotion"))
            static_cast<HumanTalkEmotion*>(m)->SetPlaying(open != 0 ? 0 : 1);
    }
    player->mouthState = open;
}

void SetSpeaker(CMsgPlay* player, const SMsgInstr* e) {
    using namespace msg_text;
    // Must come before speakerId changes, because SetMouth looks the entity up by that id;
    // otherwise the previous speaker's mouth would go on moving.
    SetMouth(player, 0);
    player->speakerId = 1;
    player->mouthState = 0;
    CActionMessage* w = Window();
    // The value 65535 means no speaker: the name plate goes off, the colour becomes white and the
    // default typing cue is used. The name is cleared in pendingName only.
    if (e->x == 65535) {
        if (w != nullptr) w->Control(eMessageNamePlateOff);
        player->pendingName = nullptr;
        player->typingCue = kMsgCueTypingDefault;
        player->speakerColour = 0xFFFFFFFFu;
        return;
    }
    if (w != nullptr) w->Control(eMessageNamePlateOn);
    CCCC* c = GetMsgConversation();
    const char* name = c != nullptr ? c->GetTalkName(e->x) : nullptr;
    const int32_t current = CurrentProtagonistIndex();
    // "Player" in the script stands for whoever is the current protagonist. It is replaced before
    // the lookup below, so the result is recognised as a protagonist's name.
    if (name != nullptr && std::strcmp(name, "Player") == 0) name = ProtagonistNameTexts[current];
    player->pendingName = name;
    const int32_t who = ProtagonistOfName(name);
    // With y 1 the name chooses the sound: protagonist 2 gets 0x1002C and a stranger 0x10013.
    // Other values of y choose from the general table, and from 12 up they give the default cue.
    if (e->y == 1) player->typingCue = who >= 0 ? kProtagonistTypingCues[who] : kProtagonistTypingCues[0];
    else player->typingCue = e->y < 12 ? kTypingCues[e->y] : kMsgCueTypingDefault;
    const bool otherProtagonist = who >= 0 && who != current;
    // A protagonist who is not the current one gets the shared interface colour. Everyone else,
    // the current protagonist included, gets the event's own: f 0x12, t 0x34 and a 0x56 pack to
    // 0xFF123456.
    player->speakerColour = otherProtagonist ? GetUiColor(1) : (0xFF000000u | uint32_t(e->f) << 16 | uint32_t(e->t) << 8 | e->a);
    // The event's z is the entity whose mouth moves. For another protagonist without one, id 1 is
    // used.
    player->speakerId = e->z == 0 && otherProtagonist ? 1 : int32_t(e->z);
}

const char* SubstituteSpeakerName(CMsgPlay*, const char* name) {
    using namespace msg_text;
    if (name == nullptr) return nullptr;
    for (const NameSubstitution& s : kNameSubstitutions) {
        const char* word = *s.word;
        // An empty word has to be skipped, since strstr finds it in every name. A word found
        // anywhere replaces the whole name, not just the matching part.
        if (word == nullptr || word[0] == '\0' || std::strstr(name, word) == nullptr) continue;
        const char* shown = s.name();
        // A match without a usable name does not end the search; later words and the stored names
        // still get their turn.
        if (shown != nullptr && shown[0] != '\0') return shown;
    }
    const char* prefix = SubstitutionPrefixText;
    const size_t n = prefix != nullptr ? std::strlen(prefix) : 0;
    if (n != 0 && std::strncmp(name, prefix, n) == 0 && name[n] == '_') {
        const StoredNameWords& words = FetchStoredNameWords();
        // Stays 0 when the part after the underscore matches none of the words, so stored name 0
        // is shown then.
        int32_t which = 0;
        for (int32_t i = 0; i < kStoredNameWords; ++i)
            if (words.text[i][0] != '\0' && std::strcmp(name + n + 1, words.text[i]) == 0) which = i;
        return GetStoredName(which);
    }
    return name;
}

void DrawTalkText(CMsgPlay* player, const char* name, const char* visibleText, const char* fullText, uint32_t colour,
                  int32_t alpha) {
    CActionMessage* w = msg_text::Window();
    if (g_pFont == nullptr) return;
    if (visibleText != nullptr && fullText != nullptr) {
        g_pFont->ResetDrawState();
        if (w != nullptr && w->SetupTextFont(colour) != 0) g_pFont->m_alpha = alpha;
        // The text origin is taken only after the reset and the window's font setup, and the
        // layouts below are offsets from it.
        const int32_t originX = g_pFont->m_x, originY = g_pFont->m_y;
        int32_t x = originX, y = originY;
        if (player->textLayout != 255) {
            // Both measurements use the full text, not the revealed part; otherwise centred text
            // would shift with each new character.
            const float width = g_pFont->GetTextWidth(fullText);
            const int32_t height = g_pFont->GetTextHeight(fullText);
            // Layouts 0 and 1 centre the text on a 1280 wide screen, so a width of 400 starts at
            // 440. Layout 2 and up keep the origin's x.
            x = player->textLayout > 1 ? originX : int32_t((1280.0f - width) / 2.0f);
            // Layouts 0 and 2 centre the text vertically in a space of three lines: with a pitch
            // of 40, a text 40 high starts 40 below the origin. Layout 1 and those above 2 start
            // at the origin.
            if (player->textLayout == 1 || player->textLayout > 2) y = originY;
            else y = originY + (3 * g_pFont->m_linePitch - height) / 2;
            // Style 4 treats the origin as the middle of the text and replaces both coordinates,
            // but only when the layout is not 255.
            if (player->windowStyle == 4) {
                x = originX - int32_t(width / 2.0f);
                y = originY - height / 2;
            }
        }
        g_pFont->m_x = x;
        g_pFont->m_y = y;
        g_pFont->m_colour = colour;
        g_pFont->m_alpha = alpha;
        g_pFont->DrawText(visibleText);
    }
    // The name does not depend on the text, so the plate stays filled while the caller passes null
    // texts between steps.
    if (name != nullptr && player->windowStyle != 0) {
        g_pFont->ResetDrawState();
        if (w != nullptr) w->SetupNameFont(0xFFFFFFFFu);
        g_pFont->DrawText(SubstituteSpeakerName(player, name));
    }
    // Puts the shared font back to white, so that the speaker's colour does not carry over to
    // later drawing.
    g_pFont->m_colour = 0xFFFFFFFFu;
}

void UpdateTypingAndMouth(CMsgPlay* player, float revealedBefore) {
    using namespace msg_text;
    char visible[kMsgTextBytes];
    const bool grew = player->revealed > revealedBefore;
    // Called for its effect on lastChar, which the tests below read, so it has to stay ahead of
    // them.
    CopyVisibleText(player, visible, sizeof visible);
    // At most one sound per call, and only after two more characters: if the last one came at 4.0,
    // the next needs a position of at least 6.0. A fast reveal therefore does not stack sounds.
    if (grew && GameMode() != kGameModeEvent && player->windowStyle == 1 && player->typingCue != 0 &&
        IsTypedChar(player->lastChar) && player->revealed >= player->lastTypingPos + 2.0f) {
        snd_cue::Play(player->typingCue, nullptr, 0, 0);
        ++player->typingSounds;
        player->lastTypingPos = player->revealed;
    }
    if (player->emotionEnabled == 0) return;
    CCCC* c = GetMsgConversation();
    if (c != nullptr && c->m_voicePlaying != 0) {
        // A voice that really plays moves the mouth with its loudness; a line voiced only by its text keeps
        // it moving.
        SetMouth(player, c->voicesPrepared == 0 || c->IsTalkVoiceAudible() ? 1 : 0);
        // While a voice plays, it alone decides; the reveal of the text must not close the mouth
        // again.
        return;
    }
    // In texts of more than 4 characters the mouth rests before the end. With a total of 20 it
    // still moves at 16.0, where 4 remain, but stops at 16.5, where 3.5 is cut to 3.
    const int32_t remaining = int32_t(player->total - player->revealed);
    const bool moves = grew && player->namePlate != nullptr && IsSpokenChar(player->lastChar) &&
                       (player->total <= 4.0f || remaining > 3);
    SetMouth(player, moves ? 1 : 0);
}

void CMsgPlay::Draw() {
    using namespace msg_text;
    if (visible == 0 || g_pFont == nullptr) return;
    // Event mode draws the bare text centred on x 640, without window, name or gradual reveal, and
    // only in state 6.
    if (eventMode != 0) {
        if (state != 6) return;
        g_pFont->ResetDrawState();
        g_pFont->SetSize(36);
        g_pFont->m_x = 640;
        g_pFont->m_align = 1;
        // Text higher than 40 starts 12 higher up, which leaves more room below.
        g_pFont->m_y = g_pFont->GetTextHeight(text) > 40 ? 642 : 654;
        g_pFont->DrawText(text);
        return;
    }
    if (IsWindowOpen() == 0) return;
    char shown[kMsgTextBytes];
    CopyVisibleText(this, shown, sizeof shown);
    // Outside state 6 the texts are null, so an open window shows only the name.
    DrawTalkText(this, namePlate, state == 6 ? shown : nullptr, state == 6 ? text : nullptr, drawColour, 255);
    g_pFont->SetSize(24);
    const float T = g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f;
    if (GameMode() == kGameModeEvent && activeFrames < 5.0f * T) {
        // The label is opaque for 3 seconds and then fades at a rate that would take 3 more, but
        // the test above ends it at 5. At 60 frames a second, frame 240 gives 1 - 60/180, an alpha
        // of about 170, and it disappears at roughly 85.
        float f = 1.0f - (activeFrames - 3.0f * T) / (3.0f * T);
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        g_pFont->m_alpha = int32_t(255.0f * f);
        // Label 0 is used as long as autoShown is 0; after that label 1 means auto-play is on and
        // label 2 that it is off.
        const char* label = MsgAutoPlayLabel(autoShown == 0 ? 0 : autoPlay != 0 ? 1 : 2);
        if (label != nullptr) g_pFont->DrawText(label);
    }
}
