#pragma once

// Ceilings on waits that end late only when something is wrong (a hang
// detector, a child program that should have ended). The sanitizer build runs
// everything several times slower, so its ceilings are that much higher;
// nothing that must happen in time is scaled.
#ifndef LOCATOR_TEST_SLOWDOWN
#define LOCATOR_TEST_SLOWDOWN 1
#endif

constexpr int hangCeilingMs(int plainMs) { return plainMs * LOCATOR_TEST_SLOWDOWN; }
