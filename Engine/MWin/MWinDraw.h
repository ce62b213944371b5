// MWinDraw.h - where the toolkit's drawing meets the device.
//
// Every picture piece, text, crop, dim and clear the toolkit draws passes through here. Normally they go
// to the graphics device (only with the main back end and a created device). A recorder installed in
// place of the device takes every one of them instead: the toolkit then behaves as if every registered
// interface texture and font were loaded, so what is drawn, where and in which order can be checked
// without a display. It stands for the device alone and answers nothing back.
#pragma once

#include "MWinTypes.h"

class EngDevice;

struct _TexCoords;

class MWinDrawRecorder
{
public:
  virtual ~MWinDrawRecorder() = default;
  // One textured piece: texture button index and state, texture index in the store, the rectangle in
  // 640 by 480 units, the texture coordinates and the colour.
  virtual void Quad(int texBut, int state, int texture, const _Dimension& rect, const _TexCoords& uv,
                    const _ColourRGBA& colour) = 0;
  // One line or block of text in an area (font number, alignment 0..2).
  virtual void Text(int font, int align, const _Dimension& area, const char* text) = 0;
  // Crop on to the rectangle (640 by 480 units), or off (null).
  virtual void Crop(const _Dimension* rect) = 0;
  // The screen darkened by amount.
  virtual void Dim(float amount) = 0;
  // Background clear: 1 colour, 2 colour and depth.
  virtual void Clear(int mode) = 0;
};

// Installs the recorder (null removes it); not owned.
void MWinSetDrawRecorder(MWinDrawRecorder* recorder);
MWinDrawRecorder* MWinGetDrawRecorder();
// The device drawing goes to: the current device while the main back end is selected and created;
// null otherwise (and always while a recorder is installed).
EngDevice* MWinGetDrawDevice();
// True when drawing reaches somewhere (a recorder or a device).
bool MWinCanDraw();
// Crop to a rectangle in 640 by 480 units (the whole-frame form when the viewport is the whole frame),
// and off again. False when nothing can draw.
bool MWinCropOn(const _Dimension& rect);
void MWinCropOff();
// Darkens everything drawn so far.
void MWinDim(float amount);

// Enters the interface's drawing state (2-D, depth test off, blending type 0) and, on destruction, puts
// back exactly what it changed (rendering begun, blending, depth, 2-D mode).
class MWinDrawState
{
public:
  MWinDrawState();
  ~MWinDrawState();
  MWinDrawState(const MWinDrawState&) = delete;
  MWinDrawState& operator=(const MWinDrawState&) = delete;

private:
  EngDevice* device;
  bool begunHere = false, zWasOn = false, prepared2D = false;
  char blendOn = 0;
  int blendSource = 0, blendDestination = 0;
};
