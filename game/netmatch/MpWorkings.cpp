// MpWorkings.cpp - the network match's messages (MpWorkings.h).
//
// Sections: set-up | sending | named senders | receiving: checks | receiving: dispatch | round trip
#include "MpWorkings.h"

#include "BallPathFromPeer.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "MpControl.h"
#include "MpNetWire.h"
#include "Play.h"
#include "ZorvikMpGame.h"

#include <cstring>
#include <memory>

namespace
{
// The gap is measured between answers, and a request inside it is refused, because every answer
// builds and sends 1,280,548 bytes.
constexpr double kSnapshotAnswerGap = 1.0;  // seconds between two snapshots sent on request
constexpr int kRttAnswersPerSecond = 2;
// RttStamp folds the clock into 100 s, so stamps are compared modulo this value. Changing the
// folding there means changing this constant too.
constexpr uint32_t kRttWrap = 100000;       // ms
constexpr uint32_t kRttLarge = 10000;       // ms
}  // namespace

// ================================================================================================
// Set-up
// ================================================================================================
MpWorkings::MpWorkings(MpMatchGame* game) : game(game) {}

// Keeps plain pointers and takes no ownership. PlayerLeft and Dispatch use both without a null
// test, so this must run before either of them can be reached.
void MpWorkings::Attach(MpControl* control, ZorvikMpGame* step)
{
  this->control = control;
  this->step = step;
}

void MpWorkings::Setup(MpMatchLink* link, int localPlayer)
{
  this->link = link;
  // Player numbers are 0 and 1, and any other value becomes -1. The opponent is computed as 1 -
  // localPlayer throughout, which only makes sense for those two.
  this->localPlayer = (localPlayer == 0 || localPlayer == 1) ? localPlayer : -1;
  localReadyLogged = opponentReadyLogged = gameAwarded = 0;
  awardResult = -1;
  ResetBatExchange();
  // A time far in the past lets the first snapshot request through at once, and likewise makes the
  // first round-trip request open a fresh window.
  lastSnapshotAnswer = -1e9;
  rttWindowStart = -1e9;
  rttWindowCount = 0;
}

// The stage only moves forward during an exchange: 1 once the design was asked for, 2 for the
// texture, 3 for the details. Dispatch compares against it, so a design request that arrives late,
// at stage 2 or 3, gets no answer until this reset puts it back to 0.
void MpWorkings::ResetBatExchange()
{
  batExchangeStage = 0;
  batTextureSent = 0;
  batDesignAskedAgain = 0;
}

void MpWorkings::GameEnding()
{
  if (!link)
    DebugErrorCode(ENG_FN, NSTP);
}

void MpWorkings::PlayerLeft(bool ourselves)
{
  // The match is awarded only when the other side left, had sent at least one accepted message,
  // and play was running or paused by the opponent. This test must stay above the clearing of
  // opponentReadyLogged, or no departure would ever count.
  if (!ourselves && opponentReadyLogged &&
      (control->vars.state == MPC_OK || control->vars.state == MPC_OPPONENT_PAUSED))
  {
    gameAwarded = 1;
    awardResult = -1;  // this departure's award is decided when it is first shown
  }
  // Cleared so that the next session logs both players as ready again.
  localReadyLogged = opponentReadyLogged = 0;
  control->ConnectionLost();
}

