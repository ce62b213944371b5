// ComputerServices.h - the match's computer role (MatchComputer): the computer opponent, the control
// modes' automatic bat movement and the simulated matches wired in.
//
// The match step, the bat hits and the rules reach the computer through MatchComputer
// (MatchServices.h). This class answers it with ComputerBat.h, ControlModes.h and SimulatedMatch.h; the
// game derives its own from it and answers the few questions below. Tests and the benchmarks use it as
// it is: two computer persons (or humans who move their bats by hand) playing without the rest of the
// game. The context must hold its computer state (game->computer) and its Play.
#pragma once

#include "MatchServices.h"

class MWinButton;

class ComputerServices : public MatchComputer
{
public:
  // The context this serves; set by Install.
  MatchContext* game = nullptr;
  // Serves game as its computer role.
  void Install(MatchContext* context);

  // ---- What the computer asks of the rest of the game -----------------------------------------
  // The speed setting (0 slow, 1, 2 full) of the league or tournament whose match is played.
  virtual int CompetitionSpeedSetting() { return 2; }
  // A simulated match's running score: the two texts onto the progress button, then a frame rendered
  // at once. Nothing by default (no interface).
  virtual void ShowSimulationProgress(MWinButton* button, const char* first, const char* second) {}

  // ---- The hooks answered here ----------------------------------------------------------------
  void GetPersonName(int person, char* out, int size) override;
  bool ControlModeIsUserMoved(char bat) override;
  bool ControlModeIsAtReadyPos(char bat) override;
  void ControlModeAutoMoveToReadyPos(char bat) override;
  bool ControlModeAutoMoveUpdate(char bat, char swing, float speed) override;
  void ControlModeAutoMoveStart() override;
  void ControlModeAutoMoveResetAll() override;
  void ComputerTick() override;
  void ComputerMoveBat(char bat) override;
  char ComputerServeTick(char bat) override;
  void ComputerRallyTick(char bat) override;
  void ComputerResetForPoint(char drawMoveWait) override;
  void ComputerTakeShot(char bat, float edgeAmount) override;
  void ComputerPrepareReturn(char bat) override;
  float ShotAccuracy(const EngVector& batPosition, float bounceX, float bounceY, int shotType) override;
  void SimulationPointWon(char winner) override;
  void SimulationGameWon(char winner) override;
};

// The context's services when they are ComputerServices; otherwise defaults that serve no context.
ComputerServices* ComputerServicesOf(const MatchContext* game);
