// WebScripts.cpp - the web service's encrypted scripts (e-mail, reports, details, ratings and games),
// the avatar upload and the scores.
#include "WebServiceCore.h"

#include "WebServiceParts.h"

#include "WebCodec.h"

#include <algorithm>
#include <cstdio>
#include <set>

using namespace webparts;

namespace
{
// The extensions of pictures the game reads.
const std::set<std::string> kAvatarExtensions = {"png", "jpg", "jpeg", "bmp", "tga"};
}  // namespace

// ---- The encrypted scripts ---------------------------------------------------------------------
std::string WebServiceCore::Encrypted(WebScriptId script, const WebRequest& request, std::string* decoded)
{
  // The same key decodes the request here and encodes the table answer at the end; the short codes
  // such as "X BADD" and "Y ok" go back as plain text.
  const std::string key = WebScriptKey(script);
  std::string body = request.body;
  while (!body.empty() && body.back() == '\0')
    body.pop_back();
  // The details text carries the token: it is taken from the body only, never from the address.
  if (script == WS_UPDATE_DETAILS)
    body = request.method == "POST" && body.compare(0, 2, "b=") == 0 ? body.substr(2) : "";
  // A body that doesn't decode becomes an empty text, so a wrong key, damaged data and an empty
  // message all end in the same "X BADD" below.
  auto payload = webcodec::DecodePayload(key, body, WebScriptPayloadBytes(script));
  *decoded = payload ? *payload : "";
  while (!decoded->empty() && decoded->back() == '\0')
    decoded->pop_back();
  if (decoded->empty())
    return "X BADD";
  // The details text is marker-separated, not JSON, so it has to leave before the parse.
  if (script == WS_UPDATE_DETAILS)
    return Details(*decoded);

  // With exceptions switched off, broken JSON comes back as a discarded value, which the next line
  // turns into a refusal.
  Json o = Json::parse(*decoded, nullptr, false);
  if (o.is_discarded() || !o.is_object())
    return "X BADD";
  // Reading the token proves nothing yet: each branch that changes or stores something passes it
  // to Signed with the name it claims. The table requests further down don't check it.
  std::string token = JsonText(o, "tk");
  if (script == WS_CHANGE_EMAIL)
  {
    auto a = Signed(token, JsonText(o, "un"));
    if (!a)
      return "X NOTK";
    std::string email = JsonText(o, "ne");
    if (email.empty() || email.size() > 100 || email.find('@') == std::string::npos)
      return "X BADD";
    auto other = m_store->FindByEmail(email);
    // Comparing ids lets an account send its own present address again; only an address held by a
    // different account is refused.
    if (other && other->id != a->id)
      return "X EMEX";
    a->email = email;
    m_store->UpdateAccount(*a);
    return "Y ok";
  }
  if (script == WS_UPDATE_STATS)
  {
    // The sender's own token: the reporter's, or with no reporter the quitter reporting their own quit.
    std::string name = JsonText(o, "reporter");
    if (name.empty())
      name = JsonText(o, "quitter");
    auto a = name.empty() ? std::nullopt : Signed(token, name);
    if (!a)
      return "X NOTK";
    if (!TakeAccountEvent(SenderEvent::Report, a->id, m_options.reportsPerAccount, "reports from an account past its day"))
      return "X LIMT";
    // The token goes before the body is stored, because ReadReports prints the stored body for the
    // operator and the token would be printed with it.
    o.erase("tk");
    m_store->AddReport("quit", a->id, Dump(o), Now());
    return "Y ok";
  }
  if (script == WS_REPORT_PLAYER)
  {
    std::string name = JsonText(o, "pn");
    auto a = name.empty() ? std::nullopt : Signed(token, name);
    if (!a)
      return "X NOTK";
    // The game shows the text after "M " to the player. A report with a picture takes one of the day's
    // pictures as well (given back when the day's reports are used up).
    const int64_t now = Now();
    TakenEvents taken(*m_store);
    // The order inside the condition matters: Take counts an event, so it must run only for a
    // report that has a picture. The window slides, reaching back accountDaySeconds from now, and
    // doesn't restart at midnight.
    if (o.contains("ifd") && !taken.Take(SenderEvent::PictureReport, OfAccount(a->id), now - m_options.accountDaySeconds,
                                         m_options.pictureReportsPerAccount, now))
    {
      Refused("reports with a picture from an account past its day");
      return "M This server takes no more reports with a picture from you today. Please report again tomorrow.";
    }
    if (!TakeAccountEvent(SenderEvent::Report, a->id, m_options.reportsPerAccount, "reports from an account past its day"))
      return "M This server takes no more reports from you today. Please report again tomorrow.";
    // Reached only when both bounds allowed the report. The return just above skips it, and that
    // is how the picture's place is given back.
    taken.Keep();
    o.erase("tk");
    m_store->AddReport("player", a->id, Dump(o), Now());
    // The lock is taken after the store's work, so it isn't held while the store is busy. The
    // reply is copied into the return value before hold is destroyed, so the copy is made under
    // the lock.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_options.reportReply;
  }
  // The tables: {"program", "room_name", "game_type", "user_name"}.
  std::string program = JsonText(o, "program"), room = JsonText(o, "room_name"), user = JsonText(o, "user_name");
  int64_t gameType = 0;
  // The result is deliberately not tested: a missing or out-of-range game_type doesn't refuse the
  // request.
  JsonNumber(o, "game_type", 0, 127, &gameType);
  Json answer = Json::object();
  if (script == WS_GET_RATINGS)
  {
    auto a = m_store->FindByName(user);
    // An unknown player and a known one without a rating get the same answer, rc 0.
    auto r = a ? m_store->Rating(a->id, program, room, int(gameType)) : std::nullopt;
    if (!r)
      answer["rc"] = 0;
    else
    {
      answer["rc"] = 1;
      answer["num_cols"] = 5;
      // One row with its columns keyed "_0" to "_4", numbers sent as strings; num_cols above must
      // stay equal to the number of columns.
      answer["rows"] = Json::array({Json{{"_0", Utf8(a->name)},
                                         {"_1", std::to_string(r->level)},
                                         {"_2", std::to_string(r->played)},
                                         {"_3", std::to_string(r->won)},
                                         {"_4", std::to_string(r->lost)}}});
    }
  }
  else if (script == WS_GET_RATINGS_IG)
  {
    // The rankings: none are kept yet, an empty range.
    answer["range"] = Json::array({1, 0, 0});
    answer["values"] = Json::array();
  }
  else
    answer["rc"] = 0;  // games: none are kept
  auto text = webcodec::EncodePayload(key, Dump(answer) + std::string(1, '\0'));
  return text ? "Y " + *text : "X BADD";
}

