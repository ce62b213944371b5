// BallPathCases.h - start states that cover every end reason and every kind of event of a ball path,
// with the events each path records: the match's path tests and the network match's rebuild tests.
#pragma once

#include "BallPath.h"

#include <vector>

struct BounceEvent
{
  int frame, region, good;
};

struct PathCase
{
  const char* name;
  int gameState;
  EngVector position, velocity, spin;
  char kind;
  int frameCount, endReason, endFrame;
  int serveFrame, serveRegion, serveGood;
  int netFrame, netResult;
  int missFrame, undersideFrame, endFaceFrame, wallFrame;
  std::vector<BounceEvent> bounces;
};

// Start states chosen to cover every end reason and every kind of event. The hitter is the player at
// the start's end of the table.
const PathCase PATH_CASES[] = {
  // A normal serve: its own half first, then the receiver's, then off the end and down to the floor.
  {"ServeGood", 2, {0, -1.551f, 0.225f}, {0, 4.448958f, -1}, {}, 1, 953, 0, -1, 63, 1, 1, -1, 0, -1, -1, -1, -1,
   {{266, 1, 1}}},
  {"RallyLong", 2, {0, -1.5f, 0.3f}, {0, 12, 1}, {}, 0, 556, 1, 181, -1, 0, 0, -1, 0, 181, -1, -1, -1, {}},
  {"ServeWide", 2, {0, -1.55f, 0.3f}, {6, 1, 0}, {}, 1, 495, 2, 120, -1, 0, 0, -1, 0, -1, -1, -1, -1, {}},
  {"RallyOwnSide", 2, {0, -1.5f, 0.3f}, {0, 2, -1}, {}, 0, 454, 3, 79, -1, 0, 0, -1, 0, -1, -1, -1, -1,
   {{79, 1, 0}, {309, 1, 1}}},
  // The serve's wrong first bounce ends the point; its later pass outside the table is still noted.
  {"ServeWrongSide", 2, {0, -1.55f, 0.4f}, {0, 8, 0.5f}, {}, 1, 543, 4, 168, 168, 1, 0, -1, 0, 418, -1, -1, -1,
   {}},
  {"RallyNet", 2, {0, -1.2f, 0.12f}, {0, 8, 0.3f}, {}, 0, 450, 5, 75, -1, 0, 0, 75, 0, -1, -1, -1, -1,
   {{89, 1, 0}, {222, 1, 1}, {341, 1, 1}, {447, 1, 1}}},
  {"ServeLet", 2, {0, -1.55f, 0.2f}, {0, 3.93f, -1}, {}, 1, 718, 6, 343, 58, 1, 1, 204, 2, -1, -1, -1, -1,
   {{343, 1, 1}, {511, 1, 1}, {661, 1, 1}}},
  {"ServeNet", 2, {0, -1.55f, 0.3f}, {0, 8, 0}, {}, 1, 473, 7, 98, 120, 1, 1, 98, 0, -1, -1, -1, -1,
   {{332, 1, 0}}},
  {"EdgeBand", 2, {0.765f, -1.5f, 0.3f}, {0, 5, 1.5f}, {}, 0, 769, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1, -1,
   {{218, 2, 1}}},
  // Bounce 4 after the first receiving bounce stops the path without an end reason; the tail's bounces
  // are still recorded.
  {"FiveBounces", 2, {0, -0.05f, 0.5f}, {0, 0.5f, 0}, {}, 0, 1455, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1, -1,
   {{157, 1, 1}, {432, 1, 1}, {675, 1, 1}, {890, 1, 1}, {1080, 1, 1}, {1248, 1, 1}, {1397, 1, 1}}},
  {"Underside", 2, {0, 0.5f, -0.2f}, {0, 0, 2}, {}, 0, 442, 1, 67, -1, 0, 0, -1, 0, -1, 67, -1, -1,
   {{-1, 3, 0}}},
  {"EndFace", 2, {0, -1.40f, -0.01f}, {0, 3, 0}, {}, 0, 572, 0, -1, -1, 0, 0, -1, 0, -1, -1, 1, -1, {}},
  {"Toss", 2, {0, -1.55f, 0.3f}, {0, 0, 3.5f}, {}, 2, 541, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1, -1, {}},
  {"ReturnFromPlayer1", 2, {0.2f, 1.6f, 0.25f}, {-0.3f, -5.5f, 1.5f}, {}, 0, 933, 0, -1, -1, 0, 0, -1, 0, -1, -1,
   -1, -1, {{208, 1, 1}}},
  {"TopSpinRally", 2, {0, -1.6f, 0.25f}, {0, 6, 1.2f}, {0, -5, -10}, 0, 879, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1,
   -1, {{165, 1, 1}}},
  // Blocks: the wall in the net plane replaces the net, and restarts the bounce count.
  {"BlocksWall", 8, {0, -1.5f, 0.5f}, {0, 5, 0.5f}, {}, 0, 945, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1, 151,
   {{185, 1, 1}}},
  {"BlocksWallMissed", 8, {0, -1.5f, 0.5f}, {0, 5, 5}, {}, 0, 526, 1, 151, -1, 0, 0, -1, 0, -1, -1, -1, -1, {}},
};
