// MpPreGameAvatars.cpp - the exchange of the players' pictures through the host (MpPreGameAvatars.h):
// the host first fetches every player's picture from its owner, then each client fetches the pictures
// it lacks from the host. Pictures travel in parts of 10000 bytes (a client's parts compressed); a
// cached file is reused when its size and MD5 digest match the owner's announcement. A received
// picture is kept only when its digest matches the announced one (version 2), and it is cached under a
// name made of digits and a fixed extension, never of text from the network. This game's sessions
// switch the exchange off (SetAvatarsOn (0)).
#include "MpPreGameAvatars.h"

#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The exchange polls and repeats instead of relying on one message. kAskEvery spaces both "are you
// done" polls, the clients' to the host and the host's to the clients. kAnswerWait is how long one
// picture request may stay unanswered before AvatarsTick puts it up to be asked again.
constexpr double kAskEvery = 2.0;
constexpr double kAnswerWait = 5.0;
const char* const kExtensions[] = {"png", "jpg", "bmp", "tga"};

// The comparison is exact and case-sensitive, so "png" passes while "PNG" or ".png" does not.
// AvatarCacheName and AvatarsIncomingDetails both depend on it, so a new picture type needs only
// an entry in kExtensions, of at most four characters to fit Avatar::extension.
bool IsPictureExtension(const char* ext)
{
  for (const char* e : kExtensions)
    if (!strcmp(ext, e))
      return true;
  return false;
}
}  // namespace

// Forgets all pictures, the local one included, so SetLocalAvatar has to be called again after a
// reset. The on/off switch and the cache folder are left as they are; MpPreGameControl::Reset
// turns the switch on itself.
void MpPgAvatars::AvatarsReset()
{
  for (Avatar& a : m_avatars)
    a = Avatar();
  m_serverAvatarVersion = 0;
  m_serverHasAll = m_avatarsAllDone = m_clientsConfirmed = 0;
  for (char& c : m_confirmed)
    c = 0;
  // With both times at zero the first poll goes out at once instead of after a full interval.
  m_nextAvatarAsk = m_nextConfirmAsk = 0;
}

// Stores the picture already in its finished form, so it can be handed out without passing through
// the exchange. The local player number must be known: MpPreGameControl::Reset sets it to -1, and
// the call is refused until a session has set it.
void MpPgAvatars::SetLocalAvatar(const std::vector<uint8_t>& picture, const char* extension, int8_t blendType)
{
  static const char* fn = "MpPreGameControl::SetLocalAvatar";
  if (m_pg.m_localPlayer < 0 || m_pg.m_localPlayer >= MP_PG_MAX_PLAYERS)
  {
    DebugError(fn, "Bad local player num  %d (%d).", m_pg.m_localPlayer, m_pg.m_numPlayers);
    return;
  }
  Avatar& a = m_avatars[m_pg.m_localPlayer];
  // The old entry is wiped and marked "none" before the new picture is looked at. An empty or too
  // large picture therefore leaves the player without one, not with the previous one.
  a = Avatar();
  a.detailsState = -1;
  if (picture.empty())
    return;
  // Rounds up, so a remainder gets its own part. With parts of 10000 bytes, 25000 bytes give 34999
  // / 10000 = 3 parts, and exactly 10000 bytes give 1.
  uint32_t parts = uint32_t((picture.size() + MP_PG_AVATAR_PART_BYTES - 1) / MP_PG_AVATAR_PART_BYTES);
  // Part counts and part numbers travel in a single byte, so MP_PG_AVATAR_MAX_PARTS must stay
  // within 255.
  if (parts > MP_PG_AVATAR_MAX_PARTS)
  {
    DebugError(fn, "Avatar data too large (%zu).", picture.size());
    return;
  }
  a.detailsState = 1;
  a.data = picture;
  a.size = uint32_t(picture.size());
  a.parts = int(parts);
  // nextPart equal to parts means nothing is left to fetch.
  a.nextPart = int(parts);
  a.complete = 1;
  a.blend = blendType;
  snprintf(a.extension, sizeof(a.extension), "%s", extension ? extension : "");
  EngEncryptionMd5(a.data.data(), a.size, a.md5);
  a.haveMd5 = 1;
}

