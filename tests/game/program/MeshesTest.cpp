// Rooms and scene meshes: the material texture names, the loaders' rules, and the generated room, table
// and net meshes measured against the ball physics' walls, floor, ceiling, table and net.
#include "SceneTestHost.h"
#include "EngFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
class MeshesTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
    deviceType = EngMainGetDeviceType();
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    TestClearLog();
  }
  void TearDown() override { EngProgram::SetMainDeviceType(deviceType); }
  _EngDeviceType deviceType = ENG_DEVICE_NONE;
  SceneTestHost host;
};

std::string File(const char* name) { return name ? name : "(null)"; }
}  // namespace

TEST_F(MeshesTest, MaterialNamesMapToTheirNumberedFilesAndTheRoomQuality)
{
  const struct
  {
    const char* name;
    const char* normal;
    const char* lowForRoom;  // at room-texture quality 0, when the room loads
  } cases[] = {
    {"DomeFloor.bmp", "Data/Main/2120.dat", "Data/Main/2120.dat"},
    {"DomeWalls.jpg", "Data/Main/2121.dat", "Data/Main/2127.dat"},
    {"DomeRoof.bmp", "Data/Main/2123.dat", "Data/Main/2126.dat"},
    {"DomeFloorRim.bmp", "Data/Main/2125.dat", "Data/Main/2125.dat"},
    {"CourtInnerFloor.bmp", "Data/Main/2141.dat", "Data/Main/2146.dat"},
    {"CourtDoor.bmp", "Data/Main/2145.dat", "Data/Main/2145.dat"},
    {"NrWindows.bmp", "Data/Main/2166.dat", "Data/Main/2166.dat"},
    {"GarStoneFloor.bmp", "Data/Main/2180.dat", "Data/Main/2187.dat"},
    {"GarWood.bmp", "Data/Main/2186.dat", "Data/Main/2186.dat"},
    {"CaveFloor.jpg", "Data/Main/2220.dat", "Data/Main/2223.dat"},
    {"CaveMain.jpg", "Data/Main/2221.dat", "Data/Main/2224.dat"},
    {"Cabin_FloorTile.jpg", "Data/Main/2304.dat", "Data/Main/2308.dat"},
    {"Cabin_Pic3.bmp", "Data/Main/2307.dat", "Data/Main/2307.dat"},
    {"JpDoor.bmp", "Data/Main/2320.dat", "Data/Main/2320.dat"},
    {"JpWood.bmp", "Data/Main/2326.dat", "Data/Main/2326.dat"},
    {"GymBackWall.bmp", "Data/Main/2340.dat", "Data/Main/2347.dat"},
    {"GymFloor.jpg", "Data/Main/2343.dat", "Data/Main/2348.dat"},
    {"GymFrontWall.bmp", "Data/Main/2344.dat", "Data/Main/2349.dat"},
    {"StStadiumFloor.jpg", "Data/Main/2360.dat", "Data/Main/2368.dat"},
    {"StGapPlain.jpg", "Data/Main/2367.dat", "Data/Main/2367.dat"},
    {"LivWoodFloor.jpg", "Data/Main/2380.dat", "Data/Main/2392.dat"},
    {"LivWoodFloor.bmp", "Data/Main/2380.dat", "Data/Main/2392.dat"},
    {"LivLight.tga", "Data/Main/2389.tga", "Data/Main/2389.tga"},
    {"LivWalls.bmp", "Data/Main/2390.dat", "Data/Main/2393.dat"},
    {"LivTableTop.jpg", "Data/Main/2391.dat", "Data/Main/2391.dat"},
    {"JrFrontWall.bmp", "Data/Main/2100.dat", "Data/Main/2106.dat"},
    {"JrFloor.jpg", "Data/Main/2104.dat", "Data/Main/2110.dat"},
    {"JrTree.tga", "Data/Main/2105.tga", "Data/Main/2105.tga"},
    {"jrtree.TGA", "Data/Main/2105.tga", "Data/Main/2105.tga"},
    {"BatSurface.bmp", "Data/Main/3100.dat", "Data/Main/3100.dat"},
    {"Niceball.bmp", "Data/Main/3251.dat", "Data/Main/3251.dat"},
    {"TourCupMain.jpg", "Data/Main/3252.dat", "Data/Main/3252.dat"},
    {"LeagueCupPoles.bmp", "Data/Main/3255.dat", "Data/Main/3255.dat"},
    {"Robot.jpg", "Data/Main/3257.dat", "Data/Main/3257.dat"},
    {"StartEmblem.bmp", "Data/Main/3259.dat", "Data/Main/3259.dat"},
  };
  for (const auto& c : cases)
  {
    host.quality = 1;
    EXPECT_EQ(File(host.meshes.MaterialFile(c.name, true)), c.normal) << c.name;
    host.quality = 0;
    EXPECT_EQ(File(host.meshes.MaterialFile(c.name, true)), c.lowForRoom) << c.name;
    // Models other than the room never take the second file.
    EXPECT_EQ(File(host.meshes.MaterialFile(c.name, false)), c.normal) << c.name;
    // Every file the table names is made by the generator.
    EXPECT_TRUE(EngFileExists(c.lowForRoom, 0)) << c.lowForRoom;
  }
  host.quality = 1;
  TestClearLog();
  EXPECT_EQ(File(host.meshes.MaterialFile("Unknown.bmp", true)), "");
  EXPECT_TRUE(TestLogContains("Material not handled: Unknown.bmp"));
  EXPECT_EQ(host.meshes.MaterialFile("", false), nullptr);
  EXPECT_TRUE(TestLogContains("No file name"));
  // The callback leaves names alone when the load gives a folder.
  EXPECT_EQ(host.meshes.XfileMaterialOverwrite(nullptr, 0, "Data", "Niceball.bmp"), nullptr);
}

