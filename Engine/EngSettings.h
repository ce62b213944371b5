// EngSettings.h - the program's settings file: keys, pass phrases and outside addresses.
//
// Values that would otherwise be built into the program (the file-encryption pass phrase, the keys of
// the web requests, client secrets, the addresses of the web service, the lobby and the STUN servers)
// are read through these getters. Each getter takes the built-in value as its default, so a missing
// file or a missing key means the built-in value; tests point addresses at loopback by writing a file
// (or calling EngSettingsSet).
//
// The file is plain text, one "key=value" per line; blanks around key and value are dropped, lines
// starting with '#' or ';' and empty lines are skipped, a later line replaces an earlier one with the
// same key. It is "Zorvik.cfg" in the current folder (the program's own folder once it has started),
// or the file named by the environment variable ZORVIK_SETTINGS. It is read on the first query; the
// getters may be called from any thread.
//
// The keys and pass phrases kept here only obscure files and requests; they are no protection.
#pragma once

#include <string>

constexpr const char* ENG_SETTINGS_FILE_NAME = "Zorvik.cfg";
constexpr const char* ENG_SETTINGS_ENV = "ZORVIK_SETTINGS";

// ---- Keys the engine defines (the other subsystems name theirs beside the code that reads them) ----
// The pass phrase of the encrypted files: the game hands EngEncryptionInit this setting, with its
// built-in phrase as the default.
constexpr const char* ENG_SETTING_FILE_PASS_PHRASE = "FilePassPhrase";
// A PEM bundle of certificate authorities trusted in place of the system's store (a test service).
constexpr const char* ENG_SETTING_CERTIFICATE_FILE = "CertificateFile";
// The address of the maker's web service; the scripts' paths ("/cgi-bin/...") are added to it.
constexpr const char* ENG_SETTING_WEB_SERVICE = "WebServiceAddress";
// A reserved name that never reaches a real host until the file names the real service.
constexpr const char* ENG_SETTING_WEB_SERVICE_DEFAULT = "https://www.zorvik.example";

// Reads (or re-reads) the settings from path; null or empty: ZORVIK_SETTINGS, else ENG_SETTINGS_FILE_NAME.
// A missing file is no error (every getter then answers its default) and returns false; bad lines are
// logged and skipped. Values set with EngSettingsSet are dropped.
bool EngSettingsLoad(const char* path = nullptr);
// The file the settings were last read from (empty before the first read).
std::string EngSettingsGetPath();

// True when the key has a value (from the file or EngSettingsSet).
bool EngSettingsHasKey(const char* key);
// The key's text, or def when the key is absent.
std::string EngSettingsGetString(const char* key, const char* def);
// The key's value as a number; def when absent. A value that is not wholly a number in range is logged
// ("Bad value for <%s>") and gives def.
int EngSettingsGetInt(const char* key, int def);
double EngSettingsGetDouble(const char* key, double def);
// "1", "true", "yes", "on" and "0", "false", "no", "off" (any case); anything else is logged and gives def.
bool EngSettingsGetBool(const char* key, bool def);
// The web service address without a trailing '/' (EngServerResolve().web).
std::string EngSettingsGetWebServiceAddress();

// Sets a value in memory only (tests, or values the program decides at run time); null value removes it.
void EngSettingsSet(const char* key, const char* value);

// ---- The servers: the player's Server field and the keys that override it ----
// The player names one machine in the game's options ("Server": "[http://|https://]host[:port]", the
// port being the web service's); every service of the network game is found on it at its standard
// port. A key of this file, when present, wins over the field for its own service. The game hands the
// field over with EngSettingsSetServerField (it is the game's option, never written to this file).
constexpr const char* ENG_SETTING_LOBBY_SERVER = "LobbyServerAddress";
constexpr const char* ENG_SETTING_LOBBY_PORT = "LobbyServerPort";
constexpr const char* ENG_SETTING_NATPT_PORT = "NatPunchthroughPort";
constexpr const char* ENG_SETTING_STUN_SERVER = "StunServer";
constexpr int ENG_SERVER_WEB_PORT_DEFAULT = 2995;
constexpr int ENG_SERVER_LOBBY_PORT_DEFAULT = 2994;
constexpr int ENG_SERVER_NATPT_PORT_DEFAULT = 61122;
constexpr int ENG_SERVER_STUN_PORT_DEFAULT = 3478;
// Without a server: the lobby's built-in address and the STUN server's reserved name.
constexpr const char* ENG_SERVER_LOBBY_DEFAULT = "127.0.0.1";
constexpr const char* ENG_SERVER_STUN_DEFAULT = "stun.zorvik.example";
// The longest Server text the game keeps.
constexpr size_t ENG_SERVER_FIELD_MAX = 191;

// The Server text taken apart. Parse gives false (and leaves out untouched) for text that names no
// host or is malformed (another scheme, a bad port, blanks or '/' inside); empty text gives false too.
struct EngServerField
{
  bool https = true;
  std::string host;
  int port = ENG_SERVER_WEB_PORT_DEFAULT;
};
bool EngServerFieldParse(const std::string& text, EngServerField* out);

// Where every service is, the one answer the lobby, the facilitator, STUN and the web requests ask.
struct EngServerAddresses
{
  bool known = false;     // a Server field or one of the address keys is set
  std::string web;        // scheme://host:port, no trailing '/'
  std::string lobbyHost;  // the lobby server and the punch-through facilitator
  int lobbyPort = ENG_SERVER_LOBBY_PORT_DEFAULT;
  int facilitatorPort = ENG_SERVER_NATPT_PORT_DEFAULT;
  std::string stun;       // "host:port"
};
EngServerAddresses EngServerResolve();

// The player's Server field (kept in memory; any thread may read it). Text that does not parse is
// logged and counts as no server.
void EngSettingsSetServerField(const char* text);
std::string EngSettingsGetServerField();
