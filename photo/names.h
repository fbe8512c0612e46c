// The names SGI files have, and the one rule for a file name's extension,
// which the unnamed write and the tools (through ::pixolt::sgi::extension
// and ::pixolt::sgi::names) all follow.
#pragma once

#include <string>

namespace pixolt {

// The extensions of SGI files, lower case, as the format's users name them.
inline constexpr const char *kSgiExtensions[] = {".sgi", ".rgb", ".rgba", ".bw", ".int", ".inta"};

// The extension of a file name: of its last part, from its last dot on,
// in lower case (ASCII letters alone change case).  A dot that begins the
// part begins a hidden file's name, not an extension: ".sgi" and
// "dir/.sgi" have none, ".card.sgi" has ".sgi".  "" when there is none.
std::string extensionOf(const char *fileName);

// Whether that extension is one of kSgiExtensions.
bool hasSgiExtension(const char *fileName);

}  // namespace pixolt