TEST_F(MeshesTest, EveryNamedTextureOfTheListResolvesToAGeneratedFile)
{
  // The groups of names sharing a numbering, in their order, with the number of the first.
  const struct
  {
    int first;
    std::vector<const char*> names;
  } groups[] = {
    {2120, {"DomeFloor.bmp", "DomeWalls.jpg", "DomeMarble.bmp", "DomeRoof.bmp", "DomeColRim.bmp", "DomeFloorRim.bmp"}},
    {2140, {"CourtBase.bmp", "CourtInnerFloor.bmp", "CourtOuterFloor.bmp", "CourtPillar.bmp", "CourtWallBack.bmp",
            "CourtDoor.bmp"}},
    {2160, {"NrDoors.bmp", "NrFloor.bmp", "NrPic.bmp", "NrPic2.bmp", "NrRoof.bmp", "NrWall.bmp", "NrWindows.bmp"}},
    {2180, {"GarStoneFloor.bmp", "GarBricks.jpg", "GarDoors.bmp", "GarVent.bmp", "GarWindows.bmp", "GarRoof.bmp",
            "GarWood.bmp"}},
    {2220, {"CaveFloor.jpg", "CaveMain.jpg", "CaveRock.bmp"}},
    {2300, {"Cabin_WoodWall.bmp", "Cabin_BrickLedge.bmp", "Cabin_Curtains.bmp", "Cabin_Door.bmp",
            "Cabin_FloorTile.jpg", "Cabin_Pic1.bmp", "Cabin_Pic2.bmp", "Cabin_Pic3.bmp"}},
    {2320, {"JpDoor.bmp", "JpFloor.bmp", "JpPic1.jpg", "JpPic2.jpg", "JpPic3.jpg", "JpWall.bmp", "JpWood.bmp"}},
    {2340, {"GymBackWall.bmp", "GymBench.bmp", "GymCeiling.bmp", "GymFloor.jpg", "GymFrontWall.bmp", "GymTowel.bmp",
            "GymWalls.bmp"}},
    {2360, {"StStadiumFloor.jpg", "StBaseChairBack.jpg", "StBaseFront.jpg", "StBasePlain.jpg", "StBaseTop.jpg",
            "StEndBlock.jpg", "StEndBlock2.jpg", "StGapPlain.jpg"}},
    {2380, {"LivWoodFloor.jpg", "LivWindow.jpg", "LivDoor.bmp", "LivLeather.jpg", "LivFabric.bmp", "LivPic1.bmp",
            "LivPic2.bmp", "LivPic3.bmp", "LivPic4.bmp"}},
    {2390, {"LivWalls.bmp", "LivTableTop.jpg"}},
    {2100, {"JrFrontWall.bmp", "JrBackWall.bmp", "JrLeftWall.bmp", "JrRightWall.bmp", "JrFloor.jpg"}},
    {3252, {"TourCupMain.jpg", "TourCupHandle.bmp", "LeagueCupMain.bmp", "LeagueCupPoles.bmp", "BallNew.jpg",
            "Robot.jpg"}},
    {3100, {"BatSurface.bmp"}},
    {3251, {"Niceball.bmp"}},
  };
  int count = 0;
  for (const auto& g : groups)
    for (size_t i = 0; i < g.names.size(); ++i, ++count)
    {
      const std::string want = "Data/Main/" + std::to_string(g.first + int(i)) + ".dat";
      EXPECT_EQ(File(host.meshes.MaterialFile(g.names[i], false)), want);
      EXPECT_TRUE(EngFileExists(want.c_str(), 0)) << want;
    }
  // With the two .tga names and the net's, the whole list of 86.
  for (const char* tga : {"LivLight.tga", "JrTree.tga", "Net1.tga"})
  {
    ++count;
    const std::string file = File(host.meshes.MaterialFile(tga, false));
    EXPECT_TRUE(EngFileExists(file.c_str(), 0)) << file;
  }
  EXPECT_EQ(count, 86);
  EXPECT_FALSE(TestLogContains("not handled"));
}

