// Sounds.cpp - every sound of the game's sound bank as 16-bit mono PCM WAV files under Data/Sounds/:
// ball and bat contacts built from damped resonances and filtered noise bursts, the umpires' calls
// spoken by espeak-ng, the mini-games' effects, the win and lose jingles and the interface sounds
// (Data/Sounds/Mui/). Noise comes from a fixed-seed generator so the files are the same on every build.
// Everything is made at 48,000 samples a second: a celluloid ball's tick is brightest above 11 kHz, which
// a lower rate cannot carry (the game's output takes the files' rate).
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int RATE = 48000;
constexpr double PI = 3.14159265358979323846;

using Wave = std::vector<double>;

struct Noise
{
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
  double Next()  // -1..1
  {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483648.0 - 1.0;
  }
};

Wave Silence(double seconds) { return Wave(size_t(seconds * RATE), 0.0); }

void MixInto(Wave& into, const Wave& add, double at = 0.0, double gain = 1.0)
{
  size_t start = size_t(at * RATE);
  if (into.size() < start + add.size())
    into.resize(start + add.size(), 0.0);
  for (size_t i = 0; i < add.size(); ++i)
    into[start + i] += add[i] * gain;
}

// A struck body: partials at frequency x ratio, each with its own decay time (seconds).
struct Partial
{
  double ratio, gain, decay;
};
Wave Strike(double frequency, const std::vector<Partial>& partials, double seconds, double attack = 0.0008)
{
  Wave w = Silence(seconds);
  for (const Partial& p : partials)
  {
    double f = frequency * p.ratio;
    if (f >= RATE / 2.0)
      continue;
    for (size_t i = 0; i < w.size(); ++i)
    {
      double t = double(i) / RATE;
      double env = std::exp(-t / p.decay) * std::min(1.0, t / attack);
      w[i] += p.gain * env * std::sin(2 * PI * f * t);
    }
  }
  return w;
}

// A noise burst through a one-pole low pass (cutoff Hz) and optional high pass, decaying.
Wave NoiseBurst(uint32_t seed, double seconds, double decay, double lowPass, double highPass = 0.0)
{
  Noise noise(seed);
  Wave w = Silence(seconds);
  double a = 1.0 - std::exp(-2 * PI * lowPass / RATE);
  double h = highPass > 0 ? std::exp(-2 * PI * highPass / RATE) : 0.0;
  double lp = 0.0, hpPrev = 0.0, hpOut = 0.0;
  for (size_t i = 0; i < w.size(); ++i)
  {
    double t = double(i) / RATE;
    lp += a * (noise.Next() - lp);
    double x = lp;
    if (highPass > 0)
    {
      hpOut = h * (hpOut + x - hpPrev);
      hpPrev = x;
      x = hpOut;
    }
    w[i] = x * std::exp(-t / decay) * std::min(1.0, t / 0.0005);
  }
  return w;
}

// A tone with a pitch glide (from f0 to f1) and an envelope of attack and release, with a few harmonics.
Wave Tone(double f0, double f1, double seconds, double attack, double release, double brightness = 0.3,
          double vibrato = 0.0)
{
  Wave w = Silence(seconds);
  double phase = 0.0;
  for (size_t i = 0; i < w.size(); ++i)
  {
    double t = double(i) / RATE;
    double f = f0 * std::pow(f1 / f0, t / seconds) * (1.0 + vibrato * std::sin(2 * PI * 5.5 * t));
    phase += 2 * PI * f / RATE;
    double env = std::min(1.0, t / attack) * std::min(1.0, (seconds - t) / release);
    double s = std::sin(phase) + brightness * std::sin(2 * phase) * 0.5 + brightness * brightness * std::sin(3 * phase) * 0.3;
    w[i] = env * s;
  }
  return w;
}

