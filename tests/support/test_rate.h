#pragma once

// The sample rate a test runs at when the rate is not what it tests.
inline constexpr int kRate = 48000;
