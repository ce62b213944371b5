// MpMatchWire.cpp - the in-match messages' bytes (MpMatchWire.h).
//
// Sections: ids and lengths | envelope | scalars | records | snapshot | checks
#include "MpMatchWire.h"

#include "MpNetWire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// ================================================================================================
// Ids and lengths
// ================================================================================================
namespace
{
// One row per message id, found by position: row i belongs to id MPM_FIRST_ID + i, so a new id
// needs its row at the same place in the order.
struct IdRow
{
  int length;  // -1: 8 + N
  const char* name;
};
const IdRow kIds[MPM_LAST_ID - MPM_FIRST_ID + 1] = {
  {0, "BAT_DESIGN_REQUEST"},
  {int(MPM_BAT_DESIGN_SIZE), "BAT_DESIGN"},
  {0, "BAT_TEXTURE_REQUEST"},
  {-1, "BAT_TEXTURE"},
  {0, "GOT_BAT_TEXTURE_OK"},
  {0, "DETAILS_REQUEST"},
  {int(MPM_DETAILS_SIZE), "DETAILS"},
  {4, "START_PRESS"},
  {4, "PAUSE"},
  {4, "RESUME"},
  {4, "PLAY_AGAIN"},
  {4, "PAUSE_END_GAME"},
  {int(MPM_POS_ROT_SIZE), "OBJ_POS_AND_ROT"},
  {int(MPM_BALL_PATH_SIZE), "CONDENSED_BALL_PATH"},
  {int(MPM_POINT_OVER_SIZE), "POINT_OVER"},
  {4, "READY_REQUEST"},
  {4, "READY"},
  {0, "STATE_SNAPSHOT_REQUEST"},
  {int(MPM_SNAPSHOT_SIZE), "??"},  // the snapshot has no log text of its own
  {int(MPM_RTT_SIZE), "RTT_CALC_REQUEST"},
  {int(MPM_RTT_SIZE), "RTT_CALC_RESPONSE"},
};
}  // namespace

int MpMatchPayloadLength(int id)
{
  // -2 keeps an unknown id apart from -1, which marks a known message of variable length, and from
  // 0, a known message without payload.
  if (id < MPM_FIRST_ID || id > MPM_LAST_ID)
    return -2;
  return kIds[id - MPM_FIRST_ID].length;
}

const char* MpMatchIdName(int id)
{
  if (id < MPM_FIRST_ID || id > MPM_LAST_ID)
    return "??";
  return kIds[id - MPM_FIRST_ID].name;
}

// ================================================================================================
// Envelope
// ================================================================================================
void MpMatchPutEnvelope(uint8_t* out, const MpMatchEnvelope& envelope)
{
  // Clears whatever part of the envelope the fields below do not fill: three single bytes, then
  // the length at 3..6, which is not aligned to four.
  std::memset(out, 0, MPM_ENVELOPE_SIZE);
  out[0] = uint8_t(envelope.from);
  out[1] = uint8_t(envelope.to);
  out[2] = envelope.id;
  MpWirePutU32(out + 3, envelope.length);
}

bool MpMatchGetEnvelope(const uint8_t* data, size_t size, MpMatchEnvelope* out)
{
  // A block too short for an envelope leaves out untouched, so its fields mean something only
  // after true.
  if (!data || size < MPM_ENVELOPE_SIZE)
    return false;
  out->from = int8_t(data[0]);
  out->to = int8_t(data[1]);
  out->id = data[2];
  out->length = MpWireGetU32(data + 3);
  return true;
}

// ================================================================================================
// Scalars
// ================================================================================================
void MpMatchPutFloat(uint8_t* out, float value)
{
  uint32_t bits;
  // Copies the bit pattern instead of converting the value, so the float passes through the same
  // byte-order routine as an integer and comes back bit for bit.
  std::memcpy(&bits, &value, 4);
  MpWirePutU32(out, bits);
}

