// Models.cpp - placing and drawing the model slots (see Models.h).
#include "Models.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngXfile.h"
#include "Object.h"
#include "ScenePass.h"

#include <cstring>

// Keeps one record per model slot and turns it into a transform matrix when the slot is drawn.
// Placing, linking, showing and hiding only change the record; DrawAll and DrawCups read it later
// through CalcModelsMatrix, which also leaves the matrix on the device for the draw that follows.
// The host supplies the meshes and an optional scene pass, and must outlive this object. Linked
// vectors are held by address, so Unlink has to run before their storage goes. Zeroed records mean
// that slots start hidden, unplaced and unlinked.
Models::Models(SceneHost* owner) : host(owner) { memset(slots, 0, sizeof(slots)); }

bool Models::IsLoaded(int slot) const
{
  if (!Valid(slot))
    return false;
  EngXfile* mesh = host->Model(slot);
  return mesh && mesh->IsLoaded();
}

// Asking for a mesh that is not loaded hides the slot, and loading it later does not show it. Load
// first, then call Show.
void Models::Show(int slot)
{
  if (Valid(slot))
    slots[slot].shown = IsLoaded(slot) ? 1 : 0;
}

void Models::Hide(int slot)
{
  if (Valid(slot))
    slots[slot].shown = 0;
}

bool Models::IsShown(int slot) const { return Valid(slot) && slots[slot].shown; }

void Models::HideAll()
{
  for (ModelSlotRecord& s : slots)
    s.shown = 0;
}

// The position alone does not mark the slot as placed; CalcModelsMatrix uses it only after
// SetRotation or SetLinkedRotation has.
void Models::SetPosition(int slot, float x, float y, float z)
{
  if (Valid(slot))
    slots[slot].position = {x, y, z};
}

// Angles of 0, 0, 0 still have an effect, as they mark the slot as placed.
void Models::SetRotation(int slot, float x, float y, float z)
{
  if (!Valid(slot))
    return;
  slots[slot].rotation = {x, y, z};
  slots[slot].placed = 1;
}

void Models::SetScale(int slot, float x, float y, float z)
{
  if (!Valid(slot))
    return;
  slots[slot].scale = {x, y, z};
  slots[slot].scaled = 1;
}

// Stores the address of the object's position, so the model follows the object without further
// calls. A null object removes the link.
void Models::SetLinkedObject(int slot, const Object* object)
{
  if (Valid(slot))
    slots[slot].linkedPosition = object ? &object->position : nullptr;
}

// Marks the slot as placed even for null angles; the slot then uses its own position and rotation.
void Models::SetLinkedRotation(int slot, const _Vector3d* angles)
{
  if (!Valid(slot))
    return;
  slots[slot].linkedRotation = angles;
  slots[slot].placed = 1;
}

const _Vector3d* Models::GetLinkedObject(int slot) const { return Valid(slot) ? slots[slot].linkedPosition : nullptr; }

// Drops the links into storage that is about to go. The range includes begin but not end.
// std::less gives a proper order for pointers into unrelated storage, which the plain operators do
// not promise.
void Models::Unlink(const void* begin, const void* end)
{
  auto inside = [&](const void* p) {
    return p && std::less_equal<const void*>()(begin, p) && std::less<const void*>()(p, end);
  };
  for (ModelSlotRecord& s : slots)
  {
    if (inside(s.linkedPosition))
      s.linkedPosition = nullptr;
    if (inside(s.linkedRotation))
      s.linkedRotation = nullptr;
  }
}

// The colour goes to the mesh and not into the slot's record, so a call made before the mesh is
// loaded is lost.
void Models::SetColour(int slot, float r, float g, float b)
{
  if (IsLoaded(slot))
    host->Model(slot)->SetAllMaterialsColour(r, g, b);
}

void Models::SetSpecular(int slot, float r, float g, float b, float power)
{
  if (IsLoaded(slot))
    host->Model(slot)->SetAllMaterialsSpecularColour(r, g, b, power);
}

