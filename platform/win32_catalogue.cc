#include "platform/win32_catalogue.h"

#include <windows.h>

namespace korva {

// Wine takes the interface language from LANG.
bool UserReadsJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

}  // namespace korva