// A bell-like note (for jingles and chimes): inharmonic partials with long decays.
Wave Bell(double f, double seconds, double decay)
{
  return Strike(f, {{1.0, 1.0, decay}, {2.0, 0.45, decay * 0.6}, {3.01, 0.2, decay * 0.4}, {4.2, 0.1, decay * 0.25}},
                seconds, 0.004);
}

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Scales the peak to level and fades the last few milliseconds so nothing clicks at the end.
void Normalise(Wave& w, double level)
{
  double peak = 0.0;
  for (double s : w)
    peak = std::max(peak, std::fabs(s));
  if (peak <= 0.0)
    return;
  for (double& s : w)
    s *= level / peak;
  size_t fade = std::min(w.size(), size_t(RATE * 0.004));
  for (size_t i = 0; i < fade; ++i)
    w[w.size() - 1 - i] *= double(i) / double(fade);
}

std::string WavBytes(const Wave& w)
{
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      s.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
  };
  uint32_t dataSize = uint32_t(w.size() * 2);
  std::string s = "RIFF";
  u32(s, 36 + dataSize);
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);  // PCM
  u16(s, 1);  // mono
  u32(s, RATE);
  u32(s, RATE * 2);
  u16(s, 2);
  u16(s, 16);
  s += "data";
  u32(s, dataSize);
  for (double x : w)
  {
    long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    u16(s, uint16_t(int16_t(v)));
  }
  return s;
}

bool Write(const DataGenContext& ctx, const std::string& path, Wave w, double level = 0.89)
{
  Normalise(w, level);
  return DataGenWrite(ctx, path, WavBytes(w));
}

// ---- Match contacts -------------------------------------------------------------------------------

// The ball on a table: a short bright tick of the celluloid shell (a broadband click up to the top of
// the hearing range) over a brief knock of the table top, gone within about 20 ms on wood. Kinds differ
// in the top's pitch and damping (wood, darker wood, metal, stone, plastic, glass-like, outdoor): the
// harder tops ring a little longer, none like a wood block.
struct TableKind
{
  double body, ring, ringDecay, click;
};
constexpr TableKind TABLE_KINDS[7] = {
  {1350, 420, 0.0040, 1.0}, {1180, 360, 0.0040, 0.9}, {1600, 900, 0.0100, 1.0}, {1250, 520, 0.0035, 1.1},
  {1500, 480, 0.0040, 0.9}, {1750, 1300, 0.0080, 1.0}, {1100, 300, 0.0040, 1.0},
};

Wave BallOnTable(const TableKind& k, uint32_t seed)
{
  Wave w = Strike(k.body, {{1.0, 1.0, 0.0035}, {1.52, 0.6, 0.003}, {2.33, 0.35, 0.0025}, {3.1, 0.25, 0.002}}, 0.06,
                  0.0003);
  MixInto(w, Strike(k.ring, {{1.0, 0.35, k.ringDecay}, {2.7, 0.15, k.ringDecay * 0.5}}, 0.06, 0.0003));
  // The shell's tick: noise from 2 kHz to the top of the range, over in a few milliseconds.
  MixInto(w, NoiseBurst(seed, 0.02, 0.0015, 20000, 3000), 0.0, 2.6 * k.click);
  return w;
}

// A bat hit: rubber and blade. power 0..1 (lob .. smash) makes it louder, sharper and fuller; the set
// picks the blade's character; variant 2 is a slightly different bat angle (pitch and damping).
struct BatSet
{
  double blade, rubber, snap;
};
constexpr BatSet BAT_SETS[3] = {{880, 1900, 0.9}, {700, 1500, 0.6}, {1050, 2400, 1.1}};

Wave BatHit(const BatSet& set, double power, int variant, uint32_t seed)
{
  double detune = variant == 2 ? 1.07 : 1.0;
  double decay = 0.012 + 0.010 * power;
  Wave w = Strike(set.blade * detune, {{1.0, 1.0, decay}, {1.41, 0.5, decay * 0.7}, {2.2, 0.35 * power + 0.1, decay * 0.5}},
                  0.2);
  MixInto(w, Strike(set.rubber * detune, {{1.0, 0.35 + 0.3 * power, 0.004}, {1.7, 0.2, 0.003}}, 0.05));
  MixInto(w, NoiseBurst(seed, 0.05, 0.002 + 0.003 * power, 3000 + 5000 * power, 400), 0.0, set.snap * (0.3 + 0.7 * power));
  // A smash has a low thump of the arm's follow-through.
  if (power > 0.8)
    MixInto(w, Strike(180, {{1.0, 0.5, 0.03}}, 0.12));
  return w;
}

