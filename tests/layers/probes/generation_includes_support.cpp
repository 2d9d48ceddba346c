// Built only by the layer test: an include generation may use compiles.
#include "support/text.h"

std::string LayerProbeGenerationIncludesSupport() { return UpperCase("probe"); }
