#include "varnix/monitor/mrbread.h"

#include <algorithm>
#include <unordered_set>

#include "common/text.h"
#include "common/win1252ref.h"

namespace vx {
namespace {

enum class Kind { Settings, ChangedList, NewList, RegKeys, RegValues, NewIniLines, Ignored, Directory };

std::wstring LowerAscii(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return out;
}

// Left and right of the first sep; all left and "" when there is none.
void Split(std::wstring_view text, wchar_t sep, std::wstring& left, std::wstring& right) {
  const size_t at = text.find(sep);
  left = std::wstring(text.substr(0, at));
  right = at == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(at + 1));
}

struct Reader {
  std::vector<MonitorEntry> entries;
  Kind kind = Kind::Ignored;
  std::vector<std::wstring> changedDirs;  // lower-cased
  std::unordered_set<std::wstring> oldRegistry;
  std::wstring iniDir, iniName, currentDir;
  // "2" lines wait until the whole section is read: the "1" line of a changed
  // value may come after (the scanner writes the "1" lines first, but nothing
  // in the file promises it).
  struct Pending { std::wstring key; MonitorEntry entry; };
  std::vector<Pending> pendingRegistry;
  std::vector<MonitorEntry> newSections;  // kind 6, after every line entry

  void Section(std::wstring_view name) {
    const std::wstring low = LowerAscii(name);
    if (low == L"application" || low == L"scanoptions" || low == L"selecteddrives" ||
        low == L"registry" || low == L"ini-files" || low == L"availabledrives") {
      kind = Kind::Settings;
    } else if (low == L"changedirectory") {
      kind = Kind::ChangedList;
    } else if (low == L"newdirectory") {
      kind = Kind::NewList;
    } else if (low == L"regkey") {
      kind = Kind::RegKeys;
    } else if (low == L"regval") {
      kind = Kind::RegValues;
    } else if (low.starts_with(L"new\\")) {
      kind = Kind::NewIniLines;
      const std::wstring file(name.substr(4));
      const size_t cut = file.find_last_of(L'\\');
      iniDir = cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
      iniName = cut == std::wstring::npos ? file : file.substr(cut + 1);
    } else if (low.starts_with(L"old\\")) {
      kind = Kind::Ignored;
    } else {
      kind = Kind::Directory;
      currentDir = low;
      if (!currentDir.ends_with(L'\\')) currentDir += L'\\';
    }
  }

  bool IsChangedDir(const std::wstring& dir) const {
    return std::find(changedDirs.begin(), changedDirs.end(), dir) != changedDirs.end();
  }

  void RegKeyLine(std::wstring_view line) {
    if (line.size() < 3 || line[1] != L'[' || line.back() != L']') return;
    const std::wstring keyPath(line.substr(2, line.size() - 3));
    const std::wstring id = LowerAscii(keyPath) + L"K";
    if (line[0] == L'1') {
      oldRegistry.insert(id);
      return;
    }
    MonitorEntry e;
    e.kind = 9;
    Split(keyPath, L'\\', e.path, e.name);
    pendingRegistry.push_back({id, std::move(e)});
  }

  void RegValueLine(std::wstring_view line) {
    if (line.size() < 3 || line[1] != L'[') return;
    const std::wstring_view rest = line.substr(2);
    const size_t close = rest.find(L']');
    if (close == std::wstring_view::npos) return;
    const std::wstring keyPath(rest.substr(0, close));
    const std::wstring_view valueLine = rest.substr(close + 1);
    // The name as written: "@", or in double quotes, where the closing quote
    // is the one before the first "=" that follows a quote (a name may hold
    // "=" itself); a name the scanner could not type stands bare before " = ".
    std::wstring written, data;
    if (valueLine.starts_with(L'"')) {
      const size_t end = valueLine.find(L"\"=", 1);
      if (end == std::wstring_view::npos) return;
      written = std::wstring(valueLine.substr(0, end + 1));
      data = std::wstring(valueLine.substr(end + 2));
    } else {
      Split(valueLine, L'=', written, data);
      written = Trim(written);
      data = Trim(data);
    }
    const std::wstring id = written + LowerAscii(keyPath) + L"V";
    if (line[0] == L'1') {
      oldRegistry.insert(id);
      return;
    }
    MonitorEntry e;
    e.kind = 8;
    e.path = keyPath;
    e.content = data;
    if (written == L"@")
      e.extra.clear();
    else if (written.size() >= 2 && written.front() == L'"' && written.back() == L'"')
      e.extra = written.substr(1, written.size() - 2);
    else
      e.extra = written;
    pendingRegistry.push_back({id, std::move(e)});
  }