float MpMatchGetFloat(const uint8_t* in)
{
  const uint32_t bits = MpWireGetU32(in);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void MpMatchPutVector(uint8_t* out, const EngVector& v)
{
  MpMatchPutFloat(out, v.x);
  MpMatchPutFloat(out + 4, v.y);
  MpMatchPutFloat(out + 8, v.z);
}

EngVector MpMatchGetVector(const uint8_t* in)
{
  return {MpMatchGetFloat(in), MpMatchGetFloat(in + 4), MpMatchGetFloat(in + 8)};
}

namespace
{
void PutI32(uint8_t* out, int32_t v) { MpWirePutU32(out, uint32_t(v)); }
int32_t GetI32(const uint8_t* in) { return int32_t(MpWireGetU32(in)); }

// The block is four single-byte fields, so it needs no byte-order conversion; a wider field added
// to it would.
void PutControl(uint8_t* out, const MpControlBlock& c) { std::memcpy(out, &c, 4); }
MpControlBlock GetControl(const uint8_t* in)
{
  MpControlBlock c;
  std::memcpy(&c, in, 4);
  return c;
}

// A fixed text field: written terminated (the rest zero), read and terminated here.
void PutName(uint8_t* out, const char* name)
{
  std::memset(out, 0, MPM_NAME_CHARS);
  // Leaves room for the terminator: a name of MPM_NAME_CHARS characters or more loses its end. The
  // clearing above supplies the zero and keeps old buffer contents out of the message.
  const size_t n = strnlen(name, MPM_NAME_CHARS - 1);
  std::memcpy(out, name, n);
}
void GetName(const uint8_t* in, char (&name)[MPM_NAME_CHARS + 1])
{
  std::memcpy(name, in, MPM_NAME_CHARS);
  // Overwrites the last byte of the field, which a sender using PutName has left zero anyway. A
  // field filled to the end therefore still gives a terminated string, one character shorter.
  name[MPM_NAME_CHARS - 1] = 0;
  name[MPM_NAME_CHARS] = 0;
}

// The five vectors of an Object (position, rotation, velocity, spin, spin angles) at 0..59 and its kind
// at 124; the matrix (60..123) is the caller's.
void PutObjectFields(uint8_t* out, const Object& o)
{
  // The order here is the wire order and must match GetObjectFields. Vector i lands at 12 * i, so
  // velocity (i = 2) is at 24..35 and the spin angles end at 59, just before the matrix.
  const EngVector* v[] = {&o.position, &o.rotation, &o.velocity, &o.spin, &o.spinAngles};
  for (int i = 0; i < 5; ++i)
    MpMatchPutVector(out + 12 * i, *v[i]);
  PutI32(out + 124, o.kind);
}
void GetObjectFields(const uint8_t* in, Object* o)
{
  EngVector* v[] = {&o->position, &o->rotation, &o->velocity, &o->spin, &o->spinAngles};
  for (int i = 0; i < 5; ++i)
    *v[i] = MpMatchGetVector(in + 12 * i);
  o->kind = GetI32(in + 124);
}
constexpr size_t kMatrixOffset = 60;
// The wire offsets are those of Object in memory, because the path header is first copied raw and
// then overwritten field by field. If Object's layout changes, the build stops here.
static_assert(offsetof(Object, matrix) == kMatrixOffset && offsetof(Object, kind) == 124);
}  // namespace

// ================================================================================================
// Records
// ================================================================================================
void MpMatchPutBatDesign(uint8_t out[MPM_BAT_DESIGN_SIZE], const MpBatDesignMsg& msg)
{
  // The design has gaps after its two single-byte fields (bytes 1..3 and 9..11 from d); clearing
  // first makes them zero instead of leftover memory.
  std::memset(out, 0, MPM_BAT_DESIGN_SIZE);
  MpWirePutU32(out, msg.version);
  PutControl(out + 4, msg.control);
  PutName(out + 8, msg.name);
  // Version takes 0..3, control 4..7 and the name 8..27, so the design starts at 28. Its ten
  // values start 12 bytes further, at 40, and the last one ends at 79.
  uint8_t* d = out + 28;
  d[0] = msg.design.model;
  MpMatchPutFloat(d + 4, msg.design.rotation);
  d[8] = msg.design.surface;
  for (int i = 0; i < 10; ++i)
    MpMatchPutFloat(d + 12 + 4 * i, msg.design.values[i]);
}

void MpMatchGetBatDesign(const uint8_t in[MPM_BAT_DESIGN_SIZE], MpBatDesignMsg* msg)
{
  msg->version = MpWireGetU32(in);
  msg->control = GetControl(in + 4);
  GetName(in + 8, msg->name);
  const uint8_t* d = in + 28;
  msg->design.model = d[0];
  msg->design.rotation = MpMatchGetFloat(d + 4);
  msg->design.surface = d[8];
  for (int i = 0; i < 10; ++i)
    msg->design.values[i] = MpMatchGetFloat(d + 12 + 4 * i);
}

void MpMatchPutDetails(uint8_t out[MPM_DETAILS_SIZE], const MpDetailsMsg& msg)
{
  PutControl(out, msg.control);
  PutName(out + 4, msg.name);
  // Ten settings of one byte each, sent from offset 24 in this order. The list in
  // MpMatchGetDetails must keep the same order; the size assertion notices a changed count here
  // but not two swapped entries.
  const uint8_t bytes[] = {msg.gameSpeed, msg.pointsPerGame, msg.instantReplay, msg.forceField, msg.controlMode,
                           msg.showIndicators, msg.inputKind, msg.level, msg.networkLevel, msg.batSync};
  static_assert(sizeof bytes == MPM_DETAILS_SIZE - 24);
  std::memcpy(out + 24, bytes, sizeof bytes);
}

void MpMatchGetDetails(const uint8_t in[MPM_DETAILS_SIZE], MpDetailsMsg* msg)
{
  msg->control = GetControl(in);
  GetName(in + 4, msg->name);
  // Pointers in the sender's order, so byte 24 + i goes to entry i; instantReplay, entry 2, is
  // read from byte 26.
  uint8_t* fields[] = {&msg->gameSpeed, &msg->pointsPerGame, &msg->instantReplay, &msg->forceField,
                       &msg->controlMode, &msg->showIndicators, &msg->inputKind, &msg->level,
                       &msg->networkLevel, &msg->batSync};
  for (size_t i = 0; i < std::size(fields); ++i)
    *fields[i] = in[24 + i];
}

void MpMatchPutPosRot(uint8_t out[MPM_POS_ROT_SIZE], const MpPosRotMsg& msg)
{
  MpMatchPutVector(out, msg.position);
  MpMatchPutVector(out + 12, msg.rotation);
  // The frame number sits between the two vectors (0..23) and the indicators, which start at 28
  // with four bytes each.
  PutI32(out + 24, msg.frame);
  for (int i = 0; i < MPM_INDICATORS; ++i)
    MpMatchPutFloat(out + 28 + 4 * i, msg.indicators[i]);
}

void MpMatchGetPosRot(const uint8_t in[MPM_POS_ROT_SIZE], MpPosRotMsg* msg)
{
  msg->position = MpMatchGetVector(in);
  msg->rotation = MpMatchGetVector(in + 12);
  msg->frame = GetI32(in + 24);
  for (int i = 0; i < MPM_INDICATORS; ++i)
    msg->indicators[i] = MpMatchGetFloat(in + 28 + 4 * i);
}

void MpMatchPutPathHeader(uint8_t out[sizeof(BallPathHeader)], const BallPathHeader& h)
{
  // Bytes first (kind, hitter, event codes at 202..232, the start matrix raw), then the converted fields.
  std::memcpy(out, &h, sizeof h);
  PutI32(out, h.frameCount);
  // The start object fills 4..131, its kind at 128..131. The two single bytes at 132 and 133
  // follow, which is why endFrame sits at 134, off a four-byte boundary.
  PutObjectFields(out + 4, h.start);
  PutI32(out + 134, h.endFrame);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&h);
  for (int i = 0; i < 16; ++i)  // the ten bounce frames and the six further event frames
  {
    EngInt32 v;
    // Goes through memcpy because 138 + 4 * i is never a multiple of four, so reading an integer
    // through a pointer there would be a misaligned access. The sixteen values fill 138..201.
    std::memcpy(&v, raw + 138 + 4 * i, 4);
    PutI32(out + 138 + 4 * i, v);
  }
  MpMatchPutVector(out + 233, h.serveBouncePosition);
  MpMatchPutVector(out + 245, h.firstBouncePosition);
  MpMatchPutVector(out + 257, h.startPosition);
}

