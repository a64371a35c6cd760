// Arbitrary key sequences through the line entry on the console model.
#include "fuzz/fuzz_target.h"
#include "fuzz/line_editing_property.h"

QUIMBREL_FUZZ_TARGET(quimbrel::fuzzing::lineEditingViolation)
