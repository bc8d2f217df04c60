/*
 * Answers a field lookup from one mask of the line's first 32 bytes, rescanning from the line's
 * start when that mask leaves the field undecided.
 */
#include "text/s_separa.h"

#include "text/s_separa_scan.h"

namespace korva {

SeparaBlock MaskSeparaBlock(const char* bytes, std::size_t size, char delimiter) {
  return separa::StepByWords(bytes, size, delimiter);
}

namespace {

// Fixes the mask and the start at 0, giving the three-argument call that FieldByFirstStep makes.
SeparaField FieldBySteps(std::string_view s, char delimiter, int field) {
  return separa::FieldBySteps(s, delimiter, field, separa::StepByWords);
}

}  // namespace

SeparaField S_SEPARA(std::string_view s, char delimiter, int field) {
  return separa::FieldByFirstStep(s, delimiter, field, separa::AnyStep, separa::StepByWords, FieldBySteps);
}

template <char kDelimiter, int kField>
SeparaField S_SEPARA(std::string_view s) {
  return separa::FieldByFirstStep(s, kDelimiter, kField, separa::AnyStep, separa::StepByWords, FieldBySteps);
}
// The header only declares the template, so callers can link only to pairs instantiated here.
template SeparaField S_SEPARA<';', 2>(std::string_view s);
template SeparaField S_SEPARA<';', 4>(std::string_view s);

}  // namespace korva