// Works on a copy of the account and writes it back once at the end, so a refusal at a later field
// leaves the stored account untouched, even if an earlier field was accepted.
std::string WebServiceCore::Details(const std::string& text)
{
  // "_UN_:" name (or "_EM_:" address), then fields "_CC_:", "_FB_:", "_TK_:", each up to the next marker,
  // and "_#_" at the end.
  auto field = [&](const std::string& marker) -> std::optional<std::string> {
    size_t at = text.find(marker);
    if (at == std::string::npos)
      return std::nullopt;
    at += marker.size();
    size_t end = at;
    // Any two characters between underscores and followed by a colon end a value, known marker or
    // not. In "_UN_:Bob_CC_:US_TK_:abc_#_" the name starts at 5 and stops at 8, giving "Bob", then
    // "US" and "abc". A name like "a_b" passes whole, and a value with no marker after it runs to
    // the end of the text.
    while (end < text.size() && !(text.compare(end, 3, "_#_") == 0 ||
                                  (end + 4 < text.size() && text[end] == '_' && text[end + 3] == '_' && text[end + 4] == ':')))
      end++;
    return text.substr(at, end - at);
  };
  if (!IsUtf8(text))
    return "X BADD";
  bool byEmail = text.rfind("_EM_:", 0) == 0;
  auto who = field(byEmail ? "_EM_:" : "_UN_:");
  auto token = field("_TK_:");
  if (!who || !token)
    return "X NOTK";
  auto a = Signed(*token, *who);
  if (!a)
    return "X NOTK";
  if (auto cc = field("_CC_:"))
  {
    // Only the length is checked here; ScoresList shows "ZZ" for a country that isn't two
    // capitals.
    if (cc->size() != 2)
      return "X BADD";
    a->country = *cc;
  }
  if (auto fb = field("_FB_:"))
  {
    if (fb->size() > 64)
      return "X BADD";
    auto other = m_store->FindByExtraId(*fb);
    if (other && other->id != a->id)
      return "X BADD";
    a->extraId = *fb;
  }
  m_store->UpdateAccount(*a);
  return "Y ok";
}

