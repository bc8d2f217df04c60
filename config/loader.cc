#include "config/loader.h"

#include <cstddef>
#include <string_view>

#include "config/keys.h"
#include "text/call_site.h"
#include "text/messages.h"
#include "text/text_line.h"

namespace korva {

namespace {

const HeaderPrefix& Prefix(SectionKind kind) { return kHeaderPrefixes[static_cast<int>(kind)]; }

// Names of other blocks kept while looking for the block, to be judged
// against the base name when it is not found.
constexpr std::size_t kNamesKept = 16;

// The reading of one block. `line_` is the current line: a section reader
// leaves the last line it read there, and the later header tests of the
// same block line look at that line.
class BlockReader {
 public:
  // The block name line, or the header a section or entry reader starts
  // on, kept for a rejection or a judging.
  struct HeaderMark {
    int line_number = 0;
    TextLine line;
  };

  BlockReader(LineFiles& files, ConfigBlock& block, LoadObserver* observer)
      : files_(files), block_(block), observer_(observer) {}

  const Rejection& rejection() const { return rejection_; }

  // Skips lines up to the block name line. The end test comes before the
  // comparison, so a name line that is the file's last line is not taken.
  bool FindBlock(const TextLine& base) {
    for (;;) {
      bool more = ReadLineBeforeEnd(ConfigPlace::kSearch);
      bool found = EqualIgnoringCase(line_, base);
      if (!found && observer_) NoteOtherBlock();
      if (!more) {
        if (found) return Reject(Rejection::Kind::kBlockCutOff);
        JudgeOtherNames(base);
        return Reject(Rejection::Kind::kNoBlock, 0, base);
      }
      if (found) {
        block_name_ = Mark();
        if (observer_) observer_->BlockFound();
        return true;
      }
      previous_ = Mark();
    }
  }

  LoadResult ReadBlock() {
    for (;;) {
      Read(ConfigPlace::kBlock, line_);
      // "END" is tested before the end of the file, so it may be the last line.
      if (IsKey(line_, kBlockEnd)) {
        KeyEnded(ConfigPlace::kBlock);
        return LoadResult::kLoaded;
      }
      const bool key = OpensAtBlockLevel(line_);
      if (AtEnd()) {
        // The file's last line is not looked at; what it may have meant
        // ("ENDD") is worth telling all the same.
        if (observer_ && !key) JudgeBlockLine();
        Reject(Rejection::Kind::kBlockCutOff, block_name_);
        return LoadResult::kMalformed;
      }
      if (observer_) {
        if (key) {
          after_full_sign_ = false;
        } else {
          JudgeBlockLine();
        }
      }
      // The placeholder is taken without an end test; the DEF_SIGN line
      // stays the current line.
      if (IsKey(line_, kDefSign)) {
        if (observer_) observer_->DefSignFound();
        Read(ConfigPlace::kPlaceholder, block_.PlaceholderLine);
      }
      if (!SignPass() || !BoardPass() || !LinePass()) return LoadResult::kMalformed;
    }
  }

 private:
  // The judging of lines for the observer. None of it changes what is
  // loaded, and none of it runs without one.

  // The line before the current one names some block when the current one
  // is a block-level key and it is none; a block's lines up to its "END"
  // name none, unless a DEF_SIGN follows (a block cut off by the next).
  void NoteOtherBlock() {
    const bool end = IsKey(line_, kBlockEnd);
    if (!end && !OpensAtBlockLevel(line_)) return;
    const bool name = previous_.line_number > 0 && !OpensAtBlockLevel(previous_.line) &&
                      !LooksLikeAnyKey(previous_.line) &&
                      (!in_other_block_ || IsKey(line_, kDefSign));
    in_other_block_ = !end;
    if (!name) return;
    observer_->OtherBlockFound(previous_.line_number, previous_.line);
    if (other_names_.size() < kNamesKept) other_names_.push_back(previous_);
  }

  // No block is named `base`: the names that were probably meant as it.
  void JudgeOtherNames(const TextLine& base) {
    for (const HeaderMark& name : other_names_) {
      Likeness likeness = BlockNameResemblance(name.line, base);
      if (likeness == Likeness::kNone) continue;
      Slip slip{Slip::Kind::kNotBlockName, ConfigPlace::kSearch, name.line_number, name.line, base,
                nullptr, likeness};
      observer_->Slipped(slip);
    }
  }

  void Slipped(Slip::Kind kind, ConfigPlace place, std::string_view key = {},
               Likeness likeness = Likeness::kNone, const HeaderPrefix* header = nullptr) {
    observer_->Slipped({kind, place, LineNumber(), line_, key, header, likeness});
  }
  void Slipped(const HeaderMark& at, Slip::Kind kind, ConfigPlace place, std::string_view key,
               Likeness likeness = Likeness::kNone) {
    observer_->Slipped({kind, place, at.line_number, at.line, key, nullptr, likeness});
  }

  // A block line that is neither "END", DEF_SIGN nor a header is ignored.
  void JudgeBlockLine() {
    if (after_full_sign_) {
      if (line_ == kSignEnd.name) {  // harmless after a third line
        after_full_sign_ = false;
        return;
      }
      if (!line_.empty()) {
        after_full_sign_ = false;
        return Slipped(Slip::Kind::kFourthSignLine, ConfigPlace::kBlock);
      }
    }
    for (const Key* key : {&kBlockEnd, &kDefSign}) {
      Likeness likeness = Resemblance(line_, key->name);
      if (likeness != Likeness::kNone) {
        return Slipped(Slip::Kind::kNotKey, ConfigPlace::kBlock, key->name, likeness);
      }
    }
    HeaderLikeness header = HeaderResemblance(line_);
    if (header.prefix) {
      Slipped(Slip::Kind::kNotHeader, ConfigPlace::kBlock, {}, header.likeness, header.prefix);
    }
  }

