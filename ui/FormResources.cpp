#include "FormResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerFormResources() { Q_INIT_RESOURCE(resources); }

void initFormResources()
{
    static const bool registered = (registerFormResources(), true);
    Q_UNUSED(registered);
}
