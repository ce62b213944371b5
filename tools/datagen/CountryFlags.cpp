// CountryFlags.cpp - the country flags pictures "Data/Common/CountryFlags1024.png" and
// "CountryFlags512.png": 16 by 16 equal cells, the flag of country number f in row f / 16, column f % 16
// (the countries' table order), the United Kingdom as a whole in cell 223.
//
// Each flag is drawn from a short description: a pattern and its colours, and an optional emblem. At
// the size the game shows them (about 25 by 16 units) the bands, crosses and discs are what tells one
// flag from another; the descriptions keep those and leave out fine detail.
//
// Description: "<pattern>:<colours>[ <emblem>:<colours>]", colours one letter each:
//   r red, w white, b blue, n navy, l light blue, g green, d dark green, y yellow, k black, o orange,
//   m maroon.
//   H  equal horizontal bands          V  equal vertical bands
//   h  horizontal bands 1:2:1          N  Nordic cross: field, cross[, inner cross]
//   C  centred cross: field, cross     X  saltire: field, saltire
//   T  hoist triangle over bands: triangle colour then the bands
//   E  ensign: field with the Union flag in the upper hoist quarter
//   Q  quarters: top hoist, top fly, bottom hoist, bottom fly
//   K  canton: field, canton colour (upper hoist quarter)
//   D  diagonal halves: upper hoist, lower fly
//   Emblems: o disc, O disc moved to the hoist, s star, S star in the upper hoist, q four small discs,
//   c ring, + centred cross, u Union flag corner
#include "Canvas.h"
#include "DataGen.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace
{
// In table order: 0 Afghanistan .. 221 Zimbabwe.
const char* const kFlags[222] = {
  "V:kry",          "H:r s:k",        "V:gw s:r",       "H:n T:w s:y",            "V:byr o:y",          // AF AL DZ AS AD
  "H:rk s:y",       "E:n o:o",            "H:w o:l",        "H:kbw s:y",        "H:lwl o:y",      // AO AI AQ AG AR
  "H:rbo",          "H:l s:r",        "E:n s:w",        "H:rwr",          "H:lrg",          // AM AW AU AT AZ
  "T:klyl",         "V:wr",           "H:g O:r",        "H:nyn",          "h:rrg",          // BS BH BD BB BY
  "V:kyr",          "h:rbr o:w",      "T:gyr",          "E:r",            "D:yo",           // BE BZ BJ BM BT
  "H:ryg",          "D:by s:w",       "h:lwkl",         "H:g o:y",        "D:yk",           // BO BA BW BR BN
  "H:wgr",          "H:rg s:y",       "H:bbr",          "H:brrb o:w",     "V:gry s:y",      // BG BF BI KH CM
  "V:rwr s:r",      "h:bwrb c:y",     "E:n o:w",        "H:bwgy",         "V:nyr",          // CA CV KY CF TD
  "H:wr K:b s:w",   "H:r S:y",        "h:yybr",         "T:gywrb",        "D:gr",           // CL CN CO KM CG
  "D:lr s:y",       "E:l c:w",        "h:bwrwb",        "V:owg",          "H:rwb o:r",      // CD CK CR CI HR
  "H:bwbwb T:r",    "H:w o:o",        "T:bwr",          "N:rw",           "H:lg s:r",       // CU CY CZ DK DJ
  "C:gy o:r",       "Q:nrrn +:w",     "h:yybr o:g",         "H:rwk o:y",      "H:kwr",          // DM DO EC EG SV
  "C:wr",           "T:bgwr",         "D:gl T:r",       "H:bkw",          "H:gyr o:b",      // GB GQ ER EE ET
  "E:l",            "N:wb",           "V:bwr",          "H:gyb",          "H:rbg",          // FJ FI FR GA GM
  "C:wr q:r",           "H:kry",          "H:ryg s:k",      "H:wwr o:r",      "H:bwbwb K:b",    // GE DE GH GI GR
  "H:wr o:r",       "H:rrry o:y",     "H:ry s:g",           "H:n c:r",            "V:lwl",          // GL GD GP GU GT
  "V:ryg",          "T:rygy s:k",     "T:rgyg",         "H:br o:w",       "H:bwb s:b",      // GN GW GY HT HN
  "H:r s:w",        "H:rwg",          "N:lw s:r",       "H:owg c:n",      "H:rw",           // HK HU IS IN ID
  "H:gwr",          "H:rwk c:g",      "V:gwo",          "H:r o:y",        "H:wbw s:b",      // IR IQ IE IM IL
  "V:gwr",          "X:gy",           "H:w o:r",        "T:rkwg O:w",         "H:l o:y",        // IT JM JP JO KZ
  "H:krg o:r",      "H:ry o:w",       "h:brb O:r",      "H:w c:r",        "T:kgwr",         // KE KI KP KR KW
  "H:r c:y",        "H:rbr o:w",      "H:mwm",          "H:rrg T:w",      "H:bwg s:k",      // KG LA LV LB LS
  "H:rwrwr K:b",    "H:rkg O:w",      "H:br o:y",       "H:ygr",          "H:rwl",           // LR LY LI LT LU
  "H:g o:w",        "H:r o:o",        "V:wrg",          "H:krg S:r",      "H:rwrwb K:b",    // MO MK MG MW MY
  "H:r o:g",        "V:gyr",          "V:wwr",           "D:oy",           "H:g s:y",        // MV ML MT MH MQ
  "H:gr s:y",       "H:rbyg",         "V:gwr o:d",          "H:l q:w",        "V:byr o:m",          // MR MU MX FM MD
  "H:mw",           "V:rbr s:y",      "h:yrry o:y",        "E:n o:l",            "H:r s:g",        // MC MN ME MS MA
  "T:rgwky",        "H:ygr s:w",      "D:bg",           "H:nyn s:w",      "D:rb",           // MZ MM NA NR NP
  "H:rwb",          "V:wbw",          "V:bwr",          "E:n s:r",        "H:bwb o:y",      // NL AN NC NZ NI
  "H:owg o:o",      "V:gwg",          "C:wr o:w",           "N:rn",           "H:wrg T:r",      // NE NG G2 NO OM
  "V:wg s:w",       "H:l O:y",        "T:rkwg",         "Q:wrbw",         "D:ry",           // PK PW PS PA PG
  "H:rwb o:y",      "V:rwr",          "H:bwr o:y",      "V:grr o:y",      "V:gr O:y",           // PY PE PH PL PT
  "T:wrwb",         "V:wm",           "H:b T:r s:y",          "V:byr",          "H:wbr",          // PR QA RE RO RU
  "h:lyg O:y",      "D:gr s:k",       "V:lyb",          "V:gyr s:k",      "H:r K:b",        // RW KN LC VC WS
  "H:wl",           "H:gyg s:k",      "H:g s:w",        "X:bw",           "V:gyr s:g",      // SM ST SA G3 SN
  "H:rbw",          "D:by",           "H:glb",          "H:rw O:w",           "H:wbr O:r",      // RS SC SL SG SK
  "H:wbr O:b",      "D:bg s:y",       "H:l s:w",        "T:ggyk",         "H:ryr",          // SI SB SO ZA ES
  "V:ym o:y",       "T:grwk",         "H:ggry s:y",     "h:bryb o:k",     "N:by",           // LK SD SR SZ SE
  "C:rw",           "H:rwk s:g",      "H:r K:b o:w",    "H:rwg s:y",      "D:gl",           // CH SY TW TJ TZ
  "h:rwnwr",        "T:kry s:w",      "H:gygyg K:r",    "H:r K:w",        "H:rwb T:r",      // TH TL TG TO TT
  "H:r o:w",        "H:r O:w s:w",        "V:gr",           "E:n o:y",            "E:l s:y",            // TN TR TM TC TV
  "H:kyrkyr o:w",   "H:by",           "T:rgwk",         "H:rwrwr K:n",    "H:rwr K:n",      // UG UA AE US UY
  "H:lwg",          "D:rg T:k",       "V:yw",           "H:ybr s:w",      "H:r s:y",        // UZ VU VA VE VN
  "E:n o:g",            "H:w o:y",        "H:wg o:r",       "H:kwg s:r",      "H:rwk",          // VG VI G4 EH YE
  "H:ggg s:o",      "H:gyrkryg T:w",                                                          // ZM ZW
};

CanvasColour Colour(char c)
{
  switch (c)
  {
    case 'r': return CanvasRgb(206, 17, 38);
    case 'w': return CanvasRgb(255, 255, 255);
    case 'b': return CanvasRgb(0, 82, 180);
    case 'n': return CanvasRgb(1, 33, 105);
    case 'l': return CanvasRgb(92, 168, 230);
    case 'g': return CanvasRgb(0, 140, 69);
    case 'd': return CanvasRgb(0, 90, 50);
    case 'y': return CanvasRgb(252, 209, 22);
    case 'k': return CanvasRgb(20, 20, 20);
    case 'o': return CanvasRgb(247, 127, 0);
    case 'm': return CanvasRgb(128, 20, 40);
    default: return CanvasRgb(128, 128, 128);
  }
}

// Draws the flag pattern in box.
struct FlagPainter
{
  Canvas& c;
  CanvasBox box;
  float W() const { return box.x1 - box.x0; }
  float H() const { return box.y1 - box.y0; }
  void Rect(float x0, float y0, float x1, float y1, char col)
  {
    c.FillPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, CanvasFlat(Colour(col)));
  }
  void Bands(const std::string& cols, bool vertical, bool middleDouble = false)
  {
    std::vector<float> weights;
    for (size_t i = 0; i < cols.size(); ++i)
      weights.push_back(middleDouble && i > 0 && i + 1 < cols.size() ? 2.0f : 1.0f);
    float total = 0, at = 0;
    for (float w : weights)
      total += w;
    for (size_t i = 0; i < cols.size(); ++i)
    {
      float a = at / total, b = (at + weights[i]) / total;
      at += weights[i];
      if (vertical)
        Rect(box.x0 + a * W(), box.y0, box.x0 + b * W(), box.y1, cols[i]);
      else
        Rect(box.x0, box.y0 + a * H(), box.x1, box.y0 + b * H(), cols[i]);
    }
  }
  void Cross(float cx, float cy, float thickness, char col)
  {
    Rect(cx - thickness / 2, box.y0, cx + thickness / 2, box.y1, col);
    Rect(box.x0, cy - thickness / 2, box.x1, cy + thickness / 2, col);
  }
  void Saltire(const CanvasBox& b, float t, char col)
  {
    c.FillPolygon({{b.x0, b.y0}, {b.x0 + t, b.y0}, {b.x1, b.y1 - t}, {b.x1, b.y1}, {b.x1 - t, b.y1}, {b.x0, b.y0 + t}},
                  CanvasFlat(Colour(col)));
    c.FillPolygon({{b.x1, b.y0}, {b.x1, b.y0 + t}, {b.x0 + t, b.y1}, {b.x0, b.y1}, {b.x0, b.y1 - t}, {b.x1 - t, b.y0}},
                  CanvasFlat(Colour(col)));
  }
  void Union(const CanvasBox& b)
  {
    const float w = b.x1 - b.x0, h = b.y1 - b.y0, cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    c.FillPolygon({{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}, CanvasFlat(Colour('n')));
    Saltire(b, h * 0.2f, 'w');
    Saltire(b, h * 0.08f, 'r');
    Rect(cx - w * 0.1f, b.y0, cx + w * 0.1f, b.y1, 'w');
    Rect(b.x0, cy - h * 0.17f, b.x1, cy + h * 0.17f, 'w');
    Rect(cx - w * 0.06f, b.y0, cx + w * 0.06f, b.y1, 'r');
    Rect(b.x0, cy - h * 0.1f, b.x1, cy + h * 0.1f, 'r');
  }
  void Star(float cx, float cy, float r, char col)
  {
    std::vector<CanvasPoint> p;
    for (int i = 0; i < 10; ++i)
    {
      float a = -3.14159265f / 2 + i * 3.14159265f / 5, rr = i % 2 ? r * 0.42f : r;
      p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    c.FillPolygon(p, CanvasFlat(Colour(col)));
  }

  void Pattern(char kind, const std::string& cols)
  {
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    switch (kind)
    {
      case 'H': Bands(cols, false); break;
      case 'V': Bands(cols, true); break;
      case 'h': Bands(cols, false, true); break;
      case 'N':
        Rect(box.x0, box.y0, box.x1, box.y1, cols[0]);
        Cross(box.x0 + W() * 0.36f, cy, H() * 0.26f, cols[1]);
        if (cols.size() > 2)
          Cross(box.x0 + W() * 0.36f, cy, H() * 0.12f, cols[2]);
        break;
      case 'C':
        Rect(box.x0, box.y0, box.x1, box.y1, cols[0]);
        Cross(cx, cy, H() * 0.22f, cols[1]);
        break;
      case 'X':
        Rect(box.x0, box.y0, box.x1, box.y1, cols[0]);
        Saltire(box, H() * 0.2f, cols[1]);
        break;
      case 'T':
        if (cols.size() > 1)
          Bands(cols.substr(1), false);
        c.FillPolygon({{box.x0, box.y0}, {box.x0 + W() * 0.42f, cy}, {box.x0, box.y1}}, CanvasFlat(Colour(cols[0])));
        break;
      case 'E':
        Rect(box.x0, box.y0, box.x1, box.y1, cols[0]);
        Union({box.x0, box.y0, cx, cy});
        break;
      case 'Q':
        Rect(box.x0, box.y0, cx, cy, cols[0]);
        Rect(cx, box.y0, box.x1, cy, cols[1]);
        Rect(box.x0, cy, cx, box.y1, cols[2]);
        Rect(cx, cy, box.x1, box.y1, cols[3]);
        break;
      case 'K':
        Rect(box.x0, box.y0, box.x0 + W() * 0.4f, box.y0 + H() * (cols.size() > 1 ? 0.54f : 0.5f), cols[0]);
        break;
      case 'D':
        c.FillPolygon({{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}}, CanvasFlat(Colour(cols[0])));
        c.FillPolygon({{box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}}, CanvasFlat(Colour(cols[1])));
        break;
      case 'o': c.FillDisc(cx, cy, H() * 0.26f, CanvasFlat(Colour(cols[0]))); break;
      case 'O': c.FillDisc(box.x0 + W() * 0.38f, cy, H() * 0.28f, CanvasFlat(Colour(cols[0]))); break;
      case 's': Star(cx, cy, H() * 0.3f, cols[0]); break;
      case 'c': c.StrokeDisc(cx, cy, H() * 0.3f, H() * 0.07f, CanvasFlat(Colour(cols[0]))); break;
      case 'u': Union({box.x0, box.y0, cx, cy}); break;
      case '+': Cross(cx, cy, H() * 0.16f, cols[0]); break;
      case 'S': Star(box.x0 + W() * 0.2f, box.y0 + H() * 0.3f, H() * 0.2f, cols[0]); break;
      case 'q':
        for (float qx : {0.25f, 0.75f})
          for (float qy : {0.25f, 0.75f})
            c.FillDisc(box.x0 + W() * qx, box.y0 + H() * qy, H() * 0.09f, CanvasFlat(Colour(cols[0])));
        break;
      default: break;
    }
  }

  void Draw(const std::string& description)
  {
    size_t at = 0;
    while (at < description.size())
    {
      size_t end = description.find(' ', at);
      std::string part = description.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (part.size() >= 3 && part[1] == ':')
        Pattern(part[0], part.substr(2));
      if (end == std::string::npos)
        break;
      at = end + 1;
    }
  }
};

std::string Flags(int size)
{
  Canvas c(size, size);
  const float cell = size / 16.0f;
  // Each flag fills its cell's width and two thirds of its height, centred, with a thin dark edge, so
  // that flags drawn into a slightly different rectangle still show their own colours at the edges.
  auto flagBox = [&](int f) {
    float x = (f % 16) * cell, y = (f / 16) * cell;
    float inset = cell * 0.04f, h = cell * 0.68f;
    return CanvasBox{x + inset, y + (cell - h) / 2, x + cell - inset, y + (cell + h) / 2};
  };
  for (int f = 0; f < 224; ++f)
  {
    if (f == 222)
      continue;
    CanvasBox b = flagBox(f);
    c.FillPolygon({{b.x0 - 1, b.y0 - 1}, {b.x1 + 1, b.y0 - 1}, {b.x1 + 1, b.y1 + 1}, {b.x0 - 1, b.y1 + 1}},
                  CanvasFlat(CanvasRgb(30, 30, 30, 160)));
    FlagPainter p{c, b};
    if (f == 223)
      p.Union(b);  // the United Kingdom as a whole
    else
      p.Draw(kFlags[f]);
  }
  return c.EncodePng();
}
}  // namespace

ZORVIK_DATAGEN(CountryFlags)
{
  return DataGenWrite(ctx, "Common/CountryFlags1024.png", Flags(1024)) &&
         DataGenWrite(ctx, "Common/CountryFlags512.png", Flags(512));
}
