#pragma once

#include "LinkResult.h"

// What the ledger keeps of a device fault: a short sentence that names the
// port and what the locator did, without advice for any one face.
QString linkNote(const LinkResult &result);