Wave BatEdge(const BatSet& set, uint32_t seed)
{
  Wave w = Strike(set.blade * 2.6, {{1.0, 1.0, 0.006}, {1.9, 0.5, 0.004}, {3.3, 0.3, 0.003}}, 0.08);
  MixInto(w, NoiseBurst(seed, 0.02, 0.0015, 9000, 2000), 0.0, 0.8);
  return w;
}

Wave NetHit(uint32_t seed, bool top)
{
  // The mesh rustles; the tape on top gives a short tick first.
  Wave w = NoiseBurst(seed, 0.22, 0.05, 2500, 300);
  Wave flutter = Strike(140, {{1.0, 0.6, 0.06}, {2.1, 0.3, 0.04}}, 0.22);
  for (size_t i = 0; i < w.size(); ++i)
    w[i] *= 0.7 + 0.3 * std::sin(2 * PI * 38 * double(i) / RATE);
  MixInto(w, flutter, 0.0, 0.6);
  if (top)
    MixInto(w, Strike(1900, {{1.0, 1.2, 0.006}, {2.4, 0.4, 0.004}}, 0.04));
  return w;
}

Wave TableEdge(uint32_t seed)
{
  Wave w = Strike(2300, {{1.0, 1.0, 0.006}, {1.6, 0.7, 0.005}, {2.9, 0.4, 0.003}}, 0.08);
  MixInto(w, NoiseBurst(seed, 0.02, 0.0015, 9000, 1500), 0.0, 0.9);
  return w;
}

Wave TableSide(uint32_t seed)
{
  Wave w = Strike(620, {{1.0, 1.0, 0.016}, {1.8, 0.5, 0.01}, {2.7, 0.25, 0.007}}, 0.12);
  MixInto(w, NoiseBurst(seed, 0.03, 0.003, 2500, 200), 0.0, 0.6);
  return w;
}

Wave Ground(uint32_t seed)
{
  // The floor: a duller, lower bounce with a little room echo.
  Wave dry = Strike(760, {{1.0, 1.0, 0.012}, {1.45, 0.5, 0.008}, {2.1, 0.3, 0.006}}, 0.1);
  MixInto(dry, NoiseBurst(seed, 0.03, 0.003, 3000, 250), 0.0, 0.5);
  Wave w = dry;
  MixInto(w, dry, 0.045, 0.25);
  MixInto(w, dry, 0.09, 0.1);
  return w;
}

Wave ForceField(uint32_t seed)
{
  // An electric zap: a buzzing downward sweep with crackle.
  Wave w = Silence(0.35);
  double phase = 0.0;
  for (size_t i = 0; i < w.size(); ++i)
  {
    double t = double(i) / RATE;
    double f = 900 * std::exp(-t * 5) + 120;
    phase += 2 * PI * f / RATE;
    double saw = 2.0 * (phase / (2 * PI) - std::floor(phase / (2 * PI) + 0.5));
    w[i] = saw * std::exp(-t / 0.12) * std::min(1.0, t / 0.003);
  }
  MixInto(w, NoiseBurst(seed, 0.3, 0.06, 8000, 2500), 0.0, 0.5);
  return w;
}

// ---- Mini-game effects, alert, jingles, interface ------------------------------------------------

Wave Arpeggio(const std::vector<double>& notes, double step, double length, double brightness)
{
  Wave w;
  for (size_t i = 0; i < notes.size(); ++i)
    MixInto(w, Tone(Midi(notes[i]), Midi(notes[i]), length, 0.004, length * 0.7, brightness), step * double(i));
  return w;
}

Wave Jingle(const std::vector<std::pair<double, double>>& melody, const std::vector<double>& chord, double tempo)
{
  // A bell melody (note, beats) over a soft held chord.
  Wave w;
  double at = 0.0;
  for (const auto& [note, beats] : melody)
  {
    MixInto(w, Bell(Midi(note), beats * tempo + 0.6, 0.35 + beats * tempo * 0.5), at);
    at += beats * tempo;
  }
  for (double note : chord)
    MixInto(w, Tone(Midi(note), Midi(note), at + 0.5, 0.15, 0.5, 0.2, 0.004), 0.0, 0.18);
  return w;
}