// Returns 0 also when the exchange is off. The other side's AvatarsTick reads the announced 0 as
// "no picture" and finishes that player without sending a request.
uint8_t MpPgAvatars::LocalAvatarVersion() const
{
  return m_avatarsOn && m_avatars[m_pg.m_localPlayer].detailsState > 0 ? 2 : 0;
}

// The pointer leads into the player's own entry, so it holds only until that entry is reset or
// filled again. A picture still arriving gives null, because complete is set only after the last
// part.
const std::vector<uint8_t>* MpPgAvatars::GetAvatar(int player) const
{
  if (player < 0 || player >= MP_PG_MAX_PLAYERS || !m_avatars[player].complete || m_avatars[player].data.empty())
    return nullptr;
  return &m_avatars[player].data;
}

// Empty for the local player's picture, which SetLocalAvatar does not tie to a file, and for a
// received picture that could not be cached.
std::string MpPgAvatars::GetAvatarFile(int player) const
{
  return player >= 0 && player < MP_PG_MAX_PLAYERS ? m_avatars[player].file : std::string();
}

// An empty result means "do not cache", and both callers test for it. The two naming schemes
// differ in what finds a file again: the owner's name in game types 2 and 3, otherwise the local
// user id with the player number, as in Avatar_7_2.png for user 7 and player 2.
std::string MpPgAvatars::AvatarCacheName(int player, const char* extension) const
{
  if (m_avatarFolder.empty() || !IsPictureExtension(extension))
    return std::string();
  char name[96];
  if (m_pg.m_gameType == 2 || m_pg.m_gameType == 3)
  {
    // The owner's name picks the file, through its digest: the same player finds its picture again and
    // no name can lead outside the folder.
    uint8_t digest[16];
    const char* owner = m_pg.negotiation.Details(player).name;
    EngEncryptionMd5(owner, unsigned(strlen(owner)), digest);
    int at = snprintf(name, sizeof(name), "Avatar_");
    // Eight digest bytes become 16 hex digits. With "Avatar_" and ".png" that makes 27 characters,
    // well within the 96 of the buffer.
    for (int i = 0; i < 8; ++i)
      at += snprintf(name + at, sizeof(name) - size_t(at), "%02x", digest[i]);
    snprintf(name + at, sizeof(name) - size_t(at), ".%s", extension);
  }
  else
    snprintf(name, sizeof(name), "Avatar_%u_%d.%s", unsigned(m_pg.m_localSlot.userId), player, extension);
  return m_avatarFolder + "/" + name;
}

// Sends one request for player p: for the details while they are unknown, after that for the next
// missing part. It is used by the host and the clients alike, and both address the server side,
// which decides who answers.
void MpPgAvatars::AvatarsAsk(int p, double now)
{
  Avatar& a = m_avatars[p];
  uint8_t kind = a.detailsState == 0 ? 1 : 0;
  if (!kind && a.nextPart >= a.parts)
  {
    DebugError("MpPreGameControl::AvatarsAsk", "Avatar was not created.");
    a.nextPart = a.parts > 0 ? a.parts - 1 : 0;
    return;
  }
  // The host talks to its own server side here, so it can settle on version 2 at once and skip the
  // short form.
  if (m_pg.m_hosting && m_serverAvatarVersion == 0)
    m_serverAvatarVersion = 2;
  uint8_t request[13] = {uint8_t(m_pg.m_localPlayer), uint8_t(p), kind, uint8_t(kind ? 0 : a.nextPart), 0xFF};
  MPPG_LOG_MESSAGE(m_pg, "MPPG %.1f > Sending WANT_AVATAR (sv:%d) for pl %d to server [pr:%d pan: %d do:%d pn:%d].", now,
                   m_serverAvatarVersion, p, m_pg.m_localPlayer, p, kind, request[3]);
  bool sent = m_pg.MessagesSendMessageToServer(MP_PG_WANT_AVATAR_S, request, 13, 0);
  // Until the host is known to use version 2, the same request also goes out as its first 5 bytes.
  // The |= without short-circuit makes sure the second send happens whether or not the first
  // succeeded.
  if (m_serverAvatarVersion != 2)
    sent |= m_pg.MessagesSendMessageToServer(MP_PG_WANT_AVATAR_S, request, 5, 0);
  // If nothing could be sent the entry stays at "to ask" and is tried again after one second.
  // Otherwise it waits kAnswerWait for the reply.
  a.state = sent ? 2 : 1;
  a.awaitUntil = now + (sent ? kAnswerWait : 1.0);
}

