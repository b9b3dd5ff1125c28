// The playback engine's platform in native tests: a wave-out device that
// keeps every written buffer and gives buffers back only when the test says
// so, and real threads with a recorded, shortened sleep.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/sound/sound_ports.h"

namespace bkm::testing {

class FakeWaveOut : public WaveOutDevice {
 public:
  bool openSucceeds = true;

  // While held, no buffer counts as done: the playback thread fills nothing,
  // and Play calls gather for one fill.
  void Hold(bool held) {
    std::lock_guard g(m_);
    held_ = held;
  }

  bool Open(const WavFormat& format) override {
    std::lock_guard g(m_);
    calls_.push_back("open");
    openedFormat_ = format;
    open_ = openSucceeds;
    return openSucceeds;
  }
  void Close() override {
    std::lock_guard g(m_);
    calls_.push_back("close");
    open_ = false;
  }
  void Reset() override {
    std::lock_guard g(m_);
    calls_.push_back("reset");
    for (int slot : queue_) slots_[slot].done = true;
    queue_.clear();
  }
  void SetUpBuffer(int slot, uint8_t* data, uint32_t length) override {
    std::lock_guard g(m_);
    slots_[slot] = {data, length, true, false};
  }
  bool Done(int slot) override {
    std::lock_guard g(m_);
    return slots_[slot].done && !held_;
  }
  bool Prepared(int slot) override {
    std::lock_guard g(m_);
    return slots_[slot].prepared;
  }
  bool Prepare(int slot) override {
    std::lock_guard g(m_);
    slots_[slot].prepared = true;
    return true;
  }
  void Unprepare(int slot) override {
    std::lock_guard g(m_);
    slots_[slot].prepared = false;
  }
  bool Write(int slot) override {
    std::lock_guard g(m_);
    Slot& s = slots_[slot];
    if (!s.prepared || !s.done) return false;
    s.done = false;
    queue_.push_back(slot);
    written_.emplace_back(s.data, s.data + s.length);
    changed_.notify_all();
    return true;
  }

  // The device has played the oldest queued buffer.
  void PlayOne() {
    std::lock_guard g(m_);
    if (queue_.empty()) return;
    slots_[queue_.front()].done = true;
    queue_.pop_front();
  }
  // Waits until `n` buffers have been written in all.
  bool WaitForWrites(size_t n) {
    std::unique_lock g(m_);
    return changed_.wait_for(g, std::chrono::seconds(5), [&] { return written_.size() >= n; });
  }
  std::vector<std::vector<uint8_t>> Written() {
    std::lock_guard g(m_);
    return written_;
  }
  std::vector<std::string> Calls() {
    std::lock_guard g(m_);
    return calls_;
  }
  bool IsOpen() {
    std::lock_guard g(m_);
    return open_;
  }
  WavFormat OpenedFormat() {
    std::lock_guard g(m_);
    return openedFormat_;
  }

 private:
  struct Slot {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    bool done = false;
    bool prepared = false;
  };
  std::mutex m_;
  std::condition_variable changed_;
  Slot slots_[kPlaybackBufferCount];
  std::deque<int> queue_;
  std::vector<std::vector<uint8_t>> written_;
  std::vector<std::string> calls_;
  WavFormat openedFormat_;
  bool open_ = false;
  bool held_ = false;
};

class StdThreading : public SoundThreading {
 public:
  bool startSucceeds = true;

  ~StdThreading() override {
    if (thread_.joinable()) thread_.join();
  }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }
  bool StartThread(void (*body)(void*), void* argument) override {
    if (!startSucceeds) return false;
    ended_ = false;
    thread_ = std::thread([this, body, argument] {
      body(argument);
      std::lock_guard g(m_);
      ended_ = true;
      endedChanged_.notify_all();
    });
    return true;
  }
  bool WaitThread(uint32_t ms) override {
    std::unique_lock g(m_);
    return endedChanged_.wait_for(g, std::chrono::milliseconds(ms), [&] { return ended_; });
  }
  void ReleaseThread() override { thread_.join(); }
  // Records the wait and sleeps a millisecond: the tests step the device
  // themselves.
  void Sleep(uint32_t ms) override {
    {
      std::lock_guard g(m_);
      sleeps_.push_back(ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Trace(const char* text) override {
    std::lock_guard g(m_);
    traces_.push_back(text);
  }

  std::vector<uint32_t> Sleeps() {
    std::lock_guard g(m_);
    return sleeps_;
  }
  // Waits until the thread has slept `n` more times than it had when called.
  bool WaitForSleeps(size_t n) {
    const size_t target = Sleeps().size() + n;
    for (int i = 0; i < 5000; ++i) {
      if (Sleeps().size() >= target) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  std::vector<std::string> Traces() {
    std::lock_guard g(m_);
    return traces_;
  }

 private:
  std::mutex lock_;
  std::mutex m_;
  std::condition_variable endedChanged_;
  std::thread thread_;
  bool ended_ = false;
  std::vector<uint32_t> sleeps_;
  std::vector<std::string> traces_;
};

}  // namespace bkm::testing
