// Where the installed package keeps its copy of font.ftb, for InitText's
// report of a font it cannot open.
#pragma once

#include <string>

namespace graphics {

// The copy in the prefix the library was installed to: built with the
// prefix the build was configured for, and rebuilt into the installed
// library by an install to another one, so a program built on the
// installed package names the copy that is there.
extern const char kInstalledFontFile[];

// The installed copy to name: the one beside the running program where it
// is one of the installed programs (bin/ with share/raster/font.ftb next to
// it), else kInstalledFontFile where that is a full path on this system,
// else where it lies in the package's folders.
[[nodiscard]] std::string InstalledFontCopy();

}  // namespace graphics