// ================================================================================================
// Sending
// ================================================================================================
bool MpWorkings::SendMessageToPlayer(int player, int id, const uint8_t* payload, uint32_t length)
{
  if (!IsSetup())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // -1 stands for the opponent: local player 0 sends to 1, and 1 sends to 0. If localPlayer were
  // itself -1 this gives 2, which the range check below refuses.
  if (player == -1)
    player = 1 - localPlayer;
  if (player != 0 && player != 1)
  {
    DebugError(ENG_FN, "Bad player num %d.", player);
    return false;
  }
  // Set by the first attempt to send, even if the player turns out not to be there in the next
  // test.
  if (!localReadyLogged)
  {
    localReadyLogged = 1;
    DebugInfo("Local player ready.");
  }
  // An absent player is an ordinary case, so this returns false without a log line, unlike the
  // failures around it.
  if (!link->HasPlayer(player))
    return false;
  std::vector<uint8_t> message(MPM_ENVELOPE_SIZE + length);
  // The length field counts the payload only. A control block therefore travels as 27 bytes with a
  // length of 4, and IncomingMessage on the other side refuses a message where the two disagree.
  MpMatchPutEnvelope(message.data(), {int8_t(localPlayer), int8_t(player), uint8_t(id), payload ? length : 0});
  if (payload && length)
    std::memcpy(message.data() + MPM_ENVELOPE_SIZE, payload, length);
  if (!link->SendToPlayer(player, message.data(), uint32_t(message.size())))
  {
    DebugError(ENG_FN, "Could not send msg %s to player (%d).", GetIdStr(id), player);
    return false;
  }
  return true;
}

// Returns a copy taken at the moment of the call, so a message carries the state as it was when
// the message was built.
MpControlBlock MpWorkings::ControlBlock() const { return control->vars; }

bool MpWorkings::SendControlBlock(int id)
{
  // The block can go out as raw memory because it is four single bytes, with no byte order to
  // convert and no padding.
  const MpControlBlock block = ControlBlock();
  return SendMessageToOpponent(id, reinterpret_cast<const uint8_t*>(&block), sizeof block);
}

// ================================================================================================
// Named senders
// ================================================================================================
bool MpWorkings::SendBatDesign()
{
  MpBatDesignMsg msg;
  if (!game->GetBatDesign(&msg))
  {
    DebugError(ENG_FN, "Could not get bat design");
    return false;
  }
  // Version and control block are written after GetBatDesign has filled the record, so they
  // replace whatever the game left in those two fields.
  msg.version = MPM_NETWORK_VERSION;
  msg.control = ControlBlock();
  uint8_t payload[MPM_BAT_DESIGN_SIZE];
  MpMatchPutBatDesign(payload, msg);
  return SendMessageToOpponent(MPM_BAT_DESIGN, payload, sizeof payload);
}

// Reads the bat's TGA file whole, compresses it and sends it behind an 8-byte header. Each failing
// step logs and returns false, and Dispatch then leaves batTextureSent at 0 so that a later
// request can try again.
bool MpWorkings::SendBatTexture()
{
  const char* file = game->BatTextureFile();
  // A null or empty file name counts as size 0 and takes the same way out as an empty file.
  const unsigned size = file && *file ? EngFileGetFileSize(file, 0) : 0;
  if (size == 0)
  {
    DebugError(ENG_FN, "Texture size = 0 <%s>", file ? file : "");
    return false;
  }
  std::vector<uint8_t> tga(size);
  if (!EngFileOpenReadAndClose(file, 0, tga.data(), size))
  {
    DebugError(ENG_FN, "Problem Reading Texture from File %s", file);
    return false;
  }
  unsigned compressedLength = 0;
  // The compressed buffer has to be released with EngFree, not delete. The custom deleter does
  // that on every return path below.
  std::unique_ptr<char, void (*)(char*)> compressed(QZCompressData(tga.data(), size, &compressedLength),
                                                    [](char* p) { EngFree(p, 0, "MpWorkings::SendBatTexture"); });
  // The same limit is applied by the receiver in PayloadProblem, so a larger texture would be
  // refused there after the whole transfer.
  if (!compressed || compressedLength > MPM_MAX_TEXTURE_COMPRESSED)
  {
    DebugError(ENG_FN, "Could not compress the file texture.");
    return false;
  }
  std::vector<uint8_t> payload(MPM_BAT_TEXTURE_HEADER + compressedLength);
  const MpControlBlock block = ControlBlock();
  std::memcpy(payload.data(), &block, 4);
  // The receiver requires this count to equal the payload length minus 8: 1,000 compressed bytes
  // give a payload of 1,008 and a count of 1,000.
  MpWirePutU32(payload.data() + 4, compressedLength);
  std::memcpy(payload.data() + 8, compressed.get(), compressedLength);
  return SendMessageToOpponent(MPM_BAT_TEXTURE, payload.data(), uint32_t(payload.size()));
}

