#pragma once
// Editing one section of an INI-style file that another reader than the
// profile functions depends on (MSDOS.SYS is read by the boot loader): the
// bytes of every line that is not changed stay exactly as they were, comment
// and padding lines, order, blank lines, line ends and 8-bit characters
// included. Portable: bytes in, bytes out.
//
// Layout as the profile functions read it: a section begins at a line whose
// first non-blank character is "[" and runs to the next such line; a key line
// holds "=" and does not start with ";" (blanks around the key do not count,
// keys compare without regard to ASCII case); the first line with a key
// counts, later ones are left alone.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct OptionValue {
  std::string key;
  std::string value;
};

// The file with each key of `values` set in `section`:
//  - an existing key line keeps everything up to and including its "=" and gets
//    the new value in place of the old one (its line end stays);
//  - missing keys are added in the given order right after the section's last
//    key line (before trailing comments and padding lines), or after its header
//    when it has no key line;
//  - a missing section is appended at the end of the file with the keys.
// New lines end like the file's first line (CR LF when it has none).
std::string SetSectionValues(std::string_view file, std::string_view section,
                             const std::vector<OptionValue>& values);

}  // namespace vx
