#pragma once

// Running an outside program (the Flash converter) and waiting for it.

#include <string>
#include <vector>

namespace velmora {

// Starts `program` with `arguments` (argv[1...]; no shell is involved) in
// `working_folder` (empty: the current one), its standard streams on /dev/null, and
// waits until it ends. Returns its exit status, or -1 when it could not be started or
// did not end normally.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& working_folder);

}  // namespace velmora