bool MpWorkings::SendDetails()
{
  MpDetailsMsg msg;
  if (!game->GetDetails(&msg))
  {
    DebugError(ENG_FN, "Could not get details");
    return false;
  }
  msg.control = ControlBlock();
  uint8_t payload[MPM_DETAILS_SIZE];
  MpMatchPutDetails(payload, msg);
  return SendMessageToOpponent(MPM_DETAILS, payload, sizeof payload);
}

bool MpWorkings::SendObjPosAndRot(const EngVector& position, const EngVector& rotation, int frame)
{
  // The record adds up to the fixed 48 bytes: two vectors of 12, the frame number of 4 and five
  // indicator floats of 20.
  MpPosRotMsg msg{position, rotation, frame, {}};
  game->GetIndicators(msg.indicators);
  uint8_t payload[MPM_POS_ROT_SIZE];
  MpMatchPutPosRot(payload, msg);
  return SendMessageToOpponent(MPM_OBJ_POS_AND_ROT, payload, sizeof payload);
}

bool MpWorkings::SendCondensedBallPath(const BallPathHeader& header)
{
  // 535 bytes are the control block (4), the path header (269) and the game variables (262). The
  // variables start at offset 273, and the reading side uses the same sum.
  uint8_t payload[MPM_BALL_PATH_SIZE];
  const MpControlBlock block = ControlBlock();
  std::memcpy(payload, &block, 4);
  MpMatchPutPathHeader(payload + 4, header);
  // The variables come from the match itself while the header comes from the caller, so the match
  // must already be in the state that belongs to this path.
  MpMatchPutVariables(payload + 4 + sizeof(BallPathHeader), game->Match()->vars);
  return SendMessageToOpponent(MPM_CONDENSED_BALL_PATH, payload, sizeof payload);
}

bool MpWorkings::SendPointOver(const GameVariables& vars, char replay, char gameWon)
{
  uint8_t payload[MPM_POINT_OVER_SIZE];
  const MpControlBlock block = ControlBlock();
  std::memcpy(payload, &block, 4);
  MpMatchPutVariables(payload + 4, vars);
  // The two flags follow the control block and the variables, 4 + 262 = 266, which makes 268 bytes
  // in all. PayloadProblem and Dispatch read them at the same two offsets.
  payload[266] = uint8_t(replay);
  payload[267] = uint8_t(gameWon);
  return SendMessageToOpponent(MPM_POINT_OVER, payload, sizeof payload);
}

bool MpWorkings::SendStateSnapshot()
{
  MatchContext* match = game->Match();
  // The path frames are written straight from the match's own path buffer, so without a play and
  // its path there is nothing to send.
  if (!match->play || !match->play->path)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  MpStateSnapshotInfo info;
  control->GetStateSnapshot(&info);
  // Allocated on the first snapshot and kept for later ones, so a match that never needs recovery
  // never pays for the 1.28 MB.
  if (snapshotBuffer.empty())
    snapshotBuffer.resize(MPM_SNAPSHOT_SIZE);
  MpMatchPutSnapshot(snapshotBuffer.data(), info, *match->play->path);
  return SendMessageToOpponent(MPM_STATE_SNAPSHOT, snapshotBuffer.data(), MPM_SNAPSHOT_SIZE);
}

