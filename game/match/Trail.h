// Trail.h - the fading trail of small camera-facing triangles behind the flying ball.
//
// A new trail starts with every ball path; each tick of flight adds one to seven points (by the game
// speed) between the ball's last and current place, every live point fades by an accelerating step,
// the whole trail fades out over the 300 path frames after the first bounce, and points the table hides
// from the camera are not drawn. The point records are allocated once; nothing is allocated while the
// trail runs. Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngTexture;
class EngTriangleList;
struct MatchContext;
struct Object;

// 36 bytes a point: colour and alpha go to its triangle together as one RGBA colour.
struct TrailPoint
{
  char live;
  char gap[3];
  EngVector position;
  float red, green, blue;
  float alpha;
  float remaining;  // what fading may still take; the point dies at 0
};
static_assert(sizeof(TrailPoint) == 36, "TrailPoint is 36 bytes");

constexpr int TRAIL_CAPACITY = 500;
constexpr const char* TRAIL_TEXTURE = "Data/Main/1246.tga";
// Path frames over which a trail fades out after the first bounce (0.6 s of flight).
constexpr int TRAIL_BOUNCE_FADE_FRAMES = 300;


class Trail
{
public:
  // The trail of the running game's match: 500 points on the main graphics back end, none otherwise.
  explicit Trail(MatchContext* match);
  // A trail on a bare match context with capacity points (headless use and tests).
  Trail(MatchContext* match, int capacity);
  ~Trail();
  Trail(const Trail&) = delete;
  Trail& operator=(const Trail&) = delete;

  // Loads the texture ("Could not load trail pic") and makes one textured triangle a point.
  char CreateGraphics();
  void DestroyGraphics();
  // Re-reads the speed tables from the first player's game-speed option; factor (not 1) scales the
  // speed (the instant replay's slow motion).
  void NewGameSpeedSet(float factor);
  // The help screens' previews: a longer, thinner trail.
  void SetLongTrail(char on);
  // A new ball path: the trail starts again at the ball (when enabled and the setting is above 1).
  void Start();
  void Stop() { active = 0; }
  void Tick();
  void Render();
  // Recolours every point (the intro's ball colour).
  void SetColour(float red, float green, float blue);

  // The trail setting used while no player is loaded: a percentage plus one (1 or less: off). A loaded
  // player's own setting is read from their options at every start.
  void SetSetting(int value) { setting = value; }
  // The setting the next start uses: the loaded first player's, else the one set above.
  int Setting() const;
  // The game-speed option 0..9 used while the match's services have none (a running game's own option
  // is read from its services).
  void SetSpeedOption(int option) { speedOption = option; }
  void SetEnabled(char on) { enabled = on ? 1 : 0; }

  // ---- State for the scene and tests ------------------------------------------------------------
  bool IsActive() const { return active != 0; }
  int Used() const { return used; }
  int FirstLive() const { return firstLive; }
  int PointsPerTick() const { return pointsPerTick; }
  float FadeRate() const { return fadeRate; }
  const TrailPoint& Point(int i) const { return points[i]; }
  int Capacity() const { return capacity; }
  // The point is behind the table as the camera (eye) sees it.
  static bool PointHiddenByTable(const EngVector& point, const EngVector& eye);

private:
  void Init(int capacity);
  int SpeedOption() const;
  // The ball as drawn: the replay's while one plays, else the match's.
  const Object& ShownBall() const;
  const EngVector& BallPosition() const;
  const EngVector& BallVelocity() const;
  // The trail's alpha share after the first bounce (or the miss) of the current path: 1 .. 0.
  float PathFactor() const;
  void FadePoint(int i, float amount);
  void ColourTriangle(int i);

  MatchContext* match;
  int capacity = 0;
  TrailPoint* points = nullptr;
  int used = 0;
  EngTexture* texture = nullptr;
  char active = 0;
  float fade = 0.0f;
  float fadeRate = 1.0f;
  float fadeGrowth = 1.0f;
  char longTrail = 0;
  float halfWidth = 0.057f, height = 0.057f;
  EngVector lastPosition{};
  int pointsPerTick = 1;
  float step = 1.0f;
  int firstLive = 0;
  char restart = 0;
  char enabled = 1;
  float baseAlpha = 0.12f;
  float colourScale = 1.0f;
  float colour[3] = {1.0f, 1.0f, 0.7f};
  EngTriangleList* triangles = nullptr;
  bool trianglesChanged = false;
  int setting = 51;
  int runSetting = 51;  // the setting the running trail started with
  int speedOption = 7;
};