// Either vector may be null and is then left out. The turn comes before the move, so the model
// rotates about its own origin.
void Models::CalcMatrix(EngMatrix* out, const _Vector3d* position, const _Vector3d* angles)
{
  if (!out)
    return;
  out->SetIdentity();
  if (angles)
    out->SetRotationYXZ(angles);
  if (position)
  {
    EngMatrix t;
    t.SetTranslation(position);
    out->Multiply(&t);
  }
}

void Models::SetMatrix(const EngMatrix* matrix)
{
  if (EngDevice* device = EngDeviceGetCurrent())
    device->SetTransformMatrix(matrix);
}

void Models::SetMatrixFrom(const _Vector3d* position, const _Vector3d* angles)
{
  EngMatrix m;
  CalcMatrix(&m, position, angles);
  SetMatrix(&m);
}

// Sets the device's matrix even when the caller only wants a copy in out. An invalid slot, or one
// neither placed nor linked, gets the identity.
void Models::CalcModelsMatrix(int slot, EngMatrix* out)
{
  EngMatrix m;
  m.SetIdentity();
  if (Valid(slot))
  {
    const ModelSlotRecord& s = slots[slot];
    if (s.scaled)
    {
      // A scale works only with the slot's own placement. With a link, or without a rotation set,
      // the error is logged and the matrix stays the identity. The move is multiplied last so that
      // the position is not scaled.
      if (s.placed && !s.linkedPosition && !s.linkedRotation)
      {
        EngMatrix scale, move;
        m.SetRotationYXZ(&s.rotation);
        scale.SetScale(s.scale.x, s.scale.y, s.scale.z);
        move.SetTranslation(&s.position);
        m.Multiply(&scale)->Multiply(&move);
      }
      else
        DebugErrorCode(ENG_FN, UPDT);
    }
    else if (s.placed)
    {
      // Links count only as a pair: with one of them missing, both position and angles come from
      // the slot itself.
      const bool linked = s.linkedPosition && s.linkedRotation;
      const _Vector3d* angles = linked ? s.linkedRotation : &s.rotation;
      const _Vector3d* position = linked ? s.linkedPosition : &s.position;
      // The linked ball takes its angles in another order than the other models, so the two calls
      // are not interchangeable.
      if (linked && slot == MODEL_SLOT_BALL)
        m.SetRotationXYZ(angles);
      else
        m.SetRotationYXZ(angles);
      EngMatrix move;
      move.SetTranslation(position);
      m.Multiply(&move);
    }
    else if (s.linkedPosition)
      m.SetTranslation(s.linkedPosition);
  }
  if (out)
    *out = m;
  SetMatrix(&m);
}

void Models::DrawModel(int slot)
{
  if (!IsShown(slot) || !IsLoaded(slot))
    return;
  CalcModelsMatrix(slot);
  host->Model(slot)->Draw();
}

