// MpMatchWire.h - the bytes of the in-match messages between two games: the 23-byte envelope, the
// message ids with their exact payload lengths, the byte-order conversion of every record they carry,
// the state snapshot record, and the checks a received record must pass before the match uses it.
//
// Everything here is pure: no state, no log. MpWorkings (MpWorkings.h) sends and dispatches; these
// functions build and read. Integers wider than a byte travel big-endian; a float travels as its IEEE
// bit pattern big-endian; a vector is three floats. The ball's world matrix in a path header travels
// raw (host order); the matrices of the snapshot's path frames travel as zero.
//
// Sections: ids and lengths | envelope | records in network order | checks of received records
#pragma once

#include "BallPath.h"
#include "GameVariables.h"

#include <cstddef>
#include <cstdint>

// ---- Ids and lengths -----------------------------------------------------------------------------
enum _MpMatchMsgId : uint8_t
{
  MPM_BAT_DESIGN_REQUEST = 11,
  MPM_BAT_DESIGN = 12,
  MPM_BAT_TEXTURE_REQUEST = 13,
  MPM_BAT_TEXTURE = 14,
  MPM_GOT_BAT_TEXTURE_OK = 15,
  MPM_DETAILS_REQUEST = 16,
  MPM_DETAILS = 17,
  MPM_START_PRESS = 18,
  MPM_PAUSE = 19,
  MPM_RESUME = 20,
  MPM_PLAY_AGAIN = 21,
  MPM_PAUSE_END_GAME = 22,
  MPM_OBJ_POS_AND_ROT = 23,
  MPM_CONDENSED_BALL_PATH = 24,
  MPM_POINT_OVER = 25,
  MPM_READY_REQUEST = 26,
  MPM_READY = 27,
  MPM_STATE_SNAPSHOT_REQUEST = 28,
  MPM_STATE_SNAPSHOT = 29,
  MPM_RTT_CALC_REQUEST = 30,
  MPM_RTT_CALC_RESPONSE = 31,
};
constexpr int MPM_FIRST_ID = 11;
constexpr int MPM_LAST_ID = 31;

constexpr uint32_t MPM_ENVELOPE_SIZE = 23;
constexpr uint32_t MPM_CONTROL_BLOCK_SIZE = 4;
constexpr uint32_t MPM_NETWORK_VERSION = 3000;  // version 3.0 x 1000
constexpr int MPM_NAME_CHARS = 20;
constexpr uint32_t MPM_BAT_DESIGN_SIZE = 80;
constexpr uint32_t MPM_BAT_TEXTURE_HEADER = 8;  // control block, N; N compressed bytes follow
constexpr uint32_t MPM_DETAILS_SIZE = 34;
constexpr uint32_t MPM_POS_ROT_SIZE = 48;
constexpr uint32_t MPM_BALL_PATH_SIZE = 535;
constexpr uint32_t MPM_POINT_OVER_SIZE = 268;
constexpr uint32_t MPM_RTT_SIZE = 4;
// A bat texture is a TGA of at most 512 x 512 x 4 bytes; its compressed form is refused above this.
constexpr uint32_t MPM_MAX_TEXTURE_COMPRESSED = 2u * 1024u * 1024u;

// The payload length an id must have: its fixed length, or -1 for BAT_TEXTURE (8 + N, checked against
// its own N), or -2 for an id that is not a match message. Ids that had no length test of their own
// (the requests and the bare control blocks) get 0 or 4 here: nothing else is ever sent for them.
int MpMatchPayloadLength(int id);
// The id's log text ("??" for ids without one, 29 included).
const char* MpMatchIdName(int id);

// ---- Envelope ------------------------------------------------------------------------------------
struct MpMatchEnvelope
{
  int8_t from = 0;
  int8_t to = 0;
  uint8_t id = 0;
  uint32_t length = 0;  // the length field
};
// Writes the 23 bytes (16 zero bytes at the end).
void MpMatchPutEnvelope(uint8_t* out, const MpMatchEnvelope& envelope);
// Reads the envelope of a whole received message; false when size < 23.
bool MpMatchGetEnvelope(const uint8_t* data, size_t size, MpMatchEnvelope* out);

// Control block: host flag, state, play state, start server (raw signed bytes).
struct MpControlBlock
{
  int8_t host = -1;
  int8_t state = 0;
  int8_t playState = 0;
  int8_t startServer = -1;
};
static_assert(sizeof(MpControlBlock) == 4);

// ---- Records in network order --------------------------------------------------------------------
void MpMatchPutFloat(uint8_t* out, float value);
float MpMatchGetFloat(const uint8_t* in);
void MpMatchPutVector(uint8_t* out, const EngVector& v);
EngVector MpMatchGetVector(const uint8_t* in);

