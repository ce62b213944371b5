// DirectClientList.cpp - the direct client's address list and its file.
#include "DirectClientList.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The longest line Save can write for an entry is 105 characters (63 of address, 31 of name, 5 of
// port and 6 delimiters), so a longer line than this did not come from a full entry.
constexpr int kMaxLine = 111;  // characters of one line of the file

// A whole decimal number of 0..65535 and nothing else.
bool ReadPort(const std::string& text, int* port)
{
  // At most five digits get through, so strtol sees 99999 at worst and cannot overflow; the
  // comparison with the highest port then rejects 65536 to 99999.
  if (text.empty() || text.size() > 5)
    return false;
  // Signs and blanks are refused here because strtol would accept them, and *port is written only
  // once the whole text has passed.
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > DIRECT_CLIENT_HIGHEST_PORT)
    return false;
  *port = int(value);
  return true;
}

// "_<ip>_ _<name>_ <port>": the address between the first '_' and the next "_ ", the name between the
// next '_' and the "_ " after it, the port after that.
bool ParseEntry(const std::string& line, DirectClientIpEntry* entry)
{
  size_t ipStart = line.find('_');
  if (ipStart == std::string::npos)
    return false;
  size_t ipEnd = line.find("_ ", ipStart + 1);
  if (ipEnd == std::string::npos)
    return false;
  size_t nameStart = line.find('_', ipEnd + 2);
  if (nameStart == std::string::npos)
    return false;
  // Searching from nameStart + 1 lets an empty name through: in "__ 2000" the second '_' already
  // closes the field.
  size_t nameEnd = line.find("_ ", nameStart + 1);
  if (nameEnd == std::string::npos)
    return false;
  int port = 0;
  if (!ReadPort(line.substr(nameEnd + 2), &port))
    return false;
  std::string ip = line.substr(ipStart + 1, ipEnd - ipStart - 1);
  std::string name = line.substr(nameStart + 1, nameEnd - nameStart - 1);
  if (ip.empty())
    return false;
  // The entry is filled only after every field has passed, and the precisions keep each text
  // inside its array with room for the terminator.
  std::snprintf(entry->ip, sizeof(entry->ip), "%.63s", ip.c_str());
  std::snprintf(entry->name, sizeof(entry->name), "%.31s", name.c_str());
  entry->port = port;
  return true;
}
}  // namespace

bool DirectClientIsIpValid(char* ip)
{
  // ip must be writable: commas turn into dots while scanning, and those already changed stay
  // changed when a later character makes the check fail.
  if (!ip)
    return false;
  size_t length = std::strlen(ip);
  if (length < 7 || ip[0] == '.' || ip[length - 1] == '.')
    return false;
  int dots = 0;
  for (size_t i = 0; i < length; ++i)
  {
    if (ip[i] == ',')
      ip[i] = '.';
    if (ip[i] == '.')
      dots++;
    else if (ip[i] < '0' || ip[i] > '9')
      return false;
  }
  if (dots != 3)
    return false;
  int part[4];
  // Three dots alone do not prove four numbers: "10..20.3" has three, but sscanf stops at the
  // empty part and returns 1.
  if (std::sscanf(ip, "%d.%d.%d.%d", &part[0], &part[1], &part[2], &part[3]) != 4)
    return false;
  // Only the upper bound needs a test, since the scan above let no minus sign through.
  for (int p : part)
    if (p > 255)
      return false;
  return true;
}

int DirectClientClampPort(int port)
{
  if (port < DIRECT_CLIENT_LOWEST_PORT)
    return DIRECT_CLIENT_LOWEST_PORT;
  return port > DIRECT_CLIENT_HIGHEST_PORT ? DIRECT_CLIENT_HIGHEST_PORT : port;
}

std::string DirectClientList::GetRow(int index) const
{
  // Callers may pass any index, such as a list widget's position, without checking it first.
  if (index < 0 || index >= count)
    return "XXX";
  const DirectClientIpEntry& e = entries[index];
  char row[104];
  if (e.name[0])
    std::snprintf(row, sizeof(row), "%s   [ %s : %d ]", e.name, e.ip, e.port);
  else
    std::snprintf(row, sizeof(row), "[ %s : %d ]", e.ip, e.port);
  return row;
}

bool DirectClientList::Contains(const char* ip, int port) const
{
  for (int i = 0; i < count; ++i)
    if (entries[i].port == port && std::strcmp(entries[i].ip, ip) == 0)
      return true;
  return false;
}

