// The language pieces of Varnix scripts: the command table, preparing a line,
// conditions, the counter. The run itself is in scriptrun.cpp.
#include "varnix/script/script.h"

#include <windows.h>

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "common/text.h"
#include "common/win1252.h"

namespace vx {
namespace {

// The table's order is the command numbering; "-" ends it. The syntax texts are
// shown to the user exactly as they stand, stray apostrophes included.
const ScriptCommandEntry kTable[] = {
    {L"Beep", L""},
    {L"Belegung", L"<Verzeichnis>"},
    {L"Dateiinfo", L"<Dateiname>"},
    {L"Dateitypen", L"<Typ> [, <Typ>]'"},
    {L"DeinstalliereDatei", L"<Dateiname>"},
    {L"DeinstalliereVerzeichnis", L"<Verzeichnis>"},
    {L"Eingabe", L"<Meldung> [, <Vorgabe>]"},
    {L"EinstellungLesen", L"<Einstellung> [, <Vorgabewert>]"},
    {L"EinstellungSchreiben", L"<Einstellung>, <Inhalt>"},
    {L"Ende", L"[<Meldung>]"},
    {L"ErgebnisLaden", L"<Dateiname>"},
    {L"ErgebnisSpeichern", L"<Dateiname>"},
    {L"Frage", L"<Fragetext>"},
    {L"Info", L""},
    {L"", L""},
    {L"KopiereDatei", L"<Quelldatei>, <Zieldatei>[, <1>]"},
    {L"KopiereVerzeichnis", L"<Quellverzeichnis>, <Zielverzeichnis>[, <1>]"},
    {L"LeseIniEintrag", L"<INI-Datei>, <Abschnitt>, <Eintrag> [, <Vorgabe>]"},
    {L"LeseRegEintrag", L"<Schlüssel> [, <Eintrag>]"},
    {L"LöscheDatei", L"<Dateiname>"},
    {L"LöscheErgebnisse", L""},
    {L"LöscheVerzeichnis", L"<Verzeichnis>"},
    {L"Markiere", L"<Farbe> [, <Farbe>]' oder 'Alle'"},
    {L"Meldung", L"<Text> [, <Überschrift>]"},
    {L"Name", L"<Beschreibung>"},
    {L"Rem", L"[<Kommentar>]"},
    {L"SchreibeINIEintrag", L"<INI-Datei>, <Abschnitt>, <Eintrag>, <Inhalt>"},
    {L"SchreibeRegEintrag", L"<Schlüssel>, [<Eintrag>], <Inhalt>"},
    {L"Sicherheitsabfrage", L"<Frage>"},
    {L"Sonst", L""},
    {L"Starte", L"<Programm>[, <Darstellungsparameter>]"},
    {L"SucheDateien", L""},
    {L"SucheDuplikate", L""},
    {L"SucheInRegistry", L"<Suchbegriff>"},
    {L"SucheInStartmenü", L"<Suchbegriff>"},
    {L"SystemAufräumen", L""},
    {L"Verzeichnisse", L"<Verzeichnis>[ <Verzeichnis<]'"},
    {L"VerzeichnisseNicht", L"<Verzeichnis>[ <Verzeichnis<]'"},
    {L"Vorlage", L"<Vorlagenname>"},
    {L"WähleAnwendung", L"<Überschrift>"},
    {L"WähleDatei", L"<Überschrift>"},
    {L"WähleErgebnisse", L"<Überschrift>"},
    {L"WähleVerzeichnis", L"<Überschrift>"},
    {L"WennEnde", L""},
    {L"WennJa", L""},
    {L"WennNein", L""},
    {L"WennWahr", L"<Ausdruck>"},
    {L"Zähler", L"<=X> | <+X> | <-X>"},
    {L"Sicherung", L"<1> | <0>"},
    {L"Protokoll", L"<1> | <0>"},
    {L"LöscheINIEintrag", L"<INI-Datei>, <Abschnitt>, <Eintrag>"},
    {L"LöscheRegEintrag", L"<Schlüssel>, [<Eintrag>]"},
    {L"LöscheINIAbschnitt", L"<INI-Datei>, <Abschnitt>"},
    {L"LöscheRegSchlüssel", L"<Schlüssel>"},
    {L"ErstelleMenü",
     L"<Ort\\Bezeichnung>, <Datei>[, <Standard-Verzeichnis>[, <Icon>[, <Argumente>]]]"},
    {L"LöscheMenü", L"<Ort\\Bezeichnung>[, <Bezeichnung>]"},
    {L"Sprung", L"<Marke>"},
    {L"WähleTypen", L"<Funktion>"},
    {L"WähleAusschlüsse", L"<Funktion>"},
    {L"Setze", L"<Variablenname>, <Inhalt>"},
    {L"DOS-Befehl", L"<Befehl>[, <Darstellungsparameter>]"},
    {L"SystemSicherung", L""},
    {L"SendeTasten", L"<Tastenbeschreibungen>"},
    {L"Wiederherstellen", L"[<Eintrag>]"},
    {L"-", L""},
};
// The table holds kScriptCommandCount entries plus the "-" terminator; FindScriptCommand's loop
// stops at that terminator, and ScriptCommandInfo's bounds check keeps the terminator from ever
// being returned.
static_assert(std::size(kTable) == kScriptCommandCount + 1);



// Strips one pair of quotes only when both ends are quotes: "\"a\"" gives a, "\"\"" gives an empty
// text, and a lone "\"" or "\"a" stays as it is.
std::wstring Unquote(std::wstring text) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
    return text.substr(1, text.size() - 2);
  return text;
}

// Operand of a condition: trimmed, one pair of surrounding quotes off.
std::wstring Operand(std::wstring_view text) { return Unquote(Trim(text)); }

// A whole decimal number (optional sign, digits, optional fraction)?
bool IsNumber(const std::wstring& s, double& value) {
  if (s.empty()) return false;
  // One leading sign is allowed; any later sign, blank or letter fails the scan, so "-+1" and " 1"
  // are not numbers.
  size_t i = (s[0] == L'-' || s[0] == L'+') ? 1 : 0;
  size_t digits = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] >= L'0' && s[k] <= L'9') ++digits;
    else if (s[k] != L'.' && s[k] != L',') return false;
  }
  // A sign or separators alone, such as "-" or ".", contain no digit and are not numbers.
  if (digits == 0) return false;
  std::wstring t = s;
  for (wchar_t& c : t)
    if (c == L',') c = L'.';
  wchar_t* end = nullptr;
  value = std::wcstod(t.c_str(), &end);
  // The whole text must be consumed: "1.2.3" passes the character scan, but wcstod stops at the
  // second dot, so it is rejected here.
  return end && *end == 0;
}

