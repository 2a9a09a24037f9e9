#pragma once

// Registers the compiled-in images of the form (the logo, used as the window
// icon). They live in a static library, where nothing would otherwise pull
// them into the program. Safe to call more than once.
void initFormResources();
