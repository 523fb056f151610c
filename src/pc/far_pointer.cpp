#include "pc/far_pointer.h"

#include <cstddef>

namespace pc {

FarPointer AddressMap::Add(Entry entry) {
  const void* key = entry.Routine ? reinterpret_cast<const void*>(entry.Routine) : entry.Data;
  if (auto found = Segments.find(key); found != Segments.end()) return {found->second, 0};
  auto segment = static_cast<uint16_t>(FirstSegment + Entries.size());
  Entries.push_back(entry);
  Segments.emplace(key, segment);
  return {segment, 0};
}

FarPointer AddressMap::CodeAddress(CodeRoutine routine) {
  if (!routine) return {};
  return Add({routine, nullptr});
}

FarPointer AddressMap::DataAddress(const void* data) {
  if (!data) return {};
  return Add({nullptr, data});
}

CodeRoutine AddressMap::RoutineAt(FarPointer address) const {
  if (address.Segment < FirstSegment || address.Offset != 0) return nullptr;
  std::size_t index = address.Segment - FirstSegment;
  return index < Entries.size() ? Entries[index].Routine : nullptr;
}

uint8_t* AddressMap::DataAt(FarPointer address) const {
  if (address.Segment < FirstSegment) return nullptr;
  std::size_t index = address.Segment - FirstSegment;
  if (index >= Entries.size() || !Entries[index].Data) return nullptr;
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(Entries[index].Data)) + address.Offset;
}

}  // namespace pc