std::string WebServiceCore::UploadAvatar(const std::string& body, std::string* decoded)
{
  // Blowfish then zlib, no base64: "UN:" name "_^_" ext "_^_" token "_#_" bytes.
  auto inflated = webcodec::Inflate(body, WebScriptPayloadBytes(WS_UPLOAD_AVATAR));
  std::string payload = inflated ? *inflated : "";
  // Blowfish works on blocks of 8 bytes; a shorter payload is left as it is and fails the marker
  // check below.
  if (payload.size() >= 8)
    webcodec::BlowfishDecrypt(WebScriptKey(WS_UPLOAD_AVATAR), &payload);
  *decoded = payload;
  // Each search starts behind the marker before it, so picture bytes may contain any marker. For
  // "UN:Bob_^_png_^_tok_#_" plus the picture, a is 6, b is 12, c is 18 and the picture starts at
  // 21. When a marker is missing the later searches start at 0, but their results are then
  // refused.
  size_t a = payload.find("_^_"), b = payload.find("_^_", a == std::string::npos ? 0 : a + 3),
         c = payload.find("_#_", b == std::string::npos ? 0 : b + 3);
  if (payload.compare(0, 3, "UN:") != 0 || a == std::string::npos || b == std::string::npos || c == std::string::npos)
    return "X BADD";
  std::string name = payload.substr(3, a - 3), ext = payload.substr(a + 3, b - a - 3),
              token = payload.substr(b + 3, c - b - 3);
  auto account = Signed(token, name);
  if (!account)
    return "X NOTK";
  // The comparison is exact, so "PNG" in capitals is refused.
  if (!kAvatarExtensions.count(ext))
    return "X BADE";  // no game could show it, and every sign-in would refuse the account
  std::string bytes = payload.substr(c + 3);
  if (bytes.empty() || bytes.size() > kAvatarBytes)
    return "X BADD";
  // Taken last, after the token, extension and size have passed, so a refused upload doesn't use
  // up the account's allowance.
  if (!TakeAccountEvent(SenderEvent::Avatar, account->id, m_options.avatarsPerAccount, "avatars from an account past its day"))
    return "X LIMT";
  m_store->SetAvatar(account->id, ext, bytes);
  // The number is the size of the body as received, still packed, not that of the picture.
  return "Y " + std::to_string(body.size());
}

// ---- Scores ------------------------------------------------------------------------------------
WebReply WebServiceCore::ScoresList(const std::string& query)
{
  // zz=1&gv=..&pr=..&st=..&ra=..&sp=..&ep=..: program, set, range and the positions (from 1).
  std::map<std::string, int64_t> q;
  size_t at = 0;
  while (at < query.size())
  {
    size_t end = query.find('&', at);
    if (end == std::string::npos)
      end = query.size();
    std::string pair = query.substr(at, end - at);
    at = end + 1;
    size_t eq = pair.find('=');
    // Pairs without a value or longer than 32 characters are skipped, not refused; only a missing
    // pr or st fails the request.
    if (eq == std::string::npos || eq + 1 >= pair.size() || pair.size() > 32)
      continue;
    char* stop = nullptr;
    long long v = strtoll(pair.c_str() + eq + 1, &stop, 10);
    // A value with anything after its digits, such as "12x", is dropped. When a name comes twice,
    // the later number wins.
    if (*stop == '\0')
      q[pair.substr(0, eq)] = v;
  }
  WebReply reply;
  if (!q.count("pr") || !q.count("st"))
  {
    reply.body = " X BADD";
    return reply;
  }
  int64_t first = std::clamp<int64_t>(q.count("sp") ? q["sp"] : 1, 1, 1000000);
  // At most 500 rows an answer. Without sp and ep that is positions 1 to 100; sp=101 with ep=1000
  // is cut to 600, so 500 rows; sp=101 with ep=50 gives -50, raised to 0 below.
  int64_t last = std::min<int64_t>(q.count("ep") ? q["ep"] : first + 99, first + 499);
  int count = int(std::max<int64_t>(last - first + 1, 0));
  // Positions count from 1 while the store is given the number of rows to skip, hence first - 1.
  auto scores = m_store->Scores(int(q["pr"]), q["st"], FirstDayOfRange(int(q.count("ra") ? q["ra"] : 0)),
                                int(first - 1), count);
  reply.body = "Y \n";
  for (const StoredScore& s : scores)
  {
    int year, month, day;
    DateOfDay(s.day, &year, &month, &day);
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    // The cast is needed because isupper is undefined for a negative char, which a byte above 127
    // can be.
    std::string cc = s.country.size() == 2 && isupper(static_cast<unsigned char>(s.country[0])) &&
                             isupper(static_cast<unsigned char>(s.country[1]))
                         ? s.country
                         : "ZZ";
    std::string fb = s.extraId.empty() ? "-" : NoBlanks(s.extraId.substr(0, 19), '-');
    reply.body += std::to_string(s.v1) + " " + std::to_string(s.v2) + " " + std::to_string(s.v3) + " " +
                  std::to_string(s.v4) + " " + std::to_string(s.userId) + " " + NoBlanks(s.name.substr(0, 31), '_') +
                  " " + cc + " " + fb + " " + date + " " + (s.platform.empty() ? "W" : s.platform.substr(0, 1)) + "\n";
  }
  return reply;
}