void MpMatchGetPathHeader(const uint8_t in[sizeof(BallPathHeader)], BallPathHeader* h)
{
  // Brings in the single bytes and the start matrix; every wider field is then decoded from in,
  // not from the copy, so the order of the later steps does not matter.
  std::memcpy(h, in, sizeof *h);
  h->frameCount = GetI32(in);
  Object start = h->start;  // keeps the raw matrix
  GetObjectFields(in + 4, &start);
  // Puts the object back whole: decoded vectors and kind, with the matrix that came in the raw
  // copy.
  h->start = start;
  h->endFrame = GetI32(in + 134);
  uint8_t* raw = reinterpret_cast<uint8_t*>(h);
  for (int i = 0; i < 16; ++i)
  {
    const EngInt32 v = GetI32(in + 138 + 4 * i);
    std::memcpy(raw + 138 + 4 * i, &v, 4);
  }
  h->serveBouncePosition = MpMatchGetVector(in + 233);
  h->firstBouncePosition = MpMatchGetVector(in + 245);
  h->startPosition = MpMatchGetVector(in + 257);
}

namespace
{
// The GameVariables fields wider than a byte, by offset: 4-byte integers and floats travel alike.
struct WordRun
{
  uint16_t offset;
  uint16_t words;
};
// Must follow the layout of GameVariables: a wider field missing here would travel in the sender's
// memory order. Bytes between runs, such as 0..11, 32..35 and 252..253, go by the raw copy alone.
// The 45 words are 15 vectors of 3 floats, 180 bytes from 52, ending at 231.
const WordRun kVariableWords[] = {
  {12, 2}, {20, 2}, {28, 1}, {36, 2}, {48, 1},
  {52, 45},  // the fifteen vectors 52..231
  {232, 2}, {240, 2}, {248, 1}, {254, 2},
};
}  // namespace

