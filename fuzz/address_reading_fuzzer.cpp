// Arbitrary bytes as a CSV or vCard address list, with any options.
#include "fuzz/address_reading_property.h"
#include "fuzz/fuzz_target.h"

QUIMBREL_FUZZ_TARGET(quimbrel::fuzzing::addressReadingViolation)
