// Layered pictures: .ttx load tables (required keys, stages and layers, rounding, blend types), stage
// timing and fades with the injected clock, animation steps, texture loading, and drawing under GL.
#include "EngPicture.h"

#include "EngDebug.h"
#include "EngMain.h"

#include "GraphicsTestWindow.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A stage with every required key; extra is spliced in as further members.
std::string Stage(const std::string& extra = "", const char* texNum = "0", const char* level = "1")
{
  // texNum and level are pasted in as raw JSON text, so a caller can pass "2.5" for a fraction or
  // "\"2\"" for a string where a number is required. extra goes last with its own comma, and an
  // empty extra adds none, since a trailing comma would spoil the JSON.
  return std::string("{\"TexNum\": ") + texNum + ", \"Show\": 1, \"Alpha Level\": " + level +
         ", \"Alpha Throb On\": 0, \"Alpha Throb Min Level\": 0, "
         "\"Alpha Throb Speed\": 0, \"Alpha Throb Mult\": 0" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// Returns a bare "Textures" member without outer braces, to be spliced into an object. Textures(2)
// lists t0.png and t1.png; no such files are written, as loading a table does not need them.
std::string Textures(int count)
{
  std::string out = "\"Textures\": [";
  for (int i = 0; i < count; ++i)
    out += std::string(i ? ", " : "") + "{\"Path\": \"\", \"Filename\": \"t" + std::to_string(i) + ".png\"}";
  return out + "]";
}

// stages is the text of one or more stage objects, already joined by commas. With the default of
// one texture, 0 is the only TexNum that names a texture.
std::string OneSet(const std::string& stages, int textures = 1)
{
  return "{" + Textures(textures) + ", \"Sets\": [{\"Name\": \"Main\", \"Stages\": [" + stages + "]}]}";
}

// Engine time and frame time driven by the test.
class PictureClock : public testing::Test
{
protected:
  void SetUp() override
  {
    // The frame time is a global that outlives the test, so it is saved here and put back in
    // TearDown; otherwise the 0.25 set by the animation test would carry over into later tests.
    savedFrameTime = EngMainFrameTime;
    EngMainFrameTime = 0;
    At(0);
    dir = TestMakeTempDir("picture");
    // Cleared last, so that the log checks of a test see only lines logged after the set-up.
    TestClearLog();
  }
  void TearDown() override { EngMainFrameTime = savedFrameTime; }
  // Setting the clock alone is not enough: the engine keeps its own time, which takes the new
  // value in EngMainUpdateTime. A Tick that should see the new time must come after this call.
  void At(double seconds)
  {
    clock.Set(seconds);
    EngMainUpdateTime();
  }
  // Writes the text as dir/name and loads it.
  char Load(EngPicture* picture, const std::string& text, const char* name = "p.ttx")
  {
    TestWriteFile(dir + "/" + name, text);
    // The third argument is 0 because name already carries its extension; with 1, ".ttx" is
    // appended. The fourth set to 1 leaves out the "File not found" line for a missing file.
    return picture->LoadFromFile(dir.c_str(), name, 0, 0);
  }
  TestFakeClock clock;
  std::string dir;
  float savedFrameTime = 0;
};
}  // namespace

