#pragma once
// Starting another program (the browser, for a link) without waiting for it.

#include <string>
#include <vector>

namespace bloom::sdl {

/// Starts `program` (looked up on the PATH) with `arguments`, each passed as it stands (no
/// shell reads them), in `environment` ("name=value" entries). Does not wait for it: a
/// thread of its own collects it when it ends. False, with `error` set, when it could not
/// be started. Linux desktops only; elsewhere always false.
bool Launch(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, std::string& error);

}  // namespace bloom::sdl
