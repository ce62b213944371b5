// BatSet.h - the bat designs a player owns (bat sets), their ".ttb" text files, and the painting of a
// set's 256 x 256 bat texture.
//
// Records are packed file layouts (they travel inside the player file, the options file, replays and
// network messages); little-endian, IEEE single floats, colours red, green, blue 0..1.
#pragma once

#include "TableSet.h"

constexpr int BAT_NUM_SETS = 20;
constexpr int BAT_NUM_PARTS = 6;
constexpr int BAT_TEXTURE_SIZE = 256;

#pragma pack(push, 1)
// The design of a bat model.
struct _BatDesignMain
{
  EngUInt8 ModelNum;       // bat model 0..3
  EngUInt8 pad1[3];
  float Rotation;          // radians (the set files store whole degrees)
  EngUInt8 SurfaceType;    // playing surface type
  EngUInt8 pad9[3];
  float ModelCol[3];       // the model's material colour
  float ModelShine[4];     // specular red, green, blue and the shine power
  float LightCol[3];       // the player's colour in the intro scene
};

// One part of a bat's surface (Face, Sides, HFront, HSides, Join, Base).
struct _BatPart
{
  float Col[3];            // main colour
  float Trans;             // main-colour factor 0..1
  EngUInt8 GradType;       // 0 off, 1..10
  EngUInt8 pad17[3];
  float GradCol1[3];
  float GradCol2[3];
  float GradStrength;      // 0..1
  EngUInt8 ImageType;      // 0 none, 1 file, 2 ready-made picture
  char ImageTexture[DESIGN_NAME_SIZE];
  char ImageFile[DESIGN_PATH_SIZE];
  EngUInt8 pad1105[3];
  float ImageTrans;        // 0.0001..1
  EngUInt8 ImageTransPart; // 0 none, 1 black, 2 white
  EngUInt8 pad1113[3];
  EngUInt8 LogoType;       // 0 none, 1 file, 2 ready-made logo
  char LogoTexture[DESIGN_NAME_SIZE];
  char LogoFile[DESIGN_PATH_SIZE];
  EngUInt8 pad2173[3];
  float LogoDim[4];        // x 0..0.98, y 0..0.98, width 0.02..1, height 0.02..1 of the part
  float LogoTrans;         // 0.0001..1
  EngUInt8 LogoTransPart;  // 0 none, 1 black, 2 white
  EngUInt8 pad2197[3];
};

struct _BatSet
{
  char Name[DESIGN_NAME_SIZE];
  char FileName[DESIGN_PATH_SIZE];  // the set's ".ttb"
  _BatDesignMain Design;
  _BatPart Parts[BAT_NUM_PARTS];    // Face, Sides, HFront, HSides, Join, Base
  EngUInt8 Active;                  // takes part in the random bat choice
  EngUInt8 Changed;                 // edited since the last load or save
  EngUInt8 pad14310[2];
};

struct _BatsOptions
{
  EngUInt8 RandomBat;               // "Random Bat Select in Game"
  EngInt8 CurrentSet;               // 0..19
  EngUInt8 pad2[2];
  _BatSet Sets[BAT_NUM_SETS];
};
#pragma pack(pop)

static_assert(sizeof(_BatDesignMain) == 52 && offsetof(_BatDesignMain, Rotation) == 4 &&
                offsetof(_BatDesignMain, SurfaceType) == 8 && offsetof(_BatDesignMain, ModelCol) == 12 &&
                offsetof(_BatDesignMain, ModelShine) == 24 && offsetof(_BatDesignMain, LightCol) == 40,
              "_BatDesignMain is a 52-byte format");
static_assert(sizeof(_BatPart) == 2200 && offsetof(_BatPart, Trans) == 12 && offsetof(_BatPart, GradType) == 16 &&
                offsetof(_BatPart, GradCol1) == 20 && offsetof(_BatPart, GradCol2) == 32 &&
                offsetof(_BatPart, GradStrength) == 44 && offsetof(_BatPart, ImageType) == 48 &&
                offsetof(_BatPart, ImageTexture) == 49 && offsetof(_BatPart, ImageFile) == 81 &&
                offsetof(_BatPart, ImageTrans) == 1108 && offsetof(_BatPart, ImageTransPart) == 1112 &&
                offsetof(_BatPart, LogoType) == 1116 && offsetof(_BatPart, LogoTexture) == 1117 &&
                offsetof(_BatPart, LogoFile) == 1149 && offsetof(_BatPart, LogoDim) == 2176 &&
                offsetof(_BatPart, LogoTrans) == 2192 && offsetof(_BatPart, LogoTransPart) == 2196,
              "bat part is a 2,200-byte format");
static_assert(sizeof(_BatSet) == 14312 && offsetof(_BatSet, Design) == 1056 && offsetof(_BatSet, Parts) == 1108 &&
                offsetof(_BatSet, Active) == 14308 && offsetof(_BatSet, Changed) == 14309,
              "_BatSet is a 14,312-byte format");
static_assert(sizeof(_BatsOptions) == 286244 && offsetof(_BatsOptions, Sets) == 4, "BatsOptions is 286,244 bytes");

// A part's rectangle in the bat texture (pixels).
struct _BatPartRect
{
  int x, y, width, height;
};
// Face, Sides, HFront, HSides, Join, Base: they cover the 256 x 256 texture without overlap.
extern const _BatPartRect g_batPartRects[BAT_NUM_PARTS];
// The key prefixes of the parts in the ".ttb" files, in the same order.
extern const char* const g_batPartNames[BAT_NUM_PARTS];

// Terminates the texts and holds the choice fields of a set read from outside inside their ranges.
void BatsSanitiseSet(_BatSet* set);

// ---- ".ttb" files ---------------------------------------------------------------------------------
// Writes all 91 lines to path (saved atomically, C locale). Rotation is written in whole degrees,
// rounded to the nearest so that a degree read back is the degree written.
bool BatsWriteSetFile(const _BatSet* set, const char* path);
// Reads path into set (any order, first matching key wins, unknown lines skipped with a log line,
// absent keys keep their values); Changed is cleared. "Could not read from <%s>" when unreadable.
bool BatsReadSetFile(_BatSet* set, const char* path);
// Player 1's set index (0..19) to the player's own file; Changed cleared.
bool BatsSaveSet(int index);
// Player 1's set index from its FileName; false at once when empty.
bool BatsLoadSet(int index);

// ---- Bat texture ------------------------------------------------------------------------------------
class EngTga;
// Paints set into tga (created here, 256 x 256) and sets its design's LightCol from the Face's average
// colour times ModelCol. Pictures that cannot be loaded are cleared from the set.
bool BatPaintBatTexture(_BatSet* set, EngTga* tga);
// Paints player's current bat set and writes it to the player's user-bat texture file.
bool BatCreateBatTextureFromUserBatSet(int player);
