// The screen texts of the original system, in one catalogue: a name, the
// text in UTF-8 (for people reading this file, and for the test that
// converts it) and the Shift-JIS bytes the tool writes. The texts this
// project added are looked up in host/catalogue.h instead.
#ifndef KORVA_TEXT_MESSAGES_H_
#define KORVA_TEXT_MESSAGES_H_

#include <span>
#include <string_view>

#include "ground/dos_error_table.h"

namespace korva {

// Holds each text as two parallel encodings of the same words: UTF-8 to read and convert,
// Shift-JIS bytes to write. The constants are compile-time data grouped by where they are shown,
// and a sentence that quotes a name or number is split into pieces whose blanks, brackets and
// punctuation must fit together when joined. The test walks AllMessages(), converts utf8 to CP932
// and expects exactly sjis, so a wording change has to be made in both fields. An entry left out
// of that list would compile but go untested.
struct Message {
  // The key the test reports by. It must be unique over the whole catalogue, so it carries the
  // namespace: check::kIsMissing and rejection::kIsMissing can then coexist. All three fields have
  // the same type and are filled by position, so swapped values would still compile.
  std::string_view name;
  std::string_view utf8;
  // The view is built from a literal and its length is counted up to the first NUL, so a text
  // cannot contain a NUL byte. The second byte of a double-byte character may equal an ASCII
  // character such as "[", "\" or "{", so a search for single bytes can hit half a character.
  std::string_view sjis;
};

namespace messages {

// The fatal error report: the text of each error number (its row in
// ground/dos_error_table.h), the key prompt.
namespace fatal {
// kErrorText5 ... kErrorText76, one for each row of the table: the
// screen text, "(ERR=n)" after it.
#define KORVA_ERROR_TEXT_MESSAGE(number, constant, explanation, text, bytes)               \
  inline constexpr Message kErrorText##number{"fatal::kErrorText" #number,                 \
                                              text KORVA_DOS_ERROR_MARK(number),           \
                                              bytes KORVA_DOS_ERROR_MARK(number)};
KORVA_DOS_ERRORS(KORVA_ERROR_TEXT_MESSAGE)
#undef KORVA_ERROR_TEXT_MESSAGE
inline constexpr Message kUndefinedErrorText{
    "fatal::kUndefinedErrorText",
    "未定義のエラーが発生しました" KORVA_UNDEFINED_ERROR_MARK,
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC"
        "\x82\xB5\x82\xBD" KORVA_UNDEFINED_ERROR_MARK};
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
