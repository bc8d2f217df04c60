// The destination field of a header line, found in the line itself.
#ifndef KORVA_SIGNER_HEADER_FIELD_H_
#define KORVA_SIGNER_HEADER_FIELD_H_

#include <string_view>

namespace korva {

// A field of a line, and whether its bytes are all below 0x80.
struct HeaderField {
  std::string_view bytes;
  bool ascii = true;
};

// Field `field` (from 1) of `line` as S_SEPARA splits it at ";": a
// double-byte character is stepped over whole, so its second byte is never
// a ";", and a lead byte that ends the line is dropped. Empty when the line
// has fewer fields. Only the line up to the field is walked, eight bytes a
// step while they are ASCII.
HeaderField FindHeaderField(std::string_view line, int field);

}  // namespace korva

#endif  // KORVA_SIGNER_HEADER_FIELD_H_
