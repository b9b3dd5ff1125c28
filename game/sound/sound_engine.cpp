#include "game/sound/sound_engine.h"

#include <bitset>
#include <memory>
#include <new>

#include "common/file_bytes.h"
#include "game/sound/mixer.h"

namespace bkm {

namespace {

class LockHeld {
 public:
  explicit LockHeld(SoundThreading& t) : t_(t) { t_.Lock(); }
  ~LockHeld() { t_.Unlock(); }
  LockHeld(const LockHeld&) = delete;
  LockHeld& operator=(const LockHeld&) = delete;

 private:
  SoundThreading& t_;
};

}  // namespace

SoundEngine::SoundEngine(WaveOutDevice& device, SoundThreading& threading)
    : output_(kOutputFormat), device_(device), threading_(threading) {
  // Play then never allocates while the playback thread may wait for it.
  playList_.reserve(kMaxPlaying);
}

SoundEngine::~SoundEngine() {
  Close();
  UnloadSounds();
}

// --- The sound bank ---------------------------------------------------------

int SoundEngine::LoadSound(const char* path, int32_t number) {
  if (threadHeld_ || path == nullptr || FindSound(number) != nullptr) return 0;
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file)) return 0;
  WavSound sound;
  if (!ParseWavFile(file, sound)) return 0;
  // A format the mixer cannot read or step through would stall it or break it.
  const uint32_t bufferBytes = PlaybackBufferBytes(output_, bufferDurationMs_);
  if (!MixableFormat(sound.format) || !MovesOnEachBuffer(output_, bufferBytes, sound.format)) return 0;
  bank_.push_back({number, sound.format, std::move(sound.data)});
  return 1;
}

void SoundEngine::LoadSoundEffects() {
  for (int n = 0; n < kSoundEffectCount; ++n) LoadSound(SoundEffectPath(n).c_str(), n);
}

const SoundData* SoundEngine::FindSound(int32_t number) const {
  for (const SoundData& s : bank_) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

void SoundEngine::UnloadSounds() {
  if (threadHeld_) return;
  bank_.clear();
  playList_.clear();
}

// --- Opening and closing ----------------------------------------------------

int SoundEngine::Open() {
  if (threadHeld_) return 0;
  if (!device_.Open(output_)) return 0;
  stopRequest_ = 0;
  if (!threading_.StartThread(&SoundEngine::PlaybackThread, this)) {
    device_.Close();
    return 0;
  }
  threadHeld_ = true;
  return 1;
}

int SoundEngine::Close() {
  if (!threadHeld_) return 0;
  stopRequest_ = 1;
  while (!threading_.WaitThread(500)) {
  }
  device_.Close();
  threading_.ReleaseThread();
  threadHeld_ = false;
  playList_.clear();
  return 1;
}

// --- Playing ----------------------------------------------------------------

int32_t SoundEngine::Play(int32_t number, uint32_t plays) {
  if (!threadHeld_ || FindSound(number) == nullptr) return -1;
  LockHeld held(threading_);
  if (playList_.size() >= kMaxPlaying) return -1;
  const int32_t id = NewPlayId();
  playList_.push_back({id, number, 0, plays});
  return id;
}

size_t SoundEngine::Playing() {
  LockHeld held(threading_);
  return playList_.size();
}

int32_t SoundEngine::NewPlayId() const {
  // At most kMaxPlaying entries: one of 0 to kMaxPlaying is free.
  std::bitset<kMaxPlaying + 1> taken;
  for (const PlayEntry& e : playList_) {
    if (e.id >= 0 && static_cast<size_t>(e.id) <= kMaxPlaying) taken.set(static_cast<size_t>(e.id));
  }
  int32_t id = 0;
  while (taken.test(static_cast<size_t>(id))) ++id;
  return id;
}

// --- The playback thread ----------------------------------------------------

void SoundEngine::PlaybackThread(void* engine) { static_cast<SoundEngine*>(engine)->RunPlayback(); }

void SoundEngine::RunPlayback() {
  threading_.Trace("再生用のバッファ準備\n");
  const uint32_t bytes = PlaybackBufferBytes(output_, bufferDurationMs_);
  std::unique_ptr<uint8_t[]> buffers[kPlaybackBufferCount];
  for (int i = 0; i < kPlaybackBufferCount; ++i) {
    buffers[i].reset(new (std::nothrow) uint8_t[bytes]);
    // Without buffers the engine stays silent; Close still ends it.
    if (!buffers[i]) return;
    device_.SetUpBuffer(i, buffers[i].get(), bytes);
  }

  threading_.Trace("再生用のループ\n");
  int current = 0;
  while (stopRequest_ == 0) {
    // A buffer the device has given back is the thread's again: it is
    // unprepared before it is filled, outside the lock.
    if (device_.Done(current) && device_.Prepared(current)) device_.Unprepare(current);
    if (!device_.Done(current) || !FillFromPlayList(buffers[current].get(), bytes)) {
      threading_.Sleep(bufferDurationMs_ / 4);
      continue;
    }
    if (!device_.Prepare(current)) threading_.Trace("Failed - waveOutPrepareHeader\n");
    if (!device_.Write(current)) threading_.Trace("Failed - waveOutWrite\n");
    current = 1 - current;
  }

  threading_.Trace("再生中のヘッダを全て中止する\n");
  device_.Reset();
  threading_.Trace("再生用バッファの解放\n");
  for (int i = 0; i < kPlaybackBufferCount; ++i) {
    if (device_.Prepared(i)) device_.Unprepare(i);
  }
  threading_.Trace("再生スレッド終了\n");
}

bool SoundEngine::FillFromPlayList(uint8_t* buffer, uint32_t length) {
  LockHeld held(threading_);
  if (playList_.empty()) return false;
  threading_.Trace("再生リストから再生バッファへ転送\n");
  FillSilence(output_, buffer, length);
  for (PlayEntry& e : playList_) {
    const SoundData* s = FindSound(e.number);
    if (s == nullptr) continue;
    MixSound(output_, buffer, length, s->format, s->data.data(), static_cast<uint32_t>(s->data.size()), e.position);
  }
  EndPasses();
  return true;
}

// An effect whose pass has ended starts again from its beginning in the next
// buffer, or leaves the list after its last pass. Plays of 0 wrap to kEndless
// at the end of the first pass.
void SoundEngine::EndPasses() {
  for (size_t i = playList_.size(); i-- > 0;) {
    PlayEntry& e = playList_[i];
    const SoundData* s = FindSound(e.number);
    if (s != nullptr && e.position < s->data.size()) continue;
    e.position = 0;
    if (e.playsLeft != kEndless) --e.playsLeft;
    if (e.playsLeft == 0) playList_.erase(playList_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace bkm
