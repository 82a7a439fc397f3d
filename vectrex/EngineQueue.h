// The base pipeline's queue operations shared by queuing, the pipeline window and the builder.
#pragma once

#include <cstdint>

#include "vectrexInterface.h"

namespace vectrex::engine {

// Appends one item to the queue and keeps the free-item invariant (the item after it has
// flags 0 and an empty label). Returns nullptr, and appends nothing, when the queue is full.
PipelineBaseItem* appendItem(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             std::int32_t brightness, std::int32_t flags, const char* label);

// Counts a line that could not be queued or built into this frame's list.
void countDropped();

}  // namespace vectrex::engine
