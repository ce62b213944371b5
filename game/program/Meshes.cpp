// Meshes.cpp - rooms, world sizes and the static scene models (see Meshes.h).
//
//  1. Room list and lights
//  2. Material texture names
//  3. Construction and queries
//  4. Loading
//  5. Room lights
#include "Meshes.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngLights.h"
#include "EngXfile.h"
#include "Models.h"
#include "Tables.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <strings.h>

// =====================================================================================================
// 1. Room list and lights
// =====================================================================================================
namespace
{
// Fills the second light of rooms whose light system is not 2; SetupRoomLights does not read it
// for them.
constexpr RoomLight kNoLight = {};

// Starts from a zeroed light, so the D3D attenuation is off unless WithD3DAttenuation adds it. The
// range is passed on unchanged, including -1.
RoomLight Light(std::array<float, 3> d, std::array<float, 3> a, std::array<float, 3> s, std::array<float, 3> p,
                std::array<float, 3> att, float range)
{
  RoomLight l{};
  for (int i = 0; i < 3; ++i)
  {
    l.diffuse[i] = d[i];
    l.ambient[i] = a[i];
    l.specular[i] = s[i];
    l.position[i] = p[i];
    l.attenuation[i] = att[i];
  }
  l.range = range;
  return l;
}

// Works on a copy, so a shared light given to it stays as it was. The flag makes SetupRoomLights
// use these three values in place of the plain attenuation, which stays stored but unused.
RoomLight WithD3DAttenuation(RoomLight l, std::array<float, 3> att)
{
  for (int i = 0; i < 3; ++i)
    l.d3dAttenuation[i] = att[i];
  l.useD3DAttenuation = 1;
  return l;
}

// Builds one row of ROOM_TABLE. The arguments are given by position and many share a type, so two
// swapped ones would compile without complaint.
RoomInfo MakeRoom(const char* id, const char* model, char kind, char floor, std::array<float, 3> ambient, int d3d,
              std::array<float, 3> d3dAmbient, char system, RoomLight l1, RoomLight l2, float wx, float wy,
              std::array<float, 3> clear, char alwaysClear)
{
  RoomInfo r{};
  // Both texts are cut to the size of their fields and always end in a zero.
  snprintf(r.id, sizeof(r.id), "%s", id);
  snprintf(r.modelFile, sizeof(r.modelFile), "%s", model);
  r.collisionKind = kind;
  r.floor = floor;
  for (int i = 0; i < 3; ++i)
  {
    r.ambient[i] = ambient[i];
    r.d3dAmbient[i] = d3dAmbient[i];
    r.clearColour[i] = clear[i];
  }
  // With 0 the d3dAmbient values are stored but not used; SetupRoomLights then takes the plain
  // ambient colour.
  r.useD3DAmbient = char(d3d);
  r.lightSystem = system;
  r.light1 = l1;
  r.light2 = l2;
  r.wallDistance[0] = wx;
  r.wallDistance[1] = wy;
  r.alwaysClear = alwaysClear;
  return r;
}

// These values and the shared lights below go into ROOM_TABLE. Objects in one source file are
// initialised from top to bottom, so they must stay above the table.
const std::array<float, 3> kBlack = {0, 0, 0};
const std::array<float, 3> kWhite = {1, 1, 1};
std::array<float, 3> Grey(float v) { return {v, v, v}; }

const RoomLight kRoom3 = Light({0.933333f, 0.878431f, 0.678431f}, {0.358824f, 0.401961f, 0.468627f}, kWhite,
                               {-3, 0, 1.5f}, {0.2f, 0.8f, 0}, 8);
// The plain attenuation {0.2, 0.6, 0.2} gives way to {0, 0.5, 0}, as the flag is set.
const RoomLight kRoom6 = WithD3DAttenuation(Light({1.76923f, 1.66923f, 1.56923f}, Grey(0.1f), Grey(0.8f),
                                                  {0, 4.2f, 1.5f}, {0.2f, 0.6f, 0.2f}, -1),
                                            {0, 0.5f, 0});
const RoomLight kRoom7 = Light(kWhite, Grey(0.4f), Grey(0.4f), {2.3f, 4.5f, 1}, {0.5f, 0.5f, 0}, -1);

// Makes a room's second lamp from its first, with only the position different. BACK_ROOM, for
// instance, has equal lamps at x -3 and x 3.
RoomLight Moved(RoomLight l, std::array<float, 3> p)
{
  for (int i = 0; i < 3; ++i)
    l.position[i] = p[i];
  return l;
}
}  // namespace

