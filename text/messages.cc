#include "text/messages.h"

namespace korva {
namespace {

using namespace messages;

constexpr Message kAll[] = {
    fatal::kErrorText5,
    fatal::kErrorText9,
    fatal::kErrorText14,
    fatal::kErrorText25,
    fatal::kErrorText52,
    fatal::kErrorText53,
    fatal::kErrorText55,
    fatal::kErrorText57,
    fatal::kErrorText58,
    fatal::kErrorText61,
    fatal::kErrorText62,
    fatal::kErrorText64,
    fatal::kErrorText67,
    fatal::kErrorText68,
    fatal::kErrorText70,
    fatal::kErrorText71,
    fatal::kErrorText72,
    fatal::kErrorText75,
    fatal::kErrorText76,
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