// `_BatDesignMain` as it travels (52 bytes). The undefined bytes travel as zero.
struct MpBatDesignWire
{
  uint8_t model = 0;
  float rotation = 0.0f;  // radians
  uint8_t surface = 0;
  float values[10]{};     // model colour 3, model shine 4, light colour 3
};
constexpr uint32_t MPM_BAT_DESIGN_RECORD = 52;

struct MpBatDesignMsg
{
  uint32_t version = MPM_NETWORK_VERSION;
  MpControlBlock control;
  char name[MPM_NAME_CHARS + 1] = "";  // terminated here whatever arrived
  MpBatDesignWire design;
};
void MpMatchPutBatDesign(uint8_t out[MPM_BAT_DESIGN_SIZE], const MpBatDesignMsg& msg);
void MpMatchGetBatDesign(const uint8_t in[MPM_BAT_DESIGN_SIZE], MpBatDesignMsg* msg);

struct MpDetailsMsg
{
  MpControlBlock control;
  char name[MPM_NAME_CHARS + 1] = "";
  uint8_t gameSpeed = 0, pointsPerGame = 11, instantReplay = 0, forceField = 0, controlMode = 0,
          showIndicators = 1, inputKind = 0, level = 0, networkLevel = 0, batSync = 80;
};
void MpMatchPutDetails(uint8_t out[MPM_DETAILS_SIZE], const MpDetailsMsg& msg);
void MpMatchGetDetails(const uint8_t in[MPM_DETAILS_SIZE], MpDetailsMsg* msg);

constexpr int MPM_INDICATORS = 5;
struct MpPosRotMsg
{
  EngVector position{}, rotation{};
  int32_t frame = 0;
  float indicators[MPM_INDICATORS]{};
};
void MpMatchPutPosRot(uint8_t out[MPM_POS_ROT_SIZE], const MpPosRotMsg& msg);
void MpMatchGetPosRot(const uint8_t in[MPM_POS_ROT_SIZE], MpPosRotMsg* msg);

// Path header (269 bytes): the converted fields, the matrix raw.
void MpMatchPutPathHeader(uint8_t out[sizeof(BallPathHeader)], const BallPathHeader& header);
void MpMatchGetPathHeader(const uint8_t in[sizeof(BallPathHeader)], BallPathHeader* header);
// GameVariables (262 bytes).
void MpMatchPutVariables(uint8_t out[sizeof(GameVariables)], const GameVariables& vars);
void MpMatchGetVariables(const uint8_t in[sizeof(GameVariables)], GameVariables* vars);
// One path frame of the snapshot (128 bytes): five vectors and the kind converted, the matrix zero.
// Reading gives an identity matrix (the receiver's frames are drawn from their positions).
void MpMatchPutPathObject(uint8_t out[sizeof(Object)], const Object& object);
void MpMatchGetPathObject(const uint8_t in[sizeof(Object)], Object* object);

// The whole match state for recovery (id 29): 1,280,548 bytes on the wire.
constexpr uint32_t MPM_SNAPSHOT_PATH_OFFSET = 271;
constexpr uint32_t MPM_SNAPSHOT_SIZE = MPM_SNAPSHOT_PATH_OFFSET + sizeof(BallPathHeader) +
                                       BALL_PATH_MAX_FRAMES * sizeof(Object) + 8;
static_assert(MPM_SNAPSHOT_SIZE == 1280548, "the state snapshot is a 1,280,548-byte format");

// `_MpStateSnapshot` in host order. The path's frames stay with the caller (the match's path buffer):
// the snapshot writes from and reads into it so 1.28 MB is never copied twice.
struct MpStateSnapshotInfo
{
  uint8_t gameState = 0;
  uint32_t screen = 0;
  GameVariables vars;
  MpControlBlock control;
  int32_t currentFrame = 0;
  int32_t secondIndex = 0;
};
// Writes the snapshot: info, the path's header and its 10,000 frames (out holds MPM_SNAPSHOT_SIZE).
void MpMatchPutSnapshot(uint8_t* out, const MpStateSnapshotInfo& info, const BallPath& path);
// Reads the info and the header; the frames are read by MpMatchGetSnapshotFrames once it is accepted.
void MpMatchGetSnapshotInfo(const uint8_t* in, MpStateSnapshotInfo* info, BallPathHeader* header);
void MpMatchGetSnapshotFrames(const uint8_t* in, BallPath* path);

// ---- Checks of received records ------------------------------------------------------------------
// Each gives null when the record may be used, else the reason for the log.
const char* MpMatchPosRotProblem(const MpPosRotMsg& msg);
// The floats and bytes of a received GameVariables (player indices, scores, phase, finite floats).
const char* MpMatchVariablesProblem(const GameVariables& vars);
// A control block: host 0/1, state 0..10, play state 0..7, start server -1..1.
const char* MpMatchControlProblem(const MpControlBlock& control);
// A snapshot's info: game state 3 or 6, screen one of the match's three when in the menus, the rest as
// above; current frame and second index within the path.
const char* MpMatchSnapshotProblem(const MpStateSnapshotInfo& info);