  void IniLine(const std::wstring& key, const std::wstring& value) {
    MonitorEntry e;
    e.kind = 7;
    e.name = iniName;
    e.path = iniDir;
    e.content = value;
    const bool ini = LowerAscii(iniName).ends_with(L".ini");
    if (ini && value.size() >= 2 && value.front() == L'[' && value.back() == L']') {
      // A new section header: the section is the installation's. Deleting it
      // as an entry would do nothing (it is no key) and leave the header
      // behind; it goes as a section, after its lines.
      e.kind = 6;
      e.extra = value.substr(1, value.size() - 2);
      newSections.push_back(std::move(e));
      return;
    }
    if (ini) {
      // "<n>_MRB_<section>": the section after the second "_"; none for "Zeile <n>".
      const size_t first = key.find(L'_');
      const size_t second = first == std::wstring::npos ? first : key.find(L'_', first + 1);
      if (second != std::wstring::npos) e.extra = key.substr(second + 1);
    } else {
      const size_t first = key.find(L'_');
      e.extra = first == std::wstring::npos ? key : key.substr(0, first);
    }
    entries.push_back(std::move(e));
  }

  void Line(std::wstring_view line) {
    if (line.empty() || line.front() == L';') return;
    if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
      Section(line.substr(1, line.size() - 2));
      return;
    }
    if (kind == Kind::RegKeys) return RegKeyLine(line);
    if (kind == Kind::RegValues) return RegValueLine(line);
    std::wstring key, value;
    Split(line, L'=', key, value);
    key = Trim(key);
    value = Trim(value);
    switch (kind) {
      case Kind::NewList: {
        MonitorEntry e;
        e.kind = 0;
        e.path = value;
        e.descr = L"Hinzugefügtes Verzeichnis";
        entries.push_back(std::move(e));
        break;
      }
      case Kind::ChangedList: {
        std::wstring dir = LowerAscii(value);
        if (!dir.ends_with(L'\\')) dir += L'\\';
        changedDirs.push_back(dir);
        break;
      }
      case Kind::Directory: {
        if (!IsChangedDir(currentDir) || value.empty()) break;
        MonitorEntry e;
        const std::wstring ext = value.size() >= 4 ? LowerAscii(value.substr(value.size() - 4)) : L"";
        e.kind = ext == L".lnk" || ext == L".pif" ? 3 : 1;
        e.name = value;
        e.path = currentDir;
        entries.push_back(std::move(e));
        break;
      }
      case Kind::NewIniLines:
        IniLine(key, value);
        break;
      default:
        break;
    }
  }
};

}  // namespace

std::vector<MonitorEntry> ReadMonitorResult(std::string_view bytes) {
  std::vector<std::wstring> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines.push_back(Trim(DecodeCp1252Ref(raw)));
    start = end + 1;
  }
  // The list of changed directories first: a directory section may stand
  // before it (the scanner writes the list first, a file edited by hand need
  // not), and whether its files count depends on the list.
  Reader first;
  for (const std::wstring& line : lines)
    if (first.kind == Kind::ChangedList || line.starts_with(L'[')) first.Line(line);
  Reader r;
  r.changedDirs = std::move(first.changedDirs);
  for (const std::wstring& line : lines) {
    if (r.kind == Kind::ChangedList && !line.starts_with(L'[')) continue;  // known already
    r.Line(line);
  }
  for (auto& p : r.pendingRegistry)
    if (!r.oldRegistry.count(p.key)) r.entries.push_back(std::move(p.entry));
  for (MonitorEntry& e : r.newSections) r.entries.push_back(std::move(e));
  return std::move(r.entries);
}

}  // namespace vx
