// DesignFilesTest.cpp - the ".ttt" and ".ttb" design files: round trips of fully populated designs,
// shuffled, missing, repeated, unknown and damaged lines, string values, rotations, and the ready-made
// picture lists.
#include "DesignFiles.h"

#include "BatSet.h"
#include "Bats.h"
#include "DesignTestFixture.h"
#include "EngFile.h"
#include "TableSet.h"

#include <algorithm>
#include <clocale>
#include <random>
#include <sstream>

namespace
{
// A table set with every field away from zero, each value exact in three decimals.
_TableSet PopulatedTable()
{
  _TableSet set;
  // The round trip compares whole Design structs with memcmp, so padding bytes and the tails
  // behind short strings must be zero here and in the struct that is read into.
  memset(&set, 0, sizeof set);
  strcpy(set.Name, "Every Field");
  set.Active = 1;
  _TableDesign& d = set.Design;
  d.Model = 0;
  d.BlendType = 3;
  float v = 0.001f;
  // Each call moves on by 37 thousandths and wraps below 1: the first gives 0.038. The files hold
  // three decimals, so a value of whole thousandths comes back as the same float, which a bytewise
  // comparison needs.
  auto next = [&v]() { return v = float(int(v * 1000.0f + 37) % 1000) / 1000.0f; };
  int region = 0;
  // The region number, 0 for Top and 1 for Sides, is mixed into the small integers so that keys
  // crossed between the two regions show up. The tiling is 6 by 13 on Top and 7 by 12 on Sides,
  // and tiling lines with two different numbers also catch a swap of H and V.
  for (_TableRegion* r : {&d.Top, &d.Sides})
  {
    for (float* f : {&r->MainCol[0], &r->MainCol[1], &r->MainCol[2], &r->MainShineCol[0], &r->MainShineCol[1],
                     &r->MainShineCol[2], &r->MainTrans, &r->GradCol1[0], &r->GradCol1[1], &r->GradCol1[2],
                     &r->GradCol2[0], &r->GradCol2[1], &r->GradCol2[2], &r->GradStrength, &r->ImageTrans,
                     &r->LogoDim[0], &r->LogoDim[1], &r->LogoDim[2], &r->LogoDim[3], &r->LogoTrans, &r->LinesCol[0],
                     &r->LinesCol[1], &r->LinesCol[2], &r->LinesTrans})
      *f = next();
    r->MainShinePower = 64.5f;
    r->GradType = EngUInt8(7 + region);
    r->ImageType = 2;
    strcpy(r->ImageTexture, region ? "Dark Wood" : "Wood");
    strcpy(r->ImageFile, region ? "/pictures/side.png" : "/pictures/top picture.jpg");
    r->ImageTileH = EngUInt8(6 + region);
    r->ImageTileV = EngUInt8(13 - region);
    r->ImageTransPart = EngUInt8(1 + region);
    r->LogoType = EngUInt8(1 + region);
    strcpy(r->LogoTexture, "Star");
    strcpy(r->LogoFile, "/logos/club.tga");
    r->LogoTransPart = 2;
    r->LinesOn = 1;
    r->LinesCentre = EngUInt8(2 + region);
    r->LinesThickness = 0.025f;
    r->LinesInnerBlur = 2;
    r->LinesSidesBlur = EngUInt8(1 - region);
    ++region;
  }
  // next() carries on from where the regions stopped instead of starting over, so neighbouring
  // fields differ and a key bound to the wrong one fails the comparison.
  for (float* f : {&d.NetTopCol[0], &d.NetTopCol[1], &d.NetTopCol[2], &d.NetNettingCol[0], &d.NetNettingCol[1],
                   &d.NetNettingCol[2], &d.NetPostsCol[0], &d.NetPostsCol[1], &d.NetPostsCol[2], &d.NetNettingTrans,
                   &d.NetSpec[0], &d.NetSpec[1], &d.NetSpec[2], &d.StandCol1[0], &d.StandCol1[1], &d.StandCol1[2],
                   &d.StandSpec1[0], &d.StandSpec1[1], &d.StandSpec1[2], &d.StandCol2[0], &d.StandCol2[1],
                   &d.StandCol2[2], &d.StandSpec2[0], &d.StandSpec2[1], &d.StandSpec2[2], &d.StandTrans})
    *f = next();
  d.NetNettingType = 4;
  d.NetSpecPower = 12.25f;
  d.StandModel = 8;
  d.StandSpec1Power = 100.0f;
  d.StandSpec2Power = 127.5f;
  d.StandTransType = 5;
  d.StandImageType1 = 1;
  d.StandImageType2 = 2;
  strcpy(d.StandImageTexture1, "Carbon");
  strcpy(d.StandImageFile1, "/stand/one.bmp");
  strcpy(d.StandImageTexture2, "Pimples");
  strcpy(d.StandImageFile2, std::string(1023, 'p').c_str());  // the longest path a field holds
  return set;
}

// Builds a bat set whose fields differ from part to part, so that lines read into the wrong part
// are noticed. The floats are whole thousandths, except LogoTrans, which is there to be rounded
// away.
_BatSet PopulatedBat()
{
  _BatSet set;
  memset(&set, 0, sizeof set);
  strcpy(set.Name, std::string(31, 'N').c_str());  // the longest name
  set.Active = 1;
  set.Design.ModelNum = 3;
  // Memory holds radians while the file holds whole degrees, so a whole number of degrees is
  // needed for the value to come back bit for bit.
  set.Design.Rotation = DesignDegreesToRadians(123);
  set.Design.SurfaceType = 2;
  set.Design.ModelCol[0] = 0.5f, set.Design.ModelCol[1] = 0.25f, set.Design.ModelCol[2] = 0.125f;
  set.Design.ModelShine[0] = 0.75f, set.Design.ModelShine[1] = 0.5f, set.Design.ModelShine[2] = 0.25f;
  set.Design.ModelShine[3] = 99.0f;
  for (int i = 0; i < BAT_NUM_PARTS; ++i)
  {
    _BatPart& p = set.Parts[i];
    // For part 0 the colour is 0.1, 0.9, 0.05 and for part 1 it is 0.2, 0.8, 0.1, all exact in
    // three decimals.
    const float f = float(i + 1) / 10.0f;
    p.Col[0] = f, p.Col[1] = float(9 - i) / 10.0f, p.Col[2] = float(i + 1) / 20.0f;
    p.Trans = 0.9f;
    p.GradType = EngUInt8(i + 1);
    p.GradCol1[0] = 0.1f, p.GradCol1[1] = 0.2f, p.GradCol1[2] = 0.3f;
    p.GradCol2[0] = 0.4f, p.GradCol2[1] = 0.5f, p.GradCol2[2] = 0.6f;
    p.GradStrength = 0.7f;
    // The types cycle through 0, 1 and 2, and LogoType runs one step ahead of ImageType, so the
    // two differ within each part.
    p.ImageType = EngUInt8(i % 3);
    snprintf(p.ImageTexture, sizeof p.ImageTexture, "Texture %d", i);
    snprintf(p.ImageFile, sizeof p.ImageFile, "/images/part %d.png", i);
    p.ImageTrans = 0.333f;
    p.ImageTransPart = EngUInt8(i % 3);
    p.LogoType = EngUInt8((i + 1) % 3);
    snprintf(p.LogoTexture, sizeof p.LogoTexture, "Logo %d", i);
    snprintf(p.LogoFile, sizeof p.LogoFile, "/logos/part %d.tga", i);
    p.LogoDim[0] = 0.98f, p.LogoDim[1] = 0.5f, p.LogoDim[2] = 0.02f, p.LogoDim[3] = 1.0f;
    p.LogoTrans = 0.0001f;  // written as 0.000: read back as 0
    p.LogoTransPart = 2;
  }
  return set;
}

// Splits at line feeds and drops them, but a carriage return would stay in the line. The line feed
// that ends the text adds no empty last entry, so the size equals the number of lines written.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Undoes Lines() by ending each line, the last one included, with a line feed.
std::string Join(const std::vector<std::string>& lines)
{
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}
}  // namespace

