// Logo.h - the start-up logo (the game's state 1): once the device exists, a picture of four textures
// fades in from black, holds and fades out, with the maker's notice under it; then the intro scene takes
// over.
//
// Timings on the engine clock: 0.8 s black, 0.8 s fade-in, 2 s shown, 0.8 s fade-out (4.4 s in all),
// unless the player skips it (LogoEnd). Missing pictures draw nothing, but the timing, the dimming and
// the start of the intro stay the same. One logo at a time; main thread only.
#pragma once

// The four quarters of the picture (top left, top right, bottom left, bottom right).
constexpr const char* LOGO_FILES[4] = {"Data/Main/1233.dat", "Data/Main/1234.dat", "Data/Main/1235.dat",
                                       "Data/Main/1236.dat"};

// Where the logo stands in its run.
enum
{
  LOGO_STATE_FADING_IN = 1,  // black, then fading in
  LOGO_STATE_SHOWN = 2,
  LOGO_STATE_FADING_OUT = 3,
  LOGO_STATE_DONE = 4,
};

// Game state 1, the scene's texts cleared, the four textures loaded, the screen black at once; the next
// tick takes the start time.
void LogoStart();
// Advances the states; 0 when the logo has just finished (and LogoEnd has run), 1 otherwise. Nothing
// before LogoStart or after the end.
char LogoTick();
// The picture and the notice line, darkened by the fade (only while all four textures exist).
void LogoRender();
// Ends the dimming, frees the textures and starts the intro scene (also when the player skips).
void LogoEnd();
char LogoLoadTextures();
void LogoDestroyTextures();
// When the game exits or goes: frees the textures and stops the logo (no intro follows).
void LogoDestroyIfShowing();

// Inspection.
int LogoGetState();
float LogoGetFade();
bool LogoIsRunning();
bool LogoTexturesCreated();