// Runs the exchange in order. A client waits until the host holds all pictures, then fetches its
// own copies and reports that it is done. The host fetches first, announces the result, then waits
// for the reports of the players still present. Requests leave from here, while the replies change
// the entries through AvatarsHandleClient between ticks.
bool MpPgAvatars::AvatarsTick()
{
  if (!m_avatarsOn)
  {
    DebugErrorCode("MpPreGameControl::AvatarsTick", IERR);
    return false;
  }
  double now = EngMainGetTime();
  // m_serverHasAll is set by the SERVER_GOT_AVATARS_C reply. Until then a client does not request
  // pictures, because the server side refuses a client's request for a picture the host does not
  // hold yet.
  if (!m_pg.m_hosting && !m_serverHasAll)
  {
    if (now >= m_nextAvatarAsk)
    {
      m_nextAvatarAsk = now + kAskEvery;
      MPPG_LOG_MESSAGE(m_pg, "MPPG %.1f > Waiting for server to get avatars.", now);
      int8_t me = int8_t(m_pg.m_localPlayer);
      m_pg.MessagesSendMessageToServer(MP_PG_DID_SERVER_GET_AVATARS_S, &me, 1, 0);
    }
    return true;
  }
  if (!m_avatarsAllDone)
  {
    bool busy = false;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
    {
      // Each entry moves 0, 1, 2 and back to 1 for every further part or repeat, until it reaches
      // 10. Entries at 10 are skipped, so the loop is finished once none is left below that.
      Avatar& a = m_avatars[p];
      if (a.state >= 10)
        continue;
      if (a.state == 0)
      {
        // A player that announced version 0 is done without a request. The local player is let
        // through to state 1, where the next block finishes it in the same pass.
        a.state = m_pg.negotiation.Details(p).avatarVersion == 0 && p != m_pg.m_localPlayer ? 10 : 1;
        if (a.state == 10)
        {
          m_pg.negotiation.RequestUpdateButtons(0);
          continue;
        }
      }
      if (a.state == 1)
      {
        if (p == m_pg.m_localPlayer)
        {
          a.state = 10;
          m_pg.negotiation.RequestUpdateButtons(0);
          continue;
        }
        // Details that say "none" and a player who has left both end the wait. Without this, one
        // missing player would hold up the start for everybody.
        if (a.detailsState < 0 || m_pg.watch.HasPlayerLeft(p))
        {
          if (!m_pg.watch.HasPlayerLeft(p))
            DebugError("MpPreGameControl::AvatarsTick", "Did not get avatar for player %d.", p);
          m_pg.negotiation.DropAvatarVersion(p);
          a.state = 10;
          m_pg.negotiation.RequestUpdateButtons(0);
          continue;
        }
        if (now >= a.awaitUntil)
          AvatarsAsk(p, now);
      }
      else if (a.state == 2 && now > a.awaitUntil)
      {
        // The reply is overdue. nextPart has not moved, so the next tick asks for the same part
        // again and the parts already received are kept.
        DebugNote(1, "MPPG %.1f > No avatar received for player %d.", now, p);
        a.state = 1;
        a.awaitUntil = 0;
      }
      busy = true;
    }
    if (busy)
      return true;
    DebugInfo("MPPG %.1f > Got all players avatars.", now);
    // Set before the messages below, so a poll that arrives later is answered with the new value.
    // It also makes this block run once per reset.
    m_avatarsAllDone = 1;
    m_pg.negotiation.RequestUpdateButtons(0);
    uint8_t got[2] = {uint8_t(m_pg.m_localPlayer), 1};
    // The host sends this to itself as well, so its own entry in m_confirmed is filled by the same
    // handler as the clients' entries.
    m_pg.MessagesSendMessageToServer(MP_PG_CLIENT_GOT_AVATARS_S, got, 2, 0);
    if (m_pg.m_hosting)
    {
      DebugInfo("MPPG %.1f > Telling all clients that server got all avatars.", now);
      for (int p = 0; p < m_pg.m_numPlayers; ++p)
      {
        uint8_t all[2] = {uint8_t(p), 1};
        if (!m_pg.watch.HasPlayerLeft(p))
          m_pg.MessagesSendMessageFromServerToPlayer(p, MP_PG_SERVER_GOT_AVATARS_C, all, 2);
      }
    }
  }
  // A client is finished here. Only the host goes on to wait for the others.
  if (!m_pg.m_hosting || m_clientsConfirmed)
    return false;
  // Players who have left are not waited for, so somebody leaving at this stage can complete the
  // set.
  bool all = true;
  for (int p = 0; p < m_pg.m_numPlayers; ++p)
    if (!m_confirmed[p] && !m_pg.watch.HasPlayerLeft(p))
      all = false;
  if (all)
  {
    m_clientsConfirmed = 1;
    m_pg.negotiation.RequestUpdateButtons(0);
    return true;
  }
  // Asks only those who have not confirmed, which also recovers a report that did not arrive. A
  // client that is still fetching answers 0 and is asked again two seconds later.
  if (now >= m_nextConfirmAsk)
  {
    m_nextConfirmAsk = now + kAskEvery;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
      if (!m_confirmed[p] && !m_pg.watch.HasPlayerLeft(p))
      {
        MPPG_LOG_MESSAGE(m_pg, "MPPG %.1f > Waiting for client %d to get all avatars.", now, p);
        uint8_t ask[2] = {uint8_t(p), 0xFF};
        m_pg.MessagesSendMessageFromServerToPlayer(p, MP_PG_DID_CLIENT_GET_AVATARS_C, ask, 2);
      }
  }
  return true;
}

