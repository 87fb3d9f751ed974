/*
 * Holds an INI-shaped byte file as a list of sections in file order. Each section keeps its raw
 * lines plus a map from folded key to line index, and a second map finds a section by its folded
 * name. Parse fills both maps, and Serialize writes every header and line back with CR LF. Set,
 * Get, HasSection and KeyCount encode to the 1252 reference form, trim and fold before each
 * lookup, so case never matters. Pointers to a section stay valid only until the next AddSection,
 * because the vector may grow.
 */
#include "zelvin/inidoc.h"

#include "common/win1252ref.h"
#include "zelvin/fold.h"
#include "zelvin/lines.h"

namespace vx::zelvin {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Name of a section line "[name]" (to the last "]"), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  // Only blanks and tabs are trimmed. For example, "  [a] ;x" gives "a", because the name runs to
  // the last "]" and anything after it is ignored.
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const size_t close = t.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(t.substr(1, close - 1));
}

std::string Enc(std::wstring_view s) { return EncodeCp1252Ref(s); }

}  // namespace

IniDoc IniDoc::Parse(std::string_view bytes) {
  IniDoc doc;
  // The nameless part is always the first section and is indexed under the empty name. A later
  // "[]" line therefore counts as a repeat, and Set with an empty section writes into the nameless
  // part.
  Section* cur = &doc.AddSection({}, {});
  for (std::string_view line : SplitLines(bytes)) {
    if (auto name = SectionName(line)) {
      std::string folded = Fold(*name);
      // cur stays the earlier section, so the repeated header and the lines after it are kept in
      // place within that section.
      if (doc.index_.count(folded)) {
        // A repeated section: the profile functions find the first one; later
        // lines stay in the file where they are.
        cur->lines.emplace_back(line);
        continue;
      }
      // cur is reassigned right away, because AddSection may have moved every section.
      cur = &doc.AddSection(std::string(line), std::move(folded));
      continue;
    }
    cur->lines.emplace_back(line);
    IndexLine(*cur, cur->lines.size() - 1);
  }
  return doc;
}

void IniDoc::IndexLine(Section& s, size_t index) {
  std::string_view line = s.lines[index];
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  s.keys.emplace(Fold(TrimBlanks(line.substr(0, eq))), index);  // the first one wins
}

IniDoc::Section& IniDoc::AddSection(std::string header, std::string foldedName) {
  index_.emplace(foldedName, sections_.size());
  sections_.push_back(Section{std::move(header), std::move(foldedName), {}, {}});
  return sections_.back();
}

IniDoc::Section* IniDoc::Find(std::string_view foldedName) {
  auto it = index_.find(std::string(foldedName));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const IniDoc::Section* IniDoc::Find(std::string_view foldedName) const {
  auto it = index_.find(std::string(foldedName));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

std::string IniDoc::Serialize() const {
  size_t n = 0;
  for (const auto& s : sections_) {
    // The reserve counts two bytes for an empty header too, which only overestimates the size.
    n += s.header.size() + 2;
    for (const auto& l : s.lines) n += l.size() + 2;
  }
  std::string out;
  out.reserve(n);
  for (const auto& s : sections_) {
    // The nameless part has no header line, so an empty header is never written.
    if (!s.header.empty()) {
      out += s.header;
      out += "\r\n";
    }
    for (const auto& l : s.lines) {
      out += l;
      out += "\r\n";
    }
  }
  return out;
}

void IniDoc::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  // Section, key and value are all trimmed after encoding, as the profile functions store them.
  const std::string name(TrimBlanks(Enc(section)));
  const std::string k(TrimBlanks(Enc(key)));
  std::string line = k + "=" + std::string(TrimBlanks(Enc(value)));
  std::string folded = Fold(name);
  Section* s = Find(folded);
  if (!s) s = &AddSection("[" + name + "]", std::move(folded));
  std::string fk = Fold(k);
  auto it = s->keys.find(fk);
  if (it != s->keys.end()) {
    // The key keeps the spelling it has in the file, as with the profile functions.
    std::string& l = s->lines[it->second];
    // The old key spelling is kept without its surrounding blanks, and everything from "=" onward
    // is replaced. For example, "ScanStep=1" set through "scanstep" to 2 becomes "ScanStep=2".
    l = std::string(TrimBlanks(std::string_view(l).substr(0, l.find('=')))) +
        line.substr(k.size());
    return;
  }
  // A new key goes to the end of its section and is indexed at once.
  s->lines.push_back(std::move(line));
  s->keys.emplace(std::move(fk), s->lines.size() - 1);
}

std::optional<std::wstring> IniDoc::Get(std::wstring_view section, std::wstring_view key) const {
  const Section* s = Find(Fold(TrimBlanks(Enc(section))));
  if (!s) return std::nullopt;
  auto it = s->keys.find(Fold(TrimBlanks(Enc(key))));
  if (it == s->keys.end()) return std::nullopt;
  std::string_view line = s->lines[it->second];
  // The value runs from the first "=", so a value that itself contains "=" comes back whole.
  return DecodeCp1252Ref(TrimBlanks(line.substr(line.find('=') + 1)));
}

std::wstring IniDoc::Get(std::wstring_view section, std::wstring_view key,
                         std::wstring_view def) const {
  auto v = Get(section, key);
  return v ? *v : std::wstring(def);
}

bool IniDoc::HasSection(std::wstring_view section) const {
  return Find(Fold(TrimBlanks(Enc(section)))) != nullptr;
}

size_t IniDoc::KeyCount(std::wstring_view section) const {
  const Section* s = Find(Fold(TrimBlanks(Enc(section))));
  // KeyCount counts lines, not distinct keys, so a key that appears twice counts twice, and a line
  // that is only "=" counts too.
  size_t n = 0;
  if (s)
    for (const auto& l : s->lines) n += l.find('=') != std::string::npos;
  return n;
}

std::vector<std::wstring> IniDoc::NumberedValues(std::wstring_view section, int first,
                                                 std::wstring_view prefix) const {
  std::vector<std::wstring> out;
  // For example, values 0=a, 1=b and 3=c give [a, b]. Key 2 is missing, so the search stops there.
  for (int i = first;; ++i) {
    auto v = Get(section, std::wstring(prefix) + std::to_wstring(i));
    if (!v || v->empty()) return out;
    out.push_back(std::move(*v));
  }
}

void IniDoc::AppendRaw(std::string_view encodedLine) {
  if (auto name = SectionName(encodedLine)) {
    std::string folded = Fold(*name);
    // An "[Name]" whose name is already present does not start a section. Like a repeat in Parse,
    // it is appended as a plain line.
    if (!index_.count(folded)) {
      AddSection(std::string(encodedLine), std::move(folded));
      return;
    }
  }
  // Appended lines are not indexed, so Get does not see keys written this way.
  sections_.back().lines.emplace_back(encodedLine);
}

}  // namespace vx::zelvin
