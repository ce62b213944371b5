// ControlIndicators.h - the aim guide: for each bat a flat arrow lying at the bat that shows where and
// how hard the shot being prepared will go. Its direction is the aim, its length the power, its colour
// and curve the side spin and the top or back spin. A human player's guide shows the shot input of the
// game variables; a computer player's the shot the computer has chosen. In a network match the local
// guide's values are handed to the peer and the peer's guide is drawn turned round.
//
// The vertices are rebuilt only when the inputs change; otherwise a guide costs one draw call.
// Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngTriangleList;
struct MatchContext;

// 11 rows of two vertices and 3 for the head; 20 triangles join the rows, one is the head.
constexpr int GUIDE_VERTICES = 25;
constexpr int GUIDE_TRIANGLES = 21;

// Which guides are shown (the player's guide mode).
enum
{
  GUIDE_OFF = 0,
  GUIDE_BOTH = 1,
  GUIDE_COMPUTER_ONLY = 2,
  GUIDE_HUMAN_ONLY = 3,
};

// A guide as it is handed to the network peer.
struct GuideValues
{
  float angle, length, sideAngle, spinAngle, spin;
};

// The player's guide options: which guides show, the length scale, the opacity, and (network matches)
// whether the opponent's guide shows.
struct GuideOptions
{
  char mode = GUIDE_BOTH;
  float lengthScale = 1.0f;  // 0.25 .. 2
  float opacity = 0.6f;      // 0.1 .. 1
  char showOpponent = 1;
};


class ControlIndicators
{
public:
  // The aim guide of a match; the options come from the match's services (the loaded first player's)
  // or, while they have none, from SetOptions.
  explicit ControlIndicators(MatchContext* match);
  ~ControlIndicators();
  ControlIndicators(const ControlIndicators&) = delete;
  ControlIndicators& operator=(const ControlIndicators&) = delete;

  char CreateGraphics();
  void DestroyGraphics();
  void Render();
  // Decides and computes one player's guide; false when none is to be shown.
  char UpdatePlayer(char player, char valuesOnly);
  // From the aim (x, y), speed and spins to the guide's angle and length; false for no direction.
  char Compute(char player, float x, float y, float speed, float side, float spin, char valuesOnly);
  void Draw(char player, float angle, float length, float sideAngle, float spinAngle, float spin, char valuesOnly);
  void ClearSendCopy();

  // The options used while no player is loaded; a loaded first player's own are read at every render.
  void SetOptions(char mode, float lengthScale, float opacity, char showOpponent);
  const GuideOptions& Options() const { return options; }

  // ---- State for the network match and tests ----------------------------------------------------
  const EngVector* Vertices(int player) const { return vertices[player & 1]; }
  const float* Colour(int player, int vertex) const { return colours[player & 1][vertex]; }
  bool HasSendCopy() const { return sendCopySet != 0; }
  const GuideValues& SendCopy() const { return sendCopy; }
  GuideValues received{};  // written by the network match

private:
  void Rebuild(int player, float length, float sideAngle, float spinAngle, float spin);
  bool IsComputer(int player) const;

  MatchContext* match;
  float cached[2][4] = {};  // angle, length, side angle, spin angle of the last build
  char sendCopySet = 0;
  EngVector vertices[2][GUIDE_VERTICES] = {};
  float colours[2][GUIDE_VERTICES][4] = {};
  float rowSpacing = 0.1f;
  float widthStep = 0.1f;
  EngTriangleList* triangles[2] = {};
  GuideValues sendCopy{};
  GuideOptions fallback;  // while no player is loaded
  GuideOptions options;   // in use
};