void MpMatchPutVariables(uint8_t out[sizeof(GameVariables)], const GameVariables& vars)
{
  // The raw copy supplies the single-byte fields; the loop then rewrites the listed words in wire
  // order, so it has to run second.
  std::memcpy(out, &vars, sizeof vars);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&vars);
  for (const WordRun& run : kVariableWords)
    for (int w = 0; w < run.words; ++w)
    {
      uint32_t v;
      // The last run starts at 254, which is not a multiple of four, so words are moved by memcpy
      // and not through a uint32_t pointer.
      std::memcpy(&v, raw + run.offset + 4 * w, 4);
      MpWirePutU32(out + run.offset + 4 * w, v);
    }
}

void MpMatchGetVariables(const uint8_t in[sizeof(GameVariables)], GameVariables* vars)
{
  std::memcpy(vars, in, sizeof *vars);
  uint8_t* raw = reinterpret_cast<uint8_t*>(vars);
  for (const WordRun& run : kVariableWords)
    for (int w = 0; w < run.words; ++w)
    {
      const uint32_t v = MpWireGetU32(in + run.offset + 4 * w);
      std::memcpy(raw + run.offset + 4 * w, &v, 4);
    }
}

void MpMatchPutPathObject(uint8_t out[sizeof(Object)], const Object& object)
{
  // A path frame's matrix is not sent: its 64 bytes go out as zeros, and MpMatchGetPathObject
  // ignores them. The start object in the path header differs, as its matrix does travel.
  std::memset(out + kMatrixOffset, 0, sizeof(EngMatrix));
  PutObjectFields(out, object);
}