bool MpWorkings::SendRttCalcRequest()
{
  if (!IsSetup() || (localPlayer != 0 && !link->HasPlayer(0)))
    return false;
  uint8_t stamp[MPM_RTT_SIZE];
  const uint32_t now = RttStamp();
  std::memcpy(stamp, &now, 4);  // our own byte order: only we read it back
  return SendMessageToOpponent(MPM_RTT_CALC_REQUEST, stamp, sizeof stamp);
}

// Returns the four stamp bytes untouched. The requester wrote them in its own byte order and reads
// them back the same way, so converting them here would spoil the measurement.
bool MpWorkings::SendRttCalcResponse(const uint8_t request[MPM_RTT_SIZE])
{
  return SendMessageToOpponent(MPM_RTT_CALC_RESPONSE, request, MPM_RTT_SIZE);
}

// ================================================================================================
// Receiving: checks
// ================================================================================================
bool MpWorkings::IncomingMessage(const uint8_t* data, size_t size)
{
  // The checks run from the outside in: size, envelope, addressing, length, id, then content. Each
  // one relies on those before it, so the payload is read only after its length is known to be
  // true.
  if (!data || size == 0)
  {
    DebugError(ENG_FN, "No data.");
    return false;
  }
  MpMatchEnvelope envelope;
  if (!MpMatchGetEnvelope(data, size, &envelope))
  {
    DebugError(ENG_FN, "Msg too small [%lu]", static_cast<unsigned long>(size));
    return false;
  }
  if (!IsSetup())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  const int id = envelope.id;
  if (envelope.to != localPlayer)
  {
    DebugError(ENG_FN, "Message %d not meant for our player [%d not %d]", id, envelope.to, localPlayer);
    return false;
  }
  // A sender of -1 is accepted as well as the opponent's number. With localPlayer 0, that means -1
  // and 1 pass, while 0 is refused.
  if (envelope.from != -1 && envelope.from != 1 - localPlayer)
  {
    DebugError(ENG_FN, "Message %d not from opponent (FPN: %d, LPN: %d).", id, envelope.from, localPlayer);
    return false;
  }
  // The length field must be the bytes that came: the dispatch never reads past what arrived.
  if (envelope.length != size - MPM_ENVELOPE_SIZE)
  {
    DebugError(ENG_FN, "Message %d length field %lu but %lu bytes came", id,
               static_cast<unsigned long>(envelope.length), static_cast<unsigned long>(size - MPM_ENVELOPE_SIZE));
    return false;
  }
  const int expected = MpMatchPayloadLength(id);
  if (expected == -2)
  {
    DebugError(ENG_FN, "Unknown message %d.", id);
    return false;
  }
  // An empty payload is passed on as null. Code for an id must therefore test the length before
  // reading, unless its fixed length is above 0.
  const uint8_t* payload = envelope.length ? data + MPM_ENVELOPE_SIZE : nullptr;
  // BAT_TEXTURE has an expected length of -1 and skips this test. PayloadProblem checks it against
  // its own count instead.
  if (expected >= 0 && envelope.length != uint32_t(expected))
  {
    // A bat design of a wrong length still tells the screen who sent it, when its name fits.
    if (id == MPM_BAT_DESIGN && envelope.length >= 8 + MPM_NAME_CHARS)
    {
      // The name sits at offset 8, behind the version and the control block. The array starts
      // zeroed, which terminates the copied text, and the null design tells the game that only
      // name and version are known.
      char name[MPM_NAME_CHARS + 1] = "";
      std::memcpy(name, payload + 8, MPM_NAME_CHARS - 1);
      game->IncomingBatDesign(name, MpWireGetU32(payload), nullptr);
    }
    DebugError(ENG_FN, "Invalid %s message [size %lu not %lu]", GetIdStr(id),
               static_cast<unsigned long>(envelope.length), static_cast<unsigned long>(expected));
    return false;
  }
  if (const char* problem = PayloadProblem(id, payload, envelope.length))
  {
    DebugError(ENG_FN, "Refused %s message: bad %s", GetIdStr(id), problem);
    return false;
  }
  // Reached only by a message that passed every check. PlayerLeft uses this flag to decide whether
  // a departure awards the match.
  if (!opponentReadyLogged)
  {
    opponentReadyLogged = 1;
    DebugInfo("Opponent ready.");
  }
  Dispatch(id, payload, envelope.length);
  return true;
}