// ---- Spoken calls ---------------------------------------------------------------------------------

// A wave of another rate brought to RATE: windowed-sinc interpolation (a Blackmann window of 16 zero
// crossings a side), low-passed at the lower of the two rates' halves so nothing folds back.
Wave Resample(const Wave& in, uint32_t from)
{
  if (from == uint32_t(RATE) || in.empty())
    return in;
  const double step = double(from) / RATE;              // input samples per output sample
  const double cutoff = std::min(1.0, 1.0 / step) * 0.95;  // of the input's half rate
  constexpr int ZEROS = 16;
  const double reach = ZEROS / cutoff;
  Wave out(size_t(double(in.size()) / step));
  for (size_t n = 0; n < out.size(); ++n)
  {
    const double at = double(n) * step;
    const long first = long(std::ceil(at - reach)), last = long(std::floor(at + reach));
    double sum = 0.0;
    for (long i = std::max(0L, first); i <= std::min(long(in.size()) - 1, last); ++i)
    {
      const double x = (double(i) - at) * cutoff;
      const double sinc = x == 0.0 ? 1.0 : std::sin(PI * x) / (PI * x);
      const double w = 0.42 + 0.5 * std::cos(PI * x / ZEROS) + 0.08 * std::cos(2 * PI * x / ZEROS);
      sum += in[size_t(i)] * cutoff * sinc * w;
    }
    out[n] = sum;
  }
  return out;
}

// espeak-ng's WAV output: the 16-bit mono samples of the "data" chunk, at RATE.
bool ReadSpeech(const std::string& path, Wave* out)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return false;
  std::string bytes;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.append(buffer, n);
  std::fclose(f);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return false;
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  size_t at = 12;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  while (at + 8 <= bytes.size())
  {
    std::string id = bytes.substr(at, 4);
    uint32_t size = u32(at + 4);
    size_t body = at + 8;
    size_t end = std::min(bytes.size(), body + size);
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size())
    {
      channels = uint8_t(bytes[body + 2]) | uint8_t(bytes[body + 3]) << 8;
      rate = u32(body + 4);
      bits = uint8_t(bytes[body + 14]) | uint8_t(bytes[body + 15]) << 8;
    }
    else if (id == "data")
    {
      if (channels != 1 || bits != 16 || rate == 0)
        return false;
      Wave speech;
      for (size_t i = body; i + 1 < end; i += 2)
        speech.push_back(double(int16_t(uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8))) / 32768.0);
      *out = Resample(speech, rate);
      return !out->empty();
    }
    at = body + size + (size & 1);
  }
  return false;
}

// Speaks text with an espeak-ng voice into a wave trimmed of its silent ends.
bool Speak(const std::string& voice, int speed, int pitch, const std::string& text, Wave* out)
{
  char tmpl[] = "/tmp/zorvik_speechXXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0)
    return false;
  close(fd);
  auto quoted = [](const std::string& s) {
    std::string q = "'";
    for (char c : s)
      q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "espeak-ng -v " + quoted(voice) + " -s " + std::to_string(speed) + " -p " + std::to_string(pitch) +
                        " -a 180 -w " + quoted(tmpl) + " " + quoted(text) + " 2>/dev/null";
  bool ok = std::system(command.c_str()) == 0 && ReadSpeech(tmpl, out);
  std::remove(tmpl);
  if (!ok)
  {
    std::fprintf(stderr, "Sounds: espeak-ng could not speak \"%s\" with %s\n", text.c_str(), voice.c_str());
    return false;
  }
  size_t first = 0, last = out->size();
  while (first < last && std::fabs((*out)[first]) < 0.01)
    ++first;
  while (last > first && std::fabs((*out)[last - 1]) < 0.01)
    --last;
  *out = Wave(out->begin() + long(first), out->begin() + long(last));
  // The cut ends fade over 2 ms, so neither they nor the echoes below start with a click.
  const size_t fade = std::min(out->size() / 2, size_t(RATE * 0.002));
  for (size_t i = 0; i < fade; ++i)
  {
    (*out)[i] *= double(i) / double(fade);
    (*out)[out->size() - 1 - i] *= double(i) / double(fade);
  }
  // A touch of hall around the umpire's chair.
  Wave dry = *out;
  MixInto(*out, dry, 0.06, 0.18);
  MixInto(*out, dry, 0.13, 0.08);
  return !out->empty();
}

struct Umpire
{
  char letter;
  const char* voice;
  int speed, pitch;
};
constexpr Umpire UMPIRES[4] = {
  {'A', "en-gb+m3", 150, 45}, {'B', "en-us+f3", 160, 60}, {'C', "en-gb-scotland+m1", 145, 35}, {'D', "en-gb-x-rp+f2", 155, 55},
};
constexpr const char* OUT_CALLS[3] = {"Out!", "Out.", "That's out!"};
}  // namespace