// The row's position is the room number that RoomOption gives, so inserting or reordering rows
// changes which room a number means. Row 0 is also the fallback for numbers out of range. An empty
// model name marks a room without a model, and the id is the key of the room's name in the
// language texts.
const RoomInfo ROOM_TABLE[NUM_ROOMS] = {
  MakeRoom("GAMES_ROOM", "Data/Main/2000.dat", 1, 1, Grey(0.5f), 0, kBlack, 1,
       Light(kWhite, Grey(0.2f), kWhite, {0, 0, 2.2f}, {0.2f, 0.8f, 0}, -1), kNoLight, 0, 0, kBlack, 0),
  MakeRoom("MARBLE_HALL", "Data/Main/2001.dat", 3, 1, Grey(0.1f), 1, Grey(0.2f), 1,
       Light({1, 0.95f, 0.85f}, {0.3f, 0.275f, 0.2f}, kWhite, {0, 0, 2.2f}, {0.8f, 0.2f, 0}, 8), kNoLight, 5.37f,
       6.94f, kBlack, 0),
  MakeRoom("COURTYARD", "Data/Main/2002.dat", 2, 0, {0.1f, 0.07f, 0.04f}, 1, {0.3f, 0.27f, 0.24f}, 0,
       Light({1, 0.97f, 0.95f}, {0.3f, 0.291f, 0.285f}, {1, 0.97f, 0.95f}, {0, 0, 1}, {0, 0, 0}, 1), kNoLight, 8.17f,
       0, kBlack, 0),
  MakeRoom("BACK_ROOM", "Data/Main/2003.dat", 1, 1, Grey(0.1f), 0, kBlack, 2, kRoom3, Moved(kRoom3, {3, 0, 1.5f}), 0,
       0, kBlack, 0),
  MakeRoom("GARAGE", "Data/Main/2004.dat", 1, 1, kBlack, 1, {0.15f, 0.13f, 0.08f}, 1,
       Light({1, 0.870588f, 0.796078f}, {0.5f, 0.454902f, 0.417647f}, {1, 0.7f, 0.3f}, {0, 0, 2.5f}, {0.7f, 0.3f, 0},
             10),
       kNoLight, 0, 0, kBlack, 0),
  MakeRoom("LOST_CAVE", "Data/Main/2005.dat", 3, 0, {0, 0, 0.2f}, 1, Grey(0.3f), 2,
       Light({0.9f, 0.9f, 1}, kBlack, {0.8f, 0.8f, 1}, {0, 0, 2.2f}, {0.8f, 0.2f, 0}, 12), kNoLight, 6, 7.32f, kBlack,
       0),
  MakeRoom("LOG_CABIN", "Data/Main/2010.dat", 1, 1, Grey(0.5f), 1, Grey(0.3f), 2, kRoom6, Moved(kRoom6, {0, -4.2f, 1.5f}),
       0, 0, kBlack, 0),
  MakeRoom("JAPANESE_ROOM", "Data/Main/2011.dat", 3, 1, Grey(0.1f), 1, Grey(0.2f), 2, kRoom7,
       Moved(kRoom7, {-2.3f, -4.5f, 1}), 4.09f, 6.465f, kBlack, 0),
  MakeRoom("GYM", "Data/Main/2012.dat", 1, 1, Grey(0.1f), 0, kBlack, 1,
       Light({0.6f, 0.6f, 0.7f}, Grey(0.3f), Grey(0.7f), {0, 0, 2.2f}, {0.9f, 0.1f, 0}, -1), kNoLight, 0, 0, kBlack, 0),
  MakeRoom("STADIUM", "Data/Main/2013.dat", 3, 0, {0.1f, 0.1f, 0.2f}, 0, kBlack, 1,
       Light({0.9f, 0.9f, 1}, Grey(0.3f), kWhite, {0, 0, 4.2f}, {0.95f, 0.05f, 0}, -1), kNoLight, 4.62f, 7.17f,
       {0.02f, 0.06f, 0.12f}, 1),
  MakeRoom("LIVING_ROOM", "Data/Main/2014.dat", 1, 1, Grey(0.1f), 0, kBlack, 1,
       WithD3DAttenuation(Light({1, 0.913725f, 0.835294f}, {0.2f, 0.182745f, 0.167059f}, kWhite, {0, 0, 1.8f},
                                {0.8f, 0.2f, 0}, -1),
                          {0.9f, 0.1f, 0}),
       kNoLight, 0, 0, kBlack, 0),
  MakeRoom("BLACK", "", 0, 0, Grey(0.3f), 0, kBlack, 0, Light(kWhite, Grey(0.1f), kWhite, {0, 0, 1}, {0, 0, 0}, 0),
       kNoLight, 0, 0, kBlack, 1),
};

