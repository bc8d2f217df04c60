// The DOS error numbers of the failures this system can meet, one row
// each. Everything that speaks of an error number is made from its row:
// its constant (ground/dos_errors.h), its screen text in the byte
// catalogue (text/messages.h), the "(ERR=n)" both lines end with, and the
// message id of its standard-error line (text/fatal_error.h). A new
// number is a new row and nothing else.
//
//   ROW(number, constant, explanation, text, bytes)
//
// - number: the error number; "(ERR=n)" is made from it.
// - constant: its name in err::.
// - explanation: the English message id of the standard-error line,
//   without "(ERR=n)"; its translation is in po/ja.po. Written N_(...) so
//   that xgettext collects it where the table is read; ground never
//   expands it.
// - text: the original screen text in UTF-8, without "(ERR=n)".
// - bytes: the same in Shift-JIS, the bytes the screen report writes; the
//   byte catalogue's test checks that they are the text.
#ifndef KORVA_GROUND_DOS_ERROR_TABLE_H_
#define KORVA_GROUND_DOS_ERROR_TABLE_H_

#define KORVA_DOS_ERRORS(ROW)                                                                      \
  ROW(5, kIllegalArgument, N_("Argument out of range"),                                            \
      "引数が許される範囲ではありません",                                                          \
      "\x88\xF8\x90\x94\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88\xCD\x82\xC5\x82\xCD"   \
      "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1")                                                  \
  ROW(9, kSubscriptOutOfRange, N_("Subscript out of range"),                                       \
      "配列の添字が許される範囲にありません",                                                      \
      "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88"     \
      "\xCD\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1")                                      \
  ROW(14, kOutOfStringSpace, N_("Out of string space"),                                            \
      "文字領域が足りません",                                                                      \
      "\x95\xB6\x8E\x9A\x97\xCC\x88\xE6\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1")          \
  ROW(25, kDeviceFault, N_("Device fault"),                                                        \
      "デバイスが異常です",                                                                        \
      "\x83" "f\x83o\x83" "C\x83X\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7")                        \
  /* 52: empty name or bad channel */                                                              \
  ROW(52, kBadFileName, N_("Bad file name or number"),                                             \
      "ファイル名･ファイル番号が不適切です",                                                       \
      "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\xA5\x83t\x83@\x83"                                       \
      "C\x83\x8B\x94\xD4\x8D\x86\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7")                       \
  ROW(53, kFileNotFound, N_("File not found"),                                                     \
      "ファイルが見つかりません",                                                                  \
      "\x83t\x83@\x83"                                                                             \
      "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1")                 \
  ROW(55, kFileAlreadyOpen, N_("File already open"),                                               \
      "既に OPEN されています",                                                                    \
      "\x8A\xF9\x82\xC9 OPEN \x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7")                    \
  ROW(57, kDeviceIo, N_("Device I/O error"),                                                       \
      "I/O デバイス に異常があります",                                                             \
      "I/O \x83" "f\x83o\x83"                                                                      \
      "C\x83X \x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7")                   \
  ROW(58, kFileExists, N_("File already exists"),                                                  \
      "既にファイルが存在します",                                                                  \
      "\x8A\xF9\x82\xC9\x83t\x83@\x83"                                                             \
      "C\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7")                                 \
  ROW(61, kDiskFull, N_("Disk full"),                                                              \
      "ディスクに書き込むスペースがありません",                                                    \
      "\x83" "f\x83"                                                                               \
      "B\x83X\x83N\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83X\x83y\x81[\x83X\x82\xAA\x82\xA0"    \
      "\x82\xE8\x82\xDC\x82\xB9\x82\xF1")                                                          \
  ROW(62, kInputPastEnd, N_("Input past end of file"),                                             \
      "ファイルの終わりに達しました",                                                              \
      "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC9\x92"                        \
      "B\x82\xB5\x82\xDC\x82\xB5\x82\xBD")                                                         \
  ROW(64, kMalformedName, N_("Bad file name"),                                                     \
      "ファイル名が不適切です",                                                                    \
      "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7")              \
  ROW(67, kTooManyFiles, N_("Too many files"),                                                     \
      "ファイルが多すぎます",                                                                      \
      "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7")                \
  ROW(68, kDeviceUnavailable, N_("Device unavailable"),                                            \
      "デバイスが準備されていません",                                                              \
      "\x83" "f\x83o\x83"                                                                          \
      "C\x83X\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1")    \
  ROW(70, kWriteProtected, N_("File or disk write-protected"),                                     \
      "ファイル･ディスクが書き込み禁止です",                                                       \
      "\x83t\x83@\x83" "C\x83\x8B\xA5\x83" "f\x83"                                                 \
      "B\x83X\x83N\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\x82\xC5\x82\xB7")          \
  ROW(71, kDiskNotReady, N_("Disk not ready"),                                                     \
      "ディスクが準備されていません",                                                              \
      "\x83" "f\x83"                                                                               \
      "B\x83X\x83N\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82"    \
      "\xF1")                                                                                      \
  ROW(72, kDiskMediaError, N_("Disk media error"),                                                 \
      "ディスクが異常です",                                                                        \
      "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7")                        \
  ROW(75, kPathAccess, N_("Bad path name"),                                                        \
      "パス名が不適切です",                                                                        \
      "\x83p\x83X\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7")                              \
  ROW(76, kPathNotFound, N_("Path not found"),                                                     \
      "パス名が見つかりません",                                                                    \
      "\x83p\x83X\x96\xBC\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1")

// "(ERR=53)": how both lines name an error number, as a string literal.
#define KORVA_DOS_ERROR_MARK(number) "(ERR=" #number ")"
// The same for a number with no row.
#define KORVA_UNDEFINED_ERROR_MARK "(ERR=\?\?)"

#endif  // KORVA_GROUND_DOS_ERROR_TABLE_H_