// Checks form and ranges first, then the token, and only then hands the score to the store, whose
// verdict picks the reply.
std::string WebServiceCore::ScoresSubmit(const std::string& body, std::string* decoded)
{
  std::string text = body;
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  auto payload = webcodec::DecodePayload(WebScriptKey(WS_SCORES), text, WebScriptPayloadBytes(WS_SCORES));
  *decoded = payload ? *payload : "";
  while (!decoded->empty() && decoded->back() == '\0')
    decoded->pop_back();
  Json o = Json::parse(*decoded, nullptr, false);
  if (o.is_discarded() || !o.is_object() || JsonText(o, "ac") != "Sub")
    return " X BADD";
  StoredScore s;
  int64_t program, set, uid, v1, v2, v3, v4;
  // All seven numbers are required. v3, v4 and set may reach 4294967295, more than a signed 32-bit
  // int holds, so they stay 64-bit; prog and uid are small enough to be narrowed to int below.
  if (!JsonNumber(o, "prog", 1, 1000, &program) || !JsonNumber(o, "set", 0, 0xffffffffLL, &set) ||
      !JsonNumber(o, "uid", 1, 0xffff, &uid) || !JsonNumber(o, "v1", 1, 0x7fffffff, &v1) ||
      !JsonNumber(o, "v2", 0, 0x7fffffff, &v2) || !JsonNumber(o, "v3", 0, 0xffffffffLL, &v3) ||
      !JsonNumber(o, "v4", 0, 0xffffffffLL, &v4))
    return " X BADD";
  for (int i = 0; i < 4; i++)
  {
    int64_t f = 0;
    const char* names[4] = {"f1", "f2", "f3", "f4"};
    if (!JsonNumber(o, names[i], -128, 9, &f))
      return " X BADD";
    s.f[i] = int(f);
  }
  auto a = Signed(JsonText(o, "tk"), JsonText(o, "name"));
  if (!a)
    return " X NOTK";
  std::string plat = JsonText(o, "plat");
  s.program = int(program);
  s.set = set;
  // Account, name, country and extra id come from the account the token proved, and the day from
  // the server; uid is the sender's own number and is what ScoresList prints.
  s.accountId = a->id;
  s.userId = int(uid);
  s.name = a->name;
  s.country = a->country;
  s.extraId = a->extraId;
  s.platform = plat.size() == 1 && isupper(static_cast<unsigned char>(plat[0])) ? plat : "W";
  s.v1 = v1;
  s.v2 = v2;
  s.v3 = v3;
  s.v4 = v4;
  s.day = Today();
  // The game reads three characters at least (a shorter answer is a failed transfer to it).
  switch (m_store->SubmitScore(s, m_options.scoreListsPerAccount))
  {
    case ScoreSubmission::Kept:
      return " A OK";
    case ScoreSubmission::NotBetter:
      return " D OK";
    case ScoreSubmission::TooManyLists:
      break;
  }
  // Only TooManyLists gets here, since the other results return inside the switch.
  Refused("score lists past an account's bound");
  return " X LIMT";
}
