/*
 * Converts text between CP932, UTF-16 and UTF-8, calling Win32 once to measure the result and
 * again to fill a string of that size. The two strict conversions return false for text with no
 * exact counterpart. The display and UTF-8 ones report no error and may return an empty string.
 */
#include "platform/win32_text.h"

#include <windows.h>

#include <climits>

namespace korva {

namespace {

constexpr UINT kCp932 = 932;

// The Win32 calls take int lengths; text beyond that is refused.
bool FitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX); }

bool MultiByteToWide(UINT code_page, DWORD flags, std::string_view in, std::wstring* out) {
  out->clear();
  // Win32 rejects a zero length as an error, so empty text must succeed here.
  if (in.empty()) return true;
  if (!FitsInt(in.size())) return false;
  const int size = static_cast<int>(in.size());
  const int needed = MultiByteToWideChar(code_page, flags, in.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  out->resize(static_cast<std::size_t>(needed));
  return MultiByteToWideChar(code_page, flags, in.data(), size, out->data(), needed) == needed;
}

}  // namespace

bool Cp932ToWide(std::string_view cp932, std::wstring* wide) {
  return MultiByteToWide(kCp932, MB_ERR_INVALID_CHARS, cp932, wide);
}

bool WideToCp932(std::wstring_view wide, std::string* cp932) {
  cp932->clear();
  if (wide.empty()) return true;
  if (!FitsInt(wide.size())) return false;
  const int size = static_cast<int>(wide.size());
  // Without best fit, "é" becomes the default character instead of "e" and sets this flag, so the
  // name is refused, not altered.
  BOOL used_default = FALSE;
  const int needed = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, &used_default);
  if (needed <= 0 || used_default) return false;
  cp932->resize(static_cast<std::size_t>(needed));
  return WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, cp932->data(), needed,
                             nullptr, &used_default) == needed &&
         !used_default;
}

std::wstring Cp932ToWideForDisplay(std::string_view cp932) {
  std::wstring wide;
  // With no flags, malformed bytes do not fail the call as they do in Cp932ToWide.
  MultiByteToWide(kCp932, 0, cp932, &wide);
  return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string utf8;
  if (wide.empty() || !FitsInt(wide.size())) return utf8;
  const int size = static_cast<int>(wide.size());
  // CP_UTF8 requires both trailing arguments to be null.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return utf8;
  utf8.resize(static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace korva