using DesignFiles = DesignTest;

// Writes the populated set, checks the text at chosen places, then reads it into an empty set and
// compares the two designs byte by byte. The line numbers used here pin the order in which keys
// are written, though the reader takes any order.
TEST_F(DesignFiles, TableSetRoundTripsEveryField)
{
  _TableSet written = PopulatedTable();
  // A picture the file chooser gave, its path marked exact, is read back as it was written.
  snprintf(written.Design.StandImageFile1, sizeof written.Design.StandImageFile1, "%s",
           EngFileExactPath("/home/nina/Pictures/logo.png").c_str());
  const std::string path = TestMakeTempDir("ttt") + "/Every.ttt";
  ASSERT_TRUE(TablesWriteSetFile(&written, path.c_str()));
  const std::string text = TestReadFile(path);
  const std::vector<std::string> lines = Lines(text);
  // One line for each key; ShuffledMissingRepeatedAndUnknownLines expects the same 61. A new key
  // changes both tests and the line indices below.
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[0], "Name: Every Field");
  EXPECT_EQ(lines[3], "BlendType: 3");
  // rfind with position 0 can match only at the start, which makes this a starts-with test.
  EXPECT_EQ(lines[4].rfind("TopMainCol: ", 0), 0u);
  EXPECT_EQ(lines[5].rfind("TopMainShineCol: ", 0), 0u);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "TopImageTiling: 6 13") != lines.end());
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "SidesLinesThicknessCenter: 0.025 3") != lines.end());
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "NetSpec: " + lines[49].substr(9)) != lines.end());
  EXPECT_EQ(lines[56], "StandImageTypes: 1 2");
  // Lines end in a bare line feed. The reader takes a carriage return before it as well, as
  // StringValues shows.
  EXPECT_EQ(text.find('\r'), std::string::npos);

  _TableSet read;
  memset(&read, 0, sizeof read);
  // Set beforehand so that the zero expected below can only come from the read clearing it.
  read.Changed = 1;
  ASSERT_TRUE(TablesReadSetFile(&read, path.c_str())) << LogText();
  // A silent log also means no key was missing, since the reader logs a count of those.
  EXPECT_EQ(LogText(), "");
  EXPECT_EQ(read.Changed, 0);
  EXPECT_STREQ(read.Name, written.Name);
  EXPECT_EQ(read.Active, written.Active);
  // Compares the bits of the floats, the string tails and the padding, with no tolerance. The
  // replaced picture path is longer than the one PopulatedTable stored, so no old characters
  // remain behind its end.
  EXPECT_EQ(memcmp(&read.Design, &written.Design, sizeof read.Design), 0);
}

