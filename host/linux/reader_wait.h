#ifndef QVD4REN_HOST_LINUX_READER_WAIT_H_
#define QVD4REN_HOST_LINUX_READER_WAIT_H_

namespace qvd4ren {

// A write to a FIFO or device, which never blocks, waits for it in slices:
// for as long as it takes none of the tool's bytes, at most kStallSlices in
// a row, and in one run at most kRunSlices in all. So no reader, whoever it
// belongs to, holds a run up for more than a second at a time or five in
// all: not one that keeps the pipe full of bytes of its own, taking one now
// and then, nor one that takes the tool's a byte at a time
// (docs/chosen-on-purpose.md).
inline constexpr int kSliceMs = 100;
inline constexpr int kStallSlices = 10;
inline constexpr int kRunSlices = 50;

// The waits of one run.
class ReaderWait {
 public:
  explicit ReaderWait(int slice_ms = kSliceMs) : slice_ms_(slice_ms) {}

  // Waits one slice, or until `fd` may take bytes again: true when the
  // write is to be tried again, false when it has waited too long. Every
  // slice counts, also one that a signal or a reader's taking of bytes that
  // are not the tool's cuts short.
  bool Wait(int fd);
  // Some of the tool's bytes were taken: the stall, if any, is over.
  void Taken() { stalled_ = 0; }

 private:
  int slice_ms_;
  int stalled_ = 0;  // slices since the tool's bytes were last taken
  int waited_ = 0;   // slices of the whole run
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_READER_WAIT_H_
