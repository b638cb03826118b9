#pragma once

// Waits `ms` milliseconds while the event loop keeps running (timers, input, paint). A zero or
// negative wait processes pending events once. The clock is monotonic and 64-bit, so no
// wrap-around can shorten the wait. Once the application is quitting the wait ends at once.
void DelayWithMessages(int ms);