TEST_F(DesignFiles, BatSetRoundTripsEveryField)
{
  _BatSet written = PopulatedBat();
  const std::string path = TestMakeTempDir("ttb") + "/Every.ttb";
  ASSERT_TRUE(BatsWriteSetFile(&written, path.c_str()));
  const std::vector<std::string> lines = Lines(TestReadFile(path));
  ASSERT_EQ(lines.size(), 91u);
  EXPECT_EQ(lines[3], "Rotation: 123");
  EXPECT_EQ(lines[7].rfind("FaceCol: ", 0), 0u);
  // LogoTrans and LogoTransPart share one line: 0.0001 is printed as 0.000, followed by the 2.
  EXPECT_EQ(lines[90].rfind("BaseLogoTrans: 0.000 2", 0), 0u);

  _BatSet read;
  memset(&read, 0, sizeof read);
  ASSERT_TRUE(BatsReadSetFile(&read, path.c_str()));
  EXPECT_EQ(LogText(), "");
  // The file could hold only 0.000 for this field, so the expected side is brought to 0 before the
  // bytewise comparison.
  for (_BatPart& p : written.Parts)
    p.LogoTrans = 0;
  EXPECT_STREQ(read.Name, written.Name);
  EXPECT_EQ(memcmp(&read.Design, &written.Design, sizeof read.Design), 0);
  EXPECT_EQ(memcmp(read.Parts, written.Parts, sizeof read.Parts), 0);
}