void MpMatchGetPathObject(const uint8_t in[sizeof(Object)], Object* object)
{
  *object = Object();
  // Fills only the vectors and the kind; the matrix keeps what a newly constructed Object has.
  GetObjectFields(in, object);
}

// ================================================================================================
// Snapshot
// ================================================================================================
namespace
{
constexpr uint32_t kFramesOffset = MPM_SNAPSHOT_PATH_OFFSET + sizeof(BallPathHeader);
// The tail, two frame numbers of four bytes each, follows the space for the largest path, so its
// place does not depend on how many frames a path really has.
constexpr uint32_t kTailOffset = kFramesOffset + BALL_PATH_MAX_FRAMES * sizeof(Object);
}  // namespace

void MpMatchPutSnapshot(uint8_t* out, const MpStateSnapshotInfo& info, const BallPath& path)
{
  out[0] = info.gameState;
  MpWirePutU32(out + 1, info.screen);
  // The variables take 262 bytes, 5..266, which puts the control block at 267..270. A change in
  // the size of GameVariables moves everything after it, here and in MpMatchGetSnapshotInfo.
  MpMatchPutVariables(out + 5, info.vars);
  PutControl(out + 267, info.control);
  MpMatchPutPathHeader(out + MPM_SNAPSHOT_PATH_OFFSET, path.header);
  // Writes every frame slot, also those past header.frameCount, so out must hold the full
  // MPM_SNAPSHOT_SIZE.
  for (int i = 0; i < BALL_PATH_MAX_FRAMES; ++i)
    MpMatchPutPathObject(out + kFramesOffset + i * sizeof(Object), path.frames[i]);
  PutI32(out + kTailOffset, info.currentFrame);
  PutI32(out + kTailOffset + 4, info.secondIndex);
}

// Reads everything but the frames, so a caller can look at the info and the header before
// MpMatchGetSnapshotFrames overwrites a path. Nothing is checked here; in must hold a whole
// snapshot.
void MpMatchGetSnapshotInfo(const uint8_t* in, MpStateSnapshotInfo* info, BallPathHeader* header)
{
  info->gameState = in[0];
  info->screen = MpWireGetU32(in + 1);
  MpMatchGetVariables(in + 5, &info->vars);
  info->control = GetControl(in + 267);
  MpMatchGetPathHeader(in + MPM_SNAPSHOT_PATH_OFFSET, header);
  info->currentFrame = GetI32(in + kTailOffset);
  info->secondIndex = GetI32(in + kTailOffset + 4);
}

void MpMatchGetSnapshotFrames(const uint8_t* in, BallPath* path)
{
  // Replaces all BALL_PATH_MAX_FRAMES frames and leaves path->header alone; the header comes from
  // MpMatchGetSnapshotInfo.
  for (int i = 0; i < BALL_PATH_MAX_FRAMES; ++i)
    MpMatchGetPathObject(in + kFramesOffset + i * sizeof(Object), &path->frames[i]);
}

// ================================================================================================
// Checks
// ================================================================================================
namespace
{
// No place of the room and no speed or spin of a ball is anywhere near this large.
constexpr float kValueLimit = 100000.0f;
// The finite test refuses NaN and both infinities; the limit itself still passes, on either side
// of zero.
bool Ok(float v) { return std::isfinite(v) && std::fabs(v) <= kValueLimit; }
bool Ok(const EngVector& v) { return Ok(v.x) && Ok(v.y) && Ok(v.z); }
bool Player(char p) { return p == 0 || p == 1; }
}  // namespace