// =====================================================================================================
// 2. Material texture names
// =====================================================================================================
namespace
{
// Links a texture name stored in a model to the numbered file that replaces it. MaterialFile takes
// the first match, so a name listed twice would use its earlier row.
struct MaterialName
{
  const char* name;
  int number;  // Data/Main/<number>.dat (or .tga below)
  int lowNumber;  // the room's second file at texture quality 0 (0: none)
  // Applies to the main number only; the low-quality file is always a .dat.
  bool tga;
};

// Groups share a numbering and run in the order listed. Names are compared without regard to case.
constexpr MaterialName kMaterials[] = {
  {"DomeFloor.bmp", 2120, 0, false}, {"DomeWalls.jpg", 2121, 2127, false}, {"DomeMarble.bmp", 2122, 0, false},
  {"DomeRoof.bmp", 2123, 2126, false}, {"DomeColRim.bmp", 2124, 0, false}, {"DomeFloorRim.bmp", 2125, 0, false},
  {"CourtBase.bmp", 2140, 0, false}, {"CourtInnerFloor.bmp", 2141, 2146, false}, {"CourtOuterFloor.bmp", 2142, 0, false},
  {"CourtPillar.bmp", 2143, 0, false}, {"CourtWallBack.bmp", 2144, 0, false}, {"CourtDoor.bmp", 2145, 0, false},
  {"NrDoors.bmp", 2160, 0, false}, {"NrFloor.bmp", 2161, 0, false}, {"NrPic.bmp", 2162, 0, false},
  {"NrPic2.bmp", 2163, 0, false}, {"NrRoof.bmp", 2164, 0, false}, {"NrWall.bmp", 2165, 0, false},
  {"NrWindows.bmp", 2166, 0, false},
  {"GarStoneFloor.bmp", 2180, 2187, false}, {"GarBricks.jpg", 2181, 0, false}, {"GarDoors.bmp", 2182, 0, false},
  {"GarVent.bmp", 2183, 0, false}, {"GarWindows.bmp", 2184, 0, false}, {"GarRoof.bmp", 2185, 0, false},
  {"GarWood.bmp", 2186, 0, false},
  {"CaveFloor.jpg", 2220, 2223, false}, {"CaveMain.jpg", 2221, 2224, false}, {"CaveRock.bmp", 2222, 0, false},
  {"Cabin_WoodWall.bmp", 2300, 0, false}, {"Cabin_BrickLedge.bmp", 2301, 0, false},
  {"Cabin_Curtains.bmp", 2302, 0, false}, {"Cabin_Door.bmp", 2303, 0, false},
  {"Cabin_FloorTile.jpg", 2304, 2308, false}, {"Cabin_Pic1.bmp", 2305, 0, false}, {"Cabin_Pic2.bmp", 2306, 0, false},
  {"Cabin_Pic3.bmp", 2307, 0, false},
  {"JpDoor.bmp", 2320, 0, false}, {"JpFloor.bmp", 2321, 0, false}, {"JpPic1.jpg", 2322, 0, false},
  {"JpPic2.jpg", 2323, 0, false}, {"JpPic3.jpg", 2324, 0, false}, {"JpWall.bmp", 2325, 0, false},
  {"JpWood.bmp", 2326, 0, false},
  {"GymBackWall.bmp", 2340, 2347, false}, {"GymBench.bmp", 2341, 0, false}, {"GymCeiling.bmp", 2342, 0, false},
  {"GymFloor.jpg", 2343, 2348, false}, {"GymFrontWall.bmp", 2344, 2349, false}, {"GymTowel.bmp", 2345, 0, false},
  {"GymWalls.bmp", 2346, 0, false},
  {"StStadiumFloor.jpg", 2360, 2368, false}, {"StBaseChairBack.jpg", 2361, 0, false},
  {"StBaseFront.jpg", 2362, 0, false}, {"StBasePlain.jpg", 2363, 0, false}, {"StBaseTop.jpg", 2364, 0, false},
  {"StEndBlock.jpg", 2365, 0, false}, {"StEndBlock2.jpg", 2366, 0, false}, {"StGapPlain.jpg", 2367, 0, false},
  // The living room's floor is named with either extension; both take the low-quality file.
  {"LivWoodFloor.jpg", 2380, 2392, false}, {"LivWoodFloor.bmp", 2380, 2392, false}, {"LivWindow.jpg", 2381, 0, false},
  {"LivDoor.bmp", 2382, 0, false}, {"LivLeather.jpg", 2383, 0, false}, {"LivFabric.bmp", 2384, 0, false},
  {"LivPic1.bmp", 2385, 0, false}, {"LivPic2.bmp", 2386, 0, false}, {"LivPic3.bmp", 2387, 0, false},
  {"LivPic4.bmp", 2388, 0, false}, {"LivLight.tga", 2389, 0, true}, {"LivWalls.bmp", 2390, 2393, false},
  {"LivTableTop.jpg", 2391, 0, false},
  {"JrFrontWall.bmp", 2100, 2106, false}, {"JrBackWall.bmp", 2101, 2107, false}, {"JrLeftWall.bmp", 2102, 2108, false},
  {"JrRightWall.bmp", 2103, 2109, false}, {"JrFloor.jpg", 2104, 2110, false}, {"JrTree.tga", 2105, 0, true},
  {"BatSurface.bmp", 3100, 0, false}, {"Niceball.bmp", 3251, 0, false}, {"TourCupMain.jpg", 3252, 0, false},
  {"TourCupHandle.bmp", 3253, 0, false}, {"LeagueCupMain.bmp", 3254, 0, false}, {"LeagueCupPoles.bmp", 3255, 0, false},
  {"BallNew.jpg", 3256, 0, false}, {"Robot.jpg", 3257, 0, false}, {"StartEmblem.bmp", 3259, 0, false},
};
}  // namespace

