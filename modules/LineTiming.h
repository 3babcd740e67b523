#pragma once
// Timing limits of the device line that the settings and the device port
// share.

// The longest pause after a send that expects no answer, in ms. The pause
// gives a device time to take such a request before the next one; no device
// takes longer over a request than it may take over an answer (the port's
// default answer time-out), and the port sleeps on the window thread, so a
// longer pause only freezes the program.
constexpr int MaxDelayIfNoReceiveMs = 2000;