TEST_F(DesignFiles, EveryWholeDegreeSurvivesASaveAndALoad)
{
  // Through the file text (the files themselves are covered above; 360 saves would be slow).
  _BatSet set = PopulatedBat();
  // Converts each degree to radians, to text and back. A writer that cut off the fraction could
  // lose a degree wherever the radians convert back to slightly less than a whole number.
  for (int degrees = 0; degrees < 360; ++degrees)
  {
    set.Design.Rotation = DesignDegreesToRadians(degrees);
    const float stored = set.Design.Rotation;
    const std::string text = DesignWriteKeys(BatsBuildSetKeys(&set));
    // The line feeds on both sides make the match a whole line; without them 12 would also be
    // found in "Rotation: 123".
    ASSERT_NE(text.find("\nRotation: " + std::to_string(degrees) + "\n"), std::string::npos);
    // Overwritten so that a read that stores nothing fails instead of finding the old value still
    // in place. The keys refer to the fields of the set itself, which is why the same set can
    // serve for writing and reading.
    set.Design.Rotation = -1;
    DesignReadKeys(text, BatsBuildSetKeys(&set), 1044, "rotation");
    ASSERT_EQ(set.Design.Rotation, stored) << degrees;
  }
  // A fixed point outside the loop: the loop alone would still pass if both directions used the
  // same wrong factor.
  EXPECT_EQ(DesignDegreesToRadians(90), 1.5707964f);
  EXPECT_EQ(LogText(), "");
}

TEST_F(DesignFiles, ShuffledMissingRepeatedAndUnknownLines)
{
  _TableSet original = PopulatedTable();
  std::vector<std::string> lines = Lines(DesignWriteKeys(TablesBuildSetKeys(&original)));

  // Any order reads the same set, without a word in the log.
  std::vector<std::string> shuffled = lines;
  // A fixed seed gives the same order on each run of a build, so a failure can be repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  _TableSet read;
  memset(&read, 0, sizeof read);
  // The returned count equals the number of lines, so each shuffled line found its key.
  EXPECT_EQ(DesignReadKeys(Join(shuffled), TablesBuildSetKeys(&read), 1043, "shuffled"), 61);
  EXPECT_EQ(memcmp(&read.Design, &original.Design, sizeof read.Design), 0);
  EXPECT_EQ(LogText(), "");

  // A missing Name keeps the name, and the absence is logged once.
  std::vector<std::string> noName(lines.begin() + 1, lines.end());
  strcpy(read.Name, "Kept");
  DesignReadKeys(Join(noName), TablesBuildSetKeys(&read), 1043, "noname");
  EXPECT_STREQ(read.Name, "Kept");
  EXPECT_TRUE(TestLogContains("1 of 61 keys missing in <noname>"));

  // A repeated key: the later line wins, and the repetition is logged. Unknown lines are logged and
  // skipped; an empty line is not worth a word.
  TestClearLog();
  std::vector<std::string> extra = lines;
  extra.push_back("BlendType: 1");
  extra.push_back("Colour: 1 2 3");
  extra.push_back("");
  DesignReadKeys(Join(extra), TablesBuildSetKeys(&read), 1043, "extra");
  // The complete text gave 3 first, and the line appended at the end replaces it with 1.
  EXPECT_EQ(read.Design.BlendType, 1);
  EXPECT_TRUE(TestLogContains("Repeated key in <extra>: <BlendType: 1>"));
  EXPECT_TRUE(TestLogContains("Unknown line in <extra>: <Colour: 1 2 3>"));
  // One entry for the repetition and one for the unknown line. The full set of keys is present, so
  // no count of missing keys is added, and the empty line leaves no trace.
  EXPECT_EQ(TestLogLines().size(), 2u) << LogText();
}

