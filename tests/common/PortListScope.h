#pragma once

#include "PortSource.h"

#include <QStringList>

// Sets the port list for the lifetime of the object, then restores the system's.
class PortListScope
{
public:
    explicit PortListScope(const QStringList &names)
    {
        setPortLister([names] { return names; });
    }
    ~PortListScope() { setPortLister({}); }
    PortListScope(const PortListScope &) = delete;
    PortListScope &operator=(const PortListScope &) = delete;
};
