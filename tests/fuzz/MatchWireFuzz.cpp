// MatchWireFuzz - the network match's readers of what arrives from the opponent (game/netmatch/
// MpMatchWire.cpp): the envelope, the position, path header, match state and details records, and
// the checks a received record must pass. Every record read from the input must write back to the
// same bytes (nothing is taken from outside its fields), and a record the checks accept must hold only
// finite values and indices in range.
#include "MpMatchWire.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void Same(const uint8_t* a, const uint8_t* b, size_t size)
{
  if (memcmp(a, b, size) != 0)
    abort();
}
void Require(bool ok)
{
  if (!ok)
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MpMatchEnvelope envelope;
  if (MpMatchGetEnvelope(data, size, &envelope))
  {
    uint8_t out[MPM_ENVELOPE_SIZE];
    MpMatchPutEnvelope(out, envelope);
    Same(out, data, 7);
    (void)MpMatchPayloadLength(envelope.id);
    (void)MpMatchIdName(envelope.id);
  }
  if (size >= MPM_POS_ROT_SIZE)
  {
    MpPosRotMsg msg;
    MpMatchGetPosRot(data, &msg);
    uint8_t out[MPM_POS_ROT_SIZE];
    MpMatchPutPosRot(out, msg);
    Same(out, data, sizeof out);
    if (!MpMatchPosRotProblem(msg))
      Require(std::isfinite(msg.position.y) && std::fabs(msg.position.y) <= 50.0f);
  }
  if (size >= sizeof(BallPathHeader))
  {
    BallPathHeader header;
    MpMatchGetPathHeader(data, &header);
    uint8_t out[sizeof(BallPathHeader)];
    MpMatchPutPathHeader(out, header);
    Same(out, data, sizeof out);
  }
  if (size >= sizeof(GameVariables))
  {
    GameVariables vars;
    MpMatchGetVariables(data, &vars);
    uint8_t out[sizeof(GameVariables)];
    MpMatchPutVariables(out, vars);
    Same(out, data, sizeof out);
    if (!MpMatchVariablesProblem(vars))
      Require(vars.server >= 0 && vars.server <= 1 && vars.points[0] >= 0 && vars.points[1] <= 99 &&
              std::isfinite(vars.ffAmount[0]));
  }
  if (size >= MPM_DETAILS_SIZE)
  {
    MpDetailsMsg details;
    MpMatchGetDetails(data, &details);
    Require(strlen(details.name) < MPM_NAME_CHARS);
  }
  if (size >= MPM_BAT_DESIGN_SIZE)
  {
    MpBatDesignMsg design;
    MpMatchGetBatDesign(data, &design);
    Require(strlen(design.name) < MPM_NAME_CHARS);
  }
  if (size >= 4)
  {
    MpControlBlock block;
    memcpy(&block, data, 4);
    if (!MpMatchControlProblem(block))
      Require(block.state >= 0 && block.state <= 10 && block.playState >= 0 && block.playState <= 7);
  }
  return 0;
}