// Appends at the end and does not look for duplicates; a caller that wants none asks Contains
// first.
bool DirectClientList::Add(const char* ip, const char* name, int port)
{
  if (count >= DIRECT_CLIENT_MAX_ENTRIES)
    return false;
  DirectClientIpEntry& e = entries[count++];
  // Null texts are stored as empty ones, and texts too long for the entry are cut.
  std::snprintf(e.ip, sizeof(e.ip), "%s", ip ? ip : "");
  std::snprintf(e.name, sizeof(e.name), "%s", name ? name : "");
  // An underscore in a name would end the name's field of the file early.
  for (char& c : e.name)
    if (c == '_')
      c = ' ';
  e.port = port;
  return true;
}

void DirectClientList::Delete(int index)
{
  if (index < 0 || index >= count)
    return;
  // Closing the gap one by one keeps the order of the rest, which is also the order in the file.
  // The old last slot keeps its contents but lies outside count.
  for (int i = index; i + 1 < count; ++i)
    entries[i] = entries[i + 1];
  count--;
}

bool DirectClientList::Load(const char* path, char* typedIp, int typedSize, int* port)
{
  // Emptied before the path is looked at, so that a null path or a missing file also ends with an
  // empty list.
  count = 0;
  if (!path || !EngFileExists(path, 0))
    return true;
  unsigned size = 0;
  char* text = static_cast<char*>(EngFileReadFileContentsToMemory(path, 1, 0, &size));
  if (!text)
  {
    DebugError("DirectClientCC::StartingCB", "Could not read file <%s>", path);
    return false;
  }
  // The string takes its own copy with the given size, so the buffer can be freed at once and the
  // parsing below has no memory to release on its way out.
  std::string all(text, size);
  EngFree(text, 0, "DirectClientCC::StartingCB");

  int lineNumber = 0;
  size_t at = 0;
  while (at < all.size())
  {
    // The last line may lack its '\n': end is then npos, the rest of the text is taken and at
    // moves to the end, which stops the loop.
    size_t end = all.find('\n', at);
    std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? all.size() : end + 1;
    // Files with "\r\n" line ends are read as well, since the '\r' left at the end is dropped
    // here.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
      line.pop_back();
    lineNumber++;
    if (int(line.size()) > kMaxLine)
    {
      DebugError("DirectClientCC::StartingCB", "Error in file at line <%.111s>", line.c_str());
      continue;
    }
    if (lineNumber == 1)
    {
      // The address is taken as it stands, without DirectClientIsIpValid; the caller checks it
      // before using it.
      if (typedIp && typedSize > 0)
        std::snprintf(typedIp, size_t(typedSize), "%.63s", line.c_str());
      continue;
    }
    if (lineNumber == 2)
    {
      int value = 0;
      // An unreadable port leaves the caller's value alone, while a readable but low one is
      // raised: "80" arrives as 1024.
      if (ReadPort(line, &value))
      {
        if (port)
          *port = DirectClientClampPort(value);
      }
      else
        DebugError("DirectClientCC::StartingCB", "Error in file at line <%s>", line.c_str());
      continue;
    }
    // Entries beyond the capacity are dropped without a message.
    if (count >= DIRECT_CLIENT_MAX_ENTRIES)
      break;
    // An entry's port is not clamped here, so 80 stays 80 in the list until the screen takes the
    // entry over.
    DirectClientIpEntry entry{};
    if (ParseEntry(line, &entry))
      entries[count++] = entry;
    else
      DebugError("DirectClientCC::StartingCB", "Error in file at line <%s>", line.c_str());
  }
  return true;
}

bool DirectClientList::Save(const char* path, const char* typedIp, int port) const
{
  std::string text;
  char line[160];
  // The first two lines are written even with an empty address, because Load knows them by their
  // position.
  std::snprintf(line, sizeof(line), "%s\n%d\n", typedIp ? typedIp : "", port);
  text += line;
  for (int i = 0; i < count; ++i)
  {
    // The blanks and underscores here are exactly what ParseEntry searches for; change both
    // together.
    std::snprintf(line, sizeof(line), "_%s_ _%s_ %d\n", entries[i].ip, entries[i].name, entries[i].port);
    text += line;
  }
  // The whole text is built in memory before the one write. A null path counts as a failure and is
  // logged the same way.
  if (!path || !EngFileSaveAtomically(path, text.data(), unsigned(text.size())))
  {
    DebugError("DirectClientCC::SaveIpList", "Could not write to file <%s>", path ? path : "");
    return false;
  }
  return true;
}
