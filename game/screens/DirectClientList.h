// DirectClientList.h - what the direct client screen ('mpDC') remembers: the typed address and port and
// up to 128 named addresses, kept per player in "<name for files>_IPs.txt" in the main preferences
// folder. The file is text:
//   line 1  the typed address
//   line 2  the port
//   then    "_<address>_ _<name>_ <port>" per entry, in list order
// It is read strictly (a line that does not fit its form is logged and skipped) and saved atomically.
#pragma once

#include <string>

constexpr int DIRECT_CLIENT_MAX_ENTRIES = 128;
constexpr int DIRECT_CLIENT_LOWEST_PORT = 1024;
constexpr int DIRECT_CLIENT_HIGHEST_PORT = 65535;

struct DirectClientIpEntry
{
  char ip[64];
  int port;
  char name[32];
};

// The typed address's check: at least 7 characters, no '.' at either end, ',' read as '.' (changed in
// ip itself), only digits and exactly three dots, four numbers of at most 255.
bool DirectClientIsIpValid(char* ip);
// A port of the screen: below 1024 becomes 1024, above 65535 becomes 65535.
int DirectClientClampPort(int port);

class DirectClientList
{
public:
  int GetCount() const { return count; }
  const DirectClientIpEntry& GetEntry(int index) const { return entries[index]; }
  // "name   [ ip : port ]", or "[ ip : port ]" without a name; "XXX" outside the list.
  std::string GetRow(int index) const;
  // True when an entry has exactly that address and port.
  bool Contains(const char* ip, int port) const;
  // False when the list is full. Underscores of the name become blanks (they delimit the file's fields).
  bool Add(const char* ip, const char* name, int port);
  void Delete(int index);
  void Clear() { count = 0; }

  // Reads the file into the typed address, the port and the list (the list is emptied first). A
  // missing file leaves all as it was apart from the list. False only when the file exists but cannot
  // be read.
  bool Load(const char* path, char* typedIp, int typedSize, int* port);
  // Writes the whole file atomically; "Could not write to file <%s>" on failure.
  bool Save(const char* path, const char* typedIp, int port) const;

private:
  int count = 0;
  DirectClientIpEntry entries[DIRECT_CLIENT_MAX_ENTRIES] = {};
};
