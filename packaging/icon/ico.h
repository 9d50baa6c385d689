// Windows icon files: PNG pictures packed into one .ico, as Windows Vista and later read them.
#pragma once

#include <string>
#include <vector>

namespace figedit {

// The .ico file holding each PNG file's bytes as one image, in the order given. Empty when one
// is not a PNG file or is larger than 256 x 256, which an icon cannot hold.
std::string IcoFromPngs(const std::vector<std::string>& pngs);

}  // namespace figedit