// <0, 0, >0: two numbers by their value (a counter of 10 is not less than 9),
// anything else as text in the user's collating order, ignoring case.
int Collate(const std::wstring& a, const std::wstring& b) {
  double x = 0, y = 0;
  // Numbers are compared first, so "10" against "9" gives 1; as text, "10" would sort first.
  if (IsNumber(a, x) && IsNumber(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  const int r = ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                                  static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  nullptr, nullptr, 0);
  // CompareStringEx returns 0 on failure; the fallback then compares the lowered texts ordinally.
  if (r == 0) return Lower(a).compare(Lower(b));
  // The success results CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are consecutive, so
  // subtracting CSTR_EQUAL maps them to -1, 0 and 1.
  return r - CSTR_EQUAL;
}

// One "[...]" set at pattern[p] (p on "["). Sets end past "]"; false when the
// set is not closed (then "[" is an ordinary character).
bool MatchSet(std::wstring_view pattern, size_t& p, wchar_t c, bool& matched) {
  size_t q = p + 1;
  bool negate = false;
  // A "!" directly after "[" negates the set; "[!0-9]" matches any character that is not a digit.
  if (q < pattern.size() && pattern[q] == L'!') {
    negate = true;
    ++q;
  }
  const size_t close = pattern.find(L']', q);
  if (close == std::wstring_view::npos) return false;
  bool in = false;
  for (size_t k = q; k < close; ++k) {
    // A range needs a character on both sides of "-" inside the set: in "[a-]" the "-" is literal.
    // Ranges compare code units, so "[z-a]" matches nothing.
    if (k + 2 < close && pattern[k + 1] == L'-') {
      if (c >= pattern[k] && c <= pattern[k + 2]) in = true;
      k += 2;
    } else if (pattern[k] == c) {
      in = true;
    }
  }
  // The exclusive or of membership and negation gives the result.
  matched = in != negate;
  p = close + 1;
  return true;
}

}  // namespace

ScriptCommandEntry ScriptCommandInfo(int number) {
  // Number 14 is inside the range and returns its empty name and syntax.
  if (number < 0 || number >= kScriptCommandCount) return {};
  return kTable[number];
}

