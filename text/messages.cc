/*
 * Gathers the message constants into one constant array, expanding the error table row by row, and
 * hands out a span over it that stays valid throughout.
 */
#include "text/messages.h"

namespace korva {
namespace {

using namespace messages;

constexpr Message kAll[] = {
#define KORVA_ERROR_TEXT_ENTRY(number, constant, explanation, text, bytes) fatal::kErrorText##number,
    KORVA_DOS_ERRORS(KORVA_ERROR_TEXT_ENTRY)
#undef KORVA_ERROR_TEXT_ENTRY
    fatal::kUndefinedErrorText,
    fatal::kKeyPrompt,
    screen::kBanner,
    screen::kUsage1,
    screen::kUsage3,
    screen::kUsage4,
    screen::kUsage5,
    screen::kConfigFailure,
};

}  // namespace

std::span<const Message> AllMessages() { return kAll; }

}  // namespace korva
