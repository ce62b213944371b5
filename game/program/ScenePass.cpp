// ScenePass.cpp - the scene's render pass (see ScenePass.h).
//
//  1. Clearing and the frame
//  2. Per-model drawing
//  3. Force-field flash
//  4. Back-room snow
#include "ScenePass.h"

#include "Camera.h"
#include "EngDevice.h"
#include "EngRandom.h"
#include "EngWindow.h"
#include "EngXfile.h"
#include "MatchTexts.h"
#include "Meshes.h"
#include "Models.h"
#include "Tables.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Draws the 3-D scene for one frame: chooses how much of the screen to clear, runs the model pass
// through one or two viewports, then lays the 2-D overlays on top. Clearing has to come before the
// drawing, and a counter kept between frames decides whether the old colours may stay. The
// per-model methods fetch their model from the host and return early when it or the device is
// missing; those that change the blending switch it off again before the next model. Flash, trophy
// glow and snow run on times and angles kept here, so they carry on from frame to frame.
constexpr int ROOM_WITH_BLENDED_SUBSET = 0;
constexpr int BLENDED_SUBSET = 14;

// Looked up again by each method that draws, so no device pointer is kept between frames. It may
// be null, and callers test it first.
EngDevice* Device() { return EngDeviceGetCurrent(); }

// The eleven snow quads: lower and upper corner, world metres (the back room's windows and doors).
constexpr _Vector3d kSnowQuads[11][2] = {
  {{-4.06f, -2.108f, 0.484f}, {-4.06f, -3.186f, 1.7196f}},
  {{-4.06f, -3.426f, 0.484f}, {-4.06f, -4.502f, 1.7196f}},
  {{-4.06f, 4.543f, 0.484f}, {-4.06f, 3.514f, 1.7196f}},
  {{-4.06f, 3.289f, 0.484f}, {-4.06f, 2.267f, 1.7196f}},
  {{4.06f, -3.293f, 0.484f}, {4.06f, -2.272f, 1.7196f}},
  {{4.06f, -4.547f, 0.484f}, {4.06f, -3.518f, 1.7196f}},
  {{4.06f, 3.422f, 0.484f}, {4.06f, 4.495f, 1.7196f}},
  {{4.06f, 2.106f, 0.484f}, {4.06f, 3.187f, 1.7196f}},
  {{0.572f, 6.356f, -0.532f}, {-0.524f, 6.356f, 1.3406f}},
  {{-2.04803f, -6.345f, -0.491995f}, {-0.370999f, -6.345f, 1.658f}},
  {{0.352008f, -6.345f, -0.491995f}, {2.02104f, -6.345f, 1.658f}},
};

// Takes its number from whichever random sequence is in force, so TickSnow calls it only inside
// its show scope.
float Random01() { return float(EngMiscRand()) / float(RAND_MAX); }
}  // namespace

// The host is kept as a plain pointer: it is not freed here, and the methods use it without a null
// test, so it must outlive this object.
ScenePass::ScenePass(SceneHost* owner) : host(owner) {}

ScenePass::~ScenePass() { snowTexture.Destroy(); }

// =====================================================================================================
// 1. Clearing and the frame
// =====================================================================================================
void ScenePass::ForceFullClears() { fullClears = 8; }

// A counter of 1 gives one full clear, after which ClearForRender decides again from the state,
// camera and room. ForceFullClears asks for a longer run of them.
void ScenePass::ResetRenderState()
{
  secondView = false;
  fullClears = 1;
}