int FindScriptCommand(std::wstring_view text) {
  std::wstring word = Lower(text);
  const size_t colon = word.find(L':');
  // "Sprung:weiter" and "Sprung weiter" both reduce to "sprung" before the lookup.
  if (colon != std::wstring::npos) word.resize(colon);
  const size_t blank = word.find(L' ');
  if (blank != std::wstring::npos) word.resize(blank);
  for (int i = 0; kTable[i].name != L"-"; ++i)
    if (!kTable[i].name.empty() && EqualsNoCase(kTable[i].name, word)) return i;
  return -1;
}

bool IsScriptComment(std::wstring_view line) {
  // Only the first character is looked at, so the line must already be trimmed, as ReadScriptLines
  // leaves it; "#name" counts here as a comment as well.
  return line.empty() || line[0] == L';' || line[0] == L'\'' || line[0] == L'#';
}

void SplitScriptLine(std::wstring_view line, std::wstring& word, std::wstring& arguments) {
  // Only the first tab or blank splits the line. "Meldung  Hallo, Welt" gives the word "Meldung"
  // and the arguments "Hallo, Welt"; the word itself is not trimmed.
  const size_t cut = line.find_first_of(L"\t ");
  if (cut == std::wstring_view::npos) {
    word = std::wstring(line);
    arguments.clear();
    return;
  }
  word = std::wstring(line.substr(0, cut));
  arguments = Trim(line.substr(cut + 1));
}

bool FindPlaceholder(std::wstring_view text, size_t& open, size_t& close) {
  close = text.find(L'}');
  if (close == std::wstring_view::npos) return false;
  // The "{" is searched backwards from the first "}". "{a{b}c}" yields the placeholder "b", and
  // "}{x}" yields none because nothing precedes the first "}".
  open = text.rfind(L'{', close);
  return open != std::wstring_view::npos;
}

