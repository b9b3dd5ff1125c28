// A fixed ring of received bytes with a mark, so that a reader can take a
// frame out tentatively and put it back when it is not yet whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bkm {

class StreamBuffer {
 public:
  static constexpr uint32_t kCapacity = 65536;

  StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Slot order: destructor, Allocate, Release, SetMark, ClearMark,
  // RewindToMark, Read, Write, FreeSpace.
  virtual ~StreamBuffer();
  // Empties the buffer on fresh storage: 1, or 0 when no memory was had.
  virtual int Allocate();
  virtual void Release();
  virtual void SetMark();
  virtual void ClearMark();
  // Puts back what was read since SetMark; bytes written since are kept.
  virtual void RewindToMark();
  // Takes min(count, Used()) bytes; 1 when all `count` were there. A short
  // read still takes what it copied.
  virtual int Read(void* destination, uint32_t count, uint32_t* taken = nullptr);
  // All or nothing: 0 (and nothing written) when the bytes do not fit.
  virtual int Write(const void* source, uint32_t count, uint32_t* written = nullptr);
  virtual uint32_t FreeSpace() const;

  // Lets a socket receive straight into the ring: the free bytes from the
  // write position up to the storage end (or the read position), and then
  // how many of them were filled.
  uint8_t* ContiguousFree(uint32_t& size) {
    uint32_t toEnd = static_cast<uint32_t>(storageEnd_ - writePos_);
    size = storage_ == nullptr ? 0 : (toEnd < capacity_ - used_ ? toEnd : capacity_ - used_);
    return writePos_;
  }
  void CommitWrite(uint32_t count) {
    writePos_ += count;
    if (writePos_ >= storageEnd_) writePos_ -= capacity_;
    used_ += count;
  }

  // The stored bytes from the read position up to the storage end (or their
  // end), to be looked at in place; and taking bytes without copying them.
  const uint8_t* ContiguousData(uint32_t& size) const {
    uint32_t toEnd = static_cast<uint32_t>(storageEnd_ - readPos_);
    size = used_ < toEnd ? used_ : toEnd;
    return readPos_;
  }
  // `count` at most Used().
  void Skip(uint32_t count) {
    if (count == 0) return;
    readPos_ += count;
    if (readPos_ >= storageEnd_) readPos_ -= capacity_;
    used_ -= count;
  }

  uint32_t Used() const { return used_; }
  bool HasStorage() const { return storage_ != nullptr; }

 private:
  int AllocateStorage();

  uint8_t* storage_ = nullptr;
  uint8_t* storageEnd_ = nullptr;
  uint32_t capacity_ = 0;
  uint8_t* writePos_ = nullptr;
  uint8_t* readPos_ = nullptr;
  uint32_t used_ = 0;
  uint32_t savedUsed_ = 0;
  int32_t markSet_ = 0;
  uint8_t* savedReadPos_ = nullptr;
};

}  // namespace bkm
