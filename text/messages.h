// The screen texts of the original system, in one catalogue: a name, the
// text in UTF-8 (for people reading this file, and for the test that
// converts it) and the Shift-JIS bytes the tool writes. The texts this
// project added are looked up in text/catalogue.h instead.
#ifndef KORVA_TEXT_MESSAGES_H_
#define KORVA_TEXT_MESSAGES_H_

#include <span>
#include <string_view>

namespace korva {

struct Message {
  std::string_view name;
  std::string_view utf8;
  std::string_view sjis;
};

namespace messages {

// The fatal error report: the text of each error number, the key prompt.
namespace fatal {
inline constexpr Message kErrorText5{
    "fatal::kErrorText5",
    "引数が許される範囲ではありません(ERR=5)",
    "\x88\xF8\x90\x94\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88\xCD\x82\xC5\x82\xCD"
        "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=5)"};
inline constexpr Message kErrorText9{
    "fatal::kErrorText9",
    "配列の添字が許される範囲にありません(ERR=9)",
    "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88"
        "\xCD\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=9)"};
inline constexpr Message kErrorText14{
    "fatal::kErrorText14",
    "文字領域が足りません(ERR=14)",
    "\x95\xB6\x8E\x9A\x97\xCC\x88\xE6\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=14)"};
inline constexpr Message kErrorText25{
    "fatal::kErrorText25",
    "デバイスが異常です(ERR=25)",
    "\x83" "f\x83o\x83" "C\x83X\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7(ERR=25)"};
inline constexpr Message kErrorText52{
    "fatal::kErrorText52",
    "ファイル名･ファイル番号が不適切です(ERR=52)",
    "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\xA5\x83t\x83@\x83" "C\x83\x8B\x94\xD4\x8D\x86\x82\xAA"
        "\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=52)"};
inline constexpr Message kErrorText53{
    "fatal::kErrorText53",
    "ファイルが見つかりません(ERR=53)",
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82"
        "\xF1(ERR=53)"};
inline constexpr Message kErrorText55{
    "fatal::kErrorText55",
    "既に OPEN されています(ERR=55)",
    "\x8A\xF9\x82\xC9 OPEN \x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7(ERR=55)"};
inline constexpr Message kErrorText57{
    "fatal::kErrorText57",
    "I/O デバイス に異常があります(ERR=57)",
    "I/O \x83" "f\x83o\x83" "C\x83X \x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
        "\x82\xB7(ERR=57)"};
inline constexpr Message kErrorText58{
    "fatal::kErrorText58",
    "既にファイルが存在します(ERR=58)",
    "\x8A\xF9\x82\xC9\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82"
        "\xB7(ERR=58)"};
inline constexpr Message kErrorText61{
    "fatal::kErrorText61",
    "ディスクに書き込むスペースがありません(ERR=61)",
    "\x83" "f\x83" "B\x83X\x83N\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83X\x83y\x81[\x83X"
        "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=61)"};
inline constexpr Message kErrorText62{
    "fatal::kErrorText62",
    "ファイルの終わりに達しました(ERR=62)",
    "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC9\x92" "B\x82\xB5\x82\xDC"
        "\x82\xB5\x82\xBD(ERR=62)"};
inline constexpr Message kErrorText64{
    "fatal::kErrorText64",
    "ファイル名が不適切です(ERR=64)",
    "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=64)"};
inline constexpr Message kErrorText67{
    "fatal::kErrorText67",
    "ファイルが多すぎます(ERR=67)",
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7(ERR=67)"};
inline constexpr Message kErrorText68{
    "fatal::kErrorText68",
    "デバイスが準備されていません(ERR=68)",
    "\x83" "f\x83o\x83" "C\x83X\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82"
        "\xDC\x82\xB9\x82\xF1(ERR=68)"};
inline constexpr Message kErrorText70{
    "fatal::kErrorText70",
    "ファイル･ディスクが書き込み禁止です(ERR=70)",
    "\x83t\x83@\x83" "C\x83\x8B\xA5\x83" "f\x83" "B\x83X\x83N\x82\xAA\x8F\x91\x82\xAB\x8D\x9E"
        "\x82\xDD\x8B\xD6\x8E~\x82\xC5\x82\xB7(ERR=70)"};
inline constexpr Message kErrorText71{
    "fatal::kErrorText71",
    "ディスクが準備されていません(ERR=71)",
    "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82"
        "\xDC\x82\xB9\x82\xF1(ERR=71)"};
inline constexpr Message kErrorText72{
    "fatal::kErrorText72",
    "ディスクが異常です(ERR=72)",
    "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7(ERR=72)"};
inline constexpr Message kErrorText75{
    "fatal::kErrorText75",
    "パス名が不適切です(ERR=75)",
    "\x83p\x83X\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=75)"};
inline constexpr Message kErrorText76{
    "fatal::kErrorText76",
    "パス名が見つかりません(ERR=76)",
    "\x83p\x83X\x96\xBC\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=7"
        "6)"};
inline constexpr Message kUndefinedErrorText{
    "fatal::kUndefinedErrorText",
    "未定義のエラーが発生しました(ERR=\?\?)",
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC"
        "\x82\xB5\x82\xBD(ERR=\?\?)"};
inline constexpr Message kKeyPrompt{
    "fatal::kKeyPrompt",
    "\r\n何かキーを押してください",
    "\r\n\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
        "\x82\xA2"};
}  // namespace fatal

// The screen: the banner and the usage.
namespace screen {
inline constexpr Message kBanner{
    "screen::kBanner",
    "ＲＹ専用マルチシグネチャ作成ツール　『ＫＯＲＶＡ』　ver0.15/98",
    "\x82q\x82x\x90\xEA\x97p\x83}\x83\x8B\x83`\x83V\x83O\x83l\x83`\x83\x83\x8D\xEC\x90\xAC"
        "\x83" "c\x81[\x83\x8B\x81@\x81w\x82j\x82n\x82q\x82u\x82`\x81x\x81@ver0.15/98"};
inline constexpr Message kUsage1{
    "screen::kUsage1",
    "　使い方：例）　B:\\ZUT\\TEXT>KORVA98 20 [path]QOF.TXT ﾘﾀｰﾝ",
    "\x81@\x8Eg\x82\xA2\x95\xFB\x81" "F\x97\xE1\x81j\x81@B:\\ZUT\\TEXT>KORVA98 20 [path]QOF.T"
        "XT \xD8\xC0\xB0\xDD"};
inline constexpr Message kUsage3{
    "screen::kUsage3",
    "　　　カレントディレクトリに KORVA.CFG が必要です",
    "\x81@\x81@\x81@\x83J\x83\x8C\x83\x93\x83g\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82"
        "\xC9 KORVA.CFG \x82\xAA\x95K\x97v\x82\xC5\x82\xB7"};
inline constexpr Message kUsage4{
    "screen::kUsage4",
    "      ファイル名の前の数字は通常シグネチャ最大登録可能数です。",
    "      \x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xCC\x91O\x82\xCC\x90\x94\x8E\x9A\x82\xCD"
        "\x92\xCA\x8F\xED\x83V\x83O\x83l\x83`\x83\x83\x8D\xC5\x91\xE5\x93o\x98^\x89\xC2\x94\\\x90"
        "\x94\x82\xC5\x82\xB7\x81" "B"};
inline constexpr Message kUsage5{
    "screen::kUsage5",
    "      01～99の数値を２桁で指定して下さい",
    "      01\x81`99\x82\xCC\x90\x94\x92l\x82\xF0\x82Q\x8C\x85\x82\xC5\x8Ew\x92\xE8\x82\xB5"
        "\x82\xC4\x89\xBA\x82\xB3\x82\xA2"};
}  // namespace screen

// The screen line of a rejected korva.cfg.
namespace config {
inline constexpr Message kFailureText{
    "config::kFailureText",
    "ＣＦＧファイルがおかしいです",
    "\x82" "b\x82" "e\x82" "f\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82"
        "\xA2\x82\xC5\x82\xB7"};
}  // namespace config

// --check's findings, in pieces around the names and numbers they quote.
namespace check {
inline constexpr Message kBlockWord{
    "check::kBlockWord",
    "ブロック",
    "\x83u\x83\x8D\x83" "b\x83N"};
inline constexpr Message kIsMissing{
    "check::kIsMissing",
    "がありません",
    "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kBlocksFound{
    "check::kBlocksFound",
    "（あるブロック: ",
    "\x81i\x82\xA0\x82\xE9\x83u\x83\x8D\x83" "b\x83N: "};
inline constexpr Message kNoBlocks{
    "check::kNoBlocks",
    "（ブロックがひとつもありません）",
    "\x81i\x83u\x83\x8D\x83" "b\x83N\x82\xAA\x82\xD0\x82\xC6\x82\xC2\x82\xE0\x82\xA0\x82\xE8"
        "\x82\xDC\x82\xB9\x82\xF1\x81j"};
inline constexpr Message kCloseParen{
    "check::kCloseParen",
    "）",
    "\x81j"};
inline constexpr Message kOpenQuote{
    "check::kOpenQuote",
    "「",
    "\x81u"};
inline constexpr Message kCloseQuote{
    "check::kCloseQuote",
    "」",
    "\x81v"};
inline constexpr Message kRangeMark{
    "check::kRangeMark",
    "～",
    "\x81`"};
inline constexpr Message kOpenParen{
    "check::kOpenParen",
    "（",
    "\x81i"};
inline constexpr Message kIs{
    "check::kIs",
    "は ",
    "\x82\xCD "};
inline constexpr Message kIsNot{
    "check::kIsNot",
    " ではありません（",
    " \x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81i"};
inline constexpr Message kReasonEnd{
    "check::kReasonEnd",
    "）。",
    "\x81j\x81" "B"};
inline constexpr Message kReasonCase{
    "check::kReasonCase",
    "大文字と小文字",
    "\x91\xE5\x95\xB6\x8E\x9A\x82\xC6\x8F\xAC\x95\xB6\x8E\x9A"};
inline constexpr Message kReasonBlanks{
    "check::kReasonBlanks",
    "前後の空白",
    "\x91O\x8C\xE3\x82\xCC\x8B\xF3\x94\x92"};
inline constexpr Message kReasonSpelling{
    "check::kReasonSpelling",
    "つづり",
    "\x82\xC2\x82\xC3\x82\xE8"};
inline constexpr Message kReasonDigits{
    "check::kReasonDigits",
    "番号は 2 桁",
    "\x94\xD4\x8D\x86\x82\xCD 2 \x8C\x85"};
inline constexpr Message kReasonSignRange{
    "check::kReasonSignRange",
    "番号は 01～99",
    "\x94\xD4\x8D\x86\x82\xCD 01\x81`99"};
inline constexpr Message kReasonBoardRange{
    "check::kReasonBoardRange",
    "番号は 01～20",
    "\x94\xD4\x8D\x86\x82\xCD 01\x81`20"};
inline constexpr Message kReasonLineRange{
    "check::kReasonLineRange",
    "番号は 01～10",
    "\x94\xD4\x8D\x86\x82\xCD 01\x81`10"};
inline constexpr Message kReasonFullWidth{
    "check::kReasonFullWidth",
    "全角の文字",
    "\x91S\x8Ap\x82\xCC\x95\xB6\x8E\x9A"};
inline constexpr Message kReasonExtension{
    "check::kReasonExtension",
    "拡張子は書きません",
    "\x8Ag\x92\xA3\x8Eq\x82\xCD\x8F\x91\x82\xAB\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kSkipped{
    "check::kSkipped",
    "この行は読み飛ばされます",
    "\x82\xB1\x82\xCC\x8Ds\x82\xCD\x93\xC7\x82\xDD\x94\xF2\x82\xCE\x82\xB3\x82\xEA\x82\xDC"
        "\x82\xB7"};
inline constexpr Message kStoredSign{
    "check::kStoredSign",
    "署名の行として入ります",
    "\x8F\x90\x96\xBC\x82\xCC\x8Ds\x82\xC6\x82\xB5\x82\xC4\x93\xFC\x82\xE8\x82\xDC\x82\xB7"};
inline constexpr Message kStoredEntry{
    "check::kStoredEntry",
    "エントリの行として入ります",
    "\x83G\x83\x93\x83g\x83\x8A\x82\xCC\x8Ds\x82\xC6\x82\xB5\x82\xC4\x93\xFC\x82\xE8\x82\xDC"
        "\x82\xB7"};
inline constexpr Message kStoredName{
    "check::kStoredName",
    "除外する名前として入ります",
    "\x8F\x9C\x8AO\x82\xB7\x82\xE9\x96\xBC\x91O\x82\xC6\x82\xB5\x82\xC4\x93\xFC\x82\xE8\x82"
        "\xDC\x82\xB7"};
inline constexpr Message kReadAsEntryHeader{
    "check::kReadAsEntryHeader",
    "エントリ見出しとして読まれます",
    "\x83G\x83\x93\x83g\x83\x8A\x8C\xA9\x8Fo\x82\xB5\x82\xC6\x82\xB5\x82\xC4\x93\xC7\x82\xDC"
        "\x82\xEA\x82\xDC\x82\xB7"};
inline constexpr Message kNotBlockName{
    "check::kNotBlockName",
    "ブロック名になりません",
    "\x83u\x83\x8D\x83" "b\x83N\x96\xBC\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kIsStored{
    "check::kIsStored",
    "は",
    "\x82\xCD"};
inline constexpr Message kBeforeClose{
    "check::kBeforeClose",
    " より前なので）",
    " \x82\xE6\x82\xE8\x91O\x82\xC8\x82\xCC\x82\xC5\x81j"};
inline constexpr Message kStartsA{
    "check::kStartsA",
    "で始まる",
    "\x82\xC5\x8En\x82\xDC\x82\xE9"};
inline constexpr Message kSectionKind{
    "check::kSectionKind",
    "節",
    "\x90\xDF"};
inline constexpr Message kEntryKind{
    "check::kEntryKind",
    "エントリ",
    "\x83G\x83\x93\x83g\x83\x8A"};
inline constexpr Message kCutOff{
    "check::kCutOff",
    "がファイルの終わりで切れています",
    "\x82\xAA\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA"
        "\x82\xC4\x82\xA2\x82\xDC\x82\xB7"};
inline constexpr Message kPlaceholderLast{
    "check::kPlaceholderLast",
    "DEF_SIGN の次の行がファイルの最後の行です(ERR=62)",
    "DEF_SIGN \x82\xCC\x8E\x9F\x82\xCC\x8Ds\x82\xAA\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8D\xC5"
        "\x8C\xE3\x82\xCC\x8Ds\x82\xC5\x82\xB7(ERR=62)"};
inline constexpr Message kIsLastLine62{
    "check::kIsLastLine62",
    "がファイルの最後の行です(ERR=62)",
    "\x82\xAA\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8D\xC5\x8C\xE3\x82\xCC\x8Ds\x82\xC5\x82\xB7("
        "ERR=62)"};
inline constexpr Message kEntryHeaderWord{
    "check::kEntryHeaderWord",
    "エントリ見出し",
    "\x83G\x83\x93\x83g\x83\x8A\x8C\xA9\x8Fo\x82\xB5"};
inline constexpr Message kEmptyFile{
    "check::kEmptyFile",
    "ファイルが空です(ERR=62)",
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8B\xF3\x82\xC5\x82\xB7(ERR=62)"};
inline constexpr Message kAboveCapacity{
    "check::kAboveCapacity",
    "は容量 ",
    "\x82\xCD\x97" "e\x97\xCA "};
inline constexpr Message kExceeds{
    "check::kExceeds",
    " を超えています",
    " \x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7"};
inline constexpr Message kOutsideEntries{
    "check::kOutsideEntries",
    "の番号が 0～20 の外です",
    "\x82\xCC\x94\xD4\x8D\x86\x82\xAA 0\x81`20 \x82\xCC\x8AO\x82\xC5\x82\xB7"};
inline constexpr Message kBodyCutOff{
    "check::kBodyCutOff",
    "本文が /ES の前にファイルの終わりで切れています(ERR=62)",
    "\x96{\x95\xB6\x82\xAA /ES \x82\xCC\x91O\x82\xC9\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI"
        "\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7(ERR=62)"};
inline constexpr Message kLongLine{
    "check::kLongLine",
    "行が 32767 バイトを超えています(ERR=5)",
    "\x8Ds\x82\xAA 32767 \x83o\x83" "C\x83g\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC"
        "\x82\xB7(ERR=5)"};
inline constexpr Message kLfOnly{
    "check::kLfOnly",
    "改行が LF だけです（CR がないので行が分かれません）",
    "\x89\xFC\x8Ds\x82\xAA LF \x82\xBE\x82\xAF\x82\xC5\x82\xB7\x81iCR \x82\xAA\x82\xC8\x82"
        "\xA2\x82\xCC\x82\xC5\x8Ds\x82\xAA\x95\xAA\x82\xA9\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81j"};
inline constexpr Message kLastSection{
    "check::kLastSection",
    "が最後に読まれる節なので",
    "\x82\xAA\x8D\xC5\x8C\xE3\x82\xC9\x93\xC7\x82\xDC\x82\xEA\x82\xE9\x90\xDF\x82\xC8\x82\xCC"
        "\x82\xC5"};
inline constexpr Message kUnused{
    "check::kUnused",
    "は使われません",
    "\x82\xCD\x8Eg\x82\xED\x82\xEA\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kGap{
    "check::kGap",
    " がないので、引かれると署名が入りません",
    " \x82\xAA\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x88\xF8\x82\xA9\x82\xEA\x82\xE9\x82"
        "\xC6\x8F\x90\x96\xBC\x82\xAA\x93\xFC\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kEntryOf{
    "check::kEntryOf",
    "のエントリ ",
    "\x82\xCC\x83G\x83\x93\x83g\x83\x8A "};
inline constexpr Message kNoSignSection{
    "check::kNoSignSection",
    "SIGN_ の節がないので、一般の署名は入りません",
    "SIGN_ \x82\xCC\x90\xDF\x82\xAA\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x88\xEA\x94\xCA"
        "\x82\xCC\x8F\x90\x96\xBC\x82\xCD\x93\xFC\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kAfterThreeLines{
    "check::kAfterThreeLines",
    "は 3 行のエントリの後なので、エントリ見出しとして読まれます",
    "\x82\xCD 3 \x8Ds\x82\xCC\x83G\x83\x93\x83g\x83\x8A\x82\xCC\x8C\xE3\x82\xC8\x82\xCC\x82"
        "\xC5\x81" "A\x83G\x83\x93\x83g\x83\x8A\x8C\xA9\x8Fo\x82\xB5\x82\xC6\x82\xB5\x82\xC4\x93"
        "\xC7\x82\xDC\x82\xEA\x82\xDC\x82\xB7"};
inline constexpr Message kAlsoAtLine{
    "check::kAlsoAtLine",
    " 行目にもあります（行が上書きされます）",
    " \x8Ds\x96\xDA\x82\xC9\x82\xE0\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81i\x8Ds\x82\xAA\x8F\xE3"
        "\x8F\x91\x82\xAB\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81j"};
inline constexpr Message kNoDefSign{
    "check::kNoDefSign",
    "DEF_SIGN がないので、本文の空の行がすべて署名に置き換わります",
    "DEF_SIGN \x82\xAA\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x96{\x95\xB6\x82\xCC\x8B\xF3"
        "\x82\xCC\x8Ds\x82\xAA\x82\xB7\x82\xD7\x82\xC4\x8F\x90\x96\xBC\x82\xC9\x92u\x82\xAB\x8A"
        "\xB7\x82\xED\x82\xE8\x82\xDC\x82\xB7"};
inline constexpr Message kNotShiftJis{
    "check::kNotShiftJis",
    "シフトJISでない文字があります",
    "\x83V\x83t\x83gJIS\x82\xC5\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82"
        "\xDC\x82\xB7"};
inline constexpr Message kNul{
    "check::kNul",
    "NUL 文字があります（消されます）",
    "NUL \x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81i\x8F\xC1\x82\xB3\x82"
        "\xEA\x82\xDC\x82\xB7\x81j"};
inline constexpr Message kAfterEndMark{
    "check::kAfterEndMark",
    "0x1A より後ろは読まれません",
    "0x1A \x82\xE6\x82\xE8\x8C\xE3\x82\xEB\x82\xCD\x93\xC7\x82\xDC\x82\xEA\x82\xDC\x82\xB9"
        "\x82\xF1"};
inline constexpr Message kFourthSignLine{
    "check::kFourthSignLine",
    "署名は 3 行までなので、この行は使われません",
    "\x8F\x90\x96\xBC\x82\xCD 3 \x8Ds\x82\xDC\x82\xC5\x82\xC8\x82\xCC\x82\xC5\x81" "A\x82\xB1"
        "\x82\xCC\x8Ds\x82\xCD\x8Eg\x82\xED\x82\xEA\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kByteOrderMarkFound{
    "check::kByteOrderMarkFound",
    "ファイルの先頭に UTF-8 の BOM があります。BOM なしで保存してください",
    "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x90\xE6\x93\xAA\x82\xC9 UTF-8 \x82\xCC BOM \x82\xAA"
        "\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "BBOM \x82\xC8\x82\xB5\x82\xC5\x95\xDB\x91\xB6\x82"
        "\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"};
inline constexpr Message kUtf8File{
    "check::kUtf8File",
    "UTF-8 のファイルです。シフトJIS で読むので、iconv -f UTF-8 -t CP932 で変換してください",
    "UTF-8 \x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\x81" "B\x83V\x83t\x83gJIS \x82"
        "\xC5\x93\xC7\x82\xDE\x82\xCC\x82\xC5\x81" "Aiconv -f UTF-8 -t CP932 \x82\xC5\x95\xCF\x8A"
        "\xB7\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"};
inline constexpr Message kBlankInName{
    "check::kBlankInName",
    "に空白があります。除外する名前は 1 行に 1 つです（名前ごとに LINE_ の節を分けてください"
        "）",
    "\x82\xC9\x8B\xF3\x94\x92\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\x8F\x9C\x8AO"
        "\x82\xB7\x82\xE9\x96\xBC\x91O\x82\xCD 1 \x8Ds\x82\xC9 1 \x82\xC2\x82\xC5\x82\xB7\x81i"
        "\x96\xBC\x91O\x82\xB2\x82\xC6\x82\xC9 LINE_ \x82\xCC\x90\xDF\x82\xF0\x95\xAA\x82\xAF\x82"
        "\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81j"};
inline constexpr Message kPlaceholderBlanks{
    "check::kPlaceholderBlanks",
    "の前後に空白があります。本文の行は空白まで同じでないと置き換わりません",
    "\x82\xCC\x91O\x8C\xE3\x82\xC9\x8B\xF3\x94\x92\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7"
        "\x81" "B\x96{\x95\xB6\x82\xCC\x8Ds\x82\xCD\x8B\xF3\x94\x92\x82\xDC\x82\xC5\x93\xAF\x82"
        "\xB6\x82\xC5\x82\xC8\x82\xA2\x82\xC6\x92u\x82\xAB\x8A\xB7\x82\xED\x82\xE8\x82\xDC\x82"
        "\xB9\x82\xF1"};
inline constexpr Message kCapacityStart{
    "check::kCapacityStart",
    "容量は 2 文字で書きます（",
    "\x97" "e\x97\xCA\x82\xCD 2 \x95\xB6\x8E\x9A\x82\xC5\x8F\x91\x82\xAB\x82\xDC\x82\xB7\x81i"};
inline constexpr Message kInsteadOf{
    "check::kInsteadOf",
    "ではなく",
    "\x82\xC5\x82\xCD\x82\xC8\x82\xAD"};
inline constexpr Message kCapacityMiddle{
    "check::kCapacityMiddle",
    "）。4 文字目からがファイル名で、いまは",
    "\x81j\x81" "B4 \x95\xB6\x8E\x9A\x96\xDA\x82\xA9\x82\xE7\x82\xAA\x83t\x83@\x83" "C\x83"
        "\x8B\x96\xBC\x82\xC5\x81" "A\x82\xA2\x82\xDC\x82\xCD"};
inline constexpr Message kCapacityEnd{
    "check::kCapacityEnd",
    "です",
    "\x82\xC5\x82\xB7"};
inline constexpr Message kNoPlaceholderStart{
    "check::kNoPlaceholderStart",
    "本文に",
    "\x96{\x95\xB6\x82\xC9"};
inline constexpr Message kNoPlaceholderEnd{
    "check::kNoPlaceholderEnd",
    "の行がひとつもないので、署名は入りません",
    "\x82\xCC\x8Ds\x82\xAA\x82\xD0\x82\xC6\x82\xC2\x82\xE0\x82\xC8\x82\xA2\x82\xCC\x82\xC5"
        "\x81" "A\x8F\x90\x96\xBC\x82\xCD\x93\xFC\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr Message kNoEmptyLine{
    "check::kNoEmptyLine",
    "本文に空の行がひとつもないので、署名は入りません",
    "\x96{\x95\xB6\x82\xC9\x8B\xF3\x82\xCC\x8Ds\x82\xAA\x82\xD0\x82\xC6\x82\xC2\x82\xE0\x82"
        "\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x8F\x90\x96\xBC\x82\xCD\x93\xFC\x82\xE8\x82\xDC\x82"
        "\xB9\x82\xF1"};
inline constexpr Message kNoBoardEnd{
    "check::kNoBoardEnd",
    "はエントリ見出しとして読まれます（BOARD_END がありません）(ERR=62)",
    "\x82\xCD\x83G\x83\x93\x83g\x83\x8A\x8C\xA9\x8Fo\x82\xB5\x82\xC6\x82\xB5\x82\xC4\x93\xC7"
        "\x82\xDC\x82\xEA\x82\xDC\x82\xB7\x81iBOARD_END \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
        "\x82\xF1\x81j(ERR=62)"};
inline constexpr Message kBodyGoesOn{
    "check::kBodyGoesOn",
    "本文が続きます",
    "\x96{\x95\xB6\x82\xAA\x91\xB1\x82\xAB\x82\xDC\x82\xB7"};
}  // namespace check

// --check's report: the severities and the summary.
namespace findings {
inline constexpr Message kError{
    "findings::kError",
    "エラー",
    "\x83G\x83\x89\x81["};
inline constexpr Message kWarning{
    "findings::kWarning",
    "警告",
    "\x8Cx\x8D\x90"};
inline constexpr Message kSummaryStart{
    "findings::kSummaryStart",
    "エラー ",
    "\x83G\x83\x89\x81[ "};
inline constexpr Message kSummaryMiddle{
    "findings::kSummaryMiddle",
    " 件、警告 ",
    " \x8C\x8F\x81" "A\x8Cx\x8D\x90 "};
inline constexpr Message kSummaryEnd{
    "findings::kSummaryEnd",
    " 件",
    " \x8C\x8F"};
// The line after a file's findings kept, counting those left out.
inline constexpr Message kLeftOutStart{
    "findings::kLeftOutStart",
    "ほかに ",
    "\x82\xD9\x82\xA9\x82\xC9 "};
inline constexpr Message kLeftOutEnd{
    "findings::kLeftOutEnd",
    " 件の指摘は省略しました",
    " \x8C\x8F\x82\xCC\x8E\x77\x93\x45\x82\xCD\x8F\xC8\x97\xAA\x82\xB5\x82\xDC\x82"
        "\xB5\x82\xBD"};
}  // namespace findings

}  // namespace messages

// Every entry above, for the test that checks the bytes against the text.
std::span<const Message> AllMessages();

}  // namespace korva

#endif  // KORVA_TEXT_MESSAGES_H_
