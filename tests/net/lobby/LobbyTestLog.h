// LobbyTestLog.h - the lobby games' log lines for the message of a failed test step.
#pragma once

#include "TestSupport.h"

#include <string>

// The lobby games' last log lines (and errors), for the message of a failed step.
inline std::string LobbyTestLogTail()
{
  std::string all;
  for (const std::string& line : TestLogLines())
    if (line.find("Lobby") != std::string::npos || line.find("ERR") != std::string::npos ||
        line.find("Start") != std::string::npos)
      all += line + "\n";
  return all.substr(all.size() > 8000 ? all.size() - 8000 : 0);
}