// ================================================================================================
// Loading
// ================================================================================================
TEST_F(PictureClock, SetsWinOverLayersAndAFileNeedsOneOfThem)
{
  EngPicture picture;
  // Two stages in the set against one layer named "L": the stage count and the name show which
  // list was taken, since layers would give a single stage and the name "L".
  const std::string both = "{" + Textures(1) + ", \"Sets\": [{\"Name\": \"\", \"Stages\": [" + Stage() + ", " +
                           Stage() + "]}], \"Layers\": [{\"Name\": \"L\", \"TexNum\": 0}], \"Draw Area\": [10, 20, 300, 200]}";
  // ASSERT rather than EXPECT, because GetSet returns null for a set that is not there and the
  // lines below dereference it.
  ASSERT_TRUE(Load(&picture, both));
  ASSERT_EQ(picture.GetNumSets(), 1);
  // An empty name is allowed and becomes "Set " plus the index, whereas a missing Name key fails
  // the load.
  EXPECT_STREQ(picture.GetSet(0)->name, "Set 0");
  EXPECT_EQ(picture.GetSet(0)->stages.size(), 2u);
  EXPECT_EQ(picture.GetDrawArea().y, 20.0f);
  EXPECT_EQ(picture.GetDrawArea().height, 200.0f);
  EXPECT_STREQ(picture.GetPath(), dir.c_str());

  TestClearLog();
  // The same picture is used again on purpose: a failed load must leave it empty, not holding the
  // set and texture of the load before.
  EXPECT_FALSE(Load(&picture, "{" + Textures(1) + "}", "neither.ttx"));
  EXPECT_TRUE(TestLogContains("Needed elements not found file [neither.ttx]"));
  EXPECT_EQ(picture.GetNumSets(), 0);
  EXPECT_EQ(picture.GetNumTextures(), 0);

  // Layers: one stage each, named "Layer %d" when empty; ".ttx" appended on request.
  TestWriteFile(dir + "/layers.ttx", "{" + Textures(2) + ", \"Layers\": [" +
                                       Stage("\"Name\": \"Back\", \"Locks\": [1, 1, 1, 1], \"Alpha Times\": [1, 2, 3, 4]") +
                                       ", " + Stage("\"Name\": \"\"", "1") + "]}");
  ASSERT_TRUE(picture.LoadFromFile(dir.c_str(), "layers", 1, 0));
  ASSERT_EQ(picture.GetNumSets(), 2);
  EXPECT_STREQ(picture.GetSet(0)->name, "Back");
  EXPECT_STREQ(picture.GetSet(1)->name, "Layer 1");
  // This reference points into the picture's own stages, so it may be used only until the next
  // load replaces them.
  const _EngPictureStage& layer = picture.GetSet(0)->stages[0];
  // The file gives this layer Locks of 1 and Alpha Times of 1 to 4, yet all of them read as zero:
  // locks and times count for the stages of sets, not for layers.
  EXPECT_EQ(layer.lockPos, 0);
  EXPECT_EQ(layer.alpha.fadeIn, 0.0f);
  EXPECT_EQ(layer.alphaVars.duration, 0.0f);
  EXPECT_EQ(picture.GetSet(1)->stages[0].texture, 1);

  TestClearLog();
  EXPECT_FALSE(picture.LoadFromFile(dir.c_str(), "missing", 1, 0));
  EXPECT_TRUE(TestLogContains("File not found <"));
  TestClearLog();
  EXPECT_FALSE(picture.LoadFromFile(dir.c_str(), "missing", 1, 1));
  EXPECT_FALSE(TestLogContains("File not found"));
  // An empty name is logged even with the fourth argument at 1, which silences only the missing
  // file.
  EXPECT_FALSE(picture.LoadFromFile(dir.c_str(), "", 1, 1));
  EXPECT_TRUE(TestLogContains("No filename"));
}

TEST_F(PictureClock, AMissingOrMistypedRequiredKeyEmptiesThePicture)
{
  // Each text has one fault. The first three also lack "Show", but that is not what fails them:
  // the last part of this test loads a stage without it.
  const struct
  {
    const char* what;
    std::string text;
  } cases[] = {
    {"no Alpha Level", OneSet("{\"TexNum\": 0, \"Alpha Throb On\": 0, \"Alpha Throb Min Level\": 0, "
                              "\"Alpha Throb Speed\": 0, \"Alpha Throb Mult\": 0}")},
    {"no TexNum", OneSet("{\"Alpha Level\": 1, \"Alpha Throb On\": 0, \"Alpha Throb Min Level\": 0, "
                         "\"Alpha Throb Speed\": 0, \"Alpha Throb Mult\": 0}")},
    {"no Alpha Throb Mult", OneSet("{\"TexNum\": 0, \"Alpha Level\": 1, \"Alpha Throb On\": 0, "
                                   "\"Alpha Throb Min Level\": 0, \"Alpha Throb Speed\": 0}")},
    {"TexNum as text", OneSet(Stage("", "\"2\""))},
    {"no Textures", "{\"Sets\": [{\"Name\": \"A\", \"Stages\": [" + Stage() + "]}]}"},
    {"Textures not a list", "{\"Textures\": 3, \"Sets\": [{\"Name\": \"A\", \"Stages\": [" + Stage() + "]}]}"},
    {"Filename a number", "{\"Textures\": [{\"Path\": \"\", \"Filename\": 7}], \"Sets\": []}"},
    {"no set Name", "{" + Textures(1) + ", \"Sets\": [{\"Stages\": [" + Stage() + "]}]}"},
    {"no Stages", "{" + Textures(1) + ", \"Sets\": [{\"Name\": \"A\"}]}"},
  };
  for (const auto& c : cases)
  {
    EngPicture picture;
    // Cleared for each case, or the exception logged by the case before would satisfy the check
    // below.
    TestClearLog();
    EXPECT_FALSE(Load(&picture, c.text)) << c.what;
    EXPECT_TRUE(TestLogContains("json::Exception <")) << c.what;
    EXPECT_EQ(picture.GetNumSets(), 0) << c.what;
    EXPECT_EQ(picture.GetNumTextures(), 0) << c.what;
  }
  // Without "Show" a stage loads but never draws.
  EngPicture picture;
  const std::string hidden = "{\"TexNum\": 0, \"Alpha Level\": 1, \"Alpha Throb On\": 0, \"Alpha Throb Min Level\": 0, "
                             "\"Alpha Throb Speed\": 0, \"Alpha Throb Mult\": 0}";
  ASSERT_TRUE(Load(&picture, OneSet(hidden)));
  EXPECT_EQ(picture.GetSet(0)->stages[0].alpha.show, 0);
  EXPECT_EQ(picture.GetSetDrawAlpha(0, 1, nullptr), 0.0f);
}

