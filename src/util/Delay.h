#pragma once

#include <functional>

// Waits `ms` milliseconds while the event loop keeps running (timers, input, paint). A zero or
// negative wait processes pending events once. The clock is monotonic and 64-bit, so no
// wrap-around can shorten the wait.
void DelayWithMessages(int ms);