// The host's side of the exchange. It answers polls, serves pictures it holds, passes its own
// player's requests to the owners and forwards the replies. Except for relayed pictures, the
// player number in a message must be the sender's own.
bool MpPgAvatars::AvatarsHandleServer(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::AvatarsHandleServer";
  bool fromHostsPlayer = sender == m_pg.m_localPlayer;
  int8_t p = int8_t(d[0]);
  switch (code)
  {
  case MP_PG_DID_SERVER_GET_AVATARS_S:
  {
    if (p != sender)
    {
      DebugError(fn, "Server> DID_SERVER_GET_AVATAR from player %d but has player %d.", sender, p);
      return false;
    }
    m_pg.watch.ServerGotAValidMessageFromClient(sender);
    uint8_t reply[2] = {uint8_t(sender), uint8_t(m_avatarsAllDone)};
    return m_pg.MessagesSendMessageFromServerToPlayer(sender, MP_PG_SERVER_GOT_AVATARS_C, reply, 2);
  }
  case MP_PG_WANT_AVATAR_S:
  {
    int needed = int8_t(d[1]);
    if (p == needed)
    {
      DebugError(fn, "Player %d requesting his/her own avatar.", p);
      return false;
    }
    if (p != sender)
    {
      DebugError(fn, "Player problem (wa) (%d != %d).", p, sender);
      return false;
    }
    m_pg.watch.ServerGotAValidMessageFromClient(sender);
    // The host serves its finished copy, so each owner has to send its picture only to the host
    // and not to every client.
    if (m_avatars[needed].state >= 10 && m_avatars[needed].complete)
      return AvatarsSendToPlayer(d, length);
    if (!fromHostsPlayer)
    {
      DebugError(fn, "Server does not have avatar for player %d yet (pr:%d).", needed, p);
      return false;
    }
    // The host's own request goes on to the owner, in both forms.
    uint8_t v2[13] = {d[0], d[1], d[2], d[3], d[4]};
    // The 13-byte form has to go first. The owner then notes version 2 and ignores the 5-byte
    // form; in the other order it would answer both.
    m_pg.MessagesSendMessageFromServerToPlayer(needed, MP_PG_WANT_AVATAR_C, v2, 13);
    m_pg.MessagesSendMessageFromServerToPlayer(needed, MP_PG_WANT_AVATAR_C, v2, 5);
    return true;
  }
  case MP_PG_AVATAR_DETAILS_S:
  case MP_PG_AVATAR_PART_S:
  {
    // The owner speaks for its own picture; the host's player also passes on the pictures it holds.
    if (p != sender && !fromHostsPlayer)
    {
      DebugError(fn, "Player problem (avatar) (%d != %d).", p, sender);
      return false;
    }
    int requester = int8_t(d[1]);
    uint8_t relay = code == MP_PG_AVATAR_DETAILS_S ? MP_PG_AVATAR_DETAILS_C : MP_PG_AVATAR_PART_C;
    // The bytes are forwarded unchanged, with the owner in d[0] and the requester in d[1]. A
    // failed forward is only logged, because the requester's wait runs out and it asks again.
    if (!m_pg.MessagesSendMessageFromServerToPlayer(requester, relay, d, length))
      DebugError(fn, "Could not forward %s to player %d.", m_pg.Name(relay), requester);
    return true;
  }
  case MP_PG_CLIENT_GOT_AVATARS_S:
    if (p != sender)
    {
      DebugError(fn, "Msg from player %d but has player %d.", sender, p);
      return false;
    }
    m_pg.watch.ServerGotAValidMessageFromClient(sender);
    // Stores the reported value and not simply 1, so a client answering a poll with "not yet"
    // stays unconfirmed.
    m_confirmed[p] = char(d[1]);
    return true;
  default:
    return false;
  }
}

