#include "tools/datagen/sound_effects.h"

#include <cmath>

#include "common/bytes.h"
#include "tools/datagen/synth.h"

namespace bkm::datagen {

namespace {

// Peaks stay well below full scale: several effects often sound at once and
// the mixer adds them.
constexpr float kQuiet = 0.35f, kMedium = 0.5f, kLoud = 0.7f, kLoudest = 0.85f;

Signal Beep(float freq, float seconds) {
  Signal s = Tone(seconds, Constant(freq), Note(0.004f, seconds * 0.5f, seconds * 0.45f));
  MixInto(s, Tone(seconds, Constant(freq * 2), Note(0.004f, seconds * 0.3f, seconds * 0.4f)), 0, 0.25f);
  return s;
}

// A burst of filtered noise with a falling cutoff and a low thump under it:
// the body of every shot and explosion.
Signal Blast(float seconds, uint32_t seed, float bright, float dark, float decay, float thump_hz) {
  Signal s = Noise(seconds, seed, Hit(0.003f, decay));
  LowPass(s, Glide(bright, dark, seconds * 0.6f));
  LowPass(s, Glide(bright * 1.5f, dark, seconds * 0.6f));
  Signal thump = Tone(seconds, Glide(thump_hz, thump_hz * 0.5f, seconds * 0.5f), Hit(0.004f, decay * 0.7f));
  MixInto(s, thump, 0, 0.5f);
  return s;
}

// A metallic strike: inharmonic partials ringing out, over a short click.
Signal Clang(float base, float seconds, float decay, uint32_t seed) {
  const float ratios[] = {1.0f, 2.37f, 3.61f, 5.08f};
  Signal s;
  for (int i = 0; i < 4; ++i)
    MixInto(s, Tone(seconds, Constant(base * ratios[i]), Hit(0.002f, decay / (1 + i * 0.6f))), 0, 1.0f / (1 + i));
  Signal click = Noise(0.03f, seed, Decay(0.006f));
  HighPass(click, Constant(1500));
  MixInto(s, click, 0, 0.8f);
  return s;
}

Signal Click(float pitch, uint32_t seed) {
  Signal s = Noise(0.04f, seed, Decay(0.005f));
  BandPass(s, pitch, 4);
  MixInto(s, Tone(0.04f, Constant(pitch), Decay(0.01f)), 0, 0.3f);
  return s;
}

Signal CountdownBeep() { return Beep(880, 0.2f); }

Signal BattleStart() {
  Signal s;
  MixInto(s, Horn(0.14f, Constant(587), Note(0.01f, 0.09f, 0.04f)));
  MixInto(s, Horn(0.14f, Constant(587), Note(0.01f, 0.09f, 0.04f)), 0.16f);
  auto vibrato = [](float t) { return 880 * (1 + 0.006f * std::sin(6.28f * 5.5f * t)); };
  MixInto(s, Horn(0.6f, vibrato, Note(0.02f, 0.35f, 0.23f)), 0.32f);
  LowPass(s, Constant(2600));
  return s;
}

Signal ShellFizzle() {
  Signal s = Noise(0.18f, 3, Hit(0.005f, 0.04f));
  LowPass(s, Constant(500));
  MixInto(s, Tone(0.12f, Glide(160, 90, 0.1f), Decay(0.03f)), 0, 0.5f);
  return s;
}

Signal ReloadStart() {
  Signal s;
  MixInto(s, Click(2400, 4));
  Signal slide = Noise(0.14f, 5, Note(0.02f, 0.08f, 0.04f));
  BandPass(slide, 1300, 2);
  MixInto(s, slide, 0.05f, 0.5f);
  MixInto(s, Click(1800, 6), 0.2f);
  return s;
}

Signal ReloadDone() {
  Signal s;
  MixInto(s, Click(2000, 7));
  MixInto(s, Click(1500, 8), 0.09f);
  Signal thunk = Tone(0.15f, Glide(220, 140, 0.1f), Decay(0.035f));
  MixInto(s, thunk, 0.09f, 0.6f);
  return s;
}

Signal NormalShot() { return Blast(0.55f, 9, 2600, 180, 0.12f, 75); }

Signal SniperShot() {
  Signal s = Noise(0.7f, 10, Hit(0.001f, 0.05f));
  HighPass(s, Constant(900));
  Signal tail = Blast(0.7f, 11, 1800, 140, 0.22f, 60);
  MixInto(s, tail, 0.005f, 0.9f);
  MixInto(s, Tone(0.5f, Constant(1760), Decay(0.06f)), 0, 0.15f);
  return s;
}

Signal SpreadShot() {
  Signal s;
  const float at[] = {0.0f, 0.028f, 0.05f, 0.079f};
  for (int i = 0; i < 4; ++i) MixInto(s, Blast(0.4f, 12 + i, 3000, 250, 0.06f, 95), at[i], 1 - i * 0.12f);
  return s;
}

Signal TankHit(bool loud) {
  Signal s = Clang(loud ? 330 : 440, loud ? 0.6f : 0.4f, loud ? 0.16f : 0.1f, 20);
  if (loud) MixInto(s, Blast(0.5f, 21, 1800, 150, 0.1f, 70), 0, 0.9f);
  return s;
}

Signal WoodHit(bool loud) {
  Signal s = Noise(0.25f, 22, Hit(0.002f, 0.035f));
  BandPass(s, 700, 1.5f);
  MixInto(s, Tone(0.2f, Constant(190), Decay(0.05f)), 0, 0.6f);
  MixInto(s, Tone(0.2f, Constant(430), Decay(0.03f)), 0, 0.3f);
  if (loud) {
    // Splinters: short bright ticks trailing the crack.
    for (int i = 0; i < 7; ++i) MixInto(s, Click(1200 + 260 * i, 30 + i), 0.04f + 0.035f * i, 0.5f - 0.05f * i);
    MixInto(s, Blast(0.4f, 23, 1500, 200, 0.07f, 90), 0, 0.6f);
  }
  return s;
}

Signal ObstacleHit(bool loud) {
  Signal s = Noise(loud ? 0.45f : 0.25f, 24, Hit(0.002f, loud ? 0.08f : 0.04f));
  LowPass(s, Glide(1800, 400, 0.1f));
  MixInto(s, Tone(0.2f, Glide(120, 70, 0.15f), Decay(0.05f)), 0, 0.6f);
  if (loud) {
    Signal grit = Noise(0.35f, 25, Note(0.02f, 0.1f, 0.2f));
    BandPass(grit, 2200, 1);
    MixInto(s, grit, 0.05f, 0.25f);
  }
  return s;
}

Signal BaseHit(bool loud) {
  Signal s = Clang(loud ? 98 : 123, loud ? 0.8f : 0.55f, loud ? 0.25f : 0.16f, 26);
  MixInto(s, Blast(loud ? 0.7f : 0.5f, 27, 1400, 120, loud ? 0.15f : 0.09f, 55), 0, loud ? 1.0f : 0.6f);
  return s;
}

Signal Explosion(float seconds, uint32_t seed, float decay) {
  Signal s = Blast(seconds, seed, 2400, 90, decay, 48);
  // The roar darkens as it dies away.
  LowPass(s, Glide(3000, 220, seconds * 0.5f));
  // Crackle: sparse bright pops early in the tail.
  Signal crackle = Noise(seconds, seed + 1, Constant(1));
  for (size_t i = 0; i < crackle.size(); ++i)
    crackle[i] = std::fabs(crackle[i]) > 0.985f ? crackle[i] * std::exp(-(i / float(kSampleRate)) / decay) : 0;
  HighPass(crackle, Constant(700));
  MixInto(s, crackle, 0.03f, 0.5f);
  Signal rumble = Noise(seconds, seed + 2, Note(0.05f, seconds * 0.3f, seconds * 0.6f));
  LowPass(rumble, Constant(90));
  LowPass(rumble, Constant(90));
  MixInto(s, rumble, 0, 4);
  return s;
}

Signal BaseDestroyed() {
  Signal s = Explosion(2.0f, 40, 0.45f);
  MixInto(s, Explosion(1.6f, 44, 0.35f), 0.35f, 0.8f);
  MixInto(s, Explosion(1.2f, 48, 0.25f), 0.7f, 0.6f);
  return s;
}

Signal Melody(const std::vector<std::pair<float, float>>& notes, float gap) {
  Signal s;
  float at = 0;
  for (const auto& [freq, length] : notes) {
    auto vibrato = [freq](float t) { return freq * (1 + 0.005f * std::sin(6.28f * 5 * t) * std::min(1.0f, t * 3)); };
    MixInto(s, Horn(length, vibrato, Note(0.015f, length * 0.6f, length * 0.38f)), at);
    at += length + gap;
  }
  LowPass(s, Constant(2400));
  return s;
}

Signal Lost() { return Melody({{392, 0.3f}, {370, 0.3f}, {349, 0.3f}, {294, 0.9f}}, 0.02f); }

Signal Won() {
  Signal s = Melody({{523, 0.13f}, {659, 0.13f}, {784, 0.13f}, {1047, 0.32f}, {784, 0.13f}, {1047, 0.9f}}, 0.02f);
  return s;
}

Signal PlayerEntered() {
  Signal s;
  for (auto [freq, at] : {std::pair{988.0f, 0.0f}, std::pair{1319.0f, 0.12f}}) {
    MixInto(s, Tone(0.5f, Constant(freq), Hit(0.003f, 0.14f)), at);
    MixInto(s, Tone(0.5f, Constant(freq * 2.76f), Hit(0.002f, 0.04f)), at, 0.2f);
  }
  return s;
}

}  // namespace

std::vector<SoundEffect> MakeSoundEffects() {
  std::vector<SoundEffect> e;
  auto add = [&](const char* name, Signal s, float peak, float drive = 0) {
    e.push_back({name, Finish(std::move(s), peak, drive)});
  };
  // Short bangs take more rounding of their peaks than long explosions, whose
  // decay would flatten into a hiss.
  const float kPunch = 3, kBoom = 1.5f;
  add("count-down second", CountdownBeep(), kMedium);  // 0
  add("battle begins", BattleStart(), kLoud);  // 1
  add("shell fizzles out", ShellFizzle(), kQuiet, kPunch);  // 2
  add("reload started", ReloadStart(), kMedium);  // 3
  add("reload completed", ReloadDone(), kMedium);  // 4
  add("normal shell fired", NormalShot(), kLoud, kPunch);  // 5
  add("sniper shell fired", SniperShot(), kLoud, kPunch);  // 6
  add("spread fired", SpreadShot(), kLoud, kPunch);  // 7
  add("tank hit", TankHit(false), kMedium, kPunch);  // 8
  add("tank hit, loud", TankHit(true), kLoud, kPunch);  // 9
  add("destructible obstacle hit", WoodHit(false), kMedium, kPunch);  // 10
  add("destructible obstacle hit, loud", WoodHit(true), kLoud, kPunch);  // 11
  add("shell stopped by an obstacle", ObstacleHit(false), kQuiet, kPunch);  // 12
  add("shell stopped, loud", ObstacleHit(true), kMedium, kPunch);  // 13
  add("team base hit", BaseHit(false), kMedium, kPunch);  // 14
  add("team base hit, loud", BaseHit(true), kLoud, kPunch);  // 15
  add("tank explodes", Explosion(1.3f, 50, 0.28f), kLoudest, kBoom);  // 16
  add("explosion", Explosion(0.9f, 54, 0.18f), kLoud, kBoom);  // 17
  add("team base destroyed", BaseDestroyed(), kLoudest, kBoom);  // 18
  add("battle lost", Lost(), kMedium);  // 19
  add("battle won", Won(), kMedium);  // 20
  add("player entered", PlayerEntered(), kMedium);  // 21
  return e;
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.Bytes("RIFF", 4);
  w.U32(4 + (8 + 16) + (8 + data_bytes));
  w.Bytes("WAVE", 4);
  w.Bytes("fmt ", 4);
  w.U32(16);
  w.U16(1);  // PCM
  w.U16(1);  // mono
  w.U32(kSampleRate);
  w.U32(kSampleRate * 2);
  w.U16(2);
  w.U16(16);
  w.Bytes("data", 4);
  w.U32(data_bytes);
  for (int16_t v : samples) w.U16(static_cast<uint16_t>(v));
  return out;
}

}  // namespace bkm::datagen
