// Meshes.h - the world's fixed sizes, the twelve rooms, and the loading of the static scene models
// (room, ball, shadow, target disk, trophy, force fields, ball machine and two further models) into the
// game's model slots, with the texture files their materials are given and each room's lights.
//
// Slots and their loaders:
//   0, 1   bats of player 0 and 1 (the bat designer, through SetupPlayerModels)
//   2      ball, Data/Main/1586.dat                 3  ball shadow, 1587.dat
//   4      target disk, 1589.dat .. 1593.dat        5  trophy, 1584.dat (ShowCup)
//   6      second cup (no loader)                   7  ball basket, 1595.dat
//   8      the tutorial's model                     9  score counter, 1582.dat (LoadExtraModel)
//   10, 11 force fields of player 0 and 1, 1581.dat
//   12..15 net, table, Blocks table, stand (Tables.h)
//   16     room                                     17 not used
//   18     ball machine, 1580.dat
// Model files name their textures; XfileMaterialOverwrite maps each name to a numbered data file.
#pragma once

#include "BallCollisions.h"
#include "EngXfileMesh.h"
#include "SceneHost.h"

// World sizes beside the match's own (BallCollisions.h), metres.
constexpr float TUTORIAL_OFFSET = 0.075f;
constexpr float EXTRA_MODEL_SCALE = 0.0125f;
constexpr float TROPHY_SCALE = 1.8f;
constexpr float BALL_MACHINE_SCALE_X = 0.114375f, BALL_MACHINE_SCALE_Y = 0.1096f, BALL_MACHINE_SCALE_Z = 0.16775f;

// One light of a room (colours 0..1; position, or direction for a directional light).
struct RoomLight
{
  float diffuse[3], ambient[3], specular[3];
  float position[3];
  float attenuation[3];
  float d3dAttenuation[3];
  char useD3DAttenuation;
  float range;  // -1: the largest
};

// A room of the room list; the room option is its index.
struct RoomInfo
{
  char id[32];           // language token of its name
  char modelFile[256];   // empty: no model
  char collisionKind;    // ROOM_COLLISION_* of the ball path
  char floor;            // the ball path meets the floor
  float ambient[3];
  float d3dAmbient[3];
  char useD3DAmbient;    // the device's ambient replaces the plain one
  char lightSystem;      // 0 one directional light, 1 one point light, 2 two point lights
  RoomLight light1, light2;
  float wallDistance[2]; // x and y of the walls of its collisions
  float clearColour[3];  // background in the match states
  char alwaysClear;      // cleared every frame (a background shows)
};

extern const RoomInfo ROOM_TABLE[NUM_ROOMS];

class Meshes
{
public:
  // Records the host, sets up the conversions and the room list; loads nothing.
  explicit Meshes(SceneHost* host);

  // The language text of a room's name (empty for an index outside the list).
  const char* GetRoomName(int room) const;
  const RoomInfo& Room(int room) const;
  // Whether the current room option's room has a model.
  bool RoomHasModel();

  // The bats, then LoadAll.
  void PrepareForMatch();
  // Table set (forced), room (forced), ball, extra model (forced), disk 1 with the last size, shadow,
  // both players' models (forced) and slot 7.
  void LoadAll();
  // Loads the room of the room option into slot 16 unless (without force) the same room and texture
  // quality are loaded. An option outside the list becomes 0 in the options. False when the room's
  // model could not be loaded ("Could not load room: %s"); true for the BLACK room.
  bool LoadRoom(char force);
  // Lets the room go and gives its memory back; the next LoadRoom loads it again.
  void ReleaseRoom();
  // The table set of the scene (normal or Blocks) through the tables code; unless forced nothing
  // happens when the same set is loaded.
  bool LoadTableSet(char force);
  // Lets the (normal) table go and gives its memory back; the next LoadTableSet loads the set again.
  void ReleaseTable();
  bool LoadBall();
  bool LoadShadow();
  // Disk 0..4 with size x 0.9 (0: the last size); "Invalid Disk Num %d." otherwise.
  bool LoadDisk(int disk, float size);
  bool LoadForceField(char player, float size);
  bool LoadBallMachine();
  void DestroyBallMachine();
  // Slot 9; unless forced nothing happens while it holds a mesh.
  bool LoadExtraModel(char force);
  bool LoadScene7();
  // Slot 5 only: the trophy loaded when missing and shown. HideCup hides and destroys it.
  void ShowCup(int slot);
  void HideCup();
  bool SetupPlayerModels(char player, char force);
  // Lights, ambient colour and clear colour of the current room.
  void SetupRoomLights();
  void DestroyAll();

  // The texture file for a material's stored name (see the .cpp for the table); a buffer of this
  // object, overwritten by the next call. Null when path is set; "" (and "Material not handled: %s")
  // for an unknown name.
  const char* XfileMaterialOverwrite(EngXfile* mesh, int material, const char* path, const char* storedName);
  // The same for a name, as for the room (forRoom: the room-texture quality applies) or another model.
  const char* MaterialFile(const char* storedName, bool forRoom);
  static const char* XfileMaterialOverwriteCB(EngXfile* mesh, int material, const char* path,
                                              const char* storedName, void* user1, void* user2, void* user3);

  // The conversions: 0 ball, disk, trophy, force fields, ball machine, slot 9; 1 slot 7 and the table;
  // 2 the room.
  const _XfileConvert* Convert(int which) const { return &convert[which]; }

  float LastDiskSize() const { return lastDiskSize; }
  signed char LoadedRoom() const { return roomLoaded; }
  // The table set whose table model is loaded (-1: none yet); the Blocks table's is kept apart.
  signed char LoadedTableSet() const { return tableSetNormal; }

private:
  bool LoadDiskSized(int disk, float scaledSize);
  bool Load(int slot, const char* file, float sx, float sy, float sz, const _XfileConvert* conv, char alpha,
            char alphaType, bool callback);

  SceneHost* host;
  signed char tableSetNormal = -1, tableSetBlocks = -1;
  signed char roomLoaded = -1, roomQuality = -1;
  float lastDiskSize = 0.5f;
  _XfileConvert convert[3] = {};
  _XfileConvert shadowConvert = {};
  bool loadingRoom = false;
  char nameBuffer[256] = {};
};
