// TableSet.h - the table designs a player owns, their ".ttt" text files, and the two lists of
// ready-made pictures ("Data/Design/Textures", "Data/Design/Logos") the bat and table designers offer.
//
// Contents
//   1. Records (file layouts: they travel inside the player file and the options file)
//   2. Table set files
//   3. Ready-made picture lists
//
// Records are packed, little-endian, IEEE single floats; colours are red, green, blue 0..1. Every byte
// not named is reserved and carried unchanged. Main thread only.
#pragma once

#include "EngTypes.h"

#include <cstddef>

constexpr int TABLE_NUM_SETS = 50;
constexpr int DESIGN_NAME_SIZE = 32;    // set names and ready-made picture names, with the terminator
constexpr int DESIGN_PATH_SIZE = 1024;  // file paths inside the designs, with the terminator

// =====================================================================================================
// 1. Records
// =====================================================================================================
#pragma pack(push, 1)
// The table top or the table sides.
struct _TableRegion
{
  float MainCol[3];            // base colour
  float MainShineCol[3];       // specular colour of the table model's material
  float MainShinePower;        // shine spread 0..128
  float MainTrans;             // alpha of the base colour when the design's BlendType is not 0
  EngUInt8 GradType;           // 0 off, 1..10 gradient shapes "A".."J"
  EngUInt8 pad33[3];
  float GradCol1[3];
  float GradCol2[3];
  float GradStrength;          // 0..1
  EngUInt8 ImageType;          // 0 none, 1 file, 2 ready-made picture
  char ImageTexture[DESIGN_NAME_SIZE];
  char ImageFile[DESIGN_PATH_SIZE];
  EngUInt8 ImageTileH;         // tiling across, 0..14 (TableTiling)
  EngUInt8 ImageTileV;         // tiling along, 0..14
  EngUInt8 pad1123;
  float ImageTrans;            // opacity 0.0001..1
  EngUInt8 ImageTransPart;     // 0 none, 1 black parts transparent, 2 white parts transparent
  EngUInt8 pad1129[3];
  EngUInt8 LogoType;           // 0 none, 1 file, 2 ready-made logo
  char LogoTexture[DESIGN_NAME_SIZE];
  char LogoFile[DESIGN_PATH_SIZE];
  EngUInt8 pad2189[3];
  float LogoDim[4];            // x, y, width, height as fractions of the region
  float LogoTrans;             // opacity 0.0001..1
  EngUInt8 LogoTransPart;      // as ImageTransPart
  EngUInt8 pad2213[3];
  EngUInt8 LinesOn;            // 0 off, 1 on
  EngUInt8 LinesCentre;        // centre line 0 off, 1 thin, 2 normal, 3 thick
  EngUInt8 pad2218[2];
  float LinesCol[3];
  float LinesThickness;        // 0.005..0.03 (metres on the top)
  float LinesTrans;            // opacity 0..1
  EngUInt8 LinesInnerBlur;     // 0 off, 1 weak, 2 strong
  EngUInt8 LinesSidesBlur;     // 0 off, 1 weak, 2 strong (the top only)
  EngUInt8 pad2242[2];
};

// One table design: the table model, its two regions, the net and the stand.
struct _TableDesign
{
  EngUInt8 Model;              // only model 0 is offered
  EngUInt8 BlendType;          // 0 off, 1..5 blend modes "A".."E"; non-zero: base colours carry MainTrans
  EngUInt8 pad2[2];
  _TableRegion Top;
  _TableRegion Sides;
  float NetTopCol[3];
  float NetNettingCol[3];
  float NetPostsCol[3];
  EngUInt8 NetNettingType;     // 0..4
  EngUInt8 pad4529[3];
  float NetNettingTrans;
  float NetSpec[3];
  float NetSpecPower;          // 0..128
  EngUInt8 StandModel;         // 0 none, 1..8
  EngUInt8 pad4553[3];
  float StandCol1[3];
  float StandSpec1[3];
  float StandSpec1Power;
  float StandCol2[3];
  float StandSpec2[3];
  float StandSpec2Power;
  EngUInt8 StandTransType;     // 0 off, 1..5
  EngUInt8 pad4613[3];
  float StandTrans;
  EngUInt8 StandImageType1;    // 0 none, 1 file, 2 ready-made picture
  char StandImageTexture1[DESIGN_NAME_SIZE];
  char StandImageFile1[DESIGN_PATH_SIZE];
  EngUInt8 StandImageType2;
  char StandImageTexture2[DESIGN_NAME_SIZE];
  char StandImageFile2[DESIGN_PATH_SIZE];
  EngUInt8 pad6734[2];
};

