#pragma once

#include "engine/work_progress.h"

#include <cstddef>
#include <span>
#include <vector>

// The first-order filter y[i] = b0 x[i] + z, z <- b1 x[i] - a1 y[i], run forwards
// and then backwards so that the result has no delay and the input's length.
// Each direction starts from the steady state of its first value; inputs of 8
// or more samples are first extended by 3 odd-mirrored samples at each end
// (removed again), so a constant or a straight line passes unbent at the ends.
std::vector<double> ZeroPhaseOnePole(std::span<const double> x, double b0, double b1, double a1);

// The same, overwriting x with the result (no whole-signal copy). Its share
// done goes to progress every kProgressFrames values of each direction; an
// exception from it leaves x part-way.
void ZeroPhaseOnePoleInPlace(std::span<double> x, double b0, double b1, double a1,
                             const WorkProgress& progress = {});

// How many samples the recursion y[i] = ... - a1 y[i - 1] takes to forget its
// state down to `level` of it: the smallest count with |a1|^count <= level
// (0 when |a1| <= level, no bound when |a1| >= 1 gives SIZE_MAX).
size_t OnePoleSettleLength(double a1, double level);

// ZeroPhaseOnePoleInPlace over a signal of a known length that is never held
// whole: values are pushed in order and the results taken in order, each once
// `lookahead` values past it have been pushed (all of them once the signal is
// complete). The forward pass is the whole-signal one, value for value. The
// backward pass of each run taken before the end starts at rest `lookahead`
// values past the run instead of at the signal's end. What that leaves out is
// the response to the values further on: with b1 = 0 and 0 <= -a1 < 1 at most
// (-a1)^lookahead * |b0| / (1 + a1) times the largest of their forward
// results, so a lookahead from OnePoleSettleLength keeps a result within that
// level (and rounding) of the whole-signal one. Results the end of the signal
// is within reach of are the whole-signal values.
class ZeroPhaseOnePoleStream
{
public:
    ZeroPhaseOnePoleStream(size_t length, double b0, double b1, double a1, size_t lookahead);

    // The next value of the signal; at most `length` in all.
    void Push(double x);

    // The next `count` values of the signal, as Push of each in turn.
    void Push(const double* values, size_t count);

    // How many results, from the first not yet taken, can be taken now.
    size_t Ready() const;

    // The next `count` results (count <= Ready()) into out.
    void Take(size_t count, double* out);

private:
    void StartForward();
    void FinishAtEnd();

    size_t m_length;
    double m_b0;
    double m_b1;
    double m_a1;
    double m_zi;
    size_t m_lookahead;
    // Forward results (raw values until the forward pass starts) of the
    // values from m_taken on: m_values[m_offset + k] is value m_taken + k.
    std::vector<double> m_values;
    size_t m_offset = 0;
    size_t m_taken = 0;
    size_t m_pushed = 0;
    bool m_forwardStarted = false;
    bool m_finished = false;
    double m_z = 0.0;
    // The last few raw values, newest first: the odd mirror at the far end.
    double m_lastRaw[4] = {};
};
