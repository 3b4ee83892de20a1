// The program's text tables with their built-in texts: one definition per table, in file-table order;
// the composite tables come last. Every element the string table feeds holds a non-empty built-in text
// for its role (a format text with the conversions its readers pass arguments for), so the texts read
// sensibly before the string table is bound and whenever it cannot be used. A copied element starts out
// with its source's text. The binding list and the catalogue of tables are in text_bindings_data.cpp
// and text_catalogue_data.cpp.
#include <cstdint>

#include "src/string_tbl/text_tables.h"

namespace {
// One array backs EmptyText and the kEmptyBuiltin entries in the tables below, so those entries
// hold a valid pointer and not null. It has static storage, so a pointer to it stays good for the
// whole run, whatever happens to a string-table image.
constexpr char kEmptyBuiltin[] = "";
// ReleaseStringTable stores this address, by way of StringTableReleasedText, in elements that
// pointed into an image. The characters lie outside the image, so those elements can still be read
// after the loader's buffer is freed. Meeting these words on screen means a text was read after
// the release.
constexpr char kReleasedBuiltin[] = "string_tbl released!";
// The kB_ arrays are constants and the pointers further down are not: binding changes where a
// pointer looks and never writes to the characters. An array's address is a constant expression,
// so the pointers have their starting values before any start-up code runs, whatever the order of
// other global initialisers.
constexpr char kB_YenUnitText[] = "円";
constexpr char kB_TenThousandUnitText[] = "万";
constexpr char kB_HundredMillionUnitText[] = "億";
// Three arrays with the same word, one for each of PointUnitText1 to PointUnitText3. The tables
// are separate elements and may end up on different strings, so compare such texts by content and
// not by address.
constexpr char kB_PointUnitText1[] = "点";
constexpr char kB_PointUnitText2[] = "点";
constexpr char kB_PointUnitText3[] = "点";
constexpr char kB_PieceUnitText[] = "枚";
constexpr char kB_ShotUnitText[] = "発";
constexpr char kB_PremiumAdventureActiveText[] = "プレミアムアドベンチャー中";
constexpr char kB_PremiumAdventureGoalText[] = "気ままに行きたい所に行き、やりたい事をしよう。";
constexpr char kB_TownNameTexts_0[] = "街";
constexpr char kB_TownNameTexts_1[] = "街外";
constexpr char kB_AvengerBossNameText[] = "復讐者　首領";
constexpr char kB_StateGlyphNotYetText[] = "未";
constexpr char kB_StateGlyphEndedText[] = "終";
constexpr char kB_StateGlyphDoneText[] = "済";
constexpr char kB_StateGlyphCompleteText[] = "完";
constexpr char kB_StateGlyphUpArrowText[] = "↑";
// The four short names start the single name pointers and also rows 0 to 3 of
// ChohanPlayerNameTexts and BowlingPlayerNameTexts, in the same order: Hodan, Sekimon, Torigai,
// Minegawa.
constexpr char kB_HodanNameText[] = "Hodan";
constexpr char kB_SekimonNameText[] = "Sekimon";
constexpr char kB_TorigaiNameText[] = "Torigai";
constexpr char kB_MinegawaNameText[] = "Minegawa";
// The billiards match's messages.
constexpr char kB_BilliardsRerackText[] = "的球を全て落としたので再ラックします。";
// Takes no argument, unlike the two messages after it, which need one string each. It says that
// both players fouled, so no name is called for.
constexpr char kB_BilliardsBothFoulText[] = "両者ともにファールです。";
// One string argument, the player who breaks first. The Japanese particle follows the conversion
// directly, which is fine for the conversion parser: it stops at the s, so the list it gives is
// just "%s".
constexpr char kB_BilliardsFirstPlayerFormatText[] = "%sが先攻です。";
constexpr char kB_BilliardsTurnFormatText[] = "%sの番です。";
constexpr char kB_BilliardsRebreakConfirmText[] = "ブレイクショットをやり直しますか？";
// Group 0 is the low balls and group 1 the high balls; BilliardsGroupTexts keeps this order.
constexpr char kB_BilliardsGroupTexts_0[] = "ローボール";
constexpr char kB_BilliardsGroupTexts_1[] = "ハイボール";
// Four string arguments, filling two lines of "left : right" after a blank line. The arguments run
// left, right, left, right, so both halves of the first line come before those of the second.
constexpr char kB_BilliardsGroupDecidedFormatText[] = "グループが決定しました。\n\n%s : %s\n%s : %s";
// Tells that the player who went first has reached the game score and that the second player now
// plays from the serve. The newline is part of the text, so it fills two lines without any help
// from the reader.
constexpr char kB_BilliardsRaceReachedText[] = "先攻者がゲーム点数に達しました。\n後攻者はサーブから試技を行います。";
constexpr char kB_BilliardsPlaceCueBallText[] = "手球を配置してください";
constexpr char kB_ThinkingText[] = "考え中…";
constexpr char kB_BilliardsChoosePocketText[] = "球を落とすポケットを選択してください。";
// Texts that other tables' elements copy.
constexpr char kB_NoUsableItemText[] = "使える物は持っていない。";
constexpr char kB_UseWhichItemText[] = "何を使おうか。";
constexpr char kB_ConfirmUseItemText[] = "本当に使っていいですか？";
// The three mode titles start their own pointers and also rows 6, 3 and 7 of TitleMenuTexts, in
// the order they stand here.
constexpr char kB_SpecialGamesTitleText[] = "スペシャルゲーム";
constexpr char kB_PremiumAdventureTitleText[] = "プレミアムアドベンチャー";
constexpr char kB_ExtraTitleText[] = "エクストラ";
// Same letters as the short name, in an array of its own, since short and full names are separate
// elements. A table that lists full names has to start from these constants and not from the
// kB_...NameText ones, or its starting text would no longer be that of its source.
constexpr char kB_HodanFullNameText[] = "Hodan";
constexpr char kB_SekimonFullNameText[] = "Sekimon";
constexpr char kB_TorigaiFullNameText[] = "Torigai";
constexpr char kB_MinegawaFullNameText[] = "Minegawa";
// The readings are in hiragana, the next four in katakana and the last four in Latin letters. The
// three sets follow one protagonist order, so an index means the same person in the tables made
// from them.
constexpr char kB_HodanReadingText[] = "ほだん";
constexpr char kB_SekimonReadingText[] = "せきもん";
constexpr char kB_TorigaiReadingText[] = "とりがい";
constexpr char kB_MinegawaReadingText[] = "みねがわ";
constexpr char kB_HodanKatakanaText[] = "ホダン";
constexpr char kB_SekimonKatakanaText[] = "セキモン";
constexpr char kB_TorigaiKatakanaText[] = "トリガイ";
constexpr char kB_MinegawaKatakanaText[] = "ミネガワ";
constexpr char kB_HodanLatinText[] = "Hodan";
constexpr char kB_SekimonLatinText[] = "Sekimon";
constexpr char kB_TorigaiLatinText[] = "Torigai";
constexpr char kB_MinegawaLatinText[] = "Minegawa";
// Two constants with one spelling: the short name starts row 6 of BowlingPlayerNameTexts, the full
// name rows 0 and 14 of KaraokePerformerTexts.
constexpr char kB_TamselNameText[] = "Tamsel";
constexpr char kB_TamselFullNameText[] = "Tamsel";
// The seven full names are used in this order by KaraokePerformerTexts rows 1 to 7,
// DatePartnerFullNameTexts and the first seven rows of DatePartnerSlotTexts. The numbers in the
// names count from 1 while the rows of the last two tables count from 0.
constexpr char kB_DatePartnerFullNameText1[] = "Date partner full name 1";
constexpr char kB_DatePartnerFullNameText2[] = "Date partner full name 2";
constexpr char kB_DatePartnerFullNameText3[] = "Date partner full name 3";
constexpr char kB_DatePartnerFullNameText4[] = "Date partner full name 4";
constexpr char kB_DatePartnerFullNameText5[] = "Date partner full name 5";
constexpr char kB_DatePartnerFullNameText6[] = "Date partner full name 6";
constexpr char kB_DatePartnerFullNameText7[] = "Date partner full name 7";
// Given names, kept apart from the full names because bowling uses these: BowlingPlayerNameTexts
// rows 9 to 15 start from numbers 1 to 7, so the row is the number plus 8.
constexpr char kB_DatePartnerGivenNameText1[] = "Date partner given name 1";
constexpr char kB_DatePartnerGivenNameText2[] = "Date partner given name 2";
constexpr char kB_DatePartnerGivenNameText3[] = "Date partner given name 3";
constexpr char kB_DatePartnerGivenNameText4[] = "Date partner given name 4";
constexpr char kB_DatePartnerGivenNameText5[] = "Date partner given name 5";
constexpr char kB_DatePartnerGivenNameText6[] = "Date partner given name 6";
constexpr char kB_DatePartnerGivenNameText7[] = "Date partner given name 7";
// Shared by KaraokePerformerTexts rows 8 to 10 and BowlingPlayerNameTexts rows 16 to 18, so the
// same partner has a different row in the two tables.
constexpr char kB_KaraokeDuetPartnerText1[] = "Karaoke duet partner 1";
constexpr char kB_KaraokeDuetPartnerText2[] = "Karaoke duet partner 2";
constexpr char kB_KaraokeDuetPartnerText3[] = "Karaoke duet partner 3";
// Full-width digits and letters, not ASCII "1P", so a comparison with the ASCII form fails. Four
// elements start from this array: PlayerOneText, PlayerOneLabelKeyText, row 11 of the golf names
// and row 4 of the bowling names.
constexpr char kB_PlayerOneText[] = "１Ｐ";
constexpr char kB_PlayerTwoText[] = "２Ｐ";
// The titles of the completion pages. Their order here is not the page order: in
// CompletionPageTitleTexts the minigame title is row 5, club 6, locker 0, meal 1, heat action 17
// and weapon craft 2.
constexpr char kB_CompletionMinigameTitleText[] = "Completion minigame title";
constexpr char kB_CompletionClubTitleText[] = "Completion club title";
constexpr char kB_CompletionLockerTitleText[] = "Completion locker title";
// The two area names follow the locker title in LockerCompletionTexts, as rows 1 and 2.
constexpr char kB_LockerAreaNameText1[] = "Locker area name 1";
constexpr char kB_LockerAreaNameText2[] = "Locker area name 2";
constexpr char kB_CompletionMealTitleText[] = "Completion meal title";
constexpr char kB_CompletionHeatActionTitleText[] = "Completion heat action title";
// Starts three elements: the single title, row 2 of CompletionPageTitleTexts and row 0 of
// CraftListHeaderTexts.
constexpr char kB_CompletionWeaponCraftTitleText[] = "Completion weapon craft title";
}  // namespace