  // A line stored as text where `closing` would have closed the section.
  void JudgeStoredLine(const Key& closing) {
    if (!observer_) return;
    const StoredLineLikeness judged = StoredLineResemblance(line_, closing.name);
    if (judged.closing != Likeness::kNone) {
      return Slipped(Slip::Kind::kNotKey, closing.place, closing.name, judged.closing);
    }
    if (judged.any_key) Slipped(Slip::Kind::kKeyAsText, closing.place, closing.name);
  }

  // An entry header, where "BOARD_END" would have closed the section;
  // judged once a line after it was read (a read past the file's end is
  // its own failure).
  void JudgeEntryHeader(const HeaderMark& header, int lines_before) {
    if (!observer_) return;
    if (EqualIgnoringCase(TrimBlanks(header.line), kEntryEnd.name)) {
      return Slipped(header,
                     lines_before == kSignatureSlots ? Slip::Kind::kEndAfterThreeLines
                                                     : Slip::Kind::kEndAsEntryHeader,
                     ConfigPlace::kEntryHeader, kBoardEnd.name);
    }
    Likeness likeness = Resemblance(header.line, kBoardEnd.name);
    if (likeness != Likeness::kNone) {
      Slipped(header, Slip::Kind::kNotKey, ConfigPlace::kEntryHeader, kBoardEnd.name, likeness);
    }
  }

  // Headers are tested in increasing order against the current line, which
  // each section read replaces: the closing line of section n can start
  // section m of the same pass only when m > n.
  bool SignPass() {
    for (int n = HeaderNumber(line_, Prefix(SectionKind::kSign)); n != 0;
         n = HeaderNumber(line_, Prefix(SectionKind::kSign), n + 1)) {
      if (!ReadSignSection(n)) return false;
    }
    return true;
  }

  bool BoardPass() {
    for (int n = HeaderNumber(line_, Prefix(SectionKind::kBoard)); n != 0;
         n = HeaderNumber(line_, Prefix(SectionKind::kBoard), n + 1)) {
      if (!ReadBoardSection(n)) return false;
    }
    return true;
  }

  bool LinePass() {
    for (int n = HeaderNumber(line_, Prefix(SectionKind::kLine)); n != 0;
         n = HeaderNumber(line_, Prefix(SectionKind::kLine), n + 1)) {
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
        return RejectCutOff(IsKey(line_, kSignEnd) || slot == kSignatureSlots,
                            Rejection::Kind::kSectionCutOff, header);
      }
      if (IsKey(line_, kSignEnd)) return KeyEnded(ConfigPlace::kSign);
      JudgeStoredLine(kSignEnd);
      signature[static_cast<std::size_t>(slot)] = line_;
    }
    after_full_sign_ = true;
    if (observer_) observer_->SignSectionFull();
    return true;
  }

  // Entries until "BOARD_END" (any case) where an entry header is expected.
  bool ReadBoardSection(int n) {
    Opened(SectionKind::kBoard, n);
    block_.LastBoard = n;
    previous_entry_lines_ = 0;
    for (;;) {
      // No end test: a last line here leaves the next read to fail.
      Read(ConfigPlace::kEntryHeader, line_);
      if (IsKey(line_, kBoardEnd)) return KeyEnded(ConfigPlace::kEntryHeader);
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
    const double number = EntryNumber(line_);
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
    const int lines_before = previous_entry_lines_;
    previous_entry_lines_ = 0;
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      const bool more = ReadLineBeforeEnd(ConfigPlace::kEntry);
      if (slot == 1) JudgeEntryHeader(header, lines_before);
      if (!more) {
        return RejectCutOff(IsKey(line_, kEntryEnd) || slot == kSignatureSlots,
                            Rejection::Kind::kEntryCutOff, header);
      }
      if (IsKey(line_, kEntryEnd)) return KeyEnded(ConfigPlace::kEntry);
      JudgeStoredLine(kEntryEnd);
      lines[static_cast<std::size_t>(slot)] = line_;
      previous_entry_lines_ = slot;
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
        return RejectCutOff(IsKey(line_, kLineEnd), Rejection::Kind::kSectionCutOff, header);
      }
      if (IsKey(line_, kLineEnd)) return KeyEnded(ConfigPlace::kLine);
      JudgeStoredLine(kLineEnd);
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
    after_full_sign_ = false;
    if (observer_) observer_->SectionOpened(kind, n);
  }
  // The line read last ends what it was read in; true, for the readers.
  bool KeyEnded(ConfigPlace place) {
    if (observer_) observer_->KeyEnded(place);
    return true;
  }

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
  TextLine line_;
  HeaderMark block_name_;
  // For the observer's judging only.
  HeaderMark previous_;  // the search line before the current one
  bool in_other_block_ = false;
  std::vector<HeaderMark> other_names_;
  bool after_full_sign_ = false;  // a SIGN_ section was ended by its third line
  int previous_entry_lines_ = 0;  // the lines of the board entry read last
  Rejection rejection_;
};

}  // namespace

LoadResult LoadConfigBlock(LineFiles& files, const TextLine& base, ConfigBlock& block,
                           Rejection* rejection, LoadObserver* observer) {
  BlockReader reader(files, block, observer);
  LoadResult result = reader.FindBlock(base) ? reader.ReadBlock() : LoadResult::kMalformed;
  if (rejection) *rejection = reader.rejection();
  return result;
}

std::string_view ConfigFailureText() { return messages::screen::kConfigFailure.sjis; }

}  // namespace korva