bool MpPgAvatars::AvatarsHandleClient(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::AvatarsHandleClient";
  double now = EngMainGetTime();
  switch (code)
  {
  case MP_PG_WANT_AVATAR_C:
    if (length == 5 && m_serverAvatarVersion == 2)
      return true;  // the 13-byte form came first
    // The length of the request tells the version. AvatarsAsk later uses the result to decide
    // whether the short form is still needed.
    m_serverAvatarVersion = length == 13 ? 2 : 1;
    return AvatarsSendToPlayer(d, length);
  case MP_PG_AVATAR_DETAILS_C:
    if (!AvatarsIncomingDetails(d, length))
    {
      DebugError(fn, "Did not process message (ad v%d).", length == 32 ? 2 : 1);
      return false;
    }
    return true;
  case MP_PG_AVATAR_PART_C:
    if (!AvatarsIncomingPart(d, length))
    {
      DebugError(fn, "Did not process message (avp).");
      return false;
    }
    return true;
  case MP_PG_SERVER_GOT_AVATARS_C:
    if (int8_t(d[0]) != m_pg.m_localPlayer)
    {
      DebugError(fn, "Got SERVER_GOT_AVATARS msg for %d but we are player %d.", int8_t(d[0]), m_pg.m_localPlayer);
      return false;
    }
    m_pg.watch.ClientGotAValidMessage();
    m_serverHasAll = char(d[1]);
    m_pg.negotiation.RequestUpdateButtons(0);
    // Unfinished entries start over from state 0 and finished ones are kept. Only the request
    // state is reset: known details and nextPart remain, so a picture that was under way continues
    // at its next part.
    for (Avatar& a : m_avatars)
      if (a.state <= 2)
      {
        a.state = 0;
        a.awaitUntil = now + (m_serverHasAll ? 0.1 : kAnswerWait);
      }
    return true;
  case MP_PG_DID_CLIENT_GET_AVATARS_C:
  {
    uint8_t got[2] = {uint8_t(m_pg.m_localPlayer), uint8_t(m_avatarsAllDone)};
    m_pg.MessagesSendMessageToServer(MP_PG_CLIENT_GOT_AVATARS_S, got, 2, 0);
    return true;
  }
  default:
    return false;
  }
}