// A copy binding may name this pointer as its source. BindStringTable reads the source when it
// runs, so a copied element gets whatever this points at in that moment, not what it pointed at
// when the program started.
const char* EmptyText = kEmptyBuiltin;
// ReleaseStringTable copies this pointer's value into the elements it lets go of. It must
// therefore point at text that outlives the image; pointing it into the image would leave every
// released element dangling once the buffer is freed.
const char* StringTableReleasedText = kReleasedBuiltin;
// Index 0 is yes and 1 is no. This order does not hold across the file: ShogiUndoPromptTexts has
// no before yes, and OichokabuDrawChoiceTexts puts the refusal first, so a cursor index cannot be
// passed from one table to another.
const char* YesNoTexts[2] = {"はい", "いいえ"};
const char* TripleQuestionText = "？？？";
// Nothing usable, which item, and confirm: the same three prompts in the same order as rows 0, 1
// and 2 of the ItemUsePromptTexts tables.
const char* NoUsableItemText = kB_NoUsableItemText;
const char* UseWhichItemText = kB_UseWhichItemText;
const char* ConfirmUseItemText = kB_ConfirmUseItemText;
// The placing prompts mirror the three use prompts above but are literals of their own; no
// composite table below starts from them.
const char* NoPlaceableItemText = "置けそうな物は持っていない。";
const char* PlaceWhichItemText = "何を置こうか。";
const char* ConfirmPlaceItemText = "本当に置いていいですか？";
// One integer, with no padding: 5 gives "5回". ConversionsMatch compares conversions by their
// spelling, so "%d" here and "%2d" in the next text count as different, and a file text that swaps
// them is refused.
const char* TimesCountFormatText = "%d回";
// Pads to two columns: 5 gives " 5回" and 12 gives "12回". Two is a minimum and not a limit, so 100
// still prints in full and is one column wider.
const char* TimesCountPaddedFormatText = "%2d回";
const char* YenUnitText = kB_YenUnitText;
// Marks units of 10,000, and the next text units of 100,000,000. An amount such as 123456789
// splits into 1億 2345万 6789: divide by 100,000,000 first, then the remainder 23456789 by 10,000.
const char* TenThousandUnitText = kB_TenThousandUnitText;
const char* HundredMillionUnitText = kB_HundredMillionUnitText;
// The three point units read alike at the start but are fed one by one. Code that needs a unit
// should keep to its own number, as the words may differ once a table is bound.
const char* PointUnitText1 = kB_PointUnitText1;
const char* PointUnitText2 = kB_PointUnitText2;
const char* PointUnitText3 = kB_PointUnitText3;
// Japanese counters go after the number: this one counts flat things such as chips or sheets, the
// next one shots.
const char* PieceUnitText = kB_PieceUnitText;
const char* ShotUnitText = kB_ShotUnitText;
const char* MoneyLabelText = "所持金";
const char* ChipsLabelText = "チップ";
const char* TipMoneyLabelText = "チップ代";
// Three labels with equal starting words and separate pointers. An edit to one literal does not
// carry over to the other two.
const char* HeldPointsLabelText1 = "所持ポイント";
const char* HeldPointsLabelText2 = "所持ポイント";
const char* HeldPointsLabelText3 = "所持ポイント";
const char* HeldBallsLabelText = "持ち玉";
const char* ArenaPointsLabelText = "闘技場ポイント";
const char* FundsLabelText = "資金";
const char* DojoFundsLabelText = "道場資金";
// Element 0 is the first person, so the index is the shown number minus one. The digits are
// full-width and part of the text, not the result of formatting.
const char* PartnerOrderTexts[4] = {"１人目", "２人目", "３人目", "４人目"};
const char* EmptyValueDashText = "－";
const char* MapScrollHintText = "マップスクロール";
const char* HomeMenuTexts[5] = {"Home menu 0", "Home menu 1", "Home menu 2", "Home menu 3", "Home menu 4"};
const char* CostumeSettingTexts[2] = {"Costume setting 0", "Costume setting 1"};
// Three help lines against two entries in CostumeSettingTexts, so the help index can run one
// further than the setting index. Do not use index 2 on the settings table.
const char* CostumeSettingHelpTexts[3] = {"Costume setting help 0", "Costume setting help 1", "Costume setting help 2"};
// Indices 0 to 30. Entries 7 and 12 point at kEmptyBuiltin but keep their places, because closing
// the gaps would shift every later title by one or two.
const char* RecollectionTitleTexts[31] = {
    "Recollection title 0",
    "Recollection title 1",
    "Recollection title 2",
    "Recollection title 3",
    "Recollection title 4",
    "Recollection title 5",
    "Recollection title 6",
    kEmptyBuiltin,
    "Recollection title 8",
    "Recollection title 9",
    "Recollection title 10",
    "Recollection title 11",
    kEmptyBuiltin,
    "Recollection title 13",
    "Recollection title 14",
    "Recollection title 15",
    "Recollection title 16",
    "Recollection title 17",
    "Recollection title 18",
    "Recollection title 19",
    "Recollection title 20",
    "Recollection title 21",
    "Recollection title 22",
    "Recollection title 23",
    "Recollection title 24",
    "Recollection title 25",
    "Recollection title 26",
    "Recollection title 27",
    "Recollection title 28",
    "Recollection title 29",
    "Recollection title 30",
};
// Chapters are counted from 0 here, so the last valid index is 24. The array carries no length of
// its own for readers that see it as a pointer, and an index of 25 reads past its end.
const char* ChapterTitleTexts[25] = {
    "Chapter title 0",
    "Chapter title 1",
    "Chapter title 2",
    "Chapter title 3",
    "Chapter title 4",
    "Chapter title 5",
    "Chapter title 6",
    "Chapter title 7",
    "Chapter title 8",
    "Chapter title 9",
    "Chapter title 10",
    "Chapter title 11",
    "Chapter title 12",
    "Chapter title 13",
    "Chapter title 14",
    "Chapter title 15",
    "Chapter title 16",
    "Chapter title 17",
    "Chapter title 18",
    "Chapter title 19",
    "Chapter title 20",
    "Chapter title 21",
    "Chapter title 22",
    "Chapter title 23",
    "Chapter title 24",
};
// This message and the next three take one string, the name of the thing gained, lost, repaired or
// refilled. Passing a number where "%s" stands is undefined behaviour, so all four expect ready
// text.
const char* ItemGainedFormatText = "%sを手に入れた";
const char* ItemLostFormatText = "%sを失った";
const char* ItemRepairedFormatText = "%sを修理した";
const char* AmmoRefilledFormatText = "%sの弾を補充した";
// Passes a ready text through the same formatting call as the messages above. A percent sign
// inside the argument is then printed as it is; used as the format itself, that same text would be
// parsed for conversions.
const char* PlainFormatText = "%s";
// The space after the number belongs to the text: 250 gives "経験値 250 ". Whatever is appended next
// is thus already set apart.
const char* ExperiencePointsFormatText = "経験値 %d ";
const char* ArenaPointsFormatText = "闘技場ポイント %d";
// A fixed line break splits the message in two: the box is full, and the goods go back to the coin
// locker.
const char* ItemBoxFullText = "アイテムボックスが一杯で送れませんでした。\n物をコインロッカーに戻します。";
const char* ReturnedToLockerText = "物をコインロッカーに戻しました。";
const char* SentToItemBoxText = "アイテムボックスに物を送りました。";
const char* InventoryFullLockerText = "持ち物がいっぱいです。";
// The part in angle brackets names a button. It holds no percent sign, so it takes no argument and
// comes through formatting unchanged. The second line says that lockers already opened can be
// looked up with that button.
const char* ChooseLockerText = "開ける場所を選択して下さい。\n<Action:Button_R1@Adventure>で開錠済みのロッカーを確認できます。";
const char* EquipmentFullLockerText = "装備品がいっぱいです。";
// One string argument, the thing that may not be used.
const char* ArenaRestrictedFormatText = "%sは使用できません。";
const char* ArenaEntrantsText = "Arena entrants";
const char* ArenaEntryChoiceTexts[2] = {"Arena entry choice 0", "Arena entry choice 1"};
const char* TagPartnerSelectText = "タッグを組むパートナーを選んでください。";
const char* PartnerLabelText = "パートナー";
// One string argument, the partner's name. The space after "%s" is a plain character, since the
// conversion ends at the s; a space directly after a percent sign would instead be read as a flag.
const char* TagPartnerConfirmFormatText = "%s とタッグを組みますか？";
const char* NoTagPartnerText = "現在、タッグパートナーが登録されていません。";
// The ASCII colon is part of the label, so a reader that adds one of its own shows two.
const char* DifficultyLabelText = "難易度:";
const char* ArenaWeaponNameTexts[5] = {
    "Arena weapon name 0",
    "Arena weapon name 1",
    "Arena weapon name 2",
    "Arena weapon name 3",
    "Arena weapon name 4",
};
const char* ArenaTitleNameTexts[10] = {
    "Arena title name 0",
    "Arena title name 1",
    "Arena title name 2",
    "Arena title name 3",
    "Arena title name 4",
    "Arena title name 5",
    "Arena title name 6",
    "Arena title name 7",
    "Arena title name 8",
    "Arena title name 9",
};
const char* ArenaTopTitleText = "Arena top title";
const char* NicknameLabelText = "ニックネーム";
const char* TagTeamLabelText = "Tag team label";
const char* EarnedTitleLabelText = "獲得タイトル";
// Seven entries, as in the Torigai table that follows, so one profile index is in range for both.
const char* HodanFighterProfileTexts[7] = {
    "Hodan fighter profile 0",
    "Hodan fighter profile 1",
    "Hodan fighter profile 2",
    "Hodan fighter profile 3",
    "Hodan fighter profile 4",
    "Hodan fighter profile 5",
    "Hodan fighter profile 6",
};
const char* TorigaiFighterProfileTexts[7] = {
    "Torigai fighter profile 0",
    "Torigai fighter profile 1",
    "Torigai fighter profile 2",
    "Torigai fighter profile 3",
    "Torigai fighter profile 4",
    "Torigai fighter profile 5",
    "Torigai fighter profile 6",
};
const char* HodanTeamNameTexts[2] = {"Hodan team name 0", "Hodan team name 1"};
const char* TorigaiTeamNameTexts[2] = {"Torigai team name 0", "Torigai team name 1"};
const char* ArenaPointKindTexts[2] = {"Arena point kind 0", "Arena point kind 1"};
const char* MoneyAndDepositLabelTexts[2] = {"Money and deposit label 0", "Money and deposit label 1"};
const char* UltimateSkillModeText = "Ultimate skill mode";
const char* UltimateSkillUnknownText = "Ultimate skill unknown";
// Six categories, indices 0 to 5. The mode title and the text for an unknown skill stand apart as
// single pointers and take no index here.
const char* UltimateSkillCategoryTexts[6] = {
    "Ultimate skill category 0",
    "Ultimate skill category 1",
    "Ultimate skill category 2",
    "Ultimate skill category 3",
    "Ultimate skill category 4",
    "Ultimate skill category 5",
};
// Entry 5 points at kEmptyBuiltin: it is there so that the sixth kind is a valid index, while the
// five before it carry a help text.
const char* MissionKindHelpTexts[6] = {
    "Mission kind help 0",
    "Mission kind help 1",
    "Mission kind help 2",
    "Mission kind help 3",
    "Mission kind help 4",
    kEmptyBuiltin,
};
// Numerals for one to ten at indices 0 to 9, so part 3 is read at index 2. There is no entry for
// eleven; MonthNumeralTexts is the table that goes on to twelve.
const char* PartNumeralTexts[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
// Entry 2 points at kEmptyBuiltin between labelled entries. It must stay, or labels 3 to 5 would
// move down by one.
const char* MissionScoreLabelTexts[6] = {
    "Mission score label 0",
    "Mission score label 1",
    kEmptyBuiltin,
    "Mission score label 3",
    "Mission score label 4",
    "Mission score label 5",
};
// The prompt with its button tag, the running state and the cancelled state, in that order. Only
// entry 0 carries a tag, and none of the three takes an argument.
const char* MessageAutoPlayTexts[3] = {"<Action:Button_R3@UI> 自動再生", "自動再生中", "自動再生解除"};
const char* NoSaveDataText = "セーブデータがありません。";
const char* NoSystemDataText = "システムデータがありません。";
const char* NoClearDataText = "クリアデータがありません。";
// Same words as InventoryFullLockerText, in a separate literal behind a separate pointer; a change
// to one leaves the other as it was.
const char* InventoryFullText = "持ち物がいっぱいです。";
const char* PremiumAdventureActiveText = kB_PremiumAdventureActiveText;
const char* PremiumAdventureGoalText = kB_PremiumAdventureGoalText;
const char* FirstAdventureModeText = "First adventure mode";
const char* FirstAdventureGoalText = "First adventure goal";
// Two digits with a leading zero: 3 gives "セーブデータ03" and 12 gives "セーブデータ12". The 0 is a flag and
// the 2 the width, so the conversion is listed as "%02d" and is not equal to "%2d".
const char* SaveDataNumberFormatText = "セーブデータ%02d";
const char* HitmanTargetNameTexts[6] = {
    "Hitman target name 0",
    "Hitman target name 1",
    "Hitman target name 2",
    "Hitman target name 3",
    "Hitman target name 4",
    "Hitman target name 5",
};
const char* TownNameTexts[2] = {kB_TownNameTexts_0, kB_TownNameTexts_1};
// Entry 1 takes one string argument and the other seven take none. The list of conversions belongs
// to an element and not to a table, so a table may mix both kinds, and the reader has to know
// which index needs the argument.
const char* HitRequestLabelTexts[8] = {
    "Hit request label 0",
    "Hit request label 1 %s",
    "Hit request label 2",
    "Hit request label 3",
    "Hit request label 4",
    "Hit request label 5",
    "Hit request label 6",
    "Hit request label 7",
};
const char* HitRequestButtonTexts[4] = {
    "Hit request button 0",
    "Hit request button 1",
    "Hit request button 2",
    "Hit request button 3",
};
const char* HitRequestChoiceTexts[2] = {"Hit request choice 0", "Hit request choice 1"};
const char* HitRequestEmptyTexts[2] = {"Hit request empty 0", "Hit request empty 1"};
const char* AvengerBossNameText = kB_AvengerBossNameText;
const char* SurvivalResultTitleText = "Survival result title";
// Six labels against five formats in BattleResultValueFormatTexts below. Index 5 is valid here and
// out of range there.
const char* BattleResultLabelTexts[6] = {
    "Battle result label 0",
    "Battle result label 1",
    "Battle result label 2",
    "Battle result label 3",
    "Battle result label 4",
    "Battle result label 5",
};
const char* BattleResultValueFormatTexts[5] = {"%9d", "%1.1f", "%9d", "%2d", "%1.1f"};
const char* OrderResultLabelTexts[4] = {
    "Order result label 0",
    "Order result label 1",
    "Order result label 2",
    "Order result label 3",
};
// First round, semi-final and final, each with one string after it. The order is that of
// ArenaRoundTexts, which has the bare round names, so one round index serves both tables.
const char* TournamentRoundFormatTexts[3] = {"一回戦 %s", "準決勝 %s", "決　勝 %s"};
// Entry 0 is the win by knock-out and entry 1 the loss, so a flag that means "lost" fits as the
// index and one that means "won" does not.
const char* BoutOutcomeTexts[2] = {"K.O", "LOSE"};
// The doubled backslash is one character in the text, which Japanese fonts commonly draw as a yen
// sign. It is no escape for printf: the conversion after it is still read, so 5000 gives a
// backslash followed by 5000.
const char* TournamentPrizeFormatTexts[3] = {"\\%d", "\\%d", "\\%d"};
const char* EarnedPopularityLabelText = "Earned popularity label";
const char* TournamentTotalLabelText = "TOTAL";
// The 500 is fixed in the text and only the factor is an argument: 3 prints "500 × 3" behind the
// currency sign. The product is not computed here, and a change of the fee would need this text
// changed as well.
const char* TournamentFeeFormatText = "\\500 × %d";
const char* AllStarTournamentTexts[2] = {"All star tournament 0", "All star tournament 1"};
const char* ChaseFormationTexts[4] = {"Chaseion 0", "Chaseion 1", "Chaseion 2", "Chaseion 3"};
// One entry fewer than ChaseFormationTexts. Index 3 has a long text but no short one, and reading
// it here runs past the end.
const char* ChaseFormationShortTexts[3] = {"Chaseion short 0", "Chaseion short 1", "Chaseion short 2"};
const char* ChaseButtonHintTexts[5] = {
    "Chase button hint 0",
    "Chase button hint 1",
    "Chase button hint 2",
    "Chase button hint 3",
    "Chase button hint 4",
};
const char* ChaseMeterRecoveredText = "Chase meter recovered";
// Entry 3 takes one integer; the three before it are plain labels.
const char* OrderRewardLabelTexts[4] = {
    "Order reward label 0",
    "Order reward label 1",
    "Order reward label 2",
    "Order reward label 3 %d",
};
// Entry 2 is the one with an integer argument. An extra argument given to entries 0 and 1 would be
// ignored by printf, while a missing one for entry 2 is undefined behaviour.
const char* OrderTimeBonusTexts[3] = {"Order time bonus 0", "Order time bonus 1", "Order time bonus 2 %d"};
// A label and its amount text: entry 1 takes an integer, entry 0 nothing. TotalPrizeMoneyTexts
// below is built the same way.
const char* CompleteBonusTexts[2] = {"Complete bonus 0", "Complete bonus 1 %d"};
const char* TotalPrizeMoneyTexts[2] = {"Total prize money 0", "Total prize money 1 %d"};
const char* ExtraContentMenuTexts[2] = {"Extra content menu 0", "Extra content menu 1"};
const char* ConnectTwoControllersText = "Connect two controllers";
const char* ExtraContentHelpTexts[2] = {"Extra content help 0", "Extra content help 1"};
const char* ExtraContentAboutText = "Extra content about";
const char* MapPlaceLabelTexts[2] = {"Map place label 0", "Map place label 1"};
// Entry 0 points at kEmptyBuiltin, so captions proper run from 1 to 48 and a caption number is
// used as the index without subtracting one.
const char* CommandCaptionTexts[49] = {
    kEmptyBuiltin,
    "Command caption 1",
    "Command caption 2",
    "Command caption 3",
    "Command caption 4",
    "Command caption 5",
    "Command caption 6",
    "Command caption 7",
    "Command caption 8",
    "Command caption 9",
    "Command caption 10",
    "Command caption 11",
    "Command caption 12",
    "Command caption 13",
    "Command caption 14",
    "Command caption 15",
    "Command caption 16",
    "Command caption 17",
    "Command caption 18",
    "Command caption 19",
    "Command caption 20",
    "Command caption 21",
    "Command caption 22",
    "Command caption 23",
    "Command caption 24",
    "Command caption 25",
    "Command caption 26",
    "Command caption 27",
    "Command caption 28",
    "Command caption 29",
    "Command caption 30",
    "Command caption 31",
    "Command caption 32",
    "Command caption 33",
    "Command caption 34",
    "Command caption 35",
    "Command caption 36",
    "Command caption 37",
    "Command caption 38",
    "Command caption 39",
    "Command caption 40",
    "Command caption 41",
    "Command caption 42",
    "Command caption 43",
    "Command caption 44",
    "Command caption 45",
    "Command caption 46",
    "Command caption 47",
    "Command caption 48",
};
// Seven entries, the last of them "quit". Code that wants the exit has to use index 6, and a new
// entry put before it moves that index.
const char* DojoMenuTexts[7] = {"練習メニュー設定", "道場主のコメント", "門下生のコメント", "スキル・必殺技設定", "道場状況確認", "施設強化", "やめる"};
// Funds and rank. The words also stand in DojoFundsLabelText and as entry 6 of
// DojoTotalsLabelTexts, each in its own literal.
const char* DojoStatusLabelTexts[2] = {"道場資金", "道場ランク"};
// From first to fifth disciple, so the index is the rank minus one.
const char* DiscipleRankTexts[5] = {"一番弟子", "二番弟子", "三番弟子", "四番弟子", "五番弟子"};
// Entry 0 is the plain heading and entry 1 the value line with one integer: 12 gives "12ターン目". The
// two are used as a pair, but only the second may be formatted with an argument.
const char* TrainingPeriodTexts[2] = {"育成期間", "%dターン目"};
// Nine drills, with the rest at index 8. TrainingScheduleTexts also has nine entries and the same
// word for rest, but there it is index 4, so the two indices are not interchangeable.
const char* PracticeMenuTexts[9] = {"パンチ練習", "キック練習", "グラウンド練習", "筋力トレーニング", "ロードワーク", "ダッシュ", "講義", "調整", "休憩"};
// Entries 5 to 7 are the match slots A to C, whose text says "provisional" in brackets, and entry
// 8 is the tournament challenge.
const char* TrainingScheduleTexts[9] = {
    "スパーリング",
    "自主練習",
    "必殺技伝授",
    "ミーティング",
    "休憩",
    "試合枠A(仮)",
    "試合枠B(仮)",
    "試合枠C(仮)",
    "トーナメント挑戦",
};
// Ten skill names, as many as the special-move names in the next table. The two lists have nothing
// in common but the length: index 0 is a skill here and a throw there.
const char* FighterSkillNameTexts[10] = {
    "男の意地",
    "ラストスパート",
    "スタートダッシュ",
    "気分屋",
    "雑草魂",
    "カラ元気",
    "エンターテイナー",
    "一人立ち",
    "きっとChange myself",
    "信念",
};
const char* FighterSpecialMoveNameTexts[10] = {
    "タイガー・スラム",
    "タイガー・ジャーマンＳＰ",
    "タイガー・スロウ",
    "タイガー・ニーラッシュ",
    "突き破りの極み",
    "顔面追い討ちの極み",
    "パワーラリアットの極み",
    "金網おろしの極み",
    "剛力の極み",
    "タイガー・クラッシュ",
};
const char* EquipSlotsLeftFormatText = "残り装備枠 %d";
// Entry 0 heads the list of skills and entry 1 that of special moves, in the same order as
// FighterSkillNameTexts and FighterSpecialMoveNameTexts stand above.
const char* SkillListTitleTexts[2] = {
    "スキル一覧",
    "必殺技一覧",
};
const char* DojoFacilityStatusText = "道場施設状況";
const char* PracticeLevelText = "練習レベル";
const char* TotalPrizeLabelText = "獲得賞金";
const char* CareerRecordLabelText = "通算成績";
const char* TurnsUsedLabelText = "消費ターン数";
const char* ConqueredMatchLabelText = "制覇マッチ数";
const char* TrainedDisciplesLabelText = "育成済門下生";
const char* ChampionText = "優　勝";
// Wins first, then losses: 12 and 3 give "12勝3敗". Both are plain integers, so a swap of the
// arguments would go unnoticed by the conversion check, which sees "%d %d" either way.
const char* WinLossFormatText = "%d勝%d敗";
// A number of turns used, such as 8 giving "8ターン". Entry 1 of TrainingPeriodTexts looks alike but
// has one more character that makes it "the 8th turn".
const char* TurnCountFormatText = "%dターン";
const char* FacilityUpgradeMenuText = "施設強化メニュー";
// The dot is a plain character before the percent sign. Inside a conversion a dot would start the
// precision, as in "%.1f".
const char* LevelFormatText = "Lv.%d";
const char* ItemCountFormatText = "%d個";
// Six labels for a single disciple, while DojoTotalsLabelTexts below has seven for the whole dojo;
// index 6 is valid only there.
const char* DiscipleResultLabelTexts[6] = {
    "習得スキル数",
    "習得必殺技数",
    "Disciple result label 2",
    "Disciple result label 3",
    "Disciple result label 4",
    "Disciple result label 5",
};
const char* DojoTotalsLabelTexts[7] = {
    "総獲得賞金",
    "通算戦績",
    "総消費ターン数",
    "マッチ制覇率",
    "のべスキル数",
    "のべ必殺技数",
    "道場ランク",
};
const char* TrainingTournamentRoundTexts[3] = {
    "Training tournament round 0",
    "Training tournament round 1",
    "Training tournament round 2",
};
// Neither this text nor the next takes an argument: the dash stands where a count would be. A
// reader that has a number to show needs another text, since a count passed here would be ignored.
const char* DefenceCountText = "防衛回数：-";
const char* MaxDefenceCountText = "最多防衛回数：-";
const char* BattleRatingLabelText = "戦闘評価";
// Entries 1 to 3 end in "×%d" and take a count: 2 heat actions print "ヒートアクション×2". Entries 4 to 7,
// two kinds of defeat and the fame bonus and penalty, take nothing. Entry 0 points at
// kEmptyBuiltin, so rating reasons are numbered from 1.
const char* BattleRatingDetailTexts[8] = {
    kEmptyBuiltin,
    "ヒートアクション×%d",
    "パーフェクト勝利×%d",
    "限界状態での勝利×%d",
    "惨敗",
    "完全敗北",
    "名声レベルボーナス",
    "名声レベルペナルティ",
};
const char* TitleMatchEntryNoticeTexts[3] = {
    "Title match entry notice 0",
    "Title match entry notice 1",
    "Title match entry notice 2",
};
const char* FemaleGuestText = "Female guest";
// Won, and not won in the next pointer. They are two separate pointers and not a pair in an array,
// so the reader chooses between them by a condition and not by an index.
const char* WonStateText = "勝利済";
const char* NotWonStateText = "未勝利";
const char* LevelLabelText = "レベル";
const char* SpecialGameMenuTexts[2] = {"Special game menu 0", "Special game menu 1"};
// Help lines for SpecialGameMenuTexts, matched by index. An entry added to one of the two tables
// needs its partner in the other.
const char* SpecialGameMenuHelpTexts[2] = {"Special game menu help 0", "Special game menu help 1"};
const char* SpecialGameNoItemText = "Special game no item";
const char* VersusGameNameTexts[5] = {
    "Versus game name 0",
    "Versus game name 1",
    "Versus game name 2",
    "Versus game name 3",
    "Versus game name 4",
};
// As many entries as VersusGameNameTexts, so one game index from 0 to 4 picks the name and its
// help.
const char* VersusGameHelpTexts[5] = {
    "Versus game help 0",
    "Versus game help 1",
    "Versus game help 2",
    "Versus game help 3",
    "Versus game help 4",
};
const char* SpecialKaraokeSongTexts[3] = {"Special karaoke song 0", "Special karaoke song 1", "Special karaoke song 2"};
// Three entries, as in the song table above it; this is a short list of its own and not the eleven
// songs of KaraokeSongTitleTexts, whose indices run further.
const char* SpecialKaraokeSongHelpTexts[3] = {
    "Special karaoke song help 0",
    "Special karaoke song help 1",
    "Special karaoke song help 2",
};
const char* VersusCharacterSelectTitleTexts[2] = {"Versus character select title 0", "Versus character select title 1"};
const char* VersusCharacterSelectHelpTexts[2] = {"Versus character select help 0", "Versus character select help 1"};
const char* VersusTwoControllersText = "Versus two controllers";
// Sixteen boards at indices 0 to 15.
const char* NetRankingBoardNameTexts[16] = {
    "Net ranking board name 0",
    "Net ranking board name 1",
    "Net ranking board name 2",
    "Net ranking board name 3",
    "Net ranking board name 4",
    "Net ranking board name 5",
    "Net ranking board name 6",
    "Net ranking board name 7",
    "Net ranking board name 8",
    "Net ranking board name 9",
    "Net ranking board name 10",
    "Net ranking board name 11",
    "Net ranking board name 12",
    "Net ranking board name 13",
    "Net ranking board name 14",
    "Net ranking board name 15",
};
const char* NetRankingErrorText = "Net ranking error";
const char* NetRankingQuitText = "Net ranking quit";
const char* HiddenEntryTexts[2] = {"Hidden entry 0", "Hidden entry 1"};
const char* RankOutsideText = "Rank outside";
const char* RankTallyingText = "Rank tallying";
const char* RankUnregisteredText = "Rank unregistered";
const char* BlogArticleListText = "Blog article list";
const char* BlogPreviousArticleText = "Blog previous article";
const char* BlogNextArticleText = "Blog next article";
const char* BlogThemeText = "Blog theme";
const char* BlogCloseButtonText = "Blog close button";
const char* BlogCloseGlyphText = "Blog close glyph";
const char* BlogCloseText = "Blog close";
const char* BlogTagText = "Blog tag";
const char* BlogMailComposeText = "Blog mail compose";
const char* BlogSenderNameText = "Blog sender name";
const char* NetRankingAgreeButtonTexts[2] = {"Net ranking agree button 0", "Net ranking agree button 1"};
const char* NetRankingConfirmText = "Net ranking confirm";
const char* NetRankingDelayNoteText = "Net ranking delay note";
// Three single characters, parted by spaces. "%c" takes an int that holds one byte, so a Japanese
// character, which needs several bytes in UTF-8, cannot be passed here.
const char* NetRankingBusyFormatText = "Net ranking busy %c %c %c";
const char* NetRankingSentText = "Net ranking sent";
const char* NetRankingReceivedText = "Net ranking received";
const char* NetRankingFailedText = "Net ranking failed";
const char* NetRankingEndText = "Net ranking end";
const char* NoRankingDataText = "No ranking data";
const char* NetRankingDecideGlyphText = "Net ranking decide glyph";
const char* NetRankingDecideText = "Net ranking decide";
const char* NetRankingCloseGlyphText = "Net ranking close glyph";
const char* NetRankingCloseText = "Net ranking close";
const char* BlankRecordTimeText = "Blank record time";
const char* PageDecideGlyphText = "Page decide glyph";
const char* PageBackGlyphText = "Page back glyph";
const char* NetRankingMenuTitleText = "Net ranking menu title";
const char* ResultRecordListTitleText = "Result record list title";
// Eleven labels, one more than the rank letters in the next table, so a label index must not be
// used on ResultRankLetterTexts without a check.
const char* ResultRecordLabelTexts[11] = {
    "Result record label 0",
    "Result record label 1",
    "Result record label 2",
    "Result record label 3",
    "Result record label 4",
    "Result record label 5",
    "Result record label 6",
    "Result record label 7",
    "Result record label 8",
    "Result record label 9",
    "Result record label 10",
};
const char* ResultRankLetterTexts[10] = {
    "Result rank letter 0",
    "Result rank letter 1",
    "Result rank letter 2",
    "Result rank letter 3",
    "Result rank letter 4",
    "Result rank letter 5",
    "Result rank letter 6",
    "Result rank letter 7",
    "Result rank letter 8",
    "Result rank letter 9",
};
// Entry 0 takes an integer and entries 1 to 3 a string. A reader that picks the message by index
// has to pick the type of the argument with it, as an integer read through "%s" would be taken for
// an address.
const char* RewardMessageTexts[4] = {
    "Reward message 0 %d",
    "Reward message 1 %s",
    "Reward message 2 %s",
    "Reward message 3 %s",
};
const char* ClearUnlockMessageTexts[2] = {"Clear unlock message 0", "Clear unlock message 1"};
const char* PremiumCarryOverNoteText = "Premium carry over note";
// Easy to extreme, in rising order. DifficultyHelpTexts has the same four levels in the same
// order, so one difficulty value reads both tables.
const char* DifficultyNameTexts[4] = {"イージー", "ノーマル", "ハード", "エクストリーム"};
// These three titles also appear in TitleMenuTexts. They are pointers of their own, so writing to
// one at run time does not change the menu row; the rows get their new texts when the copy
// bindings run.
const char* SpecialGamesTitleText = kB_SpecialGamesTitleText;
const char* PremiumAdventureTitleText = kB_PremiumAdventureTitleText;
const char* ExtraTitleText = kB_ExtraTitleText;
// Entries 3, 6 and 7 start from the shared mode titles and the other seven are literals. The index
// is shared with TitleMenuHelpTexts, so rows must be added, moved or removed in both tables
// together.
const char* TitleMenuTexts[10] = {
    "ニューゲーム",
    "ロードゲーム",
    "クリアデータから始める",
    kB_PremiumAdventureTitleText,
    "アルティメットチャレンジ",
    "ムービーギャラリー",
    kB_SpecialGamesTitleText,
    kB_ExtraTitleText,
    "オプション",
    "ゲーム終了",
};
// A new start or a continued one, with the matching explanations at the same indices of
// PremiumStartChoiceHelpTexts.
const char* PremiumStartChoiceTexts[2] = {"新しく始める", "続きから始める"};
// One line for each row of TitleMenuTexts. Row 3 here explains the free-roaming mode and so
// belongs to the premium adventure title, row 6 to the special games and row 7 to the extras.
const char* TitleMenuHelpTexts[10] = {
    "新しくゲームを始めます。",
    "セーブデータを読み込んで続きから遊びます。",
    "クリアデータを引き継いで新しくゲームを始めます。",
    "自由に街を歩き回れるモードで遊びます。",
    "アルティメットチャレンジに挑戦します。",
    "ゲーム中のムービーを鑑賞します。",
    "ミニゲームなどを遊びます。",
    "おまけのコンテンツを見ます。",
    "ゲームの各種設定を変更します。",
    "ゲームを終了してデスクトップに戻ります。",
};
const char* PremiumStartChoiceHelpTexts[2] = {"プレミアムアドベンチャーを新しく始めます。", "セーブデータからプレミアムアドベンチャーを始めます。"};
const char* DifficultySelectTitleText = "難易度選択";
// Same order as DifficultyNameTexts, from the level for those who find action hard to the most
// severe one.
const char* DifficultyHelpTexts[4] = {"アクションが苦手な方向けの難易度です。", "標準的な難易度です。", "手応えのある難易度です。", "最も厳しい難易度です。"};
const char* CounterArtNameText = "Counter art name";
const char* CounterArtHelpText = "Counter art help";
// Thirteen names on two source lines; the line break has no meaning, and the second line starts at
// index 7. Entry 0 is the title match and entry 12 the exhibition.
const char* FighterTournamentNameTexts[13] = {
    "タイトルマッチ", "マキシマムGP", "マグナムフォースGP", "ハイパーGP", "ツインドラゴンGP", "タッグマッチGP", "ウェポンマスターGP",
    "ボンバーGP", "バウンディングGP", "ヒートGP", "ブレイクアウトGP", "ストリートファイトGP", "エキシビションT",
};
// The all-star tournament for single fighters and the one for tag teams, kept outside the thirteen
// names above, so they have indices of their own from 0.
const char* FighterAllStarTournamentTexts[2] = {"オールスターＴ．", "オールスタータッグＴ．"};
// The bare round names. The wide space inside the last one keeps it as broad as the
// three-character names above it.
const char* ArenaRoundTexts[3] = {"一回戦", "準決勝", "決　勝"};
const char* ChaseRankingLabelText = "Chase ranking label";
// Units for points, sheets and times at indices 0 to 2. PointUnitText1 to 3 hold the first word
// too, but nothing here is copied from them.
const char* ScoreUnitTexts[5] = {"点", "枚", "回", "Score unit 3", "Score unit 4"};
const char* ListEndText = "List end";
const char* ItemDescriptionLabelText = "Item description label";
const char* OkText = "OK";
const char* BackText = "戻る";
// The dialog buttons are four separate pointers with the words of YesNoTexts and OkText repeated
// as literals, so a dialog can be worded differently from the menus.
const char* DialogYesText = "はい";
const char* DialogNoText = "いいえ";
const char* DialogOkText = "OK";
const char* DialogCancelText = "キャンセル";
const char* QuitGameConfirmText = "ゲームを終了しますか？";
const char* SoundDeviceChangedText = "サウンドデバイスが変更されました。";
const char* SampleRateChangedText = "サンプリングレートが変更されました。";
const char* SkipEventConfirmText = "イベントをスキップしますか？";
const char* OverwriteSaveConfirmText = "セーブデータを上書きしますか？";
const char* DeleteSaveConfirmText = "セーブデータを削除しますか？";
const char* NoSaveDataDialogText = "セーブデータがありません。";
const char* SaveSlotsFullText = "セーブスロットがいっぱいです。";
const char* RestoreDefaultsConfirmText = "初期設定に戻しますか？";
// The one conversion spelled "%i" in this file. It prints an integer just as "%d" does, but
// ConversionsMatch compares the spelling, so a text with "%d" is not equal to it. With 15 the text
// ends in "残り15秒".
const char* KeepDisplaySettingCountdownText = "この設定を保持しますか？（残り%i秒）";
// The same question without the countdown. It takes no argument, so the two cannot be swapped by
// changing the pointer alone.
const char* KeepSettingConfirmText = "この設定を保持しますか？";
// Resets the keys of the current mode, while the next text is about all key settings.
// ClearAllBindingsConfirmText further down is a third case: it removes the assignments and does
// not restore them.
const char* ResetModeBindingsConfirmText = "このモードのキー設定を初期化しますか？";
const char* ResetAllBindingsConfirmText = "全てのキー設定を初期化しますか？";
const char* PauseTitleText = "ポーズ";
const char* QuitToDesktopHelpText = "ゲームを終了してデスクトップに戻ります。";
// Asks before going back to the title, whereas QuitGameConfirmText asks before ending the program;
// the two must not be mixed up when a dialog is built.
const char* ReturnToTitleConfirmText = "タイトル画面に戻りますか？";
const char* EnterNameText = "名前を入力してください";
const char* UnappliedChangesText = "変更が適用されていません。";
const char* ControllerDisconnectedText = "コントローラーの接続が切れました。";
const char* ClearAllBindingsConfirmText = "全てのキー割り当てを解除しますか？";
const char* ContinueText = "コンティニュー";
const char* PlayerOneDeviceSelectText = "Player one device select";
const char* PlayerTwoDeviceSelectText = "Player two device select";
// Indexed by item id, 0 to 1177, with entry 0 on kEmptyBuiltin. Entries 1035 to 1040 hold a "%s"
// and need one string filled in; shown as they stand they would print the conversion itself. The
// other names should be passed as an argument and not as a format.
const char* ItemNameTexts[1178] = {
    kEmptyBuiltin,
    "Item name 1",
    "Item name 2",
    "Item name 3",
    "Item name 4",
    "Item name 5",
    "Item name 6",
    "Item name 7",
    "Item name 8",
    "Item name 9",
    "Item name 10",
    "Item name 11",
    "Item name 12",
    "Item name 13",
    "Item name 14",
    "Item name 15",
    "Item name 16",
    "Item name 17",
    "Item name 18",
    "Item name 19",
    "Item name 20",
    "Item name 21",
    "Item name 22",
    "Item name 23",
    "Item name 24",
    "Item name 25",
    "Item name 26",
    "Item name 27",
    "Item name 28",
    "Item name 29",
    "Item name 30",
    "Item name 31",
    "Item name 32",
    "Item name 33",
    "Item name 34",
    "Item name 35",
    "Item name 36",
    "Item name 37",
    "Item name 38",
    "Item name 39",
    "Item name 40",
    "Item name 41",
    "Item name 42",
    "Item name 43",
    "Item name 44",
    "Item name 45",
    "Item name 46",
    "Item name 47",
    "Item name 48",
    "Item name 49",
    "Item name 50",
    "Item name 51",
    "Item name 52",
    "Item name 53",
    "Item name 54",
    "Item name 55",
    "Item name 56",
    "Item name 57",
    "Item name 58",
    "Item name 59",
    "Item name 60",
    "Item name 61",
    "Item name 62",
    "Item name 63",
    "Item name 64",
    "Item name 65",
    "Item name 66",
    "Item name 67",
    "Item name 68",
    "Item name 69",
    "Item name 70",
    "Item name 71",
    "Item name 72",
    "Item name 73",
    "Item name 74",
    "Item name 75",
    "Item name 76",
    "Item name 77",
    "Item name 78",
    "Item name 79",
    "Item name 80",
    "Item name 81",
    "Item name 82",
    "Item name 83",
    "Item name 84",
    "Item name 85",
    "Item name 86",
    "Item name 87",
    "Item name 88",
    "Item name 89",
    "Item name 90",
    "Item name 91",
    "Item name 92",
    "Item name 93",
    "Item name 94",
    "Item name 95",
    "Item name 96",
    "Item name 97",
    "Item name 98",
    "Item name 99",
    "Item name 100",
    "Item name 101",
    "Item name 102",
    "Item name 103",
    "Item name 104",
    "Item name 105",
    "Item name 106",
    "Item name 107",
    "Item name 108",
    "Item name 109",
    "Item name 110",
    "Item name 111",
    "Item name 112",
    "Item name 113",
    "Item name 114",
    "Item name 115",
    "Item name 116",
    "Item name 117",
    "Item name 118",
    "Item name 119",
    "Item name 120",
    "Item name 121",
    "Item name 122",
    "Item name 123",
    "Item name 124",
    "Item name 125",
    "Item name 126",
    "Item name 127",
    "Item name 128",
    "Item name 129",
    "Item name 130",
    "Item name 131",
    "Item name 132",
    "Item name 133",
    "Item name 134",
    "Item name 135",
    "Item name 136",
    "Item name 137",
    "Item name 138",
    "Item name 139",
    "Item name 140",
    "Item name 141",
    "Item name 142",
    "Item name 143",
    "Item name 144",
    "Item name 145",
    "Item name 146",
    "Item name 147",
    "Item name 148",
    "Item name 149",
    "Item name 150",
    "Item name 151",
    "Item name 152",
    "Item name 153",
    "Item name 154",
    "Item name 155",
    "Item name 156",
    "Item name 157",
    "Item name 158",
    "Item name 159",
    "Item name 160",
    "Item name 161",
    "Item name 162",
    "Item name 163",
    "Item name 164",
    "Item name 165",
    "Item name 166",
    "Item name 167",
    "Item name 168",
    "Item name 169",
    "Item name 170",
    "Item name 171",
    "Item name 172",
    "Item name 173",
    "Item name 174",
    "Item name 175",
    "Item name 176",
    "Item name 177",
    "Item name 178",
    "Item name 179",
    "Item name 180",
    "Item name 181",
    "Item name 182",
    "Item name 183",
    "Item name 184",
    "Item name 185",
    "Item name 186",
    "Item name 187",
    "Item name 188",
    "Item name 189",
    "Item name 190",
    "Item name 191",
    "Item name 192",
    "Item name 193",
    "Item name 194",
    "Item name 195",
    "Item name 196",
    "Item name 197",
    "Item name 198",
    "Item name 199",
    "Item name 200",
    "Item name 201",
    "Item name 202",
    "Item name 203",
    "Item name 204",
    "Item name 205",
    "Item name 206",
    "Item name 207",
    "Item name 208",
    "Item name 209",
    "Item name 210",
    "Item name 211",
    "Item name 212",
    "Item name 213",
    "Item name 214",
    "Item name 215",
    "Item name 216",
    "Item name 217",
    "Item name 218",
    "Item name 219",
    "Item name 220",
    "Item name 221",
    "Item name 222",
    "Item name 223",
    "Item name 224",
    "Item name 225",
    "Item name 226",
    "Item name 227",
    "Item name 228",
    "Item name 229",
    "Item name 230",
    "Item name 231",
    "Item name 232",
    "Item name 233",
    "Item name 234",
    "Item name 235",
    "Item name 236",
    "Item name 237",
    "Item name 238",
    "Item name 239",
    "Item name 240",
    "Item name 241",
    "Item name 242",
    "Item name 243",
    "Item name 244",
    "Item name 245",
    "Item name 246",
    "Item name 247",
    "Item name 248",
    "Item name 249",
    "Item name 250",
    "Item name 251",
    "Item name 252",
    "Item name 253",
    "Item name 254",
    "Item name 255",
    "Item name 256",
    "Item name 257",
    "Item name 258",
    "Item name 259",
    "Item name 260",
    "Item name 261",
    "Item name 262",
    "Item name 263",
    "Item name 264",
    "Item name 265",
    "Item name 266",
    "Item name 267",
    "Item name 268",
    "Item name 269",
    "Item name 270",
    "Item name 271",
    "Item name 272",
    "Item name 273",
    "Item name 274",
    "Item name 275",
    "Item name 276",
    "Item name 277",
    "Item name 278",
    "Item name 279",
    "Item name 280",
    "Item name 281",
    "Item name 282",
    "Item name 283",
    "Item name 284",
    "Item name 285",
    "Item name 286",
    "Item name 287",
    "Item name 288",
    "Item name 289",
    "Item name 290",
    "Item name 291",
    "Item name 292",
    "Item name 293",
    "Item name 294",
    "Item name 295",
    "Item name 296",
    "Item name 297",
    "Item name 298",
    "Item name 299",
    "Item name 300",
    "Item name 301",
    "Item name 302",
    "Item name 303",
    "Item name 304",
    "Item name 305",
    "Item name 306",
    "Item name 307",
    "Item name 308",
    "Item name 309",
    "Item name 310",
    "Item name 311",
    "Item name 312",
    "Item name 313",
    "Item name 314",
    "Item name 315",
    "Item name 316",
    "Item name 317",
    "Item name 318",
    "Item name 319",
    "Item name 320",
    "Item name 321",
    "Item name 322",
    "Item name 323",
    "Item name 324",
    "Item name 325",
    "Item name 326",
    "Item name 327",
    "Item name 328",
    "Item name 329",
    "Item name 330",
    "Item name 331",
    "Item name 332",
    "Item name 333",
    "Item name 334",
    "Item name 335",
    "Item name 336",
    "Item name 337",
    "Item name 338",
    "Item name 339",
    "Item name 340",
    "Item name 341",
    "Item name 342",
    "Item name 343",
    "Item name 344",
    "Item name 345",
    "Item name 346",
    "Item name 347",
    "Item name 348",
    "Item name 349",
    "Item name 350",
    "Item name 351",
    "Item name 352",
    "Item name 353",
    "Item name 354",
    "Item name 355",
    "Item name 356",
    "Item name 357",
    "Item name 358",
    "Item name 359",
    "Item name 360",
    "Item name 361",
    "Item name 362",
    "Item name 363",
    "Item name 364",
    "Item name 365",
    "Item name 366",
    "Item name 367",
    "Item name 368",
    "Item name 369",
    "Item name 370",
    "Item name 371",
    "Item name 372",
    "Item name 373",
    "Item name 374",
    "Item name 375",
    "Item name 376",
    "Item name 377",
    "Item name 378",
    "Item name 379",
    "Item name 380",
    "Item name 381",
    "Item name 382",
    "Item name 383",
    "Item name 384",
    "Item name 385",
    "Item name 386",
    "Item name 387",
    "Item name 388",
    "Item name 389",
    "Item name 390",
    "Item name 391",
    "Item name 392",
    "Item name 393",
    "Item name 394",
    "Item name 395",
    "Item name 396",
    "Item name 397",
    "Item name 398",
    "Item name 399",
    "Item name 400",
    "Item name 401",
    "Item name 402",
    "Item name 403",
    "Item name 404",
    "Item name 405",
    "Item name 406",
    "Item name 407",
    "Item name 408",
    "Item name 409",
    "Item name 410",
    "Item name 411",
    "Item name 412",
    "Item name 413",
    "Item name 414",
    "Item name 415",
    "Item name 416",
    "Item name 417",
    "Item name 418",
    "Item name 419",
    "Item name 420",
    "Item name 421",
    "Item name 422",
    "Item name 423",
    "Item name 424",
    "Item name 425",
    "Item name 426",
    "Item name 427",
    "Item name 428",
    "Item name 429",
    "Item name 430",
    "Item name 431",
    "Item name 432",
    "Item name 433",
    "Item name 434",
    "Item name 435",
    "Item name 436",
    "Item name 437",
    "Item name 438",
    "Item name 439",
    "Item name 440",
    "Item name 441",
    "Item name 442",
    "Item name 443",
    "Item name 444",
    "Item name 445",
    "Item name 446",
    "Item name 447",
    "Item name 448",
    "Item name 449",
    "Item name 450",
    "Item name 451",
    "Item name 452",
    "Item name 453",
    "Item name 454",
    "Item name 455",
    "Item name 456",
    "Item name 457",
    "Item name 458",
    "Item name 459",
    "Item name 460",
    "Item name 461",
    "Item name 462",
    "Item name 463",
    "Item name 464",
    "Item name 465",
    "Item name 466",
    "Item name 467",
    "Item name 468",
    "Item name 469",
    "Item name 470",
    "Item name 471",
    "Item name 472",
    "Item name 473",
    "Item name 474",
    "Item name 475",
    "Item name 476",
    "Item name 477",
    "Item name 478",
    "Item name 479",
    "Item name 480",
    "Item name 481",
    "Item name 482",
    "Item name 483",
    "Item name 484",
    "Item name 485",
    "Item name 486",
    "Item name 487",
    "Item name 488",
    "Item name 489",
    "Item name 490",
    "Item name 491",
    "Item name 492",
    "Item name 493",
    "Item name 494",
    "Item name 495",
    "Item name 496",
    "Item name 497",
    "Item name 498",
    "Item name 499",
    "Item name 500",
    "Item name 501",
    "Item name 502",
    "Item name 503",
    "Item name 504",
    "Item name 505",
    "Item name 506",
    "Item name 507",
    "Item name 508",
    "Item name 509",
    "Item name 510",
    "Item name 511",
    "Item name 512",
    "Item name 513",
    "Item name 514",
    "Item name 515",
    "Item name 516",
    "Item name 517",
    "Item name 518",
    "Item name 519",
    "Item name 520",
    "Item name 521",
    "Item name 522",
    "Item name 523",
    "Item name 524",
    "Item name 525",
    "Item name 526",
    "Item name 527",
    "Item name 528",
    "Item name 529",
    "Item name 530",
    "Item name 531",
    "Item name 532",
    "Item name 533",
    "Item name 534",
    "Item name 535",
    "Item name 536",
    "Item name 537",
    "Item name 538",
    "Item name 539",
    "Item name 540",
    "Item name 541",
    "Item name 542",
    "Item name 543",
    "Item name 544",
    "Item name 545",
    "Item name 546",
    "Item name 547",
    "Item name 548",
    "Item name 549",
    "Item name 550",
    "Item name 551",
    "Item name 552",
    "Item name 553",
    "Item name 554",
    "Item name 555",
    "Item name 556",
    "Item name 557",
    "Item name 558",
    "Item name 559",
    "Item name 560",
    "Item name 561",
    "Item name 562",
    "Item name 563",
    "Item name 564",
    "Item name 565",
    "Item name 566",
    "Item name 567",
    "Item name 568",
    "Item name 569",
    "Item name 570",
    "Item name 571",
    "Item name 572",
    "Item name 573",
    "Item name 574",
    "Item name 575",
    "Item name 576",
    "Item name 577",
    "Item name 578",
    "Item name 579",
    "Item name 580",
    "Item name 581",
    "Item name 582",
    "Item name 583",
    "Item name 584",
    "Item name 585",
    "Item name 586",
    "Item name 587",
    "Item name 588",
    "Item name 589",
    "Item name 590",
    "Item name 591",
    "Item name 592",
    "Item name 593",
    "Item name 594",
    "Item name 595",
    "Item name 596",
    "Item name 597",
    "Item name 598",
    "Item name 599",
    "Item name 600",
    "Item name 601",
    "Item name 602",
    "Item name 603",
    "Item name 604",
    "Item name 605",
    "Item name 606",
    "Item name 607",
    "Item name 608",
    "Item name 609",
    "Item name 610",
    "Item name 611",
    "Item name 612",
    "Item name 613",
    "Item name 614",
    "Item name 615",
    "Item name 616",
    "Item name 617",
    "Item name 618",
    "Item name 619",
    "Item name 620",
    "Item name 621",
    "Item name 622",
    "Item name 623",
    "Item name 624",
    "Item name 625",
    "Item name 626",
    "Item name 627",
    "Item name 628",
    "Item name 629",
    "Item name 630",
    "Item name 631",
    "Item name 632",
    "Item name 633",
    "Item name 634",
    "Item name 635",
    "Item name 636",
    "Item name 637",
    "Item name 638",
    "Item name 639",
    "Item name 640",
    "Item name 641",
    "Item name 642",
    "Item name 643",
    "Item name 644",
    "Item name 645",
    "Item name 646",
    "Item name 647",
    "Item name 648",
    "Item name 649",
    "Item name 650",
    "Item name 651",
    "Item name 652",
    "Item name 653",
    "Item name 654",
    "Item name 655",
    "Item name 656",
    "Item name 657",
    "Item name 658",
    "Item name 659",
    "Item name 660",
    "Item name 661",
    "Item name 662",
    "Item name 663",
    "Item name 664",
    "Item name 665",
    "Item name 666",
    "Item name 667",
    "Item name 668",
    "Item name 669",
    "Item name 670",
    "Item name 671",
    "Item name 672",
    "Item name 673",
    "Item name 674",
    "Item name 675",
    "Item name 676",
    "Item name 677",
    "Item name 678",
    "Item name 679",
    "Item name 680",
    "Item name 681",
    "Item name 682",
    "Item name 683",
    "Item name 684",
    "Item name 685",
    "Item name 686",
    "Item name 687",
    "Item name 688",
    "Item name 689",
    "Item name 690",
    "Item name 691",
    "Item name 692",
    "Item name 693",
    "Item name 694",
    "Item name 695",
    "Item name 696",
    "Item name 697",
    "Item name 698",
    "Item name 699",
    "Item name 700",
    "Item name 701",
    "Item name 702",
    "Item name 703",
    "Item name 704",
    "Item name 705",
    "Item name 706",
    "Item name 707",
    "Item name 708",
    "Item name 709",
    "Item name 710",
    "Item name 711",
    "Item name 712",
    "Item name 713",
    "Item name 714",
    "Item name 715",
    "Item name 716",
    "Item name 717",
    "Item name 718",
    "Item name 719",
    "Item name 720",
    "Item name 721",
    "Item name 722",
    "Item name 723",
    "Item name 724",
    "Item name 725",
    "Item name 726",
    "Item name 727",
    "Item name 728",
    "Item name 729",
    "Item name 730",
    "Item name 731",
    "Item name 732",
    "Item name 733",
    "Item name 734",
    "Item name 735",
    "Item name 736",
    "Item name 737",
    "Item name 738",
    "Item name 739",
    "Item name 740",
    "Item name 741",
    "Item name 742",
    "Item name 743",
    "Item name 744",
    "Item name 745",
    "Item name 746",
    "Item name 747",
    "Item name 748",
    "Item name 749",
    "Item name 750",
    "Item name 751",
    "Item name 752",
    "Item name 753",
    "Item name 754",
    "Item name 755",
    "Item name 756",
    "Item name 757",
    "Item name 758",
    "Item name 759",
    "Item name 760",
    "Item name 761",
    "Item name 762",
    "Item name 763",
    "Item name 764",
    "Item name 765",
    "Item name 766",
    "Item name 767",
    "Item name 768",
    "Item name 769",
    "Item name 770",
    "Item name 771",
    "Item name 772",
    "Item name 773",
    "Item name 774",
    "Item name 775",
    "Item name 776",
    "Item name 777",
    "Item name 778",
    "Item name 779",
    "Item name 780",
    "Item name 781",
    "Item name 782",
    "Item name 783",
    "Item name 784",
    "Item name 785",
    "Item name 786",
    "Item name 787",
    "Item name 788",
    "Item name 789",
    "Item name 790",
    "Item name 791",
    "Item name 792",
    "Item name 793",
    "Item name 794",
    "Item name 795",
    "Item name 796",
    "Item name 797",
    "Item name 798",
    "Item name 799",
    "Item name 800",
    "Item name 801",
    "Item name 802",
    "Item name 803",
    "Item name 804",
    "Item name 805",
    "Item name 806",
    "Item name 807",
    "Item name 808",
    "Item name 809",
    "Item name 810",
    "Item name 811",
    "Item name 812",
    "Item name 813",
    "Item name 814",
    "Item name 815",
    "Item name 816",
    "Item name 817",
    "Item name 818",
    "Item name 819",
    "Item name 820",
    "Item name 821",
    "Item name 822",
    "Item name 823",
    "Item name 824",
    "Item name 825",
    "Item name 826",
    "Item name 827",
    "Item name 828",
    "Item name 829",
    "Item name 830",
    "Item name 831",
    "Item name 832",
    "Item name 833",
    "Item name 834",
    "Item name 835",
    "Item name 836",
    "Item name 837",
    "Item name 838",
    "Item name 839",
    "Item name 840",
    "Item name 841",
    "Item name 842",
    "Item name 843",
    "Item name 844",
    "Item name 845",
    "Item name 846",
    "Item name 847",
    "Item name 848",
    "Item name 849",
    "Item name 850",
    "Item name 851",
    "Item name 852",
    "Item name 853",
    "Item name 854",
    "Item name 855",
    "Item name 856",
    "Item name 857",
    "Item name 858",
    "Item name 859",
    "Item name 860",
    "Item name 861",
    "Item name 862",
    "Item name 863",
    "Item name 864",
    "Item name 865",
    "Item name 866",
    "Item name 867",
    "Item name 868",
    "Item name 869",
    "Item name 870",
    "Item name 871",
    "Item name 872",
    "Item name 873",
    "Item name 874",
    "Item name 875",
    "Item name 876",
    "Item name 877",
    "Item name 878",
    "Item name 879",
    "Item name 880",
    "Item name 881",
    "Item name 882",
    "Item name 883",
    "Item name 884",
    "Item name 885",
    "Item name 886",
    "Item name 887",
    "Item name 888",
    "Item name 889",
    "Item name 890",
    "Item name 891",
    "Item name 892",
    "Item name 893",
    "Item name 894",
    "Item name 895",
    "Item name 896",
    "Item name 897",
    "Item name 898",
    "Item name 899",
    "Item name 900",
    "Item name 901",
    "Item name 902",
    "Item name 903",
    "Item name 904",
    "Item name 905",
    "Item name 906",
    "Item name 907",
    "Item name 908",
    "Item name 909",
    "Item name 910",
    "Item name 911",
    "Item name 912",
    "Item name 913",
    "Item name 914",
    "Item name 915",
    "Item name 916",
    "Item name 917",
    "Item name 918",
    "Item name 919",
    "Item name 920",
    "Item name 921",
    "Item name 922",
    "Item name 923",
    "Item name 924",
    "Item name 925",
    "Item name 926",
    "Item name 927",
    "Item name 928",
    "Item name 929",
    "Item name 930",
    "Item name 931",
    "Item name 932",
    "Item name 933",
    "Item name 934",
    "Item name 935",
    "Item name 936",
    "Item name 937",
    "Item name 938",
    "Item name 939",
    "Item name 940",
    "Item name 941",
    "Item name 942",
    "Item name 943",
    "Item name 944",
    "Item name 945",
    "Item name 946",
    "Item name 947",
    "Item name 948",
    "Item name 949",
    "Item name 950",
    "Item name 951",
    "Item name 952",
    "Item name 953",
    "Item name 954",
    "Item name 955",
    "Item name 956",
    "Item name 957",
    "Item name 958",
    "Item name 959",
    "Item name 960",
    "Item name 961",
    "Item name 962",
    "Item name 963",
    "Item name 964",
    "Item name 965",
    "Item name 966",
    "Item name 967",
    "Item name 968",
    "Item name 969",
    "Item name 970",
    "Item name 971",
    "Item name 972",
    "Item name 973",
    "Item name 974",
    "Item name 975",
    "Item name 976",
    "Item name 977",
    "Item name 978",
    "Item name 979",
    "Item name 980",
    "Item name 981",
    "Item name 982",
    "Item name 983",
    "Item name 984",
    "Item name 985",
    "Item name 986",
    "Item name 987",
    "Item name 988",
    "Item name 989",
    "Item name 990",
    "Item name 991",
    "Item name 992",
    "Item name 993",
    "Item name 994",
    "Item name 995",
    "Item name 996",
    "Item name 997",
    "Item name 998",
    "Item name 999",
    "Item name 1000",
    "Item name 1001",
    "Item name 1002",
    "Item name 1003",
    "Item name 1004",
    "Item name 1005",
    "Item name 1006",
    "Item name 1007",
    "Item name 1008",
    "Item name 1009",
    "Item name 1010",
    "Item name 1011",
    "Item name 1012",
    "Item name 1013",
    "Item name 1014",
    "Item name 1015",
    "Item name 1016",
    "Item name 1017",
    "Item name 1018",
    "Item name 1019",
    "Item name 1020",
    "Item name 1021",
    "Item name 1022",
    "Item name 1023",
    "Item name 1024",
    "Item name 1025",
    "Item name 1026",
    "Item name 1027",
    "Item name 1028",
    "Item name 1029",
    "Item name 1030",
    "Item name 1031",
    "Item name 1032",
    "Item name 1033",
    "Item name 1034",
    "Item name 1035 %s",
    "Item name 1036 %s",
    "Item name 1037 %s",
    "Item name 1038 %s",
    "Item name 1039 %s",
    "Item name 1040 %s",
    "Item name 1041",
    "Item name 1042",
    "Item name 1043",
    "Item name 1044",
    "Item name 1045",
    "Item name 1046",
    "Item name 1047",
    "Item name 1048",
    "Item name 1049",
    "Item name 1050",
    "Item name 1051",
    "Item name 1052",
    "Item name 1053",
    "Item name 1054",
    "Item name 1055",
    "Item name 1056",
    "Item name 1057",
    "Item name 1058",
    "Item name 1059",
    "Item name 1060",
    "Item name 1061",
    "Item name 1062",
    "Item name 1063",
    "Item name 1064",
    "Item name 1065",
    "Item name 1066",
    "Item name 1067",
    "Item name 1068",
    "Item name 1069",
    "Item name 1070",
    "Item name 1071",
    "Item name 1072",
    "Item name 1073",
    "Item name 1074",
    "Item name 1075",
    "Item name 1076",
    "Item name 1077",
    "Item name 1078",
    "Item name 1079",
    "Item name 1080",
    "Item name 1081",
    "Item name 1082",
    "Item name 1083",
    "Item name 1084",
    "Item name 1085",
    "Item name 1086",
    "Item name 1087",
    "Item name 1088",
    "Item name 1089",
    "Item name 1090",
    "Item name 1091",
    "Item name 1092",
    "Item name 1093",
    "Item name 1094",
    "Item name 1095",
    "Item name 1096",
    "Item name 1097",
    "Item name 1098",
    "Item name 1099",
    "Item name 1100",
    "Item name 1101",
    "Item name 1102",
    "Item name 1103",
    "Item name 1104",
    "Item name 1105",
    "Item name 1106",
    "Item name 1107",
    "Item name 1108",
    "Item name 1109",
    "Item name 1110",
    "Item name 1111",
    "Item name 1112",
    "Item name 1113",
    "Item name 1114",
    "Item name 1115",
    "Item name 1116",
    "Item name 1117",
    "Item name 1118",
    "Item name 1119",
    "Item name 1120",
    "Item name 1121",
    "Item name 1122",
    "Item name 1123",
    "Item name 1124",
    "Item name 1125",
    "Item name 1126",
    "Item name 1127",
    "Item name 1128",
    "Item name 1129",
    "Item name 1130",
    "Item name 1131",
    "Item name 1132",
    "Item name 1133",
    "Item name 1134",
    "Item name 1135",
    "Item name 1136",
    "Item name 1137",
    "Item name 1138",
    "Item name 1139",
    "Item name 1140",
    "Item name 1141",
    "Item name 1142",
    "Item name 1143",
    "Item name 1144",
    "Item name 1145",
    "Item name 1146",
    "Item name 1147",
    "Item name 1148",
    "Item name 1149",
    "Item name 1150",
    "Item name 1151",
    "Item name 1152",
    "Item name 1153",
    "Item name 1154",
    "Item name 1155",
    "Item name 1156",
    "Item name 1157",
    "Item name 1158",
    "Item name 1159",
    "Item name 1160",
    "Item name 1161",
    "Item name 1162",
    "Item name 1163",
    "Item name 1164",
    "Item name 1165",
    "Item name 1166",
    "Item name 1167",
    "Item name 1168",
    "Item name 1169",
    "Item name 1170",
    "Item name 1171",
    "Item name 1172",
    "Item name 1173",
    "Item name 1174",
    "Item name 1175",
    "Item name 1176",
    "Item name 1177",
};
// Thirteen opponents at indices 0 to 12.
const char* CasinoOpponentNameTexts[13] = {
    "Casino opponent name 0",
    "Casino opponent name 1",
    "Casino opponent name 2",
    "Casino opponent name 3",
    "Casino opponent name 4",
    "Casino opponent name 5",
    "Casino opponent name 6",
    "Casino opponent name 7",
    "Casino opponent name 8",
    "Casino opponent name 9",
    "Casino opponent name 10",
    "Casino opponent name 11",
    "Casino opponent name 12",
};
// The three stage names are tags in angle brackets and not the names themselves. They contain no
// percent sign, so the conversion parser lists nothing for them and formatting leaves the tag
// whole for whoever replaces it.
const char* HostessAStageNameText = "<Name:ホステスA：源氏名>";
const char* HostessBStageNameText = "<Name:ホステスB：源氏名>";
const char* HostessCStageNameText = "<Name:ホステスC：源氏名>";
const char* ClubTrainingHostessNameText = "Club training hostess name";
const char* ClubTrainingRivalNameText = "Club training rival name";
const char* SubstitutionPrefixText = "Substitution prefix";
const char* StrayCatAText = "Stray cat a";
const char* StrayCatBText = "Stray cat b";
const char* BabyText = "Baby";
// Hand, body and accessory slots as three separate pointers; there is no table to index by slot
// number here.
const char* EquipSlotHandText = "Equip slot hand";
const char* EquipSlotBodyText = "Equip slot body";
const char* EquipSlotAccessoryText = "Equip slot accessory";
const char* StateGlyphNotYetText = kB_StateGlyphNotYetText;
const char* StateGlyphEndedText = kB_StateGlyphEndedText;
const char* StateGlyphDoneText = kB_StateGlyphDoneText;
const char* StateGlyphCompleteText = kB_StateGlyphCompleteText;
const char* StateGlyphUpArrowText = kB_StateGlyphUpArrowText;
// Eleven songs. KaraokeSongIntroTexts has six entries, so a song index from 6 to 10 has a title
// but no intro at the same position.
const char* KaraokeSongTitleTexts[11] = {
    "Karaoke song title 0",
    "Karaoke song title 1",
    "Karaoke song title 2",
    "Karaoke song title 3",
    "Karaoke song title 4",
    "Karaoke song title 5",
    "Karaoke song title 6",
    "Karaoke song title 7",
    "Karaoke song title 8",
    "Karaoke song title 9",
    "Karaoke song title 10",
};
// Entry 0 takes three integers: times sung, last score and best score. Entry 1 is the form for a
// song never sung, with 0 and "none" written out. Passing the three numbers to entry 1 as well
// does no harm, since printf ignores arguments beyond those its format uses.
const char* KaraokeSongRecordFormatTexts[2] = {
    "歌唱回数:%d回 前回得点:%d 最高得点:%d",
    "歌唱回数:0回 前回得点:なし 最高得点:なし",
};
const char* KaraokeSongIntroTexts[6] = {
    "Karaoke song intro 0",
    "Karaoke song intro 1",
    "Karaoke song intro 2",
    "Karaoke song intro 3",
    "Karaoke song intro 4",
    "Karaoke song intro 5",
};
// Six rank titles, the same number as the intros above, though one is chosen by rank and the other
// by song.
const char* KaraokeRankTitleTexts[6] = {
    "Karaoke rank title 0",
    "Karaoke rank title 1",
    "Karaoke rank title 2",
    "Karaoke rank title 3",
    "Karaoke rank title 4",
    "Karaoke rank title 5",
};
const char* KaraokeStyleTexts[2] = {"Karaoke style 0", "Karaoke style 1"};
const char* KaraokePitchTexts[2] = {"Karaoke pitch 0", "Karaoke pitch 1"};
// Entries 1 to 3 are the judgements from best to worst, GREAT!, GOOD and BAD. They start at 1
// because entry 0 is another label, so a judgement counted from 0 needs one added.
const char* KaraokeScoreLabelTexts[7] = {
    "Karaoke score label 0",
    "GREAT!",
    "GOOD",
    "BAD",
    "Karaoke score label 4",
    "Karaoke score label 5",
    "Karaoke score label 6",
};
const char* ShogiPlayModeTexts[2] = {"Shogi play mode 0", "Shogi play mode 1"};
const char* ShogiNotWonText = "Shogi not won";
// Thirty-two grades at indices 0 to 31.
const char* ShogiGradeTexts[32] = {
    "Shogi grade 0",
    "Shogi grade 1",
    "Shogi grade 2",
    "Shogi grade 3",
    "Shogi grade 4",
    "Shogi grade 5",
    "Shogi grade 6",
    "Shogi grade 7",
    "Shogi grade 8",
    "Shogi grade 9",
    "Shogi grade 10",
    "Shogi grade 11",
    "Shogi grade 12",
    "Shogi grade 13",
    "Shogi grade 14",
    "Shogi grade 15",
    "Shogi grade 16",
    "Shogi grade 17",
    "Shogi grade 18",
    "Shogi grade 19",
    "Shogi grade 20",
    "Shogi grade 21",
    "Shogi grade 22",
    "Shogi grade 23",
    "Shogi grade 24",
    "Shogi grade 25",
    "Shogi grade 26",
    "Shogi grade 27",
    "Shogi grade 28",
    "Shogi grade 29",
    "Shogi grade 30",
    "Shogi grade 31",
};
const char* ShogiTrialNameTexts[11] = {
    "Shogi trial name 0",
    "Shogi trial name 1",
    "Shogi trial name 2",
    "Shogi trial name 3",
    "Shogi trial name 4",
    "Shogi trial name 5",
    "Shogi trial name 6",
    "Shogi trial name 7",
    "Shogi trial name 8",
    "Shogi trial name 9",
    "Shogi trial name 10",
};
// Even, odd, a guess at one die and a guess at both dice. The first two agree with
// ChohanOddEvenTexts, so a bet kind of 0 or 1 may be used there too, but 2 and 3 may not.
const char* ChohanBetKindTexts[4] = {"丁", "半", "１つの出目予想", "２つの出目予想"};
// Even comes first, so the sum of the dice modulo 2 is the index: 3 and 4 make 7, which is 1, odd.
const char* ChohanOddEvenTexts[2] = {"丁", "半"};
const char* ChohanContinueChoiceTexts[2] = {"Chohan continue choice 0", "Chohan continue choice 1"};
// Yes at 0 and no at 1, as in YesNoTexts, but in literals of its own.
const char* ChohanYesNoTexts[2] = {"はい", "いいえ"};
const char* GamblerWinReactionTexts[8] = {
    "Gambler win reaction 0",
    "Gambler win reaction 1",
    "Gambler win reaction 2",
    "Gambler win reaction 3",
    "Gambler win reaction 4",
    "Gambler win reaction 5",
    "Gambler win reaction 6",
    "Gambler win reaction 7",
};
// Eight taunts, like the eight win reactions before them, so one gambler or mood index from 0 to 7
// is in range for both tables.
const char* GamblerTauntTexts[8] = {
    "Gambler taunt 0",
    "Gambler taunt 1",
    "Gambler taunt 2",
    "Gambler taunt 3",
    "Gambler taunt 4",
    "Gambler taunt 5",
    "Gambler taunt 6",
    "Gambler taunt 7",
};
// One integer, the number of the round or of the rounds played. KoiKoiRoundsFormatText has the
// same words in a literal of its own.
const char* RoundsOfFormatText = "%d回戦";
const char* BetPointLabelTexts[3] = {"Bet point label 0", "Bet point label 1", "Bet point label 2"};
const char* BetStatusLabelText = "賭け状況";
// A head count, then a number set right in five columns: 3 and 250 give "3人" and three spaces
// before 250. One of the spaces is the literal one between the conversions and the other two are
// padding.
const char* BettorsFormatText = "%d人 %5d";
// The point formats are numbered over several games. Numbers 1, 3 and 4 are equal at the start,
// number 2 pads to two columns and number 5 ends in a Latin P.
const char* PointsFormatText1 = "%d点";
const char* CurrentWinPointsLabelText = "現在の勝ち点";
// To promote is index 0 and not to promote is index 1, so a flag that means "promote" has to be
// turned round before it is used as the index.
const char* ShogiPromoteChoiceTexts[2] = {"成る", "成らない"};
// Entry 0 asks whether to take a move back, entry 3 asks it after a mate and entry 4 after the
// allowed moves have run out. The answers stand between them, with no at 1 and yes at 2: the
// reverse of YesNoTexts, and offset by one.
const char* ShogiUndoPromptTexts[5] = {
    "待ったを使いますか？",
    "いいえ",
    "はい",
    "詰みです　待ったを使いますか？",
    "手数内に終わりませんでした。待ったを使いますか？",
};
// The course of the opening: the toss is announced, the pieces are stopped with the button, then
// entry 2 or 3 tells the result. Entries 4 and 5 open a game with the player first or second.
// Entry 6 is for mate problems and alone takes an argument, the number of moves allowed.
const char* ShogiOpeningTexts[7] = {
    "先手/後手を決める為に振り駒を行います",
    "<Action:Button_Cross@Shogi>を押して駒を止めて下さい",
    "「歩」が多いのであなたの先手です",
    "「と」が多いので相手の先手です",
    "あなたの先手で始めます",
    "あなたの後手で始めます",
    "%d手以内に詰めてください",
};
const char* ShogiOpponentReactionTexts[6] = {"も、もう限界・・・", "ははっ！ しくじったな！", "全部読めていた！", "くっ・・・キビシイ", "このままでは・・・", "う～ん"};
// Six reactions, the same count as for the opponent above.
const char* ShogiAdviserReactionTexts[6] = {
    "Shogi adviser reaction 0",
    "Shogi adviser reaction 1",
    "Shogi adviser reaction 2",
    "Shogi adviser reaction 3",
    "Shogi adviser reaction 4",
    "Shogi adviser reaction 5",
};
const char* ShogiRuleMenuTexts[4] = {
    "Shogi rule menu 0",
    "Shogi rule menu 1",
    "Shogi rule menu 2",
    "Shogi rule menu 3",
};
// Take-back and time allowance at 0 and 1. The word for take-back also stands at index 2 of
// ShogiOpponentSetupTexts, so the setting has a different index there.
const char* ShogiSetupLabelTexts[3] = {"待った", "持ち時間", "Shogi setup label 2"};
// Entries 0 to 2 name the first, second and third throw. Entries 3 and 4 are outcomes: no score,
// and a die that left the bowl. A throw counter must therefore stop at 2, since the next step
// would show an outcome.
const char* DiceThrowTexts[5] = {"一投目", "二投目", "三投目", "出目なし", "ションベン"};
// Five forms with different arguments: entry 0 takes one string, entry 1 two strings, entry 2 and
// entry 4 one integer. In entry 2 the move number is set right in three columns, so 7 gets two
// spaces before it. Check the index before choosing the arguments.
const char* ShogiMoveFormatTexts[5] = {
    "　　%s",
    "%s　　%s",
    "%3d手目",
    "Shogi move 3",
    "残り手数　%d手",
};
// Style, handicap and take-back are labels; entry 3 is the question whom to play. It begins with a
// newline, so it leaves a line free when it is printed after other text.
const char* ShogiOpponentSetupTexts[4] = {
    "棋風",
    "手加減",
    "待った",
    "\n誰と対局しますか？",
};
// The lines of the bill from top to bottom: heading, set fee, nomination fee, food and drink,
// service, total. Entry 0 is no amount, so the charges start at index 1.
const char* ClubBillTexts[6] = {
    "領収書",
    "セット料金",
    "指名料金",
    "飲食料金",
    "サービス料金",
    "合計",
};
// Names a rule about both viewing hands together; KoiKoiFlowerViewingText and
// KoiKoiMoonViewingText below name the hands singly and in the other order.
const char* KoiKoiSakeRuleText = "月見酒・花見酒";
const char* KoiKoiCountLabelText = "回数";
// Takes the month as an integer, so 8 gives "8月". The next text is equal to it, but
// MonthFormatText3 is a bare "%s": the number in the name does not promise the same argument type.
const char* MonthFormatText1 = "%d月";
const char* MonthFormatText2 = "%d月";
// Expects a string, for instance a month already written out. Giving it the integer that the two
// formats above take would make printf read that number as an address.
const char* MonthFormatText3 = "%s";
// Two columns for the score, so 5 and 12 line up under each other. The next two formats do not
// pad.
const char* PointsFormatText2 = "%2d点";
const char* PointsFormatText3 = "%d点";
const char* PointsFormatText4 = "%d点";
// The number stands between two literal spaces: 24 gives "合計 24 点".
const char* TotalPointsFormatText = "合計 %d 点";
// The hands made of bright cards, five, four, four with the rain card and three, are followed by
// the other hands, each as a pointer of its own. A list of hands has to name them one by one,
// since separate variables cannot be walked like an array.
const char* KoiKoiFiveBrightsText = "五光";
const char* KoiKoiFourBrightsText = "四光";
// Four brights that include the rain card count as a hand of their own in the game, and so have a
// name apart from KoiKoiFourBrightsText.
const char* KoiKoiRainyFourBrightsText = "雨四光";
const char* KoiKoiThreeBrightsText = "三光";
const char* KoiKoiFlowerViewingText = "花見酒";
const char* KoiKoiMoonViewingText = "月見酒";
const char* KoiKoiBoarDeerButterflyText = "猪鹿蝶";
const char* KoiKoiRedRibbonsText = "赤短";
const char* KoiKoiBlueRibbonsText = "青短";
const char* KoiKoiAnimalsText = "タネ";
const char* KoiKoiRibbonsText = "タン";
const char* KoiKoiChaffText = "カス";
// This hand and the next are decided by the cards dealt: four of one month, or four pairs. The
// hands before them are collected in play.
const char* KoiKoiFourOfMonthText = "手四";
const char* KoiKoiPairsText = "食付";
const char* KoiKoiResultText = "結果";
const char* KoiKoiRoundsFormatText = "%d回戦";
const char* OpponentLabelText = "Opponent label";
const char* YouWinText = "あなたの勝ちです！";
const char* YouLoseText = "あなたの負けです。";
const char* DrawText = "同点です。";
const char* StakePointsLabelText = "賭け点";
// Three integers with single spaces and no labels. With nothing in the text to tell them apart,
// their order is settled by the caller alone.
const char* TotalStakeFormatText = "%d %d %d";
const char* ChangeSettingsText = "設定の変更";
// Asks the player to pick one of two cards for the deal; one of the two texts after it then gives
// the outcome.
const char* ChooseDealerText = "親を決定します。どちらか選択してください。";
const char* YouAreDealerText = "あなたが親です。";
const char* OpponentIsDealerText = "相手が親です。";
const char* DealerChangesText = "Dealer changes";
const char* RateLabelText = "Rate label";
const char* GameStartText = "ゲーム開始";
const char* ChangeSettingsMenuText = "Change settings menu";
const char* RuleExplanationText = "ルール説明";
const char* YakuListText = "役一覧";
const char* KoiKoiDecideGlyphText = "Koi koi decide glyph";
const char* KoiKoiBackGlyphText = "Koi koi back glyph";
const char* KoiKoiHeldPointsText = "持ち点";
const char* KoiKoiDifficultyText = "難易度";
// The 7 is part of the wording and so has to agree with the rule the game applies; it is no
// argument and will not follow a change in the code.
const char* DoubleAboveSevenText = "7点以上2倍点";
const char* ConfirmSettingsText = "設定の確認";
const char* RuleExplanationMenuText = "ルールの説明";
const char* YakuListMenuText = "役一覧表示";
const char* KoiKoiCloseText = "閉じる";
// To go on is one pointer and to stop is the next. They are no array, so the two answers cannot be
// read by a cursor index.
const char* KoiKoiText = "こいこいする";
const char* NoKoiKoiText = "こいこいしない";
const char* PlayAgainText = "もう一度勝負する";
const char* QuitMatchText = "終了する";
// States the limit of 200 points in words. The text takes no argument, so it has to be kept in
// step with the check that shows it.
const char* TooFewPointsText = "持ち点が200点より少ないので勝負できません。";
// January is index 0 and December index 11, so a month from 1 to 12 needs one subtracted: month 11
// is read at index 10.
const char* MonthNumeralTexts[12] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
// Entry 0 tells that the advanced level is open and entry 1 the highest. Levels that are open from
// the start have no message, so the index is not the level itself.
const char* KoiKoiDifficultyUnlockTexts[2] = {"難易度：上級が解放されました。", "難易度：最上級が解放されました。"};
const char* GameStartText2 = "Game start 2";
const char* RuleExplanationText2 = "Rule explanation 2";
const char* NoBaitText = "No bait";
const char* UseAsBaitConfirmText = "Use as bait confirm";
// First the fish as a string, then its length as an integer: 52 ends in "52cm". The unit follows
// the conversion at once, and c after the finished "%d" is plain text.
const char* CatchReportFormatText1 = "%sを釣った！ %dcm";
// Equal to the report above at the start. Both need a string and then an integer, and the order
// matters, because swapped arguments would have the length read as an address.
const char* CatchReportFormatText2 = "%sを釣った！ %dcm";
const char* CaseContentFormatText = "中身：%s";
const char* ContinueGameText = "続ける";
const char* QuitText = "やめる";
const char* UnknownFishText = "？？？？？";
// Eighteen catches, and not all of them fish: index 11 is an oil drum, 12 an attache case and 13
// an umbrella. Code that treats a catch as a fish has to leave those three out.
const char* FishNameTexts[18] = {
    "シーラカンス",
    "カジキ",
    "マグロ",
    "イカ",
    "カレイ",
    "真鯛",
    "オニカサゴ",
    "カワハギ",
    "車エビ",
    "アナゴ",
    "ハゼ",
    "ドラム缶",
    "アタッシュケース",
    "傘",
    "ホオジロザメ",
    "イトウ",
    "リュウグウノツカイ",
    "タカアシガニ",
};
const char* ProtagonistFullNameKeyTexts[4] = {
    "Protagonist full name key 0",
    "Protagonist full name key 1",
    "Protagonist full name key 2",
    "Protagonist full name key 3",
};
// Two lines from three arguments: the fish, its length as an integer, and the angler. The gaps
// after the fish and after the angler's label are wide Japanese spaces, which are neither flags
// nor ASCII blanks.
const char* FishRecordFormatText = "%s　%dcm\n釣人　%s";
const char* DressUpMenuTexts[4] = {"Dress up menu 0", "Dress up menu 1", "Dress up menu 2", "Dress up menu 3"};
const char* MakeupPartTexts[11] = {
    "Makeup part 0",
    "Makeup part 1",
    "Makeup part 2",
    "Makeup part 3",
    "Makeup part 4",
    "Makeup part 5",
    "Makeup part 6",
    "Makeup part 7",
    "Makeup part 8",
    "Makeup part 9",
    "Makeup part 10",
};
// Six kinds at indices 0 to 5.
const char* AccessoryKindTexts[6] = {
    "Accessory kind 0",
    "Accessory kind 1",
    "Accessory kind 2",
    "Accessory kind 3",
    "Accessory kind 4",
    "Accessory kind 5",
};
const char* HairColorTexts[3] = {"Hair color 0", "Hair color 1", "Hair color 2"};
const char* ColorVariantTexts[5] = {
    "Color variant 0",
    "Color variant 1",
    "Color variant 2",
    "Color variant 3",
    "Color variant 4",
};
const char* EverydayClothesText = "普段着";
// Used for an empty choice. AbsentPresentTexts has the same word at index 0, as a literal of its
// own.
const char* NoneText = "なし";
const char* OwnedText = "所持";
const char* InitialHairstyleText = "開始髪型";
const char* DressUpNoticeTexts[12] = {
    "Dress up notice 0",
    "Dress up notice 1",
    "Dress up notice 2",
    "Dress up notice 3",
    "Dress up notice 4",
    "Dress up notice 5",
    "Dress up notice 6",
    "Dress up notice 7",
    "Dress up notice 8",
    "Dress up notice 9",
    "Dress up notice 10",
    "Dress up notice 11",
};
// One integer after the label, such as "常連客 25人".
const char* RegularCustomersFormatText = "常連客 %d人";
const char* CustomerReactionTexts[3] = {"Customer reaction 0", "Customer reaction 1", "Customer reaction 2"};
const char* HostessNamePromptText = "Hostess name prompt";
const char* HostessStyleTexts[4] = {"Hostess style 0", "Hostess style 1", "Hostess style 2", "Hostess style 3"};
// Shop sales, sales of the hostess, nominations, bonus, their total, then what is added to the
// funds and what the funds come to. Entry 4 is a sum line among the seven, so a loop that adds up
// the rows must not count it in.
const char* ClubSalesLabelTexts[7] = {
    "店の総売上",
    "嬢売り上げ",
    "指名獲得",
    "ボーナス",
    "合計",
    "資金増",
    "資金残高",
};
const char* GolfRentalText = "レンタル";
// Shown where a club or a shot has no figure. It is fixed text and takes no argument.
const char* GolfNoValueText = "---";
// Entries 0 to 3 are the choices: next shot, start again, replay the shot, stop practising. Entry
// 6 is no choice but a message with a string argument that tells whose turn it is.
const char* GolfPracticeMenuTexts[7] = {
    "次のショット",
    "はじめから練習",
    "打ち直す",
    "練習をやめる",
    "Golf practice menu 4",
    "Golf practice menu 5",
    "%sの番です",
};
const char* GolfTutorialQuestionText = "チュートリアルを行いますか？";
const char* GolfSlopeFormatTexts[9] = {
    "Golf slope 0 %d",
    "Golf slope 1 %d",
    "Golf slope 2 %d",
    "Golf slope 3 %d",
    "Golf slope 4 %d",
    "Golf slope 5 %d",
    "×",
    "？？？",
    "%.1f",
};
const char* MassageCourseLabelText = "コース";
// The courses rise from standard to the most exclusive one. The Latin "VIP" in entries 2 and 3 is
// part of the name.
const char* MassageCourseTexts[4] = {
    "スタンダード・マッサージ",
    "ハイグレード・マッサージ",
    "VIP限定・オイルマッサージ",
    "超VIP限定・世界最高峰",
};
const char* MassageSatisfactionLabelText = "満足度";
const char* MassageFinishBonusLabelText = "フィニッシュボーナス";
const char* MassageTotalSatisfactionLabelText = "総満足度";
const char* MassageBestSatisfactionLabelText = "最高満足度";
const char* MassageRatingLabelText = "評価";
const char* ActivityRatingTexts[4] = {
    "Activity rating 0",
    "Activity rating 1",
    "Activity rating 2",
    "Activity rating 3",
};
const char* BowlingFrameSelectText = "挑戦するフレームを選んで下さい";
// The name for picking up a split.
const char* BowlingSplitMakeText = "スプリットメイク";
const char* BowlingBallStockText = "BALL STOCK";
// No card at 0 and one more card at 1, so a flag that means "draw" works as the index. That is the
// opposite of the yes-first tables.
const char* OichokabuDrawChoiceTexts[2] = {
    "いらない",
    "もう一枚",
};
// The index is the hand's value from 0 to 9, the last digit of the sum: 8 and 9 make 17, so index
// 7. Entry 9 is the best hand and entry 0 the worst.
const char* OichokabuNumeralTexts[10] = {"ブタ", "ピン", "ニゾウ", "サンタ", "ヨツヤ", "ゴケ", "ロッポウ", "ナキ", "オイチョ", "カブ"};
const char* OichokabuCallTexts[3] = {"Oichokabu call 0", "Oichokabu call 1", "Oichokabu call 2"};
const char* OichokabuMenuTexts[2] = {"Oichokabu menu 0", "Oichokabu menu 1"};
const char* OichokabuActionTexts[2] = {"Oichokabu action 0", "Oichokabu action 1"};
const char* OichokabuRematchTexts[2] = {"Oichokabu rematch 0", "Oichokabu rematch 1"};
const char* OichokabuGuideTexts[8] = {
    "Oichokabu guide 0",
    "Oichokabu guide 1",
    "Oichokabu guide 2",
    "Oichokabu guide 3",
    "Oichokabu guide 4",
    "Oichokabu guide 5",
    "Oichokabu guide 6",
    "Oichokabu guide 7",
};
const char* OichokabuStakeFormatText = "賭け金 %d";
const char* OichokabuResultFormatText = "%d点";
// One integer, the most chips that may be bet, in the second of two lines.
const char* RouletteBetPromptFormatText = "チップをベットしてください。\n%d枚まで賭けられます。";
const char* RouletteEndBetConfirmText = "ベットを終了してもよろしいですか？";
// The odds are an integer but the chips left are a string, so the caller turns the chip count into
// text first. Passing both as integers would compile and then fail when "%s" reads the second.
const char* RouletteOddsRemainFormatText = "このオッズは%d倍です。\n残り%s枚ベットできます。";
// Same argument types as the text above: an integer, then a string. The two can be exchanged
// without a change to the call.
const char* RouletteOddsBetFormatText = "Roulette odds bet %d %s";
// Shown when nothing more can be bet on the spot. It takes the odds alone; a left-over second
// argument is ignored.
const char* RouletteOddsMaxFormatText = "このオッズは%d倍です。\nこれ以上ベットできません。";
const char* NotEnoughChipsText = "チップが足りません。";
// The limit of five places is written into the text and must agree with the number the game
// enforces.
const char* RouletteBetSpotLimitText = "チップを賭けられる場所は5箇所までです。";
// Two strings, the total bet and then the payout, one on each line. Like the chips left above, the
// amounts arrive as ready text.
const char* RouletteTotalsFormatText = "総ベット数： %s枚\n配当チップ： %s枚";
const char* ContinueQuestionText = "続けますか？";
const char* BetChipsLabelText = "賭けチップ";
const char* HeldChipsLabelText = "所持チップ";
const char* CasinoHelpMenuTexts[4] = {
    "Casino help menu 0",
    "Casino help menu 1",
    "Casino help menu 2",
    "Casino help menu 3",
};
const char* BlackjackInsurancePromptText = "インシュアランスしますか？";
const char* BetCaptionText = "BET";
const char* RebetCaptionText = "REBET";
// Hit, stand, double down, split and surrender at indices 0 to 4. The words have no spaces, even
// in "DOUBLEDOWN".
const char* BlackjackActionTexts[5] = {"HIT", "STAND", "DOUBLEDOWN", "SPLIT", "SURRENDER"};
// Entry 0 is the normal deck; entries 1 to 3 each name three ranks left out of it. With four suits
// that is twelve cards fewer in each deck of 52, which leaves 40.
const char* BlackjackDeckRuleTexts[4] = {"通常のルール", "2/3/4のカード無し", "7/8/9のカード無し", "J/Q/Kのカード無し"};
const char* BlackjackRateTexts[2] = {"Blackjack rate 0", "Blackjack rate 1"};
// Take up the challenge, go on with the normal game, or quit. The two-way table for continuing has
// quit at index 1, while here it is index 2.
const char* BlackjackChallengeChoiceTexts[3] = {"チャレンジする", "通常のゲームを続ける", "やめる"};
const char* CasinoDuelChoiceTexts[3] = {"Casino duel choice 0", "Casino duel choice 1", "Casino duel choice 2"};
const char* BlackjackContinueChoiceTexts[2] = {"ゲームを続ける", "やめる"};
// Bet, payout, total and gain. BaccaratTallyLabelTexts uses the first three words too, but at
// indices 2 to 4.
const char* BlackjackTotalsLabelTexts[4] = {"BET", "配当", "合計", "獲得"};
const char* UnknownChickText = "？？？？？";
// Twenty-three names at indices 0 to 22; a chick not known yet has its own text just above and
// takes no index here.
const char* ChickNameTexts[23] = {
    "Chick name 0",
    "Chick name 1",
    "Chick name 2",
    "Chick name 3",
    "Chick name 4",
    "Chick name 5",
    "Chick name 6",
    "Chick name 7",
    "Chick name 8",
    "Chick name 9",
    "Chick name 10",
    "Chick name 11",
    "Chick name 12",
    "Chick name 13",
    "Chick name 14",
    "Chick name 15",
    "Chick name 16",
    "Chick name 17",
    "Chick name 18",
    "Chick name 19",
    "Chick name 20",
    "Chick name 21",
    "Chick name 22",
};
const char* ShootingLevelLabelText = "Level";
const char* ShootingScoreLabelText = "SCORE";
const char* ShootingTimeRemainLabelText = "Shooting time remain label";
const char* ShootingResultLabelText = "RESULT";
const char* ShootingRankingLabelText = "Shooting ranking label";
// The suffix is part of the format, so the caller picks the entry and passes the number: 2 with
// entry 1 gives "2nd". Numbers ending in 11, 12 or 13 take "th" in English, so 11 belongs to entry
// 3 although it ends in 1.
const char* OrdinalSuffixFormatTexts[4] = {"%dst", "%dnd", "%drd", "%dth"};
const char* LevelCaptionText = "LEVEL";
// Entry 0 is a null pointer and not an empty text, so it must not be printed or measured without a
// check. Real actions start at 1: check, call, raise, a bet of fixed size, fold, and the end of
// the round.
const char* PokerActionHelpTexts[7] = {
    nullptr,
    "チップを出さず次の人に回します",
    "前の人と同額のチップを出します",
    "前の人より多いチップを出します",
    "決まった額のチップを出します",
    "賭けを止めこの勝負を降ります",
    "このラウンドを終了します",
};
// Go on at 0 and quit at 1, as in the blackjack and baccarat tables of the same kind.
const char* PokerContinueChoiceTexts[2] = {"ゲームを続ける", "やめる"};
const char* PokerLimitTexts[2] = {"Poker limit 0", "Poker limit 1"};
// Basic rules, list of hands, close. The way out is the last entry, index 2.
const char* PokerHelpMenuTexts[3] = {"基本ルール", "役一覧", "閉じる"};
const char* PokerLimitPromptText = "Poker limit prompt";
const char* BaccaratContinueChoiceTexts[2] = {"ゲームを続ける", "やめる"};
// Draw, banker, player. BaccaratOutcomeCaptionTexts and the first three entries of
// BaccaratOutcomeKeyTexts use the same order, so one outcome value from 0 to 2 reads all three
// tables.
const char* BaccaratOutcomeTexts[3] = {"引き分け", "バンカー勝利", "プレイヤー勝利"};
const char* BaccaratOutcomeCaptionTexts[3] = {"TIE", "BANKER", "PLAYER"};
const char* BilliardsBonusPoseText = "雌豹のポーズ";
// A mixed list that is read by fixed index and not walked. Entries 9, 10 and 11 take an integer
// padded to two columns, so 5 defences print with a space before the 5. Entries 7 and 8 start with
// a button tag, which formatting leaves as it is.
const char* MahjongScoreUnitTexts[16] = {
    "飜",
    "符",
    "Mahjong score unit 2",
    "位",
    "ドラ",
    "裏ドラ",
    "総所持点棒",
    "<Action:Button_Circle@Mahjong>やめる",
    "<Action:Button_Square@Mahjong>ウィンドウを消す",
    "連続%2d回防衛中",
    "　　%2d回防衛中",
    "最高防衛回数　%2d回",
    "Mahjong score unit 12",
    "Mahjong score unit 13",
    "Mahjong score unit 14",
    "Mahjong score unit 15",
};
// To leave the game is index 2, in the middle of the list, and not the last entry as in other
// menus here. Entries after it change the rules, explain the basics and show the ranking.
const char* MahjongMenuTexts[6] = {
    "ゲームを開始する",
    "ランキング戦を開始する",
    "麻雀を終了する",
    "ルールを変更する",
    "麻雀の基礎知識",
    "ランキングをみる",
};
// Open simple hands, hidden bonus tiles, bonus tiles for a quad and hidden bonus tiles for a quad.
// "裏ドラ" appears in MahjongScoreUnitTexts as well, at index 5.
const char* MahjongRuleLabelTexts[4] = {"喰いタン", "裏ドラ", "カンドラ", "カン裏ドラ"};
// Calls are numbered from 1: chi, pon, kan, riichi, ron, tsumo. Entry 0 points at kEmptyBuiltin,
// so a value of 0 for "no call" is a valid index and needs no special case.
const char* MahjongCallTexts[7] = {kEmptyBuiltin, "チー", "ポン", "カン", "リーチ", "ロン", "ツモ"};
// Entries 0 and 1 both point at kEmptyBuiltin; the worded entries start at 2 and end at 9.
const char* MahjongAbortiveTexts[10] = {
    kEmptyBuiltin,
    kEmptyBuiltin,
    "Mahjong abortive 2",
    "Mahjong abortive 3",
    "Mahjong abortive 4",
    "Mahjong abortive 5",
    "Mahjong abortive 6",
    "Mahjong abortive 7",
    "Mahjong abortive 8",
    "Mahjong abortive 9",
};
// Four winds of four hands, so the index is wind times 4 plus hand, both from 0. The third hand of
// the south round is 1 * 4 + 2 = 6, and the last hand of the north round is 15.
const char* MahjongRoundNameTexts[16] = {
    "東一局",
    "東二局",
    "東三局",
    "東四局",
    "南一局",
    "南二局",
    "南三局",
    "南四局",
    "西一局",
    "西二局",
    "西三局",
    "西四局",
    "北一局",
    "北二局",
    "北三局",
    "北四局",
};
// Entry 0 points at kEmptyBuiltin, which makes it the place for a hand below any limit; the limit
// hands run from 1 to 11.
const char* MahjongLimitHandTexts[12] = {
    kEmptyBuiltin,
    "Mahjong limit hand 1",
    "Mahjong limit hand 2",
    "Mahjong limit hand 3",
    "Mahjong limit hand 4",
    "Mahjong limit hand 5",
    "Mahjong limit hand 6",
    "Mahjong limit hand 7",
    "Mahjong limit hand 8",
    "Mahjong limit hand 9",
    "Mahjong limit hand 10",
    "Mahjong limit hand 11",
};
// Seven entries at indices 0 to 6.
const char* MahjongYakumanMultipleTexts[7] = {
    "Mahjong yakuman multiple 0",
    "Mahjong yakuman multiple 1",
    "Mahjong yakuman multiple 2",
    "Mahjong yakuman multiple 3",
    "Mahjong yakuman multiple 4",
    "Mahjong yakuman multiple 5",
    "Mahjong yakuman multiple 6",
};
// Fifty-seven names at indices 0 to 56. The position is the identity of a hand here, so a name may
// be reworded but not moved.
const char* MahjongYakuNameTexts[57] = {
    "Mahjong yaku name 0",
    "Mahjong yaku name 1",
    "Mahjong yaku name 2",
    "Mahjong yaku name 3",
    "Mahjong yaku name 4",
    "Mahjong yaku name 5",
    "Mahjong yaku name 6",
    "Mahjong yaku name 7",
    "Mahjong yaku name 8",
    "Mahjong yaku name 9",
    "Mahjong yaku name 10",
    "Mahjong yaku name 11",
    "Mahjong yaku name 12",
    "Mahjong yaku name 13",
    "Mahjong yaku name 14",
    "Mahjong yaku name 15",
    "Mahjong yaku name 16",
    "Mahjong yaku name 17",
    "Mahjong yaku name 18",
    "Mahjong yaku name 19",
    "Mahjong yaku name 20",
    "Mahjong yaku name 21",
    "Mahjong yaku name 22",
    "Mahjong yaku name 23",
    "Mahjong yaku name 24",
    "Mahjong yaku name 25",
    "Mahjong yaku name 26",
    "Mahjong yaku name 27",
    "Mahjong yaku name 28",
    "Mahjong yaku name 29",
    "Mahjong yaku name 30",
    "Mahjong yaku name 31",
    "Mahjong yaku name 32",
    "Mahjong yaku name 33",
    "Mahjong yaku name 34",
    "Mahjong yaku name 35",
    "Mahjong yaku name 36",
    "Mahjong yaku name 37",
    "Mahjong yaku name 38",
    "Mahjong yaku name 39",
    "Mahjong yaku name 40",
    "Mahjong yaku name 41",
    "Mahjong yaku name 42",
    "Mahjong yaku name 43",
    "Mahjong yaku name 44",
    "Mahjong yaku name 45",
    "Mahjong yaku name 46",
    "Mahjong yaku name 47",
    "Mahjong yaku name 48",
    "Mahjong yaku name 49",
    "Mahjong yaku name 50",
    "Mahjong yaku name 51",
    "Mahjong yaku name 52",
    "Mahjong yaku name 53",
    "Mahjong yaku name 54",
    "Mahjong yaku name 55",
    "Mahjong yaku name 56",
};
// The billiards messages start from the arrays at the top of the file. Until an image is bound, or
// when a text in it is missing or has other conversions, these are the words shown.
const char* BilliardsRerackText = kB_BilliardsRerackText;
const char* BilliardsBothFoulText = kB_BilliardsBothFoulText;
// Takes one string. BindStringTable puts a file text here only if that text's conversions equal
// the ones listed for this element, which is what keeps a translated message from reading an
// argument nobody passed.
const char* BilliardsFirstPlayerFormatText = kB_BilliardsFirstPlayerFormatText;
const char* BilliardsTurnFormatText = kB_BilliardsTurnFormatText;
const char* BilliardsRebreakConfirmText = kB_BilliardsRebreakConfirmText;
// Filled by group number, low balls at 0 and high balls at 1. Neither entry is a format; they are
// fit to be passed as arguments to a message with "%s".
const char* BilliardsGroupTexts[2] = {kB_BilliardsGroupTexts_0, kB_BilliardsGroupTexts_1};
// Its four "%s" are used strictly in turn. A language that would need another order cannot get it
// with numbered arguments such as "%2$s": ListTextConversions lists those as "%?", and the text is
// then refused.
const char* BilliardsGroupDecidedFormatText = kB_BilliardsGroupDecidedFormatText;
const char* BilliardsRaceReachedText = kB_BilliardsRaceReachedText;
const char* BilliardsPlaceCueBallText = kB_BilliardsPlaceCueBallText;
const char* ThinkingText = kB_ThinkingText;
const char* BilliardsChoosePocketText = kB_BilliardsChoosePocketText;
// Starts on the same characters as PlayerOneText but is a pointer of its own, so setting one of
// them does not move the other.
const char* PlayerOneLabelKeyText = kB_PlayerOneText;
const char* PlayerTwoLabelKeyText = kB_PlayerTwoText;
const char* BilliardsAimHintText1 = "Billiards aim hint 1";
const char* BilliardsPowerHintText = "Billiards power hint";
// Button tag and explanation are joined by an ellipsis. The context after the at sign is spelled
// "Billard"; tags are matched by their letters, so treat that spelling as part of the tag when you
// edit the text.
const char* BilliardsCameraHintText = "<Action:Button_Triangle@Billard>…カメラ切り替え";
const char* BilliardsAimHintText2 = "Billiards aim hint 2";
const char* BilliardsHelpHintText = "Billiards help hint";
// Five strings, each set right in five columns: success rate, fouls, combination, kiss and cannon
// shots. The rate comes as text too, so a percent sign inside that argument is printed and not
// parsed. The spaces before each label centre it by eye and rely on a font with even widths.
const char* BilliardsResultFormatText1 =
    "結果\n"
    "\n"
    "     ショット成功率      %5s\n"
    "        ファール         %5s\n"
    "コンビネーションショット %5s\n"
    "      キスショット       %5s\n"
    "    キャノンショット     %5s\n";
// Thirty strings: five on the name line and five on each of the five result lines. Each line is a
// plain "%s", a left-aligned field and a plain "%s", then a plain "%s" and a right-aligned field.
// As a list these conversions take 109 characters, well within the 512 bytes ConversionsMatch has
// for them.
const char* BilliardsResultFormatText2 =
    "結果\n"
    "\n"
    "%s%-10s%s      %s%10s\n"
    "\n"
    "%s%-5s%s      ショット成功率      %s%5s\n"
    "%s%-5s%s         ファール         %s%5s\n"
    "%s%-5s%s コンビネーションショット %s%5s\n"
    "%s%-5s%s       キスショット       %s%5s\n"
    "%s%-5s%s     キャノンショット     %s%5s\n";
// Ten strings, the name line and the success rate alone; blank lines take the place of the rest.
// It cannot stand in for the thirty-string form by accident, since the conversion lists differ.
// Widths count bytes: "Hodan" in "%-10s" gets five spaces, but three kana fill nine bytes in UTF-8
// and get one.
const char* BilliardsResultFormatText3 =
    "結果\n"
    "\n"
    "%s%-10s%s      %s%10s\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "%s%-5s%s      ショット成功率      %s%5s\n";
// The number of balls left is passed as a string and not as an integer.
const char* BallsLeftFormatText = "残り %s";
const char* SignHitPrizeText = "Sign hit prize";
const char* PointsAbbrevText = "pts";
// Words in Latin capitals, which look like keys for a lookup more than texts for the player. The
// first three follow the outcome order draw, banker, player; entry 3 holds the word "dummy" and
// has no partner in the two outcome tables.
const char* BaccaratOutcomeKeyTexts[4] = {"DRAW_GAME", "BANKER_WIN", "PLAYER_WIN", "dummy"};
// Prediction, result, bet, payout and total; entry 5 is the word "dummy", so a loop over the
// labels that should be seen ends at index 4.
const char* BaccaratTallyLabelTexts[6] = {"予想", "結果", "BET", "配当", "合計", "dummy"};
const char* CardNamePromptText = "カードに記録する名前を入力してください";
const char* DartsRewardText = "Darts reward";
// These four are the single short names. The tables that show the same names hold pointers of
// their own, which are set again from their sources at the end of BindStringTable.
const char* HodanNameText = kB_HodanNameText;
const char* SekimonNameText = kB_SekimonNameText;
const char* TorigaiNameText = kB_TorigaiNameText;
const char* MinegawaNameText = kB_MinegawaNameText;
// Full names start with the same letters as the short ones, yet they are separate elements: a
// bound image may give "Hodan" one text here and another in HodanNameText.
const char* HodanFullNameText = kB_HodanFullNameText;
const char* SekimonFullNameText = kB_SekimonFullNameText;
const char* TorigaiFullNameText = kB_TorigaiFullNameText;
const char* MinegawaFullNameText = kB_MinegawaFullNameText;
// Hiragana readings. They are what a sort or a reading line needs, since the displayed name may be
// written in characters that do not show how it is spoken.
const char* HodanReadingText = kB_HodanReadingText;
const char* SekimonReadingText = kB_SekimonReadingText;
const char* TorigaiReadingText = kB_TorigaiReadingText;
const char* MinegawaReadingText = kB_MinegawaReadingText;
// The same readings in katakana. No code here converts between the two scripts, so a changed name
// has to be changed in both sets.
const char* HodanKatakanaText = kB_HodanKatakanaText;
const char* SekimonKatakanaText = kB_SekimonKatakanaText;
const char* TorigaiKatakanaText = kB_TorigaiKatakanaText;
const char* MinegawaKatakanaText = kB_MinegawaKatakanaText;
const char* HodanLatinText = kB_HodanLatinText;
const char* SekimonLatinText = kB_SekimonLatinText;
const char* TorigaiLatinText = kB_TorigaiLatinText;
const char* MinegawaLatinText = kB_MinegawaLatinText;
const char* TamselNameText = kB_TamselNameText;
const char* TamselFullNameText = kB_TamselFullNameText;
// Both names of this person are direct literals, not kB_ arrays: no table in this file starts from
// them.
const char* TovrinNameText = "Tovrin";
const char* TovrinFullNameText = "Tovrin";
// The seven full names are single pointers here and are gathered again in
// DatePartnerFullNameTexts, where number 1 is index 0.
const char* DatePartnerFullNameText1 = kB_DatePartnerFullNameText1;
const char* DatePartnerFullNameText2 = kB_DatePartnerFullNameText2;
const char* DatePartnerFullNameText3 = kB_DatePartnerFullNameText3;
const char* DatePartnerFullNameText4 = kB_DatePartnerFullNameText4;
const char* DatePartnerFullNameText5 = kB_DatePartnerFullNameText5;
const char* DatePartnerFullNameText6 = kB_DatePartnerFullNameText6;
const char* DatePartnerFullNameText7 = kB_DatePartnerFullNameText7;
const char* ClubRivalHostessNameText = "ライバル子";
const char* MinigameRivalSurnameText = "Minigame rival surname";
// Given names have no table of all seven as the full names do; they reappear only inside
// BowlingPlayerNameTexts.
const char* DatePartnerGivenNameText1 = kB_DatePartnerGivenNameText1;
const char* DatePartnerGivenNameText2 = kB_DatePartnerGivenNameText2;
const char* DatePartnerGivenNameText3 = kB_DatePartnerGivenNameText3;
const char* DatePartnerGivenNameText4 = kB_DatePartnerGivenNameText4;
const char* DatePartnerGivenNameText5 = kB_DatePartnerGivenNameText5;
const char* DatePartnerGivenNameText6 = kB_DatePartnerGivenNameText6;
const char* DatePartnerGivenNameText7 = kB_DatePartnerGivenNameText7;
const char* TrainedHostessNameText1 = "Trained hostess name 1";
const char* TrainedHostessNameText2 = "Trained hostess name 2";
const char* TrainedHostessNameText3 = "Trained hostess name 3";
const char* KaraokeDuetPartnerText1 = kB_KaraokeDuetPartnerText1;
const char* KaraokeDuetPartnerText2 = kB_KaraokeDuetPartnerText2;
const char* KaraokeDuetPartnerText3 = kB_KaraokeDuetPartnerText3;
// The source for the player rows in the golf and bowling tables. PlayerOneLabelKeyText in the
// billiards group starts from the same array.
const char* PlayerOneText = kB_PlayerOneText;
const char* PlayerTwoText = kB_PlayerTwoText;
const char* StoryRivalNameText1 = "Story rival name 1";
const char* StoryRivalNameText2 = "Story rival name 2";
const char* StoryRivalNameText3 = "Story rival name 3";
const char* HostessStageNameTagTexts[3] = {
    "Hostess stage name tag 0",
    "Hostess stage name tag 1",
    "Hostess stage name tag 2",
};
const char* GuestNameTexts[2] = {"Guest name 0", "Guest name 1"};
const char* CameoNameTexts[5] = {"Cameo name 0", "Cameo name 1", "Cameo name 2", "Cameo name 3", "Cameo name 4"};
// Eighteen names at indices 0 to 17.
const char* ForeignGuestNameTexts[18] = {
    "Foreign guest name 0",
    "Foreign guest name 1",
    "Foreign guest name 2",
    "Foreign guest name 3",
    "Foreign guest name 4",
    "Foreign guest name 5",
    "Foreign guest name 6",
    "Foreign guest name 7",
    "Foreign guest name 8",
    "Foreign guest name 9",
    "Foreign guest name 10",
    "Foreign guest name 11",
    "Foreign guest name 12",
    "Foreign guest name 13",
    "Foreign guest name 14",
    "Foreign guest name 15",
    "Foreign guest name 16",
    "Foreign guest name 17",
};
const char* PetNameTexts[3] = {"Pet name 0", "Pet name 1", "Pet name 2"};
const char* RichLookingManText = "Rich looking man";
// Rows 0 to 10 and 14 to 17 start from shared arrays, the others are literals. The person of row 0
// appears again in row 14. Rows 15 to 17 are Hodan, Sekimon and Minegawa; Torigai has no row, so
// adding the protagonist number to 15 gives the wrong name from Torigai on.
const char* KaraokePerformerTexts[28] = {
    kB_TamselFullNameText,
    kB_DatePartnerFullNameText1,
    kB_DatePartnerFullNameText2,
    kB_DatePartnerFullNameText3,
    kB_DatePartnerFullNameText4,
    kB_DatePartnerFullNameText5,
    kB_DatePartnerFullNameText6,
    kB_DatePartnerFullNameText7,
    kB_KaraokeDuetPartnerText1,
    kB_KaraokeDuetPartnerText2,
    kB_KaraokeDuetPartnerText3,
    "Karaoke performer 11",
    "Karaoke performer 12",
    "Karaoke performer 13",
    kB_TamselFullNameText,
    kB_HodanFullNameText,
    kB_SekimonFullNameText,
    kB_MinegawaFullNameText,
    "Karaoke performer 18",
    "Karaoke performer 19",
    "Karaoke performer 20",
    "Karaoke performer 21",
    "Karaoke performer 22",
    "Karaoke performer 23",
    "Karaoke performer 24",
    "Karaoke performer 25",
    "Karaoke performer 26",
    "Karaoke performer 27",
};
// Nine nicknames; the second nickname table below has four entries, so its index must be kept
// apart from this one.
const char* GamblerNicknameTexts1[9] = {"辰五郎", "松吉", "竹蔵", "梅次", "熊八", "与平", "寅吉", "権太", "留三"};
// Rows 0 to 3 are the protagonists in protagonist order, so a protagonist number is a valid row
// here. Rows 4 to 16 are the other players.
const char* ChohanPlayerNameTexts[17] = {
    kB_HodanNameText,
    kB_SekimonNameText,
    kB_TorigaiNameText,
    kB_MinegawaNameText,
    "Chohan player name 4",
    "Chohan player name 5",
    "Chohan player name 6",
    "Chohan player name 7",
    "Chohan player name 8",
    "Chohan player name 9",
    "Chohan player name 10",
    "Chohan player name 11",
    "Chohan player name 12",
    "Chohan player name 13",
    "Chohan player name 14",
    "Chohan player name 15",
    "Chohan player name 16",
};
const char* GamblerNicknameTexts2[4] = {
    "Gambler nickname 2 0",
    "Gambler nickname 2 1",
    "Gambler nickname 2 2",
    "Gambler nickname 2 3",
};
const char* ClubHostessPhoneticNameTexts[5] = {
    "Club hostess phonetic name 0",
    "Club hostess phonetic name 1",
    "Club hostess phonetic name 2",
    "Club hostess phonetic name 3",
    "Club hostess phonetic name 4",
};
// Row 0 is Hodan by his full name, rows 1 to 10 are other golfers and rows 11 and 12 the two
// players of a versus game. The versus rows are at the end, so player n, counted from 0, is row 11
// + n.
const char* GolfPlayerNameTexts[13] = {
    kB_HodanFullNameText,
    "Golf player name 1",
    "Golf player name 2",
    "Golf player name 3",
    "Golf player name 4",
    "Golf player name 5",
    "Golf player name 6",
    "Golf player name 7",
    "Golf player name 8",
    "Golf player name 9",
    "Golf player name 10",
    kB_PlayerOneText,
    kB_PlayerTwoText,
};
// Nine teams. Row 0 shows the full name of Hodan alone and starts from the same array as row 0 of
// the golf names.
const char* DoublesTeamNameTexts[9] = {
    kB_HodanFullNameText,
    "Doubles team name 1",
    "Doubles team name 2",
    "Doubles team name 3",
    "Doubles team name 4",
    "Doubles team name 5",
    "Doubles team name 6",
    "Doubles team name 7",
    "Doubles team name 8",
};
// Nineteen rows: protagonists at 0 to 3, versus players at 4 and 5, Tamsel at 6, two more names,
// the date partners by given name at 9 to 15 and the duet partners at 16 to 18. Only rows 7 and 8
// are literals, so the others start out equal to their single names.
const char* BowlingPlayerNameTexts[19] = {
    kB_HodanNameText,
    kB_SekimonNameText,
    kB_TorigaiNameText,
    kB_MinegawaNameText,
    kB_PlayerOneText,
    kB_PlayerTwoText,
    kB_TamselNameText,
    "Bowling player name 7",
    "Bowling player name 8",
    kB_DatePartnerGivenNameText1,
    kB_DatePartnerGivenNameText2,
    kB_DatePartnerGivenNameText3,
    kB_DatePartnerGivenNameText4,
    kB_DatePartnerGivenNameText5,
    kB_DatePartnerGivenNameText6,
    kB_DatePartnerGivenNameText7,
    kB_KaraokeDuetPartnerText1,
    kB_KaraokeDuetPartnerText2,
    kB_KaraokeDuetPartnerText3,
};
const char* GamblingCpuNameTexts1[3] = {"Gambling cpu name 1 0", "Gambling cpu name 1 1", "Gambling cpu name 1 2"};
const char* GamblingCpuNameTexts2[3] = {"Gambling cpu name 2 0", "Gambling cpu name 2 1", "Gambling cpu name 2 2"};
const char* GamblingCpuNameTexts3[3] = {"Gambling cpu name 3 0", "Gambling cpu name 3 1", "Gambling cpu name 3 2"};
// Five rivals, indices 0 to 4.
const char* RivalFighterNameTexts[5] = {
    "Rival fighter name 0",
    "Rival fighter name 1",
    "Rival fighter name 2",
    "Rival fighter name 3",
    "Rival fighter name 4",
};
// The seven darts opponents are separate pointers numbered from 1, so an opponent index cannot be
// used to step from one to the next.
const char* DartsOpponentNameText1 = "Darts opponent name 1";
const char* DartsOpponentNameText2 = "Darts opponent name 2";
const char* DartsOpponentNameText3 = "Darts opponent name 3";
const char* DartsOpponentNameText4 = "Darts opponent name 4";
const char* DartsOpponentNameText5 = "Darts opponent name 5";
const char* DartsOpponentNameText6 = "Darts opponent name 6";
const char* DartsOpponentNameText7 = "Darts opponent name 7";
// Continue, load, back to title. The first word also stands in ContinueText and the second in
// LoadText, as separate literals.
const char* ContinueMenuTexts[3] = {"コンティニュー", "ロード", "タイトルに戻る"};
const char* QuitToTitleDialogTexts[3] = {"Quit to title dialog 0", "Quit to title dialog 1", "Quit to title dialog 2"};
const char* AbortDialogTexts[3] = {"Abort dialog 0", "Abort dialog 1", "Abort dialog 2"};
// Yes at 0 and no at 1. AbortDialogTexts above has three entries, so the answer index belongs to
// this table and not to that one.
const char* AbortYesNoTexts[2] = {"はい", "いいえ"};
const char* ReallyConfirmText = "本当によろしいですか？";
const char* ReallyAbortConfirmText = "本当に中断しますか？";
const char* ReallyRetryConfirmText = "本当にやり直しますか？";
const char* AbortCountsAsLossText = "中断すると負けになります。";
const char* CannotAbortNowText = "今は中断できません。";
// Twelve entries at indices 0 to 11.
const char* PauseMenuTexts[12] = {
    "Pause menu 0",
    "Pause menu 1",
    "Pause menu 2",
    "Pause menu 3",
    "Pause menu 4",
    "Pause menu 5",
    "Pause menu 6",
    "Pause menu 7",
    "Pause menu 8",
    "Pause menu 9",
    "Pause menu 10",
    "Pause menu 11",
};
const char* AbilityUpHintText = "Ability up hint";
const char* ChallengeUnderwayTexts[4] = {
    "Challenge underway 0",
    "Challenge underway 1",
    "Challenge underway 2",
    "Challenge underway 3",
};
const char* CannotChangeEquipmentText = "今は装備を変更できません。";
const char* ExperienceLabelTexts[3] = {"Experience label 0", "Experience label 1", "Experience label 2"};
const char* AbilityCategoryTexts[4] = {
    "Ability category 0",
    "Ability category 1",
    "Ability category 2",
    "Ability category 3",
};
const char* AbilityTierFilterTexts[9] = {
    "Ability tier filter 0",
    "Ability tier filter 1",
    "Ability tier filter 2",
    "Ability tier filter 3",
    "Ability tier filter 4",
    "Ability tier filter 5",
    "Ability tier filter 6",
    "Ability tier filter 7",
    "Ability tier filter 8",
};
const char* AbilityLearnPromptTexts[2] = {"Ability learn prompt 0", "Ability learn prompt 1"};
const char* AbilityColorTagTexts[2] = {"Ability color tag 0", "Ability color tag 1"};
const char* AbilityListHeaderTexts[3] = {"Ability list header 0", "Ability list header 1", "Ability list header 2"};
const char* AbilityListHelpTexts[2] = {"Ability list help 0", "Ability list help 1"};
const char* AbilityUnknownTexts[2] = {"Ability unknown 0", "Ability unknown 1"};
const char* PauseYesNoTexts[2] = {"はい", "いいえ"};
// Nine entries, like the failure and refusal tables that follow, so one index from 0 to 8 is in
// range for all three.
const char* ItemActionConfirmTexts[9] = {
    "Item action confirm 0",
    "Item action confirm 1",
    "Item action confirm 2",
    "Item action confirm 3",
    "Item action confirm 4",
    "Item action confirm 5",
    "Item action confirm 6",
    "Item action confirm 7",
    "Item action confirm 8",
};
// Entries 0, 1 and 5 have a message; the other six point at kEmptyBuiltin. A caller can look up a
// message for any of the nine actions without a null check.
const char* ItemActionFailTexts[9] = {
    "Item action fail 0",
    "Item action fail 1",
    kEmptyBuiltin,
    kEmptyBuiltin,
    kEmptyBuiltin,
    "Item action fail 5",
    kEmptyBuiltin,
    kEmptyBuiltin,
    kEmptyBuiltin,
};
// Messages stand at 1 to 5, and entries 0 and 6 to 8 point at kEmptyBuiltin. The gaps differ from
// those of ItemActionFailTexts: entry 0 has a failure text but no refusal, and entries 2 to 4 the
// other way round.
const char* ItemUseRefusalTexts[9] = {
    kEmptyBuiltin,
    "Item use refusal 1",
    "Item use refusal 2",
    "Item use refusal 3",
    "Item use refusal 4",
    "Item use refusal 5",
    kEmptyBuiltin,
    kEmptyBuiltin,
    kEmptyBuiltin,
};
const char* RequestKindTexts[2] = {"Request kind 0", "Request kind 1"};
const char* BountyLabelText = "Bounty label";
const char* CompletionLabelText1 = "Completion label 1";
const char* EquipmentLockedText = "Equipment locked";
const char* BareHandsText = "素手";
const char* DamageTypeTexts[4] = {"Damage type 0", "Damage type 1", "Damage type 2", "Damage type 3"};
const char* SpeedRankTexts[4] = {"Speed rank 0", "Speed rank 1", "Speed rank 2", "Speed rank 3"};
const char* NoMailText = "メールはありません。";
const char* NoUnreadMailText = "未読のメールはありません。";
const char* InboxTitleText = "受信ボックス";
const char* ReceivedMailText = "受信メール";
// Two integers in three digits with leading zeros: 7 and 120 give "007/120". Above 999 the field
// grows instead of cutting the number off, so the line gets wider.
const char* MailCountFormatText = "%03d/%03d";
const char* ChooseMailText = "メールを選んでください";
// Two strings with one space between them. The space is printed even if one of the strings is
// empty.
const char* MailSenderFormatText = "%s %s";
const char* SortOrderTexts[2] = {"Sort order 0", "Sort order 1"};
const char* MailSortKeyTexts[3] = {"Mail sort key 0", "Mail sort key 1", "Mail sort key 2"};
const char* PhoneMailTitleText = "Phone mail title";
// Six categories, while MapFacilityTexts below has four entries and MapSightNameTexts twelve; each
// has its own index.
const char* MapCategoryTexts[6] = {
    "Map category 0",
    "Map category 1",
    "Map category 2",
    "Map category 3",
    "Map category 4",
    "Map category 5",
};
const char* MapSightNameTexts[12] = {
    "Map sight name 0",
    "Map sight name 1",
    "Map sight name 2",
    "Map sight name 3",
    "Map sight name 4",
    "Map sight name 5",
    "Map sight name 6",
    "Map sight name 7",
    "Map sight name 8",
    "Map sight name 9",
    "Map sight name 10",
    "Map sight name 11",
};
const char* MapFacilityTexts[4] = {"Map facility 0", "Map facility 1", "Map facility 2", "Map facility 3"};
const char* MapButtonHintTexts[3] = {"Map button hint 0", "Map button hint 1", "Map button hint 2"};
const char* NoMapText = "マップがありません。";
const char* MapLegendGlyphText = "Map legend glyph";
const char* ItemMoveGuideTexts[2] = {"Item move guide 0", "Item move guide 1"};
const char* ItemCategoryTexts[5] = {
    "Item category 0",
    "Item category 1",
    "Item category 2",
    "Item category 3",
    "Item category 4",
};
// One entry for each of the four protagonists, indices 0 to 3.
const char* ProtagonistInventoryTexts[4] = {
    "Protagonist inventory 0",
    "Protagonist inventory 1",
    "Protagonist inventory 2",
    "Protagonist inventory 3",
};
const char* EquipmentLabelText = "装備";
const char* CompletionLabelText2 = "Completion label 2";
// Eight categories, which is not the number of completion pages: CompletionPageTitleTexts has
// eighteen entries.
const char* CompletionCategoryTexts[8] = {
    "Completion category 0",
    "Completion category 1",
    "Completion category 2",
    "Completion category 3",
    "Completion category 4",
    "Completion category 5",
    "Completion category 6",
    "Completion category 7",
};
// Same form as the mail counter, for instance 45 of 100 as "045/100". Both arguments are integers,
// so passing them in the wrong order still prints, only the wrong way round.
const char* CompletionCountFormatText = "%03d/%03d";
// Starts with the same text as the plain counter, in a pointer of its own. Both list "%03d %03d",
// so the callers pass the same two integers.
const char* CompletionCountColorFormatText = "%03d/%03d";
const char* UnknownEntryText = "？？？";
const char* NoEntryDashText = "－－－";
// Entries 7 and 9 take one integer each and stand between plain labels. A loop that prints all
// twelve the same way has to treat those two apart.
const char* ProfileFieldTexts[12] = {
    "Profile field 0",
    "Profile field 1",
    "Profile field 2",
    "Profile field 3",
    "Profile field 4",
    "Profile field 5",
    "Profile field 6",
    "Profile field 7 %d",
    "Profile field 8",
    "Profile field 9 %d",
    "Profile field 10",
    "Profile field 11",
};
const char* WinStateTexts[2] = {"Win state 0", "Win state 1"};
const char* AchievedText = "達成";
const char* CompletionMinigameTitleText = kB_CompletionMinigameTitleText;
// Twenty-five minigames at indices 0 to 24; the heading of the list is the separate title above.
const char* CompletionMinigameNameTexts[25] = {
    "Completion minigame name 0",
    "Completion minigame name 1",
    "Completion minigame name 2",
    "Completion minigame name 3",
    "Completion minigame name 4",
    "Completion minigame name 5",
    "Completion minigame name 6",
    "Completion minigame name 7",
    "Completion minigame name 8",
    "Completion minigame name 9",
    "Completion minigame name 10",
    "Completion minigame name 11",
    "Completion minigame name 12",
    "Completion minigame name 13",
    "Completion minigame name 14",
    "Completion minigame name 15",
    "Completion minigame name 16",
    "Completion minigame name 17",
    "Completion minigame name 18",
    "Completion minigame name 19",
    "Completion minigame name 20",
    "Completion minigame name 21",
    "Completion minigame name 22",
    "Completion minigame name 23",
    "Completion minigame name 24",
};
const char* TenFrameScoreLabelText = "Ten frame score label";
const char* TotalPointsLabelText = "Total points label";
const char* TotalChipsLabelText = "Total chips label";
const char* TotalWinsLabelText = "Total wins label";
const char* NotTriedText = "未挑戦";
// The words are those of NotTriedText and there is no conversion in them, so a number handed over
// with this text is ignored.
const char* NotTriedNumberedText = "未挑戦";
// Won at 1, not won at 3 and not obtained at 5. Entry 7 alone takes an integer.
const char* CompletionRowTexts[8] = {
    "Completion row 0",
    "勝利済",
    "Completion row 2",
    "未勝利",
    "Completion row 4",
    "未取得",
    "Completion row 6",
    "Completion row 7 %d",
};
// This title and those that follow are sources for CompletionPageTitleTexts. Its rows are copies,
// so after a binding they show the words these pointers were given.
const char* CompletionClubTitleText = kB_CompletionClubTitleText;
const char* CompletionLockerTitleText = kB_CompletionLockerTitleText;
// The two areas reappear as rows 1 and 2 of LockerCompletionTexts, behind the locker title.
const char* LockerAreaNameText1 = kB_LockerAreaNameText1;
const char* LockerAreaNameText2 = kB_LockerAreaNameText2;
const char* CompletionMealTitleText = kB_CompletionMealTitleText;
const char* CompletionHeatActionTitleText = kB_CompletionHeatActionTitleText;
const char* CompletionWeaponCraftTitleText = kB_CompletionWeaponCraftTitleText;
// Row 0 starts from the weapon craft title, rows 1 and 2 are literals of this table. So the table
// is partly copied and partly its own, and it cannot be treated as one kind or the other.
const char* CraftListHeaderTexts[3] = {kB_CompletionWeaponCraftTitleText, "Craft list header 1", "Craft list header 2"};
const char* CompletionArenaTexts[3] = {"Completion arena 0", "Completion arena 1", "Completion arena 2"};
// Rows 0, 1, 2, 5, 6 and 17 start from the titles above: locker, meal, weapon craft, minigame,
// club and heat action. The row is the page number, so the scattered shared rows must keep their
// places.
const char* CompletionPageTitleTexts[18] = {
    kB_CompletionLockerTitleText,
    kB_CompletionMealTitleText,
    kB_CompletionWeaponCraftTitleText,
    "Completion page title 3",
    "Completion page title 4",
    kB_CompletionMinigameTitleText,
    kB_CompletionClubTitleText,
    "Completion page title 7",
    "Completion page title 8",
    "Completion page title 9",
    "Completion page title 10",
    "Completion page title 11",
    "Completion page title 12",
    "Completion page title 13",
    "Completion page title 14",
    "Completion page title 15",
    "Completion page title 16",
    kB_CompletionHeatActionTitleText,
};
// Sixteen options. ControlOptionHelpTexts has the help for the same rows, so an option put in or
// taken out here needs the same change there, or each later option would show its neighbour's
// help.
const char* ControlOptionNameTexts[16] = {
    "視点操作(縦)",
    "視点操作(横)",
    "主観モード操作(縦)",
    "主観モード操作(横)",
    "ミニマップ表示(上方向)",
    "字幕設定",
    "イベントスキップ",
    "画面の明るさ調整",
    "フォント設定",
    "カラオケの英語歌詞表示",
    "ＨＵＤの非表示",
    "アイコンの選択",
    "コントローラー振動機能",
    "コントローラー感度",
    "マウス感度",
    "マウスカーソル",
};
// Normal at 0 and reversed at 1, so a flag that means "inverted" is the index.
const char* AxisDirectionTexts[2] = {"順", "逆"};
// Fixed map at 0, map turned to the front at 1.
const char* MinimapOrientationTexts[2] = {"固定", "正面"};
// No at 0 and yes at 1, so a true flag reads the second entry. YesNoTexts is the other way round.
const char* AbsentPresentTexts[2] = {"なし", "あり"};
// Mincho at 0 and Gothic at 1, then a third font.
const char* FontChoiceTexts[3] = {"明朝体", "ゴシック体", "Font choice 2"};
// Indices 0 to 15, row for row with ControlOptionNameTexts.
const char* ControlOptionHelpTexts[16] = {
    "Control option help 0",
    "Control option help 1",
    "Control option help 2",
    "Control option help 3",
    "Control option help 4",
    "Control option help 5",
    "Control option help 6",
    "Control option help 7",
    "Control option help 8",
    "Control option help 9",
    "Control option help 10",
    "Control option help 11",
    "Control option help 12",
    "Control option help 13",
    "Control option help 14",
    "Control option help 15",
};
const char* DisplayLabelText = "表示";
// From here the option screens keep a name and its help text as two neighbouring pointers, the
// help with HelpText in its name. They are not tied together by an index, so a reader has to name
// both.
const char* GraphicsCategoryText = "グラフィック";
const char* GraphicsCategoryHelpText = "グラフィックの設定を確認・変更します。";
const char* ControlsCategoryText = "操作方法";
const char* ControlsCategoryHelpText = "ゲーム操作の設定を確認・変更します。";
const char* GameplayCategoryText = "ゲームプレイ";
const char* GameplayCategoryHelpText = "ゲームプレイの設定を確認・変更します。";
const char* AudioCategoryText = "音声";
const char* AudioCategoryHelpText = "音声の設定を確認・変更します。";
const char* QuitGameText = "ゲーム終了";
const char* QuitGameHelpText = "ゲームを終了します。";
const char* MasterVolumeText = "マスターボリューム";
const char* MasterVolumeHelpText = "主音量を設定します。";
const char* BgmVolumeText = "ＢＧＭ";
const char* BgmVolumeHelpText = "ＢＧＭの音量を設定します。";
const char* EffectsVolumeText = "特殊効果";
const char* EffectsVolumeHelpText = "特殊効果音の音量を設定します。";
const char* VoiceVolumeText = "会話";
const char* VoiceVolumeHelpText = "ボイスの音量を調整します。";
const char* CutsceneVolumeText = "イベントシーン";
const char* CutsceneVolumeHelpText = "イベントシーンの音量を設定します。";
const char* SpeakerTypeText = "スピーカーの種類";
const char* SpeakerTypeHelpText = "スピーカーの種類を選びます。";
// Three types counted from 1 in the words and from 0 in the table.
const char* SpeakerTypeChoiceTexts[3] = {"タイプ１", "タイプ２", "タイプ３"};
const char* OutputDeviceText = "出力デバイス";
const char* OutputDeviceHelpText = "ビデオ出力デバイスを設定します。";
const char* DisplayModeText = "ディスプレイモード";
const char* DisplayModeHelpText = "ディスプレイモードを設定します。";
const char* ResolutionText = "解像度";
const char* ResolutionHelpText = "ディスプレイの解像度を設定します。";
const char* RefreshRateText = "リフレッシュレート";
const char* RefreshRateHelpText = "ディスプレイ画面のリフレッシュレートを設定します。";
const char* VsyncText = "垂直同期";
const char* VsyncHelpText = "ディスプレイの垂直同期を有効または無効に設定します。";
const char* FpsLimitText = "ＦＰＳの上限";
// The newline sits where the help should break; the texts without one are left on a single line. A
// break is no conversion and has no part in the binding check.
const char* FpsLimitHelpText = "表示される１秒ごとの\nフレームレートの上限数を設定します。";
const char* FovText = "視野角";
const char* FovHelpText = "カメラの視野角を調整します。";
const char* DofText = "被写界深度";
const char* DofHelpText = "被写界深度の有無を選びます。";
const char* AdvancedGraphicsText = "詳細設定";
const char* AdvancedGraphicsHelpText = "グラフィックの詳細設定を行います。";
const char* InputTypeText = "入力タイプ";
const char* InputTypeHelpText = "操作に使う機器の種類を選びます。";
const char* InputDeviceText = "入力デバイス";
const char* InputDeviceHelpText = "操作に使う機器を選びます。";
const char* GamepadText = "ゲームパッド";
// The two device names are plain pointers, and InputTypeText and InputDeviceText above are the
// headings they can stand under.
const char* KeyboardMouseText = "キーボードとマウス";
const char* FullscreenText = "フルスクリーン";
const char* WindowedText = "ウィンドウモード";
const char* BorderlessText = "ボーダレス";
const char* LetterboxArtworkText = "レターボックスアートワーク";
// "16:9" is wording and not a value read from the display. The colon and digits follow no percent
// sign and so mean nothing to the formatter.
const char* LetterboxArtworkHelpText = "16:9以外のアスペクト比を使用した\n画面のレターボックスアートワークを有効または無効にします。";
const char* TextureQualityText = "テクスチャクオリティ";
const char* TextureQualityHelpText = "テクスチャの画質を設定します。";
const char* TextureFilteringText = "テクスチャフィルタリング";
const char* TextureFilteringHelpText = "テクスチャの異方性フィルタリングを設定します。";
const char* ShadowQualityText = "シャドウクオリティ";
const char* ShadowQualityHelpText = "シャドウクオリティを設定します。";
const char* GeometryQualityText = "ジオメトリクオリティ";
const char* GeometryQualityHelpText = "モデルの品質を選びます。";
const char* AntiAliasingText = "アンチエイリアス";
const char* AntiAliasingHelpText = "アンチエイリアスのタイプの設定や無効化を行います。";
const char* RenderScaleText = "レンダースケール";
const char* RenderScaleHelpText = "レンダースケールを設定します。";
const char* ContrastSharpeningText = "FidelityFX CAS";
// Three lines, with both breaks in the text. The next option sets how strong the sharpening is.
const char* ContrastSharpeningHelpText = "FidelityFXの\nコントラスト・アダプティブ・シャープニング（ＣＡＳ）を\n有効または無効に設定します。";
const char* SharpnessText = "FidelityFX CASのシャープネス";
const char* SharpnessHelpText = "FidelityFX CASのシャープネスの度合いを設定します。";
const char* SsaoText = "ＳＳＡＯ";
const char* SsaoHelpText = "スクリーン・スペース・アンビエント・オクルージョン\n（ＳＳＡＯ）を有効または無効に設定します。";
// Low, medium and high are separate pointers for the quality options. DensityHighText has the same
// character as the third, in a literal of its own.
const char* QualityLowText = "低";
const char* QualityMediumText = "中";
const char* QualityHighText = "高";
// Entry 0 is off, and from 1 on entry i stands for 2 to the power of i: entry 1 is 2x, entry 3 is
// 8x and entry 4 is 16x. To get the entry from a factor, take its base-2 logarithm and handle off
// apart.
const char* AnisotropyLevelTexts[5] = {"ＯＦＦ", "２倍", "４倍", "８倍", "１６倍"};
// Full-width Latin letters, as in entry 0 of the table above, whereas SharpeningOffText writes the
// same word in katakana. The two do not compare equal.
const char* AntiAliasingOffText = "ＯＦＦ";
const char* FxaaText = "ＦＸＡＡ";
const char* CmaaText = "ＣＭＡＡ";
const char* SharpeningOffText = "オフ";
const char* UpsampleSharpenText = "Upsample sharpen";
const char* SharpenOnlyText = "Sharpen only";
const char* GameModeText = "ゲームモード";
const char* DeviceText = "デバイス";
const char* PadIconText = "パッドアイコン";
// Automatic choice at 0, then three icon sets. Those three start out as equal texts made of the
// four button tags, so their words do not tell them apart; only the index does. The tags hold no
// percent sign and pass through formatting untouched.
const char* PadIconChoiceTexts[4] = {
    "自動",
    "<Action:Button_Cross@UI><Action:Button_Circle@UI><Action:Button_Square@UI><Action:Button_Triangle@UI>",
    "<Action:Button_Cross@UI><Action:Button_Circle@UI><Action:Button_Square@UI><Action:Button_Triangle@UI>",
    "<Action:Button_Cross@UI><Action:Button_Circle@UI><Action:Button_Square@UI><Action:Button_Triangle@UI>",
};
// System cursor at 0, the game's own at 1.
const char* CursorKindTexts[2] = {"システムカーソル", "ゲームカーソル"};
// Off at 0 and on at 1, so a boolean setting can be used as the index without turning it round.
const char* OnOffTexts[2] = {"ＯＦＦ", "ＯＮ"};
// Width, then height: 1920 and 1080 give "1920×1080". The sign between them is a multiplication
// sign and not the letter x, so a parser that looks for an x will not find one.
const char* ResolutionFormatText = "%d×%d";
// Takes a double and shows two decimals: 60 gives "60.00Hz" and 59.94 gives "59.94Hz". The H
// follows the finished conversion and is plain text, so the listed conversion is "%.2f".
const char* RefreshRateFormatText = "%.2fHz";
const char* LoadText = "ロード";
const char* LoadHelpText = "セーブデータの続きから開始します。";
const char* ReturnToTitleText = "タイトルに戻る";
const char* ReturnToTitleHelpText = "ゲームを終了してタイトル画面に戻ります。";
const char* ReturnToDesktopText = "Windowsに戻る";
const char* ReturnToDesktopHelpText = "ゲームを終了してWindows画面に戻ります。";
const char* JapaneseButtonLayoutText = "日本式ボタン配置";
const char* JapaneseButtonLayoutHelpText = "Japanese button layout help";
const char* LodDistanceText = "ＬＯＤの距離";
const char* LodDistanceHelpText = "ＬＯＤの描画距離を設定します。";
const char* CrowdDensityText = "ＮＰＣの多さ";
const char* CrowdDensityHelpText = "Crowd density help";
// Near, middle, far and maximum, in rising order over four pointers; there is no table of them
// here to index.
const char* DistanceNearText = "近い";
const char* DistanceMiddleText = "中間";
const char* DistanceFarText = "遠い";
const char* DistanceMaxText = "最大";
const char* DensityNormalText = "普通";
const char* DensityHighText = "高";
// Load, gameplay, sound, graphics and controls. The words match LoadText and the category names
// above but are literals, and the order differs from the order in which those names are defined,
// so do not derive the index from it.
const char* OptionCategoryTexts[5] = {"ロード", "ゲームプレイ", "音声", "グラフィック", "操作方法"};
const char* GraphicsPresetText = "グラフィックのクオリティ";
const char* GraphicsPresetHelpText = "初期設定を使って詳細なグラフィック設定を\n簡単に調整できます。";
// For settings that fit none of the ready-made presets.
const char* CustomPresetText = "カスタム";
const char* DirectInputText = "Direct input";
// One pointer for each context whose keys can be set, not an array. BindingContextSurvivalTagText
// stands apart from the rest, behind the prompt to press a button.
const char* BindingContextAdventureText = "Binding context adventure";
const char* BindingContextBattleText = "Binding context battle";
const char* BindingContextUiText = "Binding context ui";
const char* BindingContextDebugMenuText = "Binding context debug menu";
const char* BindingContextCurrentSectionText = "Binding context current section";
const char* BindingContextClubText = "Binding context club";
const char* BindingContextMassageText = "Binding context massage";
const char* BindingContextBilliardsText = "Binding context billiards";
const char* BindingContextKaraokeText = "Binding context karaoke";
const char* BindingContextBowlingText = "Binding context bowling";
const char* BindingContextTintiroText = "Binding context tintiro";
const char* BindingContextChohanText = "Binding context chohan";
const char* BindingContextKoiKoiText = "Binding context koi koi";
const char* BindingContextRouletteText = "Binding context roulette";
const char* BindingContextPokerText = "Binding context poker";
const char* BindingContextBlackjackText = "Binding context blackjack";
const char* BindingContextCraneGameText = "Binding context crane game";
const char* BindingContextQuizText = "Binding context quiz";
const char* BindingContextShogiText = "Binding context shogi";
const char* BindingContextMahjongText = "Binding context mahjong";
const char* BindingContextBattingText = "Binding context batting";
const char* BindingContextGolfText = "Binding context golf";
const char* BindingContextOichokabuText = "Binding context oichokabu";
const char* BindingContextFishingText = "Binding context fishing";
const char* BindingContextDartsText = "Binding context darts";
const char* BindingContextShootingText = "Binding context shooting";
const char* BindingContextPachinkoText = "Binding context pachinko";
const char* BindingContextChaseText = "Binding context chase";
const char* BindingContextTableTennisText = "Binding context table tennis";
const char* BindingContextBaccaratText = "Binding context baccarat";
const char* BindingContextBoatChaseText = "Binding context boat chase";
const char* PressAnyButtonText = "いずれかのボタンを押してください";
const char* BindingContextSurvivalTagText = "Binding context survival tag";
const char* PlayTimeLabelText = "プレイ時間";
// Four texts speak of saving: this one for a new slot, and the heading, the short word and the
// shorter "new save" line below. They are fed one by one, so change the one the screen reads.
const char* CreateSaveInNewSlotText = "新しいスロットにセーブを作成";
const char* SaveGameText = "ゲームをセーブする";
const char* ManualSaveText = "手動";
const char* SaveText = "セーブ";
const char* CreateNewSaveText = "新しいセーブを作成";
// Full-width capitals with a plain ASCII space between the words.
const char* LoadGameTitleText = "ＬＯＡＤ ＧＡＭＥ";
const char* LoadCaptionText = "ロード";
const char* DeleteText = "削除";
const char* PressKeyToBindText = "このアクションに割り当てたいキーを押してください";
const char* ShopPriceLabelTexts[2] = {"Shop price label 0", "Shop price label 1"};
const char* FreeText = "無料";
const char* HeldCountLabelText = "所持数";
// Entry 0 is the refusal for ordinary things and entry 1 the one for weapons, so a flag that means
// "weapon" is the index.
const char* DiscardRefusalTexts[2] = {
    "（これは捨てるには惜しいな……）",
    "（この武器は捨てるには惜しいな……）",
};
const char* AlreadyOwnedText = "既に持っています。";
// Thrown away at 0, sent off at 1. Each takes one string, so the caller can choose the entry by
// the outcome and leave the arguments alone.
const char* DiscardResultFormatTexts[2] = {"%sを捨てました。", "%sを送りました。"};
const char* WeaponStatLabelTexts[6] = {
    "Weapon stat label 0",
    "Weapon stat label 1",
    "Weapon stat label 2",
    "Weapon stat label 3",
    "Weapon stat label 4",
    "Weapon stat label 5",
};
// Entry 4 takes one string; the other five are plain.
const char* WeaponServiceTexts[6] = {
    "Weapon service 0",
    "Weapon service 1",
    "Weapon service 2",
    "Weapon service 3",
    "Weapon service 4 %s",
    "Weapon service 5",
};
const char* RecipeShopTexts[4] = {"Recipe shop 0", "Recipe shop 1", "Recipe shop 2", "Recipe shop 3"};
// Ten reactions for each protagonist in four tables of equal length, so a reaction index from 0 to
// 9 is valid in every one of them. The choice of protagonist is a choice of table, not part of the
// index.
const char* HodanMealReactionTexts[10] = {
    "Hodan meal reaction 0",
    "Hodan meal reaction 1",
    "Hodan meal reaction 2",
    "Hodan meal reaction 3",
    "Hodan meal reaction 4",
    "Hodan meal reaction 5",
    "Hodan meal reaction 6",
    "Hodan meal reaction 7",
    "Hodan meal reaction 8",
    "Hodan meal reaction 9",
};
const char* SekimonMealReactionTexts[10] = {
    "Sekimon meal reaction 0",
    "Sekimon meal reaction 1",
    "Sekimon meal reaction 2",
    "Sekimon meal reaction 3",
    "Sekimon meal reaction 4",
    "Sekimon meal reaction 5",
    "Sekimon meal reaction 6",
    "Sekimon meal reaction 7",
    "Sekimon meal reaction 8",
    "Sekimon meal reaction 9",
};
const char* TorigaiMealReactionTexts[10] = {
    "Torigai meal reaction 0",
    "Torigai meal reaction 1",
    "Torigai meal reaction 2",
    "Torigai meal reaction 3",
    "Torigai meal reaction 4",
    "Torigai meal reaction 5",
    "Torigai meal reaction 6",
    "Torigai meal reaction 7",
    "Torigai meal reaction 8",
    "Torigai meal reaction 9",
};
const char* MinegawaMealReactionTexts[10] = {
    "Minegawa meal reaction 0",
    "Minegawa meal reaction 1",
    "Minegawa meal reaction 2",
    "Minegawa meal reaction 3",
    "Minegawa meal reaction 4",
    "Minegawa meal reaction 5",
    "Minegawa meal reaction 6",
    "Minegawa meal reaction 7",
    "Minegawa meal reaction 8",
    "Minegawa meal reaction 9",
};
// Four entries at indices 0 to 3, against ten in each reaction table above, so a reaction index
// must not be used here.
const char* MealDislikeReactionTexts[4] = {
    "Meal dislike reaction 0",
    "Meal dislike reaction 1",
    "Meal dislike reaction 2",
    "Meal dislike reaction 3",
};
const char* ShopItemFlagTexts[2] = {"Shop item flag 0", "Shop item flag 1"};
const char* SelectedWeaponStatsText = "Selected weapon stats";
const char* SelectedArmorStatsText = "Selected armor stats";
const char* CurrentEquipmentText = "現在の装備";
const char* WeaponLabelText = "武器";
const char* ArmorLabelText = "防具";
const char* AttackPowerLabelText = "攻撃力";
const char* BladePressureLabelText = "Blade pressure label";
const char* BladeSpeedLabelText = "Blade speed label";
const char* DefencePowerLabelText = "防御力";
const char* HeldCountLabelText2 = "Held count label 2";
const char* HeldToolsLabelText = "Held tools label";
// Two integers of two columns and a string: 3, 10 and a name give " 3/10" followed by a space and
// the name. The slash stays in one column for counts below 100.
const char* StockFormatText1 = "%2d/%2d %s";
// The same pair without the name. Its conversion list is "%2d %2d", so it cannot take the place of
// the form above, which also has a "%s".
const char* StockFormatText2 = "%2d/%2d";
// One count and a string, without a maximum. Here the string is the second argument and not the
// third as in StockFormatText1.
const char* StockFormatText3 = "%2d %s";
// The bare count in two columns: 3 gives " 3" and 100 gives "100".
const char* StockFormatText4 = "%2d";
// One integer and a Latin P: 5 gives " 5P". The P follows the finished conversion and is plain
// text.
const char* PointsFormatText5 = "%2dP";
// From here on the tables are filled wholly from arrays used earlier. In this one and its two
// twins the rows are nothing usable, which item and confirm. The nine elements start on three
// arrays, but each is a pointer of its own and has to be written one by one.
const char* ItemUsePromptTextsA[3] = {kB_NoUsableItemText, kB_UseWhichItemText, kB_ConfirmUseItemText};
const char* ItemUsePromptTextsB[3] = {kB_NoUsableItemText, kB_UseWhichItemText, kB_ConfirmUseItemText};
const char* ItemUsePromptTextsC[3] = {kB_NoUsableItemText, kB_UseWhichItemText, kB_ConfirmUseItemText};
// A pointer apart from EmptyText that starts on the same array. Do not compare the two pointers to
// find out whether a text is empty; they may be set to different addresses later.
const char* SpareEmptyText = kEmptyBuiltin;
// Both entries start on kEmptyBuiltin, so index 0 and index 1 are valid and neither is null.
const char* ResultBlankTexts[2] = {kEmptyBuiltin, kEmptyBuiltin};
const char* ProtagonistNameTexts[4] = {kB_HodanNameText, kB_SekimonNameText, kB_TorigaiNameText, kB_MinegawaNameText};
// Full names by protagonist number: Hodan 0, Sekimon 1, Torigai 2, Minegawa 3. The reading,
// katakana and Latin tables below use the same numbers, so one index gives every form of a name.
const char* ProtagonistFullNameTexts[4] = {
    kB_HodanFullNameText,
    kB_SekimonFullNameText,
    kB_TorigaiFullNameText,
    kB_MinegawaFullNameText,
};
// Rows are copies of the single reading pointers. They are refreshed when an image is bound, not
// whenever a single pointer changes, so code that sets HodanReadingText by hand leaves this table
// as it was.
const char* ProtagonistReadingTexts[4] = {
    kB_HodanReadingText,
    kB_SekimonReadingText,
    kB_TorigaiReadingText,
    kB_MinegawaReadingText,
};
const char* ProtagonistKatakanaTexts[4] = {
    kB_HodanKatakanaText,
    kB_SekimonKatakanaText,
    kB_TorigaiKatakanaText,
    kB_MinegawaKatakanaText,
};
// Latin letters for each name. The starting texts equal those of the full names, but they come
// from the kB_...LatinText arrays, so the two tables do not share addresses.
const char* ProtagonistLatinNameTexts[4] = {
    kB_HodanLatinText,
    kB_SekimonLatinText,
    kB_TorigaiLatinText,
    kB_MinegawaLatinText,
};
// Index 0 is partner number 1, and so on up to index 6 for number 7.
const char* DatePartnerFullNameTexts[7] = {
    kB_DatePartnerFullNameText1,
    kB_DatePartnerFullNameText2,
    kB_DatePartnerFullNameText3,
    kB_DatePartnerFullNameText4,
    kB_DatePartnerFullNameText5,
    kB_DatePartnerFullNameText6,
    kB_DatePartnerFullNameText7,
};
// Locker title, first area, second area: the heading takes index 0, so area n, counted from 1, is
// simply index n.
const char* LockerCompletionTexts[3] = {kB_CompletionLockerTitleText, kB_LockerAreaNameText1, kB_LockerAreaNameText2};
// Ten slots with seven partners at 0 to 6; slots 7 to 9 start on kEmptyBuiltin. A loop over all
// ten is in range here, but the same loop would run past the end of DatePartnerFullNameTexts,
// which stops after the seventh.
const char* DatePartnerSlotTexts[10] = {
    kB_DatePartnerFullNameText1,
    kB_DatePartnerFullNameText2,
    kB_DatePartnerFullNameText3,
    kB_DatePartnerFullNameText4,
    kB_DatePartnerFullNameText5,
    kB_DatePartnerFullNameText6,
    kB_DatePartnerFullNameText7,
    kEmptyBuiltin,
    kEmptyBuiltin,
    kEmptyBuiltin,
};