struct _TableSet
{
  char Name[DESIGN_NAME_SIZE];
  char FileName[DESIGN_PATH_SIZE];  // the ".ttt" last loaded from or saved to
  _TableDesign Design;
  EngUInt8 reserved7792[1023];
  EngUInt8 TextureBuilt;            // the normal game's texture file is up to date
  EngUInt8 TextureBuiltBlocks;      // the same for the blocks mini-game's texture
  // The table-texture level (0 Low .. 2 High) each texture was painted at, plus 1; 0 where it is not
  // known (a set painted before the level was kept). A texture of another level is painted again.
  EngUInt8 TextureLevel;
  EngUInt8 TextureLevelBlocks;
  EngUInt8 pad8819;
  float AverageRed, AverageGreen, AverageBlue;  // one texel row of the painted top, 0..1
  EngUInt8 Active;                  // chosen by the random table selection
  EngUInt8 Changed;                 // edited since the last load or save
  EngUInt8 pad8834[2];
};

struct _TablesOptions
{
  EngUInt8 RandomTable;             // a match picks a random active design
  EngInt8 CurrentSet;               // 0..49
  EngUInt8 pad2[2];
  _TableSet Sets[TABLE_NUM_SETS];
  char BrowseFolder[512];           // last folder of the designers' picture browser
};
#pragma pack(pop)

static_assert(sizeof(_TableRegion) == 2244, "table region is a 2,244-byte format");
static_assert(offsetof(_TableRegion, GradType) == 32 && offsetof(_TableRegion, GradCol1) == 36 &&
                offsetof(_TableRegion, GradStrength) == 60 && offsetof(_TableRegion, ImageType) == 64 &&
                offsetof(_TableRegion, ImageTexture) == 65 && offsetof(_TableRegion, ImageFile) == 97 &&
                offsetof(_TableRegion, ImageTileH) == 1121 && offsetof(_TableRegion, ImageTrans) == 1124 &&
                offsetof(_TableRegion, ImageTransPart) == 1128 && offsetof(_TableRegion, LogoType) == 1132 &&
                offsetof(_TableRegion, LogoTexture) == 1133 && offsetof(_TableRegion, LogoFile) == 1165 &&
                offsetof(_TableRegion, LogoDim) == 2192 && offsetof(_TableRegion, LogoTrans) == 2208 &&
                offsetof(_TableRegion, LogoTransPart) == 2212 && offsetof(_TableRegion, LinesOn) == 2216 &&
                offsetof(_TableRegion, LinesCentre) == 2217 && offsetof(_TableRegion, LinesCol) == 2220 &&
                offsetof(_TableRegion, LinesThickness) == 2232 && offsetof(_TableRegion, LinesTrans) == 2236 &&
                offsetof(_TableRegion, LinesInnerBlur) == 2240 && offsetof(_TableRegion, LinesSidesBlur) == 2241,
              "table region offsets are a format");
static_assert(sizeof(_TableDesign) == 6736, "table design is a 6,736-byte format");
static_assert(offsetof(_TableDesign, Top) == 4 && offsetof(_TableDesign, Sides) == 2248 &&
                offsetof(_TableDesign, NetTopCol) == 4492 && offsetof(_TableDesign, NetNettingCol) == 4504 &&
                offsetof(_TableDesign, NetPostsCol) == 4516 && offsetof(_TableDesign, NetNettingType) == 4528 &&
                offsetof(_TableDesign, NetNettingTrans) == 4532 && offsetof(_TableDesign, NetSpec) == 4536 &&
                offsetof(_TableDesign, NetSpecPower) == 4548 && offsetof(_TableDesign, StandModel) == 4552 &&
                offsetof(_TableDesign, StandCol1) == 4556 && offsetof(_TableDesign, StandSpec1) == 4568 &&
                offsetof(_TableDesign, StandSpec1Power) == 4580 && offsetof(_TableDesign, StandCol2) == 4584 &&
                offsetof(_TableDesign, StandSpec2) == 4596 && offsetof(_TableDesign, StandSpec2Power) == 4608 &&
                offsetof(_TableDesign, StandTransType) == 4612 && offsetof(_TableDesign, StandTrans) == 4616 &&
                offsetof(_TableDesign, StandImageType1) == 4620 &&
                offsetof(_TableDesign, StandImageTexture1) == 4621 &&
                offsetof(_TableDesign, StandImageFile1) == 4653 && offsetof(_TableDesign, StandImageType2) == 5677 &&
                offsetof(_TableDesign, StandImageTexture2) == 5678 &&
                offsetof(_TableDesign, StandImageFile2) == 5710,
              "table design offsets are a format");
static_assert(sizeof(_TableSet) == 8836, "table set is an 8,836-byte format");
static_assert(offsetof(_TableSet, FileName) == 32 && offsetof(_TableSet, Design) == 1056 &&
                offsetof(_TableSet, TextureBuilt) == 8815 && offsetof(_TableSet, TextureBuiltBlocks) == 8816 &&
                offsetof(_TableSet, TextureLevel) == 8817 && offsetof(_TableSet, TextureLevelBlocks) == 8818 &&
                offsetof(_TableSet, AverageRed) == 8820 && offsetof(_TableSet, AverageBlue) == 8828 &&
                offsetof(_TableSet, Active) == 8832 && offsetof(_TableSet, Changed) == 8833,
              "table set offsets are a format");
