#pragma once
// Private helpers of the image lists.
#include <cstdint>

class TImageList;

// A number that identifies the images a list holds now: it changes with every change of the
// list (images added, replaced, moved, deleted, the size changed) and is never given to
// another list, also after this one is freed. 0: the list was never changed (it is empty).
// Drawn copies of a list's images can be kept as long as its stamp stays the same.
std::uint64_t ImageListStamp(const TImageList* List);