// Returns null when the payload may be dispatched, else a short reason for the log. Fixed lengths
// were tested by the caller, so those cases read at fixed offsets, and ids without a case here
// need no more than that length test.
const char* MpWorkings::PayloadProblem(int id, const uint8_t* payload, uint32_t length)
{
  MpControlBlock block;
  switch (id)
  {
  case MPM_BAT_TEXTURE:
    // The minimum length has to be tested first: the count is read at offset 4, and the unsigned
    // subtraction would wrap for a payload shorter than 8.
    if (length < MPM_BAT_TEXTURE_HEADER || MpWireGetU32(payload + 4) != length - MPM_BAT_TEXTURE_HEADER)
      return "texture length";
    if (length - MPM_BAT_TEXTURE_HEADER > MPM_MAX_TEXTURE_COMPRESSED)
      return "texture size";
    return nullptr;
  case MPM_START_PRESS:
    std::memcpy(&block, payload, 4);
    // Only the host's start press names the first server; a guest that claims to host is refused.
    if (block.host != 0 && block.host != 1)
      return "host flag";
    if (block.host == 1 && localPlayer == 0)
      return "host flag";
    return nullptr;
  case MPM_OBJ_POS_AND_ROT:
  {
    MpPosRotMsg msg;
    MpMatchGetPosRot(payload, &msg);
    return MpMatchPosRotProblem(msg);
  }
  case MPM_CONDENSED_BALL_PATH:
  {
    std::memcpy(&block, payload, 4);
    if (const char* problem = MpMatchControlProblem(block))
      return problem;
    BallPathHeader header;
    MpMatchGetPathHeader(payload + 4, &header);
    if (!BallPathHeaderIsValid(&header, game->Match()->logId))
      return "path header";
    GameVariables vars;
    MpMatchGetVariables(payload + 4 + sizeof(BallPathHeader), &vars);
    return MpMatchVariablesProblem(vars);
  }
  case MPM_POINT_OVER:
  {
    std::memcpy(&block, payload, 4);
    if (const char* problem = MpMatchControlProblem(block))
      return problem;
    GameVariables vars;
    MpMatchGetVariables(payload + 4, &vars);
    if (const char* problem = MpMatchVariablesProblem(vars))
      return problem;
    // The replay flag may be 0 or 1 and the game-won value 0 to 2.
    if (payload[266] > 1)
      return "replay flag";
    if (payload[267] > 2)
      return "game won";
    return nullptr;
  }
  case MPM_STATE_SNAPSHOT:
  {
    MpStateSnapshotInfo info;
    BallPathHeader header;
    MpMatchGetSnapshotInfo(payload, &info, &header);
    if (const char* problem = MpMatchSnapshotProblem(info))
      return problem;
    // The header is tested only when pathTick is 0 or more, so code that receives the snapshot may
    // rely on the header only in that case.
    if (info.vars.pathTick >= 0 && !BallPathHeaderIsValid(&header, game->Match()->logId))
      return "path header";
    return nullptr;
  }
  default:
    return nullptr;
  }
}

