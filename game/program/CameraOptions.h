// CameraOptions.h - the camera options screen ('CAMS'): the twelve entries of the play set or of the
// watch set (keys F1 to F12), each of one of the seven kinds with its sliders, its field of view and
// aspect, seen at once through the camera itself behind the controls. The screen's state lives for the
// program's run. Main thread only.
#pragma once

#include "CameraCollectionController.h"

struct CameraSetting;

// The set being edited: 0 the play set, 1 the watch set (the camera shows it on this screen).
int CameraOptionsEditedSet();
void CameraOptionsSetEditedSet(int set);
// The Demo screen asks for the watch set when it opens the camera options.
void CameraOptionsRequestWatchSet(bool on);

// The aspect from the aspect slider's value (the slider shows 1 / aspect): 1 for a value of 0.000001 or
// less.
float CameraOptionsAspectFromSlider(float value);
// The time slider's label: "<text> - n sec", "secs" unless n is 1.
void CameraOptionsTimeLabel(const char* text, int seconds, char* out, int size);
// The stay-on-side value after a press (advance) or a refresh: a negative value is 0; advancing goes
// 0, 1, 2, 0.
int CameraOptionsNextStaySide(int value, bool advance);
// The highest of F1..F12 held in a key-state array (above 1), 0..11; -1 none.
int CameraOptionsHeldFKey(const unsigned char* keyStates);

void CameraOptionsShowSetting();
void CameraOptionsRefresh();
void CameraOptionsEnableControls();
void CameraOptionsDefault();
void CameraOptionsBack();
// The test scene: for the from-behind-the-ball kind, test balls fly over the table (the game held
// meanwhile, its hold flag kept to be given back); test bats move at the near end. Run by the screens'
// scene tick on the camera and graphics options screens.
void CameraOptionsTickScene();
int CameraOptionsTestState();
// The saved hold flag (-1 none).
int CameraOptionsSavedHold();