TEST_F(DesignFiles, DamagedValuesKeepTheFieldsTheyCouldNotFill)
{
  _TableSet set = PopulatedTable();
  // The untouched copy is what the fields must still equal where a line could not fill them.
  const _TableSet before = set;
  struct Case
  {
    std::string line;
    const char* logged;  // null: taken without a word
  } cases[] = {
    {"TopMainCol: 0.5 oops 0.25", "Bad value"},       // the first value converts, the rest stay
    {"TopMainTrans 0.5", "Bad value"},                // no colon after the key
    {"TopGradTransType: nan 3", "Bad value"},         // not a number: nothing stored
    {"TopLinesOn: 3", nullptr},                       // out of range: held to "on" afterwards
    {"BlendType: 261", nullptr},                      // low 8 bits: 5
    {"SidesImageTiling: +4 -1", nullptr},             // -1 as a byte: 255 ("One" when painting)
    {"Name: " + std::string(1100, 'x'), "Line too long"},
  };
  std::string text;
  // The lines go through a single read, so a bad line must not stop the ones after it from being
  // taken.
  for (const Case& c : cases)
    text += c.line + "\n";
  TestClearLog();
  DesignReadKeys(text, TablesBuildSetKeys(&set), 1043, "damaged");
  // Runs after the read because it is this step that holds LinesOn, given as 3, to 1. BlendType 5
  // and the tiling value 255 pass through it unchanged.
  TablesSanitiseSet(&set);
  EXPECT_EQ(set.Design.Top.MainCol[0], 0.5f);
  EXPECT_EQ(set.Design.Top.MainCol[1], before.Design.Top.MainCol[1]);
  EXPECT_EQ(set.Design.Top.MainTrans, before.Design.Top.MainTrans);
  // Strength and type share one line. The bad first value ends the conversion, so the 3 behind it
  // is not stored either.
  EXPECT_EQ(set.Design.Top.GradStrength, before.Design.Top.GradStrength);
  EXPECT_EQ(set.Design.Top.GradType, before.Design.Top.GradType);
  EXPECT_EQ(set.Design.Top.LinesOn, 1);
  // 261 less 256 leaves 5 in the byte.
  EXPECT_EQ(set.Design.BlendType, 5);
  EXPECT_EQ(set.Design.Sides.ImageTileH, 4);
  EXPECT_EQ(set.Design.Sides.ImageTileV, 255);
  // The overlong line is dropped whole, not shortened, so the name is still the one from
  // PopulatedTable.
  EXPECT_STREQ(set.Name, before.Name);
  EXPECT_EQ(TestLogLines().size(), 5u) << LogText();  // four lines and the count of missing keys
  EXPECT_TRUE(TestLogContains("Line too long in <damaged>"));
}

TEST_F(DesignFiles, StringValues)
{
  struct Case
  {
    std::string line;
    // The size of the destination with its terminator: with 32, a value of 31 characters fits and
    // one of 32 is refused.
    int size;
    // The expected return value, which says whether the line is for this key and not whether the
    // value was good. A refused value still returns true; another key or a size of 0 returns
    // false.
    bool belongs;
    // A refused value leaves an empty string, while a line that does not belong leaves the
    // destination alone. A byte such as E9 is taken at the end of "caf" but refused as the first
    // character.
    const char* value;
    const char* logged;
  } cases[] = {
    {"Name: Club Table\n", 32, true, "Club Table", nullptr},
    {"Name: Club Table\r\n", 32, true, "Club Table", nullptr},
    {"Name: \n", 32, true, "", nullptr},
    {"Name:", 32, true, "", nullptr},
    {"Name: " + std::string(31, 'a'), 32, true, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr},
    {"Name: " + std::string(32, 'a'), 32, true, "", "Incoming string too large"},
    {"Name: \tTab", 32, true, "", "Invalid Characters in str"},
    {"Name: \xE9t\xE9", 32, true, "", "Invalid Characters in str"},
    {"Name: caf\xE9", 32, true, "caf\xE9", nullptr},
    {"Name: a\x01z", 32, true, "", "Invalid Characters in str"},
    {"Nam: x", 32, false, "unchanged", nullptr},
    {"Name: x", 0, false, "unchanged", nullptr},
  };
  for (const Case& c : cases)
  {
    TestClearLog();
    // The starting text makes "not touched" and "emptied" look different.
    char out[64] = "unchanged";
    EXPECT_EQ(TablesExtractStringFromLine(c.line.c_str(), "Name", out, c.size), c.belongs) << c.line;
    EXPECT_STREQ(out, c.value) << c.line;
    if (c.logged)
      EXPECT_TRUE(TestLogContains(c.logged)) << c.line;
    else
      EXPECT_EQ(LogText(), "") << c.line;
  }
}

