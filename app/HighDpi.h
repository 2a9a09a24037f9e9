#pragma once

// Lets the window scale as a whole on a scaled display (Windows display
// scaling, a high-DPI Linux desktop): sizes, fonts and images alike, and at
// the factor the user chose (150 % stays 150 %). Call before the
// application object exists.
void enableHighDpiScaling();
