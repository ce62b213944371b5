// TablePainting.h - painting the table texture of a table design (top, two side strips: base colours,
// tiled pictures, gradients, logos and painted lines), and the picture loading and gradient the bat
// texture painter shares.
//
// Painting works on the memory copy of the pixels (EngTga, EngTexture's pixels), so it needs no window.
// Pixels are 32-bit: alpha, red, green, blue from the high byte down (blue first in memory).
//
// Texture layout, W x H by the table-texture quality (0: 256 x 256, 1: 512 x 1024, 2: 1024 x 2048): rows
// 0 .. 3H/4-1 the top, 3H/4 .. 7H/8-1 the first side strip (the short edges), 7H/8 .. H-1 the second
// (the long edges). Row 0 is the first row in memory; the TGA file stores it last (origin lower left),
// and the loaders turn it back, so row 0 is the top row of the image the table model maps.
#pragma once

#include "EngTypes.h"
#include "TableSet.h"

#include <string>

class EngTexture;
class EngTga;
struct _BatSet;

// The texture size of a table-texture quality ("Bad resolution" and 256 x 256 for an unknown one).
void TableGetTextureSize(int quality, int* width, int* height);

// Paints the current design's texture, writes it to TablesGetTgaFilename, stores the average colour and
// sets TextureBuilt (TextureBuiltBlocks in the blocks mini-game). When the design cannot be painted at
// its quality a plain texture is painted instead (logged), so the table is never left without one.
bool TableCreateTableTexture();
// Paints set's design into tga (created here) at a quality; AverageRed/Green/Blue of the set are set.
// Pictures and logos that cannot be loaded are emptied in the set. The set's own region values are used,
// whether or not it is the current set.
bool TablePaintTableTexture(_TableSet* set, int quality, bool blocksMode, EngTga* tga);

// Loads a picture for painting into texture. transPart is the design's transparent part (0 none, 1
// black, 2 white): opaque without one; with one, the alpha of a ".tga" file, or for other kinds the
// brightness when black is to vanish (opaque when white is). A cache copy at maxWidth x maxHeight is used
// when it is current, and written when the picture is larger than that in both dimensions.
bool TableLoadTextureWithAlpha(CustomTexPart part, bool isLogo, int transPart, const char* path, int maxWidth,
                               int maxHeight, EngTexture* texture);
// The part's gradient over a rectangle of tga ("Bad Tga Data", "Bad Dimensions").
bool TableApplyGradient(CustomTexPart part, EngTga* tga, int x, int y, int width, int height);
// The painted lines of part 0, 1 or 2 (another part: false).
bool TableApplyLines(CustomTexPart part, EngTga* tga, bool blocksMode);

EngUInt32 TablePackColour(int red, int green, int blue, int alpha);
void TableUnpackColour(EngUInt32 pixel, int* red, int* green, int* blue, int* alpha);

// Marks set's texture as built (value 1) at the current table-texture level or stale (0):
// TextureBuiltBlocks and TextureLevelBlocks while the blocks mini-game runs without the interface, else
// TextureBuilt and TextureLevel.
void TablesSetTextureBuilt(_TableSet* set, EngUInt8 value);
// "<TexOut>/<player>_Table_%02d_n.tga" (or "_s.tga" in the blocks mini-game without the interface) for
// CurrentSet + 1; "" with "User is not loaded." when no player is loaded.
const char* TablesGetTgaFilename();
// "<TexOut>/<player>_TP_<part>_<set>_<0 picture | 1 logo>.tga": the set is the current table set for
// parts 0..2 and the current bat set for parts 3..8. "" without a player.
std::string TablesGetPartImageFileName(CustomTexPart part, bool isLogo);
// Deletes a part's picture cache. Both side strips paint from the Sides choice, so deleting the cache
// of either deletes both.
void TablesDeletePartImageFile(CustomTexPart part, bool isLogo);

// The bat set being painted: its parts' gradients serve parts 3..8 (set by the bat painter).
void TableSetBatSetBeingPainted(_BatSet* set);