// Turns a stored name into a file path. The result usually lies in nameBuffer, so it holds only
// until the next call. A missing name gives null and an unknown one an empty text, two results a
// caller can tell apart.
const char* Meshes::MaterialFile(const char* storedName, bool forRoom)
{
  nameBuffer[0] = 0;
  if (!storedName || !storedName[0])
  {
    DebugError(ENG_FN, "No file name");
    return nullptr;
  }
  // The net depends on the current table design and not on a fixed row, so it is handled before
  // the list.
  if (strcasecmp(storedName, "Net1.tga") == 0)
  {
    const TableSceneDesign* design = host->CurrentTableDesign();
    if (!design)
      return "XX-NTD-XX";
    int detail = design->netDetail;
    if (detail < 0 || detail > 4)
    {
      DebugError(ENG_FN, "Bad net detail number %d", detail);
      detail = 0;
    }
    // The detail is 0 to 4 by now, which gives the files 3200.tga to 3204.tga.
    snprintf(nameBuffer, sizeof(nameBuffer), "Data/Main/%d.tga", 3200 + detail);
    return nameBuffer;
  }
  for (const MaterialName& m : kMaterials)
    if (strcasecmp(storedName, m.name) == 0)
    {
      // The low file needs all three: a room being loaded, a second number in the row, and quality
      // 0. DomeWalls.jpg then becomes 2127.dat, otherwise 2121.dat. Other models keep the main
      // file at any quality.
      const int number = (forRoom && m.lowNumber && host->RoomTexturesQuality() == 0) ? m.lowNumber : m.number;
      // LivLight.tga gives 2389.tga, while LivWalls.bmp gives 2390.dat or, at low quality,
      // 2393.dat.
      snprintf(nameBuffer, sizeof(nameBuffer), "Data/Main/%d.%s", number,
               (m.tga && number == m.number) ? "tga" : "dat");
      return nameBuffer;
    }
  DebugError(ENG_FN, "Material not handled: %s", storedName);
  // The buffer was emptied at the start, so this is an empty text and not the result of an earlier
  // call.
  return nameBuffer;
}

