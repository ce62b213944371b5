// Canvas.h - a small anti-aliased painter for the generated pictures (interface atlas, logo, sprites,
// icons): rounded boxes, rings, discs and polygons filled with flat colours or gradients, and text set
// with FreeType, composited with straight alpha, written as PNG or as a 32-bit TGA.
//
// Coordinates are pixels with (0, 0) the top-left corner of the top-left pixel; a pixel's centre is at
// (x + 0.5, y + 0.5). Everything is deterministic: the same calls give the same bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CanvasColour
{
  float r, g, b, a;  // 0..1, straight alpha
};

// An 8-bit colour with alpha 0..255.
CanvasColour CanvasRgb(int r, int g, int b, int a = 255);
CanvasColour CanvasMix(const CanvasColour& a, const CanvasColour& b, float t);

struct CanvasBox
{
  float x0, y0, x1, y1;
};

struct CanvasPoint
{
  float x, y;
};

// The colour of the paint at a pixel centre.
typedef std::function<CanvasColour(float x, float y)> CanvasPaint;

CanvasPaint CanvasFlat(CanvasColour c);
// From top at y0 to bottom at y1 (clamped outside).
CanvasPaint CanvasVertical(float y0, float y1, CanvasColour top, CanvasColour bottom);
// From the centre colour to the edge colour at radius.
CanvasPaint CanvasRadial(float cx, float cy, float radius, CanvasColour centre, CanvasColour edge);

class Canvas
{
public:
  Canvas(int width, int height);

  int Width() const { return width; }
  int Height() const { return height; }
  CanvasColour Pixel(int x, int y) const { return pixels[size_t(y) * width + x]; }

  // Composites paint over the pixels inside box, weighted by coverage(px, py) in 0..1 (pixel centres).
  void Fill(const CanvasBox& bounds, const std::function<float(float, float)>& coverage, const CanvasPaint& paint);
  void FillRoundBox(const CanvasBox& box, float radius, const CanvasPaint& paint);
  // A ring of the given width just inside the rounded box's edge.
  void StrokeRoundBox(const CanvasBox& box, float radius, float width, const CanvasPaint& paint);
  void FillDisc(float cx, float cy, float radius, const CanvasPaint& paint);
  void StrokeDisc(float cx, float cy, float radius, float width, const CanvasPaint& paint);
  // Even-odd filled polygon, 4 by 4 samples per pixel.
  void FillPolygon(const std::vector<CanvasPoint>& points, const CanvasPaint& paint);
  // Replaces (not composites) every pixel of the box.
  void Clear(const CanvasBox& box, CanvasColour c);
  // A copy of the w by h pixels from (x, y).
  Canvas Crop(int x, int y, int w, int h) const;

  // Text centred on (cx, cy) (the middle of the capitals), set from a TrueType file at a capital height
  // of capHeight pixels and squeezed horizontally by xScale. False when the font cannot be read.
  bool Text(const std::string& fontFile, const std::string& text, float cx, float cy, float capHeight, float xScale,
            const CanvasPaint& paint);
  // The width the text would take, pixels (0 when the font cannot be read).
  float TextWidth(const std::string& fontFile, const std::string& text, float capHeight, float xScale);

  std::string EncodePng() const;
  // Uncompressed 32-bit TGA, rows bottom first, eight alpha bits.
  std::string EncodeTga() const;

private:
  void Blend(int x, int y, const CanvasColour& c, float coverage);

  int width, height;
  std::vector<CanvasColour> pixels;
};
