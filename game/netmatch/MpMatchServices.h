// MpMatchServices.h - the match's network role (MatchNetwork, MatchServices.h) answered by the network
// match: first server, host, state, point over, play state, won game, the local player's ball paths,
// the round-trip time and the playback rate of the local player's shots. The game sets the three
// pointers once the network match objects exist; without them every answer is the default of a match
// that is not played over the network.
#pragma once

#include "MatchServices.h"
#include "MpControl.h"
#include "MpWorkings.h"
#include "ZorvikMpGame.h"

class MpMatchServices : public MatchNetwork
{
public:
  MpControl* mpControl = nullptr;
  MpWorkings* mpWorkings = nullptr;
  ZorvikMpGame* mpGame = nullptr;

  int NetworkStartServer() override { return mpControl ? mpControl->GetStartServer() : 0; }
  bool IsNetworkHost() override { return !mpControl || mpControl->vars.host == 1; }
  bool IsNetworkStateOk() override { return !mpControl || mpControl->vars.state == MPC_OK; }
  void SendPointOver(const GameVariables& vars, char replay, char winner) override
  {
    if (mpWorkings)
      mpWorkings->SendPointOver(vars, replay, winner);
  }
  void SetNetworkPlayState(int state) override
  {
    if (mpControl)
      mpControl->SetPlayState(state);
  }
  void SetNetworkGameWinner(int winner) override
  {
    if (mpGame)
      mpGame->gameWon = char(winner);
  }
  void NetworkSetupForNewMatch() override
  {
    if (mpGame)
      mpGame->SetupForNewMatch();
  }
  void SendCondensedBallPath(const BallPathHeader& header) override
  {
    if (mpWorkings)
      mpWorkings->SendCondensedBallPath(header);
  }
  float NetworkRoundTripMs() override
  {
    return mpWorkings && mpWorkings->rttValid && mpWorkings->rtt > 0 ? float(mpWorkings->rtt) : 0.0f;
  }
  float GetNetPlaybackRate() override { return mpGame ? mpGame->playbackRate : 1.0f; }
  void SetNetPlaybackRate(float rate) override
  {
    if (mpGame)
      mpGame->playbackRate = rate;
  }
};