// ================================================================================================
// Receiving: dispatch (every payload has passed its checks)
// ================================================================================================
void MpWorkings::Dispatch(int id, const uint8_t* payload, uint32_t length)
{
  switch (id)
  {
  case MPM_BAT_DESIGN_REQUEST:
    if (batExchangeStage <= 1)
    {
      batExchangeStage = 1;
      SendBatDesign();
    }
    // The opponent's request shows its session listens now: our own first request may have come before
    // it did (a guest drops everything until the host's first message of the session), and would be
    // asked again only at the next set-up request, seconds later. Asked again at once, one time.
    if (control->vars.state == MPC_WAITING_FOR_BAT_DESIGN && !batDesignAskedAgain)
    {
      // The flag limits this to one extra request per exchange. Without it, two waiting games
      // could keep answering each request with another.
      batDesignAskedAgain = 1;
      SendBatDesignRequest();
    }
    break;
  case MPM_BAT_DESIGN:
  {
    MpBatDesignMsg msg;
    MpMatchGetBatDesign(payload, &msg);
    game->IncomingBatDesign(msg.name, msg.version, &msg.design);
    break;
  }
  case MPM_BAT_TEXTURE_REQUEST:
    // The texture is served only in this state. The sent flag is set after a successful send, so a
    // failed one is repeated at the next request, while a request after a success sends nothing.
    if (control->vars.state == MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE)
    {
      batExchangeStage = 2;
      if (!batTextureSent && SendBatTexture())
        batTextureSent = 1;
    }
    break;
  case MPM_BAT_TEXTURE:
  {
    unsigned size = 0;
    char* tga = QZDecompressData(payload + 8, length - 8, &size);
    if (!tga)
    {
      DebugError(ENG_FN, "Decompression problem.");
      break;
    }
    // The decompressed buffer is freed right after this call, so the game must finish with the
    // bytes or copy them before it returns.
    game->IncomingBatTexture(reinterpret_cast<const uint8_t*>(tga), size);
    EngFree(tga, 0, "MpWorkings::IncomingMessage");
    break;
  }
  case MPM_GOT_BAT_TEXTURE_OK:
    game->OpponentGotBatTexture();
    break;
  case MPM_DETAILS_REQUEST:
    if (batExchangeStage <= 3 && control->vars.state != MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE)
    {
      batExchangeStage = 3;
      SendDetails();
    }
    break;
  case MPM_DETAILS:
  {
    MpDetailsMsg msg;
    MpMatchGetDetails(payload, &msg);
    game->IncomingDetails(msg);
    break;
  }
  case MPM_START_PRESS:
  {
    MpControlBlock block;
    std::memcpy(&block, payload, 4);
    // Only a host's press carries the server, and it is set before StartPress so that the start
    // already sees it. A guest's press leaves the server alone.
    if (block.host == 1)
    {
      if (block.startServer < 0)
        DebugError(ENG_FN, "Start press recieved from host with invalid server");
      control->SetServer(block.startServer);
    }
    game->StartPress();
    break;
  }
  case MPM_PAUSE:
    step->OpponentPaused();
    break;
  case MPM_RESUME:
    game->OpponentResume();
    break;
  case MPM_PLAY_AGAIN:
    game->OpponentPlayAgain();
    break;
  case MPM_PAUSE_END_GAME:
    game->OpponentEndedGame();
    break;
  case MPM_OBJ_POS_AND_ROT:
  {
    MpPosRotMsg msg;
    MpMatchGetPosRot(payload, &msg);
    step->IncomingObjPosAndRot(msg);
    break;
  }
  case MPM_CONDENSED_BALL_PATH:
  {
    BallPathHeader header;
    GameVariables vars;
    MpMatchGetPathHeader(payload + 4, &header);
    MpMatchGetVariables(payload + 4 + sizeof(BallPathHeader), &vars);
    step->IncomingBallPath(header, vars);
    control->GotPlayMessage();
    break;
  }
  case MPM_POINT_OVER:
  {
    GameVariables vars;
    MpMatchGetVariables(payload + 4, &vars);
    // Without a play the result itself is dropped, but the message still counts as a play message
    // below.
    if (Play* play = game->Match()->play)
      play->MpIncomingPointOver(&vars, char(payload[266]), char(payload[267]));
    control->GotPlayMessage();
    break;
  }
  case MPM_READY_REQUEST:
    SendReady();
    control->GotReadyRequest();
    break;
  case MPM_READY:
    control->GotReady();
    control->GotPlayMessage();
    break;
  case MPM_STATE_SNAPSHOT_REQUEST:
  {
    const double now = EngMainGetTime();
    if (now - lastSnapshotAnswer < kSnapshotAnswerGap)
    {
      DebugError(ENG_FN, "Snapshot request ignored: one was answered %.2f s ago", now - lastSnapshotAnswer);
      break;
    }
    // Stamped before the send, so an attempt that fails also uses up the one-second gap.
    lastSnapshotAnswer = now;
    if (SendStateSnapshot())
      ++snapshotsSent;
    break;
  }
  case MPM_STATE_SNAPSHOT:
  {
    MpStateSnapshotInfo info;
    BallPathHeader header;
    // Takes only the info and the path header from the payload. The frames behind them are not
    // read in this case.
    MpMatchGetSnapshotInfo(payload, &info, &header);
    control->GotPlayMessage();
    control->IncomingStateSnapshot(info, header);
    control->GotPlayMessage();
    break;
  }
  case MPM_RTT_CALC_REQUEST:
  {
    const double now = EngMainGetTime();
    // The window starts with a request, not on a clock second. Requests at 5.0, 5.3, 5.6 and 6.0 s
    // give two answers, one silent drop, and an answer that opens a new window.
    if (now - rttWindowStart >= 1.0)
    {
      rttWindowStart = now;
      rttWindowCount = 0;
    }
    if (rttWindowCount >= kRttAnswersPerSecond)
      break;
    ++rttWindowCount;
    if (SendRttCalcResponse(payload))
      ++rttResponsesSent;
    break;
  }
  case MPM_RTT_CALC_RESPONSE:
    GotRttTimeReponseMessage(payload);
    break;
  default:
    break;
  }
}

