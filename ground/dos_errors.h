// The DOS error numbers of the failures this system can meet. Every layer
// speaks them: the hosts return them, the fatal report shows their texts.
// Each is a row of ground/dos_error_table.h.
#ifndef KORVA_GROUND_DOS_ERRORS_H_
#define KORVA_GROUND_DOS_ERRORS_H_

#include "ground/dos_error_table.h"

namespace korva {
namespace err {

#define KORVA_DOS_ERROR_CONSTANT(number, constant, explanation, text, bytes) \
  inline constexpr int constant = number;
KORVA_DOS_ERRORS(KORVA_DOS_ERROR_CONSTANT)
#undef KORVA_DOS_ERROR_CONSTANT

}  // namespace err
}  // namespace korva

#endif  // KORVA_GROUND_DOS_ERRORS_H_
