// GameDesignServices.h - the equipment code's services (bats, tables, options) as the running game
// answers them: the bat meshes are the game's model slots, the persons and their bats come from the
// computer players' data. What the players' profiles decide (options, file names) keeps the design
// code's defaults until a profile is loaded. Main thread only.
#pragma once

#include "DesignServices.h"

class Game;

class GameDesignServices : public DesignServices
{
public:
  explicit GameDesignServices(Game* owner) : owner(owner) {}

  // The person on that side: the kind of the player's bat object (2..32 a computer person).
  int GetPersonOfPlayer(int player) override;
  // A computer person's bat: model 0, the person's angle, its three colour values, its texture file.
  bool GetPersonBat(int person, int* model, int* angleDegrees, int colour[3], char* textureFile,
                    int textureFileSize) override;
  // The model slot of the player's bat.
  EngXfile* GetBatMesh(int player) override;
  // The options screen's Back into a tournament: the tournament is loaded again, the options kept.
  void TournamentResume() override;

private:
  Game* owner;
};