TEST_F(MeshesTest, NetTextureFollowsTheDesignsDetail)
{
  for (int detail = 0; detail <= 4; ++detail)
  {
    host.design.netDetail = char(detail);
    EXPECT_EQ(File(host.meshes.MaterialFile("Net1.tga", false)), "Data/Main/" + std::to_string(3200 + detail) + ".tga");
  }
  host.design.netDetail = 7;
  EXPECT_EQ(File(host.meshes.MaterialFile("Net1.tga", false)), "Data/Main/3200.tga");
  EXPECT_TRUE(TestLogContains("Bad net detail number 7"));
  host.hasDesign = false;
  EXPECT_EQ(File(host.meshes.MaterialFile("Net1.tga", false)), "XX-NTD-XX");
}

TEST_F(MeshesTest, DiskSizesAndNumbers)
{
  ASSERT_TRUE(host.meshes.LoadDisk(1, 0.5f));
  EXPECT_FLOAT_EQ(host.meshes.LastDiskSize(), 0.45f);
  // Size 0 takes the last size as it stands (already scaled).
  ASSERT_TRUE(host.meshes.LoadDisk(2, 0.0f));
  EXPECT_FLOAT_EQ(host.meshes.LastDiskSize(), 0.45f);
  // Reloading the whole scene keeps the disk's size.
  host.meshes.LoadAll();
  host.meshes.LoadAll();
  EXPECT_FLOAT_EQ(host.meshes.LastDiskSize(), 0.45f);
  EXPECT_FALSE(host.meshes.LoadDisk(5, 0.3f));
  EXPECT_TRUE(TestLogContains("Invalid Disk Num 5."));
  EXPECT_TRUE(host.models.IsLoaded(MODEL_SLOT_DISK));
}

TEST_F(MeshesTest, RoomLoadsOnlyWhenSomethingChanged)
{
  host.match.room = 4;
  ASSERT_TRUE(host.meshes.LoadRoom(0));
  EngXfile& room = host.slots[MODEL_SLOT_ROOM];
  ASSERT_TRUE(room.IsLoaded());
  room.SetMaterialColour(0, 0.25f, 0.25f, 0.25f);
  _EngMaterial m;
  ASSERT_TRUE(room.GetMaterial(0, &m));
  // Same room and quality: nothing happens.
  ASSERT_TRUE(host.meshes.LoadRoom(0));
  ASSERT_TRUE(room.GetMaterial(0, &m));
  EXPECT_EQ(m.diffuse.red, 0.25f);
  // A change of quality reloads it (textured materials white again).
  host.quality = 0;
  ASSERT_TRUE(host.meshes.LoadRoom(0));
  ASSERT_TRUE(room.GetMaterial(0, &m));
  EXPECT_EQ(m.diffuse.red, 1.0f);

  // The BLACK room has no mesh; a room option outside the list becomes 0 in the options.
  host.match.room = 11;
  EXPECT_TRUE(host.meshes.LoadRoom(0));
  EXPECT_FALSE(room.IsLoaded());
  EXPECT_FALSE(host.meshes.RoomHasModel());
  host.match.room = 12;
  EXPECT_TRUE(host.meshes.LoadRoom(0));
  EXPECT_EQ(host.match.room, 0);
  EXPECT_TRUE(room.IsLoaded());

  // Let go (the start screen shows no room), the same room loads again when next asked for.
  host.meshes.ReleaseRoom();
  EXPECT_FALSE(room.IsLoaded());
  EXPECT_EQ(host.meshes.LoadedRoom(), -1);
  EXPECT_TRUE(host.meshes.LoadRoom(0));
  EXPECT_TRUE(room.IsLoaded());
  EXPECT_EQ(host.meshes.LoadedRoom(), 0);
}