const char* Meshes::XfileMaterialOverwrite(EngXfile* mesh, int material, const char* path, const char* storedName)
{
  (void)mesh;
  (void)material;
  // A material that comes with a path gets no replacement name.
  if (path)
    return nullptr;
  // The loader's callback has no argument for the kind of model, so LoadRoom passes it through
  // this member.
  return MaterialFile(storedName, loadingRoom);
}

const char* Meshes::XfileMaterialOverwriteCB(EngXfile* mesh, int material, const char* path, const char* storedName,
                                             void* user1, void*, void*)
{
  // The loader takes a plain function, so Load hands over the object as the first user pointer and
  // it is turned back here.
  return user1 ? static_cast<Meshes*>(user1)->XfileMaterialOverwrite(mesh, material, path, storedName) : nullptr;
}

// =====================================================================================================
// 3. Construction and queries
// =====================================================================================================
Meshes::Meshes(SceneHost* owner) : host(owner)
{
  // Every entry gets the same setting here, whichever index a loader passes.
  for (_XfileConvert& c : convert)
    c.turnOver = 1;
  // Positions and normals swap the same two axes; swapping only one would leave the normals
  // pointing away from the surfaces they belong to.
  shadowConvert.swapPositionYZ = 1;
  shadowConvert.swapNormalYZ = 1;
}

// Falls back to room 0 for a number out of range, so the reference is always valid.
const RoomInfo& Meshes::Room(int room) const { return ROOM_TABLE[(room >= 0 && room < NUM_ROOMS) ? room : 0]; }

const char* Meshes::GetRoomName(int room) const
{
  // Unlike Room, an invalid number gives an empty name here and not that of room 0.
  if (room < 0 || room >= NUM_ROOMS)
    return "";
  return EngLanguagesGetString(ROOM_TABLE[room].id);
}

bool Meshes::RoomHasModel()
{
  return Room(host->RoomOption()).modelFile[0] != 0;
}

// =====================================================================================================
// 4. Loading
// =====================================================================================================
bool Meshes::Load(int slot, const char* file, float sx, float sy, float sz, const _XfileConvert* conv, char alpha,
                  char alphaType, bool callback)
{
  EngXfile* mesh = host->Model(slot);
  if (!mesh)
    return false;
  // The old model goes before the new one is read, so a failed load does not bring it back.
  // Callers must set colours again after each load, since those belonged to the old model.
  mesh->Destroy();
  // Without the callback, MaterialFile is not asked for this model's textures.
  return mesh->LoadFromFile(nullptr, file, sx, sy, sz, conv, alpha, alphaType,
                            callback ? &Meshes::XfileMaterialOverwriteCB : nullptr, this, nullptr, nullptr);
}

void Meshes::PrepareForMatch()
{
  for (char p = 0; p < 2; ++p)
    SetupPlayerModels(p, 1);
  LoadAll();
}

void Meshes::LoadAll()
{
  // Each result is ignored on purpose of order alone: a model that fails does not keep the
  // following ones from loading.
  LoadTableSet(1);
  LoadRoom(1);
  LoadBall();
  LoadExtraModel(1);
  // The last size is already scaled: reloading keeps it (scaling it again would shrink the disk by a
  // tenth at every reload).
  LoadDiskSized(1, lastDiskSize);
  LoadShadow();
  SetupPlayerModels(0, 1);
  SetupPlayerModels(1, 1);
  LoadScene7();
}

void Meshes::ReleaseRoom()
{
  if (EngXfile* slot = host->Model(MODEL_SLOT_ROOM); slot && slot->IsLoaded())
  {
    slot->Destroy();
    // Freed memory can stay with the process; this asks the C library to return it to the system,
    // which matters after a model of this size.
    malloc_trim(0);
  }
  // -1 matches no room and no quality, so the next LoadRoom loads even when it is not forced.
  roomLoaded = roomQuality = -1;
}