// A picture's path may begin with the file layer's exact-path mark (files of earlier versions hold it
// too); the mark nowhere else, and no other control character, is taken.
TEST_F(DesignFiles, PicturePathsKeepTheirExactPathMark)
{
  const std::string exact = EngFileExactPath("/home/nina/Pictures/logo.png");
  // The mark is the single character put in front of the path, taken from a real result so that
  // the test does not depend on its value.
  const std::string mark = exact.substr(0, 1);
  const struct
  {
    std::string line;
    bool path;  // read as a picture's path
    std::string value;
  } cases[] = {
    {"TopImageFile: " + exact, true, exact},
    {"TopImageFile: /home/nina/Pictures/logo.png", true, "/home/nina/Pictures/logo.png"},
    {"TopImageFile: " + exact, false, ""},  // a name or a text: refused
    {"TopImageFile: " + mark, true, ""},
    {"TopImageFile: /home/" + exact, true, ""},
    {"TopImageFile: " + exact + "\t", true, ""},
    {"TopImageFile: " + mark + mark + "/x.png", true, ""},
  };
  for (const auto& c : cases)
  {
    TestClearLog();
    char out[DESIGN_PATH_SIZE] = "unchanged";
    // The key matches in each case, so the result is true even where the path itself is refused,
    // as in StringValues.
    EXPECT_TRUE(DesignExtractString(c.line, "TopImageFile", out, sizeof out, c.path));
    EXPECT_EQ(std::string(out), c.value) << c.line;
    // An empty result and the log entry go together: the message must appear for each refused path
    // and for none of the accepted ones.
    EXPECT_EQ(TestLogContains("Invalid Characters in str"), c.value.empty()) << c.line;
  }
}

TEST_F(DesignFiles, NumbersIgnoreTheProgramsLocale)
{
  // A locale with a decimal comma must not change what is written or read.
  const char* comma = nullptr;
  // setlocale returns null for a locale that is not installed, so the names are tried in turn and
  // the first that works stays set for the checks below.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
    if (setlocale(LC_NUMERIC, name))
    {
      comma = name;
      break;
    }
  _TableSet set = PopulatedTable();
  set.Design.Top.MainTrans = 0.5f;
  const std::string text = DesignWriteKeys(TablesBuildSetKeys(&set));
  // Formatting that followed a decimal-comma locale would give "0,500" here.
  EXPECT_NE(text.find("TopMainTrans: 0.500\n"), std::string::npos);
  set.Design.Top.MainTrans = 0;
  // Parsing that followed such a locale would stop at the point and yield 0, which is also the
  // value set just before, so the 0.75 proves the read.
  DesignReadKeys("TopMainTrans: 0.750\n", TablesBuildSetKeys(&set), 1043, "locale");
  EXPECT_EQ(set.Design.Top.MainTrans, 0.75f);
  // The locale belongs to the whole process and would leak into later tests. The checks above use
  // EXPECT and not ASSERT, so a failure still reaches this line.
  setlocale(LC_NUMERIC, "C");
  if (!comma)
    GTEST_SKIP() << "no other locale installed; checked in the C locale only";
}

TEST_F(DesignFiles, UnreadableAndUnwritableFiles)
{
  _TableSet set = PopulatedTable();
  EXPECT_FALSE(TablesReadSetFile(&set, "/nonexistent/file.ttt"));
  EXPECT_TRUE(TestLogContains("Could not read from </nonexistent/file.ttt>"));
  // A file that cannot be opened leaves the set as it was.
  EXPECT_STREQ(set.Name, "Every Field");
  EXPECT_FALSE(TablesWriteSetFile(&set, "/nonexistent/folder/file.ttt"));
  EXPECT_TRUE(TestLogContains("Could not write to </nonexistent/folder/file.ttt>"));

  // The player's set with an empty file name loads nothing, quietly.
  TestClearLog();
  EXPECT_FALSE(TablesLoadSet(0));
  EXPECT_EQ(LogText(), "");
}

