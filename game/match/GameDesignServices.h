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

  // The running players' options: player 1's working record (the defaults of a new profile are made in
  // it), player 2's while a second local player is loaded; null otherwise.
  PlayerOptions* GetPlayerOptions(int player) override;
  // The loaded profile's name for files ("" without one).
  const char* GetPlayerFileName() override;
  // The person on that side: the kind of the player's bat object (2..32 a computer person).
  int GetPersonOfPlayer(int player) override;
  // A computer person's bat: model 0, the person's angle, its three colour values, its texture file.
  bool GetPersonBat(int person, int* model, int* angleDegrees, int colour[3], char* textureFile,
                    int textureFileSize) override;
  // The model slot of the player's bat.
  EngXfile* GetBatMesh(int player) override;

private:
  Game* owner;
};
