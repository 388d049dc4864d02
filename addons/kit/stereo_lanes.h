#pragma once

// A left and a right value carried as one. Arithmetic on StereoLanes does the
// same operation on each lane, in one instruction where the target has vectors
// of two doubles and lane by lane where it has not, and a scalar operand
// stands for itself in both lanes. Two channels' recursions (a filter's
// memory) run side by side this way: a frame then waits on one output, not on
// the left's and then the right's, and each lane gets what the same operations
// on a double give.
using StereoLanes = double __attribute__((vector_size(2 * sizeof(double))));