static_assert(sizeof(_TablesOptions) == 442316 && offsetof(_TablesOptions, Sets) == 4 &&
                offsetof(_TablesOptions, BrowseFolder) == 441804,
              "TablesOptions is a 442,316-byte format");

// The part of a design being painted: the table's top and its two side strips (both from the Sides
// region), then the six parts of a bat (BatSet.h).
enum CustomTexPart
{
  CUSTOM_TEX_TABLE_TOP = 0,
  CUSTOM_TEX_TABLE_SIDES_1 = 1,  // the short edges
  CUSTOM_TEX_TABLE_SIDES_2 = 2,  // the long edges
  CUSTOM_TEX_BAT_FACE = 3,
  CUSTOM_TEX_BAT_SIDES = 4,
  CUSTOM_TEX_BAT_HFRONT = 5,
  CUSTOM_TEX_BAT_HSIDES = 6,
  CUSTOM_TEX_BAT_JOIN = 7,
  CUSTOM_TEX_BAT_BASE = 8,
  CUSTOM_TEX_NUM_PARTS = 9,
};

// Terminates every text of a design record read from outside and holds its choice fields inside their
// ranges (an out-of-range type counts as "off" / "none"; tiling values the painter maps to "One").
void TablesSanitiseSet(_TableSet* set);

// =====================================================================================================
// 2. Table set files (".ttt": lines "Key: values\n", written in a fixed order, read in any order)
// =====================================================================================================
// Writes the whole set to path (saved atomically; numbers in the C locale). False with a log line.
bool TablesWriteSetFile(const _TableSet* set, const char* path);
// Reads path into set: lines offered to the keys in the writer's order, the first key beginning a line
// takes it; unknown lines are skipped with a log line, absent keys keep their values; Changed is
// cleared. False (with "Could not read from <%s>") when the file cannot be opened.
bool TablesReadSetFile(_TableSet* set, const char* path);
// Reads player 1's set index from its FileName: false quietly when FileName is empty.
bool TablesLoadSet(int index);
// Saves player 1's set index to the player's own file (TablesGetSetFileName) and clears Changed.
bool TablesSaveSet(int index);
// "<Tables folder>/<player>_Table_%02d.ttt" (index + 1) in a static buffer; empty without a player.
const char* TablesGetSetFileName(int index);
// Player 1's set at CurrentSet (an index outside 0..49 is logged and reset to 0); false without a player.
bool TablesGetCurrentSet(_TableSet** set);
bool TablesGetCurrentSetDesign(_TableDesign** design);
// Player 1's set index: with fromUserFile and the player's own file present, loaded from it; otherwise
// from "Data/Design/Tables/Default_Table_%02d.ttt", else "Data/Design/Tables/New_Table.ttt" named "Table %d"; the
// player's own file is then deleted. Changed is cleared.
bool TablesResetSet(int index, bool fromUserFile);
// Zeroes player 1's fifty sets and fills each from the defaults; random table on, current set 0.
void TablesResetAllSets();

// =====================================================================================================
// 3. Ready-made picture lists
// =====================================================================================================
#pragma pack(push, 1)
// One entry of a list (320 bytes, zero-filled).
struct _TableTexture
{
  char name[64];   // display name, at most 31 characters
  char path[256];  // folder "/" file name
};
#pragma pack(pop)
static_assert(sizeof(_TableTexture) == 320, "picture list entry is 320 bytes");

// Builds whichever list is missing ("Data/Design/Textures" with "Tex_", "Data/Design/Logos" with "Logo_").
void TablesSetupDesignTextures();
// Builds one list from the files of folder whose names begin with prefix (case ignored), sorted by
// display name. False with a log line when the list exists, the folder cannot be listed or holds none.
bool TablesSetupDesignTexturesDoSetup(_TableTexture*** list, const char* folder, const char* prefix, int* count);
// True when it had to build a list; such a caller frees the lists again when done.
bool TablesSetupDesignTexturesIfNeeded();
void TablesFreeDesignTextures();
// Path of the first entry named name; "" when the name is empty, not listed or the list is missing.
const char* TablesGetDesignTextureFile(bool logoList, const char* name);
// Index of the entry named name; 0 when empty or not found.
int TablesGetDesignTextureIndex(bool logoList, const char* name);
// Number of entries (0 when the list is missing).
int TablesGetDesignTextureCount(bool logoList);
// The display name of a file (static text): folder and extension dropped, the prefix's length dropped,
// a blank before capitals and digits 0..8 that follow a lower-case letter; at most 31 characters.
// "XXX" without a prefix or name, "XXX2" when the name is shorter than the prefix. length below 1: all.
const char* TablesMakeDesignTextureName(const char* prefix, const char* fileName, int length);
// Copies entry index's display name into out (DESIGN_NAME_SIZE characters); nothing for a bad index.
void TablesCopyDesignTextureName(bool logoList, int index, char* out);
// Fills BrowseFolder with the user's documents folder when it is empty.
void TablesInitBrowseFolder();
