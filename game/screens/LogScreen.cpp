// LogScreen.cpp - loading the log's lines for the log screen and making the text it copies.
#include "LogScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMisc.h"

namespace
{
// Calls take(line) for every non-empty line of the open file, with the line breaks removed. A line
// longer than one read continues in the next read, as the reader always did.
template <typename Take>
void ForEachLine(EngFile& file, Take take)
{
  char buf[512];
  while (file.ReadLine(buf, sizeof buf))
  {
    EngMiscRemoveTrailingNewLines(buf);
    if (buf[0])
      take(buf);
  }
}
}  // namespace

void LogScreenLines::Load(const char* path)
{
  lines.clear();
  if (!path || !path[0] || !EngFilePathExists(path))
    return;
  EngFile file;
  if (!file.OpenForReading(path, 1))
  {
    DebugError("LogCC::LoadLogs", "Could not load logfile.");
    const int n = DebugGetNumMessages();
    for (int i = 0; i < n; i++)
    {
      const char* text = DebugGetMessageText(i);
      if (text && text[0])
        lines.push_back(text);
    }
    return;
  }
  long count = 0;
  ForEachLine(file, [&](const char*) { count++; });
  file.Rewind();
  long skip = count > LOG_SCREEN_MAX_LINES ? count - LOG_SCREEN_MAX_LINES : 0;
  if (skip > 0)
    lines.push_back("(Entries Truncated)");
  lines.reserve(size_t(std::min<long>(count, LOG_SCREEN_MAX_LINES)) + 1);
  ForEachLine(file, [&](const char* line) {
    if (skip > 0)
    {
      skip--;
      return;
    }
    std::string text(line);
    std::replace(text.begin(), text.end(), '|', '>');
    lines.push_back(std::move(text));
  });
}

const char* LogScreenLines::GetLine(int index) const
{
  return index >= 0 && index < int(lines.size()) ? lines[size_t(index)].c_str() : "";
}

std::string LogScreenLines::MakeCopyText(const std::vector<int>* indices, const char* title, float version) const
{
  if (lines.empty() || (indices && indices->empty()))
  {
    DebugErrorCode("LogCC::DoCopy", IERR);
    return std::string();
  }
  _EngMiscDate today{};
  int hour = 0, minute = 0, second = 0;
  EngMiscGetTodaysDate(&today);
  EngMiscGetTimeOfDay(&hour, &minute, &second);
  char header[129];
  std::snprintf(header, sizeof header, "%s for %s version %.3f [%s, %d/%02d/%04d %d:%02d]\n\n",
                indices ? "Selected log entries" : "Log entries", title ? title : "", double(version), "Windows",
                today.day, today.month, today.year, hour, minute);
  std::string text(header);
  if (indices)
  {
    for (int i : *indices)
      if (i >= 0 && i < int(lines.size()))
        text.append(lines[size_t(i)]).push_back('\n');
  }
  else
    for (const auto& line : lines)
      text.append(line).push_back('\n');
  return text;
}
