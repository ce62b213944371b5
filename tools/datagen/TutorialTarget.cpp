// TutorialTarget.cpp - the control-mode tutorial's target on the floor where the player's bat should
// go (Data/Main/1585.dat): a flat ring with a dot in the middle, radius 100 units (the tutorial scales it
// to its target radius), lying just above z = 0. Its one white material is tinted by the tutorial's
// pulsing red.
#include "DataGen.h"
#include "SceneGen.h"

ZORVIK_DATAGEN(TutorialTarget)
{
  MeshBuilder b;
  const uint32_t m = b.Material(MeshBuilder::Colour(1, 1, 1, 20, 0.3f));
  const float z = 0.5f;
  b.Ring(m, 0, 0, 72, 72, 100, 100, z, 40, true);
  b.Ring(m, 0, 0, 0, 0, 28, 28, z, 24, true);
  return DataGenWrite(ctx, "Main/1585.dat", b.Write("Target"));
}