TEST_F(MeshesTest, TableLoadsAgainOnlyWhenTheCurrentSetChanged)
{
  ASSERT_TRUE(host.meshes.LoadTableSet(0));
  EXPECT_EQ(host.tablePreparations, 1);  // its texture is made ready before the model loads
  EngXfile& table = host.slots[MODEL_SLOT_TABLE];
  ASSERT_TRUE(table.IsLoaded());
  table.SetMaterialColour(0, 0.25f, 0.25f, 0.25f);
  _EngMaterial m;
  ASSERT_TRUE(host.meshes.LoadTableSet(0));
  ASSERT_TRUE(table.GetMaterial(0, &m));
  EXPECT_EQ(m.diffuse.red, 0.25f);
  EXPECT_EQ(host.tablePreparations, 1);
  // Another set (a random table picked at the start of a match): loaded again, materials white.
  host.tableSet = 7;
  ASSERT_TRUE(host.meshes.LoadTableSet(0));
  ASSERT_TRUE(table.GetMaterial(0, &m));
  EXPECT_EQ(m.diffuse.red, 1.0f);
  EXPECT_EQ(host.tablePreparations, 2);

  // Let go (the start screen shows no table), the same set loads again when next asked for.
  host.meshes.ReleaseTable();
  EXPECT_FALSE(table.IsLoaded());
  ASSERT_TRUE(host.meshes.LoadTableSet(0));
  EXPECT_TRUE(table.IsLoaded());
  EXPECT_EQ(host.tablePreparations, 3);
}

TEST_F(MeshesTest, OnlySlotFiveHoldsTheTrophy)
{
  host.meshes.ShowCup(4);
  EXPECT_FALSE(host.models.IsLoaded(MODEL_SLOT_CUP));
  host.meshes.ShowCup(MODEL_SLOT_CUP);
  EXPECT_TRUE(host.models.IsShown(MODEL_SLOT_CUP));
  host.meshes.HideCup();
  EXPECT_FALSE(host.models.IsShown(MODEL_SLOT_CUP));
  EXPECT_FALSE(host.models.IsLoaded(MODEL_SLOT_CUP));
}

TEST_F(MeshesTest, EveryModelLoadsWithAllItsTextures)
{
  // Textures need a device.
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  TestClearLog();
  for (int room = 0; room < NUM_ROOMS; ++room)
  {
    host.match.room = room;
    EXPECT_TRUE(host.meshes.LoadRoom(1)) << room;
  }
  EXPECT_TRUE(host.meshes.LoadTableSet(1));
  EXPECT_TRUE(host.meshes.LoadBall());
  EXPECT_TRUE(host.meshes.LoadShadow());
  EXPECT_TRUE(host.meshes.LoadForceField(0, 0.5f));
  EXPECT_TRUE(host.meshes.LoadBallMachine());
  EXPECT_TRUE(host.meshes.LoadExtraModel(1));
  EXPECT_TRUE(host.meshes.LoadScene7());
  for (int stand = 1; stand <= 8; ++stand)
  {
    host.design.standNumber = (signed char)stand;
    EXPECT_TRUE(TablesLoadStandModel(&host)) << stand;
  }
  host.design.standNumber = 9;
  EXPECT_TRUE(TablesLoadStandModel(&host));
  EXPECT_TRUE(TestLogContains("Invalid stand number 9"));
  // No material name is left unmapped and no texture is missing.
  for (const std::string& line : TestLogLines())
  {
    EXPECT_EQ(line.find("not handled"), std::string::npos) << line;
    EXPECT_EQ(line.find("Could not load"), std::string::npos) << line;
  }
  EXPECT_GE(host.slots[MODEL_SLOT_NET].GetNumMaterials(), 3u);
  EXPECT_GE(host.slots[MODEL_SLOT_BALL_MACHINE].GetNumMaterials(), 4u);
}

