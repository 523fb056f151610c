#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pc {

// A segment:offset address as the program passes it in registers.
struct FarPointer {
  uint16_t Segment = 0;
  uint16_t Offset = 0;
  bool operator==(const FarPointer&) const = default;
};

using CodeRoutine = void (*)();

// The PC's memory map for the program's own code and data: every routine and data block the
// program hands to a service gets a segment of its own, so registers can carry it and the
// service can find it again.
class AddressMap {
 public:
  static constexpr uint16_t FirstSegment = 0x1000;

  FarPointer CodeAddress(CodeRoutine routine);
  CodeRoutine RoutineAt(FarPointer address) const;  // null when nothing lives there
  FarPointer DataAddress(const void* data);
  // Host address of a data address; null for an unknown segment.
  uint8_t* DataAt(FarPointer address) const;

 private:
  struct Entry {
    CodeRoutine Routine = nullptr;
    const void* Data = nullptr;
  };
  FarPointer Add(Entry entry);
  std::vector<Entry> Entries;
  std::unordered_map<const void*, uint16_t> Segments;
};

}  // namespace pc