// Like the other checks below, returns null when the message passes, otherwise a short name for
// the first thing that failed.
const char* MpMatchPosRotProblem(const MpPosRotMsg& msg)
{
  // A bat stays inside the room (the largest room is a few tens of metres).
  constexpr float kRoom = 50.0f;
  const EngVector& p = msg.position;
  // Ok comes first because a NaN compares false with kRoom and would slip past the three range
  // tests. Each axis is tested by itself, from -50 to 50 inclusive.
  if (!Ok(p) || std::fabs(p.x) > kRoom || std::fabs(p.y) > kRoom || std::fabs(p.z) > kRoom)
    return "position";
  if (!Ok(msg.rotation))
    return "rotation";
  for (float v : msg.indicators)
    if (!Ok(v))
      return "indicator";
  return nullptr;
}

const char* MpMatchVariablesProblem(const GameVariables& v)
{
  if (v.phase < MATCH_PHASE_NONE || v.phase > MATCH_PHASE_RALLY)
    return "phase";
  // All four must be 0 or 1; a value such as -1 for nobody is refused too.
  if (!Player(v.server) || !Player(v.nextHitter) || !Player(v.lastHitter) || !Player(v.lastToucher))
    return "player index";
  for (int p = 0; p < 2; ++p)
    if (v.points[p] < 0 || v.points[p] > 99 || v.games[p] < 0 || v.games[p] > 99)
      return "score";
  // The same fifteen vectors that travel as words 52..231; one added to GameVariables needs an
  // entry here to be checked.
  const EngVector vectors[] = {v.shotInput[0], v.shotInput[1], v.spinInput[0], v.spinInput[1], v.lastBounce,
                              v.lastBounceSide[0], v.lastBounceSide[1], v.reserved[0], v.reserved[1],
                              v.hitPosition[0], v.hitPosition[1], v.hitSpin, v.hitSpin2, v.hitInput[0],
                              v.hitInput[1]};
  for (const EngVector& vec : vectors)
    if (!Ok(vec))
      return "vector";
  for (int p = 0; p < 2; ++p)
    if (!Ok(v.ffAmount[p]) || !Ok(v.edgeAmount[p]))
      return "float";
  return nullptr;
}

const char* MpMatchControlProblem(const MpControlBlock& c)
{
  if (c.host != 0 && c.host != 1)
    return "host flag";
  // The bounds are the first and last values of MpControlState, and those below of MpPlayState, so
  // a new enumerator at the end needs its limit raised or its messages are refused.
  if (c.state < 0 || c.state > 10)
    return "state";
  if (c.playState < 0 || c.playState > 7)
    return "play state";
  // -1 is allowed as well as the two players: it stands for a server not drawn yet.
  if (c.startServer < -1 || c.startServer > 1)
    return "start server";
  return nullptr;
}

const char* MpMatchSnapshotProblem(const MpStateSnapshotInfo& info)
{
  constexpr uint32_t kMatchScreens[] = {EngFourCC("tmPG"), EngFourCC("tmPU"), EngFourCC("tmGO")};
  if (info.gameState != 3 && info.gameState != 6)
    return "game state";
  // The screen counts only in game state 6, where it must be one of the three listed; in state 3
  // any screen value passes.
  if (info.gameState == 6 && std::find(std::begin(kMatchScreens), std::end(kMatchScreens), info.screen) ==
                               std::end(kMatchScreens))
    return "screen";
  if (const char* problem = MpMatchVariablesProblem(info.vars))
    return problem;
  if (const char* problem = MpMatchControlProblem(info.control))
    return problem;
  // Both ends are inclusive: -1 lies before the first frame and BALL_PATH_MAX_FRAMES one past the
  // last, so a value that passes is not always an index into path.frames.
  if (info.currentFrame < -1 || info.currentFrame > BALL_PATH_MAX_FRAMES || info.secondIndex < -1 ||
      info.secondIndex > BALL_PATH_MAX_FRAMES)
    return "path frame";
  return nullptr;
}