void ScenePass::ClearForRender()
{
  EngDevice* device = Device();
  // With the interface on the whole screen is cleared and the counter is left as it was, so a run
  // of full clears still owed is made once the interface goes.
  if (host->InterfaceOn())
  {
    if (device)
      device->ClearScreen();
    return;
  }
  if (device)
  {
    // Clearing only the depth leaves the last frame's colours in place, which works only while the
    // room paints over every pixel.
    if (fullClears != 0)
      device->ClearScreen();
    else
      device->ClearZBuffer();
  }
  // Starting from 8, seven frames count down to 1 and the eighth, still a full clear, reaches the
  // else branch, which may set 0. At 0 or 1 that branch runs every frame, so a moving camera or a
  // change of state brings full clears back from the next frame.
  if (fullClears > 1)
    --fullClears;
  else
  {
    const int state = host->Match().gameState;
    Camera* camera = host->SceneCamera();
    const bool fixed = camera && camera->CurrentSettingKind() == CAMERA_FIXED;
    // A room option outside the table falls back to room 0, so the lookup stays within its bounds.
    const bool covered = !ROOM_TABLE[(host->RoomOption() >= 0 && host->RoomOption() < NUM_ROOMS) ? host->RoomOption() : 0]
                            .alwaysClear;
    const bool still = state == GAME_STATE_MATCH || state == GAME_STATE_IDLE_DEMO || state == GAME_STATE_BLOCKS ||
                       state == GAME_STATE_PRACTICE;
    fullClears = (still && fixed && covered) ? 0 : 1;
  }
}

// Taking the second size as the total minus the first half leaves no gap at odd sizes: 641 wide in
// mode 2 gives x 0, width 320 and x 320, width 321. Modes other than 1 and 2 ignore half and
// return the whole screen.
SceneViewport ScenePass::SplitViewport(int mode, int width, int height, int half)
{
  if (mode == 2)
    return half == 0 ? SceneViewport{0, 0, width / 2, height} : SceneViewport{width / 2, 0, width - width / 2, height};
  if (mode == 1)
    return half == 0 ? SceneViewport{0, 0, width, height / 2} : SceneViewport{0, height / 2, width, height - height / 2};
  return {0, 0, width, height};
}

void ScenePass::ModelPass()
{
  // The models are lit (the snow and the overlays switch lighting off for themselves).
  if (EngDevice* device = Device())
    device->TurnOnLighting();
  if (Models* models = host->SceneModels())
    models->DrawAll();
}

void ScenePass::RenderScene()
{
  EngDevice* device = Device();
  MatchContext& match = host->Match();
  const int state = match.gameState;
  const bool scoreBox = (state == GAME_STATE_MATCH || state == GAME_STATE_NETWORK_MATCH || state == GAME_STATE_REPLAY ||
                         state == GAME_STATE_IDLE_DEMO || state == GAME_STATE_BLOCKS) &&
                        !host->SimulatingInBackground();
  const int split = host->SplitScreenMode();
  if (state == GAME_STATE_MATCH && split != 0)
  {
    const int width = EngScreenWidth, height = EngScreenHeight;
    auto use = [&](const SceneViewport& v) {
      if (device)
        device->SetViewportToSize(v.x, v.y, v.width, v.height);
    };
    Camera* camera = host->SceneCamera();
    // The first half through player 1's view even when the last frame ended on player 2's.
    if (camera)
      camera->ApplyView(0);
    use(SplitViewport(split, width, height, 0));
    ModelPass();
    // Set only around the second model pass, so code that asks SecondView() while drawing can tell
    // which player's half it is in. It must be false again before the frame's other work.
    secondView = true;
    use(SplitViewport(split, width, height, 1));
    if (camera)
      camera->ChooseSetting(1);
    ModelPass();
    secondView = false;
    // Player 1's view and the full viewport are put back before the overlays, which would
    // otherwise be confined to the second half.
    if (camera)
      camera->ApplyView(0);
    if (device)
      device->SetViewportFullScreen();
  }
  else if (!host->InterfaceOn())
    ModelPass();

  if (!device)
    return;
  // From here to RestoreAfter2D the device is in its 2-D state; a return added between the two
  // would leave the next 3-D drawing in it.
  device->PrepareFor2D(true);
  if (host->SceneSpritesOn() && state != GAME_STATE_INTRO)
  {
    if (state == GAME_STATE_LOGO)
      host->DrawLogo();
    TextsDrawMatchTexts(host, 0);
  }
  _Dimension box = {};
  // The area is asked for only in the states that have a score box. DrawSprites gets null when
  // there is no box, and the box's own texts go on after the sprites.
  const bool boxShown = scoreBox && TextsGetBoxArea(host, &box);
  host->DrawSprites(boxShown ? &box : nullptr);
  if (boxShown)
    TextsDraw(host);
  device->RestoreAfter2D();
}

