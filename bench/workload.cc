/*
 * Generates a repeatable korva.cfg and message file for the benchmarks, drawing its choices from a
 * generator with a fixed seed. The public functions each build a Workload, which holds the
 * generator, the output buffer and the byte count. The helpers below draw from it and pass
 * finished lines to Line, which adds the CRLF and hands the buffer to the sink once it is large
 * enough. Because the helpers share one generator, adding, removing or reordering a draw changes
 * everything generated after it. A final Flush must follow the last line, since nothing else
 * delivers the remainder.
 */
#include "bench/workload.h"

#include <random>
#include <string>

namespace korva::bench {
namespace {

// Shift-JIS text (UTF-8 in the comments), some with second bytes that are
// ASCII letters or "\", as real Japanese text has.
constexpr std::string_view kJapanese[] = {
    // 今日は良い天気ですね。
    "\x8d\xa1\x93\xfa\x82\xcd\x97\xc7\x82\xa2\x93\x56\x8b\x43\x82\xc5\x82\xb7\x82\xcb\x81\x42",
    // ご連絡ありがとうございました。
    "\x82\xb2\x98\x41\x97\x8d\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4\x82\xb2\x82\xb4\x82\xa2\x82"
    "\xdc\x82\xb5\x82\xbd\x81\x42",
    // 来週の会議について確認させてください。
    "\x97\x88\x8f\x54\x82\xcc\x89\xef\x8b\x63\x82\xc9\x82\xc2\x82\xa2\x82\xc4\x8a\x6d\x94\x46\x82"
    "\xb3\x82\xb9\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42",
    // よろしくお願いします。
    "\x82\xe6\x82\xeb\x82\xb5\x82\xad\x82\xa8\x8a\xe8\x82\xa2\x82\xb5\x82\xdc\x82\xb7\x81\x42",
    // ソフトウェアの表示に問題があります。
    "\x83\x5c\x83\x74\x83\x67\x83\x45\x83\x46\x83\x41\x82\xcc\x95\x5c\x8e\xa6\x82\xc9\x96\xe2\x91"
    "\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42",
    // ヂャ・ダヂヅデド
    "\x83\x61\x83\x83\x81\x45\x83\x5f\x83\x61\x83\x64\x83\x66\x83\x68",
    // 全角のＡＢＣと半角ｶﾀｶﾅ
    "\x91\x53\x8a\x70\x82\xcc\x82\x60\x82\x61\x82\x62\x82\xc6\x94\xbc\x8a\x70\xb6\xc0\xb6\xc5",
    // 予定表を添付します。
    "\x97\x5c\x92\xe8\x95\x5c\x82\xf0\x93\x59\x95\x74\x82\xb5\x82\xdc\x82\xb7\x81\x42",
};

// 山田 太郎
constexpr std::string_view kName = "\x8e\x52\x93\x63\x20\x91\xbe\x98\x59";
// ニュース板ではいつもお世話になっています。
constexpr std::string_view kBoardGreeting =
    "\x83\x6a\x83\x85\x81\x5b\x83\x58\x94\xc2\x82\xc5\x82\xcd\x82\xa2\x82\xc2\x82\xe0\x82\xa8\x90"
    "\xa2\x98\x62\x82\xc9\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";

constexpr std::string_view kWords[] = {
    "the", "meeting", "is", "moved", "to", "Friday", "please", "check", "attached", "notes",
    "board", "reply", "thanks", "for", "your", "message", "see", "you", "at", "noon",
    "log", "file", "modem", "speed", "9600", "bps", "update", "driver", "PC-9801", "RX"};

// WriteConfig gives BOARD_n the name at index n-1 for n up to 10, so this table needs at least ten
// names.
constexpr std::string_view kBoards[] = {"NEWS", "CHAT", "TECH", "GAME", "MUSIC",
                                        "BOOKS", "TRADE", "HELP", "ANIME", "PC98"};
constexpr std::string_view kExcluded[] = {"ADMIN", "SYSOP", "ROBOT"};
// None of these has a BOARD_ or LINE_ section in the generated configuration.
constexpr std::string_view kOthers[] = {"FRIENDS", "LOCAL", "TEST", "NOTICE", "EVENTS",
                                        "RY0042", "RY1234", "sales", "Misc", "OUTBOX"};

// Written both after DEF_SIGN and as a line of its own in message bodies. The two must stay
// identical, as a placeholder is recognised by comparing the whole line.
constexpr std::string_view kPlaceholder = "--";
constexpr std::string_view kCrLf = "\r\n";

class Workload {
 public:
  explicit Workload(const WorkloadSink& sink) : sink_(sink) {}