TEST_F(PictureClock, StageValuesRoundingAndDefaults)
{
  // TexNum is rounded (halves away from zero) and kept only within -1 .. textures - 1.
  const struct
  {
    const char* texNum;
    int expected;
  } numbers[] = {{"2.5", 3}, {"1.5", 2}, {"0.4", 0}, {"-0.5", -1}, {"-3", -1}, {"4", -1}, {"3.4", 3}, {"-1", -1}};
  // All eight numbers go into one set as eight stages, so stage i belongs to numbers[i].
  std::string stages;
  for (const auto& n : numbers)
    stages += std::string(stages.empty() ? "" : ", ") + Stage("", n.texNum);
  EngPicture picture;
  // With four textures the valid numbers end at 3: 3.4 rounds to 3 and stays, while 4 and -3 are
  // out of range and become -1. The 2.5 tells the rounding apart from halves to even, which would
  // give 2.
  ASSERT_TRUE(Load(&picture, OneSet(stages, 4)));
  for (size_t i = 0; i < std::size(numbers); ++i)
    EXPECT_EQ(picture.GetSet(0)->stages[i].texture, numbers[i].expected) << numbers[i].texNum;

  TestClearLog();
  const std::string detailed = Stage(
    "\"Trans Type\": 7, \"Main Area\": [0.1, 0.2], \"Locks\": [1, 0, 1, 0, 1], \"Alpha Blend Type\": 25, "
    "\"RotFlags\": [1, 2, 9], \"RotValues\": [10, 20, 30, 2], \"Alpha Times\": [1, 2, 3, 4], "
    "\"TC Default\": 1, \"TC Tile\": [2, 3]");
  // The detailed stage comes second, as its locks refer to the first stage of the set.
  ASSERT_TRUE(Load(&picture, OneSet(Stage() + ", " + detailed)));
  // A bad transition type does not fail the load: it is logged and the type falls back to 0.
  EXPECT_TRUE(TestLogContains("Invalid trans type 7."));
  const _EngPictureStage& s = picture.GetSet(0)->stages[1];
  EXPECT_EQ(s.pos.transType, 0);
  // A short array sets its leading values; the rest keep the default (0, 0, 1, 1).
  EXPECT_EQ(s.pos.mainArea.x, 0.1f);
  EXPECT_EQ(s.pos.mainArea.width, 1.0f);
  // Locks is read by place: the first value locks the position and the third the time. The fifth
  // value here, like the third of RotFlags, is surplus and does no harm.
  EXPECT_EQ(s.lockPos, 1);
  EXPECT_EQ(s.lockTime, 1);
  EXPECT_EQ(s.alpha.blendType, 25);
  EXPECT_EQ(s.pos.rotMode, 2);
  EXPECT_EQ(s.posVars.angle, 10.0f);
  // The duration is the sum of the four alpha times: 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(s.alphaVars.duration, 10.0f);
  // Right and bottom are the left and top coordinates plus the tile counts, here 0 + 2 and 0 + 3.
  EXPECT_EQ(s.currentTc[2], 2.0f);
  EXPECT_EQ(s.currentTc[3], 3.0f);
  EXPECT_EQ(s.check, ENG_PICTURE_STAGE_CHECK);
  EXPECT_EQ(picture.GetSet(0)->check, ENG_PICTURE_SET_CHECK);

  // Names from the file may not leave the folders they are joined to.
  TestClearLog();
  ASSERT_TRUE(Load(&picture, "{\"Textures\": [{\"Path\": \"../..\", \"Filename\": \"a.png\"}], \"Layers\": [" +
                               Stage("\"Name\": \"A\"") + "]}"));
  EXPECT_TRUE(TestLogContains("Unsafe texture name <../..> <a.png>"));
  // The load still succeeds and the entry keeps its index; only its filename is emptied.
  EXPECT_STREQ(picture.GetTexture(0)->filename, "");

  TestClearLog();
  // An index out of range gives null and a log line with the index and the current count, so
  // callers must check the result.
  EXPECT_EQ(picture.GetSet(5), nullptr);
  EXPECT_TRUE(TestLogContains("Invalid set num 5 (1)"));
  EXPECT_EQ(picture.GetTexture(3), nullptr);
  EXPECT_TRUE(TestLogContains("Invalid tex num 3 (1)"));
}