// Answers a request on an owner's machine or from the host's copy. In both cases the reply goes to
// the server side, which forwards it to the requester.
bool MpPgAvatars::AvatarsSendToPlayer(const uint8_t* request, uint32_t length)
{
  static const char* fn = "MpPreGameControl::AvatarsSendToPlayer";
  int requester = int8_t(request[0]), needed = int8_t(request[1]);
  if (!m_pg.m_hosting && needed != m_pg.m_localPlayer)
  {
    DebugError(fn, "Player needed not local player num %d (%d).", needed, m_pg.m_localPlayer);
    return false;
  }
  const Avatar& a = m_avatars[needed];
  // Nothing is known about this picture yet, so no reply is sent, and the requester's timeout
  // leads to another request.
  if (a.detailsState == 0)
  {
    DebugInfo("MPPG %.1f > Do not have avatar of player %d to send to player %d.", EngMainGetTime(), needed, requester);
    return true;
  }
  bool has = a.detailsState > 0 && !a.data.empty();
  if (request[2] == 1)
  {
    // The array starts as zeros, so without a picture the size and part count stay 0, which the
    // receiver reads as "none". The digest sits at byte 16, so the 16-byte reply to the short
    // request is the same message without it.
    uint8_t details[32] = {uint8_t(needed), uint8_t(requester)};
    if (has)
    {
      MpPgWriteU32(details + 4, a.size);
      details[8] = uint8_t(a.parts);
      details[9] = uint8_t(a.blend);
      memcpy(details + 10, a.extension, strnlen(a.extension, 4));
      uint8_t digest[16];
      EngEncryptionMd5(a.data.data(), a.size, digest);
      memcpy(details + 16, digest, 16);
    }
    if (!m_pg.MessagesSendMessageToServer(MP_PG_AVATAR_DETAILS_S, details, length == 13 ? 32 : 16, 0))
      DebugError(fn, "Could not send avatar details for player %d that player %d wants to server.", needed, requester);
    return true;
  }
  if (!has)
  {
    DebugError(fn, "Do not have an avatar for player %d.", needed);
    return true;
  }
  int part = request[3];
  if (part >= a.parts)
  {
    DebugError(fn, "Bad part num %d (%d).", part, a.parts);
    return false;
  }
  size_t offset = size_t(part) * MP_PG_AVATAR_PART_BYTES;
  // For a picture of 25000 bytes, part 2 starts at 20000 and takes min(10000, 5000) = 5000 bytes.
  // With the 8 bytes in front, the message is 5008 bytes long.
  size_t n = std::min<size_t>(MP_PG_AVATAR_PART_BYTES, a.data.size() - offset);
  std::vector<uint8_t> message(8 + n, 0);
  message[0] = uint8_t(needed);
  message[1] = uint8_t(requester);
  message[2] = uint8_t(part);
  MpPgWriteU32(message.data() + 4, uint32_t(n));
  memcpy(message.data() + 8, a.data.data() + offset, n);
  if (!m_pg.MessagesSendMessageToServer(MP_PG_AVATAR_PART_S, message.data(), uint32_t(message.size()), 1))
    DebugError(fn, "Could not send avatar %d part_num %d to server (%zu).", needed, part, n);
  return true;
}

// Decides how the picture is obtained: not at all, from the cache, or part by part. Asking for the
// parts is left to AvatarsTick.
bool MpPgAvatars::AvatarsIncomingDetails(const uint8_t* d, uint32_t length)
{
  int p = int8_t(d[0]);
  Avatar& a = m_avatars[p];
  double now = EngMainGetTime();
  if (p == m_pg.m_localPlayer)
    return true;  // the own picture is never replaced from outside
  uint32_t size = MpPgReadU32(d + 4);
  int parts = d[8];
  // What was gathered before is dropped first, so details that arrive a second time restart the
  // picture at part 0.
  a.file.clear();
  a.data.clear();
  a.parts = a.nextPart = 0;
  a.complete = 0;
  if (!size || !parts)
  {
    // The state is not changed here. A request still waiting runs into its timeout, and
    // AvatarsTick then sees the negative detailsState and finishes the player.
    a.detailsState = -1;
    DebugInfo("MPPG %.1f > No avatar exists for pl %d.", now, p);
    return true;
  }
  // One byte longer than what is copied, so the text stays terminated even when all five bytes are
  // used.
  char extension[6] = "";
  memcpy(extension, d + 10, 5);
  if (!IsPictureExtension(extension))
  {
    // A picture the game would not show: the player goes without one.
    DebugError("MpPreGameControl::AvatarsIncomingDetails", "Avatar of player %d is not a picture (%.5s).", p, extension);
    a.detailsState = -1;
    return true;
  }
  a.size = size;
  a.parts = parts;
  a.blend = int8_t(d[9]);
  // One of the picture extensions checked above: it fits whole.
  snprintf(a.extension, sizeof(a.extension), "%.*s", int(sizeof(a.extension) - 1), extension);
  a.detailsState = 1;
  // Only the 32-byte form carries a digest. Without one, neither the cache lookup nor the
  // comparison after the last part takes place.
  a.haveMd5 = length == 32;
  if (a.haveMd5)
  {
    memcpy(a.md5, d + 16, 16);
    // A cached file of the same size and digest is the same picture.
    std::string file = AvatarCacheName(p, a.extension);
    if (!file.empty() && EngFileExists(file.c_str(), 0) && EngFileGetFileSize(file.c_str(), 0) == size)
    {
      std::vector<uint8_t> cached(size);
      uint8_t digest[16];
      if (EngFileOpenReadAndClose(file.c_str(), 0, cached.data(), size) && EngEncryptionMd5(cached.data(), size, digest) &&
          !memcmp(digest, a.md5, 16))
      {
        a.data = std::move(cached);
        a.nextPart = a.parts;
        a.complete = 1;
        a.file = file;
        a.state = 10;
        DebugInfo("MPPG %.1f > Have avatar for player %d from before.", now, p);
        m_pg.negotiation.RequestUpdateButtons(0);
        return true;
      }
      DebugInfo("MPPG %.1f > Deleting older avatar picture for pl %d.", now, p);
      // The name depends on the player and the extension, not on the content, so an outdated
      // picture occupies the very name the new one will be saved under.
      EngFileDelete(file.c_str(), 0);
    }
  }
  // The whole buffer is set up now and each part is copied to its own place. AvatarsIncomingPart
  // refuses parts while the buffer does not have the announced size.
  a.data.assign(size, 0);
  DebugInfo("MPPG %.1f > Requesting first part of avatar for pl %d.", now, p);
  a.state = 1;
  a.awaitUntil = 0;
  m_pg.negotiation.RequestUpdateButtons(0);
  return true;
}

