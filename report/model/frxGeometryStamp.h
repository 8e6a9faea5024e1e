#pragma once
// A count of the changes to report objects' places on this thread: every change of Left, Top,
// Width, Height or Visible, of a parent, and every freed object advances it. A view that keeps
// figures derived from the objects (the design surface's index of absolute bounds) compares it
// to know when they must be computed again. Objects being designed live on the user-interface
// thread, so a count per thread sees every change made to them, without shared writes from
// reports prepared on other threads.
#include <cstdint>

inline thread_local std::uint64_t gfrxGeometryStamp = 0;
// Freed report objects on this thread: while it stands still, an address seen before still
// holds the same object.
inline thread_local std::uint64_t gfrxObjectsFreed = 0;

inline void frxGeometryChanged() { ++gfrxGeometryStamp; }
inline std::uint64_t frxGeometryStamp() { return gfrxGeometryStamp; }
inline void frxObjectFreed() {
  ++gfrxObjectsFreed;
  ++gfrxGeometryStamp;
}
inline std::uint64_t frxObjectsFreed() { return gfrxObjectsFreed; }

// A count of the changes to the report trees' names and membership on this thread: every
// rename of a report object and every object put into or taken out of a report object's
// children list advances it (a freed object leaves its parent's list, so it counts too). A
// change of order inside a list (Exchange, Move, Sort) does not: a view that shows the order
// compares the lists it shows. A view that shows the objects' names and nesting (the report
// tree) compares it to know that nothing it shows can have changed.
inline thread_local std::uint64_t gfrxTreeStamp = 0;

inline void frxTreeChanged() { ++gfrxTreeStamp; }
inline std::uint64_t frxTreeStamp() { return gfrxTreeStamp; }
