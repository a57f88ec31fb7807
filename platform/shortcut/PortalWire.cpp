#include "platform/shortcut/PortalWire.h"

#include <QDBusMetaType>

namespace platform {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

void registerPortalTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalEntry>();
        qDBusRegisterMetaType<QList<PortalEntry>>();
        return true;
    }();
    Q_UNUSED(registered);
}

QVariantMap portalMap(const QVariant& value)
{
    QVariantMap map;
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        qvariant_cast<QDBusArgument>(value) >> map;
    else
        map = value.toMap();
    return map;
}

QList<PortalEntry> portalEntries(const QVariant& value)
{
    QList<PortalEntry> entries;
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        qvariant_cast<QDBusArgument>(value) >> entries;
    else
        entries = value.value<QList<PortalEntry>>();
    return entries;
}

} // namespace platform
