// PeoplePictures.h - the picture of the computer opponents that the player screens show: four
// textures (Data/Main/1237..1240.dat) drawn as one 320 x 220 picture at (160, 50) of the 640 x 480
// screen, and a throbbing frame (1232.dat) over part of it.
//
// The player-file screens drive it through PeoplePicturesCallback; the game's creation and destruction
// of its graphics objects load and free the textures. Main thread only.
#pragma once

// Loads the five textures when they are wanted and not loaded yet (a missing texture is logged and
// leaves the picture unloaded).
void PeoplePicturesLoad();
// Destroys the textures when loaded.
void PeoplePicturesFree();
// Once a frame: the frame's glow and colour throb with the frame time.
void PeoplePicturesTick();
// Draws the picture and its frame in 2-D; nothing unless loaded.
void PeoplePicturesRender();
// The screens' callback: 0 wanted, then load; 1 free, then not wanted; 2 tick; 3 render; others nothing.
void PeoplePicturesCallback(unsigned kind);
bool PeoplePicturesAreLoaded();
bool PeoplePicturesAreWanted();