// ================================================================================================
// Round trip
// ================================================================================================
uint32_t MpWorkings::RttStamp()
{
  // Folds the clock into its last 100 s by subtracting ever smaller steps, which keeps the loops
  // short. 12,345.5 s becomes 2,345.5, then 345.5, then 45.5, and the stamp is 45,500 ms.
  double t = EngMainGetTime();
  while (t > 10000.0)
    t -= 10000.0;
  while (t > 1000.0)
    t -= 1000.0;
  while (t > 100.0)
    t -= 100.0;
  return uint32_t(t * 1000.0);
}

void MpWorkings::GotRttTimeReponseMessage(const uint8_t response[MPM_RTT_SIZE])
{
  uint32_t sent;
  std::memcpy(&sent, response, 4);
  // The stamps count the milliseconds of the clock's last 100 s: an answer that crossed a wrap is
  // measured across it. A stamp outside that range, or a round trip of 10 s or more, is no sample.
  const uint32_t d = sent < kRttWrap ? (RttStamp() + kRttWrap - sent) % kRttWrap : kRttWrap;
  // Both flags are raised before the size test, so a reader can find them set while rtt is -1. The
  // samples and the average then still hold their earlier values.
  rttValid = 1;
  rttNew = 1;
  if (d >= kRttLarge)
  {
    DebugInfo("Extra large rtt: %lu", static_cast<unsigned long>(d));
    rtt = -1;
    return;
  }
  rtt = int(d);
  // Shifts the last four samples down by one, and a slot without a positive value takes the new
  // one. From empty slots, 40 ms fills all four and averages 40; a following 80 gives 40, 40, 40,
  // 80 and an average of 50.
  for (int i = 0; i < 3; ++i)
    rttSamples[i] = rttSamples[i + 1] > 0 ? rttSamples[i + 1] : rtt;
  rttSamples[3] = rtt;
  for (int& s : rttSamples)
    if (s <= 0)
      s = rtt;
  rttAverage = (rttSamples[0] + rttSamples[1] + rttSamples[2] + rttSamples[3]) / 4;
}
