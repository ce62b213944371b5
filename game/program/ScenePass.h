// ScenePass.h - one frame of the 3-D scene: how much of the screen to clear, the split screen of two
// local players, the model pass with the drawing of each kind of model, the snow of the back room and
// the 2-D overlays (logo, match texts, sprites, score box). The game's render operations call it.
#pragma once

#include "EngTexture.h"
#include "SceneHost.h"

// The device blending types the scene uses: alpha, additive glow, the force field.
constexpr int BLEND_ALPHA = 0, BLEND_GLOW = 8, BLEND_FIELD = 17;

// Pixel rectangle of a viewport.
// The room where it snows (the back room): its snow texture drifts every tick of a match state.
constexpr int ROOM_BACK_ROOM = 3;

struct SceneViewport
{
  int x, y, width, height;
};

class ScenePass
{
public:
  explicit ScenePass(SceneHost* host);
  ~ScenePass();

  // The whole screen, or only the depth buffer once a fixed camera has drawn eight full frames in a
  // room that covers the screen (states 2, 7, 8 and 9).
  void ClearForRender();
  // The counter to 8 (every change that redraws the scene).
  void ForceFullClears();
  // Second-view flag cleared, counter 1.
  void ResetRenderState();
  unsigned char FullClearCounter() const { return fullClears; }
  bool SecondView() const { return secondView; }

  // The 3-D pass (split in state 2 with a split-screen mode) and its overlays.
  void RenderScene();
  // The model pass behind the interface (not in a replay, nor in the tutorial's first set-up stage).
  void DrawSceneBehindInterface();
  void DrawReplayScene();

  // The first (half 0) or second half of a W x H screen for split mode 1 (over and under) or 2 (side by
  // side); the whole screen for mode 0. The second half takes the odd pixel.
  static SceneViewport SplitViewport(int mode, int width, int height, int half);

  // ---- Per-model drawing of the model pass ----
  // The room's model, then the back room's snow.
  void DrawRoom();
  void DrawRoomModel();
  // The key of the scene's still part (the room, the table and its stand) as it would be drawn now, for
  // the device's kept layer (EngDevice::PutSceneLayer); 0 when it may not be kept: a room that leaves
  // the background showing under the interface, or one whose model is not on show.
  EngUInt64 StillPartKey();
  // The table, then its stand when both are opaque (the table top hides part of the stand's mat); a
  // see-through stand first, as before the table.
  void DrawTable(int slot);
  // Neither the table nor its stand is blended: they may be drawn before the room.
  bool TableOpaque() const;
  void DrawNet();
  void DrawDisk();
  void DrawForceField(int slot);
  void DrawForceFieldFlash(int player);
  void DrawShadows();
  void DrawAimGuide();
  void DrawTrophy();

  // A bat hit starts its player's force-field flash (time in milliseconds of the program clock).
  void StartFlash(int player, double nowMs);
  bool FlashOn(int player) const { return flash[player & 1]; }
  // The flash's level at nowMs: rises over 150 ms, falls over 350 ms; ended (false) from 500 ms.
  static bool FlashLevel(double nowMs, double startMs, float* level);

  // ---- Back-room snow ----
  bool LoadSnowTexture();
  void DestroySnowTexture();
  void TickSnow();
  void DrawSnow();
  bool SnowLoaded() const { return snowTexture.IsCreated(); }
  float SnowU() const { return snowU; }
  float SnowV() const { return snowV; }

private:
  void ModelPass();

  SceneHost* host;
  unsigned char fullClears = 8;
  bool secondView = false;
  bool flash[2] = {false, false};
  double flashStart[2] = {0, 0};
  float glowAngle = 0, glowSpeed = 0.2f;
  EngTexture snowTexture;
  float snowU = 0, snowV = 0;
  float snowSpeedU = 0.3f, snowSpeedV = -1, snowTargetU = 0.3f, snowTargetV = -1;
  double snowNextChange = 0;
};