// Takes the parts strictly in order, one for each request, and checks and stores the picture after
// the last. Late or repeated parts are ignored and count as handled, not as errors.
bool MpPgAvatars::AvatarsIncomingPart(const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::AvatarsIncomingPart";
  int p = int8_t(d[0]);
  if (int8_t(d[1]) != m_pg.m_localPlayer)
  {
    DebugError(fn, "Avatar %d part is not for us (%d != %d).", p, int8_t(d[1]), m_pg.m_localPlayer);
    return false;
  }
  Avatar& a = m_avatars[p];
  if (a.complete || p == m_pg.m_localPlayer)
  {
    DebugNote(1, "Ignoring data for part_num %d as have avatar already.", d[2]);
    return true;
  }
  int part = d[2];
  uint32_t n = length - 8;
  if (a.detailsState != 1 || part >= a.parts || a.data.size() != a.size)
  {
    DebugError(fn, "Bad avatar part for player %d (%d,%d,%u).", p, part, a.parts, n);
    return false;
  }
  // A repeated request can bring the same part twice. The second copy is behind nextPart by then
  // and is skipped.
  if (part != a.nextPart)
  {
    DebugNote(1, "Ignoring data for part_num %d as expecting part %d.", part, a.nextPart);
    return true;
  }
  // Every part but the last is whole; the last holds the rest.
  size_t offset = size_t(part) * MP_PG_AVATAR_PART_BYTES;
  size_t expected = std::min<size_t>(MP_PG_AVATAR_PART_BYTES, a.size - offset);
  if (n != expected)
  {
    DebugError(fn, "Bad avatar part size for player %d (%u != %zu).", p, n, expected);
    return false;
  }
  memcpy(a.data.data() + offset, d + 8, n);
  a.nextPart++;
  if (a.nextPart < a.parts)
  {
    // Back to "to ask" with no delay, so the next tick requests the following part.
    a.state = 1;
    a.awaitUntil = 0;
    return true;
  }
  double now = EngMainGetTime();
  uint8_t digest[16];
  EngEncryptionMd5(a.data.data(), a.size, digest);
  // A mismatch is final: the player is marked done without a picture and no new fetch is started,
  // so the exchange can still end.
  if (a.haveMd5 && memcmp(digest, a.md5, 16))
  {
    DebugError(fn, "Avatar of player %d does not match its digest.", p);
    a.data.clear();
    a.size = 0;
    a.detailsState = -1;
    m_pg.negotiation.DropAvatarVersion(p);
    a.state = 10;
    m_pg.negotiation.RequestUpdateButtons(0);
    return true;
  }
  a.complete = 1;
  a.state = 10;
  std::string file = AvatarCacheName(p, a.extension);
  if (!file.empty())
  {
    // The cache is only a convenience. If saving fails the picture stays usable from memory and
    // just the file name remains empty.
    if (EngFileSaveAtomically(file.c_str(), a.data.data(), a.size))
      a.file = file;
    else
      DebugError(fn, "Could not create avatar for P%d.", p);
  }
  DebugInfo("MPPG %.1f > Got avatar for player %d.", now, p);
  m_pg.negotiation.RequestUpdateButtons(0);
  return true;
}