void ScenePass::DrawSceneBehindInterface()
{
  // The screens that hide the scene ('MTUT' among them) are left out by the game's render; the
  // graphics options draw their preview from their own screen.
  if (host->Match().gameState != GAME_STATE_REPLAY)
    ModelPass();
}

// The counterpart of DrawSceneBehindInterface: the two test the same state in opposite ways, so
// for a given state just one of them draws the models.
void ScenePass::DrawReplayScene()
{
  if (host->Match().gameState == GAME_STATE_REPLAY)
    ModelPass();
}

// =====================================================================================================
// 2. Per-model drawing
// =====================================================================================================
void ScenePass::DrawRoom()
{
  DrawRoomModel();
  // The snow is blended onto what is already in the frame, so the room has to be drawn first.
  DrawSnow();
}

void ScenePass::DrawRoomModel()
{
  EngXfile* room = host->Model(MODEL_SLOT_ROOM);
  EngDevice* device = Device();
  if (!room || !room->IsLoaded() || !device)
    return;
  // The opaque subsets smallest first: furniture, pictures and rugs before the floor, walls and sky
  // behind them, which then lose most of their hidden fragments to the depth test before shading (on a
  // software renderer the shading is what a frame costs). The blended subset goes over them all.
  const int blended = host->RoomOption() == ROOM_WITH_BLENDED_SUBSET ? BLENDED_SUBSET : -1;
  // Each call reports what it has set and the next call receives it, so these two must run through
  // all the calls in order, the blended one included. ClearDrawStates ends the sequence.
  char textureSet = 0, materialSet = 0;
  for (unsigned s : room->GetSubsetsBySize())
    if (int(s) != blended)
      room->DrawSubsets(int(s), textureSet, materialSet, 0, 0, &textureSet, &materialSet);
  if (blended >= 0 && blended < int(room->GetNumMaterials()))
  {
    device->EnableBlendingType(BLEND_ALPHA);
    room->DrawSubsets(blended, textureSet, materialSet, 0, 0, &textureSet, &materialSet);
    device->DisableBlending();
  }
  room->ClearDrawStates(1, 1);
}