std::wstring ApplySpecialSequences(std::wstring_view text) {
  std::wstring s(text);
  // Tabs become blanks before trimming, so leading and trailing tabs are removed with the blanks.
  // A "^T" or "^B" expanded later survives even at the end of the text.
  for (wchar_t& c : s)
    if (c == L'\t') c = L' ';
  s = Trim(s);
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // An unknown pair such as "^x", or a "^" at the very end, is copied unchanged. In "^^M" the
    // first "^" stays and the second starts the line break.
    if (s[i] == L'^' && i + 1 < s.size()) {
      const wchar_t n = static_cast<wchar_t>(std::towupper(s[i + 1]));
      const wchar_t* with = n == L'M' ? L"\r\n" : n == L'T' ? L"\t" : n == L'B' ? L" " : nullptr;
      if (with) {
        out += with;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<std::wstring> SplitScriptArguments(std::wstring_view text, bool& tooMany) {
  tooMany = false;
  // The list starts with one empty argument, so an empty text yields one empty argument rather
  // than none.
  std::vector<std::wstring> args(1);
  bool quoted = false;
  for (wchar_t c : text) {
    // The quote characters themselves are kept in the argument; an unbalanced quote keeps every
    // later comma inside the current argument.
    if (c == L'"') quoted = !quoted;
    if (c == L',' && !quoted) {
      if (args.size() < kMaxScriptArguments) {
        args.emplace_back();
        continue;
      }
      // Past the limit the comma falls through and is appended to the last argument with the rest
      // of the text.
      tooMany = true;
    }
    args.back() += c;
  }
  // Each argument loses only one outer pair of quotes, after trimming.
  for (std::wstring& a : args) a = Unquote(Trim(a));
  return args;
}

std::vector<std::wstring> ReadScriptLines(std::string_view bytes) {
  const std::wstring text = DecodeCp1252(bytes);
  std::vector<std::wstring> lines;
  size_t start = 0;
  // Lines beyond kMaxScriptLines are dropped. Because the loop stops when start reaches the end, a
  // final line end adds no empty last line.
  while (start < text.size() && lines.size() < kMaxScriptLines) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    // Empty lines are kept as elements, so the index of each line stays fixed.
    lines.push_back(Trim(std::wstring_view(text).substr(start, end - start)));
    // Only the order CR LF counts as one line end; "\n\r" ends two lines and leaves an empty line
    // between them.
    if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n')
      ++end;
    start = end + 1;
  }
  return lines;
}

// Trace for text "abc" and pattern "*c": the star records p=1 and t=0. "a" and "b" fail against
// "c", and each failure retries with starT one further. "c" then matches, and p reaches the end of
// the pattern. An empty text matches only a pattern made entirely of stars.
bool MatchesLikePattern(std::wstring_view text, std::wstring_view pattern) {
  // Iterative matcher with one backtrack point for the last "*".
  size_t t = 0, p = 0, starP = std::wstring_view::npos, starT = 0;
  while (t < text.size()) {
    bool step = false;
    if (p < pattern.size()) {
      const wchar_t pc = pattern[p];
      if (pc == L'*') {
        starP = ++p;
        starT = t;
        continue;
      }
      if (pc == L'?') {
        step = true;
        ++p;
      } else if (pc == L'#') {
        if (text[t] >= L'0' && text[t] <= L'9') {
          step = true;
          ++p;
        }
      } else if (pc == L'[') {
        size_t q = p;
        bool matched = false;
        if (MatchSet(pattern, q, text[t], matched)) {
          if (matched) {
            step = true;
            p = q;
          }
        } else if (text[t] == L'[') {
          step = true;
          ++p;
        }
      } else if (pc == text[t]) {
        step = true;
        ++p;
      }
    }
    if (step) {
      ++t;
    } else if (starP != std::wstring_view::npos) {
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool EvaluateCondition(std::wstring_view textIn) {
  // The whole condition is lowered first, so both the comparisons and the "#" patterns ignore
  // case.
  const std::wstring text = Lower(textIn);
  size_t op = std::wstring::npos;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'"') quoted = !quoted;
    // The first operator character outside quotes splits the condition, so the text
    // "\"a=b\"=\"a=b\"" splits at its third "=".
    if (!quoted && (text[i] == L'=' || text[i] == L'<' || text[i] == L'>' || text[i] == L'#')) {
      op = i;
      break;
    }
  }
  if (op == std::wstring::npos) return false;
  const std::wstring left = Operand(std::wstring_view(text).substr(0, op));
  std::wstring right = Operand(std::wstring_view(text).substr(op + 1));
  switch (text[op]) {
    case L'=':
      return Collate(left, right) == 0;
    case L'<':
      // A two-character operator is recognised from the first character of the already trimmed
      // right operand, so "a < = b" works like "a <= b".
      if (!right.empty() && right[0] == L'>') return Collate(left, Operand(right.substr(1))) != 0;
      if (!right.empty() && right[0] == L'=') return Collate(left, Operand(right.substr(1))) <= 0;
      return Collate(left, right) < 0;
    case L'>':
      if (!right.empty() && right[0] == L'=') return Collate(left, Operand(right.substr(1))) >= 0;
      return Collate(left, right) > 0;
    default:
      // Each side is tried as the pattern: "x.txt#*.txt" and "*.txt#x.txt" are both true.
      return MatchesLikePattern(left, right) || MatchesLikePattern(right, left);
  }
}

bool ApplyCounter(std::wstring_view argument, int& counter) {
  if (argument.empty()) return true;
  const wchar_t sign = argument[0];
  // An argument with no leading "=", "+" or "-" leaves the counter unchanged and still reports
  // success.
  if (sign != L'=' && sign != L'+' && sign != L'-') return true;
  // Leading decimal number of the rest: blanks, an optional sign, digits and an
  // optional fraction; anything else ends it.
  const std::wstring rest = Trim(argument.substr(1));
  size_t i = 0;
  double sgn = 1;
  // The sign of the number combines with the operation: "--5" subtracts -5, which adds 5.
  if (i < rest.size() && (rest[i] == L'-' || rest[i] == L'+')) sgn = rest[i++] == L'-' ? -1 : 1;
  double value = 0;
  while (i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9') value = value * 10 + (rest[i++] - L'0');
  if (i < rest.size() && rest[i] == L'.') {
    double scale = 0.1;
    for (++i; i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9'; ++i, scale /= 10)
      value += (rest[i] - L'0') * scale;
  }
  value *= sgn;
  // With counter 5, the argument "+2.5" gives 7.5, which rounds to 8; "=2.5" rounds to 2. "+abc"
  // parses to 0 and leaves the counter at 5.
  double result = sign == L'=' ? value : sign == L'+' ? counter + value : counter - value;
  result = std::nearbyint(result);  // the default rounding mode: halves to even
  // A counter of 2147483647 with "+1" gives 2147483648, so the call returns false and the counter
  // is left unchanged. The negated test also rejects infinite values from extremely long digit
  // strings.
  if (!(result >= -2147483648.0 && result <= 2147483647.0)) return false;
  counter = static_cast<int>(result);
  return true;
}

}  // namespace vx
