// BallPathFromPeer.h - the path of the network peer's shot, rebuilt from the header it sent (the
// 269-byte BallPathHeader: the start state, kind, hitter and the frames of its events).
#pragma once

#include "BallPath.h"

class Play;

// True when a header received from a network peer may be rebuilt: frame count 1..10,000, kind, hitter,
// codes and regions in range, every event frame -1 or within the path, every float finite and of a
// plausible size. A refusal is logged with its reason.
bool BallPathHeaderIsValid(const BallPathHeader* header, int logId);

// Rebuilds play's path from a network peer's header by stepping its start state and applying its
// recorded events. A header that fails BallPathHeaderIsValid is refused (false), leaving the current path.
bool BallPathSetFromHeader(Play& play, const BallPathHeader* header);