ZORVIK_DATAGEN(Sounds)
{
  bool ok = true;
  auto game = [&](const std::string& name, const Wave& w, double level = 0.89) {
    ok = Write(ctx, "Sounds/" + name + "_.wav", w, level) && ok;
  };
  uint32_t seed = 1000;

  for (int i = 0; i < 7; ++i)
    game("Table" + std::to_string(i), BallOnTable(TABLE_KINDS[i], ++seed));
  game("Net", NetHit(++seed, false));
  game("NetTop", NetHit(++seed, true));
  const char* setLetters = "ABC";
  for (int s = 0; s < 3; ++s)
  {
    std::string set = std::string("Set") + setLetters[s];
    for (int variant : {1, 2})
    {
      std::string b = variant == 1 ? "_B_" : "_B2_";
      game(set + b + "Smash", BatHit(BAT_SETS[s], 1.0, variant, ++seed));
      game(set + b + "Fast", BatHit(BAT_SETS[s], 0.6, variant, ++seed), 0.8);
      game(set + b + "Lob", BatHit(BAT_SETS[s], 0.2, variant, ++seed), 0.6);
    }
    game(set + "_BatEdge", BatEdge(BAT_SETS[s], ++seed), 0.75);
  }
  game("TableEdge", TableEdge(++seed));
  game("TableSide", TableSide(++seed), 0.8);
  game("Ground", Ground(++seed), 0.8);
  game("ForceField", ForceField(++seed), 0.7);

  game("ShotWin", Arpeggio({72, 76, 79, 84}, 0.07, 0.18, 0.4), 0.7);
  game("ShotLose", Tone(Midi(62), Midi(50), 0.45, 0.01, 0.15, 0.6, 0.01), 0.6);
  game("DiskUp", Tone(Midi(67), Midi(79), 0.16, 0.005, 0.05, 0.5), 0.6);
  game("DiskDown", Tone(Midi(79), Midi(67), 0.16, 0.005, 0.05, 0.5), 0.6);
  game("DiskSemi", Arpeggio({74, 78}, 0.06, 0.12, 0.4), 0.6);
  game("BlockUp", Arpeggio({60, 67, 72}, 0.05, 0.12, 0.7), 0.6);
  game("BlockSemi", Strike(Midi(76), {{1.0, 1.0, 0.05}, {2.0, 0.4, 0.03}}, 0.2), 0.6);
  game("BlockLife", Arpeggio({67, 72, 76, 79, 84}, 0.06, 0.2, 0.3), 0.65);
  game("BlockScore", Arpeggio({79, 84}, 0.05, 0.15, 0.3), 0.6);
  {
    Wave alert = Bell(Midi(81), 0.5, 0.18);
    MixInto(alert, Bell(Midi(76), 0.7, 0.25), 0.16);
    game("Alert", alert, 0.7);
  }

  for (const Umpire& u : UMPIRES)
  {
    for (int i = 0; i < 3; ++i)
    {
      Wave w;
      if (!Speak(u.voice, u.speed, u.pitch, OUT_CALLS[i], &w))
        return false;
      game(std::string("Out") + u.letter + std::to_string(i + 1), w, 0.85);
    }
    Wave net;
    if (!Speak(u.voice, u.speed, u.pitch, "Net!", &net))
      return false;
    game(std::string("NetVoc") + u.letter, net, 0.85);
  }

  // Jingles: two bright wins, three gentle defeats.
  auto jingle = [&](const char* name, const Wave& w) { ok = Write(ctx, std::string("Sounds/") + name + ".wav", w, 0.8) && ok; };
  jingle("Win1", Jingle({{72, 0.5}, {76, 0.5}, {79, 0.5}, {84, 1.5}}, {48, 55, 64}, 0.18));
  jingle("Win2", Jingle({{67, 0.5}, {72, 0.5}, {74, 0.5}, {76, 0.5}, {79, 1.5}}, {43, 55, 59}, 0.16));
  jingle("Lose1", Jingle({{67, 1}, {63, 1}, {60, 2}}, {48, 51, 55}, 0.24));
  jingle("Lose2", Jingle({{69, 1}, {68, 1}, {67, 1}, {66, 2}}, {50, 53, 57}, 0.22));
  jingle("Lose3", Jingle({{72, 1}, {70, 1}, {67, 1}, {63, 2}}, {48, 51, 55}, 0.2));

  // Interface sounds: soft and short, a player hears them hundreds of times.
  auto menu = [&](const char* name, const Wave& w, double level) {
    ok = Write(ctx, std::string("Sounds/Mui/") + name + "_.wav", w, level) && ok;
  };
  {
    Wave press = Strike(1400, {{1.0, 1.0, 0.018}, {2.0, 0.3, 0.01}}, 0.09);
    MixInto(press, Strike(2100, {{1.0, 0.6, 0.02}}, 0.09), 0.03);
    menu("Press", press, 0.6);
  }
  menu("Short", Strike(2600, {{1.0, 1.0, 0.006}, {1.5, 0.3, 0.004}}, 0.04), 0.45);
  menu("On", Tone(1200, 1500, 0.05, 0.004, 0.03, 0.1), 0.3);
  {
    Wave click = Strike(1800, {{1.0, 1.0, 0.008}, {2.6, 0.4, 0.005}}, 0.05);
    MixInto(click, NoiseBurst(++seed, 0.01, 0.001, 8000, 2000), 0.0, 0.4);
    menu("Click", click, 0.5);
  }

  // The lobby's ten sounds (Data/Common/MpSounds/): short chimes, rising for what arrives or succeeds,
  // falling for what leaves or fails, quieter than the game so they never startle.
  auto lobby = [&](const char* name, const Wave& w, double level) {
    ok = Write(ctx, std::string("Common/MpSounds/") + name + ".wav", w, level) && ok;
  };
  lobby("MpLogin", Arpeggio({67, 71, 74, 79}, 0.07, 0.2, 0.35), 0.55);
  lobby("MpLogout", Arpeggio({79, 74, 71, 67}, 0.07, 0.2, 0.35), 0.5);
  lobby("MpPlOnline", Arpeggio({76, 81}, 0.06, 0.12, 0.3), 0.45);
  lobby("MpPlOffline", Arpeggio({81, 76}, 0.06, 0.12, 0.3), 0.4);
  {
    Wave request = Bell(Midi(84), 0.45, 0.15);
    MixInto(request, Bell(Midi(84), 0.45, 0.15), 0.22);
    lobby("MpIncomingReq", request, 0.6);
  }
  lobby("MpConnectOk", Arpeggio({72, 79, 84}, 0.06, 0.15, 0.35), 0.55);
  lobby("MpConnectFail", Tone(Midi(64), Midi(55), 0.35, 0.01, 0.12, 0.5, 0.01), 0.5);
  lobby("MpStartGame", Arpeggio({60, 64, 67, 72, 76}, 0.07, 0.25, 0.4), 0.6);
  lobby("MpForceLogout", Tone(Midi(70), Midi(58), 0.5, 0.01, 0.2, 0.5, 0.01), 0.55);
  lobby("MpChat", Strike(Midi(88), {{1.0, 1.0, 0.04}, {2.0, 0.3, 0.02}}, 0.12), 0.4);
  return ok;
}
