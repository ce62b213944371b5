// ComputerDataFuzz.cpp - libFuzzer target for the computer opponents' installed data files: the people
// (1220.dat), the returns grid (1221.dat) and the serves grid (1222.dat). The first byte chooses what
// the rest is:
//   0  patches (GameFuzzSupport.h) over a people file of zeros (a sound one),
//   1  patches over a sound returns grid (its class bounds ascending, the rest zeros),
//   2  patches over a sound serves grid,
//   3  the encrypted file itself as it lies on disk, for the loader the second byte chooses (of the
//      wrong size, or not decrypting, almost always).
// A file the loader accepts must hold only what the game can compute with (the checks below are the
// promises its users rely on); a refused one must leave the data in use as it was. Patched records are
// mostly installed from memory, which checks them as a load does; one input in four of the people and
// one in sixty-four of the grids (a megabyte to encrypt) go through the file.
#include "ComputerData.h"
#include "GameFuzzSupport.h"

#include <cmath>
#include <memory>

namespace
{
bool Finite(const float* values, int count, float low, float high)
{
  for (int n = 0; n < count; ++n)
    if (!std::isfinite(values[n]) || values[n] < low || values[n] > high)
      return false;
  return true;
}

bool Ascending(const float* values, int count)
{
  for (int n = 0; n < count; ++n)
    if (!std::isfinite(values[n]) || (n > 0 && !(values[n] > values[n - 1])))
      return false;
  return true;
}

// Sound grids to patch: ascending class bounds and tables on the table's scale.
const ReturnsGrid& SoundReturns()
{
  static const std::unique_ptr<ReturnsGrid> grid = [] {
    auto g = std::make_unique<ReturnsGrid>();
    std::memset(g.get(), 0, sizeof *g);
    g->version = COMPUTER_GRID_VERSION;
    for (int n = 0; n < GRID_SIDE_CLASSES; ++n)
      g->sideBounds[n] = 0.1f * float(n);
    for (int n = 0; n < GRID_DEPTH_CLASSES; ++n)
      g->depthBounds[n] = 0.3f + 0.16f * float(n);
    for (int n = 0; n < GRID_HEIGHT_CLASSES; ++n)
      g->heightBounds[n] = -0.15f + 0.05f * float(n);
    return g;
  }();
  return *grid;
}

const ServesGrid& SoundServes()
{
  static const std::unique_ptr<ServesGrid> grid = [] {
    auto g = std::make_unique<ServesGrid>();
    std::memset(g.get(), 0, sizeof *g);
    g->version = COMPUTER_GRID_VERSION;
    for (int n = 0; n < SERVE_A; ++n)
      g->a[n] = 1.4f + 0.06f * float(n);
    return g;
  }();
  return *grid;
}

void CheckPeopleInUse()
{
  for (int i = 0; i < NUM_PERSONS; ++i)
  {
    const PersonRecord& p = PeopleGet(i);
    FuzzCheck(FuzzTerminated(p.name) && FuzzTerminated(p.title));
    FuzzCheck(p.preferredClass >= -1 && p.preferredClass <= 5);
    FuzzCheck(Finite(p.shotHeight, 2, 0.0f, 1.0f) && Finite(p.servePrefs, 8, 0.0f, 1.0f) &&
              Finite(p.batColour, 3, 0.0f, 1.0f) && Finite(p.playSpeed, 2, -100.0f, 100.0f));
    for (const PersonPlay& play : p.plays)
    {
      FuzzCheck(play.sideRow >= 0 && play.sideRow < NUM_SIDE_WEIGHT_ROWS && play.depthRow >= 0 &&
                play.depthRow < NUM_DEPTH_WEIGHT_ROWS && play.sideSpinRow >= 0 && play.sideSpinRow < NUM_SIDE_SPIN_ROWS &&
                play.topSpinRow >= 0 && play.topSpinRow < NUM_TOP_SPIN_ROWS);
      FuzzCheck(play.chance >= 0 && play.chance <= 1000000 && Finite(play.vision, 2, -100.0f, 100.0f));
    }
    const int angle = PeopleGetBatAngle(i);
    FuzzCheck(angle >= 0 && angle <= 359);
    PeopleGetBatSurface(i);
  }
  // The human players' records lend their speeds: never negative.
  for (int i = 0; i < 2; ++i)
    FuzzCheck(PeopleGet(i).playSpeed[0] >= 0.0f && PeopleGet(i).waitSpeed[1] >= 0.0f);
}

void CheckGridsInUse()
{
  if (const ReturnsGrid* g = ComputerGridGet())
  {
    FuzzCheck(g->version == COMPUTER_GRID_VERSION);
    FuzzCheck(Ascending(g->sideBounds, GRID_SIDE_CLASSES) && Ascending(g->depthBounds, GRID_DEPTH_CLASSES) &&
              Ascending(g->heightBounds, GRID_HEIGHT_CLASSES));
    FuzzCheck(Finite(g->targetSide, GRID_TARGET_SIDES, -10.0f, 10.0f) &&
              Finite(g->targetDepth, GRID_TARGET_DEPTHS, -10.0f, 10.0f));
    for (const GridSpin& spin : g->spin)
      FuzzCheck(std::isfinite(spin.side) && std::isfinite(spin.top));
  }
  if (const ServesGrid* g = ComputerGrid2Get())
  {
    FuzzCheck(g->version == COMPUTER_GRID_VERSION);
    FuzzCheck(Finite(g->a, SERVE_A, -10.0f, 10.0f) && Finite(g->b, SERVE_B, -10.0f, 10.0f) &&
              Finite(g->c, SERVE_C, -10.0f, 10.0f) && Finite(g->d, SERVE_D, -50.0f, 50.0f));
    for (const ServeRecord& serve : g->serves)
      FuzzCheck(serve.risk >= 0.0f && serve.risk <= 1.0f);
  }
}

// A fingerprint of the data in use, to see that a refused file changed nothing.
uint32_t Fingerprint()
{
  uint32_t hash = 2166136261u;
  auto add = [&](const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
      hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
  };
  for (int i = 0; i < NUM_PERSONS; ++i)
    add(&PeopleGet(i), sizeof(PersonRecord));
  if (const ReturnsGrid* g = ComputerGridGet())
    add(&g->sideBounds, sizeof(ReturnsGrid) - offsetof(ReturnsGrid, sideBounds));
  if (const ServesGrid* g = ComputerGrid2Get())
    add(&g->unread, sizeof(ServesGrid) - offsetof(ServesGrid, unread));
  return hash;
}

// A folder of this run's own for the files, the encryption ready. Once per process.
const std::string& DataPath()
{
  static const std::string path = [] {
    const char* tmp = getenv("TMPDIR");
    static std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-fuzz-XXXXXX";
    FuzzCheck(mkdtemp(made.data()) != nullptr);
    atexit([] { std::filesystem::remove_all(made); });
    FuzzCheck(EngEncryptionInit("fuzz phrase") != 0);
    return made + "/data.dat";
  }();
  return path;
}

// Loads a plain record through the file, as the start-up does.
char LoadThroughFile(int which, const void* record, size_t size)
{
  const std::string& path = DataPath();
  FuzzCheck(EngEncryptionEncryptAndWriteToFile(path.c_str(), record, int(size)) != 0);
  return which == 0 ? PeopleLoadFrom(path.c_str()) : which == 1 ? ComputerGridLoadFrom(path.c_str())
                                                                 : ComputerGrid2LoadFrom(path.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  DataPath();
  if (size < 1)
    return 0;
  const int chooser = data[0] % 4;
  const uint32_t before = Fingerprint();
  char loaded = 0;
  bool installed = false;  // from memory: a refused part is not told apart by a return value
  if (chooser == 0)
  {
    static std::vector<uint8_t> people;
    people.assign(sizeof(PeopleFile), 0);
    FuzzApplyPatches(data + 1, size - 1, people);
    if (FuzzFullRoundTrip(data, size, 4))
      loaded = LoadThroughFile(0, people.data(), people.size());
    else
    {
      ComputerDataInstall(reinterpret_cast<const PeopleFile*>(people.data()), nullptr, nullptr);
      installed = true;
    }
  }
  else if (chooser == 1 || chooser == 2)
  {
    const bool returns = chooser == 1;
    const size_t recordSize = returns ? sizeof(ReturnsGrid) : sizeof(ServesGrid);
    static std::vector<uint8_t> record;
    record.resize(recordSize);
    memcpy(record.data(), returns ? static_cast<const void*>(&SoundReturns()) : &SoundServes(), recordSize);
    FuzzApplyPatches(data + 1, size - 1, record);
    if (FuzzFullRoundTrip(data, size, 64))
      loaded = LoadThroughFile(chooser, record.data(), recordSize);
    else
    {
      ComputerDataInstall(nullptr, returns ? reinterpret_cast<const ReturnsGrid*>(record.data()) : nullptr,
                          returns ? nullptr : reinterpret_cast<const ServesGrid*>(record.data()));
      installed = true;
    }
  }
  else if (size >= 2)
  {
    const std::string& path = DataPath();
    FuzzPutFile(path, data + 2, size - 2);
    const int which = data[1] % 3;
    loaded = which == 0 ? PeopleLoadFrom(path.c_str()) : which == 1 ? ComputerGridLoadFrom(path.c_str())
                                                                     : ComputerGrid2LoadFrom(path.c_str());
  }
  if (!loaded && !installed)
    FuzzCheck(Fingerprint() == before);
  CheckPeopleInUse();
  CheckGridsInUse();
  return 0;
}
