#include "signer/processor.h"

#include <array>
#include <string_view>

#include "text/s_find2.h"
#include "text/s_separa.h"

namespace korva {
namespace {

constexpr int kFieldSlots = 10;
constexpr std::string_view kBodyEnd = "/ES";
constexpr std::string_view kMailKey = "_mail_";

class MessagePass {
 public:
  MessagePass(LineFiles& files, const ConfigBlock& block, RandomSource& random,
              ProcessObserver* observer)
      : files_(files), block_(block), random_(random), observer_(observer) {}

  void Run() {
    for (;;) {
      random_.Draw();  // drawn and thrown away before every line read
      files_.ReadLine(kInputChannel, line_);
      if (observer_) observer_->MessageLineRead(line_);
      files_.WriteLine(kOutputChannel, line_);
      dest_key_.clear();
      for (int slot = 1; slot <= kFieldSlots; ++slot) fields_[slot].clear();
      if (files_.AtEnd(kInputChannel)) return;
      TakeDestination();
      if (!dest_key_.empty()) {
        if (observer_) observer_->BodyStarted(dest_key_);
        CopyBody();
      }
      if (files_.AtEnd(kInputChannel)) return;
    }
  }

 private:
  // Sets dest_key_ from a header line; it stays "" for any other line and
  // for an excluded destination.
  void TakeDestination() {
    UpperCaseInto(Left(line_, 2), kind_);
    if (kind_ == "DW" || kind_ == "DR") {
      SplitHeader();
      UpperCaseInto(fields_[2], dest_key_);
    } else if (kind_ == "DJ") {
      SplitHeader();
      UpperCaseInto(fields_[4], dest_key_);
    } else if (kind_ == "DM") {
      dest_key_ = kMailKey;
    }
    if (S_FIND2(block_.LineList, dest_key_, 1, block_.LastLine, true, true) > 0) dest_key_.clear();
  }

  void SplitHeader() {
    S_SEPARA(fields_, line_, separator_);  // only fields 2 and 4 are used
  }

  // Copies body lines up to and including "/ES". A body the file ends
  // before its "/ES" stops the run: ReadLine fails with 62.
  void CopyBody() {
    for (;;) {
      random_.Draw();
      files_.ReadLine(kInputChannel, line_);
      if (observer_) observer_->MessageLineRead(line_);
      if (EqualIgnoringCase(line_, kBodyEnd)) {
        files_.WriteLine(kOutputChannel, line_);
        if (observer_) observer_->BodyEnded();
        return;
      }
      if (line_ != block_.PlaceholderLine) {
        files_.WriteLine(kOutputChannel, line_);
        continue;
      }
      WriteSignature();
    }
  }

  // A board's own entry when the destination has a board section, else a
  // general signature. Rows and entries never filled write nothing. The
  // loader keeps last_entry within kBoardEntries, so an entry drawn is
  // always a slot; a row drawn is not: DrawIndex(0) gives 1, and with a
  // capacity of 0 the table has row 0 only.
  void WriteSignature() {
    const BoardSections& boards = block_.BoardTable;
    int board = S_FIND2(boards.name, dest_key_, 1, block_.LastBoard, true, true);
    if (board > 0) {
      WriteLines(boards.entries[board][random_.DrawIndex(boards.last_entry[board])]);
      return;
    }
    int row = random_.DrawIndex(block_.LastSign);
    if (row < static_cast<int>(block_.SignTable.size())) WriteLines(block_.SignTable[row]);
  }

  void WriteLines(const SignatureLines& signature) {
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (!signature[slot].empty()) files_.WriteLine(kOutputChannel, signature[slot]);
    }
  }

  LineFiles& files_;
  const ConfigBlock& block_;
  RandomSource& random_;
  ProcessObserver* observer_;
  const TextLine separator_ = ";";
  TextLine line_;
  TextLine kind_;
  TextLine dest_key_;
  std::array<TextLine, kFieldSlots + 1> fields_;
};

}  // namespace

void Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
             ProcessObserver* observer) {
  MessagePass(files, block, random, observer).Run();
}

}  // namespace korva
