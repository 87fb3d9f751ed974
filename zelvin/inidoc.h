#pragma once
// An INI-shaped 8-bit file held in memory and written in one pass, with the
// byte layout the platform's profile functions give such a file:
//   [Section]<CR><LF>
//   key=value<CR><LF>
// no blank line between sections; a new key goes to the end of its section, a
// new section to the end of the file, an existing key (compared without regard
// to case) is overwritten in place; keys and values are stored trimmed of blanks
// and tabs, as the profile functions store them. Texts are kept in the lossless
// 1252 form (common/win1252ref.h), so that names 1252 lacks survive.
//
// Lines the profile functions would not write (blank lines, comments, the raw
// registry lines of a monitoring result file) are kept byte for byte; a line
// starting with "[" is a section line, its name runs to the last "]". Lines
// before the first section belong to a nameless part that has no section line.
// Setting a key costs O(1) on average (a hash per section), so writing n keys is
// linear where one profile call per key rereads and rewrites the whole file.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::zelvin {

class IniDoc {
 public:
  static IniDoc Parse(std::string_view bytes);
  std::string Serialize() const;

  void Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
  std::wstring Get(std::wstring_view section, std::wstring_view key, std::wstring_view def) const;
  bool HasSection(std::wstring_view section) const;
  // Number of key lines (lines with "=") of a section; 0 when it is missing.
  size_t KeyCount(std::wstring_view section) const;
  // Keys "<first>", "<first+1>", ... in order up to the first missing or empty value.
  std::vector<std::wstring> NumberedValues(std::wstring_view section, int first = 0,
                                           std::wstring_view prefix = {}) const;
  // Appends an encoded line as it stands at the end of the file (inside the last
  // section; a line "[Name]" starts a new section).
  void AppendRaw(std::string_view encodedLine);

 private:
  struct Section {
    std::string header;                       // "[name]"; empty for the nameless part
    std::string foldedName;
    std::vector<std::string> lines;
    std::unordered_map<std::string, size_t> keys;  // folded key -> line index
  };
  Section* Find(std::string_view foldedName);
  const Section* Find(std::string_view foldedName) const;
  Section& AddSection(std::string header, std::string foldedName);
  static void IndexLine(Section& s, size_t index);

  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;  // folded name -> section
};

}  // namespace vx::zelvin
