#include "config/loader.h"

#include <cstddef>
#include <string_view>

#include "text/call_site.h"
#include "text/messages.h"
#include "text/number.h"

namespace korva {
namespace msg = messages::config;

namespace {

constexpr std::string_view kSignPrefix = "SIGN_";
constexpr std::string_view kBoardPrefix = "BOARD_";
constexpr std::string_view kLinePrefix = "LINE_";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number n in from .. to for which UpperCase(line) is prefix +
// TwoDigits(n), or 0 when there is none. For n in 1 .. 99 TwoDigits gives
// exactly the two-digit texts "01" .. "99", so the test is on the digits
// themselves and "SIGN_1", "SIGN_001" or "SIGN_00" never match. Nothing is
// allocated: this runs for every line of the block.
int HeaderNumber(std::string_view line, std::string_view prefix, int from, int to) {
  if (line.size() != prefix.size() + 2) return 0;
  if (!EqualIgnoringCase(line.substr(0, prefix.size()), prefix)) return 0;
  char tens = line[prefix.size()];
  char ones = line[prefix.size() + 1];
  if (!IsDigit(tens) || !IsDigit(ones)) return 0;
  int n = (tens - '0') * 10 + (ones - '0');
  return n >= from && n <= to ? n : 0;
}

// The reading of one block. `line_` is the current line: a section reader
// leaves the last line it read there, and the later header tests of the
// same block line look at that line.
class BlockReader {
 public:

  BlockReader(LineFiles& files, ConfigBlock& block, LoadObserver* observer,
              std::vector<IgnoredLine>* ignored = nullptr)
      : files_(files), block_(block), observer_(observer), ignored_(ignored) {}

  const Rejection& rejection() const { return rejection_; }

  // Skips lines up to the block name line. The end test comes before the
  // comparison, so a name line that is the file's last line is not taken.
  bool FindBlock(const TextLine& base) {
    for (;;) {
      bool more = ReadLineBeforeEnd(ConfigPlace::kSearch);
      bool found = EqualIgnoringCase(line_, base);
      if (!more) {
        return found ? Reject(Rejection::Kind::kBlockCutOff)
                     : Reject(Rejection::Kind::kNoBlock, 0, base);
      }
      if (found) {
        block_name_ = Mark();
        if (observer_) observer_->BlockFound();
        return true;
      }
    }
  }

  LoadResult ReadBlock() {
    for (;;) {
      Read(ConfigPlace::kBlock, line_);
      // "END" is tested before the end of the file, so it may be the last line.
      if (line_ == "END") {
        KeyEnded(ConfigPlace::kBlock);
        return LoadResult::kLoaded;
      }
      if (AtEnd()) {
        Reject(Rejection::Kind::kBlockCutOff, block_name_);
        return LoadResult::kMalformed;
      }
      if (ignored_) NoteIfIgnored();
      // The placeholder is taken without an end test; the DEF_SIGN line
      // stays the current line.
      if (EqualIgnoringCase(line_, "DEF_SIGN")) {
        if (observer_) observer_->DefSignFound();
        Read(ConfigPlace::kPlaceholder, block_.PlaceholderLine);
      }
      if (!SignPass() || !BoardPass() || !LinePass()) return LoadResult::kMalformed;
    }
  }

 private:
  // Keeps the current block line when no key takes it and it holds an
  // underscore, half-width or full-width (＿).
  void NoteIfIgnored() {
    if (ignored_->size() >= kIgnoredLinesKept) return;
    if (EqualIgnoringCase(line_, "DEF_SIGN") || HeaderNumber(line_, kSignPrefix, 1, kSignSections) ||
        HeaderNumber(line_, kBoardPrefix, 1, kBoardSections) ||
        HeaderNumber(line_, kLinePrefix, 1, kLineSlots)) {
      return;
    }
    if (line_.find('_') == TextLine::npos && line_.find("\x81\x51") == TextLine::npos) return;
    ignored_->push_back({LineNumber(), line_});
  }

