// Room kept back so that running out of memory can still be reported.
//
// When memory runs out, the exception that says so, the unwinding and the
// report need a little memory of their own; without some kept back the
// process would end with no word. While a MemoryReserve lives, the first
// allocation that fails gives the room back and fails with std::bad_alloc
// at once: the run stops there, and its report finds room.
#ifndef KORVA_DRIVER_MEMORY_RESERVE_H_
#define KORVA_DRIVER_MEMORY_RESERVE_H_

namespace korva {

class MemoryReserve {
 public:
  // One per process (the new-handler is the process's), made first in main.
  MemoryReserve();
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // False when not even the room could be had.
  bool held() const;
};

// The standard-error line of error 14 and the exit status of a failed run,
// for when there is no host to report through; allocates nothing.
int ReportOutOfMemoryWithoutHost();

}  // namespace korva

#endif  // KORVA_DRIVER_MEMORY_RESERVE_H_
