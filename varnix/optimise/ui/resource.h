#pragma once
// Resource ids of the optimisation windows (optimise.rc): dialogs 1600-1609,
// controls 16000-16299.

// "System optimieren" (F_CacheSettings).
#define IDD_OPT_CACHE 1600
#define IDC_OC_RAM 16000         // installed memory, KByte (read-only)
#define IDC_OC_CACHEFRAME 16001  // frame "Reservierter Pufferspeicher"
#define IDC_OC_NAMES 16002       // "Anzahl der gepufferten &Dateinamen:"
#define IDC_OC_PATHS 16003       // "Anzahl der gepufferten &Pfade:"
#define IDC_OC_MIN 16004         // minimum disk cache, KByte
#define IDC_OC_MAX 16005         // maximum disk cache, KByte
#define IDC_OC_PRESETFRAME 16006 // frame "Voreinstellungen:"
#define IDC_OC_GENEROUS 16007    // "&Großzügig"
#define IDC_OC_THRIFTY 16008     // "&Sparsam"
#define IDC_OC_MISERLY 16009     // "&Geizig"
#define IDC_OC_CDFRAME 16010     // frame "CD"
#define IDC_OC_AUDIO 16011       // "&Audio-CD automatisch abspielen"
#define IDC_OC_AUTORUN 16012     // "Daten-&CD automatisch starten (AUTORUN.INF)"
#define IDC_OC_CDCACHE 16013     // "CD-R&OM Puffergröße:", KByte
#define IDC_OC_L_NAMES 16020     // labels of the cache frame (moved and hidden with it)
#define IDC_OC_L_PATHS 16021
#define IDC_OC_L_MIN 16022
#define IDC_OC_L_MAX 16023
#define IDC_OC_L_MINUNIT 16024
#define IDC_OC_L_MAXUNIT 16025
#define IDC_OC_L_CDCACHE 16026   // labels of the CD frame
#define IDC_OC_L_CDUNIT 16027

// "Systemstart beschleunigen" (F_BootOptions).
#define IDD_OPT_BOOT 1601
#define IDC_OB_MENU 16100       // "Boot&menü anzeigen für"
#define IDC_OB_MENUDELAY 16101  // its seconds
#define IDC_OB_MENUSPIN 16102
#define IDC_OB_KEYS 16103       // "Warten auf Funktionstaste für"
#define IDC_OB_KEYDELAY 16104
#define IDC_OB_KEYSPIN 16105
#define IDC_OB_MULTI 16106      // dual boot
#define IDC_OB_DEFAULT 16107    // "&Vorgabe-Eintrag im Menü:"
#define IDC_OB_GUI 16108
#define IDC_OB_LOGO 16109
#define IDC_OB_DBLSPACE 16110
#define IDC_OB_DRVSPACE 16111
#define IDC_OB_BANNER 16112     // the "Klicken Sie hier..." animation
#define IDC_OB_TIPS 16113       // "&Tip des Tages anzeigen"
#define IDC_OB_FAST 16114       // "Schnell"
#define IDC_OB_COMFORT 16115    // "Komfortabel"
#define IDC_OB_STARTUP 16116    // "Beim Start automatisch aufgerufene &Programme..."

// "Netzwerk/Internet optimieren" (F_NetSettings). "&OK" is IDOK (Escape too).
#define IDD_OPT_NET 1602
#define IDC_ON_NAME 16200        // "&Computername:"
#define IDC_ON_AUTOLOGON 16201   // "Automatisches An&melden als Server"
#define IDC_ON_LOGONNOTE 16202   // the note that the log-on password is stored readable
#define IDC_ON_NETHOOD 16203     // "Netz&werkumgebungs-Symbol"
#define IDC_ON_INETFRAME 16204   // frame "&Internet"
#define IDC_ON_BROWSER 16205     // drop-down list of the browsers
#define IDC_ON_CACHEFRAME 16210
#define IDC_ON_CACHEDIR 16211
#define IDC_ON_CACHEDESC 16212
#define IDC_ON_CACHEDIRSHOW 16213  // "&Verzeichnis anzeigen..."
#define IDC_ON_CACHESHOW 16214     // "&Cache anzeigen..."
#define IDC_ON_CACHEDEL 16215      // "Cache &löschen"
#define IDC_ON_NOCACHE 16216       // "Keine Cache-Einstellung gefunden"
#define IDC_ON_L_CACHEDIR 16217
#define IDC_ON_L_CACHEDESC 16218
#define IDC_ON_HISTFRAME 16220
#define IDC_ON_HISTDIR 16221
#define IDC_ON_HISTDESC 16222
#define IDC_ON_HISTDIRSHOW 16223   // "V&erzeichnis anzeigen..."
#define IDC_ON_HISTSHOW 16224      // "&History anzeigen..."
#define IDC_ON_HISTDEL 16225       // "History l&öschen" (always disabled)
#define IDC_ON_NOHIST 16226        // "Keine History-Einstellung gefunden"
#define IDC_ON_L_HISTDIR 16227
#define IDC_ON_L_HISTDESC 16228
#define IDC_ON_CTLFRAME 16230      // "ActiveX-Cache:" or "Plugins:"
#define IDC_ON_CTLDIR 16231
#define IDC_ON_CTLDESC 16232
#define IDC_ON_CTLDIRSHOW 16233    // "Ver&zeichnis anzeigen..."
#define IDC_ON_CTLLISTTITLE 16234  // "Enthaltene OCXe:" or "Enthaltene Plugins:"
#define IDC_ON_CTLLIST 16235
#define IDC_ON_FILEINFO 16236      // "Datei-I&nfo..."
#define IDC_ON_UNINSTALL 16237     // "Datei deins&tallieren"
#define IDC_ON_L_CTLDIR 16238
#define IDC_ON_L_CTLDESC 16239
#define IDC_ON_REFRESH 16240       // "&Aktualisieren"