  // Headers are tested in increasing order against the current line, which
  // each section read replaces: the closing line of section n can start
  // section m of the same pass only when m > n.
  bool SignPass() {
    for (int n = HeaderNumber(line_, kSignPrefix, 1, kSignSections); n != 0;
         n = HeaderNumber(line_, kSignPrefix, n + 1, kSignSections)) {
      if (!ReadSignSection(n)) return false;
    }
    return true;
  }

  bool BoardPass() {
    for (int n = HeaderNumber(line_, kBoardPrefix, 1, kBoardSections); n != 0;
         n = HeaderNumber(line_, kBoardPrefix, n + 1, kBoardSections)) {
      if (!ReadBoardSection(n)) return false;
    }
    return true;
  }

  bool LinePass() {
    for (int n = HeaderNumber(line_, kLinePrefix, 1, kLineSlots); n != 0;
         n = HeaderNumber(line_, kLinePrefix, n + 1, kLineSlots)) {
      if (!ReadLineSection(n)) return false;
    }
    return true;
  }

  // One to three lines, closed by "SIGN_END" (exact case) or by the third.
  bool ReadSignSection(int n) {
    Opened(SectionKind::kSign, n);
    // SignTable has no row for it: the configuration does not fit the
    // capacity the user gave, which is as wrong as a broken file.
    if (n > block_.SignCapacity()) return Reject(Rejection::Kind::kSignBeyondCapacity);
    block_.LastSign = n;
    SignatureLines& signature = block_.SignTable[static_cast<std::size_t>(n)];
    HeaderMark header = Mark();
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (!ReadLineBeforeEnd(ConfigPlace::kSign)) {
        return RejectCutOff(line_ == "SIGN_END" || slot == kSignatureSlots,
                            Rejection::Kind::kSectionCutOff, header);
      }
      if (line_ == "SIGN_END") return KeyEnded(ConfigPlace::kSign);
      signature[static_cast<std::size_t>(slot)] = line_;
    }
    if (observer_) observer_->SignSectionFull();
    return true;
  }

  // Entries until "BOARD_END" (any case) where an entry header is expected.
  bool ReadBoardSection(int n) {
    Opened(SectionKind::kBoard, n);
    block_.LastBoard = n;
    for (;;) {
      // No end test: a last line here leaves the next read to fail.
      Read(ConfigPlace::kEntryHeader, line_);
      if (EqualIgnoringCase(line_, "BOARD_END")) return KeyEnded(ConfigPlace::kEntryHeader);
      if (!ReadBoardEntry(n)) return false;
    }
  }

  // The current line is an entry header: the entry number in its first two
  // characters, the board name after them; then one to three entry lines,
  // closed by "END" (any case) or by the third.
  bool ReadBoardEntry(int n) {
    BoardSections& boards = block_.BoardTable;
    auto section = static_cast<std::size_t>(n);
    boards.name[section] = ByteSlice(line_, 3);
    double number = RoundToWhole(TextNumber(Left(line_, 2)));
    // Two characters can read as up to 99 or as a negative number; neither
    // has an entry slot. 0 does: it is what a stray "END" header gives.
    if (!(number >= 0 && number <= kBoardEntries)) {
      return Reject(Rejection::Kind::kEntryNumberOutOfRange);
    }
    int entry = static_cast<int>(number);
    if (observer_) observer_->EntryOpened(n, entry);
    boards.last_entry[section] = entry;
    SignatureLines& lines = boards.entries[section][static_cast<std::size_t>(entry)];
    HeaderMark header = Mark();
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (!ReadLineBeforeEnd(ConfigPlace::kEntry)) {
        return RejectCutOff(EqualIgnoringCase(line_, "END") || slot == kSignatureSlots,
                            Rejection::Kind::kEntryCutOff, header);
      }
      if (EqualIgnoringCase(line_, "END")) return KeyEnded(ConfigPlace::kEntry);
      lines[static_cast<std::size_t>(slot)] = line_;
    }
    return true;
  }