// ================================================================================================
// Timing and animation
// ================================================================================================
TEST_F(PictureClock, AStageWithTimesFadesInHoldsFadesOutAndHidesThenTheNextStarts)
{
  EngPicture picture;
  // In [1, 1, 2, 1] the third value, 2, is the hold; the ones are the two fades and the hidden
  // time. The first stage thus lasts 5 seconds, the second 2 (5 to 7) and the third borrows 5 (7
  // to 12), after which the set starts over.
  const std::string stages = Stage("\"Alpha Times\": [1, 1, 2, 1]", "0", "0.8") + ", " +
                             Stage("\"Alpha Times\": [0, 0, 2, 0], \"Locks\": [0, 0, 0, 0]") + ", " +
                             Stage("\"Locks\": [0, 0, 1, 0]");
  ASSERT_TRUE(Load(&picture, OneSet(stages)));
  const struct
  {
    double time;
    int stage;
    float alpha;  // of the whole set at alpha 1
  } timeline[] = {
    {0.0, 0, 0.0f},  {0.5, 0, 0.4f},  {1.0, 0, 0.8f}, {2.9, 0, 0.8f}, {3.5, 0, 0.4f},
    {4.0, 0, 0.0f},  {4.5, 0, 0.0f},
    // Times (0, 0, 2, 0): no fades, and no division by a zero fade at its edges.
    {5.0, 1, 1.0f},  {6.0, 1, 1.0f},
    // The third stage locks its timing to the first: five seconds with the first stage's profile.
    {7.0, 2, 0.0f},  {7.5, 2, 0.4f},  {11.5, 2, 0.0f},
    {12.0, 0, 0.0f},
  };
  // The rows run forward in time and none skips a whole stage. At 7.5 the third stage is half a
  // second into the first one's fade in: 0.8 x 0.5 = 0.4, so the level is borrowed too, not its
  // own 1.
  for (const auto& t : timeline)
  {
    At(t.time);
    picture.Tick(1);
    const float alpha = picture.GetSetDrawAlpha(0, 1, nullptr);
    EXPECT_EQ(picture.GetSet(0)->stage, t.stage) << "at " << t.time;
    EXPECT_FALSE(std::isnan(alpha)) << "at " << t.time;
    EXPECT_NEAR(alpha, t.alpha, 1e-5f) << "at " << t.time;
  }
  // A single-stage set takes the given alpha at any time.
  ASSERT_TRUE(Load(&picture, OneSet(Stage("\"Alpha Times\": [1, 1, 2, 1]"))));
  // If the times counted here, 20.5 would fall halfway through a fade, whether measured from zero
  // (0.5 into the cycle) or from the load at 12 (3.5 into it), and the result would be 0.25
  // instead of 0.5.
  At(20.5);
  picture.Tick(1);
  EXPECT_EQ(picture.GetSetDrawAlpha(0, 0.5f, nullptr), 0.5f);
}