void Models::DrawAll()
{
  ScenePass* pass = host->Pass();
  auto ready = [&](int slot) { return IsShown(slot) && IsLoaded(slot); };
  auto drawTables = [&] {
    for (int slot : {MODEL_SLOT_BLOCKS_TABLE, MODEL_SLOT_TABLE})
      if (ready(slot))
      {
        CalcModelsMatrix(slot);
        if (pass)
          pass->DrawTable(slot);
        else
          host->Model(slot)->Draw();
      }
  };
  auto drawBats = [&] {
    DrawModel(MODEL_SLOT_BAT_1);
    DrawModel(MODEL_SLOT_BAT_0);
  };
  auto drawRoom = [&](bool snow) {
    if (!ready(MODEL_SLOT_ROOM))
      return;
    CalcModelsMatrix(MODEL_SLOT_ROOM);
    if (!pass)
      host->Model(MODEL_SLOT_ROOM)->Draw();
    else if (snow)
      pass->DrawRoom();
    else
      pass->DrawRoomModel();
  };
  // Opaque models near the camera before the room: the bats, the table and the stand's floor mat hide
  // much of the room's floor, whose fragments then fail the depth test before they are shaded. A see-
  // through table or stand is drawn over the room, as blending needs.
  const bool nearFirst = pass && pass->TableOpaque();
  // The still part (the room, the table and its stand) is put back as the device kept it while nothing
  // of it changed; the frame before, it is drawn alone and kept. The snow falls in front of it.
  EngDevice* device = EngDeviceGetCurrent();
  // Key 0 means there is nothing to keep, and it is also the result without a pass or a device.
  // The layer branch can therefore use both without testing them.
  const EngUInt64 stillKey = pass && device ? pass->StillPartKey() : 0;
  const int layer = stillKey ? device->PutSceneLayer(stillKey) : ENG_LAYER_NONE;
  if (layer != ENG_LAYER_NONE)
  {
    // Any other result but NONE means the kept picture is already back, so the room and tables are
    // not drawn again.
    if (layer == ENG_LAYER_KEEP)
    {
      if (nearFirst)
        drawTables();
      // Drawn without snow, and the bats wait until after KeepSceneLayer, because anything moving
      // would be frozen into the kept picture.
      drawRoom(false);
      if (!nearFirst)
        drawTables();
      device->KeepSceneLayer(stillKey);
    }
    pass->DrawSnow();
    if (nearFirst)
      drawBats();
  }
  else
  {
    if (nearFirst)
    {
      drawBats();
      drawTables();
    }
    drawRoom(true);
    if (!nearFirst)
      drawTables();
  }
  if (ready(MODEL_SLOT_DISK))
  {
    CalcModelsMatrix(MODEL_SLOT_DISK);
    if (pass)
      pass->DrawDisk();
  }
  host->DrawModeModels();
  // The bats are drawn once per frame: here when the table is see-through or there is no pass,
  // otherwise in one of the branches above.
  if (!nearFirst)
    drawBats();
  if (pass)
    pass->DrawShadows();
  // The trail needs only the shown flag, while DrawModel also requires a loaded mesh.
  if (IsShown(MODEL_SLOT_BALL))
  {
    host->DrawBallTrail();
    DrawModel(MODEL_SLOT_BALL);
  }
  if (pass)
    pass->DrawAimGuide();
  for (int slot : {MODEL_SLOT_FORCE_FIELD_0, MODEL_SLOT_FORCE_FIELD_1})
    if (ready(slot))
    {
      CalcModelsMatrix(slot);
      if (pass)
        pass->DrawForceField(slot);
    }
  if (pass)
  {
    pass->DrawForceFieldFlash(0);
    pass->DrawForceFieldFlash(1);
  }
  if (ready(MODEL_SLOT_NET))
  {
    CalcModelsMatrix(MODEL_SLOT_NET);
    if (pass)
      pass->DrawNet();
    else
      host->Model(MODEL_SLOT_NET)->Draw();
  }
  DrawModel(MODEL_SLOT_EXTRA);
}

// The cups are not part of DrawAll and need their own call. The second is drawn with blending,
// switched on for it alone.
void Models::DrawCups()
{
  ScenePass* pass = host->Pass();
  if (IsShown(MODEL_SLOT_CUP) && IsLoaded(MODEL_SLOT_CUP))
  {
    CalcModelsMatrix(MODEL_SLOT_CUP);
    if (pass)
      pass->DrawTrophy();
    else
      host->Model(MODEL_SLOT_CUP)->Draw();
  }
  if (IsShown(MODEL_SLOT_CUP_2) && IsLoaded(MODEL_SLOT_CUP_2))
  {
    EngDevice* device = EngDeviceGetCurrent();
    if (device)
      device->EnableBlendingType(0);
    DrawModel(MODEL_SLOT_CUP_2);
    if (device)
      device->DisableBlending();
  }
}
