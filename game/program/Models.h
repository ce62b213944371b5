// Models.h - where the nineteen model slots stand in the scene and the scene's model pass.
//
// Each slot has its own position, rotation (radians) and scale, a shown flag that screens and the game
// switch, and optional links to a moving object's position and rotation angles, so bats, ball, disks
// and force fields follow their Object records every frame without copying. The links point into
// records owned elsewhere (the game's objects, the intro's, a mini-game's): whoever owns them calls
// Unlink when they go away, so no slot is left pointing at freed memory.
#pragma once

#include "EngMath.h"
#include "SceneHost.h"

struct Object;
class ScenePass;

struct ModelSlotRecord
{
  _Vector3d position;
  _Vector3d rotation;  // radians
  _Vector3d scale;
  char shown;   // drawn when set and the slot's mesh is loaded
  char placed;  // uses its own (or linked) position and rotation
  char scaled;  // applies its own scale
  const _Vector3d* linkedPosition;  // null: none
  const _Vector3d* linkedRotation;  // null: none
};

class Models
{
public:
  // Every slot zeroed and hidden.
  explicit Models(SceneHost* host);

  // Shown only when the slot's mesh is loaded (otherwise hidden).
  void Show(int slot);
  void Hide(int slot);
  bool IsShown(int slot) const;
  bool IsLoaded(int slot) const;
  void HideAll();

  // The rotation also sets placed, the scale also sets scaled; the position changes no flag.
  void SetPosition(int slot, float x, float y, float z);
  void SetRotation(int slot, float x, float y, float z);
  void SetScale(int slot, float x, float y, float z);
  // Position source (an Object's position; null clears). The rotation source also sets placed.
  void SetLinkedObject(int slot, const Object* object);
  void SetLinkedRotation(int slot, const _Vector3d* angles);
  const _Vector3d* GetLinkedObject(int slot) const;
  // Clears every link that points into [begin, end): called by the owner of linked records before
  // they are freed.
  void Unlink(const void* begin, const void* end);

  // All materials of a loaded slot.
  void SetColour(int slot, float r, float g, float b);
  void SetSpecular(int slot, float r, float g, float b, float power);

  // The slot's world matrix by the rules below, given to the device; out (may be null) receives it.
  //  scaled (only when placed and not linked, else "Needs updating." and the identity):
  //      rotation(own, Y.X.Z) x scale x translation(own)
  //  placed, both links: rotation(linked) x translation(linked), the ball (slot 2) with the X.Y.Z form
  //  placed otherwise:   rotation(own, Y.X.Z) x translation(own)
  //  neither:            translation(linked position) when linked, else the identity
  void CalcModelsMatrix(int slot, EngMatrix* out = nullptr);
  // The identity, the translation, the rotation (Y.X.Z) or the rotation then the translation.
  static void CalcMatrix(EngMatrix* out, const _Vector3d* position, const _Vector3d* angles);
  void SetMatrixFrom(const _Vector3d* position, const _Vector3d* angles);
  void SetMatrix(const EngMatrix* matrix);

  // When shown and loaded: matrix, then the mesh.
  void DrawModel(int slot);
  // The scene's model pass: room, Blocks table and table (with stand and net), disk, mini-games,
  // bats 1 and 0, shadows, trail and ball, aim guide, force fields, flashes, net, slot 9.
  void DrawAll();
  // The trophy (slot 5) through its glow drawing, and slot 6, when shown.
  void DrawCups();

  const ModelSlotRecord& Slot(int slot) const { return slots[Valid(slot) ? slot : 0]; }

private:
  static bool Valid(int slot) { return slot >= 0 && slot < NUM_MODEL_SLOTS; }

  SceneHost* host;
  ModelSlotRecord slots[NUM_MODEL_SLOTS];
};