  // Names up to "LINE_END" (exact case); the slot keeps the last one.
  bool ReadLineSection(int n) {
    Opened(SectionKind::kLine, n);
    block_.LastLine = n;
    HeaderMark header = Mark();
    for (;;) {
      if (!ReadLineBeforeEnd(ConfigPlace::kLine)) {
        return RejectCutOff(line_ == "LINE_END", Rejection::Kind::kSectionCutOff, header);
      }
      if (line_ == "LINE_END") return KeyEnded(ConfigPlace::kLine);
      block_.LineList[static_cast<std::size_t>(n)] = line_;
    }
  }

  // Reads the next line into the current line; false when it was the file's
  // last one. The call site is passed on, so that a failing read is reported
  // at the line of the loader that asked for it.
  bool ReadLineBeforeEnd(ConfigPlace place, CallSite where = CallSite::current()) {
    Read(place, line_, where);
    return !AtEnd(where);
  }

  void Read(ConfigPlace place, TextLine& into, CallSite where = CallSite::current()) {
    files_.ReadLine(kInputChannel, into, where);
    if (observer_) observer_->ConfigLineRead(place, into);
  }

  int LineNumber() const { return files_.LineNumber(kInputChannel); }

  // The observer's side of a decision.
  void Opened(SectionKind kind, int n) {
    if (observer_) observer_->SectionOpened(kind, n);
  }
  // The line read last ends what it was read in; true, for the readers.
  bool KeyEnded(ConfigPlace place) {
    if (observer_) observer_->KeyEnded(place);
    return true;
  }

  // The block name line, or the header a section or entry reader starts
  // on, kept for a rejection.
  struct HeaderMark {
    int line_number = 0;
    TextLine line;
  };
  HeaderMark Mark() const { return {LineNumber(), line_}; }

  // Records why the configuration is rejected; false, for the readers to
  // return. Without a line given it is the current one.
  bool Reject(Rejection::Kind kind) { return Reject(kind, LineNumber(), line_); }
  bool Reject(Rejection::Kind kind, const HeaderMark& header) {
    return Reject(kind, header.line_number, header.line);
  }
  // The file ended inside a section or entry. When its last line closed
  // the section, it is the block that has no "END".
  bool RejectCutOff(bool section_closed, Rejection::Kind kind, const HeaderMark& header) {
    if (section_closed) return Reject(Rejection::Kind::kBlockCutOff, block_name_);
    return Reject(kind, header);
  }
  bool Reject(Rejection::Kind kind, int line_number, const TextLine& line) {
    rejection_ = {kind, line_number, line};
    if (observer_) observer_->Rejected(rejection_);
    return false;
  }

  bool AtEnd(CallSite where = CallSite::current()) { return files_.AtEnd(kInputChannel, where); }

  LineFiles& files_;
  ConfigBlock& block_;
  LoadObserver* observer_;
  std::vector<IgnoredLine>* ignored_;
  TextLine line_;
  HeaderMark block_name_;
  Rejection rejection_;
};

}  // namespace

LoadResult LoadConfigBlock(LineFiles& files, const TextLine& base, ConfigBlock& block,
                           Rejection* rejection, LoadObserver* observer,
                           std::vector<IgnoredLine>* ignored) {
  BlockReader reader(files, block, observer, ignored);
  LoadResult result = reader.FindBlock(base) ? reader.ReadBlock() : LoadResult::kMalformed;
  if (rejection) *rejection = reader.rejection();
  return result;
}

LoadResult LoadBlockAfterName(LineFiles& files, ConfigBlock& block, LoadObserver* observer) {
  return BlockReader(files, block, observer).ReadBlock();
}

std::string_view ConfigFailureText() { return msg::kFailureText.sjis; }

}  // namespace korva
