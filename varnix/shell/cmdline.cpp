/*
 * Splits a command line at each "/" into switches: the letter after the slash is upper-cased, and
 * the trimmed text up to the next slash is appended to it. Text before the first slash is kept
 * untrimmed as the remainder. Also adds a file extension case-insensitively and holds the switch
 * list shown to the user.
 */
#include "varnix/shell/cmdline.h"

#include "common/text.h"

namespace vx {

CmdLine ParseCmdLine(const std::wstring& input) {
  CmdLine out;
  std::wstring text = input;
  size_t p;
  // Each pass cuts one switch out of text, from its "/" up to but not including the next "/", so
  // the next pass finds that slash at the same position. For "skript /W", p is 7, the switch is
  // "W" and text becomes "skript ".
  while ((p = text.find(L'/')) != std::wstring::npos) {
    std::wstring sw = text.substr(p + 1);
    // Blanks between the letter and the argument are dropped ("/S test" gives "Stest"). A bare "/"
    // adds an empty switch.
    if (!sw.empty()) sw = Upper(sw.substr(0, 1)) + Trim(sw.substr(1));
    size_t next = sw.find(L'/');
    // The first trim also covered the later switches, so the cut-off piece is trimmed again:
    // "/DC:\Alt /W" gives "DC:\Alt".
    if (next != std::wstring::npos) sw = Trim(sw.substr(0, next));
    out.switches.push_back(sw);

    size_t after = text.find(L'/', p + 1);
    text = text.substr(0, p) + (after == std::wstring::npos ? std::wstring() : text.substr(after));
  }
  out.remainder = text;
  return out;
}

std::wstring WithExtension(const std::wstring& name, const std::wstring& ext) {
  // "test.vxp" with ".VXP" stays unchanged, keeping the name's own case.
  return EndsWithNoCase(name, ext) ? name : name + ext;
}

std::wstring SwitchListText() {
  return L"Mögliche Aufruf-Parameter:\r\n"
         L"/?  =  Diese Übersicht anzeigen\r\n"
         L"/B<Pfad> oder /B<Datei>  =  Verzeichnis-Info (Belegung)\r\n"
         L"/C<Befehl>  =  Skriptbefehl ausführen\r\n"
         L"/D<Pfad> oder /D<Datei>  =  Verzeichnis/Datei deinstallieren\r\n"
         L"/E<Datei>  =  Ergebnisdatei <Datei>[.VXR] laden und anzeigen\r\n"
         L"/I<Bezeichnung>  =  Installationsüberwachung ausführen (/I#2=Schritt 2)\r\n"
         L"/K<Datei>  =  Skript <Datei>[.VXP] bearbeiten\r\n"
         L"/S<Datei>  =  Skript <Datei>[.VXP] ausführen\r\n"
         L"/W  =  Wiederherstellen-Funktion aufrufen";
}

}  // namespace vx
