// The screen texts of the original system, in one catalogue: a name, the
// text in UTF-8 (for people reading this file, and for the test that
// converts it) and the Shift-JIS bytes the tool writes. The texts this
// project added are looked up in host/catalogue.h instead.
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
// The screen line of a rejected korva.cfg.
inline constexpr Message kConfigFailure{
    "screen::kConfigFailure",
    "ＣＦＧファイルがおかしいです",
    "\x82" "b\x82" "e\x82" "f\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82"
        "\xA2\x82\xC5\x82\xB7"};
}  // namespace screen

}  // namespace messages

// Every entry above, for the test that checks the bytes against the text.
std::span<const Message> AllMessages();

}  // namespace korva

#endif  // KORVA_TEXT_MESSAGES_H_