bool Meshes::LoadRoom(char force)
{
  int room = host->RoomOption();
  if (room < 0 || room >= NUM_ROOMS)
  {
    room = 0;
    // The corrected number is written back, so that other code reading the option agrees with the
    // room loaded here.
    host->SetRoomOption(0);
  }
  // Reduced to 0 or 1 because only 0 selects other files; a change between two higher qualities
  // needs no reload.
  const int quality = host->RoomTexturesQuality() ? 1 : 0;
  EngXfile* slot = host->Model(MODEL_SLOT_ROOM);
  if (!slot)
    return false;
  // A room without a model counts as loaded although its slot is empty; without that exception it
  // would be set up again at every call.
  if (!force && roomLoaded == room && roomQuality == quality && (slot->IsLoaded() || !RoomHasModel()))
    return true;
  // Noted before the load, yet a failed room is tried again next time, because the check above
  // also wants the slot loaded.
  roomLoaded = (signed char)room;
  roomQuality = (signed char)quality;
  // The old room goes, and the memory it held goes back to the system, before the next is loaded.
  slot->Destroy();
  malloc_trim(0);
  const RoomInfo& info = ROOM_TABLE[room];
  // Success with an empty slot: this room has nothing to draw.
  if (!info.modelFile[0])
    return true;
  // Set around this one load, so only the room's materials can take the low-quality files. It must
  // be cleared before the result is checked, or a failed load would leave it on for the models
  // that follow.
  loadingRoom = true;
  const bool ok = Load(MODEL_SLOT_ROOM, info.modelFile, 0.01f, 0.01f, 0.01f, &convert[2], 1, 2, true);
  loadingRoom = false;
  if (!ok)
  {
    DebugError(ENG_FN, "Could not load room: %s", info.modelFile);
    return false;
  }
  // Textured materials show their pictures as they are; untextured ones keep their own colours.
  for (unsigned m = 0; m < slot->GetNumMaterials(); ++m)
  {
    EngTexture* texture = nullptr;
    if (slot->GetPartMaterialTexture(int(m), &texture))
    {
      // White leaves the picture's colours unchanged when they are multiplied, and a black
      // specular colour removes the highlights.
      slot->SetMaterialColour(int(m), 1, 1, 1);
      slot->SetMaterialSpecularColour(int(m), 0, 0, 0, 20);
    }
  }
  return true;
}

bool Meshes::LoadTableSet(char force)
{
  MatchContext& match = host->Match();
  const bool blocks = !host->InterfaceOn() && match.gameState == GAME_STATE_BLOCKS;
  // A reference, so the assignment at the end updates the right one. The normal and the Blocks
  // table sit in separate slots and are remembered separately; switching between them needs no
  // reload while both are current.
  signed char& remembered = blocks ? tableSetBlocks : tableSetNormal;
  EngXfile* slot = host->Model(blocks ? MODEL_SLOT_BLOCKS_TABLE : MODEL_SLOT_TABLE);
  // The table is loaded again when the current set changed (a random table at the start of a match).
  const int set = host->TableSetIndex();
  if (!force && remembered == set && slot && slot->IsLoaded())
    return true;
  // On failure the remembered set stays as it was, so a changed set is tried again at the next
  // call.
  if (!TablesLoadAll(host, force))
    return false;
  remembered = static_cast<signed char>(set);
  return true;
}

void Meshes::ReleaseTable()
{
  // The remembered set is kept, but LoadTableSet also checks that the slot is loaded, so the table
  // still comes back when needed. The Blocks table is not released here.
  if (EngXfile* slot = host->Model(MODEL_SLOT_TABLE); slot && slot->IsLoaded())
  {
    slot->Destroy();
    malloc_trim(0);
  }
}

bool Meshes::LoadBall()
{
  // The model is scaled by a hundredth of the radius, so the drawn ball follows BALL_RADIUS.
  const float s = BALL_RADIUS * 0.01f;
  if (!Load(MODEL_SLOT_BALL, "Data/Main/1586.dat", s, s, s, &convert[0], 0, 0, true))
    return false;
  EngXfile* m = host->Model(MODEL_SLOT_BALL);
  // Colours can be set only after the load, which replaces the whole model.
  m->SetAllMaterialsColour(1, 1, 1);
  m->SetAllMaterialsSpecularColour(1, 1, 1, 20);
  return true;
}

bool Meshes::LoadShadow()
{
  // Four fifths of the ball's scale, tied to the same radius so that both change together.
  const float s = BALL_RADIUS * 0.01f * 0.8f;
  if (!Load(MODEL_SLOT_SHADOW, "Data/Main/1587.dat", s, s, s, &shadowConvert, 0, 0, false))
    return false;
  EngXfile* m = host->Model(MODEL_SLOT_SHADOW);
  m->SetAllMaterialsColour(0.01f, 0.01f, 0.01f);
  m->SetAllMaterialsTransparency(0.3f);
  return true;
}