TEST_F(PictureClock, TransitionsRotationThrobAndScrollingStepWithTheFrameTime)
{
  EngPicture picture;
  const std::string stage = Stage(
    "\"Trans Type\": 2, \"Trans Speeds\": [0.5, 2], \"Main Area\": [0, 0, 0.5, 0.5], "
    "\"Trans End Area\": [0.5, 0.5, 0.5, 0.5], \"RotFlags\": [1, 2], \"RotValues\": [0, 0, 100, 1], "
    "\"TC Default\": 1, \"TC Tile\": [2, 1], \"TC Move\": 1, \"TC Speed\": [0.25, 0]");
  ASSERT_TRUE(Load(&picture, OneSet(stage)));
  const _EngPictureStage& s = picture.GetSet(0)->stages[0];
  // Set directly while the clock stays at 0: these animations step by the frame time, not by the
  // engine time. One tick of progress is 0.25 x 0.5 x 2 = 0.25.
  EngMainFrameTime = 0.25f;
  // Progress 0.25 a tick: 0.25, 0.5, 0.75, 1 (turns), 0.75.
  const float progress[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f};
  for (float p : progress)
  {
    picture.Tick(1);
    EXPECT_NEAR(s.posVars.progress, p, 1e-6f);
    EXPECT_NEAR(s.posVars.area.x, 0.5f * p, 1e-6f);
  }
  // Rotation mode 2: 25 degrees a tick, 5 ticks so far, wrapping at 360.
  EXPECT_NEAR(s.posVars.angle, 125.0f, 1e-4f);
  // Ten more ticks make fifteen: 15 x 25 = 375 degrees, which wraps to 15. The left coordinate has
  // moved 15 x 0.125 = 1.875 by then and wraps to 0.875.
  for (int i = 0; i < 10; ++i)
    picture.Tick(1);
  EXPECT_NEAR(s.posVars.angle, 15.0f, 1e-3f);
  // Texture coordinates: left moves 0.25 x 0.25 x 2 a tick and wraps into 0..1; right = left + tile.
  EXPECT_NEAR(s.currentTc[0], std::fmod(15 * 0.125f, 1.0f), 1e-5f);
  EXPECT_NEAR(s.currentTc[2], s.currentTc[0] + 2.0f, 1e-5f);

  // Throb: the alpha goes between the minimum and the level; the speed scales its step.
  const std::string throb = "{\"TexNum\": 0, \"Show\": 1, \"Alpha Level\": 1, \"Alpha Throb On\": 1, "
                            "\"Alpha Throb Min Level\": 0.2, \"Alpha Throb Speed\": 1, \"Alpha Throb Mult\": 1}";
  // This load replaces the stages, so s must not be used from here on.
  ASSERT_TRUE(Load(&picture, OneSet(throb)));
  // Started at the opposite ends, so that the first sample sets both.
  float lowest = 1, highest = 0;
  for (int i = 0; i < 40; ++i)
  {
    picture.Tick(1);
    const float a = picture.GetSetDrawAlpha(0, 1, nullptr);
    lowest = std::min(lowest, a);
    highest = std::max(highest, a);
  }
  EXPECT_GE(lowest, 0.2f - 1e-6f);
  EXPECT_LE(highest, 1.0f + 1e-6f);
  // Without this check an alpha that never moved would pass the two bounds above.
  EXPECT_GT(highest - lowest, 0.5f);
}

// ================================================================================================
// Graphics
// ================================================================================================
class PictureTextures : public TextureMemory
{
};

