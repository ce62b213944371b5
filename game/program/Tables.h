// Tables.h - the table set's models at play time: the table (slot 13, or the Blocks table in slot 14)
// with the design's painted texture, the net (slot 12) in the design's colours and the stand (slot 15),
// and the blending the design asks for.
//
// The table designer keeps fifty designs per player; the game hands the scene the current one as a
// TableSceneDesign (SceneHost::CurrentTableDesign), with the texture file it painted. Until a design
// is painted, the generated default top (Data/Main/3110.dat) serves.
#pragma once

#include "SceneHost.h"
#include "TablesScene.h"

#include <string>

class EngXfile;
class Meshes;

// The design the scene falls back on while the designer has none (a blue table, dark net posts, a
// ring of barriers).
const TableSceneDesign* TablesDefaultDesign();
// Data/Main/3110.dat: the generated table top.
constexpr const char* TABLES_DEFAULT_TEXTURE = "Data/Main/3110.dat";

// Table, stand and net; false (nothing loaded) without a design or when the table fails.
bool TablesLoadAll(SceneHost* host, char force);
// Slot 13 from Data/Main/1500.dat, or slot 14 from 1501.dat in the Blocks state without the interface.
bool TablesLoadTableModel(SceneHost* host, char force);
bool TablesLoadNetModel(SceneHost* host);
// Stand 1..8 -> Data/Main/1540.dat .. 1547.dat ("Invalid stand number %d": 1); none: slot destroyed.
bool TablesLoadStandModel(SceneHost* host);
void TablesSetStandTextures(SceneHost* host);
void TablesSetStandColours(SceneHost* host);
bool TablesHasStand(const TableSceneDesign* design);
// Blending 1..5 as device blend factors; any other value blending type 0.
void TablesSetBlending(int blending);
// ---- Sets of the player's options (fifty designs, one current) ----
constexpr int TABLES_NUM_SETS = 50;
// The index of a random active set: the current one when keepCurrent is set and random tables are off;
// a current index outside 0..49 is repaired to 0 ("Bad table set %d"); with no active set the current
// one is made active; with one, the first active set; otherwise rand() mod (active sets) picks one in
// index order.
int TablesPickRandomTableIndex(bool active[TABLES_NUM_SETS], int* current, bool keepCurrent, bool randomTables);
// The same over player 1's sets and random-table flag (a repaired current index and a set made active are
// kept in the options); 0 without a player.
int TablesPickRandomTable(bool keepCurrent);
// "<folder>/<player>_Table_NN_n.tga" (normal) or "_s.tga" (Blocks) for set index (NN = index + 1), and
// "<folder>/<player>_Table_NN.ttt"; empty (and a log line) for a player's name that is not a plain file
// name, so no name can lead outside the folder.
std::string TablesTgaFilename(const char* folder, const char* player, int index, bool blocks);
std::string TablesTttFilename(const char* folder, const char* player, int index);

// The material callback of the table and stand: "TableNewTex.bmp" -> the table's texture,
// "Stand1.bmp" / "Stand2.bmp" -> Data/Main/3100.dat, others "XXXX"; "XXX" without a design.
const char* TablesXfileMaterialOverwrite(EngXfile* mesh, int material, const char* path, const char* storedName,
                                         void* host, void* user2, void* user3);
