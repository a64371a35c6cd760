// Arbitrary terminal bytes through the key decoder.
#include "fuzz/fuzz_target.h"
#include "fuzz/key_decoding_property.h"

QUIMBREL_FUZZ_TARGET(quimbrel::fuzzing::keyDecodingViolation)
