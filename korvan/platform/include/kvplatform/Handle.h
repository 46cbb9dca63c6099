// The memory manager's relocatable block.
//
// A handle points at a master pointer that points at the data. The manager may move
// the data when the block is resized and then updates the master pointer, so code
// reaches the data through the handle every time (`*h`) and never keeps `*h` across
// a resize.
#pragma once

using QBHandle = char**;
