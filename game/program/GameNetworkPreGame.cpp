// GameNetworkPreGame.cpp - the hand-over of a started lobby game to the pre-game screen: the part of
// the game's network seam (GameNetwork.h) that the pre-game screen serves. Until that screen takes
// the connected game, both steps refuse and no pre-game chat exists.
#include "GameNetwork.h"

bool GameNetwork::SetupPreGame(_MpSystemConnectedGame*, void (*)(char ok, void*), void*) { return false; }

bool GameNetwork::GoToPreGameScreen() { return false; }

std::vector<NetworkChatLine> GameNetwork::GetPreGameChatLines() { return {}; }