// ---- The meshes against the physics ----------------------------------------------------------------
namespace
{
struct Vertex
{
  float x, y, z;
};

std::vector<Vertex> Vertices(const EngXfile& mesh, int material = -1)
{
  std::vector<Vertex> out;
  const _EngXfileMesh* m = mesh.GetMesh();
  if (!m)
    return out;
  for (unsigned t = 0; t < m->TriangleCount(); ++t)
  {
    if (material >= 0 && int(m->attributes[t]) != material)
      continue;
    for (int c = 0; c < 3; ++c)
    {
      const float* p = m->Field(m->indices[t * 3 + c], ENG_XFVF_XYZ);
      out.push_back({p[0], p[1], p[2]});
    }
  }
  return out;
}

// Distance along the ray from o in direction d to the nearest triangle of the mesh (1e9: none).
float Cast(const EngXfile& mesh, Vertex o, Vertex d)
{
  const std::vector<Vertex> v = Vertices(mesh);
  float best = 1e9f;
  auto sub = [](Vertex a, Vertex b) { return Vertex{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto cross = [](Vertex a, Vertex b) { return Vertex{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  auto dot = [](Vertex a, Vertex b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  for (size_t i = 0; i + 2 < v.size(); i += 3)
  {
    const Vertex e1 = sub(v[i + 1], v[i]), e2 = sub(v[i + 2], v[i]);
    const Vertex p = cross(d, e2);
    const float det = dot(e1, p);
    if (std::fabs(det) < 1e-9f)
      continue;
    const Vertex t = sub(o, v[i]);
    const float u = dot(t, p) / det;
    if (u < 0 || u > 1)
      continue;
    const Vertex q = cross(t, e1);
    const float w = dot(d, q) / det;
    if (w < 0 || u + w > 1)
      continue;
    const float dist = dot(e2, q) / det;
    if (dist > 0 && dist < best)
      best = dist;
  }
  return best;
}
}  // namespace

TEST_F(MeshesTest, RoomsStandWhereTheBallMeetsTheirWallsFloorAndCeiling)
{
  constexpr float kTolerance = 0.03f;  // metres
  for (int room = 0; room < NUM_ROOMS - 1; ++room)
  {
    SCOPED_TRACE(room);
    host.match.room = room;
    ASSERT_TRUE(host.meshes.LoadRoom(1));
    const EngXfile& mesh = host.slots[MODEL_SLOT_ROOM];
    const RoomCollisionInfo& physics = ROOM_COLLISION_TABLE[room];
    const float wallX = physics.radiusX;
    const float wallY = room == ROOM_HALL ? 10.0f : physics.radiusY;  // the hall's tunnels run on to |y| = 10
    // The walls across both axes and both ways, at the heights a ball flies at.
    for (float z : {0.7f, 1.5f})
      for (float s : {-1.0f, 1.0f})
      {
        EXPECT_NEAR(Cast(mesh, {0, 0, z}, {s, 0, 0}), wallX, kTolerance) << z << " " << s;
        EXPECT_NEAR(Cast(mesh, {0, 0, z}, {0, s, 0}), wallY, kTolerance) << z << " " << s;
      }
    // The floor beside the table and, where the ball meets one, the ceiling.
    EXPECT_NEAR(Cast(mesh, {0.2f, 2.5f, 0}, {0, 0, -1}), -FLOOR_HEIGHT, 0.005f);
    if (physics.ceiling)
      EXPECT_NEAR(Cast(mesh, {0.2f, 2.5f, 0}, {0, 0, 1}), CEILING_HEIGHT, 0.01f);
    else
      EXPECT_GT(Cast(mesh, {0.2f, 2.5f, 0}, {0, 0, 1}), CEILING_HEIGHT + 0.7f);
    if (room == ROOM_SLOPED_OVAL)
    {
      // Below its top the wall leans out to about 1.97 m beyond the oval at the floor.
      EXPECT_NEAR(Cast(mesh, {0, 0, FLOOR_HEIGHT + 0.02f}, {1, 0, 0}), 4.09f + 1.95f, 0.05f);
    }
  }
}

TEST_F(MeshesTest, TableAndNetMatchThePhysicsTableAndNet)
{
  ASSERT_TRUE(host.meshes.LoadTableSet(1));
  float maxX = 0, maxY = 0, top = -1;
  for (const Vertex& p : Vertices(host.slots[MODEL_SLOT_TABLE], 2))
  {
    maxX = std::max(maxX, std::fabs(p.x));
    maxY = std::max(maxY, std::fabs(p.y));
    top = std::max(top, p.z);
  }
  EXPECT_NEAR(maxX, TABLE_HALF_WIDTH, 0.001f);
  EXPECT_NEAR(maxY, TABLE_HALF_LENGTH, 0.001f);
  EXPECT_NEAR(top, 0.0f, 0.0005f);
  float bottom = 0;
  for (const Vertex& p : Vertices(host.slots[MODEL_SLOT_TABLE], 0))
    bottom = std::min(bottom, p.z);
  EXPECT_NEAR(bottom, -TABLE_THICKNESS, 0.001f);

  float bandTop = 0, meshX = 0;
  for (const Vertex& p : Vertices(host.slots[MODEL_SLOT_NET], 1))
    bandTop = std::max(bandTop, p.z);
  for (const Vertex& p : Vertices(host.slots[MODEL_SLOT_NET], 2))
    meshX = std::max(meshX, std::fabs(p.x));
  EXPECT_NEAR(bandTop, NET_HEIGHT, 0.0005f);
  EXPECT_NEAR(meshX, NET_HALF_LENGTH, 0.001f);
}
