// EngServerLog.cpp - the servers' time-stamped, escaped log lines.
#include "EngServerLog.h"

#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>

namespace
{
// Lines of one format (one place in the code) written in a minute; the rest of that minute are counted
// and summed up in one line, so a flood of one event (a refusal, a store error) cannot fill the log or
// the journal's rate limit, which would drop the lines that matter.
constexpr int kLinesPerFormatPerMinute = 20;
constexpr std::time_t kMinute = 60;

struct FormatLines
{
  int written = 0, held = 0;
  FILE* out = nullptr;
  const char* who = "";
};

std::mutex gFormatsLock;
std::unordered_map<const char*, FormatLines> gFormats;
std::time_t gMinuteStart = 0;

// The held lines' summary, and a new minute. gFormatsLock held.
void FlushFormatsLocked(std::time_t now)
{
  for (auto& [format, lines] : gFormats)
    if (lines.held > 0)
      ServerLogText(lines.out, lines.who,
                    std::to_string(lines.held) + " more lines like \"" + format + "\" in the last minute");
  gFormats.clear();
  gMinuteStart = now;
}
}  // namespace

std::string ServerLogEscape(std::string_view text)
{
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++)
  {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7f)
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    else if (c == 0xc2 && next >= 0x80 && next <= 0x9f)
    {
      // A C1 control in UTF-8 (U+0080..U+009F): some terminals take U+009B as the start of a sequence.
      out += {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 15]};
      i++;
    }
    else
      out += char(c);
  }
  return out;
}

void ServerLogText(FILE* out, const char* who, std::string_view text)
{
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tm);
  std::string line = stamp;
  line += who;
  line += ServerLogEscape(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);  // one write: stdio locks the stream for it
  std::fflush(out);
}

void ServerLogV(FILE* out, const char* who, const char* format, va_list args)
{
  {
    std::lock_guard<std::mutex> guard(gFormatsLock);
    std::time_t now = std::time(nullptr);
    if (now - gMinuteStart >= kMinute)
      FlushFormatsLocked(now);
    FormatLines& lines = gFormats[format];
    lines.out = out;
    lines.who = who;
    if (lines.written >= kLinesPerFormatPerMinute)
    {
      lines.held++;
      return;
    }
    lines.written++;
  }
  char small[512];
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  if (length >= 0 && size_t(length) < sizeof small)
    ServerLogText(out, who, std::string_view(small, size_t(length)));
  else if (length >= 0)
  {
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    ServerLogText(out, who, text);
  }
  va_end(again);
}

void ServerLog(FILE* out, const char* who, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  ServerLogV(out, who, format, args);
  va_end(args);
}

void ServerLogFlush()
{
  std::lock_guard<std::mutex> guard(gFormatsLock);
  FlushFormatsLocked(std::time(nullptr));
}

ServerLogTally::ServerLogTally(FILE* out, const char* who, std::string title)
    : m_out(out), m_who(who), m_title(std::move(title)), m_start(std::time(nullptr))
{
}

void ServerLogTally::Count(const std::string& kind)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_counts[kind]++;
  std::time_t now = std::time(nullptr);
  if (now - m_start >= kMinute)
  {
    WriteLocked();
    m_start = now;
  }
}

void ServerLogTally::Flush()
{
  std::lock_guard<std::mutex> guard(m_lock);
  WriteLocked();
}

void ServerLogTally::WriteLocked()
{
  if (m_counts.empty())
    return;
  long total = 0;
  std::string line;
  for (const auto& [kind, count] : m_counts)
  {
    line += (line.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    total += count;
  }
  ServerLogText(m_out, m_who, m_title + ": " + std::to_string(total) + " (" + line + ")");
  m_counts.clear();
}
