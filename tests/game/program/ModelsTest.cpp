// Scene models: the shown flag, the world-matrix rules of each kind of slot and the links' lifetime.
#include "Object.h"
#include "SceneTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ModelsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    TestClearLog();
  }
  EngMatrix Matrix(int slot)
  {
    EngMatrix m;
    host.models.CalcModelsMatrix(slot, &m);
    return m;
  }
  SceneTestHost host;
};

void ExpectMatrix(const EngMatrix& got, const EngMatrix& want)
{
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(got.m[i / 4][i % 4], want.m[i / 4][i % 4], 1e-6f) << "element " << i;
}

EngMatrix Product(EngMatrix a, const EngMatrix& b)
{
  a.Multiply(&b);
  return a;
}
}  // namespace

TEST_F(ModelsTest, ShowKeepsSlotsWithoutAMeshHidden)
{
  host.models.Show(MODEL_SLOT_BALL);
  EXPECT_FALSE(host.models.IsShown(MODEL_SLOT_BALL));
  ASSERT_TRUE(host.meshes.LoadBall());
  host.models.Show(MODEL_SLOT_BALL);
  EXPECT_TRUE(host.models.IsShown(MODEL_SLOT_BALL));
  host.models.HideAll();
  EXPECT_FALSE(host.models.IsShown(MODEL_SLOT_BALL));
  // Slot numbers outside the nineteen are ignored.
  host.models.Show(19);
  host.models.SetPosition(-1, 1, 2, 3);
  EXPECT_FALSE(host.models.IsShown(19));
}

TEST_F(ModelsTest, WorldMatrixRules)
{
  const _Vector3d angles = {0.3f, -0.7f, 1.1f}, position = {0.5f, -1.25f, 0.2f};
  EngMatrix rotYXZ, rotXYZ, move, scale, identity;
  rotYXZ.SetRotationYXZ(&angles);
  rotXYZ.SetRotationXYZ(&angles);
  move.SetTranslation(&position);
  scale.SetScale(2, 3, 4);
  identity.SetIdentity();

  // Neither placed nor linked: at the origin.
  ExpectMatrix(Matrix(MODEL_SLOT_EXTRA), identity);
  // A position link alone: its translation only.
  Object bat;
  bat.position = position;
  bat.rotation = angles;
  host.models.SetLinkedObject(MODEL_SLOT_BAT_0, &bat);
  ExpectMatrix(Matrix(MODEL_SLOT_BAT_0), move);
  // Both links: rotation then translation, Y.X.Z for every slot but the ball, which takes X.Y.Z.
  host.models.SetLinkedRotation(MODEL_SLOT_BAT_0, &bat.rotation);
  ExpectMatrix(Matrix(MODEL_SLOT_BAT_0), Product(rotYXZ, move));
  host.models.SetLinkedObject(MODEL_SLOT_BALL, &bat);
  host.models.SetLinkedRotation(MODEL_SLOT_BALL, &bat.rotation);
  ExpectMatrix(Matrix(MODEL_SLOT_BALL), Product(rotXYZ, move));
  // Placed by its own values.
  host.models.SetPosition(MODEL_SLOT_CUP, position.x, position.y, position.z);
  host.models.SetRotation(MODEL_SLOT_CUP, angles.x, angles.y, angles.z);
  ExpectMatrix(Matrix(MODEL_SLOT_CUP), Product(rotYXZ, move));
  // Scaled: rotation, scale, translation.
  host.models.SetScale(MODEL_SLOT_CUP, 2, 3, 4);
  ExpectMatrix(Matrix(MODEL_SLOT_CUP), Product(Product(rotYXZ, scale), move));
  EXPECT_FALSE(TestLogContains("Needs updating."));
  // Scaled and linked: refused, the identity.
  host.models.SetScale(MODEL_SLOT_BAT_0, 2, 2, 2);
  ExpectMatrix(Matrix(MODEL_SLOT_BAT_0), identity);
  EXPECT_TRUE(TestLogContains("Needs updating."));
}

TEST_F(ModelsTest, UnlinkClearsLinksIntoFreedRecords)
{
  auto objects = std::make_unique<Object[]>(4);
  host.models.SetLinkedObject(MODEL_SLOT_DISK, &objects[1]);
  host.models.SetLinkedRotation(MODEL_SLOT_DISK, &objects[1].rotation);
  host.models.SetLinkedObject(MODEL_SLOT_BALL, host.match.Ball());
  host.models.Unlink(objects.get(), objects.get() + 4);
  objects.reset();
  EXPECT_EQ(host.models.GetLinkedObject(MODEL_SLOT_DISK), nullptr);
  EXPECT_EQ(host.models.Slot(MODEL_SLOT_DISK).linkedRotation, nullptr);
  EXPECT_EQ(host.models.GetLinkedObject(MODEL_SLOT_BALL), &host.match.Ball()->position);
}