TEST_F(DesignFiles, PlayersSetFilesAreSavedAndLoadedByIndex)
{
  P1().TablesOptions.Sets[4] = PopulatedTable();
  P1().TablesOptions.Sets[4].Changed = 1;
  ASSERT_TRUE(TablesSaveSet(4));
  // The populated set came with an empty file name. Saving fills it in, and loading needs it,
  // since a set with an empty name loads nothing.
  const std::string path = P1().TablesOptions.Sets[4].FileName;
  // File numbers count from 1 in two digits: index 4 becomes 05, and index 19 below becomes 20.
  EXPECT_NE(path.find("/Tables/Tester_Table_05.ttt"), std::string::npos);
  EXPECT_EQ(P1().TablesOptions.Sets[4].Changed, 0);
  // Changed in memory only, so the 3 expected after loading must come from the file.
  P1().TablesOptions.Sets[4].Design.BlendType = 0;
  ASSERT_TRUE(TablesLoadSet(4));
  EXPECT_EQ(P1().TablesOptions.Sets[4].Design.BlendType, 3);

  P1().BatsOptions.Sets[19] = PopulatedBat();
  ASSERT_TRUE(BatsSaveSet(19));
  EXPECT_NE(std::string(P1().BatsOptions.Sets[19].FileName).find("/Bats/Tester_Bat_20.ttb"), std::string::npos);
  P1().BatsOptions.Sets[19].Design.ModelNum = 0;
  ASSERT_TRUE(BatsLoadSet(19));
  EXPECT_EQ(P1().BatsOptions.Sets[19].Design.ModelNum, 3);
}

TEST_F(DesignFiles, TheShippedDesignsLoadWithoutALogLine)
{
  TablesResetAllSets();
  EXPECT_EQ(LogText(), "");
  EXPECT_STREQ(P1().TablesOptions.Sets[0].Name, "Classic Blue");
  EXPECT_STREQ(P1().TablesOptions.Sets[49].Name, "Table 50");  // no default of its own: the new table
  EXPECT_EQ(P1().TablesOptions.RandomTable, 1);
  Bats bats(nullptr);
  bats.SetupUserBatSets();
  // The log is not cleared in between, so this covers the tables and the bats together.
  EXPECT_EQ(LogText(), "");
  EXPECT_STREQ(P1().BatsOptions.Sets[0].Name, "User Bat 1");
  EXPECT_EQ(P1().BatsOptions.Sets[0].Active, 1);
  EXPECT_EQ(P1().BatsOptions.Sets[19].Active, 0);
  // A set without a shipped default of its own takes the common new-bat file.
  EXPECT_STREQ(P1().BatsOptions.Sets[19].FileName, "Data/Design/Bats/New_Bat.ttb");
}

TEST_F(DesignFiles, DisplayNamesOfReadyMadePictures)
{
  struct Case
  {
    const char* prefix;
    const char* file;
    const char* name;
  } cases[] = {
    {"Tex_", "Tex_DarkWood2.png", "Dark Wood 2"},
    {"Tex_", "Data/Design/Textures/Tex_RedBrick.jpg", "Red Brick"},
    {"Tex_", "Tex_Room9.png", "Room9"},               // 9 does not split
    {"Tex_", "Tex.png", "XXX2"},
    {"", "Tex_A.png", "XXX"},
    {"Logo_", "Logo_Club.v2.tga", "Club.v 2"},
    {"Tex_", "Tex_NoExtension", "No Extension"},
    {"Tex_", "Tex_abcdefghijklmnopqrstuvwxyzABCDEFGH.png", "abcdefghijklmnopqrstuvwxyz ABCD"},
  };
  // The folder, prefix and last extension go, then a space is put before a capital that follows a
  // small letter and before a digit, giving "Dark Wood 2". Only the last extension counts, so
  // "Club.v2.tga" keeps its inner point. The long name is cut to 31 characters: 26 letters, the
  // space and ABCD.
  for (const Case& c : cases)
    EXPECT_STREQ(TablesMakeDesignTextureName(c.prefix, c.file, 0), c.name) << c.file;
}

