// Arbitrary bytes as env.dat, through the field reader and the upper-casing.
#include "fuzz/fuzz_target.h"
#include "fuzz/settings_load_property.h"

QUIMBREL_FUZZ_TARGET(quimbrel::fuzzing::settingsLoadViolation)
