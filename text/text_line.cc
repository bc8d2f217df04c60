#include "text/text_line.h"

#include "ground/full_width.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// Upper-cases the character of `width` bytes at s[pos] into out[pos].
inline void UpperCaseChar(std::string_view s, std::size_t pos, std::size_t width, char* out) {
  if (width == 1) {
    out[0] = AsciiUpper(s[pos]);
    return;
  }
  const auto first = static_cast<unsigned char>(s[pos]);
  out[0] = static_cast<char>(first);
  out[1] = static_cast<char>(FullWidthUpperTrail(first, static_cast<unsigned char>(s[pos + 1])));
}

}  // namespace

int CharLength(std::string_view s) {
  int count = 0;
  for (std::size_t pos = 0; pos < s.size(); ++pos) {
    if (IsLeadByte(static_cast<unsigned char>(s[pos]))) {
      // CharLength("AB\x82") is thus 2, although CharSlice can still return that last byte as
      // character 3.
      if (pos + 1 == s.size()) break;  // a lone lead byte at the end
      ++pos;
    }
    ++count;
  }
  return count;
}

TextLine CharSlice(std::string_view s, int start, int count, CallSite where) {
  if (start < 1 || count < 0) Fail(err::kIllegalArgument, where);
  std::size_t pos = 0;
  // Starts at 1 because `start` is 1-based; a start past the end leaves pos at s.size() and gives
  // an empty slice.
  for (int skipped = 1; skipped < start && pos < s.size(); ++skipped) pos += CharWidthAt(s, pos);
  std::size_t end = pos;
  for (int taken = 0; taken < count && end < s.size(); ++taken) end += CharWidthAt(s, end);
  return TextLine(s.substr(pos, end - pos));
}

TextLine ByteSlice(std::string_view s, int start, int count, CallSite where) {
  if (start < 1 || count < 0) Fail(err::kIllegalArgument, where);
  auto from = static_cast<std::size_t>(start - 1);
  // substr throws when its position is beyond the size, so such a start returns early.
  if (from >= s.size()) return TextLine();
  return TextLine(s.substr(from, static_cast<std::size_t>(count)));
}

std::string_view Left(std::string_view s, std::size_t n) { return s.substr(0, n); }

std::string_view Right(std::string_view s, std::size_t n) {
  // The test keeps the unsigned subtraction from wrapping when n exceeds the size.
  return n >= s.size() ? s : s.substr(s.size() - n);
}

int FindByte(std::string_view s, std::string_view t) {
  std::size_t found = s.find(t);
  // An empty `t` is found at offset 0 and gives 1.
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

void UpperCaseInto(std::string_view s, TextLine& out) {
  out.resize(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t width = CharWidthAt(s, pos);
    UpperCaseChar(s, pos, width, &out[pos]);
    pos += width;
  }
}

TextLine UpperCase(std::string_view s) {
  TextLine out;
  UpperCaseInto(s, out);
  return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // While both are ASCII, as keys and names mostly are, every byte is a
  // character of its own in both: they are compared byte for byte.
  std::size_t ascii = 0;
  for (; ascii < a.size(); ++ascii) {
    const auto byte_a = static_cast<unsigned char>(a[ascii]);
    const auto byte_b = static_cast<unsigned char>(b[ascii]);
    if ((byte_a | byte_b) >= 0x80) break;
    if (AsciiUpper(a[ascii]) != AsciiUpper(b[ascii])) return false;
  }
  // From there each string keeps its own character boundaries: a byte can
  // be a second byte in one and a character of its own in the other.
  std::size_t pos_a = ascii;
  std::size_t pos_b = ascii;
  char upper_a[2];
  char upper_b[2];
  std::size_t have_a = 0;
  std::size_t have_b = 0;
  std::size_t used_a = 0;
  std::size_t used_b = 0;
  for (std::size_t i = ascii; i < a.size(); ++i) {
    if (used_a == have_a) {
      have_a = CharWidthAt(a, pos_a);
      UpperCaseChar(a, pos_a, have_a, upper_a);
      pos_a += have_a;
      used_a = 0;
    }
    if (used_b == have_b) {
      have_b = CharWidthAt(b, pos_b);
      UpperCaseChar(b, pos_b, have_b, upper_b);
      pos_b += have_b;
      used_b = 0;
    }
    if (upper_a[used_a++] != upper_b[used_b++]) return false;
  }
  return true;
}

TextLine Concat(std::string_view a, std::string_view b, CallSite where) {
  if (a.size() + b.size() > kMaxTextLine) Fail(err::kIllegalArgument, where);
  TextLine joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

}  // namespace korva
