// Conversions between CP932, the system's own text, and the UTF-16 of the
// wide Win32 API. The code page is named explicitly, so they hold whatever
// the system's ANSI code page is.
#ifndef KORVA_PLATFORM_WIN32_TEXT_H_
#define KORVA_PLATFORM_WIN32_TEXT_H_

#include <string>
#include <string_view>

namespace korva {

// False when the bytes are not valid CP932 (a lone lead byte, say).
bool Cp932ToWide(std::string_view cp932, std::wstring* wide);

// False when a character has no CP932 form; no "best fit" stands in for it.
bool WideToCp932(std::wstring_view wide, std::string* cp932);

// For the console: bytes that are not CP932 become the code page's
// default character rather than failing.
std::wstring Cp932ToWideForDisplay(std::string_view cp932);

// UTF-8, which holds every name, for comparing names.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace korva

#endif  // KORVA_PLATFORM_WIN32_TEXT_H_
