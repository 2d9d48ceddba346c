// Writing the finished map: to a temporary file beside the target, which
// then takes the target's name, so that a failed run leaves the target as
// it was and no reader ever sees half a map.
#pragma once

#include <string>

// False with the reason (errno text, or why a file that could be written
// cannot be replaced safely) when the map could not be written; the target
// is then unchanged and no temporary file is left.
bool WriteFileReplacing(const std::string& path, const std::string& contents, std::string& error);
