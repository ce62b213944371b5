// UpdaterReply.cpp - what the version check makes of the service's reply and of the link it offers:
// the text shown to the player, the download link, and the file name the download is saved under.
// Pure text work on outside input, apart from the window and transfer code of Updater.cpp.
#include "Updater.h"

#include "EngDebug.h"
#include "EngMemory.h"

#include <cstring>
#include <string>

bool UpdaterSplitReply(char* reply, char* link, unsigned linkSize)
{
  if (link && linkSize)
    link[0] = 0;
  if (!reply || !reply[0] || (reply[0] == ' ' && reply[1] == 'X'))
    return false;
  char* marker = strstr(reply, "#DL:<");
  if (!marker)
    return true;
  const size_t length = strlen(marker);
  if (length >= UPDATER_MAX_LINK_TAIL)
  {
    // Shown cut, and no link is offered.
    marker[UPDATER_MAX_LINK_TAIL] = 0;
    DebugError(ENG_FN, "Link too long <%s...>", marker);
    return true;
  }
  if (length > 10 && link && linkSize)
  {
    const std::string tail(marker + 5);
    EngSafeStrcpy(link, tail.substr(0, tail.find('>')).c_str(), linkSize);
  }
  *marker = 0;
  return true;
}

void UpdaterSafeFileName(const char* link, char* out, int size)
{
  if (!out || size <= 0)
    return;
  std::string name(link ? link : "");
  size_t end = name.find_first_of("?#");
  if (end != std::string::npos)
    name.resize(end);
  size_t slash = name.find_last_of("/\\");
  name = slash == std::string::npos ? "" : name.substr(slash + 1);
  for (char& c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      c = '_';
  size_t first = name.find_first_not_of('.');
  name = first == std::string::npos ? "" : name.substr(first);
  EngSafeStrcpy(out, name.c_str(), unsigned(size));
}
