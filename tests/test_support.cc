// Shared helpers of the test binary live in tests/test_support.h.
#include "tests/test_support.h"
