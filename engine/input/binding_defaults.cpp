// The fixed data of the binding configuration: the names of pad buttons, input contexts and actions,
// the standard and swapped default binding tables, and the key-configuration rows.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/input/input_binding_config.h"

namespace {
namespace binding_defaults {

// The position in this list is the pad code used by the pad fields below and by the first number
// of a stored binding: BUTTON_R_DOWN is 0 and BUTTON_RS_RIGHT is 23. Inserting or reordering a
// name shifts the codes, so the numeric tables and existing settings files would then point at
// other buttons.
constexpr const char* kPadButtonNames[24] = {
    "BUTTON_R_DOWN",   "BUTTON_R_RIGHT",    "BUTTON_R_LEFT",  "BUTTON_R_UP",     "BUTTON_L2",       "BUTTON_R2",
    "BUTTON_L1",       "BUTTON_R1",         "BUTTON_START",   "BUTTON_SELECT",   "BUTTON_L3",       "BUTTON_R3",
    "BUTTON_DPAD_UP",  "BUTTON_DPAD_DOWN",  "BUTTON_DPAD_LEFT", "BUTTON_DPAD_RIGHT", "BUTTON_LS_UP", "BUTTON_LS_DOWN",
    "BUTTON_LS_LEFT",  "BUTTON_LS_RIGHT",   "BUTTON_RS_UP",   "BUTTON_RS_DOWN",  "BUTTON_RS_LEFT",  "BUTTON_RS_RIGHT",
};

// The position is the context id, so Adventure is 0 and Darts is 24. The same text is the section
// name in the settings file, odd spellings included. Respelling "TableTenis", for example, makes
// LoadBindings find no keys in that section, and it then replaces the bindings of the whole file
// with defaults.
constexpr const char* kContextNames[kInputContextCount] = {
    "Adventure", "Combat", "UI", "Debug_Menu", "Current", "Cabaret", "Massage", "Billard", "Karaoke", "Bowling",
    "Tintiro", "Chohan", "Hanafuda/oichobaku", "Roulette", "Poker", "Blackjack", "Klimbo", "Quelbo", "Shogi",
    "Mahjong", "Battingcenter", "Golf", "Oichokabu", "Fishing", "Darts", "Shooting", "Pachinko", "SurvivalTag",
    "Chase", "TableTenis", "Baccarat", "BoatChase", "PressAnyButton", "Karaoke_UI", "SuperFinish", "Shop", "Cabaiku",
};

// The position is the action id that the tables below give as bare numbers: Turn_Camera_Up is 4,
// Battle_Center_Camera is 45, Button_Cross is 155 and Button_RS_Right is 178. The names are also
// the keys in the settings file and in the row texts of the key-configuration page, so order and
// spelling both have to stay. Names must be unique, because the reverse map keeps one id per name.
constexpr const char* kActionNames[kInputActionCount] = {
    "Move_Forward", "Move_Back", "Move_Right", "Move_Left", "Turn_Camera_Up", "Turn_Camera_Down",
    "Turn_Camera_Right", "Turn_Camera_Left", "Display_Main_Menu", "Pause_Game", "Confirm", "Confirm_Alternative",
    "Cancel", "Cancel_Alternative", "Run", "Use_Phone_Camera", "Phone_Camera_Zoom_In", "Phone_Camera_Zoom_Out",
    "Phone_Camera_Apply_Filter", "Phone_Camera_View_Gallery", "Phone_Camera_Take_Shot", "Phone_Camera_End",
    "Phone_Camera_Switch_Camera", "Phone_Camera_Change_Expression_1", "Phone_Camera_Change_Expression_2",
    "Phone_Camera_Change_Expression_3", "Phone_Camera_Change_Expression_4", "Rotate_Right", "Rotate_Left",
    "View_Map", "View_Controls", "First_Person_View", "Menu_Sort_Items", "Menu_Discard_Item",
    "Battle_Normal_Attack", "Battle_Heavy_Attack", "Battle_Rush_Combo", "Battle_Drop_Weapon", "Battle_Guard",
    "Battle_Pull_Weapon_Up", "Battle_Pull_Weapon_Right", "Battle_Pull_Weapon_Left", "Battle_Hide_Weapon",
    "Battle_Fight_Stance", "Battle_Extreme_Heat", "Battle_Center_Camera", "Battle_Dodge", "Up", "Down", "Left",
    "Right", "Up_Alt", "Down_Alt", "Left_Alt", "Right_Alt", "Return", "Switch_Page_Right", "Switch_Page_Left",
    "Throw", "Use_Item", "View_Hands", "Take_Back", "Super_Take_Back", "View_Details", "Toogle_Command",
    "Check_Discard", "View_Tutorial", "Swing_Bat", "Begin_Shot", "Cancel_Shot", "Press_1", "Press_2", "Press_3",
    "Press_4", "Move_Crane", "Insert", "Reset", "Begin", "Rules", "Increase", "Decrease", "Minigame_Jump",
    "Minigame_Crouch", "Minigame_Move_Right", "Minigame_Move_Left", "Minigame_Punch", "Minigame_Kick",
    "Minigame_Guard", "Minigame_PunchKick", "Minigame_KickGuard", "Minigame_PunchGuard",
    "Minigame_PunchKickGuard", "Minigame_InsertCoins", "Minigame_Tamsk_Forward", "Minigame_Tamsk_Backward",
    "Minigame_Tamsk_Left", "Minigame_Tamsk_Right", "Minigame_Tamsk_Turn_Camera_Right",
    "Minigame_Tamsk_Turn_Camera_Left", "Minigame_LeftLever_Up", "Minigame_LeftLever_Down",
    "Minigame_LeftLever_Left", "Minigame_LeftLever_Right", "Minigame_RightLever_Up", "Minigame_RightLever_Down",
    "Minigame_RightLever_Left", "Minigame_RightLever_Right", "Minigame_LeftLever_Up_alt",
    "Minigame_LeftLever_Down_alt", "Minigame_LeftLever_Left_alt", "Minigame_LeftLever_Right_alt",
    "Minigame_RightLever_Up_alt", "Minigame_RightLever_Down_alt", "Minigame_RightLever_Left_alt",
    "Minigame_RightLever_Right_alt", "Dash", "Dash_alt", "Dash_L", "Dash_R", "Right_Weapon", "Left_Weapon",
    "Jump", "Cancel_Jump", "Start", "Move_Coursor_Up", "Move_Coursor_Down", "Move_Coursor_Left",
    "Move_Coursor_Right", "Skill_1", "Skill_2", "Skill_3", "Skill_4", "Select_Option_1", "Select_Option_2",
    "Select_Option_3", "Reset_Selection", "Equipment", "Select_Nearby_Unit", "Move_Unit", "Rise_Spirit",
    "Go_To_Selected_Unit", "Select_Unit_Right", "Select_Unit_Left", "Increase_Cursor_Speed",
    "Zoom_Special_Skill_Display", "Minigame_View_Guide", "Minigame_Fever_Mode", "Minigame_Assist_Table",
    "Read_Email", "Minigame_Mash_To_Indulge", "Minigame_Snap_to_Next_Equipment",
    "Minigame_Snap_to_Previous_Equipment", "Reset_Camera", "None", "Action", "Button_Cross", "Button_Circle",
    "Button_Triangle", "Button_Square", "Button_Options", "Button_Touchpad", "Button_R1", "Button_R2",
    "Button_R3", "Button_L1", "Button_L2", "Button_L3", "Button_DPad_Up", "Button_DPad_Down", "Button_DPad_Left",
    "Button_DPad_Right", "Button_LS_Up", "Button_LS_Down", "Button_LS_Left", "Button_LS_Right", "Button_RS_Up",
    "Button_RS_Down", "Button_RS_Left", "Button_RS_Right", "Button_LS_All", "Button_RS_All", "Button_DPad_All",
};

// Key tokens of the default data; a letter or digit stands for its own key.
struct KeyToken {
    const char* token;
    // The number stored as InputBinding::key. It need not match the digit in the token: "M3" is 4,
    // while the one-character token "3" is the character code 51.
    int32_t code;
};
// Tokens for keys that a single capital letter or digit cannot express. "none" also has a code
// here, so a binding can exist for an action that has a pad button but no key.
constexpr KeyToken kKeyTokens[] = {
    {"M1", 1},      {"M2", 2},      {"M3", 4},       {"Tab", 9},      {"Caps", 20},     {"Esc", 27},
    {"Space", 32},  {"Left", 37},   {"Up", 38},      {"Right", 39},   {"Down", 40},     {"Num4", 100},
    {"Num5", 101},  {"Num6", 102},  {"Num8", 104},   {"LShift", 160}, {"LCtrl", 162},   {"Grave", 192},
    {"MUp", 259},   {"MDown", 260}, {"MLeft", 261},  {"MRight", 262}, {"none", 300},
};

// Turns a token into a key code. "E" gives its character code 69, "1" gives 49, and longer tokens
// such as "Tab" are searched in kKeyTokens and give 9.
int32_t KeyOf(const std::string& token) {
    // The length test comes first, so "M1" or "Num4" is not mistaken for the letter it starts
    // with. Lower-case letters are not accepted and would end in the abort below.
    if (token.size() == 1 && ((token[0] >= 'A' && token[0] <= 'Z') || (token[0] >= '0' && token[0] <= '9')))
        return token[0];
    for (const KeyToken& k : kKeyTokens)
        if (token == k.token) return k.code;
    std::abort();  // the tables below use only the tokens above
}

// The pad buttons' own actions, in the column order of the rows below: Cross, Triangle, Circle, Square, the
// left stick up/down/left/right, the direction pad up/down/left/right, Options, Touchpad, L1, L2, L3, R1,
// R2, R3.
struct ButtonColumn {
    int32_t action;
    int32_t pad;
};
// Each entry pairs an action id with the pad code it sits on by default. The index is the token
// position in ButtonRow::keys, so reordering this array would move the keys of every row to other
// buttons. Column 1, for example, is Button_Triangle (157) on BUTTON_R_UP (3).
constexpr ButtonColumn kColumns[20] = {
    {155, 0},  {157, 3},  {156, 1},  {158, 2},  {171, 16}, {172, 17}, {173, 18}, {174, 19}, {167, 12}, {168, 13},
    {169, 14}, {170, 15}, {159, 8},  {160, 9},  {164, 6},  {165, 4},  {166, 10}, {161, 7},  {162, 5},  {163, 11},
};
// The karaoke list's own column order.
constexpr int32_t kKaraokeOrder[14] = {0, 1, 2, 3, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11};

// One line of default keys for a context whose bindings are the pad buttons' own actions; the
// actions and pad codes come from kColumns, so only the keys are written out.
struct ButtonRow {
    int32_t context;
    const char* keys;  // one token per column; "-" for no binding
};
// In the Adventure row the first token, E, belongs to Cross, the thirteenth, Esc, to Options, and
// the last, F, to R3. Contexts 1, 3 and 34 are filled from the tables further down, while 4 and 32
// have no list of their own. One key may serve two buttons of a context, as W does for the left
// stick and the direction pad in row 18.
constexpr ButtonRow kButtonRows[] = {
    {0, "E Space Q X W S A D Up Down Left Right Esc Tab LShift R LCtrl 1 2 F"},
    {2, "E X Esc Space W S A D Up Down Left Right Tab Esc 3 C LShift LCtrl 2 F"},
    {5, "M1 Space Esc R MUp MDown MLeft MRight Up Down Left Right Q Tab 3 Caps LShift 1 2 F"},
    {6, "S Space W R W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {7, "M1 H M2 F W S A D Up Down Left Right Tab Esc Q C LShift E 2 F"},
    {8, "Down Up Right Left W S A D Up Down Left Right Tab Esc - - - - - -"},
    {9, "E Space Q R W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {10, "E Z M2 H W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {11, "E Z M2 H W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {12, "E Z M2 H W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {13, "E Z M2 H W S A D Up Down Left Right Tab Esc Q X LShift 1 C F"},
    {14, "E Z M2 H W S A D Up Down Left Right Tab Esc 3 Caps LShift LCtrl 2 F"},
    {15, "E Z M2 H W S A D Up Down Left Right Tab Esc A Caps LShift D 2 F"},
    {16, "E Space M2 Q W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {17, "E Space Q R W S A D Up Down Left Right Esc Tab 3 Caps LShift 1 2 F"},
    {18, "E H M2 Q W S A D W S A D Tab Esc 3 Caps LShift 1 2 F"},
    {19, "E H M2 Q W S A D Up Down Left Right Tab Esc Z Caps LShift LCtrl 2 F"},
    {20, "M1 Space Q R MUp MDown MLeft MRight Up Down Left Right Tab Esc 3 Caps LShift Z 2 F"},
    {21, "E F Q Z W S A D Up Down Left Right Tab Esc S Caps LShift W 2 LShift"},
    {22, "E Z M2 H W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {23, "E Space Q R MUp MDown MLeft MRight Up Down Left Right Tab Esc M2 Caps LShift M1 2 F"},
    {24, "E H M2 Q MUp MDown MLeft MRight Up Down Left Right Tab Esc 3 Caps LShift 1 2 M1"},
    {25, "Space E Q R W S A D Up Down Left Right Tab Esc 3 Caps LShift 1 2 F"},
    {26, "E Space Q R W S A D Up Down Left Right Esc Tab 3 Caps LShift 1 2 F"},
    {27, "Space X M1 E W S A D Up Down Left Right Esc Tab Q Caps LCtrl R LShift F"},
    {28, "Space F M1 E W S A D Up Down Left Right Esc Tab R Caps LCtrl LShift Q F"},
    {29, "M1 M2 Q R MUp MDown MLeft MRight Up Down Left Right Tab Esc 3 Space LShift 1 2 F"},
    {30, "E F Q H W S A D Up Down Left Right Tab Esc C Caps LShift Z 2 F"},
    {31, "E M1 Q M2 W S A D Up Down Left Right Esc Tab 3 Caps LShift 1 2 F"},
    {33, "E X Esc Space W S A D Up Down Left Right Tab - 3 Caps LShift LCtrl 2 F"},
    {35, "E X Esc Space W S A D Up Down Left Right Tab Esc Z Caps LShift C 2 F"},
    {36, "E Space Q R W S A D Up Down Left Right Tab Esc 3 Caps LShift LCtrl 2 F"},
};

// A binding written out in full, for actions or pad buttons that the twenty columns do not cover.
struct ExtraBinding {
    int32_t context;
    int32_t action;
    int32_t pad;
    // A KeyOf token. The dash of the button rows is not valid here, because these keys go to KeyOf
    // without a test for it; "none" is the way to write a binding without a key.
    const char* key;
};
// Further bindings appended to the lists of their contexts, in this order.
constexpr ExtraBinding kExtraBindings[] = {
    {0, 4, 20, "MUp"},     {0, 5, 21, "MDown"},   {0, 7, 22, "MLeft"},   {0, 6, 23, "MRight"},
    {7, 175, 20, "MUp"},   {7, 176, 21, "MDown"}, {7, 177, 22, "MLeft"}, {7, 178, 23, "MRight"},
    {21, 175, 20, "W"},    {21, 176, 21, "S"},
    {24, 176, 21, "none"},
    {30, 175, 20, "MUp"},  {30, 176, 21, "MDown"},
};

// Combat and SuperFinish (which drops the R3 and L3 rows and binds Battle_Center_Camera to Caps).
constexpr ExtraBinding kCombat[] = {
    {1, 37, 1, "E"},     {1, 46, 0, "Space"},  {1, 34, 2, "M1"},     {1, 35, 3, "M2"},    {1, 0, 16, "W"},
    {1, 1, 17, "S"},     {1, 3, 18, "A"},      {1, 2, 19, "D"},      {1, 39, 12, "1"},    {1, 42, 13, "Grave"},
    {1, 41, 14, "2"},    {1, 40, 15, "3"},     {1, 8, 8, "Esc"},     {1, 29, 9, "Tab"},   {1, 43, 7, "M3"},
    {1, 44, 5, "Q"},     {1, 163, 11, "C"},    {1, 38, 6, "LShift"}, {1, 45, 4, "R"},     {1, 166, 10, "Z"},
};

// Debug_Menu binds general actions such as Confirm (10) and Cancel (12) instead of Button_Cross
// and Button_Circle. The swap step in BuildDefaultTables therefore finds neither button action
// here and leaves this list the same in both tables.
constexpr ExtraBinding kDebugMenu[] = {
    {3, 10, 0, "E"},     {3, 12, 1, "Q"},      {3, 59, 3, "F"},      {3, 60, 2, "R"},     {3, 0, 16, "W"},
    {3, 1, 17, "S"},     {3, 3, 18, "A"},      {3, 2, 19, "D"},      {3, 4, 20, "Num8"},  {3, 5, 21, "Num5"},
    {3, 7, 22, "Num4"},  {3, 6, 23, "Num6"},   {3, 15, 12, "Up"},    {3, 48, 13, "Down"}, {3, 49, 14, "Left"},
    {3, 50, 15, "Right"}, {3, 8, 8, "Esc"},    {3, 29, 9, "Tab"},    {3, 31, 11, "Space"}, {3, 63, 7, "C"},
    {3, 62, 6, "Z"},     {3, 143, 5, "T"},     {3, 144, 4, "G"},
};

// Splits at runs of spaces, writes at most capacity strings to out and puts their number in count.
// It serves both the key rows and the key-configuration rows; text beyond the capacity is not
// read.
void SplitTokens(const char* text, std::string* out, int32_t capacity, int32_t* count) {
    *count = 0;
    const char* p = text;
    while (*p != '\0' && *count < capacity) {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ') ++p;
        // After trailing spaces p has reached the end and equals start; the test keeps that from
        // becoming an empty token. ParseRows relies on this when it looks at the last character of
        // a token.
        if (p > start) out[(*count)++] = std::string(start, p);
    }
}

// Turns one row into bindings at the end of the entry's list, pairing token n with kColumns[n]. In
// row 0 the token "Space" in column 1 becomes action 157, pad 3, key 32.
void AppendButtonRow(ContextBindings& entry, const ButtonRow& row) {
    std::string tokens[20];
    int32_t count = 0;
    SplitTokens(row.keys, tokens, 20, &count);
    // A missing token would shift the keys after it to the wrong buttons, so a short row stops the
    // program at start-up. An unbound column needs its "-" for the same reason.
    if (count != 20) std::abort();
    // Karaoke's tokens stand in the common column order; only the order of the resulting bindings
    // differs. Options and Touchpad, columns 12 and 13, follow the four face buttons. Columns 14
    // to 19 are not in kKaraokeOrder, and the row holds "-" there, so the list has 14 bindings.
    if (row.context == 8) {
        for (int32_t column : kKaraokeOrder)
            if (tokens[column] != "-")
                entry.bindings.push_back({kColumns[column].action, kColumns[column].pad, KeyOf(tokens[column])});
        return;
    }
    // The dash has to be tested before KeyOf, which knows no such token and would abort. Row 33
    // has one in the Touchpad column, so its list gets 19 bindings instead of 20.
    for (int32_t column = 0; column < 20; ++column)
        if (tokens[column] != "-")
            entry.bindings.push_back({kColumns[column].action, kColumns[column].pad, KeyOf(tokens[column])});
}

// Returns the first binding of the action, or null. The pointer leads into the vector, so it must
// not be kept across a push_back on the same entry.
InputBinding* FindAction(ContextBindings& entry, int32_t action) {
    for (InputBinding& b : entry.bindings)
        if (b.action == action) return &b;
    return nullptr;
}

// Changes only the key and leaves the pad button alone. If the context has no binding for the
// action, nothing happens and none is added.
void SetKey(ContextBindings& entry, int32_t action, const char* key) {
    if (InputBinding* b = FindAction(entry, action)) b->key = KeyOf(key);
}

// The rows of the key-configuration page: "action:label" with "!" after a row that cannot be rebound.
struct RowText {
    int32_t context;
    // Tokens separated by spaces, such as "Button_L3:54!". The action part has to match a name in
    // kActionNames exactly, since ParseRows looks it up by that name; the label is a plain decimal
    // number.
    const char* rows;
};
// Combat is listed by its Move_ and Battle_ names because its default bindings hold those actions
// and not the Button_ ones. Contexts without a line here, such as UI or Pachinko, show the
// placeholder that BuildKeyConfigRows puts in first. The longest line has 16 rows, within the 24
// that ParseRows can take.
constexpr RowText kPage0Rows[] = {
    {0, "Button_LS_Up:112! Button_LS_Down:111! Button_LS_Left:113! Button_LS_Right:114! Button_L3:77 Button_R3:60 Button_L2:23 Button_Cross:51 Button_Options:121! Button_Touchpad:130 Button_L1:173"},
    {1, "Move_Forward:112 Move_Back:111 Move_Left:113 Move_Right:114 Battle_Center_Camera:128 Battle_Pull_Weapon_Up:162 Battle_Pull_Weapon_Left:163 Battle_Pull_Weapon_Right:164 Battle_Hide_Weapon:66 Battle_Guard:64 Battle_Fight_Stance:53 Battle_Dodge:124 Battle_Heavy_Attack:158 Battle_Drop_Weapon:122 Battle_Normal_Attack:174 Battle_Extreme_Heat:166"},
    {5, "Button_LS_Up:18 Button_LS_Down:15 Button_LS_Left:16 Button_LS_Right:17 Button_Cross:61"},
    {6, "Button_Touchpad:120 Button_Options:169 Button_Circle:67 Button_Cross:43 Button_L3:54! Button_R3:57!"},
    {7, "Button_Touchpad:120 Button_Options:169 Button_LS_Up:11 Button_LS_Down:8 Button_LS_Left:9 Button_LS_Right:10 Button_Cross:50 Button_Circle:12 Button_Square:27 Button_R1:45 Button_L1:46 Button_L2:128 Button_Triangle:151"},
    {8, "Button_Touchpad:120 Button_Options:169 Button_Triangle:150 Button_Cross:36 Button_Square:76 Button_Circle:165"},
    {9, "Button_Touchpad:120 Button_Options:169 Button_Cross:37 Button_Circle:12 Button_Square:44 Button_DPad_Left:3 Button_DPad_Right:4"},
    {10, "Button_Touchpad:120 Button_Options:169 Button_Cross:40 Button_Square:151 Button_Circle:20 Button_Triangle:47 Button_LS_Up:102 Button_LS_Down:99 Button_LS_Left:100 Button_LS_Right:101"},
    {11, "Button_Touchpad:120 Button_Options:169 Button_Cross:39 Button_Square:48 Button_Circle:22 Button_Triangle:47 Button_LS_Up:98 Button_LS_Down:95 Button_LS_Left:96 Button_LS_Right:97"},
    {12, "Button_Touchpad:120 Button_Options:169 Button_Cross:37 Button_Circle:19 Button_Triangle:65 Button_LS_Up:110 Button_LS_Down:107 Button_LS_Left:108 Button_LS_Right:109"},
    {13, "Button_Touchpad:126 Button_Options:169 Button_LS_Up:110 Button_LS_Down:107 Button_LS_Left:108 Button_LS_Right:109 Button_Cross:37 Button_Triangle:47 Button_Square:65 Button_R1:123 Button_L2:28 Button_R2:29"},
    {14, "Button_Touchpad:126 Button_Circle:12 Button_Options:169 Button_LS_Up:137 Button_LS_Down:136 Button_Cross:37 Button_Triangle:168 Button_Square:65"},
    {15, "Button_Touchpad:126 Button_Circle:12 Button_Options:169 Button_LS_Up:98 Button_LS_Down:95 Button_Cross:37 Button_Triangle:168 Button_Square:65 Button_L1:84 Button_R1:85"},
    {16, "Button_Touchpad:120 Button_Options:169 Button_LS_Left:82 Button_LS_Right:83 Button_Square:68 Button_Cross:86"},
    {18, "Button_Touchpad:120 Button_Circle:12 Button_Options:169 Button_Triangle:65 Button_Cross:37 Button_Square:161 Button_DPad_Up:93 Button_DPad_Down:87 Button_DPad_Left:89 Button_DPad_Right:91"},
    {19, "Button_Touchpad:120 Button_Circle:12 Button_Options:169 Button_LS_Up:146 Button_LS_Down:143 Button_LS_Left:144 Button_LS_Right:145 Button_Cross:37 Button_Square:153 Button_Triangle:172 Button_L1:35"},
    {20, "Button_LS_Up:81 Button_LS_Down:78 Button_LS_Left:79 Button_LS_Right:80 Button_Touchpad:120 Button_Options:169 Button_Cross:159 Button_R1:131"},
    {21, "Button_Touchpad:120 Button_Options:169 Button_Cross:37 Button_Triangle:26 Button_Square:49 Button_LS_Left:25 Button_LS_Right:25 Button_DPad_Up:119 Button_DPad_Down:119 Button_DPad_Left:119 Button_DPad_Right:119 Button_R3:160 Button_R1:140 Button_L1:141"},
    {22, "Button_Touchpad:120 Button_Options:169 Button_Cross:37 Button_Circle:19 Button_Triangle:171 Button_LS_Up:110 Button_LS_Down:107 Button_LS_Left:108 Button_LS_Right:109"},
    {23, "Button_Touchpad:120 Button_Options:169 Button_Cross:38 Button_R1:127 Button_L1:63 Button_LS_Up:106 Button_LS_Down:103 Button_LS_Left:104 Button_LS_Right:105"},
    {24, "Button_Touchpad:120 Button_Options:169 Button_LS_Up:1 Button_LS_Down:1 Button_LS_Left:1 Button_LS_Right:1 Button_Triangle:151 Button_Cross:37 Button_Circle:12 Button_Square:24 Button_R3:7!"},
    {25, "Button_Touchpad:120 Button_Options:169 Button_LS_Up:118 Button_LS_Down:115 Button_LS_Left:116 Button_LS_Right:117 Button_Cross:149"},
    {27, "Button_Cross:75 Button_R2:42 Button_R3:60 Button_R1:73 Button_L1:74 Button_Triangle:41 Button_Options:121! Button_Touchpad:52"},
    {28, "Button_LS_Up:62 Button_LS_Down:12 Button_LS_Left:70 Button_LS_Right:132 Button_Square:14 Button_Cross:69 Button_L1:71 Button_Circle:167 Button_Triangle:34 Button_R1:125"},
    {29, "Button_Touchpad:120 Button_Options:169 Button_Cross:148 Button_Triangle:154 Button_Circle:19 Button_LS_Up:6 Button_LS_Down:6 Button_LS_Left:6 Button_LS_Right:6 Button_L2:157"},
    {30, "Button_Touchpad:120 Button_Options:169 Button_Cross:37 Button_Triangle:47 Button_Square:65 Button_LS_Left:84 Button_LS_Right:85 Button_DPad_Up:147 Button_DPad_Down:138 Button_DPad_Left:139 Button_DPad_Right:142 Button_L1:129 Button_R1:129 Button_RS_Up:156 Button_RS_Down:156"},
    {31, "Button_LS_Left:70 Button_LS_Right:132 Button_Options:121! Button_Touchpad:52 Button_Triangle:149 Button_Square:174"},
};
// Each line replaces the whole row list of its context on page 1, so rows that do not differ have
// to be repeated. Adventure, for example, differs only in that its four left stick rows can be
// rebound here. Where a line is split into two literals, the space before the closing quote
// matters: without it "Button_R3:60" and "Button_L2:23" would merge into one token and the L2 row
// would be lost.
constexpr RowText kPage1Differences[] = {
    {0, "Button_LS_Up:112 Button_LS_Down:111 Button_LS_Left:113 Button_LS_Right:114 Button_L3:77 Button_R3:60 "
        "Button_L2:23 Button_Cross:51 Button_Options:121! Button_Touchpad:130 Button_L1:173"},
    {6, "Button_Touchpad:120 Button_Options:169 Button_Circle:67 Button_Cross:43 Button_LS_Left:55 "
        "Button_LS_Right:56 Button_DPad_Left:58 Button_DPad_Right:59"},
    {11, "Button_Touchpad:120 Button_Options:169 Button_Cross:39 Button_Square:48 Button_Circle:21 "
         "Button_Triangle:47 Button_LS_Up:94 Button_LS_Down:88 Button_LS_Left:90 Button_LS_Right:92"},
};

}  // namespace binding_defaults
}  // namespace

// Fills a map in each direction, code to name and name to code, for pad buttons, contexts and
// actions. It has to run before the settings file or the key-configuration rows are handled, since
// both look names up here.
void InputBindingConfig::BuildNames() {
    using namespace binding_defaults;
    for (int32_t i = 0; i < 24; ++i) {
        m_padButtonNames[i] = kPadButtonNames[i];
        m_padButtonCodes[kPadButtonNames[i]] = i;
    }
    // The "no button" code lies outside the loop's list, so it is entered by hand; without it
    // GetPadButtonName would return null for that code.
    m_padButtonNames[kInputPadButtonNone] = "BUTTON_NONE";
    m_padButtonCodes["BUTTON_NONE"] = kInputPadButtonNone;
    for (int32_t i = 0; i < kInputContextCount; ++i) {
        m_contextNames[i] = kContextNames[i];
        m_contextIds[kContextNames[i]] = i;
    }
    for (int32_t i = 0; i < kInputActionCount; ++i) {
        m_actionNames[i] = kActionNames[i];
        m_actionIds[kActionNames[i]] = i;
    }
}

// Builds one list per context in lists, copies the lists to the standard table, then derives the
// swapped table from them. Bindings keep the order in which they are appended: Adventure gets its
// 20 row bindings first and then the four camera ones, 24 in total.
void InputBindingConfig::BuildDefaultTables() {
    using namespace binding_defaults;
    ContextBindings lists[kInputContextCount];
    // The ids are set before anything is copied, because BindingTable::Find goes by this field and
    // not by the array index.
    for (int32_t i = 0; i < kInputContextCount; ++i) lists[i].context = i;
    for (const ButtonRow& row : kButtonRows) AppendButtonRow(lists[row.context], row);
    for (const ExtraBinding& e : kExtraBindings) lists[e.context].bindings.push_back({e.action, e.pad, KeyOf(e.key)});
    for (const ExtraBinding& e : kCombat) {
        lists[1].bindings.push_back({e.action, e.pad, KeyOf(e.key)});
        // Actions 163 and 166 are the R3 and L3 buttons. Combat has already received them above,
        // so the skip affects only context 34, which ends up with 18 bindings against Combat's 20.
        if (e.action == 163 || e.action == 166) continue;
        lists[34].bindings.push_back({e.action, e.pad, e.action == 45 ? KeyOf("Caps") : KeyOf(e.key)});
    }
    for (const ExtraBinding& e : kDebugMenu) lists[3].bindings.push_back({e.action, e.pad, KeyOf(e.key)});

    // Every entry starts as the standard Adventure entry; Current and PressAnyButton keep that copy.
    for (int32_t i = 0; i < kInputContextCount; ++i) m_defaultTable.entries[i] = lists[0];
    // The lists of Current and PressAnyButton are empty, so copying them would wipe the Adventure
    // copy. That copy carries context 0 as well; Find(0) still returns the real Adventure entry
    // because it comes first.
    for (int32_t i = 0; i < kInputContextCount; ++i)
        if (i != kInputContextCurrent && i != kInputContextPressAnyButton) m_defaultTable.entries[i] = lists[i];

    // The swapped table: Cross and Circle trade the bottom and right face buttons.
    ContextBindings swapped[kInputContextCount];
    for (int32_t i = 0; i < kInputContextCount; ++i) swapped[i] = lists[i];
    // Only the pad codes change places and the keys stay with their actions. In Adventure, Cross
    // goes from pad 0, key E to pad 1, key E, and Circle from pad 1, key Q to pad 0, key Q.
    for (int32_t i = 0; i < kInputContextCount; ++i) {
        ContextBindings& e = swapped[i];
        InputBinding* cross = FindAction(e, 155);
        InputBinding* circle = FindAction(e, 156);
        // Combat, Debug_Menu and SuperFinish bind no Button_Cross or Button_Circle, and the lists
        // of contexts 4 and 32 are empty; these are left as they are.
        if (cross == nullptr || circle == nullptr) continue;
        cross->pad = 1;
        circle->pad = 0;
        // In Darts and TableTenis the Circle action also changes its key, from M2 and Q to Esc.
        // Touchpad is on Esc in both lists too, so the two actions share that key.
        if (i == 24 || i == 29) circle->key = KeyOf("Esc");
    }
    // The remaining differences concern keys only. In Billard, Triangle and Square trade H and F.
    SetKey(swapped[7], 157, "F");
    SetKey(swapped[7], 158, "H");
    // Golf's R3 moves from LShift, which L1 also uses in that list, to F.
    SetKey(swapped[21], 163, "F");
    // Shooting trades the keys of Options and Touchpad, which are Tab and Esc in the standard
    // list.
    SetKey(swapped[25], 159, "Esc");
    SetKey(swapped[25], 160, "Tab");
    // Chase trades the keys of R1 and R2, LShift and Q in the standard list.
    SetKey(swapped[28], 161, "Q");
    SetKey(swapped[28], 162, "LShift");
    // BoatChase moves Triangle and Square from the mouse tokens M1 and M2 to Space and R.
    SetKey(swapped[31], 157, "Space");
    SetKey(swapped[31], 158, "R");
    // The starting copy is the standard Adventure list and not swapped[0], so in Current and
    // PressAnyButton the Cross action stays on pad 0 in this table too.
    for (int32_t i = 0; i < kInputContextCount; ++i) m_swappedDefaultTable.entries[i] = lists[0];
    for (int32_t i = 0; i < kInputContextCount; ++i)
        if (i != kInputContextCurrent && i != kInputContextPressAnyButton) m_swappedDefaultTable.entries[i] = swapped[i];
}

namespace {
namespace binding_defaults {

// Turns one row text into an entry. "Button_LS_Up:112!" becomes action 171, label 112, not
// editable. BuildNames must have run before, or every name would be looked up in an empty map and
// come back as kInputActionNone.
KeyConfigEntry ParseRows(InputBindingConfig& config, const RowText& text) {
    KeyConfigEntry entry;
    entry.context = text.context;
    std::string tokens[24];
    int32_t count = 0;
    SplitTokens(text.rows, tokens, 24, &count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string& t = tokens[i];
        const size_t colon = t.find(':');
        KeyConfigRow row;
        row.action = config.GetActionId(t.substr(0, colon).c_str());
        // atoi stops at the first character that is not a digit, so a closing "!" needs no
        // removal.
        row.label = std::atoi(t.c_str() + colon + 1);
        row.editable = t.back() == '!' ? 0 : 1;
        entry.rows.push_back(row);
    }
    return entry;
}

}  // namespace binding_defaults
}  // namespace

// Fills both pages in three passes, each overwriting the one before: the placeholder, the common
// rows, then the rows that differ on page 1. The passes cannot change places.
void InputBindingConfig::BuildKeyConfigRows() {
    using namespace binding_defaults;
    KeyConfigEntry placeholder;
    placeholder.context = 0;
    // A context without row text keeps this single row for action 155, so its list is never empty.
    // Its context field stays 0, whichever slot the entry stands in.
    placeholder.rows.push_back({155, 0, 1});
    for (auto& page : m_keyConfigRows.pages)
        for (KeyConfigEntry& e : page) e = placeholder;
    for (const RowText& t : kPage0Rows) {
        const KeyConfigEntry entry = ParseRows(*this, t);
        m_keyConfigRows.pages[0][t.context] = entry;
        m_keyConfigRows.pages[1][t.context] = entry;
    }
    // Runs last because the loop above has already put the page 0 rows of these contexts on page
    // 1; page 0 is not touched here.
    for (const RowText& t : kPage1Differences) m_keyConfigRows.pages[1][t.context] = ParseRows(*this, t);
}