TEST_F(DesignFiles, PictureListsAreSortedAndLookedUpByName)
{
  const std::string folder = TestMakeTempDir("pictures");
  for (const char* name : {"Tex_Zebra.png", "tex_apple.png", "Tex_Blue.png", "Other.png", "Tex_Blue.jpg"})
    TestWriteFile(folder + "/" + name, "x");
  _TableTexture** list = nullptr;
  int count = 0;
  ASSERT_TRUE(TablesSetupDesignTexturesDoSetup(&list, folder.c_str(), "Tex_", &count));
  // Other.png lacks the prefix. The prefix is matched without regard to case, so tex_apple.png is
  // in, and the two Blue files both count.
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(list[0]->name, "Blue");
  EXPECT_STREQ(list[1]->name, "Blue");
  EXPECT_STREQ(list[2]->name, "Zebra");
  // The sorting does regard case: capitals come before small letters, which puts "apple" after
  // "Zebra".
  EXPECT_STREQ(list[3]->name, "apple");
  // A list pointer that is already set is refused, and the first list must survive that, as it is
  // freed below.
  EXPECT_FALSE(TablesSetupDesignTexturesDoSetup(&list, folder.c_str(), "Tex_", &count));
  EXPECT_TRUE(TestLogContains("List already setup"));
  // The caller owns the result: each entry is its own allocation, and the array of pointers is
  // another.
  for (int i = 0; i < count; ++i)
    free(list[i]);
  free(list);

  // The game's lists from the shipped pictures; the first of two equal names is found.
  TablesFreeDesignTextures();
  // Without a list the answer is an empty string and not null, so its first character can be read.
  // The flag chooses between pictures, false, and logos, true.
  EXPECT_EQ(TablesGetDesignTextureFile(false, "Wood")[0], 0);  // no list yet
  EXPECT_TRUE(TablesSetupDesignTexturesIfNeeded());
  EXPECT_FALSE(TablesSetupDesignTexturesIfNeeded());
  EXPECT_STREQ(TablesGetDesignTextureFile(false, "Dark Wood"), "Data/Design/Textures/Tex_DarkWood.png");
  EXPECT_STREQ(TablesGetDesignTextureFile(true, "Zorvik"), "Data/Design/Logos/Logo_Zorvik.png");
  // Wood sorts last among the shipped pictures; adding one that sorts after it changes this.
  EXPECT_EQ(TablesGetDesignTextureIndex(false, "Wood"), TablesGetDesignTextureCount(false) - 1);
  // An unknown name gives 0, which is also the index of the first entry, so the result alone does
  // not tell the two apart.
  EXPECT_EQ(TablesGetDesignTextureIndex(false, "Nothing"), 0);
  char name[DESIGN_NAME_SIZE] = "";
  TablesCopyDesignTextureName(true, 0, name);
  EXPECT_STREQ(name, "Ring");
  // The lists outlive a test, so they are released for the next one to start without them.
  TablesFreeDesignTextures();
}

TEST_F(DesignFiles, ResettingASetPrefersThePlayersFileOrRevertsAndDeletesIt)
{
  TablesResetAllSets();
  strcpy(P1().TablesOptions.Sets[1].Name, "Mine");
  ASSERT_TRUE(TablesSaveSet(1));
  const std::string own = TablesGetSetFileName(1);
  ASSERT_TRUE(EngFileExists(own.c_str(), 0));
  // Changed in memory but not saved, so the reset has to bring "Mine" back from the player's file.
  strcpy(P1().TablesOptions.Sets[1].Name, "Changed");
  ASSERT_TRUE(TablesResetSet(1, true));
  EXPECT_STREQ(P1().TablesOptions.Sets[1].Name, "Mine");
  EXPECT_EQ(P1().TablesOptions.Sets[1].FileName, own);
  // Reverting: the shipped design again, and the player's file is gone.
  ASSERT_TRUE(TablesResetSet(1, false));
  EXPECT_STREQ(P1().TablesOptions.Sets[1].Name, "Classic Green");
  EXPECT_STREQ(P1().TablesOptions.Sets[1].FileName, "Data/Design/Tables/Default_Table_02.ttt");
  EXPECT_FALSE(EngFileExists(own.c_str(), 0));

  Bats bats(nullptr);
  bats.SetupUserBatSets();
  strcpy(P1().BatsOptions.Sets[2].Name, "My Bat");
  ASSERT_TRUE(BatsSaveSet(2));
  // The second argument works as it does for tables: true prefers the player's file, false returns
  // to the shipped bat and deletes that file.
  ASSERT_TRUE(bats.SetupUserBatSet(2, true));
  EXPECT_STREQ(P1().BatsOptions.Sets[2].Name, "My Bat");
  ASSERT_TRUE(bats.SetupUserBatSet(2, false));
  EXPECT_STREQ(P1().BatsOptions.Sets[2].Name, "User Bat 3");
  EXPECT_FALSE(EngFileExists(Bats::GetUserBatFileName(2), 0));
  EXPECT_EQ(LogText(), "");
}
