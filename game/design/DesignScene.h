// DesignScene.h - what the option and designer screens need of the running game's 3-D scene behind
// them: the match whose objects and ball they move, the game's bats and input, drawing the scene into
// a screen's frame, and the models, lights, sounds and camera views to set up again after a choice.
//
// The game installs its scene while it runs (DesignSceneInstall); without a game the default one
// answers "no scene" (null) and does nothing, as the screens do without a game. Main thread only.
#pragma once

class Bats;
class Input;
class MWinButton;
struct MatchContext;
struct Object;

// The parts of the table design the scene loads again.
enum class TableReload
{
  Table,         // the table model with its painted texture
  Net,           // the net model
  Stand,         // the stand model
  StandColours,  // the stand's colours alone
  All,           // the table, the net and the stand
};

class DesignScene
{
public:
  virtual ~DesignScene() = default;

  // ---- The match behind the screens ---------------------------------------------------------------
  // The running game's match (null without a game): its objects, play, physics, information, hold
  // flag and tick time.
  virtual MatchContext* Match() { return nullptr; }
  // The objects the screens place and turn: the intro scene's while it runs, else the match's.
  virtual Object* Objects() { return nullptr; }
  // The game's bats (the loaded bat models) and its input (the controls' assignments).
  virtual Bats* GameBats() { return nullptr; }
  virtual Input* GameInput() { return nullptr; }

  // ---- The scene ----------------------------------------------------------------------------------
  // The scene drawn inside the rectangle of the four edge widgets.
  virtual void DrawBehindButtons(MWinButton* left, MWinButton* top, MWinButton* right, MWinButton* bottom) {}
  // The intro scene set up again for the current screen.
  virtual void UpdateForScreen() {}
  // After a change of room: the room's lights and the scene's texts.
  virtual void SetupRoomLights() {}
  virtual void RefreshTexts() {}
  // The room model shown or hidden (the table designer's view).
  virtual void ShowRoomModel(bool shown) {}
  // Both players' bat models set up again from their designs.
  virtual void SetupPlayerModels() {}
  // Parts of player 1's current table design loaded into the scene again.
  virtual void ReloadTable(TableReload what) {}
  // Every sound loaded again (after the 3-D sound choice changed).
  virtual void ReloadSounds() {}
  // The designers' camera views: a fixed view (eye and looked-at point) into the screen setting, and the
  // height and radius of a turning one.
  virtual void SetFixedCamera(int setting, const float lookAt[3], const float eye[3]) {}
  virtual void SetTurningCamera(int setting, float height, float radius) {}
};

// The installed scene (the default one until the game installs its own). Never null.
DesignScene& SceneBehind();
// Installs a scene (null: back to the default one). The caller keeps ownership.
void DesignSceneInstall(DesignScene* scene);