TEST_F(PictureTextures, OnlyShownStagesLoadTheirTexturesThroughTheCallbackOrTheFolders)
{
  TestFakeClock clock;
  const std::string dir = TestMakeTempDir("picturetex");
  WritePng(dir + "/shown.png", 4, 4, QuadrantImage());
  WritePng(dir + "/hidden.png", 4, 4, QuadrantImage());
  // Three cases: shown with a file, hidden with a file, shown without one. Stage already writes
  // "Show": 1, so the hidden layer has the key twice and the test relies on the later value
  // winning.
  const std::string text = "{\"Textures\": [{\"Path\": \"\", \"Filename\": \"shown.png\"}, "
                           "{\"Path\": \"\", \"Filename\": \"hidden.png\"}, {\"Path\": \"\", \"Filename\": \"gone.png\"}], "
                           "\"Layers\": [" +
                           Stage("\"Name\": \"a\"", "0") + ", " + Stage("\"Name\": \"b\", \"Show\": 0", "1") + ", " +
                           Stage("\"Name\": \"c\"", "2") + "]}";
  TestWriteFile(dir + "/p.ttx", text);
  EngPicture picture;
  ASSERT_TRUE(picture.LoadFromFile(dir.c_str(), "p", 1, 0));
  TestClearLog();
  // False means that some texture failed, not that nothing was made: the first one is usable and
  // IsGraphicsCreated is still true.
  EXPECT_FALSE(picture.CreateGraphics());
  EXPECT_TRUE(TestLogContains(("File not found: <" + dir + "/gone.png>").c_str()));
  ASSERT_NE(picture.GetTexture(0)->texture, nullptr);
  EXPECT_TRUE(picture.GetTexture(0)->texture->IsCreated());
  EXPECT_EQ(picture.GetTexture(0)->texture->GetWidth(), 4);
  // hidden.png does exist on disk, so the null shows that its stage was skipped, not that a load
  // failed.
  EXPECT_EQ(picture.GetTexture(1)->texture, nullptr);
  EXPECT_TRUE(picture.IsGraphicsCreated());

  // The callback names every file; a refusal is logged and the others still load.
  EngPictureSetFilenameCallback([](const char* folder, const char* file, char* out, unsigned size) -> char {
    // Returning 0 refuses the file; returning 1 says that out now holds the path to open, written
    // within size.
    if (strcmp(file, "gone.png") == 0)
      return 0;
    snprintf(out, size, "%s/%s", folder, file);
    return 1;
  });
  TestClearLog();
  // Drops the textures but keeps the loaded table, so CreateGraphics can run again without a new
  // load and asks the callback this time.
  picture.DestroyGraphics();
  EXPECT_FALSE(picture.CreateGraphics());
  EXPECT_TRUE(TestLogContains("No file returned for <gone.png>"));
  EXPECT_TRUE(picture.GetTexture(0)->texture->IsCreated());
  // The callback is set for all pictures, not for this one, so it must be taken off again. An
  // ASSERT failing between the two calls would return early and leave it set.
  EngPictureSetFilenameCallback(nullptr);

  picture.Destroy();
  EXPECT_EQ(picture.GetNumSets(), 0);
  EXPECT_EQ(picture.GetPath(), nullptr);
}

TEST_F(GraphicsGL, PictureDrawsItsLayerIntoTheDrawArea)
{
  const std::string dir = TestMakeTempDir("picturegl");
  // Opaque white over a black clear makes the drawn grey a direct reading of the alpha: 0.5 x 255
  // is about 128.
  WritePng(dir + "/white.png", 4, 4, std::vector<unsigned char>(4 * 4 * 4, 255));
  // The right half of the draw area (160, 120, 320, 240), i.e. pixels 160..240 x 60..180 of 320 x 240.
  TestWriteFile(dir + "/p.ttx", "{\"Textures\": [{\"Path\": \"\", \"Filename\": \"white.png\"}], "
                                "\"Draw Area\": [160, 120, 320, 240], \"Layers\": [" +
                                  Stage("\"Name\": \"a\", \"Main Area\": [0.5, 0, 0.5, 1], \"Alpha Blend Type\": 1") + "]}");
  EngPicture picture;
  ASSERT_TRUE(picture.LoadFromFile(dir.c_str(), "p", 1, 0));
  ASSERT_TRUE(picture.CreateGraphics());

  device->SetClearColour(0, 0, 0);
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  device->PrepareFor2D(true);
  // Draw has to sit between PrepareFor2D and RestoreAfter2D, inside BeginRendering and
  // EndRendering. The last checks of the test confirm that the viewport and blending are back as
  // they were.
  picture.Draw(0.5f);
  device->RestoreAfter2D();
  device->EndRendering();
  device->SwapBuffers();

  const std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 200, 120), {128, 128, 128}, 3));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 235, 65), {128, 128, 128}, 3));
  // x = 120 lies inside the draw area (80..240) but left of the main area, so it proves that the
  // layer fills only its own part.
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 120, 120), {0, 0, 0}, 0));  // left half of the area
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 250, 120), {0, 0, 0}, 0));  // right of the area
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 200, 30), {0, 0, 0}, 0));   // above it
  EXPECT_TRUE(device->IsViewportFullScreen());
  // Starts at 1 so that the check fails if the call does not write the state.
  char blending = 1;
  device->GetBlendingState(&blending, nullptr, nullptr);
  EXPECT_EQ(blending, 0);
}
