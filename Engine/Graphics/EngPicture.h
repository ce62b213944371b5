// EngPicture.h - an animated picture made of layers, described by a `.ttx` file (JSON).
//
// Each layer (a set) shows one texture at a time in a rectangle of the picture's draw area, and can
// move or resize that rectangle, rotate, fade in and out, throb its transparency, scroll its texture
// coordinates and step through a sequence of stages. Areas are fractions of the draw area ((0, 0) its
// top left, (1, 1) its bottom right); the draw area itself is in 640 by 480 units.
//
// The .ttx format: one JSON object with "Textures" (required: objects of "Path" and "Filename"), "Sets"
// (objects of "Name" and "Stages") or "Layers" (objects of "Name" and one stage's keys), and optionally
// "Draw Area". Required values missing or of the wrong type end the load with "json::Exception <%s>";
// optional ones keep their defaults (the JSON helpers log what they could not read). The stage keys and
// their defaults are listed at LoadFromFile in EngPicture.cpp.
//
// Timing: Tick advances by the frame time (EngMainFrameTime) times a speed, and stages switch by the
// engine time (EngMainTime), so tests drive both with the injectable clock. Drawing needs the device;
// loading and ticking do not.
#pragma once

#include "EngTexture.h"
#include "EngTypes.h"

#include <memory>
#include <string>
#include <vector>

constexpr char ENG_PICTURE_SET_CHECK = 101;
constexpr int ENG_PICTURE_STAGE_CHECK = 102;
// Longest .ttx file read.
constexpr unsigned ENG_PICTURE_MAX_FILE_SIZE = 1u << 20;

struct _EngPictureTexture
{
  char folder[512];
  char filename[64];
  std::unique_ptr<EngTexture> texture;  // made by CreateGraphics
};

// Transition types of the stage's rectangle.
enum
{
  ENG_PICTURE_TRANS_STILL = 0,
  ENG_PICTURE_TRANS_LOOP = 1,       // main to end area, then again
  ENG_PICTURE_TRANS_BOUNCE = 2,     // back and forth linearly
  ENG_PICTURE_TRANS_EASED = 3,      // back and forth eased
  ENG_PICTURE_TRANS_THROB = 4,      // size follows the throb, positions random in the random area
};

struct _EngPictureStagePos
{
  _Dimension mainArea;
  char transType;
  float transSpeed, transSpeedMult;  // progress per second = their product
  _Dimension transEndArea, transRandomArea;
  char rotOn, rotMode;
  float rotStart, rotEnd, rotSpeed, rotSpeedMult;  // degrees
};

struct _EngPictureStageAlpha
{
  char show;
  float fadeIn, fadeOut, hold, hidden;  // seconds
  float level;
  unsigned char blendType;  // 0 leaves blending alone; see EngPicture.cpp
  char throbOn;
  float throbMin, throbSpeed, throbMult;
};

struct _EngPictureStagePosVars
{
  float progress;          // 0..1
  signed char direction;   // 1 forward, -1 back
  _Dimension area;         // the current rectangle
  float nextX, nextY;      // next random position (throb transition)
  float angle;             // degrees
  float rotProgress;
  signed char rotDirection;
};

struct _EngPictureStageAlphaVars
{
  float duration;  // the four alpha times added
  float fadeIn, fadeOut, hold, hidden;
  float throbAlpha;
  float throbPhase;
};

struct _EngPictureStage
{
  int check;    // ENG_PICTURE_STAGE_CHECK
  int texture;  // -1: none
  // Stages after the first with a lock set use the first stage's values (and running values) of that
  // group: position, rotation, timing and alpha, texture coordinates.
  char lockPos, lockRot, lockTime, lockTex;
  _EngPictureStagePos pos;
  _EngPictureStageAlpha alpha;
  char tcDefault;  // coordinates start at (0, 0, tile x, tile y)
  float tc[4];     // left, top, right, bottom
  _Vector2d tile;
  char tcMove;
  _Vector2d tcSpeed;
  _EngPictureStagePosVars posVars;
  _EngPictureStageAlphaVars alphaVars;
  float currentTc[4];
};

struct _EngPictureSet
{
  char check;  // ENG_PICTURE_SET_CHECK
  char name[32];
  std::vector<_EngPictureStage> stages;
  int stage;          // current stage; below 0: idle
  double stageStart;  // engine time the current stage began
};

// Resolves a texture file: (folder, file name, out, size of out = 1024) -> non-zero with the full name
// written into out.
typedef char (*EngPictureFilenameCallback)(const char* folder, const char* file, char* out, unsigned size);

class EngPicture
{
public:
  // Empty; draw area (0, 0, 640, 480).
  EngPicture();
  ~EngPicture();
  EngPicture(const EngPicture&) = delete;
  EngPicture& operator=(const EngPicture&) = delete;

  // Reads folder/file (".ttx" appended with addExtension); a missing file is logged unless
  // quietIfMissing. On any failure the picture is left empty. Ends with Tick(1).
  char LoadFromFile(const char* folder, const char* file, char addExtension, char quietIfMissing);
  // Texture folder (at most 512 characters: "Path too long"); null or empty: none.
  char SetPath(const char* folder);
  // Loads the textures that shown stages use; false when one is missing or does not load (the others
  // still load).
  char CreateGraphics();
  void DestroyGraphics();
  // Graphics, sets, textures and folder freed.
  void Destroy();
  // Advances every set by EngMainFrameTime x speed.
  void Tick(float speed);
  void Draw() { Draw(1.0f); }
  void Draw(float alpha);
  // Draws the set's current stage (needs the device).
  void DrawSet(int set, float alpha);
  void SetDrawArea(float x, float y, float width, float height);
  void SetDrawArea(const _Dimension* area);
  int GetNumSets() const { return int(sets.size()); }
  // Null with "Invalid set num %d (%d)" or "Set num %d has no stages [%d]".
  _EngPictureSet* GetSet(int set);
  // Null with "No textures" or "Invalid tex num %d (%d)".
  _EngPictureTexture* GetTexture(int texture);
  // Stage 0 from now.
  void ResetSetVars(int set);

  // ---- Inspection ----------------------------------------------------------------------------------
  int GetNumTextures() const { return int(textures.size()); }
  const _Dimension& GetDrawArea() const { return drawArea; }
  const char* GetPath() const { return path.empty() ? nullptr : path.c_str(); }
  char IsGraphicsCreated() const { return graphicsCreated; }
  // The alpha DrawSet would give the set's texture now (0 when it would draw nothing for its time,
  // stage or show byte); the rectangle it would use into area (may be null).
  float GetSetDrawAlpha(int set, float alpha, _Dimension* area);

private:
  _EngPictureTexture* AllocTexture();
  _EngPictureSet* AllocSet();
  _EngPictureStage* AllocStage(_EngPictureSet* set);
  bool IsSetOk(int set) const;
  void ResetStageVars(_EngPictureStage* stage);
  void ResetStageTimeVars(_EngPictureStage* stage);
  void ResetTextureCoordinates(_EngPictureStage* stage);
  void MoveToNextRandomPosition(_EngPictureStage* stage);
  void TickCalcStageTransArea(_EngPictureStage* posSource, const _EngPictureStage* alphaSource);
  void TickSet(_EngPictureSet* set, float step);
  void Reset();

  std::string path;
  char graphicsCreated = 0;
  std::vector<_EngPictureTexture> textures;
  std::vector<_EngPictureSet> sets;
  _Dimension drawArea = {0, 0, 640, 480};
};

// The global texture-file callback (null: folder/file names as they stand).
void EngPictureSetFilenameCallback(EngPictureFilenameCallback callback);