bool Meshes::LoadDisk(int disk, float size)
{
  // A size of 10 is loaded and remembered as 9. A size of 0 asks for the last one, which is
  // already reduced: it stays 9 and does not become 8.1.
  float s = size * 0.9f;
  if (s == 0.0f)
    s = lastDiskSize;
  return LoadDiskSized(disk, s);
}

// Takes the final size, without the reduction LoadDisk makes. LoadAll calls it directly for that
// reason.
bool Meshes::LoadDiskSized(int disk, float s)
{
  lastDiskSize = s;
  if (disk < 0 || disk > 4)
  {
    DebugError(ENG_FN, "Invalid Disk Num %d.", disk);
    return false;
  }
  char file[32];
  // Disks 0 to 4 are the files 1589 to 1593. They share one slot, so loading one replaces the disk
  // before it.
  snprintf(file, sizeof(file), "Data/Main/%d.dat", 1589 + disk);
  return Load(MODEL_SLOT_DISK, file, s * 0.01f, s * 0.01f, s * 0.01f, &convert[0], 0, 0, false);
}

bool Meshes::LoadForceField(char player, float size)
{
  if (player < 0 || player > 1)
    return false;
  // The two players' slots must follow each other, as the player number is added to the first.
  const int slot = MODEL_SLOT_FORCE_FIELD_0 + player;
  if (!Load(slot, "Data/Main/1581.dat", size * 0.01f, size * 0.01f, size * 0.01f, &convert[0], 0, 0, false))
    return false;
  // The slot needs no null check here, since Load has already failed without one.
  host->Model(slot)->SetAllMaterialsSpecularColour(0.5f, 0.5f, 0.5f, 10);
  return true;
}

bool Meshes::LoadBallMachine()
{
  if (!Load(MODEL_SLOT_BALL_MACHINE, "Data/Main/1580.dat", BALL_MACHINE_SCALE_X, BALL_MACHINE_SCALE_Y,
            BALL_MACHINE_SCALE_Z, &convert[0], 0, 0, true))
    return false;
  EngXfile* m = host->Model(MODEL_SLOT_BALL_MACHINE);
  // The material numbers belong to this model file; a model with its materials in another order
  // would need other numbers.
  m->SetMaterialColour(3, 0, 0, 0);
  m->SetMaterialColour(1, 0.2f, 0.22f, 0.24f);
  return true;
}

void Meshes::DestroyBallMachine()
{
  if (EngXfile* m = host->Model(MODEL_SLOT_BALL_MACHINE))
    m->Destroy();
}

bool Meshes::LoadExtraModel(char force)
{
  EngXfile* m = host->Model(MODEL_SLOT_EXTRA);
  if (!m)
    return false;
  // Without force a loaded model is kept, which makes repeated calls cheap.
  if (!force && m->IsLoaded())
    return true;
  return Load(MODEL_SLOT_EXTRA, "Data/Main/1582.dat", EXTRA_MODEL_SCALE, EXTRA_MODEL_SCALE, EXTRA_MODEL_SCALE, &convert[0],
              0, 0, true);
}

bool Meshes::LoadScene7()
{
  return Load(MODEL_SLOT_SCENE_7, "Data/Main/1595.dat", 0.01f, 0.01f, 0.01f, &convert[1], 0, 0, false);
}

void Meshes::ShowCup(int slot)
{
  // Any other slot is ignored: nothing is loaded or shown for it.
  if (slot != MODEL_SLOT_CUP)
    return;
  EngXfile* m = host->Model(MODEL_SLOT_CUP);
  // Loaded when first shown and kept until HideCup destroys it, so the cup takes no memory while
  // it is away.
  if (m && !m->IsLoaded())
  {
    const float s = TROPHY_SCALE * 0.01f;
    Load(MODEL_SLOT_CUP, "Data/Main/1584.dat", s, s, s, &convert[0], 0, 0, true);
  }
  if (Models* models = host->SceneModels())
    models->Show(MODEL_SLOT_CUP);
}

void Meshes::HideCup()
{
  // Hidden before the mesh is destroyed, so the scene does not go on showing a model that has
  // gone. ShowCup loads it again.
  if (Models* models = host->SceneModels())
    models->Hide(MODEL_SLOT_CUP);
  if (EngXfile* m = host->Model(MODEL_SLOT_CUP))
    m->Destroy();
}

