// Built only by the layer test: generation may include only support, so
// this include must find no file and the compile must stop.
#include "console/console.h"

int LayerProbeGenerationIncludesConsole() { return kScreenColumns; }
