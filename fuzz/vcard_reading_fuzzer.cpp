// Arbitrary bytes as a vCard file, whole, a byte at a time and folded.
#include "fuzz/fuzz_target.h"
#include "fuzz/vcard_reading_property.h"

QUIMBREL_FUZZ_TARGET(quimbrel::fuzzing::vcardReadingViolation)