bool Meshes::SetupPlayerModels(char player, char force)
{
  // Only players 0 and 1 exist; the loading itself is the host's work.
  if (player < 0 || player > 1)
    return false;
  return host->LoadPlayerModel(player, force != 0);
}

void Meshes::DestroyAll()
{
  for (int i = 0; i < NUM_MODEL_SLOTS; ++i)
    if (EngXfile* m = host->Model(i))
      m->Destroy();
  // The notes of what is loaded must go with the models, so that later calls start afresh for the
  // room and both tables.
  roomLoaded = roomQuality = -1;
  tableSetNormal = tableSetBlocks = -1;
}

// =====================================================================================================
// 5. Room lights
// =====================================================================================================
void Meshes::SetupRoomLights()
{
  const RoomInfo& room = Room(host->RoomOption());
  // One of the two ambient colours is used, never a mix: GARAGE has a black plain colour but is
  // lit with {0.15, 0.13, 0.08}.
  const float* ambient = room.useD3DAmbient ? room.d3dAmbient : room.ambient;
  EngLightsSetAmbientColour(ambient[0], ambient[1], ambient[2]);
  const RoomLight& l1 = room.light1;
  // System 0 is one directional light, whose position field serves as a direction. It uses neither
  // range nor attenuation, and the second light is not read.
  if (room.lightSystem == 0)
  {
    EngLightsSetDirectionalLightSystem();
    // Given negated, as the device takes the direction the light travels.
    EngLightsSetDirectionalLightDirection(-l1.position[0], -l1.position[1], -l1.position[2]);
    EngLightsSetDirectionalLightColours(l1.diffuse[0], l1.diffuse[1], l1.diffuse[2], l1.ambient[0], l1.ambient[1],
                                        l1.ambient[2]);
    EngLightsSetDirectionalLightSpecular(l1.specular[0], l1.specular[1], l1.specular[2]);
  }
  else
  {
    // The system is chosen before the lights are filled in, and the loop below must fill as many
    // as it has: two for system 2, otherwise one.
    if (room.lightSystem == 2)
      EngLightsSetDualPointLightSystem();
    else
      EngLightsSetPointLightSystem();
    const RoomLight* lights[2] = {&room.light1, &room.light2};
    for (int i = 0; i < (room.lightSystem == 2 ? 2 : 1); ++i)
    {
      const RoomLight& l = *lights[i];
      _EngLightsPointInfo info{};
      // Point lights are negated on all three axes as well: a lamp stored at {0, 0, 2.2} is passed
      // as {0, 0, -2.2}. New table rows must follow the stored sign.
      EngLightsSetInfoPosition(&info, -l.position[0], -l.position[1], -l.position[2]);
      EngLightsSetInfoColours(&info, l.diffuse[0], l.diffuse[1], l.diffuse[2], l.ambient[0], l.ambient[1],
                              l.ambient[2]);
      EngLightsSetInfoSpecular(&info, l.specular[0], l.specular[1], l.specular[2]);
      // Chosen for each light on its own. LOG_CABIN's second lamp is a moved copy of the first, so
      // it carries the same flag and values.
      const float* att = l.useD3DAttenuation ? l.d3dAttenuation : l.attenuation;
      EngLightsSetInfoAttenuation(&info, att[0], att[1], att[2]);
      info.range = l.range;
      EngLightsSetPointLightAttributesEx(i, &info);
    }
  }
  // Without a device the clear colour is skipped, after the lights have been set.
  if (EngDevice* device = EngDeviceGetCurrent())
  {
    const int state = host->Match().gameState;
    // These states clear to black whatever the room; elsewhere the room's own colour is used, such
    // as the dark blue {0.02, 0.06, 0.12} of STADIUM. The choice is made only when this method
    // runs, so it has to be called again after a change of state or room.
    const bool black = state == GAME_STATE_NONE || state == GAME_STATE_LOGO || state == GAME_STATE_INTRO ||
                       state == GAME_STATE_TUTORIAL;
    if (black)
      device->SetClearColour(0, 0, 0);
    else
      device->SetClearColour(room.clearColour[0], room.clearColour[1], room.clearColour[2]);
  }
}
