// WebReports.cpp - the reports players sent, as the operator reads them (ZorvikWebService --reports).
#include "WebServiceCore.h"

#include "WebServiceParts.h"

#include "EngServerLog.h"
#include "WebCodec.h"

#include <ctime>

using namespace webparts;

namespace
{
// The largest bat picture a report holds inflated: the game's 256 x 256 TGA with four bytes a pixel
// is 262,162 bytes; a picture that inflates far beyond is refused before it fills the memory.
constexpr size_t kPictureBytes = 4 * 1024 * 1024;

// The reasons as the game's report panel names them (by the code the game sends as "br").
const char* ReasonName(int64_t code)
{
  switch (code)
  {
    case 2: return "uses vulgar language";
    case 3: return "is abusive to players";
    case 4: return "has an offensive bat image";
    case 5: return "quits games";
    case 6: return "cheats";
    case 7: return "behaves inappropriately";
    case 8: return "disconnecting during play";
    default: return "an unknown reason";
  }
}

std::string UtcTime(int64_t at)
{
  std::time_t t = std::time_t(at);
  std::tm tm{};
  char text[40] = "?";
  if (gmtime_r(&t, &tm))
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// One report: a heading line and its text indented; everything a player chose is escaped.
std::string Describe(const StoredReport& r)
{
  Json o = Json::parse(r.body, nullptr, false);
  if (o.is_discarded() || !o.is_object())
    o = Json::object();
  const std::string reporter = r.reporter.empty() ? "account " + std::to_string(r.accountId) : r.reporter;
  std::string about = JsonText(o, r.kind == "quit" ? "quitter" : "rp");
  std::string line = "report " + std::to_string(r.id) + ", " + UtcTime(r.at) + ": " + r.kind + " report by <" +
                     reporter + "> about <" + about + ">";
  int64_t code = 0;
  if (r.kind == "player" && JsonNumber(o, "br", 0, 127, &code))
    line += ": " + std::string(ReasonName(code)) + " (" + std::to_string(code) + ")";
  line = ServerLogEscape(line) + "\n";
  if (o.contains("ifd") && o["ifd"].is_string())
  {
    // The picture as the game sent it (zlib in base64), too large to list: its size and where it is.
    line += "  bat picture (" + ServerLogEscape(JsonText(o, "ife")) + "): " +
            std::to_string(o["ifd"].get_ref<const std::string&>().size()) +
            " characters (ZorvikWebService --report-picture " + std::to_string(r.id) + " FILE)\n";
    o.erase("ifd");
  }
  return line + "  " + ServerLogEscape(o.empty() ? r.body : Dump(o)) + "\n";
}
}  // namespace

std::string WebServiceCore::ReadReports()
{
  std::vector<StoredReport> reports = m_store->UnreadReports();
  std::string text;
  for (const StoredReport& r : reports)
    text += Describe(r);
  if (!reports.empty())
    m_store->MarkReportsRead(reports.front().id);
  return text;
}

std::string WebServiceCore::UnreadReportsNote(const std::string& command)
{
  const int64_t unread = m_store->CountUnreadReports();
  if (unread == 0)
    return "";
  return std::to_string(unread) + (unread == 1 ? " report from a player waits: " : " reports from players wait: ") +
         command;
}

std::optional<std::string> WebServiceCore::ReportPicture(int64_t id, std::string* ext, std::string* why)
{
  auto report = m_store->Report(id);
  if (!report)
  {
    *why = "no report " + std::to_string(id);
    return std::nullopt;
  }
  Json o = Json::parse(report->body, nullptr, false);
  const std::string text = o.is_object() ? JsonText(o, "ifd") : "";
  if (text.empty())
  {
    *why = "report " + std::to_string(id) + " carries no picture";
    return std::nullopt;
  }
  auto packed = webcodec::Base64Decode(text);
  auto bytes = packed ? webcodec::Inflate(*packed, kPictureBytes) : std::nullopt;
  if (!bytes)
  {
    *why = "the picture of report " + std::to_string(id) + " does not decode";
    return std::nullopt;
  }
  *ext = JsonText(o, "ife");
  return bytes;
}