// Hashes what decides the look of the room, table and stand, so an equal key means the kept
// picture still fits. Anything new that changes how they are drawn must be mixed in here too, or a
// stale picture could be reused.
EngUInt64 ScenePass::StillPartKey()
{
  Models* models = host->SceneModels();
  const int room = host->RoomOption();
  // A room that leaves the background showing is kept with the clear colour behind it, which the
  // interface's screens would draw over.
  if (!models || room < 0 || room >= NUM_ROOMS || (ROOM_TABLE[room].alwaysClear && host->InterfaceOn()) ||
      !models->IsShown(MODEL_SLOT_ROOM) || !models->IsLoaded(MODEL_SLOT_ROOM))
    return 0;
  // What the still part is drawn from: the room, the table's design and the models' places. Their
  // textures, the camera and the lights the device compares itself. FNV-1a of their bytes.
  EngUInt64 hash = 14695981039346656037ull;
  auto mix = [&hash](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
      hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  mix(&room, sizeof(room));
  // Whether a slot is shown is mixed in beside its matrix, because hiding a model need not move
  // it. The order of the slots is part of the key.
  for (int slot : {MODEL_SLOT_BLOCKS_TABLE, MODEL_SLOT_TABLE, MODEL_SLOT_STAND, MODEL_SLOT_ROOM})
  {
    const char shown = models->IsShown(slot) && models->IsLoaded(slot) ? 1 : 0;
    mix(&shown, 1);
    EngMatrix place;
    models->CalcModelsMatrix(slot, &place);
    mix(place.m, sizeof(place.m));
  }
  // The fields go in one by one rather than as a whole struct, so padding bytes and fields that do
  // not matter here cannot change the key.
  if (const TableSceneDesign* d = host->CurrentTableDesign())
  {
    const char kinds[] = {d->tableBlending, d->standNumber, d->standBlending};
    mix(kinds, sizeof(kinds));
    mix(d->tableSpecular, sizeof(d->tableSpecular));
    mix(d->tablePower, sizeof(d->tablePower));
    mix(&d->standTransparency, sizeof(d->standTransparency));
    mix(d->standColour, sizeof(d->standColour));
    mix(d->standSpecular, sizeof(d->standSpecular));
    mix(d->standPower, sizeof(d->standPower));
  }
  // Never 0, which means "not kept".
  return hash ? hash : 1;
}

// A stand's blending counts only when the design has a stand. Without a design the answer is
// false.
bool ScenePass::TableOpaque() const
{
  const TableSceneDesign* design = host->CurrentTableDesign();
  return design && !design->tableBlending && !(TablesHasStand(design) && design->standBlending);
}

void ScenePass::DrawTable(int slot)
{
  const TableSceneDesign* design = host->CurrentTableDesign();
  EngDevice* device = Device();
  if (!design || !device)
    return;
  // Shared by both drawing orders below: exactly one of the two calls runs, before a see-through
  // table or stand, or after an opaque pair.
  auto drawStand = [&] {
    EngXfile* stand = TablesHasStand(design) ? host->Model(MODEL_SLOT_STAND) : nullptr;
    if (!stand || !stand->IsLoaded())
      return;
    if (design->standBlending)
      TablesSetBlending(design->standBlending);
    stand->Draw();
    if (design->standBlending)
      device->DisableBlending();
  };
  const bool opaque = TableOpaque();
  if (!opaque)
    drawStand();
  Models* models = host->SceneModels();
  // While the Blocks table is on show it takes the place of the slot the caller asked for.
  const int tableSlot = (models && models->IsShown(MODEL_SLOT_BLOCKS_TABLE)) ? MODEL_SLOT_BLOCKS_TABLE : slot;
  EngXfile* table = host->Model(tableSlot);
  if (table && table->IsLoaded())
  {
    if (design->tableBlending)
    {
      // The alpha modulation is needed only for the blended table; the usual texture blend mode is
      // put back afterwards so that later models do not inherit it.
      device->SetAlphaModulate();
      TablesSetBlending(design->tableBlending);
      table->Draw();
      device->DisableBlending();
      device->SetTextureBlendModeAlpha();
    }
    else
      table->Draw();
  }
  if (opaque)
    drawStand();
}

void ScenePass::DrawNet()
{
  EngXfile* net = host->Model(MODEL_SLOT_NET);
  EngDevice* device = Device();
  if (!net || !net->IsLoaded() || !device)
    return;
  device->DisableBlending();
  net->DrawSubsets(0, 0, 0, 1, 1, nullptr, nullptr);
  net->DrawSubsets(1, 0, 0, 1, 1, nullptr, nullptr);
  // Subset 2 is see-through and goes last, so that the net's solid parts are already behind it.
  device->EnableBlendingType(BLEND_ALPHA);
  net->DrawSubsets(2, 0, 0, 1, 1, nullptr, nullptr);
  device->DisableBlending();
}

void ScenePass::DrawDisk()
{
  EngXfile* disk = host->Model(MODEL_SLOT_DISK);
  EngDevice* device = Device();
  if (!disk || !disk->IsLoaded() || !device)
    return;
  device->EnableBlendingType(BLEND_ALPHA);
  disk->Draw();
  device->DisableBlending();
}

void ScenePass::DrawForceField(int slot)
{
  EngXfile* field = host->Model(slot);
  EngDevice* device = Device();
  if (!field || !field->IsLoaded() || !device)
    return;
  device->EnableBlendingType(BLEND_FIELD);
  // Without the depth buffer the field is drawn over whatever is there already. It must be turned
  // on again, or the models after it would ignore depth.
  device->TurnOffZBuffer();
  field->Draw();
  device->DisableBlending();
  device->TurnOnZBuffer();
}

void ScenePass::DrawShadows()
{
  Models* models = host->SceneModels();
  EngDevice* device = Device();
  // The loaded test also guards the model pointer, which is used below without a check of its own.
  if (!models || !device || !models->IsShown(MODEL_SLOT_SHADOW) || !models->IsLoaded(MODEL_SLOT_SHADOW))
    return;
  models->CalcModelsMatrix(MODEL_SLOT_SHADOW);
  device->EnableBlendingType(BLEND_ALPHA);
  host->Model(MODEL_SLOT_SHADOW)->Draw();
  device->DisableBlending();
}

void ScenePass::DrawAimGuide()
{
  const int state = host->Match().gameState;
  // Under the interface only the tutorial shows a guide, for player 0. Otherwise both players get
  // one in a match, a network match or the idle demo, and player 0 alone in Blocks and practice.
  if (host->InterfaceOn())
  {
    if (state == GAME_STATE_TUTORIAL)
      host->DrawAimIndicator(0);
    return;
  }
  if (state == GAME_STATE_MATCH || state == GAME_STATE_NETWORK_MATCH || state == GAME_STATE_IDLE_DEMO)
  {
    host->DrawAimIndicator(0);
    host->DrawAimIndicator(1);
  }
  else if (state == GAME_STATE_BLOCKS || state == GAME_STATE_PRACTICE)
    host->DrawAimIndicator(0);
}

void ScenePass::DrawTrophy()
{
  EngXfile* cup = host->Model(MODEL_SLOT_CUP);
  EngDevice* device = Device();
  if (!cup || !cup->IsLoaded() || !device)
    return;
  glowAngle += host->FrameTime() * glowSpeed;
  // The angle swings between 0 and 2 pi. The speed's sign is tested as well because the angle can
  // still be past the end one frame after the turn; without that test the speed would flip back
  // and the angle stick there.
  if ((glowAngle < 0 && glowSpeed < 0) || (glowAngle >= 2 * ENG_MATH_PI && glowSpeed > 0))
    glowSpeed = -glowSpeed;
  // Keeps the brightness between 0.75 and 1: at angle 0 the blue of the first pass is 0.375, at a
  // quarter turn 0.5.
  const float g = std::fabs(std::sin(glowAngle)) * 0.25f + 0.75f;
  cup->SetMaterialColour(0, 0.2f * g, 0.3f * g, 0.5f * g);
  device->ShowTwoSidedPolygons(true);
  // Subset 0 is drawn twice: a darker solid pass showing both sides, then a brighter glow pass
  // added over it. The remaining subsets follow once, unblended.
  cup->DrawSubsets(0, 0, 0, 1, 1, nullptr, nullptr);
  device->ShowTwoSidedPolygons(false);
  device->EnableBlendingType(BLEND_GLOW);
  cup->SetMaterialColour(0, 0.4f * g, 0.6f * g, g);
  cup->DrawSubsets(0, 0, 0, 1, 1, nullptr, nullptr);
  device->DisableBlending();
  for (int s = 1; s < int(cup->GetNumMaterials()); ++s)
    cup->DrawSubsets(s, 0, 0, 1, 1, nullptr, nullptr);
}

// =====================================================================================================
// 3. Force-field flash
// =====================================================================================================
void ScenePass::StartFlash(int player, double nowMs)
{
  // A new hit during a running flash restarts it from level 0. The time must come from the program
  // clock in milliseconds, as DrawForceFieldFlash compares it with that.
  flash[player & 1] = true;
  flashStart[player & 1] = nowMs;
}

// At 75 ms the level is 0.5, at 150 ms 1, and at 325 ms 0.5 again. When the flash is over, level
// is left untouched.
bool ScenePass::FlashLevel(double nowMs, double startMs, float* level)
{
  const double t = nowMs - startMs;
  if (t >= 500)
    return false;
  *level = t < 150 ? float(t / 150) : float(1 - (t - 150) / 350);
  return true;
}

void ScenePass::DrawForceFieldFlash(int player)
{
  const int state = host->Match().gameState;
  const int p = player & 1;
  if (!(state == GAME_STATE_MATCH || state == GAME_STATE_NETWORK_MATCH || state == GAME_STATE_BLOCKS ||
        state == GAME_STATE_PRACTICE) ||
      !flash[p])
    return;
  float level = 0;
  // The flag is cleared here, by drawing, not by a timer. A flash cut off by a change of state
  // keeps its flag until play is drawn again, and then ends at once if 500 ms have passed.
  if (!FlashLevel(host->ProgramTime() * 1000.0, flashStart[p], &level))
  {
    flash[p] = false;
    return;
  }
  Models* models = host->SceneModels();
  EngDevice* device = Device();
  // Relies on the second player's force-field slot directly following the first's.
  const int slot = MODEL_SLOT_FORCE_FIELD_0 + p;
  if (!models || !device || !models->IsLoaded(slot))
    return;
  // Tied to the player's own match object before the matrix is worked out, so that the flash
  // appears where that object is now.
  models->SetLinkedObject(slot, &host->Match().objects[p]);
  models->CalcModelsMatrix(slot);
  models->SetColour(slot, level * 0.5f, 0, 0);
  device->EnableBlendingType(BLEND_FIELD);
  host->Model(slot)->Draw();
  device->DisableBlending();
}

// =====================================================================================================
// 4. Back-room snow
// =====================================================================================================
bool ScenePass::LoadSnowTexture()
{
  // May be called repeatedly: a texture already loaded is kept, and one no longer wanted is freed.
  // False means only that loading failed; needing no snow counts as success.
  if (host->RoomOption() == ROOM_BACK_ROOM && host->SnowOption())
  {
    if (!snowTexture.IsCreated() && !snowTexture.LoadFromFileUsingExt("Data/Main/2167.dat", 0, 0, 3, 0))
      return false;
  }
  else
    snowTexture.Destroy();
  return true;
}

void ScenePass::DestroySnowTexture() { snowTexture.Destroy(); }

void ScenePass::TickSnow()
{
  if (host->RoomOption() != ROOM_BACK_ROOM || !host->SnowOption())
    return;
  const float dt = host->FrameTime();
  // Moves a speed by at most 0.1 a second and stops exactly at the target, so the drift turns
  // gradually: from 0.3 to -0.7 takes ten seconds.
  auto toward = [&](float& speed, float target) {
    const float step = 0.1f * dt;
    if (speed < target)
      speed = std::min(target, speed + step);
    else
      speed = std::max(target, speed - step);
  };
  toward(snowSpeedU, snowTargetU);
  toward(snowSpeedV, snowTargetV);
  // Keeps the offsets from growing without limit and brings negative ones back into range: -0.25
  // becomes 0.75.
  auto wrap = [](float v) { return v - std::floor(v); };
  snowU = wrap(snowU + dt * snowSpeedU * 0.5f);
  snowV = wrap(snowV + dt * snowSpeedV * 0.5f);
  const double now = host->ProgramTime();
  // Zero means no change has been drawn yet, so the first tick picks a target at once.
  if (snowNextChange == 0 || now >= snowNextChange)
  {
    // The snow's drift is the show's draw (EngRandom.h), not the match's.
    const EngMiscShowRandScope show;
    // One axis changes at a time. The sideways target has a size of 0.1 to 1 in either direction;
    // the other stays between -0.2 and -1.5, so its sign never turns.
    if (EngMiscRand() % 2 == 0)
      snowTargetU = (0.1f + 0.9f * Random01()) * (EngMiscRand() % 2 ? 1.0f : -1.0f);
    else
      snowTargetV = -(0.2f + 1.3f * Random01());
    // The next change comes 3 to 32 seconds later, in whole seconds.
    snowNextChange = now + 3 + EngMiscRand() % 30;
  }
}

void ScenePass::DrawSnow()
{
  EngDevice* device = Device();
  if (host->RoomOption() != ROOM_BACK_ROOM || !host->SnowOption() || !snowTexture.IsCreated() || !device)
    return;
  // The quads are given in world metres, so the transform left by the last model must go first.
  device->ResetTransformMatrix();
  device->TurnOffLighting();
  device->EnableBlendingType(BLEND_GLOW);
  for (int q = 0; q < 11; ++q)
  {
    // The first eight quads lie in planes of constant x and the last three in planes of constant
    // y, hence the two first arguments. Keep the table in that order, and the loop's 11 in step
    // with its size.
    snowTexture.Position3d(q < 8 ? 2 : 1, &kSnowQuads[q][0], &kSnowQuads[q][1]);
    snowTexture.DrawPart(snowU, snowV, snowU + 1, snowV + 1);
  }
  device->DisableBlending();
  // Lighting goes back on for the models that follow, since ModelPass turns it on only once at its
  // start.
  device->TurnOnLighting();
}