  // A uniform choice in 0 .. n-1; the modulo bias does not matter here.
  std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
  // Pick(100) gives 0 to 99, so Chance(15) holds for 0 to 14.
  bool Chance(int percent) { return Pick(100) < static_cast<std::size_t>(percent); }
  template <typename T, std::size_t N>
  std::string_view PickOf(const T (&list)[N]) { return list[Pick(N)]; }

  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append(kCrLf);
    // Counts bytes when they are buffered, not when they are flushed, so the size loop in
    // WriteWorkloadMessages also sees what is still waiting here.
    written_ += text.size() + kCrLf.size();
    if (buffer_.size() >= (1u << 20)) Flush();
  }
  void Flush() {
    // The sink gets a view into buffer_, which is cleared right after the call, so it must use or
    // copy the bytes before it returns.
    if (!buffer_.empty()) sink_(buffer_);
    buffer_.clear();
  }
  unsigned long long written() const { return written_; }

  // Mixed case of an ASCII name, as users type them.
  std::string Cased(std::string_view name) {
    std::string cased(name);
    // Style 1 lowers the whole name and style 2 lowers each capital with an even chance; 0 and 3
    // leave it as it is.
    int style = static_cast<int>(Pick(4));
    for (char& c : cased) {
      if (style == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (style == 2 && c >= 'A' && c <= 'Z' && Chance(50)) c = static_cast<char>(c - 'A' + 'a');
    }
    return cased;
  }

  std::string AsciiText(int min_words, int max_words) {
    std::string text;
    // Both ends are included: for 3 and 12, Pick(10) adds 0 to 9. max_words must not be below
    // min_words, or Pick could divide by zero.
    int words = min_words + static_cast<int>(Pick(static_cast<std::size_t>(max_words - min_words + 1)));
    for (int i = 0; i < words; ++i) {
      if (i > 0) text.push_back(' ');
      text.append(PickOf(kWords));
    }
    return text;
  }

  std::string JapaneseText() {
    std::string text(PickOf(kJapanese));
    // Phrases are joined whole, so no two-byte character is split.
    if (Chance(50)) text.append(PickOf(kJapanese));
    return text;
  }

 private:
  // Held by reference, so the sink must outlive the Workload.
  const WorkloadSink& sink_;
  std::mt19937_64 random_{20260101};
  std::string buffer_;
  unsigned long long written_ = 0;
};

// Keeps the last two decimal digits: 7 gives "07" and 100 would give "00".
std::string TwoDigits(int n) {
  char text[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
  return text;
}

void WriteConfig(Workload& w) {
  w.Line("; benchmark settings");
  w.Line("NEWS");  // another block first, as real files have
  w.Line("END");
  w.Line("MAIL");
  w.Line("DEF_SIGN");
  w.Line(kPlaceholder);
  // The numbers must stay within the capacity of the ConfigBlock that loads them, which is 20 in
  // BM_MessagePass.
  for (int n = 1; n <= 20; ++n) {
    w.Line("SIGN_" + TwoDigits(n));
    int lines = 1 + static_cast<int>(w.Pick(3));
    for (int j = 1; j <= lines; ++j) {
      if (j == 1) w.Line(std::string("  ") + std::string(kName) + "  ry" + TwoDigits(n) + "@example.jp");
      else if (j == 2) w.Line("  " + w.JapaneseText());
      else w.Line("  -- " + w.AsciiText(2, 5));
    }
    // A section with three lines is already full, so its SIGN_END is optional; a shorter one needs
    // it, or the next header would be stored as signature text.
    if (lines < 3 || w.Chance(50)) w.Line("SIGN_END");
  }
  auto board = [&](int n, std::string_view name, int entries) {
    w.Line("BOARD_" + TwoDigits(n));
    for (int e = 1; e <= entries; ++e) {
      w.Line(TwoDigits(e) + std::string(name));
      int lines = 1 + static_cast<int>(w.Pick(3));
      for (int j = 1; j <= lines; ++j) {
        if (j == 1) w.Line("  [" + std::string(name) + "] " + std::string(kName));
        else if (j == 2) w.Line(std::string("  ") + std::string(kBoardGreeting));
        else w.Line("  " + w.AsciiText(3, 6));
      }
      // Three lines complete an entry by themselves. An "END" after them would be read as the
      // header of the next entry.
      if (lines < 3) w.Line(w.Chance(50) ? "END" : "end");
    }
    w.Line("BOARD_END");
  };
  for (int n = 1; n <= 10; ++n) board(n, kBoards[n - 1], 2 + static_cast<int>(w.Pick(5)));
  board(11, "_MAIL_", 3);
  for (int n = 1; n <= 3; ++n) {
    w.Line("LINE_" + TwoDigits(n));
    w.Line(kExcluded[n - 1]);
    w.Line("LINE_END");
  }
  w.Line("END");
}

std::string Destination(Workload& w) {
  // Six in ten go to a configured board, one to an excluded name and three to the other names.
  std::size_t pick = w.Pick(10);
  if (pick < 6) return w.Cased(w.PickOf(kBoards));
  if (pick < 7) return w.Cased(w.PickOf(kExcluded));
  return std::string(w.PickOf(kOthers));
}

std::string Header(Workload& w) {
  static constexpr std::string_view kKinds[] = {"DW", "DR", "DJ", "DM"};
  std::string kind(w.PickOf(kKinds));
  if (w.Chance(15)) kind = w.Cased(kind);
  std::string title = w.Chance(50) ? w.AsciiText(1, 4) : w.JapaneseText();
  if (kind == "DJ" || kind == "dj") return kind + ";RY" + TwoDigits(static_cast<int>(w.Pick(100))) + ";0;" + Destination(w) + ";" + title;
  if (kind[0] == 'D' && (kind[1] == 'M' || kind[1] == 'm')) return kind + ";RY" + TwoDigits(static_cast<int>(w.Pick(100))) + ";" + title;
  return kind + ";" + Destination(w) + ";" + title;
}

// A line of `min` to `max` bytes: ASCII words, or Japanese text padded
// with ASCII words, cut at the length drawn.
std::string LineOfLength(Workload& w, std::size_t min, std::size_t max) {
  std::size_t length = min + w.Pick(max - min + 1);
  const bool japanese = w.Chance(40);
  std::string text = japanese ? std::string(w.PickOf(kJapanese)) : std::string();
  // An ASCII line overshoots and is then trimmed, but a Japanese one may stay longer than max: a
  // title limited to 30 bytes that starts with the 38-byte phrase remains 38.
  while (text.size() < length) {
    if (!text.empty()) text.push_back(' ');
    text.append(w.PickOf(kWords));
  }
  // Japanese text is never cut: a cut could split a character.
  if (!japanese) text.resize(length);
  return text;
}

// Destinations of the long mode: a quarter of the messages are excluded.
std::string LongDestination(Workload& w) {
  std::size_t pick = w.Pick(20);
  if (pick < 5) return w.Cased(w.PickOf(kExcluded));
  if (pick < 14) return w.Cased(w.PickOf(kBoards));
  return std::string(w.PickOf(kOthers));
}

// A message of about 1 KB: 22 to 26 lines of 35 to 46 bytes, most with one
// placeholder near the end and some with two (about 1.15 a message), so
// that the unchanged spans between two inserts are 0.5 to 2 KB.
void WriteLongMessage(Workload& w) {
  static constexpr std::string_view kKinds[] = {"DW", "DR", "DJ", "DM"};
  std::string_view kind = w.PickOf(kKinds);
  std::string title = LineOfLength(w, 10, 30);
  if (kind == "DJ") {
    w.Line("DJ;RY" + TwoDigits(static_cast<int>(w.Pick(100))) + ";0;" + LongDestination(w) + ";" +
           title);
  } else if (kind == "DM") {
    w.Line("DM;RY" + TwoDigits(static_cast<int>(w.Pick(100))) + ";" + title);
  } else {
    w.Line(std::string(kind) + ";" + LongDestination(w) + ";" + title);
  }
  int lines = 22 + static_cast<int>(w.Pick(5));
  // The average is 0.85 * 1.25 + 0.15 * 0.5, about 1.14 placeholders.
  int placeholders = w.Chance(85) ? 1 + (w.Chance(25) ? 1 : 0) : (w.Chance(50) ? 1 : 0);
  // One of the last four lines. With 22 lines that is index 18 to 21, while the second falls in 0
  // to 10, so the two never coincide. An index of -1 matches no line.
  int first = placeholders > 0 ? lines - 1 - static_cast<int>(w.Pick(4)) : -1;
  int second = placeholders > 1 ? static_cast<int>(w.Pick(static_cast<std::size_t>(lines / 2))) : -1;
  for (int i = 0; i < lines; ++i) {
    if (i == first || i == second) {
      w.Line(kPlaceholder);
      continue;
    }
    w.Line(LineOfLength(w, 35, 46));
  }
  w.Line("/ES");
}

void WriteMessage(Workload& w) {
  w.Line(Header(w));
  int lines = 3 + static_cast<int>(w.Pick(38));
  // Most bodies have one or two placeholders, usually near the end.
  int placeholders = w.Chance(85) ? 1 + static_cast<int>(w.Pick(2)) : 0;
  // Both positions are drawn independently over the whole body, so they can coincide and leave a
  // single placeholder.
  int first = placeholders > 0 ? static_cast<int>(w.Pick(static_cast<std::size_t>(lines))) : -1;
  int second = placeholders > 1 ? static_cast<int>(w.Pick(static_cast<std::size_t>(lines))) : -1;
  for (int i = 0; i < lines; ++i) {
    if (i == first || i == second) {
      w.Line(kPlaceholder);
      continue;
    }
    std::size_t kind = w.Pick(10);
    if (kind < 5) w.Line(w.AsciiText(3, 12));
    else if (kind < 9) w.Line(w.JapaneseText());
    else w.Line("");
  }
  w.Line(w.Chance(90) ? "/ES" : "/es");
  if (w.Chance(10)) w.Line("");
}

}  // namespace

void WriteWorkloadConfig(const WorkloadSink& sink) {
  // A new Workload restarts the generator, so the configuration and the messages do not depend on
  // each other's draws.
  Workload w(sink);
  WriteConfig(w);
  w.Flush();
}

void WriteWorkloadMessages(unsigned long long size, const WorkloadSink& sink,
                           WorkloadMode mode) {
  Workload w(sink);
  // This line counts towards the size: it takes 21 bytes with its CRLF, so a size of 21 or less
  // yields no message.
  w.Line("; outgoing messages");
  // Whole messages until the size is reached; the last one may pass it.
  while (w.written() < size) {
    if (mode == WorkloadMode::kLong) WriteLongMessage(w);
    else WriteMessage(w);
  }
  w.Flush();
}

// With config true, size and mode are ignored.
std::string WorkloadText(unsigned long long size, bool config, WorkloadMode mode) {
  std::string text;
  auto append = [&text](std::string_view bytes) { text.append(bytes); };
  if (config) WriteWorkloadConfig(append);
  else WriteWorkloadMessages(size, append, mode);
  return text;
}

}  // namespace korva::bench
